// The count-sheet window's interfaces tab: the personalised layout's
// controls edit the sheet's layout and show it back (field order, file type,
// separators, widths, qualifier), the reset and an opened sheet's default
// layout, and which frames each interface choice shows. The layout's own
// editing rules are checked without a window.
#include "counts/diseno.h"
#include "counts/enlacegrilla.h"
#include "counts/ventana_fixture.h"
#include "platform/controls/flexgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using counts::DisenoInterfaz;
using counts::Interfaz;

// ---- The layout's editing rules ------------------------------------------------------------

TEST(DisenoVentana, SeparatorChoicesKeepOneSeparator) {
    // The layout holds its separator in two places, the three fixed choices and the "Otro" flag
    // with its own text. The steps below go back and forth between them and check that choosing
    // one side clears the other.
    DisenoInterfaz d;
    d.separadores = {true, false, false};
    counts::MarcaOtroSeparador(d, true);
    EXPECT_TRUE(d.otroSeparador);
    EXPECT_EQ(d.separadores, (std::array<bool, 3>{false, false, false}));
    d.separador = QStringLiteral("#");
    // Picking a fixed separator also empties the free text, so "#" cannot linger in the layout
    // behind an unticked "Otro".
    counts::EligeSeparador(d, 2);
    EXPECT_FALSE(d.otroSeparador);
    EXPECT_TRUE(d.separador.isEmpty());
    EXPECT_EQ(d.separadores, (std::array<bool, 3>{false, false, true}));
    counts::MarcaOtroSeparador(d, true);
    d.separador = QStringLiteral("##");
    // Unticking "Otro" falls back to the first fixed separator, not to the third one chosen
    // earlier: the previous choice is not remembered.
    counts::MarcaOtroSeparador(d, false);
    EXPECT_EQ(d.separadores, (std::array<bool, 3>{true, false, false}));
    EXPECT_TRUE(d.separador.isEmpty());
}

