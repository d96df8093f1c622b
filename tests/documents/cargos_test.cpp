// Applied charges and documents made from other documents.
#include "documentos_fixture.h"

using namespace documentostest;

namespace {

// A numeric type is stored right-aligned in four characters, so " 5 " is trimmed and becomes '
// 5', while the text code FC goes in unpadded. The document number is trimmed, not padded, and a
// quote inside it is doubled. The last argument says whether voided documents count: false adds
// ANULADA = 0, true leaves it out.
TEST(TextoDeRelaciones, SentenciasConTipoGuardadoYValoresEntreComillas) {
    EXPECT_EQ(documents::sqlRelacionadoAOtroComprobante(QStringLiteral(" 5 "), QStringLiteral(" 0001000000012A "),
                                                         QStringLiteral("0"), false),
              QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE TCORIGEN = '   5' AND COMPROBANTEORIGEN = "
                             "'0001000000012A' AND COMPLEMENTOORIGEN = '0'  AND ANULADA = 0"));
    EXPECT_EQ(documents::sqlRelacionadoAOtroComprobante(QStringLiteral("FC"), QStringLiteral("N'1"),
                                                         QStringLiteral("0"), true),
              QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE TCORIGEN = 'FC' AND COMPROBANTEORIGEN = "
                             "'N''1' AND COMPLEMENTOORIGEN = '0' "));
    // This statement has no complement condition, because the amounts of all complements are added
    // together, and it has no switch for voided documents: ANULADA = 0 is part of it.
    EXPECT_EQ(documents::sqlImporteCptesAsociados(QStringLiteral("FC"), QStringLiteral("X")),
              QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE TCORIGEN = 'FC' AND COMPROBANTEORIGEN = "
                             "'X' AND ANULADA = 0"));
    EXPECT_EQ(documents::sqlImporteCargosReales(QStringLiteral(" C'1 ")),
              QStringLiteral("SELECT SUM (SALDO) AS IMPORTE FROM V_MV_CargosAplicados WHERE CUENTA = 'C''1'"));
}

class Relaciones : public DocumentosEnMotores {
protected:
    // Adds a document made from NP 000100000001X. That origin is fixed here, so the tests vary
    // only the origin's complement, the amount and the void mark.
    void documento(const char* tc, const char* id, int complemento, int complementoOrigen, const char* importe,
                   int anulada) {
        // The first arg call fills %1 and %2 together. Each later call fills the lowest marker
        // still left, so the calls must follow the order complement, origin complement, amount,
        // void mark.
        bd_.exec(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TCORIGEN, COMPROBANTEORIGEN, "
                                "COMPLEMENTOORIGEN, IMPORTE, ANULADA) VALUES ('%1', '%2', %3, 'NP', "
                                "'000100000001X', %4, %5, %6)")
                     .arg(QLatin1String(tc), QLatin1String(id))
                     .arg(complemento)
                     .arg(complementoOrigen)
                     .arg(QLatin1String(importe))
                     .arg(anulada));
    }
};

TEST_P(Relaciones, DocumentosHechosDeOtro) {
    // The three rows point to complements 0, 1 and 2 of the same origin. Only the third is voided,
    // and its 1000 is large enough to show in the total: 100.5 + 20 gives 120.5, not 1120.5.
    documento("FC", "000100000010A", 0, 0, "100.5", 0);
    documento("FC", "000100000011A", 0, 1, "20", 0);
    documento("FC", "000100000012A", 0, 2, "1000", 1);
    documents::ClsCmnCptes doc;
    // The blanks around the number must be trimmed before the search, or no row would match.
    const QString np = QStringLiteral("NP"), nro = QStringLiteral(" 000100000001X ");
    EXPECT_TRUE(doc.EstaRelacionadoAOtroComprobante(np, nro, QStringLiteral("1"), false));
    EXPECT_FALSE(doc.EstaRelacionadoAOtroComprobante(np, nro, QStringLiteral("2"), false));   // voided
    EXPECT_TRUE(doc.EstaRelacionadoAOtroComprobante(np, nro, QStringLiteral("2"), true));
    EXPECT_FALSE(doc.EstaRelacionadoAOtroComprobante(np, nro, QStringLiteral("3"), true));
    // The origin type must match too: the number exists, but under NP, so RM finds nothing even
    // with voided documents included.
    EXPECT_FALSE(doc.EstaRelacionadoAOtroComprobante(QStringLiteral("RM"), nro, QStringLiteral("0"), true));

    // Every complement counts, voided documents never.
    EXPECT_EQ(doc.ObtieneImporteCptesAsociados(np, nro), vb::Currency::fromText(QStringLiteral("120.5")));
    // An origin with no documents gives a zero amount, not an error.
    EXPECT_EQ(doc.ObtieneImporteCptesAsociados(np, QStringLiteral("000100000099X")), vb::Currency());
}

TEST_P(Relaciones, SaldoDeCargosAplicados) {
    // C1 has two rows, 10.25 + 5 = 15.25. The 7 of C2 shows that the sum is limited to the account
    // asked for.
    bd_.exec(QStringLiteral("INSERT INTO V_MV_CARGOSAPLICADOS (CUENTA, SALDO) VALUES ('C1', 10.25)"));
    bd_.exec(QStringLiteral("INSERT INTO V_MV_CARGOSAPLICADOS (CUENTA, SALDO) VALUES ('C1', 5)"));
    bd_.exec(QStringLiteral("INSERT INTO V_MV_CARGOSAPLICADOS (CUENTA, SALDO) VALUES ('C2', 7)"));
    documents::ClsCmnCptes doc;
    EXPECT_EQ(doc.ImporteCargosReales(QStringLiteral(" C1 ")), vb::Currency::fromText(QStringLiteral("15.25")));
    // SUM over no rows is NULL in SQL, and it must come back as zero. The quote in the account
    // also takes the escaping through a real engine.
    EXPECT_EQ(doc.ImporteCargosReales(QStringLiteral("C'9")), vb::Currency());
}

SETTINGS_ON_ENGINES(Relaciones);

// Stands in for the caller's window: nothing is displayed, and each call is noted in registro in
// the order it arrives.
class VentanaDePrueba : public documents::VentanaCargosReales {
public:
    void setCliente(const QString& c) override { registro << QStringLiteral("Cliente=") + c; }
    void setMatricula(const QString& m) override { registro << QStringLiteral("Matricula=") + m; }
    void Show(int modal) override { registro << QStringLiteral("Show %1").arg(modal); }
    QStringList registro;
};

TEST_F(ConDocumentos, ControlDeCargosMuestraLaVentanaDelLlamador) {
    documents::ClsCmnCptes doc;
    VentanaDePrueba v;
    doc.ControlDeCargosReales(v, QStringLiteral("C1"), QStringLiteral("AB 123"));
    // The list is compared in order. Customer and plate must be set before Show, since a modal
    // window holds its caller until it closes.
    EXPECT_EQ(v.registro, QStringList({QStringLiteral("Cliente=C1"), QStringLiteral("Matricula=AB 123"),
                                       QStringLiteral("Show 1")}));
}

} // namespace
