#pragma once
// The keys both lookup windows (the list and the tree) share.
class QKeyEvent;
class QWidget;

#include <functional>

namespace lookup {

// In a search box: the arrows and the page keys send the focus to the list,
// F5 filters by the box. True when the key was taken.
bool teclaEnBusqueda(const QKeyEvent& k, QWidget& lista, const std::function<void()>& filtra);

// In the window: Escape leaves, Enter accepts. True when the key was taken.
bool teclaEnVentana(const QKeyEvent& k, const std::function<void()>& cancelar, const std::function<void()>& aceptar);

} // namespace lookup
