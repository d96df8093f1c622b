// Stock now and at a date, the shared depot's part, and the recalculation.
#include "base_grupo.h"
#include "planilla_fixture.h"

#include "schema/schema.h"

#include <string>
#include <vector>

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
    // The set form adds the same part, now and at a date, and only to the
    // shared supplier's article, whether it names the articles or reads
    // the whole depot.
    using A = counts::Planilla::ArticuloDeStock;
    std::vector<A> lineas = {{QStringLiteral("101"), QStringLiteral("UN")}, {QStringLiteral("103"), QStringLiteral("UN")},
                             {QStringLiteral("103"), QStringLiteral("CJ")}};
    for (int i = 0; i < 4100; ++i)
        lineas.push_back({QStringLiteral("X%1").arg(i), QStringLiteral("UN")});
    const QDate hoy(2024, 3, 5);
    for (const char* f : {"05/03/2024", "31/01/2024", "04/01/2024"})
        for (const size_t cuantas : {size_t(3), lineas.size()}) {
            const counts::Planilla::LugarStock donde{QStringLiteral("1"), QString::fromLatin1(f), hoy};
            const std::vector<A> estas(lineas.begin(), lineas.begin() + cuantas);
            const std::vector<double> juntos = p_->StocksDeLineas(estas, donde);
            for (size_t i = 0; i < 3; ++i)
                EXPECT_EQ(juntos[i], p_->StockDeLinea(estas[i].articulo, estas[i].unidad, donde)) << f << " " << i;
            EXPECT_EQ(juntos[1], QLatin1String(f) == QLatin1String("04/01/2024") ? 0 : 103) << f;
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

// The set form against the one-article form, case by case: every line of
// every place (now and at a date, a depot, all depots, a depot without
// movements, a day that cannot be read) and mode gets the same stock, and a
// set too long to name its articles (read over the whole depot) too.
TEST_P(StockPlanilla, TheSetFormGivesEveryLineTheStockTheOneArticleFormGives) {
    ASSERT_TRUE(listo());
    movimientos();
    articulo(QStringLiteral("104"), QStringLiteral("Arroz"), QStringLiteral("7790001000042"));
    movimiento(QStringLiteral("102"), QStringLiteral("   1"), QStringLiteral("2024-01-20"), 0.25);
    movimiento(QStringLiteral("104"), QStringLiteral("   2"), QStringLiteral("2024-01-11"), 9);   // another depot only
    sql(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, FECHA, CANTIDADUD, IDUNIDADBASE, "
                       "ANULADO) VALUES ('AJP', 'C1', %1, '   1', {d '2024-01-11'}, 6, 'CJ', 0)")
            .arg(planillatest::q(cod25(QStringLiteral("101")))));
    const QDate hoy(2024, 3, 5);
    using A = counts::Planilla::ArticuloDeStock;
    const std::vector<A> lineas = {{QStringLiteral("101"), QStringLiteral("UN")},  {QStringLiteral(" 101 "), QStringLiteral("un")},
                                   {QStringLiteral("101"), QStringLiteral("CJ")},  {QStringLiteral("101"), QStringLiteral("KG")},
                                   {QStringLiteral("102"), QStringLiteral("UN")},  {QStringLiteral("103"), QStringLiteral("UN")},
                                   {QStringLiteral("104"), QStringLiteral("UN")},  {QStringLiteral("  "), QStringLiteral("UN")},
                                   {QStringLiteral("999"), QStringLiteral("UN")},  {QStringLiteral("102"), QStringLiteral("UN")}};
    // A set of more articles than a statement names: the same lines among
    // thousands of codes without movements.
    std::vector<A> muchas = lineas;
    for (int i = 0; i < 4100; ++i)
        muchas.push_back({QStringLiteral("X%1").arg(i), QStringLiteral("UN")});
    const char* depositos[] = {"1", " 2 ", "", "3"};
    const char* fechas[] = {"05/03/2024", "31/01/2024", "09/01/2024", "31/02/2024"};
    int conStock = 0;
    for (const bool kg : {false, true}) {
        app::gUsaStockUdKg = kg;
        for (const char* d : depositos)
            for (const char* f : fechas) {
                const counts::Planilla::LugarStock donde{QString::fromLatin1(d), QString::fromLatin1(f), hoy};
                const std::vector<double> juntos = p_->StocksDeLineas(lineas, donde);
                const std::vector<double> todos = p_->StocksDeLineas(muchas, donde);
                ASSERT_EQ(juntos.size(), lineas.size());
                ASSERT_EQ(todos.size(), muchas.size());
                for (size_t i = 0; i < lineas.size(); ++i) {
                    const double uno = p_->StockDeLinea(lineas[i].articulo, lineas[i].unidad, donde);
                    const std::string caso = std::string(kg ? "kg " : "") + "'" + d + "' " + f + " " +
                                             lineas[i].articulo.toStdString() + " " + lineas[i].unidad.toStdString();
                    EXPECT_EQ(juntos[i], uno) << caso;
                    EXPECT_EQ(todos[i], uno) << caso << " (over the depot)";
                    conStock += uno != 0;
                }
                for (size_t i = lineas.size(); i < muchas.size(); ++i)
                    ASSERT_EQ(todos[i], 0) << muchas[i].articulo.toStdString();
            }
    }
    EXPECT_GT(conStock, 20);   // the cases compare stocks, not zeros
    // A few of them as figures: now in depot 1 per unit, over all depots,
    // in units/kg, and at a date, where each unit of an article has its
    // own stock as it has now (the units mode: every unit's).
    app::gUsaStockUdKg = false;
    EXPECT_EQ(p_->StocksDeLineas(lineas, {QStringLiteral("1"), QStringLiteral("05/03/2024"), hoy})[2], 6);
    EXPECT_EQ(p_->StocksDeLineas(lineas, {QString(), QStringLiteral("05/03/2024"), hoy})[1], 62);
    const std::vector<double> aFecha = p_->StocksDeLineas(lineas, {QStringLiteral("1"), QStringLiteral("31/01/2024"), hoy});
    EXPECT_EQ(aFecha[0], 8);   // UN
    EXPECT_EQ(aFecha[1], 8);   // " 101 " in "un"
    EXPECT_EQ(aFecha[2], 6);   // CJ
    EXPECT_EQ(aFecha[3], 0);   // KG: none
    app::gUsaStockUdKg = true;
    EXPECT_EQ(p_->StocksDeLineas(lineas, {QStringLiteral("1"), QStringLiteral("05/03/2024"), hoy})[3], 64);
    EXPECT_EQ(p_->StocksDeLineas(lineas, {QStringLiteral("1"), QStringLiteral("31/01/2024"), hoy})[2], 14);
    EXPECT_TRUE(p_->StocksDeLineas({}, {QStringLiteral("1"), QStringLiteral("05/03/2024"), hoy}).empty());
    EXPECT_TRUE(mensajes().empty());
}

PLANILLA_ON_ENGINES(StockPlanilla);

} // namespace
