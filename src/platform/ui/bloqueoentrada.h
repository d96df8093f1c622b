#pragma once
// Keeps the user's hands off one window while a unit of work that writes
// runs and gives the message loop turns (a progress display, a cancel
// button): the keys, mouse buttons, wheel, shortcuts, context menus aimed
// at that window or any of its widgets, and its close request, are dropped,
// so that no command or typed value of that window starts in the middle of
// the unit and the window does not go away under it. Other windows (the unit's own message boxes, file dialogs and
// progress display) work as usual, and painting, timers and focus go on.
//
// It filters the application's events, so it also stops events that are
// delivered at once through QApplication::notify (a test's injected keys).
// Blockers nest: each one holds until it is destroyed.
#include <QObject>
#include <QPointer>

class QWidget;

namespace ui {

class BloqueoEntrada : public QObject {
public:
    explicit BloqueoEntrada(QWidget* ventana);
    ~BloqueoEntrada() override;
    BloqueoEntrada(const BloqueoEntrada&) = delete;
    BloqueoEntrada& operator=(const BloqueoEntrada&) = delete;

    // How many user events aimed at the window were dropped so far.
    int descartados() const { return descartados_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool esDeLaVentana(QObject* o) const;

    QPointer<QWidget> ventana_;
    int descartados_ = 0;
};

} // namespace ui
