#include "app/mainwindow.h"

#include "platform/controls/statusbar.h"
#include "platform/ui/uiport.h"

#include <QCoreApplication>
#include <QLabel>

namespace app {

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
    for (const char* key : {"VERSION", "SERVER", "BASEDEDATOS", "USUARIO", "CAJA", "MENSAJE"})
        status_->Panels().Add(0, QString::fromLatin1(key));
    status_->Panel(QStringLiteral("VERSION")).setText(QStringLiteral("Versión ") + QCoreApplication::applicationVersion());
    setStatusBar(status_);
}

void MainWindow::muestraConexion(const QString& servidor, const QString& base, const QString& usuario) {
    status_->Panel(QStringLiteral("SERVER")).setText(servidor);
    status_->Panel(QStringLiteral("BASEDEDATOS")).setText(base);
    status_->Panel(QStringLiteral("USUARIO")).setText(usuario);
}

} // namespace app
