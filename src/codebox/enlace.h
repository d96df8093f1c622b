#pragma once
// What binding the code box to a table name means: the table it searches,
// the description and code columns it shows and matches, the extra filter of
// every search, and the name written back into the caller's variable. A pure
// function of the name, so the catalogue can be read and tested as a table.
#include <QString>

#include <optional>

namespace codebox {

struct Enlace {
    QString tabla;                           // what the search reads and creation writes
    std::optional<QString> descripcion;      // unset: the previous binding's column stays
    std::optional<QString> codigo;
    std::optional<QString> nombreDevuelto;   // written back into the caller's variable
    QString filtro;                          // begins with "and" (or " and"), or empty
    bool resultado = false;                  // the control can search it
    bool modoFecha = false;                  // "FECHA": the month calendar
    bool restriccionVendedor = false;        // customers and suppliers: only the user's seller
    bool articulosDeshabilitados = false;    // refused at once: the article search is switched off
};

// The binding of `nombre` as the host passed it. `deshabilitarArticulos` is
// the setting that switches the article search off.
Enlace resolverEnlace(const QString& nombre, bool deshabilitarArticulos);

// The table's name without the suite's prefixes, for the creation question
// ("V_TA_Rubros" gives "Rubros").
QString nombreCorto(const QString& tabla);

} // namespace codebox
