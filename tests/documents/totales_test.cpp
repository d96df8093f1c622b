// The totals grid, the status-bar detail and the colouring of rows and columns.
#include "documentos_fixture.h"

#include "app/totales.h"
#include "platform/controls/colors.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/statusbar.h"

#include <QTabWidget>
#include <QWidget>

using namespace documentostest;

namespace {

// Checks what ClsCmnCptes shows around the line grids: the summary that TotalizadorControl writes
// in a totals grid, the texts put in status-bar panels, and the backgrounds painted on rows and
// columns. For the summary, a test fills the grids held by Totales, hides the tabs whose grid it
// passes as null, makes the call, and compares the rows read back as Fila values. Group names come
// from database tables, so those rows are inserted before the call.
constexpr ctl::VbColor kAmarillo = ctl::rgb(255, 255, 192);
// Orange marks the group rows under the articles, yellow the row of each section, and blue the
// closing row.
constexpr ctl::VbColor kNaranja = ctl::rgb(255, 224, 192);
constexpr ctl::VbColor kAzul = ctl::rgb(0, 0, 255);

struct Fila {
    QString c0, c1, c2;
    ctl::VbColor color;
};

// Holds the tabs and grids that one summary call works on. The tab order matters, because tests
// hide tabs by index: 0 tasks, 1 articles, 2 other concepts.
class Totales {
public:
    Totales() {
        for (const char* t : {"Tareas", "Artículos", "Otros Conceptos"})
            tabs.addTab(new QWidget, QString::fromUtf8(t));
        tareas.setCols(24);
        // Wide enough for the columns the tests fill: quantity in 8, type in 27 and group code in
        // 28.
        articulos.setCols(120);
        otros.setCols(7);
        totales.setCols(3);
    }
    // Appends a row and fills only the given cells; columns left out of the map stay empty, which
    // is how a test makes a line without code or group.
    void linea(ctl::FlexGrid& g, const std::map<int, QString>& celdas) {
        g.setRows(g.Rows() + 1);
        for (const auto& [c, t] : celdas)
            g.setTextMatrix(g.Rows() - 1, c, t);
    }
    // Reads the totals back from row 1, leaving out the heading row 0. The colour of column 1
    // stands for the whole row.
    std::vector<Fila> filas() {
        std::vector<Fila> r;
        for (int f = 1; f < totales.Rows(); ++f)
            r.push_back({totales.TextMatrix(f, 0), totales.TextMatrix(f, 1), totales.TextMatrix(f, 2),
                         totales.cellFormat(f, 1).back});
        return r;
    }
    QTabWidget tabs;
    ctl::FlexGrid tareas, articulos, otros, totales;
};

void compara(const std::vector<Fila>& real, const std::vector<Fila>& esperado) {
    // The sizes must match before the loop, which indexes both vectors. A failure here leaves only
    // this function, and the calling test goes on.
    ASSERT_EQ(real.size(), esperado.size());
    for (size_t i = 0; i < real.size(); ++i) {
        EXPECT_EQ(real[i].c0, esperado[i].c0) << "fila " << i + 1;
        EXPECT_EQ(real[i].c1, esperado[i].c1) << "fila " << i + 1;
        EXPECT_EQ(real[i].c2, esperado[i].c2) << "fila " << i + 1;
        EXPECT_EQ(real[i].color, esperado[i].color) << "fila " << i + 1;
    }
}

class TotalesPorRubro : public DocumentosEnMotores {};

TEST_P(TotalesPorRubro, ResumenDeTareasYArticulosAgrupados) {
    // The codes are stored with leading blanks while the lines carry "01" or "01 "; the
    // description must be found all the same.
    bd_.exec(QStringLiteral("INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('  01', 'Bebidas')"));
    bd_.exec(QStringLiteral("INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('  02', 'Limpieza')"));
    documents::ClsCmnCptes doc;
    Totales t;
    t.tabs.setTabVisible(2, false);
    // The "2" without a colon counts as two hours: 1:30 + 0:45 + 2:00 = 4:15.
    for (const char* h : {"1:30", "0:45", "2"})
        t.linea(t.tareas, {{0, QStringLiteral("T")}, {2, QString::fromLatin1(h)}});
    t.linea(t.tareas, {{2, QStringLiteral("9:00")}});   // no code: not a line
    t.linea(t.articulos, {{0, QStringLiteral("A1")}, {8, QStringLiteral("2")}, {28, QStringLiteral("01")}});
    t.linea(t.articulos, {{0, QStringLiteral("A2")}, {8, QStringLiteral("5")}, {28, QStringLiteral("02")}});
    // A code made only of blanks is no line either: its 100 enters neither the total, 2 + 5 + 3 +
    // 4 = 14, nor group 02, which stays at 5.
    t.linea(t.articulos, {{0, QStringLiteral(" ")}, {8, QStringLiteral("100")}, {28, QStringLiteral("02")}});
    // The trailing blank does not open another group: 2 + 3 = 5 under "01".
    t.linea(t.articulos, {{0, QStringLiteral("A3")}, {8, QStringLiteral("3")}, {28, QStringLiteral("01 ")}});
    // Without a group code the quantity goes to the "-" row, which is listed first although this
    // line comes last.
    t.linea(t.articulos, {{0, QStringLiteral("A4")}, {8, QStringLiteral("4")}});
    // More rows than the summary needs: one heading and six written rows make seven, so the eighth
    // must be gone afterwards.
    t.totales.setRows(8);
    doc.TotalizadorControl(&t.tareas, &t.articulos, nullptr, t.totales, t.tabs, true, false);
    compara(t.filas(), {
                           {QStringLiteral("Tareas"), QStringLiteral("3"), QStringLiteral("4:15"), kAmarillo},
                           {QStringLiteral("Artículos"), QStringLiteral("4"), QStringLiteral("14"), kAmarillo},
                           {QStringLiteral("-"), QString(), QStringLiteral("4"), kNaranja},
                           {QStringLiteral("01-Bebidas"), QString(), QStringLiteral("5"), kNaranja},
                           {QStringLiteral("02-Limpieza"), QString(), QStringLiteral("5"), kNaranja},
                           {QString(), QString(), QString(), kAzul},
                       });
    // The call also leaves its groups in the global gTotales, where the last index, 2, belongs to
    // "02".
    ASSERT_EQ(app::gTotales.UBound(), 2);
    EXPECT_EQ(app::IndiceEnTotales(QStringLiteral("02")), 2);
}

SETTINGS_ON_ENGINES(TotalesPorRubro);

TEST_F(ConDocumentos, TotalesPorTipoYSinLineas) {
    bd_.exec(QStringLiteral("INSERT INTO V_TA_TIPOARTICULO (IDTIPO, TIPO, DESCRIPCION) VALUES ('P', 'P', 'Propio')"));
    documents::ClsCmnCptes doc;
    Totales t;
    t.tabs.setTabVisible(0, false);
    // Quantities are read with a decimal comma: 1,5 + 1 = 2,5.
    t.linea(t.articulos, {{0, QStringLiteral("A1")}, {8, QStringLiteral("1,5")}, {27, QStringLiteral("p")}});
    t.linea(t.articulos, {{0, QStringLiteral("A2")}, {8, QStringLiteral("1")}, {27, QStringLiteral("P")}});
    t.linea(t.otros, {{0, QStringLiteral("Flete")}});
    t.linea(t.otros, {{0, QStringLiteral("  ")}});
    // These flags group by the type in column 27 instead of column 28. The "-" row appears even
    // though both lines have a type, and its quantity is then empty, not 0.
    doc.TotalizadorControl(nullptr, &t.articulos, &t.otros, t.totales, t.tabs, false, true);
    // Keys that differ only in case are one group, named as its first line.
    compara(t.filas(), {
                           {QStringLiteral("Artículos"), QStringLiteral("2"), QStringLiteral("2,5"), kAmarillo},
                           {QStringLiteral("-"), QString(), QString(), kNaranja},
                           {QStringLiteral("p-Propio"), QString(), QStringLiteral("2,5"), kNaranja},
                           {QStringLiteral("Otros Conceptos"), QStringLiteral("1"), QString(), kAmarillo},
                           {QString(), QString(), QString(), kAzul},
                       });

    // No article line: a summary of nothing and no group rows.
    ctl::FlexGrid vacia;
    vacia.setCols(120);
    t.tabs.setTabVisible(2, false);
    // Writes over the same totals grid, so the group rows of the previous call must disappear.
    doc.TotalizadorControl(nullptr, &vacia, nullptr, t.totales, t.tabs, false, true);
    compara(t.filas(), {
                           {QStringLiteral("Artículos"), QStringLiteral("0"), QStringLiteral("0"), kAmarillo},
                           {QString(), QString(), QString(), kAzul},
                       });
}

TEST_F(ConDocumentos, TotalesSinPestanasVisibles) {
    documents::ClsCmnCptes doc;
    Totales t;
    for (int i = 0; i < 3; ++i)
        t.tabs.setTabVisible(i, false);
    t.totales.setRows(4);
    t.totales.setTextMatrix(1, 2, QStringLiteral("viejo"));
    doc.TotalizadorControl(nullptr, nullptr, nullptr, t.totales, t.tabs, false, false);
    // With no section, three data rows shrink to the closing one, which is coloured without
    // clearing the text it already held.
    compara(t.filas(), {{QString(), QString(), QStringLiteral("viejo"), kAzul}});
}

TEST_F(ConDocumentos, DetalleEnLaBarraDeEstado) {
    documents::ClsCmnCptes doc;
    ctl::StatusPanels barra;
    for (int i = 0; i < 4; ++i)
        barra.Add();
    // The keyed panel lands after the four others, as Item(5); the stock text is expected there.
    barra.Add(0, QStringLiteral("STOCK"));
    ctl::FlexGrid g;
    g.setCols(40);
    g.setRows(3);
    g.setTextMatrix(2, 0, QStringLiteral(" A1 "));
    g.setTextMatrix(2, 1, QStringLiteral(" Yerba  "));
    g.setTextMatrix(2, 34, QStringLiteral("12.5"));
    // The calls receive no row number: they read the grid's current row, so it must be set first.
    g.setRow(2);
    doc.MuestraDetalleArticulos(g, barra, 2);
    EXPECT_EQ(barra.Item(2).Text(), QStringLiteral("A1 - Yerba"));
    EXPECT_EQ(barra.Item(5).Text(), QStringLiteral("Stock: 12,5"));
    // Takes no panel number and writes to panel 4, which therefore has to exist.
    doc.MuestraDetalleTareas(g, barra);
    EXPECT_EQ(barra.Item(4).Text(), QStringLiteral("A1 - Yerba"));
    doc.MuestraDetalleOtrosConceptos(g, barra);
    EXPECT_EQ(barra.Item(4).Text(), QStringLiteral("A1"));

    ctl::StatusPanels corta;
    corta.Add();
    doc.MuestraDetalleArticulos(g, corta, 1);   // no "Stock" panel: only the line
    EXPECT_EQ(corta.Item(1).Text(), QStringLiteral("A1 - Yerba"));
    doc.MuestraDetalleArticulos(g, corta, 7);   // a missing panel is skipped silently
    // Unlike the articles call, this one raises an error when its fixed panel 4 is missing.
    EXPECT_THROW(doc.MuestraDetalleTareas(g, corta), core::VbError);
}

TEST_F(ConDocumentos, PintarFilasYColumnas) {
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    g.setRows(4);
    g.setCols(3);
    g.setCol(1);
    doc.PintarFila(2, g, kAzul);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(g.cellFormat(2, c).back, kAzul);
    // Painting a row leaves the grid on that row but keeps the current column.
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 1);

    g.setRow(1);
    // With -1 for both limits the whole column is painted, heading row 0 included. The current row
    // is kept and the column moves.
    doc.PintarColuma(2, g, -1, -1, kNaranja);
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(g.cellFormat(f, 2).back, kNaranja) << f;
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 2);
    doc.PintarColuma(0, g, 3, 2, kAmarillo);   // first beyond last: nothing
    // Row 2 would turn yellow if the limits 3 and 2 were swapped; it keeps the blue of the painted
    // row.
    EXPECT_EQ(g.cellFormat(2, 0).back, kAzul);
    EXPECT_THROW(doc.PintarFila(9, g, kAzul), core::VbError);
}

} // namespace
