// The count-sheet window on the sample company (SQLite), offscreen, with a
// scripted UI: its load and no-sheet state, opening a typed sheet, the
// command bar, the collector label, the delete key and a count left by a
// click; and the window's pure decisions (tags, states, layout).
#include "cmdbar/utilqv.h"
#include "counts/ventana_fixture.h"
#include "grid/qvdbgrid.h"
#include "platform/controls/textbox.h"
#include "platform/controls/textboxarray.h"
#include "schema/schema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using counts::ComandoBarra;
using counts::Interfaz;

// ---- Pure decisions ------------------------------------------------------------------------

TEST(VentanaPlanillaLogica, TagsNameTheirCommandsWithoutRegardToCase) {
    // Tags are matched after trimming and without regard to case, as " Grabar " shows. An unknown
    // or empty tag gives Ninguno instead of falling into some command.
    const std::pair<const char*, ComandoBarra> casos[] = {
        {"NUEVO", ComandoBarra::Nuevo},     {"borrar", ComandoBarra::Borrar},     {" Grabar ", ComandoBarra::Grabar},
        {"PLANILLA", ComandoBarra::Planilla}, {"consultar", ComandoBarra::Consultar}, {"REPORTE", ComandoBarra::Reporte},
        {"Cerrar", ComandoBarra::Cerrar},   {"CANCELAR", ComandoBarra::Cancelar}, {"IMPRESORA", ComandoBarra::Ninguno},
        {"", ComandoBarra::Ninguno},
    };
    for (const auto& [tag, comando] : casos)
        EXPECT_EQ(counts::comandoDeTag(QString::fromLatin1(tag)), comando) << tag;
}

TEST(VentanaPlanillaLogica, SheetStateSwitchesItemsAndAnImportLocksTheRiskyCommands) {
    const counts::ItemsBarra sin = counts::itemsBarraDetalle(false);
    EXPECT_TRUE(sin.nuevo && sin.cerrar);
    // With no sheet open the bar offers only new and close. With one open it offers delete and
    // cancel instead, so the window cannot be closed from the bar before the sheet is released.
    // Grabar is off in both states.
    EXPECT_FALSE(sin.borrar || sin.cancelar || sin.grabar || sin.reporte);
    const counts::ItemsBarra con = counts::itemsBarraDetalle(true);
    EXPECT_TRUE(con.borrar && con.cancelar);
    EXPECT_FALSE(con.nuevo || con.cerrar || con.grabar || con.reporte);

    counts::EstadoControles c;
    c.detalleOn = true;
    // Every control starts enabled, so whatever comes out false further on was switched off by the
    // import or by the missing sheet and not by its own flag.
    c.cerrarHabilitado = c.borrarHabilitado = c.importarHabilitado = c.filtrarHabilitado = true;
    const counts::ComandosPlanilla libre = counts::comandosPlanilla(c, false);
    EXPECT_TRUE(libre.pestanas && libre.filtrar && libre.cerrar && libre.consolidado && libre.borrarItem && libre.importar);
    const counts::ComandosPlanilla importando = counts::comandosPlanilla(c, true);
    EXPECT_FALSE(importando.cerrar || importando.consolidado || importando.borrarItem || importando.filtrar
                 || importando.leerStock || importando.importar || importando.fecha || importando.numero);
    // Exporting, reports and moving between tabs stay available during an import.
    EXPECT_TRUE(importando.exportar && importando.reportes && importando.pestanas);
    // The bar is derived from the open-sheet state, where delete and cancel were on, and both must
    // go off: during an import the sheet can be neither deleted nor abandoned.
    const counts::ItemsBarra barra = counts::itemsBarraImportando(con);
    EXPECT_FALSE(barra.nuevo || barra.borrar || barra.cancelar || barra.cerrar);
    c.detalleOn = false;
    const counts::ComandosPlanilla nada = counts::comandosPlanilla(c, false);
    // Without a sheet the controls' own flags no longer count: cerrarHabilitado is still true, yet
    // closing is refused. The consolidated report does not depend on the open sheet and stays on.
    EXPECT_FALSE(nada.pestanas || nada.filtrar || nada.reportes || nada.cerrar || nada.exportar);
    EXPECT_TRUE(nada.consolidado);
}

