#pragma once
// The program's main-window frame. Its load runs the program's start-up (the
// connection and the application login) and then the window's own load
// steps (look, status bar, icon and saved state by default); closing it runs
// its unload steps (saved state, access row closed, the program's global
// objects released).
//
// The window the program shows (the count-sheet window) derives from it and
// adds its own steps to the load and the unload; on its own the frame is an
// empty shell with the status bar.
#include "platform/core/steps.h"

#include <QMainWindow>

#include <vector>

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
    // connect or log in), then CargaVentana.
    void Form_Load();
    // The window's own load steps, on the connection the start-up opened
    // (tests call it on a connection of their own). Errors go to the error
    // dialog under "Form_Load" (4 retry, 5 go on, else leave).
    void CargaVentana();
    // The unload: the window's unload steps. Runs once after a load; the
    // window then only closes.
    void Form_Unload();
    bool cargada() const { return cargada_; }

protected:
    // The load steps of the frame (look, status bar, icon, saved state) and
    // of its unload (saved state, the end of the application). A derived
    // window builds on these lists.
    virtual std::vector<core::Step> pasosCarga();
    virtual std::vector<core::Step> pasosDescarga();
    void closeEvent(QCloseEvent* event) override;

private:
    ctl::StatusBar* status_;
    QString parametros_;
    bool cargada_ = false;
};

} // namespace app
