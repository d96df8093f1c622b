/*
 * Checks the form helpers of Controles against real widgets: finding array members by their bound
 * column, filling and emptying them, filtering typed keys and moving the focus. Most tests share a
 * small window whose five array members start with the texts v0 to v4, so a member left alone is
 * easy to tell from one that was written. The focus test builds a shown, active window of its own.
 */
#include "platform/companion/controles.h"
#include "platform/controls/keys.h"
#include "platform/controls/textbox.h"
#include "platform/controls/textboxarray.h"

#include <QApplication>
#include <QCheckBox>
#include <QWidget>

#include <gtest/gtest.h>

using vexalon2::Controles;

namespace {

// A window with a txtFields array bound to columns, a text box of its own
// and an option check box.
struct Ventana {
    // Declared first so that it exists before the array and the boxes that take it as parent, and
    // outlives the array. The two plain pointers are owned by it through Qt's parent link.
    QWidget w;
    ctl::TextBoxArray txtFields{QStringLiteral("txtFields"), &w};
    ctl::TextBox* suelto = new ctl::TextBox(&w);
    QCheckBox* opcion = new QCheckBox(&w);
    Ventana() {
        // The fifth member has an empty column name and stands for an unbound box.
        const char* campos[] = {"IDINVENTARIO", "Fecha", "IdDeposito", "Obs", ""};
        for (int i = 0; i < 5; ++i) {
            txtFields.load(i, &w)->setDataField(QString::fromUtf8(campos[i]));
            txtFields[i].setText(QStringLiteral("v%1").arg(i));
        }
        suelto->setText(QStringLiteral("suelto"));
        opcion->setChecked(true);
    }
};

TEST(Controles, IndiceCampoFindsTheMemberByDataFieldCaseIgnored) {
    Ventana v;
    Controles c;
    EXPECT_EQ(c.IndiceCampo(QStringLiteral("idinventario"), v.txtFields), 0);
    EXPECT_EQ(c.IndiceCampo(QStringLiteral("IDDEPOSITO"), v.txtFields), 2);
    EXPECT_EQ(c.IndiceCampo(QStringLiteral("RutaImagen"), v.txtFields), -1);
    EXPECT_TRUE(c.EsArregloControles(&v.txtFields[3]));
    EXPECT_FALSE(c.EsArregloControles(v.suelto));
}

TEST(Controles, AsignaCamposFillsBoundMembersFromTheRow) {
    Ventana v;
    // Columns match by name, not position: "iddeposito" comes first here but fills member 2, with
    // its leading spaces trimmed. The date is shown day first, so 5 June becomes 05/06/2024.
    Controles().AsignaCampos(v.txtFields, {QStringLiteral("iddeposito"), QStringLiteral("FECHA"), QStringLiteral("OBS")},
                             {QStringLiteral("   1"), QDate(2024, 6, 5), QVariant()});
    EXPECT_EQ(v.txtFields[0].Text(), QStringLiteral("v0"));   // no such column: kept
    EXPECT_EQ(v.txtFields[1].Text(), QStringLiteral("05/06/2024"));
    EXPECT_EQ(v.txtFields[2].Text(), QStringLiteral("1"));
    EXPECT_EQ(v.txtFields[3].Text(), QString());              // Null
    EXPECT_EQ(v.txtFields[4].Text(), QStringLiteral("v4"));   // no DataField
}

TEST(Controles, LimpiaFormularioEmptiesTextInputsOnly) {
    Ventana v;
    Controles c;
    // Naming an array limits the clearing to its members, so the separate box keeps its text until
    // the call without a name.
    c.LimpiaFormulario(&v.w, QStringLiteral("TXTFIELDS"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(v.txtFields[i].Text(), QString()) << i;
    EXPECT_EQ(v.suelto->Text(), QStringLiteral("suelto"));

    v.txtFields[1].setText(QStringLiteral("x"));
    c.LimpiaFormulario(&v.w);
    EXPECT_EQ(v.txtFields[1].Text(), QString());
    EXPECT_EQ(v.suelto->Text(), QString());
    EXPECT_TRUE(v.opcion->isChecked());   // a user's option is not a field
}

TEST(Controles, KeysThatAdvanceAndTypedCharacters) {
    Controles c;
    for (int k : {ctl::key::Return, ctl::key::Up, ctl::key::Down})
        EXPECT_TRUE(c.EsTeclaAvance(k)) << k;
    for (int k : {ctl::key::Escape, ctl::key::Tab, ctl::key::F5, int('A')})
        EXPECT_FALSE(c.EsTeclaAvance(k)) << k;

    // The key is passed by reference and a refused one comes back as 0: the apostrophe and Enter
    // (13) are dropped, while backspace (8) and the double quote pass.
    const struct {
        int tecla, queda;
    } casos[] = {{'\'', 0}, {13, 0}, {'a', 'a'}, {',', ','}, {'-', '-'}, {8, 8}, {'"', '"'}};
    for (const auto& caso : casos) {
        int tecla = caso.tecla;
        c.FiltraTecla(nullptr, tecla);
        EXPECT_EQ(tecla, caso.queda) << caso.tecla;
    }
    EXPECT_EQ(c.SeparadorDecimal(), QStringLiteral(","));   // tests run in es_AR
}

} // namespace

namespace {

TEST(Controles, PasaFocoMovesAlongTheFocusChain) {
    QWidget w;
    ctl::TextBoxArray cajas(QStringLiteral("txtFields"), &w);
    for (int i = 0; i < 3; ++i)
        cajas.load(i, &w);
    w.show();
    // Qt gives keyboard focus only within the active window.
    QApplication::setActiveWindow(&w);
    cajas[0].SetFocus();
    ASSERT_TRUE(cajas[0].isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == &cajas[0]);
    auto enfocada = [&] {
        // The focus may rest on a widget inside the box, so ancestors count as well as the box
        // itself.
        for (int i = 0; i < 3; ++i)
            if (QApplication::focusWidget() == &cajas[i] || cajas[i].isAncestorOf(QApplication::focusWidget()))
                return i;
        return -1;
    };
    Controles c;
    c.PasaFoco(ctl::key::Return);
    EXPECT_EQ(enfocada(), 1);
    c.PasaFoco(ctl::key::Down);
    EXPECT_EQ(enfocada(), 2);
    c.PasaFoco(ctl::key::Up);
    EXPECT_EQ(enfocada(), 1);
    // A key that does not advance must leave the focus on box 1.
    c.PasaFoco(ctl::key::F5);
    EXPECT_EQ(enfocada(), 1);
}

} // namespace
