// The INI reader and writer on any file content: reading never fails, and a
// key written is read back as written (line breaks become blanks).
#include "platform/companion/archivoini.h"
#include "platform/vb/codec.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

// Section and key names taken from the file itself, so the reader is asked
// about names that exist as well as about missing ones.
QStringList namesIn(const QStringList& lines) {
    QStringList names{QStringLiteral("Plataforma"), QStringLiteral("Motor")};
    for (const QString& l : lines) {
        const QString t = l.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            names << t.mid(1).section(QLatin1Char(']'), 0, 0);
        } else if (t.contains(QLatin1Char('='))) {
            names << t.section(QLatin1Char('='), 0, 0);
        }
        if (names.size() > 16)
            break;
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList lines = vb::splitLines(vb::decodeText(bytes, vb::TextEncoding::Windows1252));
    const QStringList names = namesIn(lines);
    for (const QString& seccion : names)
        for (const QString& clave : names)
            (void)vexalon2::ini::lee(lines, seccion, clave);

    // Writing through the same rules: the value written is the value read,
    // whatever else the file holds, when the names are ones a caller may use.
    const QString seccion = names.value(names.size() > 2 ? 2 : 0).trimmed();
    const QString clave = names.value(names.size() > 3 ? 3 : 1).trimmed();
    const bool usable = !seccion.isEmpty() && !clave.isEmpty() && !clave.contains(QLatin1Char('='))
                        && !seccion.contains(QLatin1Char(']')) && !clave.startsWith(QLatin1Char('['))
                        && !clave.startsWith(QLatin1Char(';'))
                        && !seccion.contains(QLatin1Char('\r')) && !seccion.contains(QLatin1Char('\n'))
                        && !clave.contains(QLatin1Char('\r')) && !clave.contains(QLatin1Char('\n'));
    if (usable) {
        const QString valor = QStringLiteral("valor de prueba");
        vexalon2::ini::graba(lines, seccion, clave, valor);
        const auto leido = vexalon2::ini::lee(lines, seccion, clave);
        if (!leido || *leido != valor)
            std::abort();
    }
    return 0;
}