TEST(DisenoVentana, AnOpenedSheetsLayoutGoesOverWhatTheTabHeld) {
    DisenoInterfaz tab;
    // The tab is given values that differ from the defaults (width "9", separator "#", qualifier
    // 0), so each assertion below can tell a value kept from the tab from one set by the opening.
    counts::LimpiaDiseno(tab);
    tab.tipoDatos = {true, false};
    tab.separadores = {false, false, false};
    tab.otroSeparador = true;
    tab.separador = QStringLiteral("#");
    tab.calificador = 0;
    tab.anchos.fill(QStringLiteral("9"));
    tab.anchoUbicacion = QStringLiteral("3");

    // Never saved: every field in index order, fixed width, no qualifier; the
    // tab's separator and widths stay.
    const DisenoInterfaz porDefecto = counts::DisenoAlAbrir(tab, counts::LeeDisenoInterfaz(QStringLiteral(" ")));
    EXPECT_EQ(porDefecto.campos, (std::array<bool, 9>{true, true, true, true, true, true, true, true, true}));
    // Positions are stored as digit characters counting from 1, so the field at index 8 carries
    // '9'.
    EXPECT_EQ(porDefecto.posiciones[8], QLatin1Char('9'));
    EXPECT_EQ(porDefecto.tipoDatos, (std::array<bool, 2>{false, true}));
    EXPECT_EQ(porDefecto.calificador, 2);
    EXPECT_TRUE(porDefecto.otroSeparador);
    EXPECT_EQ(porDefecto.separador, QStringLiteral("#"));
    EXPECT_EQ(porDefecto.anchos[3], QStringLiteral("9"));

    // Saved: its own choices; its separator text only with "Otro"; the
    // widths it lacks and Ubicación's keep the tab's.
    const DisenoInterfaz guardado =
        counts::DisenoAlAbrir(tab, counts::LeeDisenoInterfaz(QStringLiteral("001100000012000000010100") + QStringLiteral("1;") +
                                                               QStringLiteral("|4|30")));
    EXPECT_TRUE(guardado.guardado);
    EXPECT_EQ(guardado.separadores, (std::array<bool, 3>{false, true, false}));
    EXPECT_FALSE(guardado.otroSeparador);
    // "Otro" is off in the saved text, so the tab's "#" survives in the layout although nothing
    // uses it as the separator.
    EXPECT_EQ(guardado.separador, QStringLiteral("#"));
    EXPECT_EQ(guardado.calificador, 1);
    EXPECT_EQ(guardado.anchos[0], QStringLiteral("4"));
    EXPECT_EQ(guardado.anchos[1], QStringLiteral("30"));
    // Only two widths were saved, so the one at index 2 and those after it come from the tab.
    EXPECT_EQ(guardado.anchos[2], QStringLiteral("9"));
    EXPECT_EQ(guardado.anchoUbicacion, QStringLiteral("3"));

    // Cut short or broken: the controls the text reaches take its values,
    // the others stay as they were.
    DisenoInterfaz marcado = tab;
    // A fourth box ticked beforehand shows whether a text that is cut short clears old ticks or
    // leaves them.
    marcado.campos[3] = true;
    marcado.posiciones[3] = QLatin1Char('4');
    struct Corto {
        const char* texto;
        std::array<bool, 9> campos;
        std::array<bool, 2> tipoDatos;
        std::array<bool, 3> separadores;
    };
    const Corto cortos[] = {
        // nine pairs, then the file type: its second character and the rest are missing
        {"0011000000120000000", {false, true, false, false, false, true, false, false, false}, {false, false}, {false, false, false}},
        // nine pairs, both file-type characters, the three separators; no "Otro"
        {"00110000001200000001001", {false, true, false, false, false, true, false, false, false}, {false, true}, {false, false, true}},
        // broken at the third box
        {"1112x", {true, true, false, false, false, false, false, false, false}, {true, false}, {false, false, false}},
    };
    for (const Corto& c : cortos) {
        // Names the text in the failure output, since all the cases share the same assertions.
        SCOPED_TRACE(c.texto);
        const DisenoInterfaz d = counts::DisenoAlAbrir(marcado, counts::LeeDisenoInterfaz(QLatin1String(c.texto)));
        EXPECT_EQ(d.campos, c.campos);
        EXPECT_EQ(d.tipoDatos, c.tipoDatos);
        EXPECT_EQ(d.separadores, c.separadores);
        EXPECT_TRUE(d.otroSeparador);
        EXPECT_EQ(d.calificador, 0);
        EXPECT_EQ(d.separador, QStringLiteral("#"));
        EXPECT_EQ(d.anchos, tab.anchos);
    }
    const DisenoInterfaz corto = counts::DisenoAlAbrir(marcado, counts::LeeDisenoInterfaz(QStringLiteral("0011000000120000000")));
    EXPECT_EQ(corto.posiciones[1], QLatin1Char('1'));
    EXPECT_EQ(corto.posiciones[5], QLatin1Char('2'));
    // The pair at index 3 is "00", so the position '4' held before goes along with the tick.
    EXPECT_EQ(corto.posiciones[3], QLatin1Char('0'));
}

TEST(DisenoVentana, CaptionsCarryThePositionInTheirTwoForms) {
    // The last argument picks the form: true puts two blanks after the bar, false one. A caption
    // that already has a position gets it replaced, not a second one appended, and position '0'
    // strips it back to the bare name.
    EXPECT_EQ(counts::TextoCampoDiseno(QStringLiteral("Stock"), QLatin1Char('3'), true), QStringLiteral("Stock |  Posición 3"));
    EXPECT_EQ(counts::TextoCampoDiseno(QStringLiteral("Stock |  Posición 3"), QLatin1Char('4'), false),
              QStringLiteral("Stock | Posición 4"));
    EXPECT_EQ(counts::TextoCampoDiseno(QStringLiteral("Stock | Posición 4"), QLatin1Char('0'), false), QStringLiteral("Stock"));
}

TEST(DisenoVentana, GridShowsArticleCodesTrimmed) {
    ctl::FlexGrid g;
    g.setCols(counts::col::Cantidad);
    g.setRows(3);
    g.setTextMatrix(1, counts::col::Articulo, QStringLiteral("                      101"));
    g.setTextMatrix(2, counts::col::Articulo, QStringLiteral("ABC"));
    // Row 0 is the heading. Its blanks must survive, which shows that the trimming starts at row
    // 1.
    g.setTextMatrix(0, counts::col::Articulo, QStringLiteral(" IdArticulo "));
    counts::muestraPaginaGrilla(g);
    EXPECT_EQ(g.TextMatrix(1, counts::col::Articulo), QStringLiteral("101"));
    EXPECT_EQ(g.TextMatrix(2, counts::col::Articulo), QStringLiteral("ABC"));
    EXPECT_EQ(g.TextMatrix(0, counts::col::Articulo), QStringLiteral(" IdArticulo "));
}

