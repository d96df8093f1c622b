// Layout and painting of the command bar: where each tile and its caption,
// badge, bar and icon surface go, in which colours, and how they are drawn.
#include "cmdbar/estilos.h"
#include "cmdbar/utilqv.h"

#include "platform/controls/units.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace cmdbar {

namespace {

// The tile's width: the design width of the first tile.
constexpr int AnchoTile = 840;
// The caption labels' design font size (points) and alignment (centred).
constexpr double TamanoTitulo = 8;

// Position and size are converted separately, so a tile keeps the same pixel size wherever it
// stands.
QRect px(const QRect& tw) {
    return QRect(QPoint(ctl::toPixels(tw.left()), ctl::toPixels(tw.top())),
                 QSize(ctl::toPixels(tw.width()), ctl::toPixels(tw.height())));
}
QColor qc(VbColor c) { return ctl::toQColor(c); }
// Keeps the fraction of a pixel, which px drops; the check mark and the dot need it for their
// small offsets.
double tp(double twips) { return twips / ctl::TwipsPerPixel; }

} // namespace

// Shifts red, green and blue by the same delta, red being the low byte of the colour. Each channel
// is clamped to 0..255, so a step past the end saturates instead of spilling into the next
// channel: rgb(52, 52, 52) with 28 gives rgb(80, 80, 80), and with -60 gives black.
VbColor ShadeColor(VbColor c, int delta) {
    const qint64 v = qint64(c);
    auto comp = [&](qint64 x) { return std::clamp<qint64>(x + delta, 0, 255); };
    const qint64 r = comp(v % 256), g = comp((v / 256) & 0xFF), b = comp((v / 65536) & 0xFF);
    return ctl::rgb(int(r), int(g), int(b));
}

int UtilQv::anchoTwips() const { return ctl::toTwips(width()); }
int UtilQv::altoTwips() const { return ctl::toTwips(height()); }

// Prepares the slots 0..upper; a negative upper stands for 18. The slot count does not shrink
// here: a smaller upper returns at once, while an equal one goes on and resets the flags.
void UtilQv::LoadItemElements(int upper) {
    if (upper < 0)
        upper = 18;
    if (upper < elementUpper_)
        return;
    if (int(elems_.size()) < upper + 1)
        elems_.resize(size_t(upper) + 1);
    for (int i = 0; i <= upper; ++i) {
        Elemento& e = elems_[size_t(i)];
        // Everything starts hidden; a later LayoutBar shows the parts again for the items that are
        // visible.
        e.picVisible = false;
        e.barVisible = false;
        e.textVisible = false;
        e.badgeVisible = false;
        e.badgeOpaque = true;
        e.iconVisible = false;
        // A picture already assigned is kept, so a repeated call does not undo a change of
        // picture.
        if (i <= 18 && e.picture < 0 && !basePicturesLoaded_)
            e.picture = i;   // the design picture of its position
    }
    if (captionFontSize_ <= 0)
        captionFontSize_ = TamanoTitulo;
    if (captionAlignment_ == 0)
        captionAlignment_ = 2;   // centred
    elementUpper_ = upper;
}

void UtilQv::ApplyCaptionFont() { captionFont_ = FuenteTitulos(); }

// LayoutBar shares the free height among these items, so hidden ones must not be counted.
int UtilQv::CountVisibleItems() const {
    int n = 0;
    for (int i = 0; i < itemCount_; ++i)
        if (items_[size_t(i)].IsVisible)
            ++n;
    return n;
}

// True for an icon file of the item's own or for a tag that has a base picture. PaintItem gives
// items with neither a larger, centred caption.
bool UtilQv::ItemHasIcon(int i) const {
    if (i < 0 || i >= itemCount_)
        return false;
    return items_[size_t(i)].HasIconFile || BaseIconIndex(items_[size_t(i)].Tag) >= 0;
}

