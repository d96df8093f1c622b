// The INI reader and writer on any file content, in any encoding: reading
// never fails, and a key written is read back from the file's bytes as
// written (line breaks become blanks), whatever characters it holds.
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
    // The file as the program reads it: in the encoding its bytes show.
    vexalon2::ini::Contenido contenido = vexalon2::ini::desdeBytes(bytes);
    QStringList& lines = contenido.lineas;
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
        // A value the Windows code page cannot hold as well: read back from
        // the bytes the file then holds, in whatever encoding it is.
        const QString valor = QStringLiteral("valor de prueba Łódź");
        vexalon2::ini::graba(lines, seccion, clave, valor, contenido.codificacion);
        const vexalon2::ini::Contenido releido = vexalon2::ini::desdeBytes(vexalon2::ini::aBytes(contenido));
        const auto leido = vexalon2::ini::lee(releido.lineas, seccion, clave);
        if (!leido || *leido != valor)
            std::abort();
    }
    return 0;
}