TEST(VentanaPlanillaLogica, CollectorLabel) {
    const QString c1 = QStringLiteral("\n  Acumula en: Columna Conteo 1");
    const QString c2 = QStringLiteral("\n  Acumula en: Columna Conteo 2");
    EXPECT_EQ(counts::textoColector(Interfaz::Symbol, true), QStringLiteral(" Colector Configurado: Symbol") + c1);
    EXPECT_EQ(counts::textoColector(Interfaz::PSion, false), QStringLiteral(" Colector Configurado: PSion") + c2);
    EXPECT_EQ(counts::textoColector(Interfaz::Unitech, true), QStringLiteral(" Colector Configurado: Unitech") + c1);
    EXPECT_EQ(counts::textoColector(Interfaz::UnitechBasico, true),
              QStringLiteral(" Colector Configurado: Unitech Basico (PT630)") + c1);
    EXPECT_EQ(counts::textoColector(Interfaz::General, false),
              QStringLiteral(" Colector Configurado: Ver en Configuracion General") + c2);
    // Sos and Personalizada share the name "Personalizado"; only Sos adds the line with the column
    // to accumulate in.
    EXPECT_EQ(counts::textoColector(Interfaz::Sos, true), QStringLiteral(" Colector Configurado: Personalizado") + c1);
    EXPECT_EQ(counts::textoColector(Interfaz::Personalizada, false), QStringLiteral(" Colector Configurado: Personalizado"));
}

TEST(VentanaPlanillaLogica, ResizeArithmeticLeavesOutWhatWouldBeNegative) {
    counts::MedidasVentana m;
    m.ancho = 13665;
    m.alto = 8190;
    m.altoArchivos = 1500;
    // The last two arguments are the tab control's present width and height. They can be zero here
    // because the window is large enough for new ones to be worked out.
    const counts::Disposicion d = counts::calculaDisposicion(m, 0, 0);
    EXPECT_EQ(d.anchoBarra, 13565);
    // Integer division: 13665 / 2 is 6832, less 180 gives 6652.
    EXPECT_EQ(d.anchoFiltros, 13665 / 2 - 180);
    EXPECT_EQ(d.izquierdaFiltros, 13665 / 2);
    EXPECT_EQ(d.anchoPestanas, 13515);
    // This comes to 4330, the height from which the inner heights below are measured.
    EXPECT_EQ(d.altoPestanas, 8190 - 855 - 1260 - 345 - 1400);
    EXPECT_EQ(d.anchoExt, 13415);
    EXPECT_EQ(d.altoExt, 4330 - 1300);
    EXPECT_EQ(d.anchoGrilla, 13415);
    EXPECT_EQ(d.altoGrilla, 4330 - 600);
    // The files panel's own height is taken off as well: 4330 - 1500 - 1200 = 1630.
    EXPECT_EQ(d.altoTestigo, 4330 - 1500 - 1200);
    EXPECT_EQ(d.anchoLblInfo, 12515);

    // Too small: the tab control keeps its size and the steps after it are
    // measured from it.
    m.ancho = 120;
    m.alto = 3000;
    const counts::Disposicion chica = counts::calculaDisposicion(m, 9000, 2000);
    EXPECT_EQ(chica.anchoBarra, 20);
    // The filter width would be 60 - 180 and the tab control 120 - 150 by 3000 - 3860, all
    // negative. The filters' left edge would be 60, but it is left out along with their width.
    EXPECT_FALSE(chica.anchoFiltros || chica.izquierdaFiltros || chica.anchoPestanas || chica.altoPestanas);
    // Measured from the present tab size of 9000 by 2000: 9000 - 100 wide, then 2000 - 600 and
    // 2000 - 1300 high.
    EXPECT_EQ(chica.anchoGrilla, 8900);
    EXPECT_EQ(chica.altoGrilla, 1400);
    EXPECT_EQ(chica.altoExt, 700);
    // 2000 - 1500 - 1200 is negative, so this height is left out although its neighbours are set.
    EXPECT_FALSE(chica.altoTestigo);
}

