/*
 * Covers the life of a bar's items: loading the default sets, adding and updating by tag, and
 * raising signals from keys, clicks and real mouse events. Items live in a slot table, with one
 * painted element per slot, and callers reach them by tag through FindItem or by index. Keys go
 * through KeyAnalisis and raise only a click, while ClickItem also changes the check and the
 * active item. Most tests start from BarraCargada, because a bar that has not read its properties
 * holds no items yet.
 */
#include "cmdbar/utilqv.h"
#include "entorno_barra.h"
#include "platform/controls/keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>


#include <gtest/gtest.h>

using cmdbar::UtilQv;

namespace {

// A bar as a window loads it: created, then read from an empty store.
struct BarraCargada {
    // Declared before the bar so that the bar is built after the surroundings are in place and
    // destroyed before they are put back.
    testsupport::EntornoBarra entorno;
    UtilQv barra;
    BarraCargada() {
        barra.resize(800, 70);
        barra.ReadProperties(cmdbar::PropertyBag());
    }
};

// Tags in slot order, so comparing the list checks the order as well as the visibility.
QStringList visibles(const UtilQv& b) {
    QStringList out;
    for (int i = 0; i < b.ItemCount(); ++i)
        if (b.item(i).IsVisible)
            out << b.item(i).Tag;
    return out;
}

// The tags of the click signals a bar raises.
struct Clics {
    QStringList tags;
    // The lambda keeps a pointer to this object and the connection is never undone, so a Clics
    // must not be copied or moved, nor the bar raise a click once it is gone.
    explicit Clics(UtilQv& b) {
        QObject::connect(&b, &UtilQv::click, [this](const QString& t) { tags << t; });
    }
    void clear() { tags.clear(); }
    bool isEmpty() const { return tags.isEmpty(); }
};
QStringList clics(const Clics& c) { return c.tags; }

} // namespace

// Loading creates all nineteen items but leaves twelve hidden, and windows turn on the ones they
// need.
TEST(UtilQvItems, LoadedBarShowsSevenOfTheNineteenDefaultItems) {
    BarraCargada b;
    EXPECT_EQ(b.barra.ItemCount(), 19);
    // The highest index, not a count: nineteen slots run from 0 to 18.
    EXPECT_EQ(b.barra.SlotUpper(), 18);
    EXPECT_EQ(visibles(b.barra), (QStringList{"NUEVO", "BORRAR", "REPORTE", "CONSULTAR", "CANCELAR", "GRABAR", "CERRAR"}));
    EXPECT_FALSE(b.barra.ItemVisible(QStringLiteral("planilla")));
    // The tag, not the caption, identifies an item; here the two differ.
    EXPECT_EQ(b.barra.item(11).Tag, QStringLiteral("CAJERO"));
    EXPECT_EQ(b.barra.item(11).Caption, QStringLiteral("Caja"));
    EXPECT_EQ(b.barra.item(5).ToolTip, QStringLiteral("Cancelar edicion en curso"));
    EXPECT_EQ(b.barra.ActiveIndex(), -1);
}

// Adding a tag that exists, whatever its case or outer blanks, rewrites that item and creates
// none. The update shows the item again and removes its check, but leaves it disabled if it was.
TEST(UtilQvItems, AddItemUpdatesTheItemOfTheSameTag) {
    BarraCargada b;
    Clics spy(b.barra);
    // Every state is moved off its default first, otherwise the checks below could not tell a
    // reset value from an untouched one.
    b.barra.SetItemEnabled(QStringLiteral("GRABAR"), false);
    b.barra.SetItemVisible(QStringLiteral("GRABAR"), false);
    b.barra.SetItemCheckable(QStringLiteral("GRABAR"), true);
    b.barra.SetItemChecked(QStringLiteral("GRABAR"), true);

    EXPECT_TRUE(b.barra.AddItem(QStringLiteral("  grabar "), QStringLiteral(" Guardar"), QStringLiteral("  ")));
    EXPECT_EQ(b.barra.ItemCount(), 19);
    const int i = b.barra.FindItem(QStringLiteral("GRABAR"));
    EXPECT_EQ(b.barra.item(i).Tag, QStringLiteral("grabar"));
    EXPECT_EQ(b.barra.item(i).Caption, QStringLiteral(" Guardar"));   // untrimmed
    EXPECT_EQ(b.barra.item(i).ToolTip, QStringLiteral(" Guardar"));   // blank tool tip: the caption
    EXPECT_TRUE(b.barra.item(i).IsVisible);
    EXPECT_FALSE(b.barra.item(i).IsEnabled);   // an update keeps the enabled state
    EXPECT_FALSE(b.barra.ItemCheckable(QStringLiteral("GRABAR")));
    EXPECT_FALSE(b.barra.ItemChecked(QStringLiteral("GRABAR")));

    b.barra.SetItemEnabled(QStringLiteral("Grabar"), true);
    int f2 = ctl::key::F2;
    b.barra.KeyAnalisis(f2);
    // The signal says "GRABAR" although the tag is now stored as "grabar", so a window can compare
    // with the upper-case name.
    EXPECT_EQ(clics(spy), QStringList{"GRABAR"});
    EXPECT_EQ(f2, ctl::key::F2);

    // A tag of blanks is refused and the table stays as it was.
    EXPECT_FALSE(b.barra.AddItem(QStringLiteral("   "), QStringLiteral("Nada")));
    EXPECT_EQ(b.barra.ItemCount(), 19);
}

