#include "platform/ui/bloqueoentrada.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

// What a person sends a window with the keyboard, the mouse, a pen or a
// finger; everything else (painting, timers, focus, resizing) passes.
bool esEntradaDelUsuario(QEvent::Type t) {
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

BloqueoEntrada::BloqueoEntrada(QWidget* ventana) : ventana_(ventana ? ventana->window() : nullptr) {
    if (ventana_ && qApp)
        qApp->installEventFilter(this);
}

BloqueoEntrada::~BloqueoEntrada() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool BloqueoEntrada::esDeLaVentana(QObject* o) const {
    if (!ventana_)
        return false;
    if (o->isWidgetType())
        return static_cast<QWidget*>(o)->window() == ventana_;
    // The window system's side of the window (a mouse event or a click on
    // the title bar's button reaches it before its widgets).
    if (auto* w = qobject_cast<QWindow*>(o))
        return w == ventana_->windowHandle();
    return false;
}

bool BloqueoEntrada::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Close) {
        // Only the window's own close request (its title bar's button, the
        // key the desktop closes windows with, a close() call): its widgets
        // close their editors and popups as they please.
        auto* w = qobject_cast<QWindow*>(o);
        if (!ventana_ || (o != ventana_ && !(w && w == ventana_->windowHandle())))
            return false;
        // Dropped, it must say no, or the window would take the request
        // nobody answered for a yes.
        e->ignore();
        ++descartados_;
        return true;
    }
    if (!esEntradaDelUsuario(e->type()) || !esDeLaVentana(o))
        return false;
    // Taken here, so that no parent or shortcut acts on it either.
    e->accept();
    ++descartados_;
    return true;
}

} // namespace ui
