// The sample company of a first run lets a clerk close a count sheet: its
// number book, motive and settings are what the closing and the posting read.
#include "app/globals.h"
#include "app/settings_fixture.h"
#include "counts/cierre.h"
#include "platform/ado/recordset.h"

#include <QSqlDatabase>

namespace {

class CierreEnEmpresaEjemplo : public settingstest::EnMotores {
protected:
    // The business unit is a process-wide global, so a value left set here would carry over into
    // the tests that run after this one.
    void TearDown() override { app::gUNegocio.clear(); }
    // A null result, such as SUM over no rows, becomes -999, which no check below expects, so
    // missing rows fail a test instead of passing as 0.
    double numero(const QString& sql) const {
        const vb::Value v = bd_.valor(sql);
        return v.isNull() ? -999 : v.toDouble();
    }
};

TEST_P(CierreEnEmpresaEjemplo, ASheetOfTheSampleClosesWithItsFirstAdjustment) {
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(bd_.cargaEjemplo()) << bd_.why.toStdString();
    app::gUNegocio = bd_.valor(QStringLiteral("SELECT UNEGOCIO FROM TA_USUARIOS WHERE ADMINISTRADOR = 0")).text();
    ado::Connection& cn = db::gBaseDatos().gCnn;
    cn.Execute(QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, FINALIZADA, "
                              "CONSOLIDADO, AJUSTESTOCK) VALUES (1, {d '2025-06-30'}, '   1', '', 0, 0, '')"));
    // The first and the last article of the sample, one counted over and one short.
    const QString primero = bd_.valor(QStringLiteral("SELECT MIN(IDARTICULO) FROM V_MA_ARTICULOS")).text();
    const QString ultimo = bd_.valor(QStringLiteral("SELECT MAX(IDARTICULO) FROM V_MA_ARTICULOS")).text();
    // Both lines start from a stock of 10: the first is counted as 12 (difference 2), the last as
    // 9 (difference -1).
    for (const auto& [articulo, diferencia] : {std::pair{primero, 2}, std::pair{ultimo, -1}})
        cn.Execute(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                                "DIFERENCIA, COSTO) VALUES (1, '%1', '   1', 10, %2, 0, %3, 5)")
                     .arg(articulo)
                     .arg(10 + diferencia)
                     .arg(diferencia));
    ctl::FlexGrid grilla;
    counts::Planilla p(grilla);
    p.IdInventario = QStringLiteral("1");
    p.IdDeposito = QStringLiteral("1");
    p.Fecha = QStringLiteral("30/06/2025");
    // The answers are queued before the closing runs, one for each of the three messages it shows.
    ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    ASSERT_TRUE(counts::CerrarPlanilla(p));
    const auto m = ui_->messages();
    // Fatal on a mismatch, because m[2] is read next.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_TRUE(m[2].text.endsWith(QStringLiteral("Comprobante de Stock Generado: AJP 0001 00000001 X"))) << m[2].text.toStdString();
    // The key joins the parts of the number shown in the message: 0001, 00000001 and X.
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP' AND IDCOMPROBANTE = '000100000001X' "
                                    "AND IDMOTIVOSTOCK = '   1' AND IDDEPOSITO = '   1'")),
              2);
    // The signs must survive the posting: 2 + (-1) = 1, whereas two unsigned quantities would give
    // 3.
    EXPECT_EQ(numero(QStringLiteral("SELECT SUM(CANTIDAD) FROM V_MV_STOCK WHERE TC = 'AJP'")), 1);
    // The header was inserted with 0; -1 is how a true flag is stored.
    EXPECT_EQ(numero(QStringLiteral("SELECT CONSOLIDADO FROM PL_CONTARIOScab WHERE IDINVENTARIO = 1")), -1);
}

SETTINGS_ON_ENGINES(CierreEnEmpresaEjemplo);

} // namespace
