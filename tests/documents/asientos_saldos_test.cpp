// The accounting entries of stock adjustments and the stock balances by
// lot, serial and position.
#include "posteo_fixture.h"

using namespace documentostest;

namespace {

class AsientosStock : public PosteoEnMotores {
protected:
    double importe(const char* cuenta, const char* lado) const {
        return bd_.valor(QStringLiteral("SELECT IMPORTE FROM MV_ASIENTOS WHERE CUENTA = '%1' AND [DEBE-HABER] = '%2'")
                             .arg(QLatin1String(cuenta), QLatin1String(lado)))
            .toDouble();
    }
};

// Each count-sheet line posts its stock row with the entry that moves its
// value between the motive's account and the article's inventory account.
TEST_P(AsientosStock, ParDeAsientoDeUnAjuste) {
    cfg(QStringLiteral("AsientosXStock"), QStringLiteral("SI"));
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    QString sql;
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("4"));
    ASSERT_TRUE(postea(doc, g, false, sql, 0));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")), 2);
    EXPECT_EQ(importe("5.1.1", "H"), 50);   // the motive's account credited
    EXPECT_EQ(importe("1.1.5", "D"), 50);   // the inventory debited
    EXPECT_EQ(cuenta(QStringLiteral("SELECT SECUENCIA FROM MV_ASIENTOS WHERE CUENTA = '1.1.5'")), 2);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT MIN(CABIMPORTE) FROM MV_ASIENTOS")), 50);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE TC = 'AJP' AND SUCURSAL = '0001' AND "
                                    "NUMERO = '00000042' AND LETRA = 'X' AND [NUMERO ASIENTO] = 1 AND MES_OPERATIVO = 12")),
              2);

    // A later line of the same sheet adds to the rows already there, and
    // the entry's total on them grows with it.
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("2"), QStringLiteral("10.25"));
    ASSERT_TRUE(postea(doc, g, false, sql, 1));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")), 2);
    EXPECT_DOUBLE_EQ(importe("5.1.1", "H"), 70.5);
    EXPECT_DOUBLE_EQ(importe("1.1.5", "D"), 70.5);
    EXPECT_DOUBLE_EQ(cuenta(QStringLiteral("SELECT MIN(CABIMPORTE) FROM MV_ASIENTOS")), 70.5);

    // A shortage of another account, its line without a cost: the row takes
    // the master's 3, and so does the entry, whose new rows join the sheet's
    // entry after its last sequence; the entry balances by itself.
    articulo(QStringLiteral("C3"), QString(), QStringLiteral("3"), QStringLiteral("'1.1.6'"));
    lineaAjuste(g, QStringLiteral("C3"), QStringLiteral("-2"), QStringLiteral("0"));
    ASSERT_TRUE(postea(doc, g, false, sql, 2));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COSTO FROM V_MV_STOCK WHERE IDARTICULO = 'C3'")), 3);
    EXPECT_EQ(importe("5.1.1", "D"), 6);
    EXPECT_EQ(importe("1.1.6", "H"), 6);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE [NUMERO ASIENTO] = 1")), 4);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT SECUENCIA FROM MV_ASIENTOS WHERE CUENTA = '1.1.6'")), 4);
    EXPECT_DOUBLE_EQ(cuenta(QStringLiteral("SELECT MAX(CABIMPORTE) FROM MV_ASIENTOS")), 64.5);
    EXPECT_DOUBLE_EQ(cuenta(QStringLiteral("SELECT MIN(CABIMPORTE) FROM MV_ASIENTOS")), 64.5);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT SUM(CASE WHEN [DEBE-HABER] = 'D' THEN IMPORTE ELSE -IMPORTE END) FROM "
                                    "MV_ASIENTOS")),
              0);

    // An article without an inventory account makes no entry.
    lineaAjuste(g, QStringLiteral("B2"), QStringLiteral("-1"));
    ASSERT_TRUE(postea(doc, g, false, sql, 3));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")), 4);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK")), 4);

    // A shortage of another sheet: the other side, under the next number.
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("-4"));
    ASSERT_TRUE(postea(doc, g, false, sql, 0, QStringLiteral("000100000043X")));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT IMPORTE FROM MV_ASIENTOS WHERE NUMERO = '00000043' AND CUENTA = '5.1.1' "
                                    "AND [DEBE-HABER] = 'D'")),
              50);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT IMPORTE FROM MV_ASIENTOS WHERE NUMERO = '00000043' AND CUENTA = '1.1.5' "
                                    "AND [DEBE-HABER] = 'H'")),
              50);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT MIN(CABIMPORTE) FROM MV_ASIENTOS WHERE NUMERO = '00000043'")), -50);
    // A sheet's entry takes one number: the lines between joined the first
    // one's or wrote none, and took none.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE NUMERO = '00000043' AND "
                                    "[NUMERO ASIENTO] = 2")),
              2);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT ULTIMO FROM AUX_NRO_ASIENTO")), 2);
    EXPECT_TRUE(ui_->messages().empty());
}

