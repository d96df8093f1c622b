// The personalised count files on any bytes, under a layout the first bytes
// choose: no line makes the splitter or the per-line reading raise or crash,
// every record the reading lets through has counts that are stored without
// raising, and a record written by the export reads back as it was written.
#include "exchange/lectores.h"
#include "exchange/personalizado.h"
#include "platform/vb/codec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

constexpr int kArticulo = 1, kConteo1 = 5, kConteo2 = 6, kCajas = 9;

// Layout bytes: flags (delimited, separator, qualifier, first line skipped),
// the number of fields, then a box and a width per field.
exchange::FormatoRegistro formatoFuzz(const uint8_t*& data, size_t& size, bool& saltaPrimera) {
    exchange::FormatoRegistro f;
    const auto toma = [&]() -> uint8_t {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    };
    const uint8_t flags = toma();
    static const char* const separadores[] = {"\t", ";", ",", "|", "", "<>"};
    static const char* const calificadores[] = {"", "'", "''"};
    f.delimitado = (flags & 1) != 0;
    f.separador = QString::fromLatin1(separadores[(flags >> 1) % 6]);
    f.calificador = QString::fromLatin1(calificadores[(flags >> 4) % 3]);
    saltaPrimera = (flags & 0x40) != 0;
    const int n = 1 + toma() % 8;
    std::set<int> vistos;
    for (int i = 0; i < n; ++i) {
        const int caja = toma() % kCajas;
        const int ancho = 1 + toma() % 40;
        if (!vistos.insert(caja).second)
            continue;
        f.campos.push_back(caja);
        f.anchos.push_back(ancho);
    }
    return f;
}

bool limpio(const QString& v, const exchange::FormatoRegistro& f, int ancho) {
    if (v != v.trimmed())
        return false;
    // A value that holds the qualifier's character cannot be told apart from
    // a doubled qualifier around it.
    if (!f.calificador.isEmpty() && v.contains(f.calificador.front()))
        return false;
    if (f.delimitado)
        return !f.separador.isEmpty() && !v.contains(f.separador);
    return v.size() <= ancho;
}

// The record's values written again by the export and read back.
void compruebaVuelta(const exchange::FormatoRegistro& f, const exchange::RegistroPersonalizado& r) {
    QStringList valores;
    for (size_t i = 0; i < f.campos.size(); ++i) {
        const int c = f.campos[i];
        QString v = QStringLiteral("x");
        if (c == kArticulo)
            v = r.articulo;
        else if (c == kConteo1)
            v = r.conteo1.value_or(QString());
        else if (c == kConteo2)
            v = r.conteo2.value_or(QString());
        if (!limpio(v, f, f.anchos[i]))
            return;
        valores << v;
    }
    const exchange::RegistroPersonalizado otra = exchange::separaRegistro(f, exchange::lineaRegistro(f, valores));
    const bool llevaArticulo = std::find(f.campos.begin(), f.campos.end(), kArticulo) != f.campos.end();
    if ((llevaArticulo && otra.articulo != r.articulo) || otra.conteo1 != r.conteo1 || otra.conteo2 != r.conteo2)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool saltaPrimera = false;
    const exchange::FormatoRegistro f = formatoFuzz(data, size, saltaPrimera);
    const QStringList textos =
        vb::splitLines(vb::fromCp1252(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    try {
        const exchange::LecturaPersonalizada l = exchange::leeRegistrosPersonalizados(f, textos, saltaPrimera ? 1 : 0);
        std::set<int> invalidas;
        for (const auto& [linea, motivo] : l.invalidas) {
            if (motivo.isEmpty())
                std::abort();
            invalidas.insert(linea);
        }
        int anterior = 0;
        for (const exchange::RegistroLeido& r : l.registros) {
            if (r.linea <= anterior || r.linea > textos.size() || (saltaPrimera && r.linea == 1) ||
                r.registro.articulo != r.registro.articulo.trimmed())
                std::abort();
            anterior = r.linea;
            if (invalidas.count(r.linea))
                continue;
            for (const auto* conteo : {&r.registro.conteo1, &r.registro.conteo2}) {
                if (*conteo && !(*conteo)->isEmpty() && !exchange::esCantidad(**conteo))
                    std::abort();
                (void)exchange::cantidadPersonalizada(*conteo);
            }
            compruebaVuelta(f, r.registro);
        }
    } catch (...) {
        std::abort();
    }
    return 0;
}
