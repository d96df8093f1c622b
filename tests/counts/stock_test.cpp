// Stock now and at a date, the shared depot's part, and the recalculation.
#include "base_grupo.h"
#include "planilla_fixture.h"

#include "schema/schema.h"

namespace {

using planillatest::cod25;
using planillatest::num;

class StockPlanilla : public planillatest::PlanillaEnMotores {
protected:
    void movimientos() {
        movimiento(QStringLiteral("101"), QStringLiteral("   1"), QStringLiteral("2024-01-10"), 10);
        movimiento(QStringLiteral("101"), QStringLiteral("   1"), QStringLiteral("2024-01-31 18:30:00"), -2);
        movimiento(QStringLiteral("101"), QStringLiteral("   1"), QStringLiteral("2024-02-01"), 50);
        movimiento(QStringLiteral("101"), QStringLiteral("   1"), QStringLiteral("2024-01-15"), 7, 1);   // annulled
        movimiento(QStringLiteral("101"), QStringLiteral("   2"), QStringLiteral("2024-01-12"), 4);
    }
};

TEST_P(StockPlanilla, StockNowByDepotOverAllDepotsAndInUnits) {
    ASSERT_TRUE(listo());
    movimientos();
    double s = -1;
    p_->ControlStock(QStringLiteral("1"), QStringLiteral("101"), QStringLiteral("UN"), s);
    EXPECT_DOUBLE_EQ(s, 58);
    p_->ControlStock(QString(), QStringLiteral("101"), QStringLiteral("UN"), s);
    EXPECT_DOUBLE_EQ(s, 62);
    p_->ControlStock(QStringLiteral("1"), QStringLiteral("102"), QStringLiteral("UN"), s);
    EXPECT_DOUBLE_EQ(s, 0);   // no balance row
    s = 5;
    p_->ControlStock(QStringLiteral("1"), QStringLiteral("  "), QStringLiteral("UN"), s);
    EXPECT_DOUBLE_EQ(s, 5);   // no article: untouched
    app::gUsaStockUdKg = true;
    p_->ControlStock(QStringLiteral("2"), QStringLiteral("101"), QStringLiteral("KG"), s);
    EXPECT_DOUBLE_EQ(s, 4);
    EXPECT_TRUE(mensajes().empty());
}

TEST_P(StockPlanilla, StockAtADateCountsTheWholeDayAndNothingAfter) {
    ASSERT_TRUE(listo());
    movimientos();
    const struct {
        const char* fecha;
        double stock;
    } casos[] = {{"09/01/2024", 0}, {"10/01/2024", 10}, {"30/01/2024", 10}, {"31/01/2024", 8}, {"01/02/2024", 58}};
    for (const auto& c : casos) {
        QString dep = QStringLiteral("1"), art = QStringLiteral("101");
        double s = -1;
        p_->ControlStockAFecha(dep, art, QStringLiteral("UN"), QString::fromLatin1(c.fecha), s);
        EXPECT_DOUBLE_EQ(s, c.stock) << c.fecha;
        EXPECT_EQ(dep, QStringLiteral("   1"));
        EXPECT_EQ(art, cod25(QStringLiteral("101")));
    }
    QString dep = QStringLiteral("1"), art = QStringLiteral(" ");
    double s = 3;
    p_->ControlStockAFecha(dep, art, QString(), QStringLiteral("31/01/2024"), s);
    EXPECT_DOUBLE_EQ(s, 3);
    EXPECT_EQ(dep, QStringLiteral("1"));
}

TEST_P(StockPlanilla, RecalculationReadsEveryLineWhateverTheRangeBoxesHold) {
    ASSERT_TRUE(listo());
    movimientos();
    cabecera(12, QStringLiteral("   1"), QStringLiteral("2024-01-20"));
    const qint64 id = linea(12, QStringLiteral("101"), 99, 5);
    linea(12, QStringLiteral("102"), 4, 0, 6);
    p_->IdInventario = QStringLiteral("12");
    p_->AsignarDatos();
    grilla_.setRows(grilla_.Rows() + 1);   // an empty row after the last count
    grilla_.setTextMatrix(3, 5, QStringLiteral("2"));
    grilla_.setTextMatrix(3, 4, QStringLiteral("7"));
    p_->filtros.StockDesde.clear();
    p_->filtros.StockHasta.clear();
    p_->Fecha = QStringLiteral("31/01/2024");
    p_->RecalculaStock();
    EXPECT_FALSE(p_->ErrorValidacion);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("SELECT STOCK FROM PL_CONTARIOS WHERE ID = %1").arg(id)), 8);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("SELECT DIFERENCIA FROM PL_CONTARIOS WHERE ID = %1").arg(id)), -3);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("SELECT DIFERENCIA FROM PL_CONTARIOS WHERE IDARTICULO = '%1'").arg(cod25(QStringLiteral("102")))), 6);
    EXPECT_EQ(num(grilla_.TextMatrix(1, 4)), 8);
    EXPECT_EQ(num(grilla_.TextMatrix(1, 7)), -3);
    // The row without an article has no stock of its own, never the row's above.
    EXPECT_EQ(num(grilla_.TextMatrix(3, 4)), 0);
    EXPECT_EQ(num(grilla_.TextMatrix(3, 7)), 2);
    const auto m = ui_->shown();
    EXPECT_TRUE(std::any_of(m.begin(), m.end(), [](const ui::Shown& s) {
        return s.kind == ui::Shown::ProgressStart && s.title == QStringLiteral("Recalculando Stock");
    }));
}

