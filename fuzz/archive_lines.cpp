// The archived Unitech files of the import witness on any bytes: no line
// makes the archive's splitter raise or crash, and a line it lets through
// has a code that fits the code column and a quantity that reads, signed,
// as the witness shows it without raising.
#include "exchange/visor_testigos.h"
#include "platform/companion/utiles.h"
#include "platform/vb/codec.h"
#include "platform/vb/value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lineas =
        vb::splitLines(vb::fromCp1252(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    const vexalon2::Utiles u;
    for (const QString& linea : lineas) {
        try {
            const exchange::LineaConteo l = exchange::separaUnitechTestigo(linea);
            if (l.estado == exchange::LineaConteo::Vacia)
                continue;
            if (!l.valida()) {
                if (exchange::motivoLinea(l).isEmpty())
                    std::abort();
                continue;
            }
            if (l.codigo.trimmed().isEmpty() || l.codigo.size() > 14 || !exchange::esCantidad(l.cantidad))
                std::abort();
            vb::Currency cantidad = u.TextoANumero(l.cantidad);
            if (!l.positiva())
                cantidad = -cantidad;
            (void)vb::Value(cantidad).text();
        } catch (...) {
            std::abort();
        }
    }
    return 0;
}
