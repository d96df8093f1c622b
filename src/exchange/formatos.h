#pragma once
// The collectors' article load files: for each collector the file name the
// save dialog offers, its filter, its work-table tag, and the lines one
// article gives (a code text, the sort key, and the line as stored in the
// work table). Pure functions; the export writes what these return.
#include "platform/vb/currency.h"
#include "platform/vb/value.h"

#include <QString>

#include <vector>

namespace exchange {

enum class Colector { Symbol, PSion, Unitech, UnitechBasico, General };

struct DatosColector {
    QString nombreArchivo;   // offered by the save dialog, no extension
    QString filtro;          // the dialog's filter
    QString etiqueta;        // INTERFACE of the work table
    QString tituloProgreso;  // "Generando Archivo ..."
    bool dialogoPrimero;     // asks for the file before reading the articles
    bool conPrecio;          // the line carries the article's price
};
const DatosColector& datosColector(Colector c);

// One article as the export query returns it.
struct ArticuloCarga {
    vb::Value codigoBarra;     // CODIGOBARRA
    vb::Value codigoBarraDun;  // CODIGOBARRADUN
    vb::Value descripAbrev;    // DescripAbrev
    vb::Value descripcion;     // Descripcion (Unitech basic and general)
    vb::Currency precio;       // cost, sale or offer price (files with a price)
};

// One line: `codigo` sorts the file; `linea` is stored in the work table,
// with "¦" in place of the comma after the code in the Unitech basic and
// general files (lineaArchivo puts it back).
struct LineaCarga {
    QString codigo;
    QString linea;
};

// Why an article gives no line; empty when it gives its lines.
struct ArticuloOmitido {
    QString codigo;
    QString motivo;
};

// The lines of one article in file order. An article that cannot be
// written (a Null PSion barcode, a Unitech code over 14 characters) gives
// no line and says why in `omitido`.
std::vector<LineaCarga> lineasArticulo(Colector c, const ArticuloCarga& a, ArticuloOmitido* omitido = nullptr);

// The line as written to the file from its stored form.
QString lineaArchivo(Colector c, const QString& codigo, const QString& lineaGuardada);

// Price texts of the fixed files (exposed for the tests): the price rounded
// to three decimals, then to the mask's decimals, zero-filled on the left.
QString precioSymbol(const vb::Currency& precio);   // hundredths, 8 digits, no mark
QString precioPSion(const vb::Currency& precio);    // 000000.000
QString precioUnitech(const vb::Currency& precio);  // 00000.00

} // namespace exchange
