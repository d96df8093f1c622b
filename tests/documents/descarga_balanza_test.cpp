// The production-input discharge under a scale template: an input coded
// with 12 digits that an article has as its code is discharged on that
// article, never on the short article the template would cut out of it.
// Every stock row read back, on both engines.
#include "posteo_fixture.h"

#include "lookup/existearticulo.h"

using namespace documentostest;

namespace {

class DescargaBalanza : public PosteoEnMotores {
protected:
    // The scale template and its decimals are global variables, not rows of the test database, so
    // they would stay set for whatever test runs next.
    void TearDown() override {
        lookup::gTipoEAN.clear();
        lookup::gDecimalesEAN.clear();
        PosteoEnMotores::TearDown();
    }
    // Every stock row: type, origin, article (trimmed) and quantity, in the
    // order written.
    QStringList filasStock() const {
        ado::Recordset rs;
        // Ordering by ID gives the rows in the order they were written, which the expected list
        // relies on.
        db::gBaseDatos().AbrirRecordset(QStringLiteral("SELECT TC, IDCOMPROBANTE_ORIGEN, IDARTICULO, CANTIDAD FROM "
                                                       "V_MV_STOCK ORDER BY ID"),
                                        rs);
        QStringList r;
        // Codes are stored with padding, so the texts are trimmed. A row without an origin
        // document leaves two blanks together, as in "FC  P1 -3".
        for (; !rs.Eof(); rs.MoveNext())
            r << QStringLiteral("%1 %2 %3 %4")
                     .arg(rs.Fields(0L).Value().text().trimmed(), rs.Fields(1L).Value().text().trimmed(),
                          rs.Fields(2L).Value().text().trimmed(), rs.Fields(3L).Value().text());
        return r;
    }
};

TEST_P(DescargaBalanza, UnInsumoDeDoceDigitosSeDescargaEnSuPropioArticulo) {
    // FC is the sale itself; PE is the document type under which its inputs are discharged.
    bd_.exec(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, ES) VALUES ('FC', 1, 'Ventas', 'S')"));
    bd_.exec(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, LETRAS, A_SUC_DEFAULT, X_SUC_DEFAULT, "
                            "X_ULTIMO_NRO, X_NRO_DESDE, X_NRO_HASTA) VALUES ('PE', 1, 'STOCK', 'X', 1, 1, 0, 1, 99999999)"));
    articulo(QStringLiteral("P1"), QString(), QStringLiteral("30"), QStringLiteral("NULL"));
    // Numeric codes in their stored form, right-aligned in 25.
    for (const char* codigo : {"123456789012", "12345"})
        bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD) VALUES (%1, %2, 'UN')")
                     .arg(texto(QString::fromLatin1(codigo).rightJustified(25)),
                          texto(QStringLiteral("Otro ") + QLatin1String(codigo))));
    // One unit of P1 uses 2 of the input, so a sale of 3 must discharge 6.
    bd_.exec(QStringLiteral("INSERT INTO V_MA_INSUMOS (IDARTICULO, IDARTICULOINSUMO, IDUNIDADINSUMO, CANTIDAD) VALUES "
                            "('P1', '123456789012', 'UN', 2)"));
    lookup::gDecimalesEAN = QStringLiteral("2");
    // The stock rows of earlier templates stay in the database, so the expected list grows along
    // with them through the loop.
    QStringList esperadas;
    int n = 0;
    for (const char* plantilla : {"2CCCCCTTTTTT0", "0CCCCCPPPPPP", "0CCCCCTTTTT", "CCCCCTTTTTT", "CCCC0TTTTTT",
                                  "CCCCCCTTTTT", "CCCCC0PPPPP", "CCCCC0QQQQQ", "CCCCCCPPPPP", "CCCCCTTTTT", "CCCCTTTTT",
                                  "CCCCCCQQQQQ", "00CCCCPPPPP", "00CCCCQQQQQ", "0CCCCCPPPPP", "0CCCCCQQQQQ",
                                  "7CCCPPPPPP", "CCCCCPPPPPP"}) {
        // Names the template in any failure inside this round.
        SCOPED_TRACE(plantilla);
        lookup::gTipoEAN = QLatin1String(plantilla);
        // A new sale number for each template, with the counter padded to two digits: the first is
        // 000100000001A. It ties each PE row to its own sale.
        const QString venta = QStringLiteral("0001000000%1A").arg(++n, 2, 10, QLatin1Char('0'));
        documents::ClsCmnCptes doc;
        ctl::FlexGrid g;
        lineaAjuste(g, QStringLiteral("P1"), QStringLiteral("3"));
        QString deposito = QStringLiteral("1"), destino, motivo, tcOrigen, origen, loteFijo, sql;
        // Starts as true, so the check after the call proves that the method cleared it.
        bool hayError = true;
        doc.ActualizaStock(g, QStringLiteral("FC"), venta, QStringLiteral("0"), QStringLiteral("2026-12-14"), deposito,
                           destino, motivo, tcOrigen, origen, false, QStringLiteral("PorDefault"), false, sql, hayError,
                           QStringLiteral("Null"), loteFijo, QString(), QString(), 0, false, QString(), 0,
                           QStringLiteral("   1"), vb::Currency::fromInt(1));
        ASSERT_FALSE(hayError);
        // The sale takes 3 of P1, and the input row takes 3 x 2 = 6 of the full 12-digit code,
        // with the sale as its origin.
        esperadas << QStringLiteral("FC  P1 -3") << QStringLiteral("PE %1 123456789012 -6").arg(venta);
        // The whole table is compared, so an extra row or one on article 12345 fails as well as a
        // wrong quantity.
        EXPECT_EQ(filasStock().join(QLatin1Char('\n')).toStdString(), esperadas.join(QLatin1Char('\n')).toStdString());
    }
    // No template may have made the discharge show a message to the operator.
    EXPECT_TRUE(ui_->messages().empty());
}

// Runs the test once on SQLite and once on PostgreSQL, with nombreMotor supplying the name of each
// run.
INSTANTIATE_TEST_SUITE_P(Engines, DescargaBalanza, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace
