#include "app/mainwindow.h"
#include "platform/ui/uiport.h"

#include <QApplication>
#include <QCommandLineParser>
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
    QApplication::setApplicationName(QStringLiteral("contarios"));
    QApplication::setOrganizationName(QStringLiteral("contarios"));
    QApplication::setApplicationVersion(QStringLiteral(CONTARIOS_VERSION));

    app::MainWindow w;
    w.show();
    // For smoke runs: close by itself after the given milliseconds.
    const QByteArray quitAfter = qgetenv("CONTARIOS_QUIT_AFTER_MS");
    if (!quitAfter.isEmpty())
        QTimer::singleShot(quitAfter.toInt(), &w, &QWidget::close);
    return app.exec();
}
