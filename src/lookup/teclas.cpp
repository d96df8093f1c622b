/*
 * Turns key presses into calls of the caller's functions or a focus change, and reports whether
 * the key was taken.
 */
#include "lookup/teclas.h"

#include <QKeyEvent>
#include <QWidget>

namespace lookup {

bool teclaEnBusqueda(const QKeyEvent& k, QWidget& lista, const std::function<void()>& filtra) {
    switch (k.key()) {
    case Qt::Key_F5:
        filtra();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        // Only the focus changes here; the selection in the list is not moved.
        lista.setFocus();
        return true;
    default:
        return false;
    }
}

bool teclaEnVentana(const QKeyEvent& k, const std::function<void()>& cancelar, const std::function<void()>& aceptar) {
    switch (k.key()) {
    case Qt::Key_Escape:
        cancelar();
        return true;
    case Qt::Key_Return:
    // Qt reports the keypad's Enter apart from the main Return key.
    case Qt::Key_Enter:
        aceptar();
        return true;
    default:
        return false;
    }
}

} // namespace lookup
