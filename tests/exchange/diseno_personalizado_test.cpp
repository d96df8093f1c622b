// The personalised layout: its stored text, the ticking rule, the checks
// made before it is saved or used, and its save under "PLNV<n>EI".
#include "counts/planilla_fixture.h"
#include "app/settings.h"
#include "exchange/diseno_personalizado.h"
#include "platform/companion/globales.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

namespace {

using counts::DisenoInterfaz;

// The smallest layout the check accepts: a fixed-width file with the article at place 1 and the
// first count at place 2. Tests start from it and spoil one thing at a time.
DisenoInterfaz disenoArticuloConteo1() {
    DisenoInterfaz d = counts::LeeDisenoInterfaz(QStringLiteral("0011000000120000000110002|4|25|40|4|12|12|12|12"));
    return d;
}

TEST(DisenoPersonalizado, TheStoredExampleReadsAndWritesBackAsItIs) {
    // The text opens with nine pairs of tick and place: 00 11 00 00 00 12 00 00 00 puts field 1
    // first and field 5 second. Then come 01 for the file type (fixed width), 100 for the preset
    // separators, 0 for the other separator and 2 for the qualifier. The eight widths follow,
    // divided by bars.
    const QString texto = QStringLiteral("0011000000120000000110002|4|25|40|4|12|12|12|12");
    const DisenoInterfaz d = counts::LeeDisenoInterfaz(texto);
    EXPECT_TRUE(d.guardado);
    EXPECT_TRUE(d.valido);
    EXPECT_TRUE(d.campos[1]);
    EXPECT_EQ(d.posiciones[1], QLatin1Char('1'));
    EXPECT_TRUE(d.campos[5]);
    EXPECT_EQ(d.posiciones[5], QLatin1Char('2'));
    EXPECT_FALSE(d.campos[0]);
    EXPECT_FALSE(exchange::esDelimitado(d));
    EXPECT_TRUE(d.separadores[0]);
    EXPECT_EQ(d.calificador, 2);
    // Widths are optional values. The "?" stands in for one that was not read, so a missing width
    // fails the comparison instead of being dereferenced.
    EXPECT_EQ(d.anchos[1].value_or(QStringLiteral("?")), QStringLiteral("25"));
    EXPECT_EQ(d.anchos[7].value_or(QStringLiteral("?")), QStringLiteral("12"));
    EXPECT_EQ(counts::EscribeDisenoInterfaz(d), texto);
}

// The bar divides the parts of the stored text, so a bar typed by the user must be coded on
// writing and decoded on reading. The cases put bars and percent signs in both the separator and
// the widths.
TEST(DisenoPersonalizado, LayoutsReadBackExactlyWhateverTheirTexts) {
    struct Caso {
        const char* nombre;
        QString separador;
        int calificador;
        std::array<QString, 8> anchos;
    };
    // "%7C" and "%25" look like codes already and must come back as those same characters, not as
    // a bar or a percent sign. Qualifiers 10 and 124 need more than one digit, and -1 is a layout
    // with none chosen.
    const Caso casos[] = {
        {"bar in the separator", QStringLiteral("a|b"), 0, {"4", "25", "40", "4", "12", "12", "12", "12"}},
        {"bar alone", QStringLiteral("|"), 1, {"", "", "", "", "", "", "", ""}},
        {"percent and codes", QStringLiteral("%7C"), 2, {"%", "1|", "%25", "", "9", "", "", "3 "}},
        {"qualifier ten", QStringLiteral(";"), 10, {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"qualifier large", QString(), 124, {"1", "", "", "", "", "", "", ""}},
        {"no qualifier chosen", QStringLiteral("\t"), -1, {"", "", "", "", "", "", "", "8"}},
    };
    for (const Caso& c : casos) {
        DisenoInterfaz d;
        // Five of the nine fields are ticked, with places out of field order (3, 1, 4, 2, 5), so a
        // reader that renumbered them by index would be caught.
        d.campos = {true, true, false, false, true, true, false, false, true};
        d.posiciones = {QLatin1Char('3'), QLatin1Char('1'), QLatin1Char('0'), QLatin1Char('0'), QLatin1Char('4'),
                        QLatin1Char('2'), QLatin1Char('0'), QLatin1Char('0'), QLatin1Char('5')};
        d.tipoDatos = {true, false};
        d.otroSeparador = true;
        d.separador = c.separador;
        d.calificador = c.calificador;
        for (size_t i = 0; i < 8; ++i)
            d.anchos[i] = c.anchos[i];
        // The layout passes through its text and nothing else, so whatever the writer drops shows
        // up as a difference below.
        const DisenoInterfaz l = counts::LeeDisenoInterfaz(counts::EscribeDisenoInterfaz(d));
        EXPECT_TRUE(l.valido) << c.nombre;
        EXPECT_EQ(l.campos, d.campos) << c.nombre;
        EXPECT_EQ(l.posiciones, d.posiciones) << c.nombre;
        EXPECT_EQ(l.tipoDatos, d.tipoDatos) << c.nombre;
        EXPECT_EQ(l.otroSeparador, d.otroSeparador) << c.nombre;
        EXPECT_EQ(l.separador, d.separador) << c.nombre;
        EXPECT_EQ(l.calificador, d.calificador) << c.nombre;
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(l.anchos[i].value_or(QStringLiteral("<none>")), c.anchos[i]) << c.nombre << " width " << i;
    }
    // A text stored before bars were coded keeps a lone '%' as it is.
    EXPECT_EQ(counts::LeeDisenoInterfaz(QStringLiteral("0011000000120000001000012%|4|25")).separador,
              QStringLiteral("%"));
}

// A tick gives the field the next free place. An untick clears the whole layout rather than
// closing the gap, so the places in use run from 1 without holes.
TEST(DisenoPersonalizado, TickingNumbersTheFieldsAndUntickingClearsThemAll) {
    // A blank text reads as the default layout with the nine fields ticked, so one untick is
    // enough to reach an empty layout.
    DisenoInterfaz d = counts::LeeDisenoInterfaz(QStringLiteral(" "));
    exchange::MarcaCampo(d, 0, false);
    for (const bool b : d.campos)
        EXPECT_FALSE(b);
    // The count is ticked before the article to show that places follow the order of ticking, not
    // the field index.
    exchange::MarcaCampo(d, exchange::campo::Conteo1, true);
    exchange::MarcaCampo(d, exchange::campo::Articulo, true);
    // As pairs the text is 00 12 00 00 00 11: field 1 at place 2 and field 5 at place 1. Sorted by
    // place, the file order is 5, then 1.
    EXPECT_EQ(counts::EscribeDisenoInterfaz(d).left(12), QStringLiteral("001200000011"));
    EXPECT_EQ(exchange::camposEnArchivo(d), (std::vector<int>{5, 1}));

    for (int i : {0, 2, 3})
        exchange::MarcaCampo(d, i, true);
    // Five fields are ticked by now; unticking this one must clear the other four as well.
    exchange::MarcaCampo(d, 2, false);
    for (size_t i = 0; i < d.campos.size(); ++i) {
        EXPECT_FALSE(d.campos[i]);
        EXPECT_EQ(d.posiciones[i], QLatin1Char('0'));
    }
    // The default layout: all nine at 1 to 9; the ninth takes no part in a file.
    const DisenoInterfaz defecto = counts::LeeDisenoInterfaz(QStringLiteral(" "));
    EXPECT_EQ(exchange::camposEnArchivo(defecto), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(DisenoPersonalizado, TheCheckRefusesWhatAFileCannotUse) {
    testsupport::ScriptedUi ui;
    // The refusals share this ending, so the table holds just the part that differs.
    const QString cola = QStringLiteral("\r\nAcción Denegada!!!\r\nVerifíquelo y vuelva a intentarlo.");
    // Asked at run time, not written as a comma or a point, so the case holds whichever separator
    // is in use.
    const QString decimal = vexalon2::gControles().SeparadorDecimal();
    struct Caso {
        std::function<void(DisenoInterfaz&)> cambia;
        QString mensaje;   // empty: accepted
    };
    // The cases also fix the order of the checks. MarcaCampo(d, 1, false) clears both article and
    // count, and the article message must win. The count case switches campos[5] off directly,
    // because MarcaCampo would clear the article too and bring up the other message.
    const std::vector<Caso> casos = {
        {[](DisenoInterfaz&) {}, QString()},
        {[](DisenoInterfaz& d) { exchange::MarcaCampo(d, 1, false); },
         QStringLiteral("La Interface de Exportación - Importación requiere el Campo Artículo Obligatoriamente.")},
        {[](DisenoInterfaz& d) { d.campos[5] = false; },
         QStringLiteral("La Interface de Exportación - Importación requiere al menos un de los dos campos de Conteo de "
                        "forma Obligatoria.")},
        {[](DisenoInterfaz& d) {
             // Delimited, with no preset separator and the other one ticked but empty: there is
             // nothing left to part the fields with.
             d.tipoDatos = {true, false};
             d.separadores = {false, false, false};
             d.otroSeparador = true;
             d.separador.clear();
         },
         QStringLiteral("Un archivo delimitado requiere un separador de campos.")},
        {[decimal](DisenoInterfaz& d) {
             // Same set-up, but the separator equals the decimal mark, so a quantity with decimals
             // would split into two fields.
             d.tipoDatos = {true, false};
             d.separadores = {false, false, false};
             d.otroSeparador = true;
             d.separador = decimal;
         },
         QStringLiteral("El separador de campos no puede ser el separador decimal (\"%1\").").arg(decimal)},
        // A fixed-width file does not use the separator.
        {[](DisenoInterfaz& d) {
             d.otroSeparador = true;
             d.separador.clear();
         },
         QString()},
    };
    for (const Caso& c : casos) {
        // A fresh layout per case, since the change is made in place and must not carry over to
        // the next one.
        DisenoInterfaz d = disenoArticuloConteo1();
        c.cambia(d);
        // An answer is queued just for the cases that show a message; accepted layouts must show
        // none.
        if (!c.mensaje.isEmpty())
            ui->answer(ui::OK);
        EXPECT_EQ(exchange::ValidaCfgInterfaz(d), c.mensaje.isEmpty()) << c.mensaje.toStdString();
        const auto m = ui->messages();
        if (c.mensaje.isEmpty()) {
            EXPECT_TRUE(m.empty());
        } else {
            ASSERT_EQ(m.size(), 1u);
            EXPECT_EQ(m[0].text, c.mensaje + cola);
            EXPECT_EQ(m[0].title, QStringLiteral("Aviso al Usuario"));
            EXPECT_EQ(m[0].icon, ui::Icon::Information);
        }
        ui->clear();
    }
}

// Adds the name of the settings table to the sheet fixture, because saved layouts live there. The
// name is a global, so it is emptied again before the base class takes its set-up down.
class DisenoGuardado : public planillatest::PlanillaEnMotores {
protected:
    // The settings table as the program names it once started.
    void SetUp() override {
        planillatest::PlanillaEnMotores::SetUp();
        app::gTablaConfiguracion = QStringLiteral("ta_configuracion");
    }
    void TearDown() override {
        app::gTablaConfiguracion.clear();
        planillatest::PlanillaEnMotores::TearDown();
    }
};

TEST_P(DisenoGuardado, ASavedLayoutIsTheSheetsAndReadsBackAsSaved) {
    ASSERT_TRUE(listo());
    p_->IdInventario = QStringLiteral("12");
    // The sheet starts as a new one. Saving a layout has to store the sheet first, after which it
    // is in modification mode, as checked below.
    p_->ModoAlta = true;
    int pestana = -1;
    // The hook stands for the window and records which tab the save asks for. It refers to a local
    // variable, so it has to be removed before the test ends.
    exchange::ventanaPersonalizada().muestraPestana = [&](int t) { pestana = t; };

    DisenoInterfaz d = disenoArticuloConteo1();
    d.tipoDatos = {true, false};
    d.separadores = {false, false, false};
    d.otroSeparador = true;
    // A separator with a bar in it, to take the coding through the settings table as well.
    d.separador = QStringLiteral("|#");
    d.calificador = 0;
    // An empty width must come back as empty, not as missing: value_or would then give "?".
    d.anchos[2] = QStringLiteral("");
    ui_->answer(ui::OK);
    EXPECT_TRUE(exchange::GrabaCfgInterfaz(*p_, d));
    const auto m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("La configuración de Exportación - Importación se guardó correctamente."));
    EXPECT_FALSE(p_->ModoAlta);
    EXPECT_TRUE(p_->ModoModificacion);
    EXPECT_EQ(pestana, 0);

    const DisenoInterfaz l = exchange::LeeCfgInterfaz(12);
    EXPECT_EQ(l.separador, QStringLiteral("|#"));
    EXPECT_EQ(l.calificador, 0);
    EXPECT_EQ(l.anchos[2].value_or(QStringLiteral("?")), QString());
    EXPECT_EQ(l.anchos[3].value_or(QStringLiteral("?")), QStringLiteral("4"));
    EXPECT_EQ(counts::EscribeDisenoInterfaz(l), counts::EscribeDisenoInterfaz(d));

    // A refused layout writes nothing.
    d.campos[1] = false;
    ui_->answer(ui::OK);
    EXPECT_FALSE(exchange::GrabaCfgInterfaz(*p_, d));
    // The refused layout had its article field off; the earlier one must still be read back for
    // sheet 12.
    EXPECT_EQ(exchange::LeeCfgInterfaz(12).separador, QStringLiteral("|#"));
    exchange::ventanaPersonalizada().muestraPestana = nullptr;
}

TEST_P(DisenoGuardado, DefaultWidthsComeFromTheSheetView) {
    ASSERT_TRUE(listo());
    // With no sheet stored there is nothing to take widths from, and the result is empty. The
    // header and line added next are what make it available.
    EXPECT_FALSE(exchange::AnchosPorDefecto(db::gBaseDatos()));
    cabecera(3);
    linea(3, QStringLiteral("101"), 5);
    const auto anchos = exchange::AnchosPorDefecto(db::gBaseDatos());
    ASSERT_TRUE(anchos);
    EXPECT_EQ((*anchos)[0], QStringLiteral("4"));    // depot code
    EXPECT_EQ((*anchos)[1], QStringLiteral("25"));   // article code
}

PLANILLA_ON_ENGINES(DisenoGuardado);

} // namespace
