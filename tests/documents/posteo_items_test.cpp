// The serial and lot items of a line, and the inputs of a produced article
// discharged under a "PE" document.
#include "posteo_fixture.h"

using namespace documentostest;

namespace {

// Checks what ActualizaStock makes of a grid line beyond a single plain row: a row per serial or
// lot, extra rows for the inputs of a produced article, and the reception date of a purchase
// order. The serial and lot test goes through filas, which asks for the statement text and
// compares it without running it. The others post directly and then query the tables. Those insert
// their document types before posting, because the expected signs and the PE number depend on that
// setup. Grid cells are addressed by bare column number, so a change of column layout must be
// carried into these tests.
class PosteoItems : public PosteoEnMotores {
protected:
    // ActualizaStock in statement mode for a document type; the rows' texts.
    QStringList filas(documents::ClsCmnCptes& doc, ctl::FlexGrid& g, const QString& tc) {
        // Named variables are needed because the posting writes some of its arguments back.
        // hayError starts as true, so a call that never reports success fails the check below.
        QString deposito = QStringLiteral("1"), destino, motivo, tcOrigen, origen, loteFijo, sql;
        bool hayError = true;
        doc.ActualizaStock(g, tc, QStringLiteral("000100000009X"), QStringLiteral("0"), QStringLiteral("2026-12-14"),
                           deposito, destino, motivo, tcOrigen, origen, false, QStringLiteral("PorDefault"), true, sql,
                           hayError, QStringLiteral("Null"), loteFijo, QString(), QString(), 0, false, QString(), 0,
                           QStringLiteral("   1"), vb::Currency::fromInt(1));
        // EXPECT rather than ASSERT, since a fatal GoogleTest assertion cannot be used in a
        // function that returns a value. Callers therefore assert the number of rows before
        // indexing the list.
        EXPECT_FALSE(hayError);
        // Each statement is preceded by a carriage return and the text can end with one, so the
        // empty pieces are dropped to leave one entry per row.
        return sql.split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    }
};

TEST_P(PosteoItems, UnaFilaPorSerieYLotesSinCantidad) {
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("3"));
    g.setTextMatrix(1, 22, QStringLiteral("-1"));
    // Here column 25 carries the serials between bars; in the lot case below the same column
    // carries the quantities.
    g.setTextMatrix(1, 25, QStringLiteral("|S1|S2|S3|"));
    const QStringList series = filas(doc, g, QStringLiteral("AJP"));
    ASSERT_EQ(series.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The line's quantity of 3 becomes three rows of quantity 1, with sequences 1, 2 and 3 and
        // serials S1, S2 and S3.
        EXPECT_TRUE(series[i].contains(QStringLiteral("'000100000009X',0,%1,").arg(i + 1))) << series[i].toStdString();
        EXPECT_TRUE(series[i].contains(QStringLiteral("NULL,'',NULL,'S%1','UN',1,1,'UN'").arg(i + 1)))
            << series[i].toStdString();
    }

    // Going out: the lot whose quantity is 0 gives no row, and gives its
    // sequence number back.
    tipo(QStringLiteral("AJN"), QStringLiteral("STOCK"));
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("3"));
    g.setRows(3);
    // The second line is copied before the lots are set on the first, so it carries no lots of its
    // own and its row is expected with a NULL lot.
    for (int c = 0; c < 120; ++c)
        g.setTextMatrix(2, c, g.TextMatrix(1, c));
    g.setTextMatrix(1, 24, QStringLiteral("|L1|L2|"));
    // Quantities pair with the lots by position: L1 takes 3 and L2 takes 0.
    g.setTextMatrix(1, 25, QStringLiteral("|3|0|"));
    const QStringList lotes = filas(doc, g, QStringLiteral("AJN"));
    ASSERT_EQ(lotes.size(), 2);
    EXPECT_TRUE(lotes[0].contains(QStringLiteral(",0,1,{d '2026-12-14'},'   1','','A1','Tornillo','L1'")))
        << lotes[0].toStdString();
    EXPECT_TRUE(lotes[0].contains(QStringLiteral("'UN',-3,")));
    // The second line gets sequence 2, not 3: L2 wrote no row, so its number is used again here.
    EXPECT_TRUE(lotes[1].contains(QStringLiteral(",0,2,{d '2026-12-14'},'   1','','A1','Tornillo',NULL")))
        << lotes[1].toStdString();
    EXPECT_EQ(g.TextMatrix(1, 64), QStringLiteral("0"));
}

