/*
 * Checks how an action of the program is logged as a row of V_MV_CPTEACCIONES. The first tests
 * compare the INSERT text that sqlGrabaBuchon builds from a fixed origin, with no database
 * involved. The later ones call GrabaBuchon on a real connection and read the table back,
 * including what happens when the row cannot be stored: the failure goes to AUX_ERR and the user
 * sees no message.
 */
#include "app/actionlog.h"
#include "app/globals.h"
#include "db/builder.h"

#include "settings_fixture.h"
#include "support/corte_sesion.h"

using namespace app;

namespace {

// A fixed time, user and computer make the whole statement predictable, down to the second.
const OrigenAccion kOrigen{vb::Date(QDateTime(QDate(2024, 6, 15), QTime(14, 3, 22))), QStringLiteral("ANA"),
                           QStringLiteral("PC1"), QStringLiteral("contarios"), QStringLiteral("x")};

// Pads with spaces to 255 characters, so s must not be longer than that. For "contarios x", 11
// characters, it adds 244.
QString relleno(const QString& s) { return s + QString(255 - s.size(), QLatin1Char(' ')); }

} // namespace

TEST(ActionLog, FailedLoginRow) {
    const QString sql = sqlGrabaBuchon(QString(), QString(), QString(), true, false,
                                       QStringLiteral("Intento de inicio de sesion fallido"), QString(), false, kOrigen);
    // The empty complement becomes an unquoted 0. The origin's last two texts are joined by a
    // space and padded to fill Proceso.
    EXPECT_EQ(sql, QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES (TC,IdComprobante,IdComplemento,Tipo_accion,FECHAHORA,"
                                  "Usuario,PC,SYSTEMUSER,Proceso,ProcesoLote,Cuenta) VALUES ('','',0,'A',"
                                  "{ts '2024-06-15 14:03:22'},'ANA','PC1','Intento de inicio de sesion fallido','")
                       + relleno(QStringLiteral("contarios x")) + QStringLiteral("','','')"));
    // The builder's pairs were used and emptied.
    EXPECT_FALSE(db::gCamposSQL.asignado());
}

TEST(ActionLog, KindOfAction) {
    // The third flag wins over the other two, and the first wins over the second. With none set
    // the kind is 'B'.
    EXPECT_EQ(tipoAccion(true, true, true), QStringLiteral("'ER'"));
    EXPECT_EQ(tipoAccion(false, false, true), QStringLiteral("'ER'"));
    EXPECT_EQ(tipoAccion(true, true, false), QStringLiteral("'A'"));
    EXPECT_EQ(tipoAccion(false, true, false), QStringLiteral("'M'"));
    EXPECT_EQ(tipoAccion(false, false, false), QStringLiteral("'B'"));
}

