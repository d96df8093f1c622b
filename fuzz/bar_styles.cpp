// The command bar's style files on any bytes: finding the styles section
// and reading a style never crashes or raises, and every style read stays
// in its documented range.
#include "cmdbar/estilos.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir carpeta;
    static int n = 0;
    // A new name each time: a reader that keeps what it read of a file
    // must not answer from an earlier input.
    const QString ruta = carpeta.filePath(QStringLiteral("estilos%1.ini").arg(n++ % 2));
    {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    try {
        const QString primera = cmdbar::FirstStylesSection(ruta);
        if (!primera.isEmpty() && primera.right(6).compare(QLatin1String("STYLES"), Qt::CaseInsensitive) != 0)
            std::abort();
        for (const QString& seccion : {primera, cmdbar::FindStylesSection(ruta, QStringLiteral("ANA"), QStringLiteral("EMP"))}) {
            const int v = cmdbar::SectionStyleValue(ruta, seccion);
            if (v < -1 || v > 99)
                std::abort();
        }
        const qint16 tema = cmdbar::ThemeFileStyle(ruta);
        if (tema < 0 || tema > 5)
            std::abort();
        (void)cmdbar::StylesFileStyle(ruta);
    } catch (...) {
        std::abort();
    }
    return 0;
}