TEST(VentanaPlanillaLogica, ExtraFilterIsShownOneConditionPerLine) {
    // The break goes after the joiner, which is rewritten in lower case, so the text reads as the
    // same condition when the lines are run together.
    EXPECT_EQ(counts::textoOtrosFiltros(QStringLiteral(" where idfamilia in ('A') AND ltrim(IdTipo) in ('B') ")),
              QStringLiteral(" where idfamilia in ('A') and \r\nltrim(IdTipo) in ('B') "));
    EXPECT_EQ(counts::textoOtrosFiltros(QString()), QString());
    // A list entry carries its code after a long run of blanks that pushes it out of sight.
    // "Costo" has none and gives an empty string. The code keeps its leading blanks, so "   2" is
    // not shortened to "2".
    EXPECT_EQ(counts::codigoLista(QStringLiteral("Costo")), QString());
    EXPECT_EQ(counts::codigoLista(QStringLiteral("Mayorista") + QString(100, QLatin1Char(' ')) + QStringLiteral("   2")),
              QStringLiteral("   2"));
}

// ---- The window on the sample company --------------------------------------------------------------

using VentanaPlanilla = ventanatest::VentanaPlanilla;

TEST_F(VentanaPlanilla, LoadShowsTheNextSheetNumberAndTheNoSheetState) {
    // With no sheets stored the numbering starts at 1.
    EXPECT_EQ(texto("IdInventario"), QStringLiteral("1"));
    EXPECT_TRUE(item("NUEVO") && item("CERRAR"));
    EXPECT_FALSE(item("BORRAR") || item("CANCELAR") || item("GRABAR") || item("REPORTE"));
    EXPECT_FALSE(w_->SSTab1()->isTabEnabled(1) || w_->SSTab1()->isTabEnabled(2));
    EXPECT_FALSE(w_->cmdFiltrar()->isEnabled() || w_->cmdCerrar()->isEnabled() || w_->cmdReporte()->isEnabled());
    EXPECT_TRUE(w_->CmdConsolidado()->isEnabled() && w_->CmdValorizado()->isEnabled());
    EXPECT_EQ(w_->dpdLista()->itemText(0), QStringLiteral("Costo"));
    // The lists are filled but nothing is selected, which is why the index is -1 while item 0
    // already exists.
    EXPECT_EQ(w_->dpdLista()->currentIndex(), -1);
    ASSERT_EQ(w_->CmbCalificador()->count(), 3);
    EXPECT_EQ(w_->CmbCalificador()->itemText(1), QStringLiteral("''"));
    EXPECT_EQ(w_->CmbCalificador()->currentIndex(), -1);
    EXPECT_EQ(w_->lblLector()->text(), counts::textoColector(Interfaz::Symbol, true));
    EXPECT_EQ(w_->chkCampos(1)->text(), QStringLiteral("IdArticulo"));
    EXPECT_EQ(w_->lblDep()->text(), QStringLiteral("..."));

    // The collector options rewrite the label.
    w_->opcionColector(Interfaz::Personalizada)->setChecked(true);
    EXPECT_EQ(w_->lblLector()->text(), QStringLiteral(" Colector Configurado: Personalizado"));
    w_->opcionColector(Interfaz::PSion)->setChecked(true);
    // The label follows the accumulate option as well as the collector, so switching to Conteo 2
    // rewrites its second line.
    w_->optConteo2()->setChecked(true);
    EXPECT_EQ(w_->lblLector()->text(), counts::textoColector(Interfaz::PSion, false));

    // A reset after a sheet 41 exists proposes 42.
    planilla(41, {});
    // Sheet 41 is stored after the window has loaded, so the number box goes on showing the old
    // proposal until the reset reads the table again.
    w_->Inicializa();
    EXPECT_EQ(texto("IdInventario"), QStringLiteral("42"));
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_F(VentanaPlanilla, TypingASheetNumberOpensItAndCancelReleasesIt) {
    planilla(7, {10, 4});
    teclea("IdInventario", QStringLiteral("7"));
    EXPECT_TRUE(w_->planilla().ModoModificacion);
    EXPECT_EQ(texto("Fecha"), QStringLiteral("01/12/2026"));
    EXPECT_EQ(texto("IdDeposito").trimmed(), QStringLiteral("1"));
    const ctl::FlexGrid& g = *w_->QvDbGrid()->MsFlexGrid();
    // Row 0 is the heading, so two stored lines need at least three rows.
    ASSERT_GE(g.Rows(), 3);
    // The stored 25-character code is shown trimmed, so a narrow column does not cut it.
    EXPECT_EQ(g.TextMatrix(1, counts::col::Articulo), articulo(0).trimmed());
    EXPECT_TRUE(item("BORRAR") && item("CANCELAR"));
    EXPECT_FALSE(item("NUEVO") || item("CERRAR"));
    EXPECT_TRUE(w_->SSTab1()->isTabEnabled(1) && w_->cmdReporte()->isEnabled() && w_->cmdCerrar()->isEnabled());
    // Opening a sheet leaves one row in the control table. The checks for its presence here and
    // its absence after Esc show that opening and cancelling are a pair.
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CTROL_CPTE WHERE TC = 'INVE' AND USUARIO LIKE '%|DEPOSITO'"))
                  .toInt(),
              1);

    // Esc with a sheet open abandons it (CANCELAR): its lock row goes.
    w_->Form_KeyDown(27);
    // This counts every INVE row, not just the one ending in "|DEPOSITO", so no other kind of lock
    // may stay behind either.
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CTROL_CPTE WHERE TC = 'INVE'")).toInt(), 0);
    EXPECT_TRUE(item("NUEVO"));
    // The reset proposes the number after the highest stored one, 7, and not the number of the
    // abandoned sheet.
    EXPECT_EQ(texto("IdInventario"), QStringLiteral("8"));
    // F2 stands for the disabled GRABAR: nothing happens.
    w_->Form_KeyDown(113);
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_F(VentanaPlanilla, NewSheetTakesTodayAndTheDepotOpensTheSheetCommands) {
    planilla(3, {});
    w_->UtilQv1_click(QStringLiteral("nuevo"));
    EXPECT_EQ(texto("IdInventario"), QStringLiteral("4"));
    EXPECT_TRUE(w_->planilla().ModoAlta);
    // The proposed number still has to be entered. This step confirms it, and the date is filled
    // in afterwards.
    teclea("IdInventario", texto("IdInventario"));
    EXPECT_FALSE(texto("Fecha").isEmpty());
    // The answer is queued before the key is sent because the message is raised while teclea is
    // still running.
    ui_->answer(ui::OK);
    teclea("IdDeposito", QStringLiteral("9"));
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QString::fromUtf8("El depósito ingresado no existe!!!"));
    // Drops the unknown depot's message, so the last check speaks only for the valid one.
    ui_->clear();
    teclea("IdDeposito", QStringLiteral("1"));
    EXPECT_EQ(w_->lblDep()->text(), QString::fromUtf8("Depósito central"));
    // A valid depot is what opens the sheet commands; the number and date alone are not the whole
    // of it.
    EXPECT_TRUE(w_->cmdFiltrar()->isEnabled() && w_->CmdLeerStock()->isEnabled() && w_->cmdOtrosFiltros()->isEnabled());
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_F(VentanaPlanilla, DeleteKeyAsksAndDeletesTheSelectedLine) {
    planilla(5, {3, 6});
    teclea("IdInventario", QStringLiteral("5"));
    ctl::FlexGrid& g = *w_->QvDbGrid()->MsFlexGrid();
    g.setRow(1);
    // The first round answers No and must leave both lines in the table, which shows that nothing
    // is deleted before the question is answered.
    ui_->answer(ui::No);
    w_->MsflexKey(46);
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QString::fromUtf8("Está seguro que desea eliminar el / los registros seleccionado?"));
    EXPECT_EQ(ui_->messages()[0].title, QString::fromUtf8("ATENCIÓN"));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = 5")).toInt(), 2);
    ui_->clear();
    // Two answers in the order they are used: Yes for the question, OK for the closing message.
    ui_->answer(ui::Yes).answer(ui::OK);
    // The row is set again so that the second attempt does not rely on where the refused one left
    // the cursor.
    g.setRow(1);
    w_->MsflexKey(46);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = 5")).toInt(), 1);
    EXPECT_EQ(ui_->messages().back().text, QStringLiteral("Proceso Finalizado!!!"));
    // With the heading and one line left, Delete asks nothing.
    ui_->clear();
    // Only the grid is cut down, to the heading and one line. The key is then ignored before any
    // question is asked.
    g.setRows(2);
    w_->MsflexKey(46);
    EXPECT_TRUE(ui_->messages().empty());
    // Insert adds an empty row under the current one.
    g.setRow(1);
    w_->MsflexKey(45);
    EXPECT_EQ(g.Rows(), 3);
    // The cursor moves onto the new row, ready for an article code.
    EXPECT_EQ(g.Row(), 2);
    EXPECT_TRUE(g.TextMatrix(2, counts::col::Articulo).isEmpty());
}

