/*
 * Converts widget geometry between Qt's pixels and twips.
 */
#include "platform/controls/units.h"

#include <QWidget>

namespace ctl {

int leftTwips(const QWidget* w) { return toTwips(w->x()); }
int topTwips(const QWidget* w) { return toTwips(w->y()); }
int widthTwips(const QWidget* w) { return toTwips(w->width()); }
int heightTwips(const QWidget* w) { return toTwips(w->height()); }

void moveTwips(QWidget* w, std::optional<int> left, std::optional<int> top,
               std::optional<int> width, std::optional<int> height) {
    // Values not given stay in pixels and are never rounded. A given width of 1000 twips becomes
    // 67 pixels and reads back as 1005; negative sizes become 0.
    const QRect g = w->geometry();
    w->setGeometry(left ? toPixels(*left) : g.x(), top ? toPixels(*top) : g.y(),
                   width ? qMax(0, toPixels(*width)) : g.width(),
                   height ? qMax(0, toPixels(*height)) : g.height());
}

} // namespace ctl
