/*
 * Turns wheel messages on a subclassed window into line scrolls. InitMouseWheel asks the base
 * class for the method at ordinal 1, which tablaMetodos supplies, and then watches the wheel in
 * the before phase. From there zWheelHandler picks the scroll bar by the name zClassName gives and
 * sends WM_VSCROLL, which is not watched and so reaches the default handling.
 */
#include "cmdbar/ruedaraton.h"

#include "platform/controls/control.h"

#include <QScrollBar>

namespace cmdbar {

QString clsMW::zClassName(const QWidget* ventana) {
    if (!ventana)
        return {};
    // The property wins over the type, so setting it also changes how the wheel treats the window.
    const QVariant propia = ventana->property("wndClass");
    if (propia.isValid())
        return propia.toString();
    const QString tipo = ctl::typeName(ventana);
    if (tipo.compare(QLatin1String("MSFlexGrid"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("MSFlexGridWndClass");
    if (tipo.compare(QLatin1String("MSHFlexGrid"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("MSHFlexGridWndClass");
    if (tipo.compare(QLatin1String("DataGrid"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DataGridWndClass");
    if (const auto* barra = qobject_cast<const QScrollBar*>(ventana))
        return barra->orientation() == Qt::Horizontal ? QStringLiteral("ThunderHScrollBar")
                                                      : QStringLiteral("ThunderVScrollBar");
    return QString::fromLatin1(ventana->metaObject()->className());
}

std::vector<Metodo> clsMW::tablaMetodos() {
    Metodo rueda;
    rueda.handler = [this](bool before, bool& handled, qintptr& result, QWidget* w, int m, qintptr wp, qintptr lp,
                           qintptr& user) { zWheelHandler(before, handled, result, w, m, wp, lp, user); };
    return {rueda};
}

void clsMW::InitMouseWheel(QWidget* lhWnd) {
    // Without a filter in place, ssc_WatchMsg would only report a second error.
    if (ssc_Subclass(lhWnd, 0, 1))
        ssc_WatchMsg(lhWnd, WM_MOUSEWHEEL, MSG_BEFORE);
}

void clsMW::zWheelHandler(bool, bool& handled, qintptr&, QWidget* window, int message, qintptr wParam, qintptr,
                          qintptr&) {
    // The data grid's split scroll bar.
    QScrollBar* split = nullptr;
    for (QScrollBar* b : window->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        if (b->objectName() == QLatin1String("DataGridSplitVScroll") ||
            b->windowTitle() == QLatin1String("DataGridSplitVScroll"))
            split = b;
    const QString clase = zClassName(window);
    if (clase == QLatin1String("DataGridWndClass") && !split)
        return;
    if (message != WM_MOUSEWHEEL)
        return;
    // The delta sits in the high word, so its sign is that of the 32-bit value: -120 gives
    // 0xFF880000, a line down; 120 gives 0x00780000, a line up.
    const qintptr code = qint32(wParam) < 0 ? SB_LINEDOWN : SB_LINEUP;
    // -1 stands for no target: the handler then leaves handled false and the wheel goes on to the
    // window. 0 asks for the window's own vertical bar.
    qintptr lParam = -1;
    if (clase == QLatin1String("DataGridWndClass"))
        lParam = qintptr(handleVentana(split));
    else if (clase == QLatin1String("ThunderHScrollBar") || clase == QLatin1String("ThunderVScrollBar"))
        lParam = qintptr(handleVentana(window));
    else if (clase == QLatin1String("MSFlexGridWndClass") || clase == QLatin1String("MSHFlexGridWndClass"))
        lParam = 0;
    if (lParam < 0)
        return;
    SendMessage(window, WM_VSCROLL, code, lParam);
    // The window's own wheel handling would scroll again: the one line is all.
    handled = true;
}

} // namespace cmdbar
