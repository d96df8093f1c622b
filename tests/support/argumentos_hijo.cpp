// A child process for the tests of the start-up's reading of the parameter
// string: it reads it as the program does, then reports what it read and
// what its own command line (/proc/self/cmdline) shows now.
#include "app/argumentos.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const app::ParametrosPrograma p = app::tomaParametrosPrograma(argc, argv);
    QFile f(QStringLiteral("/proc/self/cmdline"));
    QByteArray linea;
    if (f.open(QIODevice::ReadOnly))
        linea = f.readAll();
    linea.replace('\0', ' ');
    std::printf("PARAMETROS=%s\n", p.cadena.toLocal8Bit().constData());
    std::printf("LINEA=%s\n", linea.constData());
    std::printf("QT=%s\n", QCoreApplication::arguments().join(QLatin1Char(' ')).toLocal8Bit().constData());
    std::printf("ENTORNO=%s\n", qEnvironmentVariableIsSet(app::kVariableParametros) ? "si" : "no");
    std::printf("DESDELINEA=%s\n", p.desdeLinea ? "si" : "no");
    return 0;
}
