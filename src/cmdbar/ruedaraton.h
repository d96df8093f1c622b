#pragma once
// Mouse-wheel scrolling for grids and scroll bars: InitMouseWheel subclasses
// a window and turns each wheel message into one line-scroll message, one
// line per wheel message whatever its delta. The windows handled, by their
// class (zClassName): flex grids "MSFlexGridWndClass" and
// "MSHFlexGridWndClass", data grids "DataGridWndClass" that carry their
// split scroll bar "DataGridSplitVScroll", and scroll bars
// "ThunderHScrollBar" and "ThunderVScrollBar". A window of any other class
// can be subclassed but its wheel is left alone.
#include "cmdbar/subclase.h"

namespace cmdbar {

class clsMW : public Subclase {
public:
    clsMW() = default;

    void InitMouseWheel(QWidget* lhWnd);

    // The class name a window answers to: its "wndClass" property when set,
    // else by its type: flex grids, scroll bars by their orientation, a data
    // grid (type name "DataGrid"), otherwise the Qt class name.
    static QString zClassName(const QWidget* ventana);

    QString nombreClase() const override { return QStringLiteral("clsMW"); }
    std::vector<Metodo> tablaMetodos() override;

private:
    // The wheel handler, the class's last method.
    void zWheelHandler(bool before, bool& handled, qintptr& result, QWidget* window, int message, qintptr wParam,
                       qintptr lParam, qintptr& user);
};

} // namespace cmdbar
