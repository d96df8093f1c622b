// The control without a database: properties and their store, the window
// state interface, row numbers and totals, the final total and the relay of
// the inner grid's keys.
#include "app/formstate_db.h"
#include "grid/qvdbgrid.h"
#include "platform/controls/control.h"
#include "platform/controls/units.h"
#include "platform/core/vberror.h"
#include "support/helpers.h"
#include "support/scripted_ui.h"

#include "platform/controls/flexgridview.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>

#include <gtest/gtest.h>

using grid::QvDbGrid;

namespace {

// Titles in row 0, one row per item, column 0 left for the row numbers.
void llena(ctl::FlexGrid& g, const QStringList& titulos, const std::vector<QStringList>& filas) {
    g.setCols(int(titulos.size()) + 1);
    g.setRows(int(filas.size()) + 1);
    for (int c = 0; c < titulos.size(); ++c)
        g.setTextMatrix(0, c + 1, titulos[c]);
    for (size_t r = 0; r < filas.size(); ++r)
        for (int c = 0; c < filas[r].size(); ++c)
            g.setTextMatrix(int(r) + 1, c + 1, filas[r][c]);
}

} // namespace

TEST(QvDbGridTest, PropertiesAndTheirStore) {
    QvDbGrid g;
    EXPECT_EQ(ctl::typeName(&g), QStringLiteral("QvDbGrid"));
    EXPECT_FALSE(g.isEnabled()) << "disabled until the first load";
    EXPECT_EQ(g.PageSize(), 4000);
    EXPECT_EQ(g.FormatDate(), 103);
    QStringList cambios;
    QObject::connect(&g, &QvDbGrid::PropertyChanged, &g, [&](const QString& n) { cambios << n; });
    g.setSql(QStringLiteral("SELECT * FROM T"));
    EXPECT_EQ(g.sql(), QStringLiteral("SELECT * FROM T "));
    g.setFind(1);
    EXPECT_EQ(g.textoMenuBuscar(1), QStringLiteral("» Buscar en Página Actual"));
    EXPECT_EQ(g.textoMenuBuscar(2), QStringLiteral("Buscar en todas las Páginas"));
    EXPECT_EQ(cambios, (QStringList{QStringLiteral("sql"), QStringLiteral("Find")}));
    EXPECT_EQ(testsupport::errorOf([&] { g.setOrder(3); }), 380);

    // The window state reaches the control through its interface.
    grid::QvDbGridState& estado = g;
    estado.setPageSize(500);
    estado.setCamposSel(QStringLiteral("[A], ID"));
    EXPECT_EQ(g.PageSize(), 500);
    EXPECT_EQ(g.CamposSel(), QStringLiteral("[A], ID"));
    EXPECT_EQ(estado.MsFlexGrid(), g.MsFlexGrid());

    const QVariantMap guardado = g.WriteProperties();
    EXPECT_EQ(guardado.value(QStringLiteral("Find")).toInt(), 1);
    EXPECT_FALSE(guardado.contains(QStringLiteral("Order"))) << "defaults are not written";
    QVariantMap sinTamano = guardado;
    sinTamano.remove(QStringLiteral("PageSize"));
    sinTamano[QStringLiteral("SQL")] = QStringLiteral("SELECT 1");
    QvDbGrid otra;
    otra.ReadProperties(sinTamano);
    EXPECT_EQ(otra.PageSize(), 5) << "a stored grid without a page size";
    EXPECT_EQ(otra.sql(), QStringLiteral("SELECT 1")) << "read unchanged";
    EXPECT_EQ(otra.Find(), 1);
    EXPECT_EQ(otra.CamposSel(), QStringLiteral("[A], ID"));
}

