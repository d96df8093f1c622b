#include "app/argumentos.h"
#include "app/display.h"
#include "app/frmacceso.h"
#include "app/lineacomando.h"
#include "app/plataforma.h"
#include "app/startup.h"
#include "app/traducciones.h"
#include "cmdbar/estilos.h"
#include "counts/frmplcontarios.h"
#include "exchange/conexion.h"
#include "grid/columnas_usuario.h"
#include "platform/ado/engine_settings.h"
#include "platform/ui/qtport.h"
#include "platform/ui/uiport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <string>

namespace {

bool es(const char* arg, const char* largo, const char* corto = nullptr) {
    return std::strcmp(arg, largo) == 0 || (corto && std::strcmp(arg, corto) == 0);
}

// --crear-base "<parameter string>": prepares a server database, without a
// display.
int creaBase(int argc, char** argv, int desde) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("contarios"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CONTARIOS_VERSION));
    QString porque;
    if (!app::configuraMotor(&porque)) {
        std::fprintf(stderr, "%s\n", porque.toLocal8Bit().constData());
        return app::kCreaBaseFallo;
    }
    QStringList resto;
    for (int i = desde; i < argc; ++i)
        resto << QString::fromLocal8Bit(argv[i]);
    QString informe;
    const int rc = app::CreaBase(resto.join(QLatin1Char(' ')), &informe);
    std::fprintf(rc == app::kCreaBaseBien ? stdout : stderr, "%s\n", informe.toLocal8Bit().constData());
    return rc;
}

// --login-servidor <engine> <role>: the password comes on the standard
// input (never on the command line, where others could read it).
int loginServidor(int argc, char** argv, int desde) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("contarios"));
    if (desde + 1 >= argc) {
        std::fputs("Uso: contarios --login-servidor postgresql ROL   (la clave, por la entrada estándar)\n", stderr);
        return app::kCreaBaseFallo;
    }
    std::string linea;
    std::getline(std::cin, linea);
    if (!linea.empty() && linea.back() == '\r')
        linea.pop_back();
    QString informe;
    const int rc = app::GuardaLoginServidor(QString::fromLocal8Bit(argv[desde]), QString::fromLocal8Bit(argv[desde + 1]),
                                            QString::fromStdString(linea), &informe);
    std::fprintf(rc == app::kCreaBaseBien ? stdout : stderr, "%s\n", informe.toLocal8Bit().constData());
    return rc;
}

// The program's Qt dialogs. A start-up or reconnection that gives up ends
// the process at once, with no window's unload: the count-sheet window's
// sheet locks are freed first, so the clerk's sheets do not stay held.
class PuertoPrograma : public ui::QtPort {
public:
    std::function<void()> alTerminar;
    [[noreturn]] void endProcess(int exitCode) override {
        liberaUnaVez();
        ui::QtPort::endProcess(exitCode);
    }
    void liberaUnaVez() {
        if (!alTerminar)
            return;
        auto f = std::move(alTerminar);
        alTerminar = nullptr;
        try {
            f();
        } catch (...) {
        }
    }
};

PuertoPrograma* puertoPrograma = nullptr;

// The parameter string as read at start-up (the command line no longer
// holds the password). One that came another way stands for the command
// line wherever it is read, so the saved grid columns keep their key.
void usaParametros(counts::Frm_Pl_Contarios& w, const app::ParametrosPrograma& p) {
    w.setParametros(p.cadena);
    if (!p.desdeLinea) {
        grid::setLineaDeComandos(p.cadena);
        cmdbar::setLineaComandos(p.cadena);
    }
}

} // namespace

int main(int argcOriginal, char** argvOriginal) {
    // Before anything else: the password of the command line and the
    // parameter string of the environment leave the memory other local
    // users can read. From here on the program reads its private copy.
    app::ArgumentosPrivados privados(argcOriginal, argvOriginal);
    int& argc = privados.argc();
    char** argv = privados.argv();
    // --version, --help and --crear-base answer without needing a display.
    for (int i = 1; i < argc; ++i) {
        if (es(argv[i], "--version", "-v")) {
            std::printf("contarios %s\n", CONTARIOS_VERSION);
            return 0;
        }
        if (es(argv[i], "--help", "-h")) {
            std::fputs(app::textoAyuda().toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (es(argv[i], "--crear-base"))
            return creaBase(argc, argv, i + 1);
        if (es(argv[i], "--login-servidor"))
            return loginServidor(argc, argv, i + 1);
    }
    // Qt reads the workstation's regional settings before the application
    // object is made: one without any gets Spanish ones there.
    app::preparaLocaleQt();
    QApplication app(argc, argv);
    // Read once, before anything else; the password may come by the standard
    // input or the environment.
    const app::ParametrosPrograma parametros = app::tomaParametrosPrograma(privados);
    // The names decide where the configuration and data folders are.
    QApplication::setApplicationName(QStringLiteral("contarios"));
    QApplication::setApplicationVersion(QStringLiteral(CONTARIOS_VERSION));
    // Dates and amounts follow the workstation's regional settings; a machine
    // without any (the C locale) gets the program's own Spanish ones rather
    // than forms no clerk would read.
    if (QLocale::system().language() == QLocale::C) {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    }
    // Qt's own dialogs (open, save, print) in Spanish, like the program.
    app::instalaTraduccionesQt();
    PuertoPrograma puerto;
    puertoPrograma = &puerto;
    ui::setPort(&puerto);
    auto cartel = app::instalaVentanaCartel();
    app::instalaVentanaAcceso();
    // A settings file that cannot be read must not start the program on
    // another engine (the embedded sample) than the one configured.
    if (QString porque; !app::configuraMotor(&porque)) {
        ui::msgBox(porque, ui::Buttons::OK, ui::Icon::Critical);
        ui::setPort(nullptr);
        return 5;
    }

    // The window reaches the collector and personalised-file exchange through
    // hooks; they are in place before it builds its tabs.
    exchange::conectaPlanilla();
    counts::Frm_Pl_Contarios w;
    puerto.alTerminar = [&w] { w.liberaBloqueosAlSalir(); };
    // An error nothing caught ends the program: the sheet locks go first.
    std::set_terminate([] {
        if (puertoPrograma)
            puertoPrograma->liberaUnaVez();
        std::abort();
    });
    if (ado::engineSettings().engine == sql::Engine::SQLite) {
        // The embedded engine comes with a sample company, made on first run.
        QString why;
        if (!app::aseguraBaseEjemplo(&why))
            ui::msgBox(QStringLiteral("No se pudo crear la base de ejemplo: ") + why, ui::Buttons::OK, ui::Icon::Critical);
        // Started without a parameter string, the program opens the sample
        // company: the login window asks only for the user and password.
        if (parametros.cadena.trimmed().isEmpty())
            w.setParametros(app::cadenaBaseEjemplo());
    }
    if (!parametros.cadena.trimmed().isEmpty())
        usaParametros(w, parametros);

    w.Form_Load();
    w.show();
    // For smoke runs: close by itself after the given milliseconds.
    const QByteArray quitAfter = qgetenv("CONTARIOS_QUIT_AFTER_MS");
    if (!quitAfter.isEmpty())
        QTimer::singleShot(quitAfter.toInt(), &w, &QWidget::close);
    const int rc = app.exec();
    // When the loop ended without the window's close, its unload still runs.
    w.Form_Unload();
    puerto.alTerminar = nullptr;
    ui::setPort(nullptr);
    return rc;
}
