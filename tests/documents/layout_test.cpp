// Column layouts of the document grids by document type and settings.
#include "documentos_fixture.h"

#include "app/globals.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/flexgridview.h"
#include "platform/controls/textbox.h"

#include <map>
#include <vector>

using namespace documentostest;

namespace {

// Lays out document grids through InicializaGrids and compares the widths, headings and cell
// contents it leaves behind. A case first stores its number book and settings and then makes the
// call, because the expected layout depends on both as well as on the document type. Article grids
// run from one table of cases, and the task, concept and totals grids from another. Single tests
// add repeated calls, narrow grids, a missing editor and the reading of the number book. The fixed
// measure keeps the expected widths independent of fonts.
struct CasoArticulos {
    const char* nombre;
    QString tc;
    QString sistema;                                  // "" = no number book
    std::vector<std::pair<QString, QString>> ajustes; // settings
    std::map<int, int> anchos;                        // every other column 0
    std::map<int, QString> titulos;
    bool maderera = false;
};

class LayoutArticulos : public ConDocumentos, public ::testing::WithParamInterface<CasoArticulos> {
protected:
    // The flag is global to the process, so it goes back to false here, or later suites would
    // still get the extra columns.
    void TearDown() override { app::gMaderera = false; }
};

TEST_P(LayoutArticulos, AnchosYTitulos) {
    const CasoArticulos& c = GetParam();
    if (!c.sistema.isEmpty())
        tipo(c.tc.trimmed(), c.sistema);
    for (const auto& [k, v] : c.ajustes)
        cfg(k, v);
    app::gMaderera = c.maderera;
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    // Only the article grid is passed. Null grids are skipped, and the article grid, unlike the
    // task grid, also works without its editor.
    doc.InicializaGrids(nullptr, &g, nullptr, nullptr, nullptr, nullptr, &kMedidor, c.tc);
    ASSERT_EQ(g.Rows(), 2);
    ASSERT_EQ(g.Cols(), 120);
    for (int col = 0; col < 120; ++col) {
        const auto it = c.anchos.find(col);
        // A column the case does not list must be exactly 0, so one that starts to show by mistake
        // fails here.
        EXPECT_EQ(g.ColWidth(col), it == c.anchos.end() ? 0 : it->second) << "columna " << col;
    }
    for (const auto& [col, titulo] : c.titulos)
        EXPECT_EQ(g.TextMatrix(0, col), titulo) << "columna " << col;
}

// Column 1 makes up for what other columns take or give back. In plain sales, columns 0, 1, 5, 8,
// 17 and 21 add up to 15+29+4+6+11+10 = 75 letters; with list and discount it is
// 13+23+4+4+6+5+10+10 = 75 again. Type OP hides 17 and 21, so column 1 grows to 29+11+10 = 50,
// while " OP" with its blank is not matched and keeps them. Setting values differ too: " SI "
// turns on the purchase discount but not the sales one.
const std::vector<CasoArticulos> kCasos = {
    {"AjusteDeStock", "AJP", "STOCK", {},
     {{0, X(15)}, {1, X(39) + X(11) - 480}, {5, X(8)}, {8, X(13)}, {66, X(5)}, {100, X(11)}},
     {{0, "Código"}, {1, "Descripción"}, {5, "UD"}, {8, "Cant."}, {14, ""}, {17, "Importe"}, {21, ""}, {36, ""},
      {43, ""}, {96, ""}, {10, "AuxCoeficiente"}, {11, ""}, {24, "AuxNroLote"}, {41, ""}, {66, "Bl/Pq"},
      {100, "Cod.Proveedor"}, {119, "AuxCodigoPercepcion"}}},
    {"VentasConListaYDescuento", "FC", "VENTAS",
     {{"V_ListaPreciosPorItemArticulos", "SI"}, {"V_DescuentoPorArticulos", "si"}},
     {{0, X(13)}, {1, X(23)}, {2, X(4)}, {5, X(4)}, {8, X(6)}, {14, X(5)}, {17, X(10)}, {21, X(10)}, {36, X(10)},
      {43, X(10)}, {66, X(5)}, {100, X(11)}},
     {{2, "Lista"}, {14, "% Dto."}, {21, "TOTAL"}, {36, "IVA"}, {43, "Impuestos"}, {96, "ITC"}}},
    {"OrdenDePagoOcultaImportes", "OP", "", {{"PideDepositoEnCptes", "SI"}},
     {{0, X(15)}, {1, X(29) + X(11) + X(10)}, {5, X(4)}, {6, X(4)}, {8, X(6)}, {36, X(10)}, {43, X(10)},
      {66, X(5)}, {100, X(11)}},
     {{6, "Dep."}, {17, "Importe"}, {18, "Total"}, {21, "TOTAL"}}},
    {"OrdenDeTrabajoSinImportesNiDeposito", "OT", "",
     {{"PideDepositoEnCptes", "SI"}, {"NoMostrarImportesEnOT", "SI"}},
     {{0, X(15)}, {1, X(50)}, {5, X(4)}, {8, X(6)}, {36, X(10)}, {43, X(10)}, {66, X(5)}, {100, X(11)}},
     {}},
    {"TipoConBlancoNoOcultaImportes", " OP", "", {},
     {{0, X(15)}, {1, X(29)}, {5, X(4)}, {8, X(6)}, {17, X(11)}, {21, X(10)}, {36, X(10)}, {43, X(10)},
      {66, X(5)}, {100, X(11)}},
     {}},
    {"ComprasConDescuentoRecortado", "FP", "Compras", {{"ComprasDescuentoPorArticulo", " SI "}},
     {{0, X(14)}, {1, X(26)}, {5, X(4)}, {8, X(6)}, {14, X(5)}, {17, X(10)}, {21, X(10)}, {36, X(10)},
      {43, X(10)}, {66, X(5)}, {100, X(11)}, {107, X(10)}, {108, X(10)}, {109, X(10)}, {117, X(10)}},
     {{107, "Descuentos"}, {108, "Recargos"}, {109, "Precio Proveedor"}, {117, "Tot.Imp.Int"}}},
    {"VentasDescuentoSinRecortarNoCuenta", "FC", "VENTAS", {{"V_DescuentoPorArticulos", " SI "}},
     {{0, X(15)}, {1, X(29)}, {5, X(4)}, {8, X(6)}, {17, X(11)}, {21, X(10)}, {36, X(10)}, {43, X(10)},
      {66, X(5)}, {100, X(11)}},
     {}},
    {"DevolucionConLotesYSeries", "DVPE", "STOCK", {},
     {{0, X(15)}, {1, X(39) + X(11) - 480}, {5, X(8)}, {8, X(13)}, {24, X(12)}, {25, X(13)}, {66, X(5)},
      {100, X(11)}},
     {{24, "Nro. Lote"}, {25, "Nro. Serie"}}},
    {"EquivalenciasYCombustibles", "RM", "VENTAS",
     {{"ConfirmaUDEquiv", "SI"}, {"TransporteCombustibles", "SI"}, {"NombreArticulos", "PRODUCTO interno"}},
     {{0, X(15)}, {1, X(29)}, {5, X(4)}, {8, X(6)}, {11, X(7)}, {12, X(9)}, {17, X(11)}, {21, X(10)},
      {36, X(10)}, {43, X(10)}, {66, X(5)}, {96, X(10)}, {100, X(11)}},
     {{0, "Producto Interno"}, {11, "UDEquiv"}, {12, "Cant. Equiv"}, {96, "ITC"}}},
    {"EntregadoEnMostrador", "RM", "VENTAS", {{"entregado_mostrador", "SI"}},
     {{0, X(15)}, {1, X(29)}, {5, X(4)}, {8, X(6)}, {9, X(8)}, {17, X(11)}, {21, X(10)}, {36, X(10)},
      {43, X(10)}, {66, X(5)}, {100, X(11)}},
     {{9, "Entregado"}}},
    {"Maderera", "FC", "VENTAS", {},
     {{0, X(15)}, {1, X(29)}, {3, X(7)}, {4, X(7)}, {5, X(4)}, {8, X(6)}, {10, X(7)}, {15, X(4)}, {16, X(9)},
      {21, X(10)}, {36, X(10)}, {43, X(10)}, {66, X(5)}, {90, X(10)}, {100, X(11)}},
     {{3, "Espesor"}, {4, "Ancho"}, {10, "Largo"}, {15, "UDP"}, {16, "Importe"}, {90, "ML/M2"}},
     true},
};

// The nombre of a case becomes part of the test name, where Google Test accepts only letters,
// digits and underscores, without duplicates.
INSTANTIATE_TEST_SUITE_P(Tipos, LayoutArticulos, ::testing::ValuesIn(kCasos),
                         [](const auto& i) { return std::string(i.param.nombre); });

// Calls the layout twice with data written in between. The second call has to bring the grid back
// to two rows and blank the line that stays, hidden column 41 included, or values of the previous
// document would carry over.
TEST_F(ConDocumentos, AjusteDejaSoloLaGrillaDeArticulosYLaVaciaEnCadaLlamada) {
    tipo(QStringLiteral("AJP"), QStringLiteral("STOCK"));
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g, otra;
    ctl::TextBox editor;
    // Shown beforehand, so the check below proves that the call hides the editor.
    editor.setVisible(true);
    otra.setRows(4);
    otra.setTextMatrix(1, 1, QStringLiteral("sin tocar"));
    doc.InicializaGrids(nullptr, &g, nullptr, nullptr, &editor, nullptr, &kMedidor, QStringLiteral("AJP"));
    g.setRows(3);
    for (int col : {0, 1, 5, 8, 41})
        g.setTextMatrix(1, col, QStringLiteral("dato"));
    g.setTextMatrix(2, 0, QStringLiteral("otro"));
    doc.InicializaGrids(nullptr, &g, nullptr, nullptr, &editor, nullptr, &kMedidor, QStringLiteral("AJP"));
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.Cols(), 120);
    for (int col : {0, 1, 5, 8, 41})
        EXPECT_EQ(g.TextMatrix(1, col), QString()) << col;
    EXPECT_FALSE(editor.Visible());
    EXPECT_EQ(g.FontSize(), 10.0);
    EXPECT_EQ(g.ColAlignment(0), ctl::flexAlignLeftCenter);
    EXPECT_EQ(g.ColAlignment(1), ctl::flexAlignLeftCenter);
    EXPECT_EQ(otra.Rows(), 4);
    EXPECT_EQ(otra.TextMatrix(1, 1), QStringLiteral("sin tocar"));
}