// Computes all positions in twips and then fills each slot through PaintItem and PlaceItemParts.
// Inside a batch update it only notes that a layout is due, so a run of property changes does not
// lay out the bar each time.
void UtilQv::LayoutBar() {
    if (updateDepth_ >= 1) {
        layoutPending_ = true;
        return;
    }
    update();
    const int w = anchoTwips(), h = altoTwips();
    const int tileW = AnchoTile;
    const int tileH = itemHeight_ > 0 ? int(itemHeight_) : 480;
    // With automatic orientation the longer side decides, and a square bar counts as horizontal;
    // otherwise the assigned direction holds.
    const bool horiz = autoOrientacion_ ? w >= h : horizontal_;
    horizontalEnUso_ = horiz;

    // The panel is the area beyond the strip of tiles: below 975 twips in a horizontal bar, right
    // of 1020 in a vertical one. The corners end at w - 1 and h - 1 because QRect includes its
    // corner points. A bar no larger than the strip has a null panel, which paintEvent skips.
    panel_ = {};
    if (horiz && h > 975)
        panel_ = QRect(QPoint(0, 975), QPoint(w - 1, h - 1));
    else if (!horiz && w > 1020)
        panel_ = QRect(QPoint(1020, 0), QPoint(w - 1, h - 1));

    double x = 120, y = topOffset_ + 80;
    const double top = topOffset_ - 60;
    double extra = itemGap_;
    // Below each tile of a vertical bar with captions, 400 twips are kept for the caption plus a
    // gap of 20. When the items do not fit, the gap shrinks to what is left, down to 0. Ten items
    // of 520 in a height of 9500 with a top offset of 10 leave 9500 - 60 - 90 - 5200 - 4000 = 150,
    // shared by nine gaps: about 16.7 twips each.
    if (!horiz && showCaptions_) {
        const int n = CountVisibleItems();
        float gap = 20;
        // A single item has no gap to share, and the division by n - 1 needs at least two.
        if (n > 1) {
            const float g = (float(h) - 60 - (topOffset_ + 80) - float(n) * float(tileH) - float(n) * 400) / float(n - 1);
            if (g < 20)
                gap = g;
            if (gap < 0)
                gap = 0;
        }
        extra = 400 + gap + itemGap_;
    }
    const QString breakTag = groupBreakAfterTag_.trimmed().toUpper();

    // The loop runs over the slots, not the items, so that slots beyond the last item are hidden
    // too. A hidden item leaves before x or y advances and therefore takes no room.
    for (int i = 0; i <= elementUpper_; ++i) {
        Elemento& e = elems_[size_t(i)];
        if (i >= itemCount_ || !items_[size_t(i)].IsVisible) {
            e.picVisible = e.barVisible = e.textVisible = e.badgeVisible = e.iconVisible = false;
            e.checkDrawn = e.dotDrawn = false;
            continue;
        }
        const QPoint at = horiz ? QPoint(int(x), int(top)) : QPoint(120, int(y));
        e.pic = QRect(at, QSize(tileW, tileH));
        e.bar = QRect(at, QSize(60, tileH));
        // PaintItem goes first: PlaceItemParts measures the caption with the font size set there
        // and gives the marks the tile colour chosen there. Both need the tile rectangle assigned
        // just above.
        PaintItem(i);
        PlaceItemParts(i);
        if (horiz)
            x += tileW + 120 + itemGap_;
        else
            y += tileH + extra;
        // The additional gap follows the item with the break tag. If that item is hidden the loop
        // has already moved on, and no group gap is added.
        if (groupGap_ > 0 && !breakTag.isEmpty() && items_[size_t(i)].Tag.toUpper() == breakTag) {
            if (horiz)
                x += groupGap_;
            else
                y += groupGap_;
        }
    }
}

// Refreshes one item at the place the last LayoutBar gave it. A change that shows or hides an item
// moves its neighbours and needs LayoutBar instead.
void UtilQv::RepaintItem(int i) {
    if (i < 0 || i >= itemCount_ || !items_[size_t(i)].IsVisible)
        return;
    PaintItem(i);
    PlaceItemParts(i);
    update();
}

