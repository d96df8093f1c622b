// A child process for the tests of the start-up's reading of the parameter
// string: it reads it as the program does, then reports what it read and
// what its own command line and environment block (/proc/self/cmdline and
// environ) show now.
#include "app/argumentos.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {
QByteArray lee(const char* archivo) {
    QFile f(QString::fromLatin1(archivo));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

int main(int argc, char** argv) {
    app::ArgumentosPrivados privados(argc, argv);
    QCoreApplication app(privados.argc(), privados.argv());
    const app::ParametrosPrograma p = app::tomaParametrosPrograma(privados);
    QByteArray linea = lee("/proc/self/cmdline");
    linea.replace('\0', ' ');
    // The variable's entry in the environment block the process started with.
    QByteArray bloque = "no";
    for (const QByteArray& e : lee("/proc/self/environ").split('\0'))
        if (e.startsWith(QByteArray(app::kVariableParametros) + '='))
            bloque = e;
    std::printf("PARAMETROS=%s\n", p.cadena.toLocal8Bit().constData());
    std::printf("LINEA=%s\n", linea.constData());
    std::printf("QT=%s\n", QCoreApplication::arguments().join(QLatin1Char(' ')).toLocal8Bit().constData());
    std::printf("ENTORNO=%s\n", qEnvironmentVariableIsSet(app::kVariableParametros) ? "si" : "no");
    std::printf("DESDELINEA=%s\n", p.desdeLinea ? "si" : "no");
    std::printf("BLOQUE=%s\n", bloque.constData());
    return 0;
}