TEST_P(StockPlanilla, SharedDepotStockComesFromTheGroupDatabase) {
    ASSERT_TRUE(listo());
    if (!bd_.sqlite())
        GTEST_SKIP() << "the group database is made on the embedded engine";
    // The group company's database, beside this one.
    ASSERT_NO_FATAL_FAILURE(basegrupo::creaBaseGrupo(bd_.texto(QStringLiteral("grupo")), cod25(QStringLiteral("103")),
                                                     "2024-01-05", 100));
    sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'GRP_BASE', 'grupo')"));
    sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'GRP_SERVER', 'local')"));
    sql(QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, PROVEEDORCOMPARTIDO) VALUES ('P1', 1)"));
    sql(QStringLiteral("UPDATE V_MA_ARTICULOS SET CUENTAPROVEEDOR = 'P1' WHERE IDARTICULO = '%1'").arg(cod25(QStringLiteral("103"))));
    movimiento(QStringLiteral("103"), QStringLiteral("   1"), QStringLiteral("2024-01-05"), 3);
    p_->ConectaServidorGrupo();
    ASSERT_TRUE(p_->servidorGrupo().gOpenFlag);
    p_->txtDepComp2 = QStringLiteral("9");
    // The local depot saved short or in its stored form: both queries agree.
    for (const char* local : {"1", "   1"}) {
        p_->txtDepComp1 = QString::fromLatin1(local);
        double s = 0;
        p_->ControlStock(QStringLiteral("1"), QStringLiteral("103"), QStringLiteral("UN"), s);
        EXPECT_DOUBLE_EQ(s, 103) << local;
        QString dep = QStringLiteral("1"), art = QStringLiteral("103");
        p_->ControlStockAFecha(dep, art, QStringLiteral("UN"), QStringLiteral("31/01/2024"), s);
        EXPECT_DOUBLE_EQ(s, 103) << local;
    }
    // Another depot, no shared depot, or a supplier not shared: the local stock.
    double s = 0;
    p_->ControlStock(QStringLiteral("2"), QStringLiteral("103"), QStringLiteral("UN"), s);
    EXPECT_DOUBLE_EQ(s, 0);
    sql(QStringLiteral("UPDATE MA_CUENTASADIC SET PROVEEDORCOMPARTIDO = 0"));
    p_->ControlStock(QStringLiteral("1"), QStringLiteral("103"), QStringLiteral("UN"), s);
    EXPECT_DOUBLE_EQ(s, 3);
    EXPECT_TRUE(mensajes().empty());
}

PLANILLA_ON_ENGINES(StockPlanilla);

} // namespace
