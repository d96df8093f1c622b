// The grid on a real database: pages by key with gaps, search over all
// pages with the user's quotes and wildcards, the fallback to the whole
// statement, a failed page, and the sample company's articles.
#include "grilla_fixture.h"

#include "grid/sentencias.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

#include <algorithm>
#include <functional>
#include <set>

using namespace grillatest;
using grid::QvDbGrid;

namespace {

const QString kSql = QStringLiteral("SELECT ID, CODIGO, NOMBRE FROM GRILLA ORDER BY ID");

QStringList clavesDesde(size_t desde, size_t cantidad) {
    const std::vector<int> v = clavesGrilla();
    QStringList l;
    for (size_t i = desde; i < std::min(v.size(), desde + cantidad); ++i)
        l << QString::number(v[i]);
    return l;
}

void carga(QvDbGrid& g, const QString& sql, qint32 porPagina) {
    g.setSql(sql);
    g.setPageSize(porPagina);
    g.LoadQvDBGrid();
}

void buscaEn(QvDbGrid& g, const QString& campo, const QString& texto) {
    g.CboFiltroCampo()->setCurrentIndex(g.CboFiltroCampo()->findText(campo, Qt::MatchFixedString));
    g.txtBuscar()->setText(texto);
    g.BuscarTexto();
}

} // namespace

class GrillaPaginas : public ConGrilla {};
GRILLA_EN_MOTORES(GrillaPaginas);

TEST_P(GrillaPaginas, PagesFollowTheKeyAcrossGaps) {
    QvDbGrid g;
    carga(g, kSql, 10);
    const ctl::FlexGrid& f = *g.MsFlexGrid();
    EXPECT_TRUE(g.isEnabled());
    EXPECT_EQ(g.TotalRegistros(), 45);
    EXPECT_EQ(g.UltimaPagina(), 5);
    EXPECT_EQ(g.cboPagSelect()->count(), 5);
    EXPECT_EQ(g.lblPaginas()->text(), QStringLiteral(" Página 1 de 5"));
    EXPECT_EQ(f.TextMatrix(0, 1).toUpper(), QStringLiteral("ID"));
    EXPECT_EQ(columna(f, 1), clavesDesde(0, 10));
    EXPECT_EQ(g.LblTotalReg()->text(), QStringLiteral("Total Reg: 10"));

    g.cmdSiguiente_Click();
    EXPECT_EQ(g.PaginaActual(), 2);
    EXPECT_EQ(columna(f, 1), clavesDesde(10, 10));
    EXPECT_EQ(columna(f, 0), ids({11, 12, 13, 14, 15, 16, 17, 18, 19, 20})) << "row numbers go on from page 1";

    g.cmdUltimo_Click();
    EXPECT_EQ(columna(f, 1), clavesDesde(40, 10));
    EXPECT_EQ(g.lblPaginas()->text(), QStringLiteral(" Página 5 de 5"));
    g.cmdSiguiente_Click();
    g.CargarPagina(9);
    EXPECT_EQ(g.PaginaActual(), 5) << "no page after the last";

    // A bigger page size while on page 5 of 5 leaves page 3 of 3 current.
    g.CboRegistros()->setCurrentText(QStringLiteral("20"));
    g.CboRegistros_Enter();
    EXPECT_EQ(g.UltimaPagina(), 3);
    EXPECT_EQ(g.PaginaActual(), 3);
    EXPECT_EQ(columna(f, 1), clavesDesde(40, 20));

    // Keys: the second Up on the first row turns back one page.
    g.MsFlexGrid()->setRow(1);
    g.teclaGrilla(38);
    EXPECT_EQ(g.PaginaActual(), 3);
    g.teclaGrilla(38);
    EXPECT_EQ(g.PaginaActual(), 2);
    EXPECT_TRUE(ui_->allAnswered());
}