TEST(QvDbGridTest, RowNumbersPageTotalsAndFinalTotal) {
    testsupport::ScriptedUi ui;
    QvDbGrid g;
    ctl::FlexGrid& f = *g.MsFlexGrid();
    llena(f, {QStringLiteral("Codigo"), QStringLiteral("Importe"), QStringLiteral("Saldo")},
          {{QStringLiteral("A"), QStringLiteral("1000"), QStringLiteral("150")},
           {QStringLiteral("B"), QStringLiteral("500"), QStringLiteral("50")}});
    g.pCamposTotalizar = QStringLiteral("Nada,Importe,Saldo");   // a title of no column is skipped
    g.pColorIntercalado = true;
    g.gTotalFinal = true;
    g.gCamposSum = QStringLiteral("Saldo,Importe");
    g.gOperacion = QStringLiteral("-");
    g.AsignarOrdinal();
    ASSERT_EQ(f.Rows(), 5);
    EXPECT_EQ(f.TextMatrix(1, 0), QStringLiteral("1"));
    EXPECT_EQ(f.TextMatrix(2, 0), QStringLiteral("2"));
    EXPECT_EQ(f.TextMatrix(1, 2), QStringLiteral("       1.000,00"));
    EXPECT_EQ(f.TextMatrix(3, 2).trimmed(), QStringLiteral("1.500,00"));
    EXPECT_EQ(f.TextMatrix(3, 3).trimmed(), QStringLiteral("200,00"));
    EXPECT_EQ(f.cellFormat(3, 2).back, 0x00FFFFu);
    EXPECT_EQ(f.cellFormat(2, 1).back, ctl::sysButtonFace) << "every second row painted";
    EXPECT_EQ(f.cellFormat(1, 1).back, 0u);
    // The final total follows the columns' order: Importe - Saldo, into column 2.
    EXPECT_TRUE(f.TextMatrix(4, 2).startsWith(QStringLiteral("1300"))) << f.TextMatrix(4, 2).toStdString();
    EXPECT_EQ(f.TextMatrix(4, 1), QStringLiteral("Saldo"));
    EXPECT_EQ(f.cellFormat(4, 2).back, 0xFFFF00u);
    EXPECT_EQ(g.gColumnaTotalF, QStringLiteral("Importe")) << "the default is written back";
    EXPECT_EQ(g.LblTotalReg()->text(), QStringLiteral("Total Reg: 4"));
    EXPECT_TRUE(ui->messages().empty());

    EXPECT_EQ(QvDbGrid::IndexColGrid(QStringLiteral(" saldo "), f), 3);
    EXPECT_EQ(QvDbGrid::IndexColGrid(QStringLiteral("Otra"), f), f.Cols());

    // No title of the final total matches: told in the error dialog.
    g.gCamposSum = QStringLiteral("Otra");
    ui->answer(ui::Abort);
    g.TotalizadorFinal();
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_TRUE(ui->messages()[0].text.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (9)")));
}

TEST(QvDbGridTest, HostCanStopTheGridsOwnKeyHandling) {
    QvDbGrid g;
    llena(*g.MsFlexGrid(), {QStringLiteral("A")}, {{QStringLiteral("x")}});
    int vistas = 0;
    QObject::connect(&g, &QvDbGrid::MSFlexGridKeyDown, &g,
                     [&](int& codigo, int&) {
                         ++vistas;
                         codigo = 0;
                     },
                     Qt::DirectConnection);
    int codigo = 34;   // Page Down
    emit g.vista()->keyDown(codigo, 0);
    EXPECT_EQ(vistas, 1);
    EXPECT_EQ(codigo, 0) << "the view sees the key the host left";
    EXPECT_EQ(g.PaginaActual(), 1);
}

TEST(QvDbGridTest, WindowStateSavesTheRealGrid) {
    QWidget ventana;
    ventana.setObjectName(QStringLiteral("FrmPrueba"));
    auto* g = new QvDbGrid(&ventana);
    g->setObjectName(QStringLiteral("grdLineas"));
    g->setPageSize(2000);
    g->setCamposSel(QStringLiteral("[A], ID"));
    llena(*g->MsFlexGrid(), {QStringLiteral("A"), QStringLiteral("B")}, {{QStringLiteral("x"), QStringLiteral("y")}});
    g->MsFlexGrid()->setColWidth(1, 1500);
    QStringList filas;
    for (const app::FilaConfigForm& f : app::filasConfigForm(&ventana, QStringLiteral("X")))
        filas << f.tipoObjeto + QLatin1Char('/') + f.nombre + QLatin1Char('/') + f.propiedad + QLatin1Char('=') + f.valor;
    const QString pre = QStringLiteral("QvDbGrid/grdLineas/");
    EXPECT_EQ(filas, (QStringList{pre + QStringLiteral("PageSize=2000"), pre + QStringLiteral("CamposSel=[A], ID"),
                                  pre + QStringLiteral("ColWidth=") + QString::number(g->MsFlexGrid()->ColWidth(0)),
                                  pre + QStringLiteral("ColWidth=1500"), pre + QStringLiteral("ColWidth=0")}))
        << "the grid's own bars and boxes are not saved as controls of the window";
}

TEST(QvDbGridTest, CurrentCellHighlightOnlyWhenAskedFor) {
    for (const bool pinta : {true, false}) {
        QvDbGrid g;
        ctl::FlexGrid& f = *g.MsFlexGrid();
        llena(f, {QStringLiteral("A"), QStringLiteral("B")}, {{QStringLiteral("x"), QStringLiteral("y")}});
        g.pPintaFilaSel = pinta;
        int entradas = 0;
        QObject::connect(&g, &QvDbGrid::MsFlexGridEnterCell, &g, [&] { ++entradas; });
        f.setRow(1);
        f.setCol(1);
        f.setCol(2);
        EXPECT_EQ(entradas, 3);
        EXPECT_EQ(f.cellFormat(1, 2).back, pinta ? ctl::vbCyan : 0u) << pinta;
        EXPECT_EQ(f.cellFormat(1, 2).bold, pinta ? 1 : -1) << pinta;
        EXPECT_EQ(f.cellFormat(1, 1).back, pinta ? ctl::vbWhite : 0u) << "the cell left returns to white";
    }
}

// A colour code gives a cell while it is current (as the closing marks the
// lines found in other sheets in red) outlives the highlight: leaving the
// cell keeps it, and entering and leaving it again gives it back.
TEST(QvDbGridTest, TheHighlightKeepsTheColoursCodeGaveTheCells) {
    QvDbGrid g;
    ctl::FlexGrid& f = *g.MsFlexGrid();
    llena(f, {QStringLiteral("A"), QStringLiteral("B")}, {{QStringLiteral("x"), QStringLiteral("y")}, {QStringLiteral("z"), QStringLiteral("w")}});
    g.pPintaFilaSel = true;
    constexpr ctl::VbColor rojo = 255;
    for (int fila : {1, 2}) {
        f.setRow(fila);
        f.setCol(1);
        f.setCellBackColor(rojo);
    }
    EXPECT_EQ(f.cellFormat(1, 1).back, rojo) << "left after it was marked";
    f.setRow(1);
    EXPECT_EQ(f.cellFormat(1, 1).back, ctl::vbCyan);
    f.setCol(2);
    EXPECT_EQ(f.cellFormat(1, 1).back, rojo);
    EXPECT_EQ(f.cellFormat(1, 1).bold, 0);
    EXPECT_EQ(f.cellFormat(2, 1).back, rojo);
}

TEST(QvDbGridTest, ArrowKeysSkipHiddenColumns) {
    QvDbGrid g;
    ctl::FlexGrid& f = *g.MsFlexGrid();
    llena(f, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}});
    f.setColWidth(2, 0);
    f.setRow(1);
    f.setCol(2);
    g.teclaGrilla(39);   // Right: the first visible column from the current one
    EXPECT_EQ(f.Col(), 3);
    f.setCol(2);
    g.teclaGrilla(37);   // Left
    EXPECT_EQ(f.Col(), 1);
}

