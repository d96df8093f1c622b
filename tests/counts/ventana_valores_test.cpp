// The figures the count-sheet window stores, through the clerk's own clicks
// and keys on the sample company: "Leer Stock" stores the stock the window
// reads for a line (the shared depot's part and the units/kilograms mode
// included, now and at a past date), and a consolidation counts what each
// merged sheet counted, so that the merged sheet's closing posts that and
// the depot's book stock ends at it.
#include "counts/base_grupo.h"
#include "counts/ventana_fixture.h"

#include "app/globals.h"
#include "lookup/clscons3.h"

#include <QDate>
#include <QPushButton>
#include <QToolButton>

namespace ventanavalorestest {

using counts::col::Conteo1;
using counts::col::Conteo2;
using counts::col::Diferencia;
using counts::col::Stock;

class VentanaValores : public ventanatest::VentanaActiva {
protected:
    void SetUp() override {
        VentanaActiva::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        art_ = articulo(0);
        unidad_ = bd_.valor(QStringLiteral("SELECT IDUNIDAD FROM V_MA_ARTICULOS WHERE IDARTICULO = '%1'").arg(art_)).text();
        // The article's book stock in depot 1 is 70, in its unit, since November.
        bd_.exec(QStringLiteral("DELETE FROM V_MV_STOCK WHERE IDARTICULO = '%1'").arg(art_));
        movimiento(QDate(2026, 11, 1), 70, unidad_);
    }
    void TearDown() override {
        app::gUsaStockUdKg = false;
        lookup::instalaVentanaLista({});
        app::gUNegocio.clear();
        VentanaActiva::TearDown();
    }
    void movimiento(const QDate& fecha, double cantidad, const QString& unidad) {
        bd_.exec(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, FECHA, CANTIDAD, "
                                "CANTIDADUD, IDUNIDAD, IDUNIDADBASE, ANULADO) VALUES ('SI', '0001%1X', '%2', '   1', "
                                "{d '%3'}, %4, %4, '%5', '%5', 0)")
                     .arg(++movimientos_, 8, 10, QLatin1Char('0'))
                     .arg(art_, fecha.toString(Qt::ISODate))
                     .arg(cantidad)
                     .arg(unidad));
    }
    // Sheet `n` of depot 1 on `dia` with the article counted `c1` and `c2`
    // (its stock stored as 12345, which no reading gives).
    void hoja(int n, const QDate& dia, double c1 = 0, double c2 = 0) {
        bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, FINALIZADA, "
                                "CONSOLIDADO) VALUES (%1, {d '%2'}, '   1', 'Recuento', 0, 0)")
                     .arg(n)
                     .arg(dia.toString(Qt::ISODate)));
        bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                                "DIFERENCIA, COSTO) VALUES (%1, '%2', '%3', 12345, %4, %5, %6, 2)")
                     .arg(n)
                     .arg(art_, unidad_)
                     .arg(c1)
                     .arg(c2)
                     .arg((c2 != 0 ? c2 : c1) - 12345));
    }
    // The sheet opened as the clerk opens it: its number typed, and Enter.
    void abreHoja(int n) {
        ASSERT_NO_FATAL_FAILURE(tecleaEn("IdInventario", QByteArray::number(n).constData()));
        tecla(Qt::Key_Return);
        ASSERT_TRUE(w_->planilla().ModoModificacion);
        ASSERT_EQ(grilla().TextMatrix(1, counts::col::Articulo).trimmed(), art_.trimmed());
    }
    double deLinea(int n, const char* columna) const {
        return bd_.valor(QStringLiteral("SELECT %1 FROM PL_CONTARIOS WHERE IDINVENTARIO = %2 AND IDARTICULO = '%3'")
                             .arg(QString::fromLatin1(columna))
                             .arg(n)
                             .arg(art_))
            .toDouble();
    }
    double enGrilla(int col) const { return vexalon2::gUtiles().TextoANumero(grilla().TextMatrix(1, col)).toDouble(); }
    double stockLibros() const {
        return bd_.valor(QStringLiteral("SELECT SUM(CANTIDADUD) FROM V_MV_STOCK WHERE IDARTICULO = '%1' AND IDDEPOSITO = "
                                        "'   1' AND ANULADO = 0")
                             .arg(art_))
            .toDouble();
    }
    // A fresh window, as a clerk starts the program once the company is set up.
    void abreVentanaOtraVez() {
        w_.reset();
        w_ = std::make_unique<counts::Frm_Pl_Contarios>();
        w_->CargaVentana();
        w_->show();
        activa();
        ui_->clear();
    }

    // "Leer Stock" clicked on a sheet of today and on one of a past day,
    // from sheet `n` on, each line counted `conteo`: the line, as stored and
    // as shown, holds `stock`, the stock the window's own reader gives it.
    void leeStockHoyYAntes(int n, double conteo, double stock) {
        for (const QDate& dia : {hoy_, antes_}) {
            SCOPED_TRACE(dia == hoy_ ? "today" : "a past day");
            hoja(++n, dia, conteo);
            ASSERT_NO_FATAL_FAILURE(abreHoja(n));
            QTest::mouseClick(w_->CmdLeerStock(), Qt::LeftButton);
            EXPECT_EQ(textos(), "");
            EXPECT_EQ(deLinea(n, "STOCK"), stock);
            EXPECT_EQ(deLinea(n, "DIFERENCIA"), conteo - stock);
            EXPECT_EQ(deLinea(n, "CONTEO1"), conteo);
            EXPECT_EQ(w_->planilla().StockDeLinea(art_, unidad_), stock);
            EXPECT_EQ(enGrilla(Stock), stock);
            EXPECT_EQ(enGrilla(Diferencia), conteo - stock);
            w_->UtilQv1_click(QStringLiteral("CANCELAR"));
        }
    }

    QString art_, unidad_;
    int movimientos_ = 900;
    const QDate hoy_ = QDate::currentDate();
    const QDate antes_ = QDate::currentDate().addDays(-10);
};