// Sets the colours, texts, fonts and flags of a slot from its item; nothing reaches the screen
// before paintEvent. The index must be valid, as the callers check it.
void UtilQv::PaintItem(int i) {
    const BarItem& it = items_[size_t(i)];
    Elemento& e = elems_[size_t(i)];
    bool active = i == activeIndex_;
    const bool checkable = ItemCheckableAt(i);
    // A checkable item shows its state with the check mark, so it is not drawn as the active one.
    if (checkable)
        active = false;
    const bool enabled = it.IsEnabled && barEnabled_;

    VbColor back = normalBackColor_;
    // Only style 5 darkens the active tile. The disabled shade is chosen afterwards and so wins
    // over the active one.
    if (styleNumber_ == 5 && active)
        back = ShadeColor(normalBackColor_, -20);
    if (!enabled)
        back = ShadeColor(normalBackColor_, -6);

    e.picBack = back;
    e.checkDrawn = e.dotDrawn = false;   // the tile's drawing is cleared with its colour
    e.barBack = activeBarColor_;
    // Each refresh of the item switches its bar off, so whoever shows the bar must do it after the
    // layout.
    e.barVisible = false;
    e.toolTip = it.ToolTip;

    e.textBack = back;
    e.textFontSize = captionFontSize_;
    e.textCentred = captionAlignment_ == 2;
    e.textFore = !enabled ? ctl::rgb(138, 138, 138) : active ? ctl::rgb(250, 250, 250) : ctl::rgb(255, 255, 255);
    // Without a picture the caption stands alone: two points larger, 10 instead of 8, and centred
    // whatever the alignment.
    if (!ItemHasIcon(i)) {
        e.textFontSize = captionFontSize_ + 2;
        e.textCentred = true;
    }

    // Counts from 100 up are shortened: 99 shows "99" and 100 shows "99+". Zero or a negative
    // count gives an empty text.
    e.badgeText = it.BadgeCount >= 100 ? QStringLiteral("99+")
                  : it.BadgeCount < 1  ? QString()
                                       : QString::number(it.BadgeCount);
    if (it.HasAttention && it.BadgeCount > 0) {
        e.badgeOpaque = true;
        e.badgeBack = it.AttentionColor;
        e.badge.setSize(QSize(240, 225));
    } else if (it.HasAttention) {
        e.badgeOpaque = false;
        e.badgeText = QString(QChar(0x2022));   // the bullet
        e.badgeFore = it.AttentionColor;
        e.badgeFont = QStringLiteral("Arial");
        e.badgeBold = true;
        e.badgeFontSize = 16;
        e.badge.setSize(QSize(210, 210));
    } else {
        e.badgeOpaque = true;
        e.badgeBack = ctl::rgb(0, 120, 215);
        e.badgeFont = QStringLiteral("MS Sans Serif");
        e.badgeBold = false;
        e.badgeFontSize = 8.25;
        e.badge.setSize(QSize(240, 225));
    }

    e.picVisible = it.IsVisible;
    e.picEnabled = enabled;
    e.badgeEnabled = enabled;
    e.badgeFore = enabled ? ctl::rgb(255, 255, 255) : ctl::rgb(120, 120, 120);
    e.iconBack = back;
    e.iconEnabled = enabled;
    // The icon surface is for items with their own icon file; a base picture is painted straight
    // on the tile.
    e.iconVisible = it.IsVisible && it.HasIconFile;
}

// Returns the caption cut to maxWidth twips. A text that fits is returned whole; otherwise
// characters are dropped from the end until the rest plus "..." fits. If not even one character
// fits, the result is "..." alone, which may itself be wider than maxWidth.
QString UtilQv::FitCaption(int i, const QString& caption, double maxWidth) const {
    QString clean = caption.trimmed();
    // The label is drawn on a single line, so line breaks become spaces before measuring.
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (clean.isEmpty())
        return {};
    QFont f(captionFont_);
    // Measures with the slot's own font size, since captions without a picture are larger; an
    // index outside the slots falls back to the common size.
    f.setPointSizeF(i >= 0 && i < int(elems_.size()) && elems_[size_t(i)].textFontSize > 0
                        ? elems_[size_t(i)].textFontSize
                        : captionFontSize_);
    const QFontMetricsF fm(f);
    auto ancho = [&](const QString& s) { return fm.horizontalAdvance(s) * ctl::TwipsPerPixel; };
    if (ancho(clean) <= maxWidth)
        return clean;
    for (qsizetype n = clean.size(); n >= 1; --n) {
        const QString candidate = clean.left(n) + QStringLiteral("...");
        if (ancho(candidate) <= maxWidth)
            return candidate;
    }
    return QStringLiteral("...");
}

