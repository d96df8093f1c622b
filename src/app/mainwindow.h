#pragma once
// The program's main window. Its load runs the program's start-up (the
// connection and the application login) and then takes its look, status bar
// and saved state; closing it saves its state, closes the access row and
// releases the program's global objects.
//
// Until the count-sheet window stands, it is the shell that carries the
// status bar.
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

    // The parameter string the start-up reads; empty (the default) means
    // the process command line.
    void setParametros(const QString& parametros) { parametros_ = parametros; }
    // The load: start-up first (which ends the process when it cannot
    // connect or log in), then look, status bar, icon and saved state.
    void Form_Load();
    // The unload: saved state, access row closed, global objects released.
    // Runs once; the window then only closes.
    void Form_Unload();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ctl::StatusBar* status_;
    QString parametros_;
    bool cargada_ = false;
};

} // namespace app
