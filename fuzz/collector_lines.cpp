// The collectors' count-file line splitters on any bytes: no line crashes a
// splitter, and a line said to be countable always has a code and a quantity
// that reads as a number.
#include "exchange/lectores.h"

#include "platform/vb/codec.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

void compruebaLineaFuzz(const exchange::LineaConteo& l) {
    if (l.valida() && (l.codigo.trimmed().isEmpty() || !exchange::esCantidad(l.cantidad)))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lineas = vb::splitLines(vb::fromCp1252(bytes));
    const QStringList etiquetas = exchange::etiquetasFormatoImportacion();
    for (const QString& linea : lineas) {
        compruebaLineaFuzz(exchange::separaSymbol(linea));
        compruebaLineaFuzz(exchange::separaPSion(linea));
        compruebaLineaFuzz(exchange::separaUnitechBasico(linea));
        compruebaLineaFuzz(exchange::separaUnitech(linea));
        compruebaLineaFuzz(exchange::separaSos(linea));
        for (const QString& e : etiquetas)
            compruebaLineaFuzz(exchange::separaGeneral(linea, exchange::formatoImportacion(e)));
        (void)exchange::codigoRelleno14(linea, true);
    }
    return 0;
}