TEST(UtilQvItems, BadgesAndAttention) {
    BarraCargada b;
    const QString nuevo = QStringLiteral("NUEVO");
    const int i = b.barra.FindItem(nuevo);
    b.barra.SetItemBadge(nuevo, -5);
    // Negative counts are stored as 0, and a count of 0 hides the badge.
    EXPECT_EQ(b.barra.item(i).BadgeCount, 0);
    EXPECT_FALSE(b.barra.elemento(i).badgeVisible);
    const struct {
        int cuenta;
        const char* texto;
    } casos[] = {{150, "99+"}, {100, "99+"}, {99, "99"}, {1, "1"}};
    // Two digits are the limit: 99 is written as it is, 100 already becomes "99+".
    for (const auto& c : casos) {
        b.barra.SetItemBadge(nuevo, c.cuenta);
        b.barra.SetItemEnabled(nuevo, false);   // a repaint writes the text
        b.barra.SetItemEnabled(nuevo, true);
        EXPECT_TRUE(b.barra.elemento(i).badgeVisible) << c.cuenta;
        EXPECT_EQ(b.barra.elemento(i).badgeText, QString::fromLatin1(c.texto)) << c.cuenta;
    }

    b.barra.SetItemAttention(nuevo, true, qint32(ctl::rgb(1, 2, 3)));
    b.barra.SetItemAviso(nuevo, false);
    b.barra.SetItemAttention(nuevo, true);   // colour omitted: kept
    EXPECT_EQ(b.barra.item(i).AttentionColor, ctl::rgb(1, 2, 3));
    // ItemAviso reads the flag that SetItemAttention has just set, so the two names share one
    // state. The colour also outlived switching it off.
    EXPECT_TRUE(b.barra.ItemAviso(nuevo));
    EXPECT_FALSE(b.barra.ItemAttention(QStringLiteral("NOEXISTE")));
}

TEST(UtilQvItems, FunctionKeysRaiseClickForUsableItems) {
    BarraCargada b;
    Clics spy(b.barra);
    // PLANILLA is hidden by default, and a key raises nothing for a hidden item, so F6 needs it
    // shown.
    b.barra.SetItemVisible(QStringLiteral("PLANILLA"), true);
    b.barra.SetItemEnabled(QStringLiteral("BORRAR"), false);
    // Each key stands for a fixed tag and not for a position, so reordering the items leaves the
    // keys alone. Keys without a usable item are ignored silently.
    const struct {
        int tecla;
        const char* tag;   // "" = nothing
    } casos[] = {
        {ctl::key::Escape, "CANCELAR"}, {ctl::key::F2, "GRABAR"},  {ctl::key::F3, "NUEVO"},
        {ctl::key::F4, "REPORTE"},      {ctl::key::F5, "CONSULTAR"}, {ctl::key::F6, "PLANILLA"},
        {ctl::key::F10, ""},            {ctl::key::F7, ""},        {ctl::key::Return, ""},
    };
    for (const auto& c : casos) {
        spy.clear();
        b.barra.KeyAnalisis(c.tecla);
        EXPECT_EQ(clics(spy), *c.tag ? QStringList{QString::fromLatin1(c.tag)} : QStringList{}) << c.tecla;
    }

    // Qt key events of the window map to the same codes.
    spy.clear();
    const QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier), f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier),
        esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    for (const QKeyEvent* e : {&f5, &f10, &esc})
        b.barra.KeyAnalisis(e);
    // Three events but two clicks: F10 raises nothing on this path either.
    EXPECT_EQ(clics(spy), (QStringList{"CONSULTAR", "CANCELAR"}));

    // Esc falls back to CERRAR when CANCELAR is not usable, and to nothing.
    b.barra.SetItemVisible(QStringLiteral("CANCELAR"), false);
    spy.clear();
    b.barra.KeyAnalisis(ctl::key::Escape);
    EXPECT_EQ(clics(spy), QStringList{"CERRAR"});
    b.barra.SetItemEnabled(QStringLiteral("CERRAR"), false);
    spy.clear();
    b.barra.KeyAnalisis(ctl::key::Escape);
    EXPECT_TRUE(spy.isEmpty());

    // Keys work on a disabled bar; the mouse does not.
    b.barra.setEnabled(false);
    spy.clear();
    b.barra.KeyAnalisis(ctl::key::F3);
    b.barra.ClickItem(b.barra.FindItem(QStringLiteral("NUEVO")));
    EXPECT_EQ(clics(spy), QStringList{"NUEVO"});
    // Several keys have raised clicks by now, yet no item is active: only the mouse path
    // activates.
    EXPECT_EQ(b.barra.ActiveIndex(), -1);
}

