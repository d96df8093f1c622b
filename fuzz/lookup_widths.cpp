// The lookup column-width file on any bytes: the widths read for a key are
// whole-number-sized twips a column can take (the lookup window turns each
// into pixels and adds them up), and writing a key's widths over any file
// makes them the ones read back for it.
#include "lookup/anchos.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void compruebaAnchos(const std::optional<QList<double>>& anchos) {
    if (!anchos)
        return;
    long long total = 0;
    for (const double w : *anchos) {
        if (!std::isfinite(w) || w < 0 || w > lookup::kAnchoMaximoConsulta)
            std::abort();
        total += static_cast<long long>(w / 15);
    }
    (void)total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QString::fromLatin1(lookup::kArchivoAnchos));
    {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    // The key of the first line, and a fixed one.
    const QByteArray primera = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n').value(0);
    const qsizetype cierre = primera.indexOf('"', 1);
    const QString clave = cierre > 1 ? QString::fromLatin1(primera.mid(1, cierre - 1)) : QStringLiteral("VT_MA_ARTICULOS");
    try {
        compruebaAnchos(lookup::leeAnchosConsulta(ruta, clave));
        compruebaAnchos(lookup::leeAnchosConsulta(ruta, QStringLiteral("VT_MA_ARTICULOS")));
        lookup::grabaAnchosConsultaEn(ruta, QStringLiteral("VT_MA_ARTICULOS"), QStringLiteral("1500|3000,5|"));
        const auto leidos = lookup::leeAnchosConsulta(ruta, QStringLiteral("vt_ma_articulos"));
        if (!leidos || *leidos != QList<double>{1500, 3000.5})
            std::abort();
    } catch (...) {
        std::abort();
    }
    return 0;
}
