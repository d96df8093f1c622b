// The collectors' count files on any bytes: the line reader gives lines of
// bounded length without line ends, no line makes a splitter raise or crash,
// and a line said to be countable always has a code without control
// characters (of any length a line holds: one longer than any article's
// names none) and a quantity that reads as a number without raising; a line
// the plain Unitech basic reading takes reads the same through the general
// one.
#include "exchange/lectores.h"

#include <QBuffer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

void compruebaLineaFuzz(const exchange::LineaConteo& l) {
    if (!l.valida())
        return;
    const QString codigo = l.codigo.trimmed();
    if (codigo.isEmpty() || codigo.size() > exchange::kLargoMaximoLinea || !exchange::esCantidad(l.cantidad) ||
        !exchange::cantidadEnRango(l.cantidad))
        std::abort();
    for (const QChar c : codigo)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            std::abort();
    try {
        (void)exchange::numeroDeCantidad(l.cantidad);
    } catch (...) {
        std::abort();
    }
}

void compruebaSimpleFuzz(const QString& linea) {
    QStringView codigo;
    double cantidad = 0;
    if (!exchange::separaUnitechBasicoSimple(linea, codigo, cantidad))
        return;
    const exchange::LineaConteo l = exchange::separaUnitechBasico(linea);
    if (!l.valida() || !l.positiva() || l.codigo != codigo || exchange::numeroDeCantidad(l.cantidad) != cantidad)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QBuffer origen;
    origen.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    origen.open(QIODevice::ReadOnly);
    exchange::LectorLineasConteo lector(origen);
    const QStringList etiquetas = exchange::etiquetasFormatoImportacion();
    QString linea;
    bool larga = false;
    while (lector.siguiente(linea, larga)) {
        if (linea.size() > exchange::kLargoMaximoLinea || (larga && !linea.isEmpty()) ||
            linea.contains(QLatin1Char('\r')) || linea.contains(QLatin1Char('\n')))
            std::abort();
        try {
            compruebaLineaFuzz(exchange::separaSymbol(linea));
            compruebaLineaFuzz(exchange::separaPSion(linea));
            compruebaLineaFuzz(exchange::separaUnitechBasico(linea));
            compruebaSimpleFuzz(linea);
            compruebaLineaFuzz(exchange::separaUnitech(linea));
            compruebaLineaFuzz(exchange::separaSos(linea));
            for (const QString& e : etiquetas)
                compruebaLineaFuzz(exchange::separaGeneral(linea, exchange::formatoImportacion(e)));
            (void)exchange::codigoRelleno14(linea, true);
        } catch (...) {
            std::abort();
        }
    }
    return 0;
}
