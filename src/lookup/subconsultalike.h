#pragma once
// A lookup from a piece of typed text over one of the known tables and views
// (articles, customers, suppliers, contacts, accounts, streets, localities,
// delivery recipients, e-mail events, livestock lots, technicians) or any
// other table: the list shows the table's mask columns, filtered by the
// mask's condition and a LIKE on the search column.
//
// The typed text reaches the statement with its apostrophes doubled; the
// wildcards the user typed ("%", "_") act as wildcards, as do those the
// lookup adds (around the text, and between words when "UsaConsultaLIKE" is
// on). Text the user did not type goes through escapaComodines as well.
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

// A typed text as a LIKE fragment: apostrophes doubled, the user's own
// wildcards kept.
QString textoParaLike(const QString& texto);
// A text the user did not type (a code read from a device or a file) as a
// LIKE fragment matched literally: apostrophes doubled and "%", "_" and "["
// escaped as "[%]", "[_]" and "[[]".
QString escapaComodines(const QString& texto);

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