// For a checkable item CheckClick comes first, with the new state, and click follows. A handler of
// click can therefore rely on the check being already changed.
TEST(UtilQvItems, MouseActivationChecksAndActivates) {
    BarraCargada b;
    QStringList orden;
    QObject::connect(&b.barra, &UtilQv::CheckClick, [&](const QString& t, bool c) {
        orden << QStringLiteral("CheckClick %1 %2").arg(t, c ? QStringLiteral("true") : QStringLiteral("false"));
    });
    QObject::connect(&b.barra, &UtilQv::click, [&](const QString& t) { orden << QStringLiteral("click ") + t; });

    b.barra.SetItemVisible(QStringLiteral("IMPRESORA"), true);
    const int imp = b.barra.FindItem(QStringLiteral("IMPRESORA"));
    b.barra.ClickItem(imp);
    // The second click unchecks: the state flips each time, it is not just set.
    b.barra.ClickItem(imp);
    EXPECT_EQ(orden, (QStringList{"CheckClick IMPRESORA true", "click IMPRESORA", "CheckClick IMPRESORA false",
                                  "click IMPRESORA"}));
    // A checkable item is never painted as the active one.
    EXPECT_EQ(b.barra.ActiveIndex(), imp);
    // The item is active by index but keeps the ordinary white caption; the active tile below uses
    // 250, 250, 250.
    EXPECT_EQ(b.barra.elemento(imp).textFore, ctl::rgb(255, 255, 255));

    // Hidden and disabled items raise nothing and keep the active item.
    orden.clear();
    b.barra.SetItemEnabled(QStringLiteral("NUEVO"), false);
    b.barra.ClickItem(b.barra.FindItem(QStringLiteral("NUEVO")));
    b.barra.ClickItem(b.barra.FindItem(QStringLiteral("PLANILLA")));
    EXPECT_TRUE(orden.isEmpty());
    EXPECT_EQ(b.barra.ActiveIndex(), imp);

    // A plain item becomes the active one and is painted so.
    const int grabar = b.barra.FindItem(QStringLiteral("GRABAR"));
    b.barra.ClickItem(grabar);
    EXPECT_EQ(orden, QStringList{"click GRABAR"});
    EXPECT_EQ(b.barra.ActiveIndex(), grabar);
    EXPECT_EQ(b.barra.elemento(grabar).textFore, ctl::rgb(250, 250, 250));

    // COMPARTIR's check lives in the bar, not in its slot.
    UtilQv otra;
    otra.ClearItems();
    // The table was just emptied, so no slot has this tag and the call leaves the bar's own flag
    // false.
    otra.SetItemCheckable(QStringLiteral("COMPARTIR"), true);
    EXPECT_FALSE(otra.CompartirCheckable());
    otra.setCompartirCheckable(true);
    EXPECT_TRUE(otra.CompartirCheckable());
}

// When an item does not fit, the upper index goes from n to 2n + 1: the 20th item takes it from 18
// to 37, and the 39th from 37 to 75. Tables only grow when full, so 38 items still fit under 37.
TEST(UtilQvItems, SlotTableGrowsByDoublingPlusOne) {
    testsupport::EntornoBarra entorno;
    UtilQv barra;
    EXPECT_EQ(barra.SlotUpper(), 18);
    const struct {
        int items;
        int cota;
    } casos[] = {{19, 18}, {20, 37}, {38, 37}, {39, 75}};
    // Kept outside the loop: each row adds only the items missing to reach its total.
    int hechos = 0;
    for (const auto& c : casos) {
        for (; hechos < c.items; ++hechos)
            ASSERT_TRUE(barra.AddItem(QStringLiteral("T%1").arg(hechos), QStringLiteral("Item %1").arg(hechos)));
        EXPECT_EQ(barra.SlotUpper(), c.cota) << c.items;
        EXPECT_EQ(barra.ItemCount(), c.items);
    }
    EXPECT_EQ(barra.elemento(74).picVisible, false);   // elements exist for every slot
    EXPECT_EQ(barra.ElementUpper(), 75);
}