// The edit box lies over the current cell. The cells scrolled by the wheel:
// while that cell stays in sight the box moves with it; once it leaves the
// view the host is told once (txtEditPendiente, the current cell still the
// one typed on) and the box closes.
TEST(QvDbGridTest, TheEditBoxFollowsItsCellOrIsHandedOverWhenTheGridScrolls) {
    QvDbGrid g;
    g.resize(500, 300);
    g.show();
    ctl::FlexGrid& f = *g.MsFlexGrid();
    std::vector<QStringList> filas;
    for (int i = 1; i <= 80; ++i)
        filas.push_back({QString::number(i), QStringLiteral("x")});
    llena(f, {QStringLiteral("A"), QStringLiteral("B")}, filas);
    ctl::FlexGridView* v = g.vista();
    g.setEnabled(true);   // as a load leaves it
    QApplication::processEvents();
    ASSERT_GT(v->verticalScrollBar()->maximum(), 0);
    int pendientes = 0, filaPendiente = -1;
    QObject::connect(&g, &QvDbGrid::txtEditPendiente, &g, [&] {
        ++pendientes;
        filaPendiente = f.Row();
    });
    const auto abre = [&](int fila) {
        f.setRow(fila);
        f.setCol(2);
        const QRect t = v->cellRectTwips(fila, 2);
        g.TxtEdit()->setGeometry(ctl::toPixels(t.x()), ctl::toPixels(t.y()), ctl::toPixels(t.width()), ctl::toPixels(t.height()));
        g.TxtEdit()->show();
    };
    const auto rueda = [&](int muescas) {
        const QPoint p = v->viewport()->rect().center();
        QWheelEvent e(p, v->viewport()->mapToGlobal(p), QPoint(), QPoint(0, -120 * muescas), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(v->viewport(), &e);
    };
    abre(5);
    rueda(1);
    ASSERT_GT(f.TopRow(), 1);
    EXPECT_TRUE(g.TxtEdit()->isVisible());
    const QRect t = v->cellRectTwips(5, 2);
    EXPECT_EQ(g.TxtEdit()->geometry().topLeft(), QPoint(ctl::toPixels(t.x()), ctl::toPixels(t.y())));
    EXPECT_EQ(pendientes, 0);

    rueda(10);
    EXPECT_TRUE(g.TxtEdit()->isHidden());
    EXPECT_EQ(pendientes, 1);
    EXPECT_EQ(filaPendiente, 5);
    rueda(-3);
    EXPECT_EQ(pendientes, 1);
}

namespace {

// A grid of 80 rows shown in a small window, enabled as a load leaves it.
void grillaLarga(QvDbGrid& g) {
    g.resize(500, 300);
    g.show();
    std::vector<QStringList> filas;
    for (int i = 1; i <= 80; ++i)
        filas.push_back({QString::number(i), QStringLiteral("x")});
    llena(*g.MsFlexGrid(), {QStringLiteral("A"), QStringLiteral("B")}, filas);
    g.setEnabled(true);
    QApplication::processEvents();
}

// The edit box opened over a cell, as the host opens it.
void abreCaja(QvDbGrid& g, int fila, int col) {
    ctl::FlexGrid& f = *g.MsFlexGrid();
    f.setRow(fila);
    f.setCol(col);
    const QRect t = g.vista()->cellRectTwips(fila, col);
    g.TxtEdit()->setGeometry(ctl::toPixels(t.x()), ctl::toPixels(t.y()), ctl::toPixels(t.width()), ctl::toPixels(t.height()));
    g.TxtEdit()->show();
}

QRect enPantalla(const QvDbGrid& g, int fila, int col) {
    const QRect t = g.vista()->cellRectTwips(fila, col);
    return QRect(ctl::toPixels(t.x()), ctl::toPixels(t.y()), ctl::toPixels(t.width()), ctl::toPixels(t.height()));
}

} // namespace

// The grid's own commands, however they are run (its tool buttons, its
// menus' entries), hand the box's typing to the host before they change
// anything, as a reload does. A column's new width moves the box with its
// cell, never leaving it over the column beside.
TEST(QvDbGridTest, TheGridsOwnCommandsHandTheEditBoxOverFirst) {
    QvDbGrid g;
    grillaLarga(g);
    ctl::FlexGrid& f = *g.MsFlexGrid();
    int pendientes = 0, anchoAlEntregar = -1;
    QObject::connect(&g, &QvDbGrid::txtEditPendiente, &g, [&](bool&) {
        ++pendientes;
        anchoAlEntregar = f.ColWidth(1);
    });
    struct Caso {
        const char* nombre;
        std::function<void()> orden;
    };
    const Caso casos[] = {
        {"Ajustar Columnas", [&] { g.Toolbar1_ButtonClick(QStringLiteral("AJUSTACOL")); }},
        {"the search scope", [&] { g.Toolbar1_MenuClick(1); }},
        {"the ordering mode", [&] { g.Toolbar2_MenuClick(2); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        pendientes = 0;
        f.setColWidth(1, 3000);
        abreCaja(g, 3, 2);
        c.orden();
        EXPECT_EQ(pendientes, 1);
        EXPECT_EQ(anchoAlEntregar, 3000);
        EXPECT_TRUE(g.TxtEdit()->isHidden());
    }

    pendientes = 0;
    abreCaja(g, 3, 2);
    f.setColWidth(1, f.ColWidth(1) + 900);
    QApplication::processEvents();
    EXPECT_TRUE(g.TxtEdit()->isVisible());
    EXPECT_EQ(g.TxtEdit()->geometry(), enPantalla(g, 3, 2));
    EXPECT_EQ(pendientes, 0);
}

// A key typed in the grid goes to the current cell: scrolled out of view,
// the cell is brought back into view before the host sees the key (and
// opens its box there).
TEST(QvDbGridTest, AKeyTypedBringsTheCurrentCellIntoViewFirst) {
    QvDbGrid g;
    grillaLarga(g);
    ctl::FlexGrid& f = *g.MsFlexGrid();
    ctl::FlexGridView* v = g.vista();
    f.setRow(5);
    f.setCol(2);
    v->verticalScrollBar()->setValue(v->verticalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_FALSE(v->viewport()->geometry().intersects(enPantalla(g, 5, 2)));
    bool aLaVista = false;
    int tecla = 0;
    QObject::connect(&g, &QvDbGrid::MSFlexGridKeyPress, &g, [&](int& k) {
        tecla = k;
        aLaVista = v->viewport()->geometry().contains(enPantalla(g, 5, 2));
    });
    v->setFocus();
    QTest::keyClick(v, '8');
    EXPECT_EQ(tecla, '8');
    EXPECT_TRUE(aLaVista);
    EXPECT_EQ(f.Row(), 5);
}
