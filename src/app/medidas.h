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

// Keeps restored measures on this screen, which may be smaller than the one
// they were saved on: a corner off the screen goes back to its edge, and the
// window is no wider or taller than the screen.
inline void mantieneEnPantalla(Medidas& m, const QRect& pantalla) {
    if (m.left < 0 || m.left > pantalla.width())
        m.left = 0;
    if (m.top < 0 || m.top > pantalla.height())
        m.top = 0;
    m.width = qMin(m.width, pantalla.width());
    m.height = qMin(m.height, pantalla.height());
}

} // namespace app
