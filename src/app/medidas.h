#pragma once
// A window's position and size as the form state keeps them: the client area
// in twips, saved and restored alike so that the window does not creep by its
// frame from one run to the next.
#include "platform/controls/units.h"

#include <QRect>
#include <QWidget>

namespace app {

struct Medidas {
    int top, left, width, height;
};

inline Medidas medidasDe(const QWidget* w) {
    const QRect g = w->geometry();
    return {ctl::toTwips(g.y()), ctl::toTwips(g.x()), ctl::toTwips(g.width()), ctl::toTwips(g.height())};
}

inline void aplicaMedidas(QWidget* w, const Medidas& m) {
    w->setGeometry(ctl::toPixels(m.left), ctl::toPixels(m.top), qMax(0, ctl::toPixels(m.width)),
                   qMax(0, ctl::toPixels(m.height)));
}

} // namespace app
