#include "app/display.h"
#include "app/frmacceso.h"
#include "app/mainwindow.h"
#include "app/plataforma.h"
#include "app/startup.h"
#include "platform/ado/engine_settings.h"
#include "platform/ui/uiport.h"

#include <QApplication>
#include <QLocale>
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
    // Dates and amounts follow the workstation's regional settings; a machine
    // without any (the C locale) gets the program's own Spanish ones rather
    // than forms no clerk would read.
    if (QLocale::system().language() == QLocale::C) {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    }
    auto cartel = app::instalaVentanaCartel();
    app::instalaVentanaAcceso();
    app::configuraMotor();

    app::MainWindow w;
    if (ado::engineSettings().engine == sql::Engine::SQLite) {
        // The embedded engine comes with a sample company, made on first run.
        QString why;
        if (!app::aseguraBaseEjemplo(&why))
            ui::msgBox(QStringLiteral("No se pudo crear la base de ejemplo: ") + why, ui::Buttons::OK, ui::Icon::Critical);
        // Started without a parameter string, the program opens the sample
        // company: the login window asks only for the user and password.
        if (argc <= 1)
            w.setParametros(app::cadenaBaseEjemplo());
    }

    w.Form_Load();
    w.show();
    // For smoke runs: close by itself after the given milliseconds.
    const QByteArray quitAfter = qgetenv("CONTARIOS_QUIT_AFTER_MS");
    if (!quitAfter.isEmpty())
        QTimer::singleShot(quitAfter.toInt(), &w, &QWidget::close);
    const int rc = app.exec();
    // When the loop ended without the window's close, its unload still runs.
    w.Form_Unload();
    return rc;
}
