#include "app/argumentos.h"

#include "app/startup.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace app {

namespace {

bool esOpcionEntrada(const char* arg) { return std::strcmp(arg, kOpcionParametrosEntrada) == 0; }

// The first line of the input, without its line end.
QString primeraLinea(std::FILE* entrada) {
    std::string linea;
    for (int c = std::fgetc(entrada); c != EOF && c != '\n'; c = std::fgetc(entrada))
        linea.push_back(char(c));
    if (!linea.empty() && linea.back() == '\r')
        linea.pop_back();
    return QString::fromLocal8Bit(linea.data(), qsizetype(linea.size()));
}

} // namespace

void borraClaveDeArgumentos(int argc, char** argv) {
    // The command line as the start-up reads it, and where each argument
    // starts in it.
    struct Pieza {
        char* bytes;
        QString texto;
        qsizetype desde;
    };
    std::vector<Pieza> piezas;
    QString linea;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        if (!piezas.empty())
            linea += QLatin1Char(' ');
        piezas.push_back({argv[i], QString::fromLocal8Bit(argv[i]), linea.size()});
        linea += piezas.back().texto;
    }
    for (const TramoParametro& t : tramosParametro(linea, QStringLiteral("@Password"))) {
        const qsizetype fin = t.fin < 0 ? linea.size() : t.fin;
        for (const Pieza& p : piezas) {
            const qsizetype desde = std::max(t.inicio, p.desde) - p.desde;
            const qsizetype hasta = std::min(fin, p.desde + p.texto.size()) - p.desde;
            if (hasta <= desde)
                continue;
            // Characters to bytes of the argument as it stands in memory.
            const qsizetype b0 = p.texto.left(desde).toLocal8Bit().size();
            const qsizetype b1 = std::min<qsizetype>(p.texto.left(hasta).toLocal8Bit().size(),
                                                     qsizetype(std::strlen(p.bytes)));
            for (qsizetype b = b0; b < b1; ++b)
                if (p.bytes[b] != '=')
                    p.bytes[b] = ' ';
        }
    }
}

ParametrosPrograma tomaParametrosPrograma(int argc, char** argv, std::FILE* entrada) {
    ParametrosPrograma r;
    bool porEntrada = false;
    for (int i = 1; i < argc; ++i)
        porEntrada = porEntrada || (argv[i] && esOpcionEntrada(argv[i]));
    if (porEntrada) {
        r.cadena = primeraLinea(entrada);
    } else if (qEnvironmentVariableIsSet(kVariableParametros)) {
        r.cadena = qEnvironmentVariable(kVariableParametros);
    } else {
        QStringList args;
        for (int i = 1; i < argc; ++i)
            if (argv[i])
                args << QString::fromLocal8Bit(argv[i]);
        r.cadena = args.join(QLatin1Char(' '));
        r.desdeLinea = true;
    }
    // Whatever the source, the variable goes: a program started later does
    // not inherit it.
    qunsetenv(kVariableParametros);
    borraClaveDeArgumentos(argc, argv);
    return r;
}

} // namespace app