TEST_F(VentanaPlanilla, ACountLeftByAClickIsStoredAndOneTheCellCannotHoldIsRefused) {
    planilla(9, {10, 4});
    teclea("IdInventario", QStringLiteral("9"));
    grid::QvDbGrid& qv = *w_->QvDbGrid();
    ctl::FlexGrid& g = *qv.MsFlexGrid();
    g.setRow(1);
    g.setCol(counts::col::Conteo1);
    int tecla = '7';
    // A digit typed on a count cell opens the edit box over it with that digit as its first
    // character, so no separate text has to be set here.
    emit qv.MSFlexGridKeyPress(tecla);
    ASSERT_TRUE(qv.TxtEdit()->isVisible());
    g.setRow(2);   // the clerk clicks the next line
    EXPECT_FALSE(qv.TxtEdit()->isVisible());
    // The count must go to row 1, which the cursor has just left, and not to row 2, where it now
    // stands.
    EXPECT_DOUBLE_EQ(conteo1(1), 7);
    EXPECT_EQ(g.TextMatrix(1, counts::col::Conteo1), QStringLiteral("7"));
    // The difference is stored with the count: 7 counted against 10 on the sheet gives -3. The
    // line is found through the id kept in the grid's own Id column.
    EXPECT_DOUBLE_EQ(bd_.valor(QStringLiteral("SELECT DIFERENCIA FROM PL_CONTARIOS WHERE ID = %1")
                                   .arg(g.TextMatrix(1, counts::col::Id)))
                         .toDouble(),
                     -3);

    // Thirteen characters: refused with a message; the cell shows the stored count.
    g.setRow(1);
    g.setCol(counts::col::Conteo1);
    tecla = '1';
    emit qv.MSFlexGridKeyPress(tecla);
    qv.TxtEdit()->setText(QStringLiteral("1234567890123"));
    ui_->answer(ui::OK);
    // Leaving the cell triggers the refusal. The edit box closes, and both the table and the cell
    // keep the earlier 7, with no shortened number stored in its place.
    g.setRow(2);
    EXPECT_FALSE(qv.TxtEdit()->isVisible());
    EXPECT_DOUBLE_EQ(conteo1(1), 7);
    EXPECT_EQ(g.TextMatrix(1, counts::col::Conteo1), QStringLiteral("7"));
    // Exactly one message also shows that the valid count before it was stored silently.
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QString::fromUtf8(counts::kMensajeConteoLargo));
}