// "Leer Stock" on a sheet of today and on one of a past day stores, for the
// line, the stock the window's own reader gives it: in the units/kilograms
// mode the article in all its units (70 and 5 kilograms: 75), not in the
// line's unit alone.
TEST_P(VentanaValores, LeerStockStoresTheStockTheWindowReadsInTheUnitsMode) {
    const QString kilo = bd_.valor(QStringLiteral("SELECT MIN(IDUNIDAD) FROM V_TA_UNIDAD WHERE IDUNIDAD <> '%1'").arg(unidad_)).text();
    ASSERT_FALSE(kilo.isEmpty());
    movimiento(antes_.addDays(-5), 5, kilo);
    app::gUsaStockUdKg = true;
    leeStockHoyYAntes(80, 80, 75);
}

// A shared depot: the group company's depot 9 holds 100 of the article,
// whose supplier shares its stock, and depot 1 is the local one. "Leer
// Stock" stores 170, as the window reads the line, now and at a past day.
TEST_P(VentanaValores, LeerStockStoresTheSharedDepotsPartAsTheWindowReadsIt) {
    if (GetParam() != sql::Engine::SQLite)
        GTEST_SKIP() << "the group company's database is made on the embedded engine";
    ASSERT_NO_FATAL_FAILURE(basegrupo::creaBaseGrupo(bd_.texto(QStringLiteral("grupo")), art_, "2026-11-01", 100));
    {
        ado::Connection g;
        g.Open(bd_.texto(QStringLiteral("grupo")));
        g.Execute(QStringLiteral("UPDATE V_MV_STOCK SET IDUNIDADBASE = '%1'").arg(unidad_));
        g.Close();
    }
    for (const auto& [clave, valor] : {std::pair{"GRP_BASE", "grupo"}, std::pair{"GRP_SERVER", "local"},
                                       std::pair{"DepositoLocalCompartido", "1"}, std::pair{"Toma_stockDepositoEspecial", "9"}}) {
        bd_.exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = '%1'").arg(QLatin1String(clave)));
        bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', '%1', '%2')")
                     .arg(QLatin1String(clave), QLatin1String(valor)));
    }
    bd_.exec(QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, PROVEEDORCOMPARTIDO) VALUES ('PCOMPARTE', 1)"));
    bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET CUENTAPROVEEDOR = 'PCOMPARTE' WHERE IDARTICULO = '%1'").arg(art_));
    ASSERT_NO_FATAL_FAILURE(abreVentanaOtraVez());
    ASSERT_TRUE(w_->planilla().servidorGrupo().gOpenFlag);
    ASSERT_EQ(w_->planilla().txtDepComp2.trimmed(), QStringLiteral("9"));
    leeStockHoyYAntes(90, 170, 170);
}