// A document whose entry already stands is not posted again: the user is
// told and the flag is raised, so a caller rolls its rows back.
TEST_P(AsientosStock, ComprobanteYaCargado) {
    cfg(QStringLiteral("AsientosXStock"), QStringLiteral("SI"));
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    QString sql;
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("4"));
    ASSERT_TRUE(postea(doc, g, false, sql, 0));
    ui_->answer(ui::OK);
    sql.clear();
    EXPECT_FALSE(postea(doc, g, true, sql, 0));
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("El comprobante ya ha Sido Cargado. Asiento 12 - 000001"));
}

TEST_P(AsientosStock, SaldosPorLoteSerieYPosicion) {
    const auto fila = [&](const char* deposito, const QString& lote, const QString& serie, const char* posicion,
                          int cantidad) {
        bd_.exec(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, NROLOTE, NROSERIE, "
                                "IDPOSICION, CANTIDAD, CANTIDADUD, IDUNIDADBASE) VALUES ('AJP', 'x', 'A1', '%1', %2, %3, "
                                "'%4', %5, %5, 'UN')")
                     .arg(QLatin1String(deposito), lote, serie, QLatin1String(posicion))
                     .arg(cantidad));
    };
    fila("   1", QStringLiteral("'L1'"), QStringLiteral("NULL"), "P1", 5);
    fila("   1", QStringLiteral("'L1'"), QStringLiteral("NULL"), "P2", -2);
    fila("   2", QStringLiteral("'L2'"), QStringLiteral("NULL"), "", 7);
    fila("   1", QStringLiteral("NULL"), QStringLiteral("'S1'"), "", 1);
    fila("   1", QStringLiteral("''"), QStringLiteral("'S2'"), "", 1);
    fila("   1", QStringLiteral("NULL"), QStringLiteral("NULL"), "", 10);
    documents::ClsCmnCptes doc;
    EXPECT_DOUBLE_EQ(doc.ObtieneStockLOTE(QStringLiteral("A1"), QStringLiteral("1"), QStringLiteral("L1")), 3);
    EXPECT_DOUBLE_EQ(doc.ObtieneStockLOTE(QStringLiteral("A1"), QStringLiteral("1"), QString()), 12);
    EXPECT_DOUBLE_EQ(doc.ObtieneStockLOTE(QStringLiteral("A1"), QStringLiteral("2"), QStringLiteral("l2")), 7);
    EXPECT_DOUBLE_EQ(doc.ObtieneStockLOTE(QStringLiteral("B2"), QStringLiteral("1"), QStringLiteral("L1")), 0);

    QString deposito = QStringLiteral("Ignorar"), unidad = QStringLiteral("UN");
    const struct {
        const char* deposito;
        const char* lote;
        const char* serie;
        const char* posicion;
        double saldo;
    } casos[] = {
        {"ignorar", "", "", "", 22},      {"1", "L1", "IGNORAR", "P1", 5}, {"1", "L1", "", "", 3},
        {"", "Ignorar", "S1", "", 1},     {"2", "", "", "", 7},             {"1", "", "", "P2", -2},
    };
    for (const auto& c : casos) {
        deposito = QString::fromLatin1(c.deposito);
        EXPECT_DOUBLE_EQ(doc.ObtieneStock(QStringLiteral("A1"), deposito, QString::fromLatin1(c.lote),
                                          QString::fromLatin1(c.serie), QString::fromLatin1(c.posicion), unidad),
                         c.saldo)
            << c.deposito << "/" << c.lote << "/" << c.serie << "/" << c.posicion;
    }
    // An article kept by serial leaves out every row with a lot, an empty one too.
    bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET USASERIE = 1 WHERE IDARTICULO = 'A1'"));
    deposito.clear();
    EXPECT_DOUBLE_EQ(doc.ObtieneStock(QStringLiteral("A1"), deposito, QString(), QString(), QString(), unidad), 11);

    // Lot and serial both ignored: the unit stock of the default depot.
    deposito = QStringLiteral("Ignorar");
    unidad = QStringLiteral("ignorar");
    EXPECT_DOUBLE_EQ(doc.ObtieneStock(QStringLiteral("A1"), deposito, QStringLiteral("Ignorar"),
                                      QStringLiteral("Ignorar"), QString(), unidad),
                     15);
    EXPECT_EQ(deposito, QStringLiteral("   1"));
    EXPECT_EQ(unidad, QStringLiteral("UN"));
    double base = 0, equiv = -1;
    doc.ObtieneStockxEquiv(QStringLiteral("   2"), QStringLiteral("A1"), QStringLiteral("UN"), QString(), base, equiv);
    EXPECT_DOUBLE_EQ(base, 7);
    EXPECT_DOUBLE_EQ(equiv, 0);
}

SETTINGS_ON_ENGINES(AsientosStock);

} // namespace