// A number typed key by key into the sheet-number box and entered: past
// eight digits it is refused with a message, and no sheet is opened or locked.
TEST_F(VentanaPlanilla, ASheetNumberPastEightDigitsTypedInTheBoxIsRefused) {
    ctl::TextBox* caja = w_->campo(QStringLiteral("IdInventario"));
    // The key events go to the line edit inside the control, because that is the widget that takes
    // the typing. Its absence ends the test before the pointer is used.
    QLineEdit* edicion = caja->findChild<QLineEdit*>();
    ASSERT_NE(edicion, nullptr);
    edicion->setFocus();
    // Selecting the proposed number makes the first digit replace it; otherwise the digits would
    // be added to it.
    edicion->selectAll();
    const auto tecla = [&](int key, const QString& texto) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, texto);
        QApplication::sendEvent(edicion, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, texto);
        QApplication::sendEvent(edicion, &release);
    };
    for (const QChar c : QStringLiteral("100000000"))
        tecla(Qt::Key_0 + (c.unicode() - '0'), QString(c));
    // The box accepts all nine digits; the limit applies on Enter. 100000000 is one more than
    // 99999999 and so the smallest number refused.
    ASSERT_EQ(caja->Text(), QStringLiteral("100000000"));
    ui_->answer(ui::OK);
    tecla(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QString::fromUtf8("El Número de Planilla no puede ser mayor que 99.999.999."));
    // The refusal comes before anything is opened: neither mode is set, no lock row is written and
    // no heading is stored for that number.
    EXPECT_FALSE(w_->planilla().ModoAlta || w_->planilla().ModoModificacion);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CTROL_CPTE WHERE TC = 'INVE'")).toInt(), 0);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOSCAB WHERE IDINVENTARIO = 100000000")).toInt(), 0);
}

} // namespace