// The report set writes its captions over the first five frames, and the next LoadDefaultItems
// restores the tags but still shows those five. The sixth, "Cancelar", is already a default
// caption. A second load brings back "Nuevo" and "Planilla", so tags and captions can disagree
// between the two loads.
TEST(UtilQvItems, ReportSetLeavesItsCaptionsInTheFrames) {
    testsupport::EntornoBarra entorno;
    UtilQv barra;
    barra.LoadDefaultItemsReportes();
    EXPECT_EQ(barra.ItemCount(), 5);
    EXPECT_EQ(barra.elemento(0).picture, 15);
    barra.LoadDefaultItems();
    QStringList captions;
    for (int i = 0; i < 6; ++i)
        captions << barra.item(i).Caption;
    EXPECT_EQ(captions, (QStringList{"Pantalla", "Impresora", "Consultar", "Compartir", "Cerrar", "Cancelar"}));
    EXPECT_EQ(barra.item(0).Tag, QStringLiteral("NUEVO"));
    barra.LoadDefaultItems();
    EXPECT_EQ(barra.item(0).Caption, QStringLiteral("Nuevo"));
    EXPECT_EQ(barra.item(4).Caption, QStringLiteral("Planilla"));
}

TEST(UtilQvItems, SampleAndArticleWindowSets) {
    testsupport::EntornoBarra entorno;
    UtilQv barra;
    Clics spy(barra);
    barra.LoadVSCodeSample();
    // Clicks by index in slot order, so the list also proves the order of the sample.
    for (int i = 0; i < barra.ItemCount(); ++i)
        barra.ClickItem(i);
    EXPECT_EQ(clics(spy), (QStringList{"FILES", "SEARCH", "GIT", "RUN", "EXT", "AI"}));

    // The article window's bar.
    barra.ClearItems();
    barra.AddItem(QStringLiteral("CONSULTAR"), QStringLiteral("Consultar"), QStringLiteral("F5 Consultar"));
    barra.AddItem(QStringLiteral("CANCELAR"), QStringLiteral("Cancelar"), QStringLiteral("ESC Cancelar"));
    barra.AddItem(QStringLiteral("GRABAR"), QStringLiteral("Grabar"), QStringLiteral("F2 Grabar"));
    EXPECT_EQ(barra.ItemCount(), 3);
    EXPECT_EQ(barra.item(1).ToolTip, QStringLiteral("ESC Cancelar"));
    // The picture follows the tag and not the position: CANCELAR is in slot 1 here and still gets
    // picture 5.
    EXPECT_EQ(barra.elemento(1).picture, 5);   // CANCELAR's base picture
    EXPECT_FALSE(barra.SetItemIcon(QStringLiteral("GRABAR"), QStringLiteral("x.png")));
}

TEST(UtilQvItems, MouseOverAndClickOnTheTiles) {
    BarraCargada b;
    b.barra.show();
    Clics spy(b.barra);
    // Sends the event straight to the bar, with p in pixels. On a release the set of buttons still
    // held is empty, as Qt reports it.
    auto raton = [&](QEvent::Type tipo, const QPoint& p) {
        QMouseEvent e(tipo, QPointF(p), b.barra.mapToGlobal(QPointF(p)), Qt::LeftButton,
                      tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&b.barra, &e);
    };
    const int grabar = b.barra.FindItem(QStringLiteral("GRABAR"));
    const QRect tile = b.barra.elemento(grabar).pic;
    // The layout is in twips and mouse positions in pixels, hence the division by 15.
    const QPoint centro(tile.center().x() / 15, tile.center().y() / 15);
    raton(QEvent::MouseMove, centro);
    EXPECT_EQ(b.barra.HoverIndex(), grabar);
    EXPECT_EQ(b.barra.cursor().shape(), Qt::PointingHandCursor);
    // The caption under the tile belongs to the same item.
    const QPoint titulo(centro.x(), b.barra.elemento(grabar).text.center().y() / 15);
    raton(QEvent::MouseButtonPress, titulo);
    raton(QEvent::MouseButtonRelease, titulo);
    EXPECT_EQ(clics(spy), QStringList{"GRABAR"});
    // The bar's own surface clears the hover; a press and release apart click nothing.
    raton(QEvent::MouseMove, QPoint(b.barra.width() - 2, 2));
    EXPECT_EQ(b.barra.HoverIndex(), -1);
    EXPECT_NE(b.barra.cursor().shape(), Qt::PointingHandCursor);
    raton(QEvent::MouseButtonPress, centro);
    raton(QEvent::MouseButtonRelease, QPoint(b.barra.width() - 2, 2));
    // Still the one click made on the caption. A press on the tile counts only if the release
    // lands on the same item.
    EXPECT_EQ(clics(spy), QStringList{"GRABAR"});
}
