// The password blanked out of a command line of any bytes (UTF-8, a Windows
// code page, cut sequences): the line keeps its length and every byte
// outside the password's value, and the start-up then reads no password
// from it.
#include "app/argumentos.h"
#include "app/startup.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes, split into arguments at each NUL as the process gets them,
    // with a password keyword after them so that there is always one.
    QByteArray linea(reinterpret_cast<const char*>(data), qsizetype(size));
    linea += QByteArray(" @Password=cl\xF1" "ave;");
    std::vector<QByteArray> piezas{QByteArrayLiteral("contarios")};
    for (const QByteArray& p : linea.split('\0'))
        piezas.push_back(p);
    std::vector<char*> argv;
    for (QByteArray& p : piezas)
        argv.push_back(p.data());
    const std::vector<QByteArray> antes(piezas.begin(), piezas.end());
    app::borraClaveDeArgumentos(int(argv.size()), argv.data());

    QStringList despues;
    for (size_t i = 1; i < argv.size(); ++i) {
        // Same length; a byte changed only to a blank, never an "=".
        if (std::strlen(argv[i]) != size_t(qstrlen(antes[i].constData())))
            std::abort();
        for (qsizetype b = 0; b < antes[i].size() && antes[i][b] != '\0'; ++b)
            if (argv[i][b] != antes[i][b] && (argv[i][b] != ' ' || antes[i][b] == '='))
                std::abort();
        despues << app::textoDeBytes(QByteArrayView(argv[i], qsizetype(std::strlen(argv[i]))));
    }
    const app::ParametrosInicio p = app::leeParametros(despues.join(QLatin1Char(' ')));
    if (p.password && !p.password->trimmed().isEmpty())
        std::abort();
    return 0;
}