TEST_P(PosteoItems, DescargaDeInsumos) {
    bd_.exec(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, ES) VALUES ('FC', 1, 'Ventas', 'S')"));
    // The counter stands at 5, and 5 is the number the discharge is expected to use; afterwards it
    // must stand at 6.
    bd_.exec(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, LETRAS, A_SUC_DEFAULT, X_SUC_DEFAULT, "
                            "X_ULTIMO_NRO, X_NRO_DESDE, X_NRO_HASTA) VALUES ('PE', 1, 'STOCK', 'X', 1, 1, 5, 1, 99999999)"));
    articulo(QStringLiteral("P1"), QString(), QStringLiteral("30"), QStringLiteral("NULL"));
    // Quantities are per unit produced, so selling 3 of P1 discharges 3 x 2 = 6 of A1 and 3 x 0.5
    // = 1.5 of B2. The unit 'un' in lower case must not keep B2 from being discharged.
    bd_.exec(QStringLiteral("INSERT INTO V_MA_INSUMOS (IDARTICULO, IDARTICULOINSUMO, IDUNIDADINSUMO, CANTIDAD) VALUES "
                            "('P1', 'A1', 'UN', 2), ('P1', 'B2', 'un', 0.5)"));
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    lineaAjuste(g, QStringLiteral("P1"), QStringLiteral("3"));
    QString deposito = QStringLiteral("1"), destino, motivo, tcOrigen, origen, loteFijo, sql;
    bool hayError = true;
    // The false just before sql selects direct posting, so the rows are in the table when the call
    // returns.
    doc.ActualizaStock(g, QStringLiteral("FC"), QStringLiteral("000100000077A"), QStringLiteral("0"),
                       QStringLiteral("2026-12-14"), deposito, destino, motivo, tcOrigen, origen, false,
                       QStringLiteral("PorDefault"), false, sql, hayError, QStringLiteral("Null"), loteFijo, QString(),
                       QString(), 0, false, QString(), 0, QStringLiteral("   1"), vb::Currency::fromInt(1));
    ASSERT_FALSE(hayError);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT CANTIDAD FROM V_MV_STOCK WHERE TC = 'FC'")), -3);
    // Each input row points back to the sale through its origin columns and keeps the produced
    // article in CONTROLADOPOR.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'PE' AND TC_ORIGEN = 'FC' AND "
                                    "IDCOMPROBANTE_ORIGEN = '000100000077A' AND CONTROLADOPOR = 'P1'")),
              2);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT CANTIDAD FROM V_MV_STOCK WHERE TC = 'PE' AND IDARTICULO = 'A1'")), -6);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT CANTIDADUD FROM V_MV_STOCK WHERE TC = 'PE' AND SECUENCIA = 2")), -1.5);
    // Branch 0001, number 00000005 and letter X, all taken from the PE row inserted above.
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT MIN(IDCOMPROBANTE) FROM V_MV_STOCK WHERE TC = 'PE'")).text(),
              QStringLiteral("000100000005X"));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'PE'")), 6);

    // An adjustment never discharges inputs.
    QString ajuste;
    // The grid still holds P1, which has inputs, so an unchanged count of PE rows is due to the
    // document type and not to the article.
    ASSERT_TRUE(postea(doc, g, false, ajuste));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'PE'")), 2);
}

