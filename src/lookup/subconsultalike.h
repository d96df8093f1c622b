#pragma once
// A lookup from a piece of typed text over one of the known tables and views
// (articles, customers, suppliers, contacts, accounts, streets, localities,
// delivery recipients, e-mail events, livestock lots, technicians) or any
// other table: the list shows the table's mask columns, filtered by the
// mask's condition and a LIKE on the search column.
//
// The typed text is matched as typed: its apostrophes are doubled and its
// own "%", "_" and "[" are escaped; only the wildcards the lookup adds (around
// the text, and between words when "UsaConsultaLIKE" is on) act as such.
#include "lookup/clscons3.h"

#include <QString>

#include <functional>

namespace lookup {

// Settings the sub-lookup reads through the program's run-time globals.
struct EntornoConsultaLike {
    QString tituloClientes;
    QString tituloProveedores;
    bool exigeClave = false;        // an article search needs a text
    bool mostrarStock = false;      // article lists show stock
};
void instalaEntornoConsultaLike(std::function<EntornoConsultaLike()> fuente);

// The typed text as a LIKE fragment: apostrophes doubled, wildcards escaped.
QString textoParaLike(const QString& texto);

// The column list and search column of `tabla`'s mask record in the file at
// `rutaMascaras` (for "STK_MA_ARTICULOS" the record of "V_MA_ARTICULOS",
// columns prefixed with the table and the depot columns added). `campos`
// keeps what it held when no record is found, "*" when that is blank.
void ArmaCamposArticulos(const QString& rutaMascaras, const QString& tabla, QString& campos, QString& campoBusqueda,
                         bool mostrarStock);

// Runs the lookup; `devuelto` receives the chosen value trimmed ("" when
// cancelled). `tabla` and `texto` may change as the lookup rules say.
void SubConsultaLike(QString& tabla, QString& texto, QString& devuelto, qint16 reservado, qint16 porCodigo,
                     const QString& filtro, QString& devuelto2, QString& devuelto3, QString& devuelto4,
                     Lib_ClsCons3& motor = gConsultas());

} // namespace lookup
