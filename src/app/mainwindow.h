#pragma once
// The program's main window. Until the count-sheet window stands, it is the
// empty shell that carries the status bar and closes cleanly.
#include <QMainWindow>

namespace ctl {
class StatusBar;
}

namespace app {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ctl::StatusBar* sbStatusBar() const { return status_; }
    // Shows what the program is connected to in the status bar.
    void muestraConexion(const QString& servidor, const QString& base, const QString& usuario);

private:
    ctl::StatusBar* status_;
};

} // namespace app
