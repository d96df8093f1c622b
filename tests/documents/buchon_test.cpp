// The document action log.
#include "documentos_fixture.h"

#include "app/globals.h"
#include "db/builder.h"

using namespace documentostest;

namespace {

// Fixed values for time, user and machine let the whole statement be compared as text. The first
// one is already an SQL timestamp literal and goes in without quotes, unlike the others.
const documents::OrigenBuchon kOrigen{QStringLiteral("{ts '2026-03-04 10:20:00'}"), QStringLiteral("ana"),
                                      QStringLiteral("PC1"), QStringLiteral("contarios"), QStringLiteral("x")};

// ' 12 ' is trimmed and then right-aligned to four characters, '  12', while the account just
// loses its spaces. Proceso holds 'contarios' and 'x' joined by a space and padded to 255
// characters.
TEST(TextoDelBuchon, InsertConSusOnceColumnas) {
    const QString proceso = QStringLiteral("contarios x").leftJustified(255, QLatin1Char(' '));
    EXPECT_EQ(documents::sqlActualizaBuchon(QStringLiteral(" 12 "), QStringLiteral("000100000012A"),
                                            QStringLiteral("0"), true, true, QStringLiteral("  C0001 "),
                                            QStringLiteral("LOTE"), kOrigen),
              QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES (TC,IdComprobante,IdComplemento,Tipo_accion,FECHAHORA,"
                             "Usuario,PC,SYSTEMUSER,Proceso,ProcesoLote,Cuenta) VALUES ('  12','000100000012A',0,'A',"
                             "{ts '2026-03-04 10:20:00'},'ana','PC1','contarios','") +
                  proceso + QStringLiteral("','LOTE','C0001')"));
}

// The alta flag wins over modificacion, so both together give 'A', and neither of them gives 'B'.
TEST(TextoDelBuchon, AccionLargosYComillas) {
    const struct {
        bool alta, modificacion;
        const char* accion;
    } acciones[] = {{true, false, "'A'"}, {true, true, "'A'"}, {false, true, "'M'"}, {false, false, "'B'"}};
    for (const auto& a : acciones)
        EXPECT_TRUE(documents::sqlActualizaBuchon(QStringLiteral("FC"), QStringLiteral("X"), QStringLiteral("1"),
                                                  a.alta, a.modificacion, {}, {}, kOrigen)
                        .contains(QStringLiteral(",1,%1,").arg(QLatin1String(a.accion))))
            << a.accion;

    // Texts that are too long are cut, not refused: the 30 digits keep their first 25, and the 20
    // characters of the account keep 15, 'CUENTA-LARGA-DE'.
    const QString treinta = QStringLiteral("123456789012345678901234567890");
    const QString sql = documents::sqlActualizaBuchon(QStringLiteral("FC"), QStringLiteral("D'Or"),
                                                      QStringLiteral("1"), false, false,
                                                      QStringLiteral("CUENTA-LARGA-DE-20XX"), treinta, kOrigen);
    EXPECT_TRUE(sql.contains(QStringLiteral("'D''Or'")));
    EXPECT_TRUE(sql.endsWith(QStringLiteral(",'1234567890123456789012345','CUENTA-LARGA-DE')")));

    // A complement that is no whole number gives no statement.
    for (const char* c : {"", " ", "1;DELETE", "1.5"})
        EXPECT_EQ(documents::sqlActualizaBuchon(QStringLiteral("FC"), QStringLiteral("X"), QString::fromLatin1(c),
                                                true, false, {}, {}, kOrigen),
                  QString())
            << c;
}

class Buchon : public DocumentosEnMotores {};

TEST_P(Buchon, EscribeLaFilaODevuelveElTextoSinTocarLosParesPendientes) {
    // The quote has to come back from the stored row as a single character, which holds only if
    // the statement escapes it exactly once.
    app::gUsuarioLogeado = QStringLiteral("O'Neil");
    documents::ClsCmnCptes doc;
    // Stands for a caller halfway through building its own statement in the shared db::gCamposSQL;
    // ActualizaBuchon must neither use nor clear that list.
    db::AgregaCampoSQL(QStringLiteral("Pendiente"), QStringLiteral("1"), QStringLiteral("@"), true);

    // With the sixth argument true the statement comes back in sql, replacing 'previo', and no row
    // is written.
    QString sql = QStringLiteral("previo");
    EXPECT_TRUE(doc.ActualizaBuchon(QStringLiteral("FC"), QStringLiteral("000100000012A"), QStringLiteral("3"), true,
                                    false, true, sql));
    EXPECT_TRUE(sql.startsWith(QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES (TC,")));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTEACCIONES")).toInt(), 0);

    // With the sixth argument false the row is written at once and the text argument keeps its
    // value.
    QString sinUso = QStringLiteral("sin tocar");
    EXPECT_TRUE(doc.ActualizaBuchon(QStringLiteral("FC"), QStringLiteral("000100000012A"), QStringLiteral("3"),
                                    false, true, false, sinUso, QStringLiteral("77"), QStringLiteral("C1"),
                                    QStringLiteral("P1")));
    EXPECT_EQ(sinUso, QStringLiteral("sin tocar"));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT USUARIO FROM V_MV_CPTEACCIONES")).text(), QStringLiteral("O'Neil"));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT TIPO_ACCION FROM V_MV_CPTEACCIONES")).text(), QStringLiteral("M"));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT IDCOMPLEMENTO FROM V_MV_CPTEACCIONES")).toInt(), 3);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT CUENTA FROM V_MV_CPTEACCIONES")).text().trimmed(), QStringLiteral("C1"));

    // An empty complement gives no statement, so the call returns false and the count stays at 1.
    EXPECT_FALSE(doc.ActualizaBuchon(QStringLiteral("FC"), QStringLiteral("X"), QString(), true, false, false, sinUso));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTEACCIONES")).toInt(), 1);

    // The caller's statement in progress is still there.
    ASSERT_EQ(db::gCamposSQL.UBound(), 0);
    EXPECT_EQ(db::gCamposSQL[0].Campo, QStringLiteral("Pendiente"));
    // The logged-in user is a global that outlives the test, so it is emptied again.
    app::gUsuarioLogeado.clear();
}

SETTINGS_ON_ENGINES(Buchon);

} // namespace