// ---- The tab's controls --------------------------------------------------------------------

class PestanaInterfacesVentana : public ventanatest::VentanaPlanilla {
protected:
    // Sheet 7 opened and the interfaces tab entered with "Personalizada".
    void abrePersonalizada() {
        // The order matters. The sheet is opened first because the interfaces tab is disabled
        // without one, and the option is set before the tab is entered because entering is what
        // lays out the frames for "Personalizada".
        planilla(7, {10, 4});
        teclea("IdInventario", QStringLiteral("7"));
        w_->opcionColector(Interfaz::Personalizada)->setChecked(true);
        w_->SSTab1()->setCurrentIndex(1);
    }
    const DisenoInterfaz& diseno() { return w_->planilla().diseno; }
    QString caption(int i) const { return w_->chkCampos(i)->text(); }
    static std::array<QString, 8> anchosVista() {
        // The expected widths are read from the database instead of being written here. If they
        // cannot be read the array holds empty strings, which the check that width 1 is not empty
        // would catch.
        const auto a = counts::AnchosPorDefecto(db::gBaseDatos());
        return a ? *a : std::array<QString, 8>{};
    }
};

TEST_F(PestanaInterfacesVentana, ASheetWithoutLayoutShowsEveryFieldAndTickingNumbersThemAgain) {
    abrePersonalizada();
    // isVisibleTo asks whether the frame would show if the window did, so the answer does not
    // depend on the window itself being on screen.
    EXPECT_TRUE(w_->FrmPerson()->isVisibleTo(w_.get()));
    EXPECT_FALSE(w_->frmAcumulaen()->isVisibleTo(w_.get()));
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(w_->chkCampos(i)->isChecked()) << i;
    // Captions set by opening a sheet have one blank after the bar; those set by ticking a box,
    // further down, have two.
    EXPECT_EQ(caption(1), QStringLiteral("IdArticulo | Posición 2"));
    EXPECT_EQ(caption(8), QStringLiteral("Ubicación | Posición 9"));
    EXPECT_TRUE(w_->OptTipoDatos(1)->isChecked());
    EXPECT_FALSE(w_->FrmSeparadores()->isVisibleTo(w_.get()));
    EXPECT_TRUE(w_->frmAncho()->isEnabled());
    EXPECT_EQ(w_->CmbCalificador()->currentIndex(), 2);
    // The width boxes follow the index of the field boxes: IdArticuloM belongs to index 1, as the
    // IdArticulo tick does.
    EXPECT_EQ(w_->campo(QStringLiteral("IdArticuloM"))->Text(), anchosVista()[1]);
    EXPECT_FALSE(anchosVista()[1].isEmpty());

    // Unticking one box clears them all; then Conteo 1 and Artículo, in that order.
    w_->chkCampos(3)->click();
    for (int i = 0; i < 9; ++i) {
        EXPECT_FALSE(w_->chkCampos(i)->isChecked()) << i;
        EXPECT_FALSE(caption(i).contains(QLatin1Char('|'))) << i;
    }
    w_->chkCampos(5)->click();
    w_->chkCampos(1)->click();
    // Numbering restarts at 1 after the clearing and follows the order of the clicks, not the
    // index of the boxes.
    EXPECT_EQ(caption(5), QStringLiteral("Conteo 1 |  Posición 1"));
    EXPECT_EQ(caption(1), QStringLiteral("IdArticulo |  Posición 2"));
    // The saved text stays in index order whatever the order of ticking: "12" is the second pair
    // (Artículo, position 2) and "11" the sixth (Conteo 1, position 1).
    EXPECT_EQ(counts::EscribeDisenoInterfaz(diseno()).left(18), QStringLiteral("001200000011000000"));
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_F(PestanaInterfacesVentana, FileTypeSeparatorWidthAndQualifierControlsEditTheLayout) {
    abrePersonalizada();
    // Choosing the delimited type swaps the two halves of the frame: the separators appear and the
    // widths are disabled, since one file cannot be both. The first separator is already chosen,
    // so the layout is usable at once.
    w_->OptTipoDatos(0)->click();
    EXPECT_EQ(w_->OptTipoDatos(0)->text(), QStringLiteral("&Delimitado por:"));
    EXPECT_TRUE(w_->FrmSeparadores()->isVisibleTo(w_.get()));
    EXPECT_FALSE(w_->frmAncho()->isEnabled());
    EXPECT_TRUE(w_->OptSeparadores(0)->isChecked());
    EXPECT_EQ(diseno().tipoDatos, (std::array<bool, 2>{true, false}));

    w_->OptSeparadores(1)->click();
    EXPECT_EQ(diseno().separadores, (std::array<bool, 3>{false, true, false}));
    ctl::TextBox* separador = w_->campo(QStringLiteral("SEPARADOR"));
    // The free separator box can be typed in only while "Otro" is ticked.
    EXPECT_FALSE(separador->isEnabled());
    w_->ChkOtroSeparador()->click();
    EXPECT_TRUE(separador->isEnabled());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(w_->OptSeparadores(i)->isChecked()) << i;
    separador->setText(QStringLiteral("|#"));
    // Typing reaches the layout at once, with no need to leave the box.
    EXPECT_EQ(diseno().separador, QStringLiteral("|#"));
    w_->ChkOtroSeparador()->click();
    EXPECT_TRUE(w_->OptSeparadores(0)->isChecked());
    // The box and the layout are both checked, because clearing only one would show one separator
    // and save another.
    EXPECT_TRUE(separador->Text().isEmpty());
    EXPECT_FALSE(separador->isEnabled());
    EXPECT_TRUE(diseno().separador.isEmpty());

    w_->campo(QStringLiteral("conteo1M"))->setText(QStringLiteral("7"));
    // conteo1M edits the width at index 5, the index of the Conteo 1 box.
    EXPECT_EQ(diseno().anchos[5], QStringLiteral("7"));
    w_->CmbCalificador()->setCurrentIndex(0);
    EXPECT_EQ(diseno().calificador, 0);

    w_->OptTipoDatos(1)->click();
    EXPECT_EQ(w_->OptTipoDatos(0)->text(), QStringLiteral("&Delimitado"));
    EXPECT_FALSE(w_->FrmSeparadores()->isVisibleTo(w_.get()));
    EXPECT_TRUE(w_->frmAncho()->isEnabled());

    // Leaving the sheet resets the boxes; the file type stays as chosen.
    w_->Form_KeyDown(27);
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(w_->chkCampos(i)->isChecked()) << i;
    EXPECT_EQ(caption(1), QStringLiteral("IdArticulo"));
    EXPECT_EQ(w_->campo(QStringLiteral("conteo1M"))->Text(), anchosVista()[5]);
    EXPECT_EQ(diseno().anchos[5], anchosVista()[5]);
    EXPECT_TRUE(w_->OptTipoDatos(1)->isChecked());
}

TEST_F(PestanaInterfacesVentana, CollectorChoicesSwitchBetweenTheLayoutAndTheCollectorSettings) {
    abrePersonalizada();
    // Symbol takes effect as soon as it is chosen: the layout frame gives way to the one that
    // picks the column to accumulate in, and the filter controls are enabled.
    w_->opcionColector(Interfaz::Symbol)->setChecked(true);
    EXPECT_FALSE(w_->FrmPerson()->isVisibleTo(w_.get()));
    EXPECT_TRUE(w_->frmAcumulaen()->isVisibleTo(w_.get()));
    EXPECT_TRUE(w_->cmdAplicarFiltros()->isEnabled());
    EXPECT_TRUE(w_->txtWhere()->isEnabled());
    // "s.o.s" leaves the tab as it is until the tab is entered again.
    w_->opcionColector(Interfaz::Sos)->setChecked(true);
    EXPECT_FALSE(w_->FrmPerson()->isVisibleTo(w_.get()));
    // Leaving and coming back makes the tab work out its frames again. Only then does "s.o.s" show
    // the layout frame and disable the filter button.
    w_->SSTab1()->setCurrentIndex(0);
    w_->SSTab1()->setCurrentIndex(1);
    EXPECT_TRUE(w_->FrmPerson()->isVisibleTo(w_.get()));
    EXPECT_FALSE(w_->cmdAplicarFiltros()->isEnabled());
    EXPECT_EQ(w_->lblLector()->text(), counts::textoColector(Interfaz::Sos, true));
}

} // namespace