// The limit is the grid's width less 400 twips, here 1200 - 400 = 800. Column 1 wants 4520 and
// column 8 wants 1300, so both are cut; column 5 needs exactly 800. With the view it is 1500 - 400
// = 1100.
TEST_F(ConDocumentos, AnchoLimitadoPorLaGrillaSalvoLaColumnaCero) {
    tipo(QStringLiteral("AJP"), QStringLiteral("STOCK"));
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    g.setProperty("Width", 1200);
    doc.InicializaGrids(nullptr, &g, nullptr, nullptr, nullptr, nullptr, &kMedidor, QStringLiteral("AJP"));
    EXPECT_EQ(g.ColWidth(0), X(15));   // never cut
    EXPECT_EQ(g.ColWidth(1), 800);
    EXPECT_EQ(g.ColWidth(8), 800);
    EXPECT_EQ(g.ColWidth(5), 800);
    EXPECT_EQ(g.ColWidth(66), X(5));   // fits

    // A grid on screen is as wide as its view.
    ctl::FlexGridView vista;
    vista.resize(100, 50);   // 1500 twips
    doc.InicializaGrids(nullptr, &vista.grid(), nullptr, nullptr, nullptr, nullptr, &kMedidor, QStringLiteral("AJP"));
    EXPECT_EQ(vista.grid().ColWidth(1), 1100);
    EXPECT_EQ(vista.grid().ColWidth(0), X(15));
}