// An input named by its main or its DUN barcode is discharged under
// the article's own code, with that article's description and cost; one that
// no article answers to is passed over.
TEST_P(PosteoItems, InsumosPorCodigoDeBarras) {
    bd_.exec(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, ES) VALUES ('FC', 1, 'Ventas', 'S')"));
    bd_.exec(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, LETRAS, A_SUC_DEFAULT, X_SUC_DEFAULT, "
                            "X_ULTIMO_NRO, X_NRO_DESDE, X_NRO_HASTA) VALUES ('PE', 1, 'STOCK', 'X', 1, 1, 5, 1, 99999999)"));
    articulo(QStringLiteral("P1"), QString(), QStringLiteral("30"), QStringLiteral("NULL"));
    // Barcodes in their stored form, right-aligned in 25.
    bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, COSTO, IDUNIDAD, CODIGOBARRA, "
                            "CODIGOBARRADUN) VALUES ('C3', 'Tuerca', 7, 'UN', %1, %2)")
                 .arg(texto(QStringLiteral("7790003").rightJustified(25)),
                      texto(QStringLiteral("17790003").rightJustified(25))));
    // The barcodes are given here without padding while the article stores them padded to 25, so
    // the lookup has to match across the two forms. NADA matches no article.
    bd_.exec(QStringLiteral("INSERT INTO V_MA_INSUMOS (IDARTICULO, IDARTICULOINSUMO, IDUNIDADINSUMO, CANTIDAD) VALUES "
                            "('P1', '7790003', 'UN', 2), ('P1', '17790003', 'UN', 1), ('P1', 'NADA', 'UN', 5)"));
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    lineaAjuste(g, QStringLiteral("P1"), QStringLiteral("3"));
    QString deposito = QStringLiteral("1"), destino, motivo, tcOrigen, origen, loteFijo, sql;
    bool hayError = true;
    doc.ActualizaStock(g, QStringLiteral("FC"), QStringLiteral("000100000077A"), QStringLiteral("0"),
                       QStringLiteral("2026-12-14"), deposito, destino, motivo, tcOrigen, origen, false,
                       QStringLiteral("PorDefault"), false, sql, hayError, QStringLiteral("Null"), loteFijo, QString(),
                       QString(), 0, false, QString(), 0, QStringLiteral("   1"), vb::Currency::fromInt(1));
    // The unknown input must not turn the posting into an error.
    ASSERT_FALSE(hayError);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'PE'")), 2);
    // Both barcodes lead to C3: 3 x 2 by the main one plus 3 x 1 by the DUN one gives -9.
    // Filtering by description and cost makes a row with other article data fall out of the sum.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT SUM(CANTIDAD) FROM V_MV_STOCK WHERE TC = 'PE' AND IDARTICULO = 'C3' "
                                    "AND DESCRIPCION = 'Tuerca' AND COSTO = 7")),
              -9);
}

// A purchase made from a purchase order sets the order's reception date,
// only while it is empty.
TEST_P(PosteoItems, RecepcionDeLaOrdenDeCompra) {
    bd_.exec(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, ES) VALUES ('FCC', 1, 'Compras', 'E')"));
    bd_.exec(QStringLiteral("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA) VALUES ('OC', '000100000003X', 'PROV1'), "
                            "('OC', '000100000004X', 'PROV1')"));
    // The second order already has a reception date, which the posting must leave alone.
    bd_.exec(QStringLiteral("UPDATE C_MV_CPTE SET FECHARECEPCION = {d '2026-01-02'} WHERE IDCOMPROBANTE = '000100000004X'"));
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    lineaAjuste(g, QStringLiteral("A1"), QStringLiteral("3"));
    for (const char* orden : {"000100000003X", "000100000004X"}) {
        // Declared inside the loop so that each order starts from fresh values; the posting can
        // overwrite tcOrigen, as a transfer does by setting it to NULL.
        QString deposito = QStringLiteral("1"), destino, motivo, tcOrigen = QStringLiteral("OC"),
                origen = QString::fromLatin1(orden), loteFijo, sql;
        bool hayError = true;
        doc.ActualizaStock(g, QStringLiteral("FCC"), QStringLiteral("000100000011A"), QStringLiteral("0"),
                           QStringLiteral("2026-12-14"), deposito, destino, motivo, tcOrigen, origen, false,
                           QStringLiteral("PorDefault"), false, sql, hayError, QStringLiteral("Null"), loteFijo,
                           QString(), QString(), 0, false, QString(), 0, QStringLiteral("   1"), vb::Currency::fromInt(1));
        ASSERT_FALSE(hayError);
        EXPECT_EQ(tcOrigen, QStringLiteral("OC"));
    }
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM C_MV_CPTE WHERE FECHARECEPCION = {d '2026-12-14'} AND "
                                    "IDCOMPROBANTE = '000100000003X'")),
              1);
    // The second order keeps its date although a purchase was posted from it too.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM C_MV_CPTE WHERE FECHARECEPCION = {d '2026-01-02'}")), 1);
    // Both passes write their row with a positive sign, 3 + 3 = 6, so an order that already has
    // its date still gets its stock posted.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT SUM(CANTIDAD) FROM V_MV_STOCK WHERE TC = 'FCC'")), 6);
}

// TEST_P bodies run only for the parameters they are instantiated with; here the parameter is the
// database engine, so the expected values must hold on each one.
SETTINGS_ON_ENGINES(PosteoItems);

} // namespace
