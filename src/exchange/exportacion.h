#pragma once
// The collectors' article load files: the articles that pass the export
// filter, priced from their cost or from a sale price list with its offers,
// turned into the collector's lines (formatos.h), stored in the work table
// AUX_INTERFACE_INVENTARIO under the run's tag and owner, read back sorted
// by code, and written to the chosen file in one piece (Windows-1252, CR LF).
//
// A run owns only the work rows of its tag and owner ("<user>|<computer>"):
// other users and computers are never touched. Articles that give no line
// (no price, a code the collector cannot hold, a line the table refused) are
// listed in the end message. A run whose filter and price source find no
// article, or whose articles all were left out, says so and writes nothing:
// a file chosen keeps what it held.
#include "db/dbdll.h"
#include "exchange/formatos.h"
#include "platform/ado/recordset.h"
#include "platform/vb/date.h"

#include <QString>

#include <functional>
#include <vector>

namespace exchange {

// The export filter: the window's WHERE text when it is not blank, else the
// standard one (articles in use with a barcode). The run checks the text
// first (filtro.h).
QString FiltroExportacion(const QString& txtWhere);

// The price-class settings name columns (PRECIO<n>): only digits are taken.
// An empty text is valid (the plain PRECIO column).
bool esClasePrecio(const QString& clase);

// The article query. `lista` is the sale list code in its stored form;
// `costo` chooses the cost form, where the classes and list are not used.
QString sentenciaArticulosExport(Colector c, bool costo, const QString& filtro, const QString& claseVenta,
                                 const QString& claseOferta, const QString& lista);

// The price of the current row of a sale-list query: the offer when its
// period holds the server's present time (`ahora`, asked only for rows whose
// start is a date) and it is above 0, else the sale price. Raises error 94
// for a Null sale price.
vb::Currency VerificaOferta(const ado::Recordset& rs, const std::function<vb::Date()>& ahora);

// What the window gives a run.
struct PedidoExportacion {
    QString lista;      // the price source: "Costo", a sale list's code (its last four characters are
                        // taken), or "" when none was chosen
    QString txtWhere;   // the export filter box
    QString usuario;    // the logged-in application user
    QString equipo;     // the computer's name
    bool administrador = false;   // the user may type the filter by hand
};

struct InformeExportacion {
    enum Resultado { Cancelado, SinDatos, Generado, Error };
    Resultado resultado = Cancelado;
    QString ruta;
    int lineas = 0;
    bool interrumpido = false;            // the user stopped a dialog-first run
    bool listaCosto = false;              // the run chose "Costo" for an empty choice
    std::vector<ArticuloOmitido> omitidos;
};

// One export run as the export command starts it: dialogs, progress and
// messages through the UI port, statements through `base`.
InformeExportacion ExportaColector(Colector c, const PedidoExportacion& pedido,
                                   db::DB_Dll& base = db::gBaseDatos());

// The end message: the standard text and, when articles were left out, how
// many and which (the first 20).
QString mensajeFinExportacion(const InformeExportacion& informe);

} // namespace exchange