// Pages of 10 over rows whose values tie (38 of 45 amounts equal, two
// NULL, names equal but for case): by every column in both directions, the
// pages from the first to the last show every row once; the amounts come
// by value (NULL lowest) and then by key; jumping to the last page and going
// back shows them all too.
TEST_P(GrillaPaginas, EveryOrderShowsEveryRowOnce) {
    bd_.exec(QStringLiteral("UPDATE GRILLA SET IMPORTE = 7 WHERE ID >= 10"));
    bd_.exec(QStringLiteral("UPDATE GRILLA SET IMPORTE = NULL WHERE ID IN (2, 3)"));
    bd_.exec(QStringLiteral("UPDATE GRILLA SET NOMBRE = 'igual' WHERE ID BETWEEN 30 AND 40"));
    bd_.exec(QStringLiteral("UPDATE GRILLA SET NOMBRE = 'IGUAL' WHERE ID BETWEEN 41 AND 50"));
    QvDbGrid g;
    carga(g, QStringLiteral("SELECT ID, CODIGO, NOMBRE, FECHA, IMPORTE FROM GRILLA ORDER BY ID"), 10);
    ASSERT_EQ(g.UltimaPagina(), 5);
    const ctl::FlexGrid& f = *g.MsFlexGrid();
    const QStringList todas = clavesDesde(0, 45);
    QStringList conIguales;
    for (const QString& c : todas)
        if (c.toInt() >= 10)
            conIguales << c;
    const QStringList porImporte = ids({2, 3, 1}) + conIguales + ids({5, 6, 7, 9});
    const QStringList porImporteDesc = ids({9, 7, 6, 5}) + conIguales + ids({1, 2, 3});

    for (int col = 1; col <= 5; ++col) {
        for (const bool desc : {false, true}) {
            const std::string caso = "columna " + std::to_string(col) + (desc ? " desc" : " asc");
            g.cmdPrimero_Click();
            g.MsFlexGrid()->setCol(col);
            desc ? g.ImgOrdenDesc_Click() : g.ImgOrdenAsc_Click();
            QStringList vistas = columna(f, 1);
            while (g.PaginaActual() < g.UltimaPagina()) {
                g.cmdSiguiente_Click();
                vistas << columna(f, 1);
            }
            EXPECT_EQ(g.PaginaActual(), 5) << caso;
            if (col == 5) {
                EXPECT_EQ(vistas, desc ? porImporteDesc : porImporte) << caso;
            }
            QStringList ordenadas = vistas;
            std::sort(ordenadas.begin(), ordenadas.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
            EXPECT_EQ(ordenadas, todas) << caso;
        }
    }

    // Several columns: the amount, then the name descending (equal but for
    // case), then the key.
    g.Toolbar2_MenuClick(2);
    g.cmdPrimero_Click();
    g.MsFlexGrid()->setCol(5);
    g.ImgOrdenAsc_Click();
    g.MsFlexGrid()->setCol(3);
    g.ImgOrdenDesc_Click();
    ASSERT_EQ(g.OrderBy(), QStringLiteral(" Order by [IMPORTE] Asc , [NOMBRE] Desc "));
    {
        QStringList vistas = columna(f, 1);
        while (g.PaginaActual() < g.UltimaPagina()) {
            g.cmdSiguiente_Click();
            vistas << columna(f, 1);
        }
        std::sort(vistas.begin(), vistas.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        EXPECT_EQ(vistas, todas) << "several columns";
    }
    g.Toolbar2_MenuClick(1);

    // The base statement's own order, by a date column whose days repeat.
    for (const char* orden : {"FECHA", "FECHA DESC, NOMBRE"}) {
        carga(g, QStringLiteral("SELECT ID, NOMBRE, IMPORTE FROM GRILLA ORDER BY %1").arg(QLatin1String(orden)), 10);
        g.ImgOrdenN_Click();
        QStringList vistas = columna(f, 1);
        while (g.PaginaActual() < g.UltimaPagina()) {
            g.cmdSiguiente_Click();
            vistas << columna(f, 1);
        }
        std::sort(vistas.begin(), vistas.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        EXPECT_EQ(vistas, todas) << orden;
    }
    carga(g, QStringLiteral("SELECT ID, CODIGO, NOMBRE, FECHA, IMPORTE FROM GRILLA ORDER BY ID"), 10);
    g.MsFlexGrid()->setCol(5);
    g.ImgOrdenDesc_Click();
    g.cmdUltimo_Click();

    // Reached without the pages before (a new page size, on the last page),
    // then back one by one.
    g.CboRegistros()->setCurrentText(QStringLiteral("9"));
    g.CboRegistros_Enter();
    QStringList vistas;
    for (int p = 5; p >= 1; --p) {
        EXPECT_EQ(g.PaginaActual(), p);
        vistas = columna(f, 1) + vistas;
        g.cmdAnterior_Click();
    }
    EXPECT_EQ(vistas, porImporteDesc);
}

// Amounts changed between pages (the rows of page 1 given new values that
// order them last): page 2 is the page it was, and paging on to the last
// page leaves no row unseen.
TEST_P(GrillaPaginas, ValuesChangedBetweenPagesMoveNoRowPastTheNextPage) {
    bd_.exec(QStringLiteral("UPDATE GRILLA SET IMPORTE = 7 WHERE ID >= 10"));
    QvDbGrid g;
    carga(g, QStringLiteral("SELECT ID, CODIGO, NOMBRE, IMPORTE FROM GRILLA ORDER BY ID"), 10);
    const ctl::FlexGrid& f = *g.MsFlexGrid();
    g.MsFlexGrid()->setCol(4);
    g.ImgOrdenAsc_Click();
    const QStringList pagina1 = columna(f, 1);
    g.cmdSiguiente_Click();
    const QStringList pagina2 = columna(f, 1);
    g.cmdAnterior_Click();
    ASSERT_EQ(columna(f, 1), pagina1);

    bd_.exec(QStringLiteral("UPDATE GRILLA SET IMPORTE = 100 + ID WHERE ID IN (%1)").arg(pagina1.join(QLatin1Char(','))));
    g.cmdSiguiente_Click();
    EXPECT_EQ(columna(f, 1), pagina2);
    std::set<QString> vistas(pagina1.begin(), pagina1.end());
    vistas.insert(pagina2.begin(), pagina2.end());
    while (g.PaginaActual() < g.UltimaPagina()) {
        g.cmdSiguiente_Click();
        const QStringList l = columna(f, 1);
        vistas.insert(l.begin(), l.end());
    }
    EXPECT_EQ(vistas.size(), 45u);
}

TEST_P(GrillaPaginas, PageSizeLimitsAreToldAndKept) {
    QvDbGrid g;
    carga(g, kSql, 10);
    ui_->answer(ui::OK);
    g.CboRegistros()->setCurrentText(QStringLiteral("0"));
    g.CboRegistros_Enter();
    EXPECT_EQ(g.PageSize(), 1);
    EXPECT_EQ(g.UltimaPagina(), 45) << "pages of one row";
    ui_->answer(ui::OK);
    g.CboRegistros()->setCurrentText(QStringLiteral("5000"));
    g.CboRegistros_Enter();
    EXPECT_EQ(g.PageSize(), 2000);
    const std::vector<ui::Shown> m = ui_->messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, QStringLiteral("El tamaño de la página en registos no puede ser menor a 1 por página."));
    EXPECT_EQ(m[1].text, QStringLiteral("El tamaño de la página en registros no puede superar los 2000 por página."));
    EXPECT_EQ(m[1].title, QStringLiteral("Aviso al Usuario"));
    EXPECT_EQ(g.CboRegistros()->currentText(), QStringLiteral("2000")) << "the box shows the size in force";
}

TEST_P(GrillaPaginas, SearchOverAllPagesMatchesOnlyWhatWasTyped) {
    QvDbGrid g;
    carga(g, kSql, 10);
    const ctl::FlexGrid& f = *g.MsFlexGrid();
    struct Caso {
        const char* texto;
        QStringList claves;
    };
    const Caso casos[] = {
        {"O'Hara", ids({5})},
        {"50%", ids({6})},      // not "50 off"
        {"a_b", ids({9})},      // not "axb"
        {"nombre 1", ids({1, 11, 13, 14, 15, 17, 18, 19})},
    };
    for (const Caso& c : casos) {
        buscaEn(g, QStringLiteral("NOMBRE"), QString::fromUtf8(c.texto));
        EXPECT_EQ(columna(f, 1), c.claves) << c.texto;
        EXPECT_EQ(g.TotalRegistros(), c.claves.size()) << c.texto;
        EXPECT_EQ(g.txtBuscar()->text(), QvDbGrid::placeholder());
        g.Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
        EXPECT_EQ(g.TotalRegistros(), 45);
    }
    // Searches narrow each other.
    buscaEn(g, QStringLiteral("NOMBRE"), QStringLiteral("nombre 1"));
    buscaEn(g, QStringLiteral("NOMBRE"), QStringLiteral("5"));
    EXPECT_EQ(columna(f, 1), ids({15}));
    EXPECT_EQ(g.SqlResultado(), grid::sqlConteo(g.sql(), QString(), g.FiltroBusqueda()));

    // Nothing found: the search is dropped and page 1 of the whole statement shows.
    buscaEn(g, QStringLiteral("NOMBRE"), QStringLiteral("zzz"));
    EXPECT_TRUE(g.FiltroBusqueda().isEmpty());
    EXPECT_EQ(g.cboPagSelect()->count(), 1);
    EXPECT_EQ(columna(f, 1), clavesDesde(0, 10));
    EXPECT_TRUE(ui_->allAnswered());
}

TEST_P(GrillaPaginas, SearchInADateColumnTakesOnlyDates) {
    QvDbGrid g;
    carga(g, QStringLiteral("SELECT ID, NOMBRE, FECHA FROM GRILLA ORDER BY ID"), 10);
    ASSERT_EQ(g.ColumnasFecha(), QStringLiteral("|2|"));
    ui_->answer(ui::OK);
    buscaEn(g, QStringLiteral("FECHA"), QStringLiteral("ab"));
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("Debe Ingresar un Formato de Fecha Válido."));
    EXPECT_EQ(g.TotalRegistros(), 45) << "nothing changes";
    buscaEn(g, QStringLiteral("FECHA"), QStringLiteral("02/01/2026"));
    EXPECT_EQ(columna(*g.MsFlexGrid(), 1), ids({1, 29, 57}));
    EXPECT_EQ(g.MsFlexGrid()->TextMatrix(1, 3), QStringLiteral("02/01/2026"));
}

TEST_P(GrillaPaginas, SearchOnTheCurrentPagePaintsMatches) {
    QvDbGrid g;
    carga(g, kSql, 10);
    g.Toolbar1_MenuClick(1);
    EXPECT_EQ(g.Find(), 1);
    EXPECT_EQ(g.textoMenuBuscar(1), QStringLiteral("» Buscar en Página Actual"));
    buscaEn(g, QStringLiteral("NOMBRE"), QStringLiteral("o'h"));
    const ctl::FlexGrid& f = *g.MsFlexGrid();
    for (int r = 1; r < f.Rows(); ++r)
        EXPECT_EQ(f.cellFormat(r, 3).back == ctl::rgb(192, 232, 232), f.TextMatrix(r, 1) == QStringLiteral("5")) << r;
    EXPECT_EQ(g.TotalRegistros(), 45) << "the page is not reloaded";
}

TEST_P(GrillaPaginas, OrderingBuildsTheOrderByOfTheCurrentColumn) {
    QvDbGrid g;
    carga(g, kSql, 10);
    g.MsFlexGrid()->setCol(2);
    g.ImgOrdenDesc_Click();
    EXPECT_EQ(g.OrderBy(), QStringLiteral(" Order by [CODIGO] Desc "));
    EXPECT_EQ(g.StatusBar1()->currentMessage(), QStringLiteral(" Orden: CODIGO descendente"));
    // The strip is tall enough for its letters.
    EXPECT_GE(g.StatusBar1()->height(), g.StatusBar1()->fontMetrics().height() + 6);
    EXPECT_EQ(columna(g.vista()->grid(), 1).first(), QStringLiteral("59"));
    g.ImgOrdenN_Click();
    EXPECT_EQ(columna(g.vista()->grid(), 1).first(), QStringLiteral("1"));
}

// Ordered by the name, descending: whatever column the cursor stands in,
// a search, a refresh, a new page size, the ordering mode and the pages
// keep that order; only an order picture takes the cursor's column.
TEST_P(GrillaPaginas, OnlyTheOrderPicturesTakeTheCursorsColumn) {
    QvDbGrid g;
    carga(g, QStringLiteral("SELECT ID, CODIGO, NOMBRE, FECHA, IMPORTE FROM GRILLA ORDER BY ID"), 10);
    const ctl::FlexGrid& f = *g.MsFlexGrid();
    g.MsFlexGrid()->setCol(3);
    g.ImgOrdenDesc_Click();
    const QString orden = QStringLiteral(" Order by [NOMBRE] Desc ");
    ASSERT_EQ(g.OrderBy(), orden);
    const struct {
        const char* accion;
        int cursor;   // the column the cursor stands in
        std::function<void()> hace;
    } acciones[] = {
        {"the next page", 5, [&] { g.cmdSiguiente_Click(); }},
        {"a page from the list", 2, [&] { g.cboPagSelect_Click(3); }},
        {"a search over all pages", 4, [&] { buscaEn(g, QStringLiteral("NOMBRE"), QStringLiteral("nombre")); }},
        {"the refresh", 1, [&] { g.Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR")); }},
        {"a page size", 5, [&] {
             g.CboRegistros()->setCurrentText(QStringLiteral("20"));
             g.CboRegistros_Enter();
         }},
        {"the ordering mode", 2, [&] { g.Toolbar2_MenuClick(2); }},
        {"the last page", 4, [&] { g.cmdUltimo_Click(); }},
    };
    for (const auto& a : acciones) {
        g.MsFlexGrid()->setCol(a.cursor);
        a.hace();
        EXPECT_EQ(g.OrderBy(), orden) << a.accion;
        EXPECT_EQ(g.StatusBar1()->currentMessage(), QStringLiteral(" Orden: NOMBRE descendente")) << a.accion;
        EXPECT_EQ(f.cellFormat(0, 3).back, ctl::rgb(238, 214, 238)) << a.accion;
    }
    g.cmdPrimero_Click();
    EXPECT_EQ(columna(f, 3, 3), QStringList({QStringLiteral("O'Hara"), QStringLiteral("Nombre 59")}))
        << "names descending, whatever the case";
    // An order picture, in the several-columns mode, adds the cursor's column.
    g.MsFlexGrid()->setCol(2);
    g.ImgOrdenAsc_Click();
    EXPECT_EQ(g.OrderBy(), QStringLiteral(" Order by [NOMBRE] Desc , [CODIGO] Asc "));
    EXPECT_EQ(g.StatusBar1()->currentMessage(), QStringLiteral(" Orden: NOMBRE descendente, CODIGO ascendente"));
}

// An order whose page cannot be read leaves the order the page shown was
// read in.
TEST_P(GrillaPaginas, AnOrderNotShownLeavesTheOrderInForce) {
    QvDbGrid g;
    carga(g, kSql, 10);
    g.MsFlexGrid()->setCol(2);
    g.ImgOrdenDesc_Click();
    bd_.exec(QStringLiteral("DROP TABLE GRILLA"));
    ui_->answer(ui::Abort);
    g.MsFlexGrid()->setCol(3);
    g.ImgOrdenAsc_Click();
    EXPECT_EQ(g.OrderBy(), QStringLiteral(" Order by [CODIGO] Desc "));
    EXPECT_EQ(g.StatusBar1()->currentMessage(), QStringLiteral(" Orden: CODIGO descendente"));
    EXPECT_TRUE(ui_->allAnswered());
}

TEST_P(GrillaPaginas, UnknownColumnLoadsTheWholeStatement) {
    QvDbGrid g;
    g.setPrimaryKey(QStringLiteral("NOEXISTE"));
    ui_->answer(ui::Abort);   // the database object tells the failed page statement
    carga(g, kSql, 10);
    EXPECT_EQ(g.UltimaSentencia(), g.sql());
    EXPECT_EQ(g.MsFlexGrid()->Rows() - 1, 45);
    EXPECT_EQ(g.UltimaPagina(), 5) << "the page list still follows the count";
    EXPECT_TRUE(ui_->allAnswered());
}

TEST_P(GrillaPaginas, FailedPageKeepsThePageShown) {
    QvDbGrid g;
    carga(g, kSql, 10);
    bd_.exec(QStringLiteral("DROP TABLE GRILLA"));
    ui_->answer(ui::Abort);
    g.cmdSiguiente_Click();
    EXPECT_EQ(g.PaginaActual(), 1);
    EXPECT_EQ(g.lblPaginas()->text(), QStringLiteral(" Página 1 de 5"));
    EXPECT_EQ(columna(*g.MsFlexGrid(), 1), clavesDesde(0, 10));
    EXPECT_TRUE(ui_->allAnswered());
}

TEST_P(GrillaPaginas, SampleArticlesPageByTheirCode) {
    QvDbGrid g;
    g.setPrimaryKey(QStringLiteral("IDARTICULO"));
    carga(g, QStringLiteral("SELECT IDARTICULO, DESCRIPCION FROM V_MA_ARTICULOS ORDER BY IDARTICULO"), 100);
    EXPECT_EQ(g.TotalRegistros(), 300);
    std::set<QString> vistos;
    QStringList todos;
    for (int p = 1; p <= g.UltimaPagina(); ++p) {
        if (p > 1)
            g.cmdSiguiente_Click();
        const QStringList l = columna(*g.MsFlexGrid(), 1);
        EXPECT_EQ(l.size(), 100) << p;
        todos << l;
        vistos.insert(l.begin(), l.end());
    }
    EXPECT_EQ(vistos.size(), 300u);
    EXPECT_EQ(g.UltimaPagina(), 3);
}