// Derives the caption, bar, badge and icon rectangles from the tile's, then renews the marks.
// PaintItem must have run for the slot.
void UtilQv::PlaceItemParts(int i) {
    const BarItem& it = items_[size_t(i)];
    Elemento& e = elems_[size_t(i)];
    const int T = e.pic.top(), L = e.pic.left(), W = e.pic.width(), H = e.pic.height();

    QFont f(captionFont_);
    f.setPointSizeF(e.textFontSize > 0 ? e.textFontSize : captionFontSize_);
    const int hAg = int(QFontMetricsF(f).height() * ctl::TwipsPerPixel);
    // The minimum of 400 matches the caption room LayoutBar reserves in a vertical bar; a taller
    // font makes the label higher than that.
    e.text = QRect(L, T + H + 10, W, std::max(hAg + 45, 400));
    QString shown = FitCaption(i, it.Caption, e.text.width() - 20);
    // Non-breaking spaces leave the caption no place to wrap.
    shown.replace(QLatin1Char(' '), QChar(0xA0));
    e.caption = shown;
    e.textVisible = showCaptions_;

    // The bar stands left of the tile, 60 wide with 20 twips of space, and reaches down to the
    // caption's end. A tile of 520 with a label of 400 gives a height of 520 + 10 + 400 = 930.
    e.bar = QRect(L - 80, T, 60, e.text.top() + e.text.height() - T);

    if (it.BadgeCount <= 0 && it.HasAttention)
        e.badge = QRect(L + W - 210, T + 60, 180, 180);
    else
        e.badge = QRect(L + W - 315, T + 75, 240, 225);
    e.badgeVisible = it.BadgeCount > 0;

    e.icon = QRect(L, T, W, H);
    if (it.HasIconFile)
        DrawItemIcon(i);
    // The marks come last because they are measured on the icon rectangle when the item has an
    // icon file.
    DrawCheckBox(i, e.picBack);
    DrawAttentionDot(i, e.picBack);
}

// Records where and how the check box is to be painted; pintaMarcas does the drawing. On a surface
// 840 wide the box starts at 596 and, being 230 wide, ends 14 twips before the edge. The limit of
// 0 keeps it from starting outside a narrow surface.
void UtilQv::DrawCheckBox(int i, VbColor back) {
    Elemento& e = elems_[size_t(i)];
    e.checkDrawn = false;
    if (!ItemCheckableAt(i))
        return;
    e.checkOnIcon = items_[size_t(i)].HasIconFile;
    const int inner = e.checkOnIcon ? e.icon.width() : e.pic.width();
    e.checkX0 = std::max(inner - 244, 0);
    e.checkBack = back;
    e.checkChecked = ItemCheckedAt(i);
    e.checkDrawn = true;
}

// Records the attention dot, used when there is no count to show; with a count the badge carries
// the attention colour. On a width of 840 the centre is at 742. The minimum of 70 equals the
// radius, so the dot does not cross the left edge.
void UtilQv::DrawAttentionDot(int i, VbColor back) {
    Elemento& e = elems_[size_t(i)];
    const BarItem& it = items_[size_t(i)];
    e.dotDrawn = false;
    if (!it.HasAttention || it.BadgeCount >= 1)
        return;
    e.dotOnIcon = it.HasIconFile;
    const int inner = e.dotOnIcon ? e.icon.width() : e.pic.width();
    e.dotCx = std::max(inner - 98, 70);
    e.dotColor = it.AttentionColor;
    e.dotShadow = ShadeColor(back, -45);
    e.dotDrawn = true;
}