struct CasoOtras {
    const char* nombre;
    QString tc;
    bool sinImportesEnOT;
    std::vector<int> tareas;   // widths of columns 0..4
    std::vector<int> otros;    // widths of columns 0..5
};

class LayoutOtrasGrillas : public ConDocumentos, public ::testing::WithParamInterface<CasoOtras> {};

// The visible task columns add up to 73 letters in each case, since column 1 takes over what is
// hidden: 7+37+7+11+11, or 7+59+7 without the two amounts, or 7+66 when column 2 goes as well. The
// concepts grid keeps 68 in the same way, as 52+8+8 or column 0 alone.
TEST_P(LayoutOtrasGrillas, TareasOtrosConceptosYTotales) {
    const CasoOtras& c = GetParam();
    if (c.sinImportesEnOT)
        cfg(QStringLiteral("NoMostrarImportesEnOT"), QStringLiteral("SI"));
    documents::ClsCmnCptes doc;
    ctl::FlexGrid tareas, otros, totales;
    ctl::TextBox ed1, ed3;
    ed3.setText(QStringLiteral("viejo"));
    // The totals grid starts larger than its final 5 by 3. Cell (3, 1) lies inside that size, so
    // finding it blank proves the contents were cleared and not merely cut off.
    totales.setRows(9);
    totales.setCols(6);
    totales.setTextMatrix(3, 1, QStringLiteral("x"));
    doc.InicializaGrids(&tareas, nullptr, &otros, &ed1, nullptr, &ed3, &kMedidor, c.tc, &totales);

    ASSERT_EQ(tareas.Rows(), 2);
    ASSERT_EQ(tareas.Cols(), 24);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tareas.ColWidth(i), c.tareas[size_t(i)]) << "tareas " << i;
    for (int i = 5; i <= 23; ++i) {
        if (i != 21 && i != 22) {
            EXPECT_EQ(tareas.ColWidth(i), 0) << "tareas " << i;
        }
    }
    EXPECT_EQ(tareas.ColWidth(21), ctl::FlexGrid::DefaultColWidth);
    EXPECT_EQ(tareas.TextMatrix(0, 0), QStringLiteral("Código"));
    EXPECT_EQ(tareas.TextMatrix(0, 4), QStringLiteral("Total"));
    EXPECT_EQ(tareas.TextMatrix(0, 20), QStringLiteral("AuxFhEntrega"));
    EXPECT_EQ(tareas.TextMatrix(0, 23), QStringLiteral("AuxTasaIVA"));
    EXPECT_FALSE(ed1.Visible());

    ASSERT_EQ(otros.Cols(), 7);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(otros.ColWidth(i), c.otros[size_t(i)]) << "otros " << i;
    EXPECT_EQ(otros.TextMatrix(0, 1), QStringLiteral("Importe S/Iva"));
    EXPECT_EQ(otros.TextMatrix(0, 3), QStringLiteral("Cuenta"));
    EXPECT_EQ(ed3.Text(), QString());

    EXPECT_EQ(totales.Rows(), 5);
    EXPECT_EQ(totales.Cols(), 3);
    EXPECT_EQ(totales.TextMatrix(3, 1), QString());
    EXPECT_EQ(totales.ColWidth(0), X(50));
    EXPECT_EQ(totales.ColWidth(1), X(15));
    EXPECT_EQ(totales.ColWidth(2), X(10));
    EXPECT_EQ(totales.TextMatrix(0, 1), QStringLiteral("Cantidad ITEM'S"));
}