// Two open sheets of depot 1 and one day, one article of stock 70, merged
// with "Cierre consolidado" and the merged sheet closed with "Cerrar
// Planilla": whichever sheet recounted, the merged line counts what each
// sheet counted (7), its closing posts 7 - 70 and the book stock ends at 7.
TEST_P(VentanaValores, AConsolidationCountsWhatEachSheetCountedAndItsClosingPostsIt) {
    app::gUNegocio = bd_.valor(QStringLiteral("SELECT UNEGOCIO FROM TA_USUARIOS WHERE ADMINISTRADOR = 0")).text();
    const struct {
        const char* nombre;
        double c1a, c2a, c1b, c2b;
    } casos[] = {{"the second sheet recounted", 3, 0, 5, 4}, {"the first sheet recounted", 10, 2, 5, 0}};
    int n = 100;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each round starts from a book stock of 70 on its own day, after
        // the day of the round before.
        const QDate dia = antes_.addDays(-20 + (n - 100) / 10 * 3);
        const double ajustePrevio = stockLibros() - 70;
        if (ajustePrevio != 0)
            movimiento(dia.addDays(-1), -ajustePrevio, unidad_);
        ASSERT_EQ(stockLibros(), 70);
        hoja(n + 1, dia, c.c1a, c.c2a);
        hoja(n + 2, dia, c.c1b, c.c2b);
        lookup::instalaVentanaLista([dia](lookup::DatosVentanaLista& v) {
            v.ValorDevuelto = vb::Value(dia.toString(QStringLiteral("dd/MM/yyyy")));
            v.Valores = lookup::Coleccion(QList<vb::Value>{vb::Value(QStringLiteral("   1"))});
        });
        ui_->answerInput(QString());   // the stock at the sheets' day
        QTest::mouseClick(w_->CmdConsolidado(), Qt::LeftButton);
        EXPECT_EQ(textos(), "");
        const int nueva = texto("IdInventario").trimmed().toInt();
        ASSERT_GT(nueva, n + 2);
        EXPECT_EQ(cabecera(n + 1, "CONSOLIDADO").toInt(), nueva);
        EXPECT_EQ(cabecera(n + 2, "CONSOLIDADO").toInt(), nueva);
        EXPECT_EQ(cabecera(nueva, "CONSOLIDADO").toInt(), -1);
        EXPECT_EQ(lineas(nueva), 1);
        EXPECT_EQ(deLinea(nueva, "CONTEO1"), 7);
        EXPECT_EQ(deLinea(nueva, "CONTEO2"), 0);
        EXPECT_EQ(deLinea(nueva, "STOCK"), 70);
        EXPECT_EQ(deLinea(nueva, "DIFERENCIA"), -63);
        // The merged sheet as the window shows it.
        EXPECT_EQ(enGrilla(Conteo1), 7);
        EXPECT_EQ(enGrilla(Conteo2), 0);
        EXPECT_EQ(enGrilla(Stock), 70);
        EXPECT_EQ(enGrilla(Diferencia), -63);

        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        QTest::mouseClick(w_->cmdCerrar(), Qt::LeftButton);
        EXPECT_TRUE(ui_->allAnswered());
        ui_->clear();
        EXPECT_NE(bd_.valor(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab WHERE IDINVENTARIO = %1").arg(nueva)).toInt(), 0);
        const QString ajuste = cabecera(nueva, "AJUSTESTOCK");
        ASSERT_FALSE(ajuste.isEmpty());
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP' AND IDCOMPROBANTE = '%1'").arg(ajuste)), 1);
        EXPECT_EQ(bd_.valor(QStringLiteral("SELECT CANTIDADUD FROM V_MV_STOCK WHERE TC = 'AJP' AND IDCOMPROBANTE = '%1'").arg(ajuste))
                      .toDouble(),
                  -63);
        EXPECT_EQ(stockLibros(), 7);
        n += 10;
    }
}

// A weighed article of book stock 20,698: "Leer Stock" stores it, a count
// of 20 typed in "Conteo 1" leaves the line's difference at -0,698 (the
// grid shows it to two decimals), and "Cerrar Planilla" posts exactly that:
// the book stock ends at the count.
TEST_P(VentanaValores, AWeighedArticlesTypedCountIsPostedToTheLastDecimal) {
    app::gUNegocio = bd_.valor(QStringLiteral("SELECT UNEGOCIO FROM TA_USUARIOS WHERE ADMINISTRADOR = 0")).text();
    movimiento(antes_.addDays(-1), -49.302, unidad_);
    ASSERT_NEAR(stockLibros(), 20.698, 1e-9);
    const int n = 130;
    hoja(n, hoy_);
    ASSERT_NO_FATAL_FAILURE(abreHoja(n));
    QTest::mouseClick(w_->CmdLeerStock(), Qt::LeftButton);
    EXPECT_EQ(textos(), "");
    EXPECT_DOUBLE_EQ(deLinea(n, "STOCK"), 20.698);
    EXPECT_DOUBLE_EQ(deLinea(n, "DIFERENCIA"), -20.698);

    clicCelda(1, Conteo1);
    escribe("20");
    tecla(Qt::Key_Return);
    EXPECT_EQ(textos(), "");
    EXPECT_DOUBLE_EQ(deLinea(n, "CONTEO1"), 20);
    EXPECT_DOUBLE_EQ(deLinea(n, "DIFERENCIA"), -0.698);
    EXPECT_EQ(grilla().TextMatrix(1, Diferencia), counts::textoDiferencia(vb::Value(-0.698)));

    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    QTest::mouseClick(w_->cmdCerrar(), Qt::LeftButton);
    EXPECT_TRUE(ui_->allAnswered());
    ui_->clear();
    const QString ajuste = cabecera(n, "AJUSTESTOCK");
    ASSERT_FALSE(ajuste.isEmpty());
    EXPECT_NEAR(bd_.valor(QStringLiteral("SELECT SUM(CANTIDADUD) FROM V_MV_STOCK WHERE TC = 'AJP' AND IDCOMPROBANTE = '%1'")
                              .arg(ajuste))
                    .toDouble(),
                -0.698, 1e-9);
    EXPECT_NEAR(stockLibros(), 20, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Engines, VentanaValores, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace ventanavalorestest
