#include "cmdbar/utilqv.h"
#include "entorno_barra.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

using cmdbar::UtilQv;
using ctl::rgb;

namespace {

// A bar of the default items, `ancho` x `alto` pixels.
struct Barra {
    testsupport::EntornoBarra entorno;
    UtilQv barra;
    Barra(int ancho, int alto) {
        barra.resize(ancho, alto);
        barra.ReadProperties(cmdbar::PropertyBag());
        barra.show();   // later resizes reach the bar at once
    }
};

} // namespace

TEST(UtilQvPainting, ShadeColorMovesEachComponentWithinRange) {
    const struct {
        ctl::VbColor color;
        int delta;
        ctl::VbColor esperado;
    } casos[] = {
        {rgb(52, 52, 52), 28, rgb(80, 80, 80)},
        {rgb(10, 100, 250), 20, rgb(30, 120, 255)},
        {rgb(10, 100, 250), -20, rgb(0, 80, 230)},
        {rgb(0, 0, 0), -6, rgb(0, 0, 0)},
        {rgb(255, 255, 255), 34, rgb(255, 255, 255)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(cmdbar::ShadeColor(c.color, c.delta), c.esperado) << c.color << " " << c.delta;
}

TEST(UtilQvPainting, HorizontalTilesCloseUpAndTakeTheGroupGap) {
    Barra b(900, 65);   // 13500 x 975 twips: a row, no panel
    UtilQv& u = b.barra;
    ASSERT_TRUE(u.horizontalEnUso());
    EXPECT_TRUE(u.panelFill().isNull());
    // ItemHeight 520 (the stored default), TopOffset 10: tiles at top -50.
    const int xs[] = {120, 1080, 2040, 3000, 3960, 4920, 5880};
    const char* tags[] = {"NUEVO", "BORRAR", "REPORTE", "CONSULTAR", "CANCELAR", "GRABAR", "CERRAR"};
    for (int k = 0; k < 7; ++k) {
        const cmdbar::Elemento& e = u.elemento(u.FindItem(QString::fromLatin1(tags[k])));
        EXPECT_EQ(e.pic, QRect(xs[k], -50, 840, 520)) << tags[k];
        EXPECT_EQ(e.text.topLeft(), QPoint(xs[k], -50 + 520 + 10)) << tags[k];
        EXPECT_EQ(e.text.width(), 840);
        EXPECT_GE(e.text.height(), 400);
        EXPECT_EQ(e.bar, QRect(xs[k] - 80, -50, 60, e.text.bottom() + 1 + 50)) << tags[k];
        EXPECT_FALSE(e.barVisible);
    }
    EXPECT_FALSE(u.elemento(u.FindItem(QStringLiteral("PLANILLA"))).picVisible);

    // A hidden item leaves no hole; the group gap falls after GRABAR only.
    u.SetItemVisible(QStringLiteral("BORRAR"), false);
    EXPECT_EQ(u.elemento(u.FindItem(QStringLiteral("REPORTE"))).pic.left(), 1080);
    u.setGroupGap(300);
    u.setGroupBreakAfterTag(QStringLiteral(" grabar "));
    EXPECT_EQ(u.GroupBreakAfterTag(), QStringLiteral("GRABAR"));
    EXPECT_EQ(u.elemento(u.FindItem(QStringLiteral("GRABAR"))).pic.left(), 3960);
    EXPECT_EQ(u.elemento(u.FindItem(QStringLiteral("CERRAR"))).pic.left(), 3960 + 960 + 300);
    u.setGroupBreakAfterTag(QString());
    EXPECT_EQ(u.elemento(u.FindItem(QStringLiteral("CERRAR"))).pic.left(), 3960 + 960);
    u.setGroupGap(-1);
    EXPECT_EQ(u.GroupGap(), 0);
}

TEST(UtilQvPainting, OrientationAndPanelFill) {
    Barra b(100, 100);
    UtilQv& u = b.barra;
    EXPECT_TRUE(u.horizontalEnUso());   // a square bar is a row
    // 975 twips high: no panel; 976 and more: the strip below 975.
    u.resize(900, 65);
    EXPECT_TRUE(u.panelFill().isNull());
    u.resize(900, 66);
    EXPECT_EQ(u.panelFill(), QRect(QPoint(0, 975), QPoint(13499, 989)));
    // A column wider than 1020 twips fills right of 1020.
    u.resize(80, 600);
    EXPECT_FALSE(u.horizontalEnUso());
    EXPECT_EQ(u.panelFill(), QRect(QPoint(1020, 0), QPoint(1199, 8999)));
    u.setHorizontal(true);
    EXPECT_FALSE(u.AutoOrientacion());
    EXPECT_TRUE(u.horizontalEnUso());
}

TEST(UtilQvPainting, VerticalGapShrinksToZeroButNeverBelow) {
    Barra b(60, 400);   // 900 x 6000 twips: a column
    UtilQv& u = b.barra;
    ASSERT_FALSE(u.horizontalEnUso());
    auto tops = [&](const char* a, const char* c) {
        return u.elemento(u.FindItem(QString::fromLatin1(c))).pic.top() -
               u.elemento(u.FindItem(QString::fromLatin1(a))).pic.top();
    };
    // Seven items of 520 in 6000 twips: (6000-60-90-7*520-7*400)/6 < 0 -> gap 0.
    EXPECT_EQ(u.elemento(0).pic.topLeft(), QPoint(120, 90));
    EXPECT_EQ(tops("NUEVO", "BORRAR"), 520 + 400);
    // Two items in the same height: the gap grows but stops at 20.
    for (const char* t : {"REPORTE", "CONSULTAR", "CANCELAR", "GRABAR", "CERRAR"})
        u.SetItemVisible(QString::fromLatin1(t), false);
    EXPECT_EQ(tops("NUEVO", "BORRAR"), 520 + 400 + 20);
    // Two items in a short bar: (1800-60-90-1040-800) < 0 -> 0.
    u.resize(60, 120);
    EXPECT_EQ(tops("NUEVO", "BORRAR"), 520 + 400);
    // Without captions the step is the item height and the gap.
    u.setShowCaptions(false);
    EXPECT_EQ(tops("NUEVO", "BORRAR"), 520);
    EXPECT_FALSE(u.elemento(0).textVisible);
}

TEST(UtilQvPainting, CaptionsAreCleanedAndFitted) {
    Barra b(900, 65);
    UtilQv& u = b.barra;
    EXPECT_EQ(u.FitCaption(0, QStringLiteral("   "), 820), QString());
    EXPECT_EQ(u.FitCaption(0, QStringLiteral(" Dos\r\nlineas "), 100000), QStringLiteral("Dos  lineas"));
    const QString largo = QStringLiteral("Un titulo demasiado largo para la baldosa");
    const QString corto = u.FitCaption(0, largo, 820);
    ASSERT_TRUE(corto.endsWith(QLatin1String("...")));
    EXPECT_TRUE(largo.startsWith(corto.chopped(3)));
    EXPECT_LT(corto.size(), largo.size());
    EXPECT_EQ(u.FitCaption(0, largo, 1), QStringLiteral("..."));
    // Blanks are shown as no-break spaces.
    u.AddItem(QStringLiteral("X"), QStringLiteral("a b"));
    EXPECT_EQ(u.elemento(u.FindItem(QStringLiteral("X"))).caption, QStringLiteral("a\u00A0b"));
}

TEST(UtilQvPainting, TileStatesAndMarks) {
    Barra b(900, 65);
    UtilQv& u = b.barra;
    const ctl::VbColor fondo = u.NormalBackColor();
    // Disabled: darker tile, grey caption and badge text.
    u.SetItemBadge(QStringLiteral("BORRAR"), 3);
    u.SetItemEnabled(QStringLiteral("BORRAR"), false);
    const cmdbar::Elemento& borrar = u.elemento(1);
    EXPECT_EQ(borrar.picBack, cmdbar::ShadeColor(fondo, -6));
    EXPECT_EQ(borrar.textFore, rgb(138, 138, 138));
    EXPECT_EQ(borrar.badgeFore, rgb(120, 120, 120));
    EXPECT_EQ(borrar.badge, QRect(1080 + 840 - 315, -50 + 75, 240, 225));

    // Attention without a count: a dot, no badge; with a count: the badge on the colour.
    u.SetItemAttention(QStringLiteral("NUEVO"), true, qint32(rgb(200, 0, 0)));
    EXPECT_TRUE(u.elemento(0).dotDrawn);
    EXPECT_FALSE(u.elemento(0).badgeVisible);
    EXPECT_EQ(u.elemento(0).dotCx, 840 - 98);
    EXPECT_EQ(u.elemento(0).dotShadow, cmdbar::ShadeColor(fondo, -45));
    u.SetItemBadge(QStringLiteral("NUEVO"), 3);
    u.ClickItem(0);   // repaints the tile
    EXPECT_FALSE(u.elemento(0).dotDrawn);
    EXPECT_TRUE(u.elemento(0).badgeVisible);
    EXPECT_EQ(u.elemento(0).badgeBack, rgb(200, 0, 0));
    EXPECT_EQ(u.elemento(0).badgeText, QStringLiteral("3"));

    // A checkable item draws its box at the right edge of the tile.
    u.AddItem(QStringLiteral("MARCA"), QStringLiteral("Marca"), {}, true);
    const int m = u.FindItem(QStringLiteral("MARCA"));
    EXPECT_TRUE(u.elemento(m).checkDrawn);
    EXPECT_EQ(u.elemento(m).checkX0, 840 - 244);
    EXPECT_FALSE(u.elemento(m).checkChecked);
    u.ClickItem(m);
    EXPECT_TRUE(u.elemento(m).checkChecked);

    // Style 5 darkens the active tile.
    u.ApplyColorStyle(5);
    u.ClickItem(u.FindItem(QStringLiteral("GRABAR")));
    EXPECT_EQ(u.elemento(u.FindItem(QStringLiteral("GRABAR"))).picBack, cmdbar::ShadeColor(rgb(122, 122, 122), -20));

    // A tag without a base picture or icon file: caption 2 points larger,
    // and the design picture of its own position (none beyond the 19th).
    u.AddItem(QStringLiteral("caus"), QStringLiteral("Causa"));
    const int c = u.FindItem(QStringLiteral("CAUS"));
    EXPECT_EQ(u.elemento(c).textFontSize, u.elemento(0).textFontSize + 2);
    EXPECT_EQ(u.elemento(c).picture, -1);
    u.ClearItems();
    u.AddItem(QStringLiteral("GRABAR"), QStringLiteral("Grabar"));
    u.AddItem(QStringLiteral("Caus"), QStringLiteral("Causa"));
    EXPECT_EQ(u.elemento(0).picture, 6);
    EXPECT_EQ(u.elemento(1).picture, 1);
}

TEST(UtilQvPainting, RenderedTilesStandWhereTheLayoutPutsThem) {
    Barra b(600, 72);   // 9000 x 1080 twips: a row with the panel strip below 975
    UtilQv& u = b.barra;
    u.SetItemEnabled(QStringLiteral("REPORTE"), false);
    const QImage img = u.grab().toImage();
    ASSERT_EQ(img.size(), QSize(600, 72));
    const QColor fondo = ctl::toQColor(u.NormalBackColor());
    const QColor panel = ctl::toQColor(cmdbar::ShadeColor(u.NormalBackColor(), 28));

    auto distintos = [&](const QRect& r, const QColor& c) {
        int n = 0;
        for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
            for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
                if (img.pixelColor(x, y) != c)
                    ++n;
        return n;
    };
    auto px = [](const QRect& tw) { return QRect(tw.left() / 15, tw.top() / 15, tw.width() / 15, tw.height() / 15); };

    for (int k = 0; k < 7; ++k) {
        const cmdbar::Elemento& e = u.elemento(k < 4 ? k : k + 1);
        const QRect tile = px(e.pic);
        EXPECT_EQ(tile, QRect(8 + 64 * k, -3, 56, 34)) << k;
        // Each tile holds its picture; the strip between two tiles is bare.
        const QColor back = ctl::toQColor(e.picBack);
        EXPECT_GT(distintos(tile.adjusted(4, 4, -4, -4), back), 20) << k;
        EXPECT_EQ(distintos(QRect(tile.right() + 2, 0, 4, 30), fondo), 0) << k;
        // The caption is written under the tile.
        EXPECT_GT(distintos(px(e.text).intersected(QRect(0, 0, 600, 65)), back), 5) << k;
    }
    // The disabled tile is darker than the bar.
    EXPECT_EQ(img.pixelColor(8 + 64 * 2 + 1, 1), ctl::toQColor(u.elemento(2).picBack));
    EXPECT_NE(ctl::toQColor(u.elemento(2).picBack), fondo);
    // The panel strip below 975 twips (65 px), right of the last tile.
    EXPECT_EQ(distintos(QRect(470, 66, 120, 5), panel), 0);
    EXPECT_EQ(img.pixelColor(595, 10), fondo);
}
