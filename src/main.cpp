#include "app/display.h"
#include "app/mainwindow.h"
#include "app/plataforma.h"
#include "platform/ado/connection.h"
#include "platform/companion/globales.h"
#include "platform/ui/uiport.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // --version answers without needing a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("contarios %s\n", CONTARIOS_VERSION);
            return 0;
        }
    }
    QApplication app(argc, argv);
    // The names decide where the configuration and data folders are.
    QApplication::setApplicationName(QStringLiteral("contarios"));
    QApplication::setApplicationVersion(QStringLiteral(CONTARIOS_VERSION));
    auto cartel = app::instalaVentanaCartel();

    app::configuraMotor();
    app::MainWindow w;

    // Until the start-up with its login takes over, the program opens the
    // embedded sample company so that a new user can look around at once.
    ado::Connection cn;
    if (ado::engineSettings().engine == sql::Engine::SQLite) {
        QString why;
        const QString base = app::nombreBaseEjemplo();
        if (!app::aseguraBaseEjemplo(&why)) {
            ui::msgBox(QStringLiteral("No se pudo crear la base de ejemplo: ") + why, ui::Buttons::OK, ui::Icon::Critical);
        } else {
            try {
                cn.Open(app::textoConexion(QStringLiteral("(local)"), base, base, base));
                w.muestraConexion(QStringLiteral("(local)"), base, QString());
                app::instalaConsultasCompanion(QStringLiteral("(local)"));
            } catch (const core::VbError& e) {
                ui::msgBox(QStringLiteral("No se pudo abrir la base de datos: ") + e.description(), ui::Buttons::OK,
                           ui::Icon::Critical);
            }
        }
    }

    w.show();
    // For smoke runs: close by itself after the given milliseconds.
    const QByteArray quitAfter = qgetenv("CONTARIOS_QUIT_AFTER_MS");
    if (!quitAfter.isEmpty())
        QTimer::singleShot(quitAfter.toInt(), &w, &QWidget::close);
    const int rc = app.exec();
    if (cn.State() != 0)
        cn.Close();
    app::liberaCartel();
    vexalon2::releaseGlobals();
    return rc;
}