TEST(ActionLog, ValuesCutPaddedAndQuoted) {
    OrigenAccion o = kOrigen;
    o.usuario = QStringLiteral("O'Hara");
    const QString largo = QString(300, QLatin1Char('t'));
    const QString sql = sqlGrabaBuchon(QStringLiteral(" 7 "), QStringLiteral("0001-00000012"), QStringLiteral("3"), false,
                                       true, largo, QStringLiteral("  1.1.01.001.0001.99  "), false, o);
    // The number " 7 " is trimmed and then set to the right in four places.
    EXPECT_TRUE(sql.contains(QStringLiteral("VALUES ('   7','0001-00000012',3,'M',"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral(",'O''Hara',"))) << sql.toStdString();
    // The 300 letters are cut to 255.
    EXPECT_TRUE(sql.contains(QLatin1Char('\'') + QString(255, QLatin1Char('t')) + QLatin1Char('\'')));
    // The account is trimmed and then cut to 15 characters, which drops the final ".99".
    EXPECT_TRUE(sql.endsWith(QStringLiteral(",'','1.1.01.001.0001')"))) << sql.toStdString();
}

class ActionLogRow : public settingstest::ConBase {};

TEST_F(ActionLogRow, WritesOneRowWithTheServersTime) {
    gUsuarioLogeado = QStringLiteral("O'Hara");
    gParametroAdicional = QStringLiteral("p");
    GrabaBuchon(QStringLiteral("FAC"), QStringLiteral("1"), QString(), false, false, QStringLiteral("Borrado"),
                QStringLiteral("C1"), false);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTEACCIONES")).toInt(), 1);
    // The quote in the name must come back single: it was doubled only inside the statement.
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT USUARIO FROM V_MV_CPTEACCIONES")).text(), QStringLiteral("O'Hara"));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT TIPO_ACCION FROM V_MV_CPTEACCIONES")).text(), QStringLiteral("B"));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT IDCOMPLEMENTO FROM V_MV_CPTEACCIONES")).toInt(), 0);
    EXPECT_TRUE(bd_.valor(QStringLiteral("SELECT FECHAHORA FROM V_MV_CPTEACCIONES")).isDate());
    EXPECT_TRUE(ui_->messages().empty());
    // These globals outlive the test, so they are emptied for the tests that follow.
    gUsuarioLogeado.clear();
    gParametroAdicional.clear();
}

// A row that does not land leaves its trace in AUX_ERR, and is not sent a
// second time: after a lost link nobody knows whether the server stored it.
class ActionLogRowLost : public settingstest::EnMotores {
protected:
    // Runs even when an ASSERT ended the test early, so an observer never reaches the next test.
    void TearDown() override { ado::setStatementObserver({}); }
    int cuenta(const char* tabla) {
        return bd_.valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabla))).toInt();
    }
    // Names no row, so it is meaningful only while AUX_ERR holds exactly one. The tests check the
    // count first.
    QString auxErr(const char* columna) {
        return bd_.valor(QStringLiteral("SELECT %1 FROM AUX_ERR").arg(QString::fromLatin1(columna))).text();
    }
    void grabaIntentoFallido() {
        GrabaBuchon(QString(), QString(), QStringLiteral("0"), true, false,
                    QStringLiteral("Intento de inicio de sesion fallido"), QString(), false);
    }
};

TEST_P(ActionLogRowLost, ARowWhoseLinkIsLostIsRecordedAsAnError) {
    if (bd_.sqlite())
        GTEST_SKIP() << "only a server ends a session";
    // Optional, so that reset() can end the cut halfway through the test, before the second row is
    // written.
    std::optional<testsupport::CorteDeSesion> corte;
    corte.emplace(
        1, testsupport::sesionServidor(db::gBaseDatos().gCnn), [this](const QString& sql) { return bd_.valor(sql).text(); },
        [](const QString& sql) { return sql.contains(QLatin1String("V_MV_CPTEACCIONES"), Qt::CaseInsensitive); });
    grabaIntentoFallido();
    // Without a real cut the checks below would say nothing about a lost link.
    ASSERT_TRUE(corte->cortada());
    corte.reset();

    EXPECT_TRUE(ui_->messages().empty());
    EXPECT_EQ(cuenta("V_MV_CPTEACCIONES"), 0);
    ASSERT_EQ(cuenta("AUX_ERR"), 1);
    EXPECT_TRUE(auxErr("SQL").startsWith(QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES ")));
    EXPECT_TRUE(auxErr("SQL").contains(QStringLiteral("'Intento de inicio de sesion fallido'")));
    // The number depends on the engine, so the test asks only that it is not zero and that the
    // description starts with the same one.
    EXPECT_NE(auxErr("ERROR").toLong(), 0);
    EXPECT_TRUE(auxErr("DESCRIPCION").startsWith(auxErr("ERROR") + QStringLiteral(" : ")))
        << auxErr("DESCRIPCION").toStdString();

    // The link is back for the next row.
    grabaIntentoFallido();
    EXPECT_EQ(cuenta("V_MV_CPTEACCIONES"), 1);
    EXPECT_EQ(cuenta("AUX_ERR"), 1);
}

TEST_P(ActionLogRowLost, ARowTheServerRefusesIsRecordedAsAnError) {
    // Here the link stays up and the statement itself fails, which must leave the same kind of
    // trace.
    bd_.exec(QStringLiteral("DROP TABLE V_MV_CPTEACCIONES"));
    grabaIntentoFallido();
    ASSERT_EQ(cuenta("AUX_ERR"), 1);
    EXPECT_EQ(auxErr("ERROR").toLong(), 208);   // unknown object
    EXPECT_TRUE(auxErr("SQL").startsWith(QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES ")));
    EXPECT_TRUE(auxErr("DESCRIPCION").startsWith(QStringLiteral("208 : "))) << auxErr("DESCRIPCION").toStdString();
}

// Tests written with TEST_P run only for the parameters their suite is instantiated with.
SETTINGS_ON_ENGINES(ActionLogRowLost);
