/*
 * Exercises the status bar's panels, first as a collection and then through the labels that show
 * them. Both tests fill the panels with the same helper, so the positions they check follow from
 * its order: VERSION is 1, the unkeyed date panel 6 and MENSAJE 7. Refused calls are checked by
 * error number.
 */
#include "platform/controls/statusbar.h"

#include "helpers.h"
#include "platform/controls/control.h"
#include "platform/controls/units.h"

#include <QDate>
#include <QLabel>

#include <gtest/gtest.h>

using controls_test::errorOf;
using ctl::StatusBar;
using ctl::StatusPanels;

namespace {

// The main window's panels: six keyed ones and an unkeyed date panel.
void addMainPanels(StatusPanels& p) {
    // Passing 0 as the first argument leaves the panels in call order; a position there, as in
    // Add(1, ...) further down, inserts instead.
    for (const char* key : {"VERSION", "SERVER", "BASEDEDATOS", "USUARIO", "CAJA"}) p.Add(0, key);
    p.Add(0, {}, {}, ctl::sbrDate);
    p.Add(0, "MENSAJE");
}

} // namespace

TEST(StatusPanels, PanelsByKeyIgnoreCaseAndByPositionFromOne) {
    StatusPanels panels;
    addMainPanels(panels);
    ASSERT_EQ(panels.Count(), 7);

    panels("mensaje").setText("Validando...1");
    panels.Item("Server").setToolTipText("Srv: central");
    panels(1).setWidth(700);
    EXPECT_EQ(panels(7).Text(), "Validando...1");
    EXPECT_EQ(panels("SERVER").ToolTipText(), "Srv: central");
    EXPECT_EQ(panels("VERSION").Width(), 700);
    EXPECT_EQ(panels(2).Key(), "SERVER");
    EXPECT_EQ(panels("CAJA").Index(), 5);
    EXPECT_EQ(panels.find("nada"), nullptr);

    EXPECT_EQ(errorOf([&] { panels(0); }), 35600);
    EXPECT_EQ(errorOf([&] { panels(8); }), 35600);
    EXPECT_EQ(errorOf([&] { panels("Stock"); }), 35601);
    // Refused because keys ignore case, so this one is already taken by USUARIO.
    EXPECT_EQ(errorOf([&] { panels.Add(0, "Usuario"); }), 35602);
    EXPECT_EQ(errorOf([&] { panels(1).setWidth(-1); }), 380);

    // Positions close up after a removal; keys still find their panels.
    panels.Remove("SERVER");
    EXPECT_EQ(panels.Count(), 6);
    // With SERVER gone from position 2, CAJA moves from 5 to 4.
    EXPECT_EQ(panels("CAJA").Index(), 4);
    panels.Add(1, "Stock", "Stock: 3");
    EXPECT_EQ(panels(1).Text(), "Stock: 3");
    // MENSAJE fell from 7 to 6 with the removal, and the insertion at 1 pushes it back to 7.
    EXPECT_EQ(panels("mensaje").Index(), 7);
}

TEST(StatusBar, LabelsShowThePanels) {
    StatusBar bar;
    EXPECT_EQ(ctl::typeName(&bar), "StatusBar");
    addMainPanels(bar.Panels());
    bar.Panel("MENSAJE").setText("Actualizando diferencia 3 de 10");
    bar.Panel("BASEDEDATOS").setToolTipText("Db: demo");
    bar.Panel(1).setWidth(1500);

    EXPECT_EQ(bar.panelLabel(7)->text(), "Actualizando diferencia 3 de 10");
    EXPECT_EQ(bar.panelLabel(3)->toolTip(), "Db: demo");
    // The panel's width is in twips and the label's in pixels.
    EXPECT_EQ(bar.panelLabel(1)->width(), 1500 / ctl::TwipsPerPixel);
    EXPECT_EQ(bar.panelLabel(6)->text(), QDate::currentDate().toString("dd/MM/yyyy"));
}