// The setting acts on the exact type OT only: with a trailing blank the type does not match, and
// the amounts stay visible although the setting is on.
INSTANTIATE_TEST_SUITE_P(
    Tipos, LayoutOtrasGrillas,
    ::testing::Values(
        CasoOtras{"Factura", "FC", false, {X(7), X(37), X(7), X(11), X(11)}, {X(52), X(8), X(8), 0, 0, 0}},
        CasoOtras{"OrdenDePago", "OP", false, {X(7), X(59), X(7), 0, 0}, {X(68), 0, 0, 0, 0, 0}},
        CasoOtras{"OrdenDeTrabajoSinImportes", "OT", true, {X(7), X(66), 0, 0, 0}, {X(68), 0, 0, 0, 0, 0}},
        CasoOtras{"OrdenDeTrabajoConImportes", "OT", false, {X(7), X(37), X(7), X(11), X(11)},
                  {X(52), X(8), X(8), 0, 0, 0}},
        CasoOtras{"OrdenDeTrabajoConBlanco", "OT ", true, {X(7), X(37), X(7), X(11), X(11)},
                  {X(52), X(8), X(8), 0, 0, 0}}),
    [](const auto& i) { return std::string(i.param.nombre); });

// Whoever passes the task grid must pass its editor too. A null editor raises a VbError here,
// whereas a null grid is just skipped.
TEST_F(ConDocumentos, GrillaDeTareasSinSuEditorEsUnError) {
    documents::ClsCmnCptes doc;
    ctl::FlexGrid tareas;
    EXPECT_THROW(doc.InicializaGrids(&tareas, nullptr, nullptr, nullptr, nullptr, nullptr, &kMedidor,
                                     QStringLiteral("FC")),
                 core::VbError);
}

// The number book's system is read on every engine.
class SistemaDelTipo : public DocumentosEnMotores {};

// The book stores " stock " and the call passes " AJP ". Both have to be trimmed, and the system
// compared without regard to case, before the stock layout can appear.
TEST_P(SistemaDelTipo, SeLeeDelTalonarioConElTipoRecortado) {
    tipo(QStringLiteral("AJP"), QStringLiteral(" stock "));
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    doc.InicializaGrids(nullptr, &g, nullptr, nullptr, nullptr, nullptr, &kMedidor, QStringLiteral(" AJP "));
    EXPECT_EQ(g.ColWidth(8), X(13));   // the stock layout
    EXPECT_EQ(g.TextMatrix(0, 21), QString());
    // The apostrophe must not break the query that looks up the book. The same grid is reused, so
    // the stock widths and blank heading have to be replaced.
    doc.InicializaGrids(nullptr, &g, nullptr, nullptr, nullptr, nullptr, &kMedidor, QStringLiteral("X'Y"));
    EXPECT_EQ(g.ColWidth(8), X(6));    // no book: a sales document
    EXPECT_EQ(g.TextMatrix(0, 21), QStringLiteral("TOTAL"));
}

SETTINGS_ON_ENGINES(SistemaDelTipo);

} // namespace
