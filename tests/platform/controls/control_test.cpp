#include "platform/controls/control.h"

#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/flexgridview.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/textboxarray.h"
#include "platform/controls/units.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

#include <gtest/gtest.h>

using namespace ctl;

// A small window as the form-state and look code walk it: controls in
// creation order, those inside frames and tab pages included, and nothing
// from inside a grid or a text box.
TEST(Controls, WindowCollectionInOrderWithTypeNames) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);   // untyped helpers are looked into
    auto* caption = new QLabel("Planilla Nro:", &window);
    caption->setObjectName("Label2");
    TextBoxArray fields("txtFields");
    fields.load(0, &window)->setDataField("IdInventario");
    auto* frame = new QGroupBox("Filtros ", &window);
    frame->setObjectName("Frame1");
    fields.load(20, frame);
    fields.load(21, frame);
    auto* tabs = new QTabWidget(&window);
    tabs->setObjectName("SSTab1");
    auto* page = new QWidget;
    tabs->addTab(page, "Interfaces");
    auto* opt = new OptionButton("Symbol", page);
    opt->setObjectName("optSymbol");
    auto* grid = new FlexGridView(page);
    grid->setObjectName("MSFlexGrid1");
    grid->setHierarchical(true);
    auto* cmb = new ComboBox(page);
    cmb->setObjectName("CmbCalificador");
    auto* bar = new StatusBar(&window);
    bar->setObjectName("sbStatusBar");
    layout->addWidget(caption);

    QStringList seen;
    for (QWidget* w : controls(&window)) {
        QString entry = typeName(w) + ":" + controlName(w);
        if (isArrayMember(w)) entry += QString::number(controlIndex(w));
        seen << entry;
    }
    EXPECT_EQ(seen, QStringList({"Label:Label2", "TextBox:txtFields0", "Frame:Frame1",
                                 "TextBox:txtFields20", "TextBox:txtFields21", "SSTab:SSTab1",
                                 "OptionButton:optSymbol", "MSHFlexGrid:MSFlexGrid1",
                                 "ComboBox:CmbCalificador", "StatusBar:sbStatusBar"}));

    EXPECT_EQ(findControl(&window, "TXTFIELDS", 21), fields.find(21));
    EXPECT_EQ(findControl(&window, "optsymbol"), opt);
    EXPECT_EQ(findControl(&window, "txtFields"), nullptr);   // arrays need their index

    // A user control of another folder declares its own type name.
    auto* userControl = new QWidget(&window);
    setTypeName(userControl, "QvDbGrid");
    new TextBox(userControl);   // its inner edit box is not the window's
    EXPECT_EQ(typeName(controls(&window).last()), "QvDbGrid");
}

TEST(Controls, TwipsRoundToWholePixels) {
    const struct {
        int twips;
        int pixels;
    } cases[] = {{0, 0},   {15, 1},  {7, 0},  {8, 1}, {1440, 96}, {-15, -1}, {-8, -1},
                 {std::numeric_limits<int>::max(), 143165576}, {std::numeric_limits<int>::min(), -143165577}};
    for (const auto& c : cases) EXPECT_EQ(toPixels(c.twips), c.pixels) << c.twips;

    QWidget parent;
    QWidget w(&parent);
    moveTwips(&w, 150, 300, 1500, 450);
    moveTwips(&w, {}, 600);   // only the top moves
    EXPECT_EQ(leftTwips(&w), 150);
    EXPECT_EQ(topTwips(&w), 600);
    EXPECT_EQ(widthTwips(&w), 1500);
    EXPECT_EQ(heightTwips(&w), 450);
}
