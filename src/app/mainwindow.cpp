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
#include <QLabel>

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
    auto* placeholder = new QLabel(QStringLiteral("Planillas de inventario"), this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);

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

void MainWindow::muestraConexion(const QString& servidor, const QString& base, const QString& usuario) {
    status_->Panel(QStringLiteral("SERVER")).setText(servidor);
    status_->Panel(QStringLiteral("BASEDEDATOS")).setText(base);
    status_->Panel(QStringLiteral("USUARIO")).setText(usuario);
}

void MainWindow::Form_Load() {
    QString connString;
    IniciaAplicacion(false, parametros_, connString, kCursorCliente);
    cargada_ = true;
    auto manejo = [](const core::VbError& e) { return db::ManejoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("Form_Load")); };
    core::runSteps(
        {
            [this] { AplicarEstiloFormulario(this, true); },
            // The group-company server and the new sheet belong to the
            // count-sheet window.
            [this] { CargaBarraEstado(*status_, QString()); },
            [this] { AsignaIconoFormulario(this); },
            [this] { CargarEstadoPRM(this, QString()); },
        },
        manejo);
}

void MainWindow::Form_Unload() {
    if (!cargada_)
        return;
    cargada_ = false;
    auto manejo = [](const core::VbError& e) { return db::ManejoErrores(e, db::EstiloErrorPorDefecto, QStringLiteral("Form_Unload")); };
    core::runSteps(
        {
            // The count-sheet window frees this user's sheet locks here first.
            [this] { GrabarEstadoPRM(this, QString()); },
            [] { FinalizaAplicacion(); },
        },
        manejo);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

} // namespace app
