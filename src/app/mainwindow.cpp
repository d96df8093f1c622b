/*
 * Builds the frame with its status panels and runs the window's load and unload as two lists of
 * steps. Form_Load starts the application and then calls CargaVentana, which raises cargada_ and
 * runs the load list. Closing the window goes through Form_Unload, which runs the unload list only
 * while that flag is up. Both lists are virtual, so a derived window changes the steps and leaves
 * this sequence alone.
 */
#include "app/mainwindow.h"

#include "app/applogin.h"
#include "app/look.h"
#include "app/prm.h"
#include "app/startup.h"
#include "db/errordialogs.h"
#include "platform/controls/statusbar.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include <cstring>

namespace app {

namespace {
// Client-side cursors, as every window of the program reads its recordsets.
constexpr long kCursorCliente = 3;
} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Frm_Pl_Contarios"));
    setWindowTitle(ui::appTitle());
    // Design size 13665 x 8190 twips at 15 twips a pixel.
    resize(911, 546);

    status_ = new ctl::StatusBar(this);
    status_->setObjectName(QStringLiteral("sbStatusBar"));
    for (const char* key : {"VERSION", "SERVER", "BASEDEDATOS", "USUARIO", "CAJA", "MENSAJE"}) {
        ctl::StatusPanel& p = status_->Panels().Add(0, QString::fromLatin1(key));
        // The shares of the bar the look gives the panels are their least
        // widths: a panel grows to show its whole text, the message takes
        // what is left.
        p.setAutoSize(std::strcmp(key, "MENSAJE") == 0 ? ctl::sbrSpring : ctl::sbrContents);
    }
    status_->Panel(QStringLiteral("VERSION")).setText(QStringLiteral("Versión ") + QCoreApplication::applicationVersion());
    setStatusBar(status_);
}

// CargaBarraEstado takes a filled SERVER panel as a sign that its first call is over, so a server
// name set here before the load steps would make it skip the widths, the register and the tool
// tips.
void MainWindow::muestraConexion(const QString& servidor, const QString& base, const QString& usuario) {
    status_->Panel(QStringLiteral("SERVER")).setText(servidor);
    status_->Panel(QStringLiteral("BASEDEDATOS")).setText(base);
    status_->Panel(QStringLiteral("USUARIO")).setText(usuario);
}

void MainWindow::Form_Load() {
    QString connString;
    IniciaAplicacion(false, parametros_, connString, kCursorCliente);
    CargaVentana();
}

void MainWindow::CargaVentana() {
    // Raised before the steps run, so that a load that stops halfway still gets its unload on
    // closing.
    cargada_ = true;
    auto manejo = [](const core::VbError& e) { return db::ManejoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("Form_Load")); };
    core::runSteps(pasosCarga(), manejo);
}

std::vector<core::Step> MainWindow::pasosCarga() {
    return {
        [this] { AplicarEstiloFormulario(this, true); },
        [this] { CargaBarraEstado(*status_, QString()); },
        [this] { AsignaIconoFormulario(this); },
        [this] { CargarEstadoPRM(this, QString()); },
    };
}

// Saving comes first because rutaPRM takes its folder from a global object, and FinalizaAplicacion
// releases the program's globals.
std::vector<core::Step> MainWindow::pasosDescarga() {
    return {
        [this] { GrabarEstadoPRM(this, QString()); },
        [] { FinalizaAplicacion(); },
    };
}

void MainWindow::Form_Unload() {
    if (!cargada_)
        return;
    // Lowered before the steps, so that a second close during one of them finds nothing left to
    // run.
    cargada_ = false;
    auto manejo = [](const core::VbError& e) { return db::ManejoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("Form_Unload")); };
    core::runSteps(pasosDescarga(), manejo);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

} // namespace app
