// The query-mask file on any bytes: only whole records are read, a search
// finds the first record of a key it lists, and the default masks appended
// to any file read back after its whole records, as they were written.
#include "lookup/mascaras.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

bool igual(const lookup::MascaraConsulta& a, const lookup::MascaraConsulta& b) {
    return lookup::limpiaCampo(a.NombreConsulta) == lookup::limpiaCampo(b.NombreConsulta) &&
           lookup::limpiaCampo(a.TablaConsulta) == lookup::limpiaCampo(b.TablaConsulta) &&
           lookup::limpiaCampo(a.CamposConsulta) == lookup::limpiaCampo(b.CamposConsulta) &&
           lookup::limpiaCampo(a.FiltroConsulta) == lookup::limpiaCampo(b.FiltroConsulta);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("consultas.kvx"));
    {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    try {
        const auto mascaras = lookup::leeMascaras(ruta);
        if (qint64(mascaras.size()) != qint64(size) / lookup::kLargoMascara)
            std::abort();
        for (const lookup::MascaraConsulta& m : mascaras) {
            // The search trims its key as any text; a field keeps tabs and
            // line ends at its edges, so only a key without them is looked up.
            const QString clave = lookup::limpiaCampo(m.TablaConsulta);
            if (clave != clave.trimmed())
                continue;
            const auto hallada = lookup::buscaMascara(ruta, clave);
            if (!hallada || lookup::limpiaCampo(hallada->TablaConsulta).compare(clave, Qt::CaseInsensitive) != 0)
                std::abort();
        }
        lookup::grabaMascarasDefaultEn(ruta);
        const auto despues = lookup::leeMascaras(ruta);
        const auto defecto = lookup::mascarasDefault();
        if (despues.size() != mascaras.size() + defecto.size())
            std::abort();
        for (size_t i = 0; i < despues.size(); ++i) {
            const lookup::MascaraConsulta& esperada = i < mascaras.size() ? mascaras[i] : defecto[i - mascaras.size()];
            if (!igual(despues[i], esperada))
                std::abort();
        }
    } catch (...) {
        std::abort();
    }
    return 0;
}
