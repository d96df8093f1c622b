// The list of registered connections ("BASES.TXT") on any bytes: reading it
// never crashes or raises, every record has its five fields trimmed and
// none but the last can hold a comma, and a search finds the first record
// of a listed name.
#include "app/bases.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("BASES.TXT"));
    {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    try {
        const std::vector<app::BaseRegistrada> bases = app::leeBases(ruta);
        for (const app::BaseRegistrada& b : bases) {
            for (const QString* c : {&b.nombre, &b.base, &b.usuario, &b.clave, &b.servidor})
                if (*c != c->trimmed() || c->contains(QLatin1Char('\r')) || c->contains(QLatin1Char('\n')))
                    std::abort();
            for (const QString* c : {&b.nombre, &b.base, &b.usuario, &b.clave})
                if (c->contains(QLatin1Char(',')))
                    std::abort();
        }
        if (!bases.empty()) {
            const auto hallada = app::buscaBase(ruta, bases.back().nombre);
            if (!hallada || hallada->nombre != bases.back().nombre)
                std::abort();
        }
    } catch (...) {
        std::abort();
    }
    return 0;
}
