/*
 * Drives check boxes, option button arrays, combo boxes and list views from code and checks the
 * values, events and error numbers that result. Handlers are connected before the calls they
 * count, so the order of statements matters. errorOf runs a lambda and gives the number of the
 * error it raised.
 */
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/listview.h"

#include "helpers.h"

#include <gtest/gtest.h>

using controls_test::errorOf;
using namespace ctl;

TEST(CheckBox, ValueAndClick) {
    CheckBox box("Stock");
    int clicks = 0;
    QObject::connect(&box, &CheckBox::clickEvent, [&] { ++clicks; });
    // Setting a value from code raises clickEvent too: 0 to 1 and 1 to 2 make the two clicks
    // counted below.
    box.setValue(1);
    box.setValue(1);   // unchanged: no Click
    box.setValue(2);
    EXPECT_EQ(box.Value(), 2);
    EXPECT_EQ(clicks, 2);
    box.click();       // the user: greyed becomes ticked, ticked becomes clear
    EXPECT_EQ(box.Value(), 1);
    box.click();
    EXPECT_EQ(box.Value(), 0);
    EXPECT_EQ(errorOf([&] { box.setValue(3); }), 380);
}

TEST(OptionButtonArray, OneChosenPerContainerAndCodeMayClearIt) {
    QWidget frame;
    OptionButtonArray opts("OptTipoDatos");
    opts.load(0, &frame, "Delimitado");
    opts.load(1, &frame, "Ancho fijo");
    QList<int> clicked;
    QObject::connect(&opts, &OptionButtonArray::click, [&](int i) { clicked << i; });

    opts[1].setValue(true);
    EXPECT_EQ(opts.chosen(), 1);
    // Choosing 0 clears 1 silently: the list of clicks gains the 0 but no second 1.
    opts[0].setValue(true);
    EXPECT_FALSE(opts[1].Value());
    EXPECT_EQ(clicked, QList<int>({1, 0}));
    // Clearing the chosen button picks no other one, so the array may have none chosen.
    opts[0].setValue(false);
    EXPECT_EQ(opts.chosen(), -1);
}

TEST(ComboBox, ListMembersAsTheControlKeptThem) {
    for (int style : {vbComboDropdownList, vbComboDropdown}) {
        ComboBox cmb(nullptr, style);
        int clicks = 0;
        QObject::connect(&cmb, &ComboBox::click, [&] { ++clicks; });
        cmb.AddItem("'");
        cmb.AddItem("''");
        cmb.AddItem("");
        // Inserting at 0 pushes the rest down: the list is now "Costo", "'", "''" and the empty
        // text, so index 2 is "''".
        cmb.AddItem("Costo", 0);
        EXPECT_EQ(cmb.ListIndex(), -1) << style;   // adding chooses nothing
        EXPECT_EQ(cmb.Text(), "") << style;
        EXPECT_EQ(cmb.NewIndex(), 0);
        EXPECT_EQ(clicks, 0);

        cmb.setListIndex(2);
        EXPECT_EQ(cmb.Text(), "''");
        EXPECT_EQ(clicks, 1);
        cmb.setItemData(2, 42);
        EXPECT_EQ(cmb.ItemData(2), 42);
        // Reading past the end gives empty text, while choosing or removing there raises. With
        // four entries, 4 is the first index outside.
        EXPECT_EQ(cmb.List(9), "");
        EXPECT_EQ(errorOf([&] { cmb.setListIndex(4); }), 380);
        EXPECT_EQ(errorOf([&] { cmb.RemoveItem(4); }), 5);

        cmb.RemoveItem(2);   // the chosen one: none is chosen after
        EXPECT_EQ(cmb.ListIndex(), -1);
        EXPECT_EQ(cmb.ListCount(), 3);
    }

    ComboBox list;
    list.AddItem("Costo");
    // With the default style the text must be one of the entries: a match chooses that entry,
    // anything else raises 383.
    list.setText("Costo");
    EXPECT_EQ(list.ListIndex(), 0);
    EXPECT_EQ(errorOf([&] { list.setText("Lista 2"); }), 383);
}

TEST(ListView, ColumnsAndItems) {
    ListView lv;
    lv.ColumnHeaders().Add(0, "C", "Comercio", 1500);
    lv.ColumnHeaders().Add(0, {}, "Precio");
    lv.ColumnHeaders().Add(2, {}, "Fecha");   // between the two
    ASSERT_EQ(lv.ColumnHeaders().Count(), 3);
    EXPECT_EQ(lv.ColumnHeaders()(2).Text(), "Fecha");
    EXPECT_EQ(lv.ColumnHeaders()("c").Width(), 1500);
    // Position is the place on screen and not the index: column 3 moves to the front and column 1
    // shifts to place 2, yet both are still reached by their old index.
    lv.ColumnHeaders()(3).setPosition(1);
    EXPECT_EQ(lv.ColumnHeaders()(3).Position(), 1);
    EXPECT_EQ(lv.ColumnHeaders()(1).Position(), 2);

    ListItem& it = lv.ListItems().Add(0, "K1", "Super");
    it.setSubItems(1, "01/02/2024");
    it.setSubItems(2, "10,50");
    EXPECT_EQ(lv.ListItems()("k1").SubItems(2), "10,50");
    // Three columns leave sub-items 1 and 2, so 3 is out of range.
    EXPECT_EQ(errorOf([&] { it.SubItems(3); }), 35600);
    // Keys ignore case, so "k1" collides with the existing "K1".
    EXPECT_EQ(errorOf([&] { lv.ListItems().Add(0, "k1"); }), 35602);
    EXPECT_EQ(errorOf([&] { lv.ListItems()("K2"); }), 35601);

    // Inserting a column keeps the items' texts under their titles.
    lv.ColumnHeaders().Add(2, {}, "Lista");
    // Sub-item n belongs to column n + 1. The new column 2 takes sub-item 1, empty, and the date
    // moves on to 2.
    EXPECT_EQ(it.SubItems(2), "01/02/2024");
    EXPECT_EQ(it.SubItems(1), "");

    lv.setCheckBoxes(true);
    int checks = 0;
    QObject::connect(&lv, &ListView::itemCheck, [&](int) { ++checks; });
    it.setChecked(true);
    EXPECT_TRUE(lv.ListItems()(1).Checked());
    EXPECT_EQ(checks, 1);
}
