#include "app/argumentos.h"

#include "app/startup.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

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

// Blanks, in the environment block the process started with (the one
// /proc/<pid>/environ shows), the value of every entry of the variable, and
// removes it from the environment; gives the first value.
std::optional<QByteArray> apartaVariable(const char* nombre) {
    std::optional<QByteArray> valor;
    const size_t largo = std::strlen(nombre);
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, nombre, largo) != 0 || (*e)[largo] != '=')
            continue;
        char* texto = *e + largo + 1;
        if (!valor)
            valor = QByteArray(texto);
        std::memset(texto, ' ', std::strlen(texto));
    }
    ::unsetenv(nombre);
    return valor;
}

} // namespace

ArgumentosPrivados::ArgumentosPrivados(int argc, char** argv) : argc_(argc) {
    copias_.reserve(size_t(std::max(argc, 0)));
    for (int i = 0; i < argc; ++i)
        copias_.emplace_back(argv[i] ? argv[i] : "");
    for (std::string& c : copias_)
        punteros_.push_back(c.data());
    punteros_.push_back(nullptr);
    borraClaveDeArgumentos(argc, argv);
    variable_ = apartaVariable(kVariableParametros);
}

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

ParametrosPrograma tomaParametrosPrograma(ArgumentosPrivados& argumentos, std::FILE* entrada) {
    const int argc = argumentos.argc();
    char** argv = argumentos.argv();
    ParametrosPrograma r;
    bool porEntrada = false;
    for (int i = 1; i < argc; ++i)
        porEntrada = porEntrada || (argv[i] && esOpcionEntrada(argv[i]));
    if (porEntrada) {
        r.cadena = primeraLinea(entrada);
    } else if (argumentos.variable()) {
        r.cadena = QString::fromLocal8Bit(*argumentos.variable());
    } else {
        QStringList args;
        for (int i = 1; i < argc; ++i)
            if (argv[i])
                args << QString::fromLocal8Bit(argv[i]);
        r.cadena = args.join(QLatin1Char(' '));
        r.desdeLinea = true;
    }
    borraClaveDeArgumentos(argc, argv);
    return r;
}

} // namespace app