// Returns the slot under a point in pixels, or -1. The slots are kept in twips, so their
// rectangles go through the same conversion as in paintEvent. Disabled items are found as well.
int UtilQv::slotEn(const QPoint& p) const {
    // The elements on top are found first: the later slots, and in a slot
    // the bar, the badge, the caption, the icon surface and the tile.
    for (int i = std::min(elementUpper_, int(elems_.size()) - 1); i >= 0; --i) {
        const Elemento& e = elems_[size_t(i)];
        if ((e.barVisible && px(e.bar).contains(p)) || (e.badgeVisible && px(e.badge).contains(p)) ||
            (e.textVisible && px(e.text).contains(p)) || (e.iconVisible && px(e.icon).contains(p)) ||
            (e.picVisible && px(e.pic).contains(p)))
            return i;
    }
    return -1;
}

namespace {

// Paints the recorded check box and dot in coordinates relative to one surface. It runs once for
// the tile and once for the icon surface, and sobreIcono lets each mark through on the surface it
// was recorded for.
void pintaMarcas(QPainter& p, const Elemento& e, bool sobreIcono, const QRect& superficie) {
    p.save();
    p.translate(tp(superficie.left()), tp(superficie.top()));
    p.setClipRect(QRectF(0, 0, tp(superficie.width()), tp(superficie.height())));
    p.setRenderHint(QPainter::Antialiasing);
    if (e.checkDrawn && e.checkOnIcon == sobreIcono) {
        const double x0 = e.checkX0, y0 = 14;
        // Clears a patch 4 twips larger than the box on each side (230 + 8 = 238), so that the
        // picture below does not show through the box.
        p.fillRect(QRectF(tp(x0 - 4), tp(10), tp(238), tp(238)), qc(e.checkBack));
        p.setPen(QPen(qc(ctl::rgb(238, 238, 238)), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(tp(x0), tp(y0), tp(230), tp(230)));
        // The tick is two strokes through three points, moved by dx and dy. With x0 at 596 they
        // are (640, 140), (680, 180) and (774, 74).
        auto tick = [&](double dx, double dy, VbColor c) {
            const QPointF a(tp(x0 + 44 + dx), tp(y0 + 126 + dy)), b(tp(x0 + 84 + dx), tp(y0 + 166 + dy)),
                c2(tp(x0 + 178 + dx), tp(y0 + 60 + dy));
            p.setPen(QPen(qc(c), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(a, b);
            p.drawLine(b, c2);
        };
        if (e.checkChecked) {
            // The dark stroke goes first as a shadow; the two white ones, slightly apart, thicken
            // the tick over it.
            tick(1, 1, ShadeColor(e.checkBack, -55));
            tick(0, 0, ctl::rgb(255, 255, 255));
            tick(2, 2, ctl::rgb(255, 255, 255));
        } else {
            // Unchecked, the box keeps a faint tick a little lighter than the tile.
            tick(0, 0, ShadeColor(e.checkBack, 34));
        }
    }
    if (e.dotDrawn && e.dotOnIcon == sobreIcono) {
        p.setPen(Qt::NoPen);
        // The shadow lies 10 twips to the right and below, and must be painted before the dot that
        // covers most of it.
        p.setBrush(qc(e.dotShadow));
        p.drawEllipse(QPointF(tp(e.dotCx + 10), tp(98 + 10)), tp(70), tp(70));
        p.setBrush(qc(e.dotColor));
        p.drawEllipse(QPointF(tp(e.dotCx), tp(98)), tp(70), tp(70));
    }
    p.restore();
}

// Draws a one-line label; without fondo the background is left as it is.
void pintaEtiqueta(QPainter& p, const QRect& r, const QString& texto, const QFont& f, VbColor fore,
                   const std::optional<VbColor>& fondo, Qt::Alignment al) {
    const QRect rp = px(r);
    if (fondo)
        p.fillRect(rp, qc(*fondo));
    p.setFont(f);
    p.setPen(qc(fore));
    p.drawText(rp, int(al | Qt::TextSingleLine), texto);
}

} // namespace

// Paints from back to front: background, panel, then for each slot the tile, icon surface,
// caption, badge and bar. slotEn searches in the reverse order, so a change of order here has to
// be made there too.
void UtilQv::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), qc(normalBackColor_));
    if (!panel_.isNull())
        p.fillRect(px(panel_), qc(ShadeColor(normalBackColor_, 28)));
    for (int i = 0; i <= std::min(elementUpper_, int(elems_.size()) - 1); ++i) {
        const Elemento& e = elems_[size_t(i)];
        if (!e.picVisible)
            continue;
        // The tile and its base picture.
        const QRect tile = px(e.pic);
        p.fillRect(tile, qc(e.picBack));
        auto pintaBase = [&](const QRect& sup) {
            if (e.picture < 0)
                return;
            // The picture takes four fifths of the smallest of the icon size and the surface's
            // sides, but at least 8 pixels. An icon size of 42 on a surface of 56 by 50 gives 42 *
            // 4 / 5 = 33.
            const int lado = std::max(8, std::min({int(iconPx_), sup.width(), sup.height()}) * 4 / 5);
            const QRect donde(sup.center().x() - lado / 2 + 1, sup.center().y() - lado / 2 + 1, lado, lado);
            p.save();
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            if (!e.picEnabled)
                p.setOpacity(0.4);   // a disabled command is dimmed
            p.drawImage(donde, basePicture(e.picture));
            p.restore();
        };
        // The icon surface covers the whole tile, so a base picture below it would be hidden.
        if (!e.iconVisible)
            pintaBase(tile);
        pintaMarcas(p, e, false, e.pic);
        // The icon surface.
        if (e.iconVisible) {
            const QRect sup = px(e.icon);
            p.fillRect(sup, qc(e.iconBack));
            if (e.iconImage.isNull()) {
                pintaBase(sup);   // an icon file that could not be drawn
            } else {
                p.save();
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                // The image rectangle is in twips relative to the icon surface, hence the
                // surface's own corner is added.
                p.drawImage(QRectF(sup.left() + tp(e.iconImageRect.left()), sup.top() + tp(e.iconImageRect.top()),
                                   tp(e.iconImageRect.width()), tp(e.iconImageRect.height())),
                            e.iconImage);
                p.restore();
            }
            // Marks on the icon surface have to follow its fill and image, which would cover them.
            pintaMarcas(p, e, true, e.icon);
        }
        // Caption, badge and bar.
        if (e.textVisible) {
            QFont f(captionFont_);
            f.setPointSizeF(e.textFontSize > 0 ? e.textFontSize : TamanoTitulo);
            pintaEtiqueta(p, e.text, e.caption, f, e.textFore, e.textBack,
                          (e.textCentred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        }
        if (e.badgeVisible) {
            QFont f(e.badgeFont);
            f.setPointSizeF(e.badgeFontSize);
            f.setBold(e.badgeBold);
            // The badge's font may be wider here than where the bar was drawn
            // first: a text that does not fit widens the badge to the left.
            QRect r = e.badge;
            const int ancho = int(QFontMetricsF(f).horizontalAdvance(e.badgeText) * ctl::TwipsPerPixel) + 60;
            // The right edge stays in place. QRect's right() is the last point inside, hence the +
            // 1: a badge at 645 with a width of 240 has right() 884, and a needed width of 300
            // moves its left to 585. The change is made on a copy, so the stored badge keeps its
            // size.
            if (ancho > r.width())
                r.setLeft(r.right() + 1 - ancho);
            pintaEtiqueta(p, r, e.badgeText, f, e.badgeFore,
                          e.badgeOpaque ? std::optional<VbColor>(e.badgeBack) : std::nullopt, Qt::AlignCenter);
        }
        if (e.barVisible)
            p.fillRect(px(e.bar), qc(e.barBack));
    }
}

} // namespace cmdbar
