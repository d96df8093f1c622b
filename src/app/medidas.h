#pragma once
// A window's position and size as the form state keeps them: the client area
// in twips, saved and restored alike so that the window does not creep by its
// frame from one run to the next.
#include "platform/controls/units.h"
#include "platform/vb/convert.h"
#include "platform/vb/errors.h"

#include <QRect>
#include <QScreen>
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

// A stored window measure; a text that is no number raises 13.
inline int medida(const QString& valor) {
    const QString t = valor.trimmed();
    if (!vb::IsNumeric(vb::Value(t)))
        vb::raiseTypeMismatch();
    return vb::CLng(vb::Value(vb::Val(t)));
}

// The screen the window is on, in twips.
inline QRect pantallaEnTwips(const QWidget* w) {
    const QScreen* s = w->screen();
    const QRect g = s ? s->geometry() : QRect(0, 0, 1024, 768);
    return {0, 0, ctl::toTwips(g.width()), ctl::toTwips(g.height())};
}

} // namespace app
