#pragma once
// Saving the article window: a new article with the next free code, or the
// existing article of the same barcode (or, without a barcode, of the same
// description) updated. The rubro, brand and unit rows, the article row and
// its row of the sale price list are written in one transaction: a refused
// row undoes them all, the user is told, and no code is handed back.
// Typed values reach SQL through the quoting functions, so a description
// with an apostrophe is saved as typed and a typed "NULL" stays a text.
#include "articles/artalta_precios.h"

#include <QMap>
#include <QString>

#include <functional>

namespace articles::alta {

// The window's fields as the save reads them.
struct DatosArticulo {
    QString idArticulo;          // "IdArticulo"
    QString codigoBarra;         // "Codigo"
    QString descripcion;         // "Descripcion"
    QString precio;              // "Precio"
    QString costo;               // "Costo"
    QString tasaIva;             // "TasaIVA"
    QString idUnidad, idRubro, idTipo;         // code boxes
    QString descUnidad, descRubro, descTipo;   // description boxes
    // "CuentaProveedor", as written: the account's code in its stored form
    // when the window knows it (a numeric code is stored right-aligned),
    // else the text shown trimmed.
    QString cuentaProveedor;
    QString codigoArtProveedor;  // "CodigoArtProveedor"
    QString rutaImagen;          // "RutaImagen": the picture file shown
    bool exento = false;
    bool pesable = false;
    bool conImagen = false;      // the window shows a picture
    // The clerk removed the picture of its own that the article shown
    // showed: its picture files go when the article is saved without one,
    // so that it is stored removed and never found again by its name.
    bool quitaImagen = false;
    // The codes shown that the window read from a row, as stored (keyed by
    // upper-case data field: "IDUNIDAD", "IDRUBRO", "IDTIPO", "CODIGO",
    // "CODIGOARTPROVEEDOR"): while its box shows the code, the save writes
    // it in that form and finds its row by it, instead of completing the
    // text shown ("7" stored without its blanks stays "7").
    QMap<QString, QString> formasGuardadas;
    // The stored article the window shows (loaded, not reset since), its
    // code as stored; empty for a new article. Without a barcode the save
    // rewrites this one, with exactly what the window shows.
    QString articuloMostrado;
    // Set by the save: an article found by its description (not the one the
    // window shows) keeps every stored value where the window shows none
    // (its barcode, rubro, brand, unit, cost, sale price, supplier,
    // supplier's code and picture path); the fields then hold the stored
    // values, which are not written again.
    bool conservaBarra = false, conservaRubro = false, conservaTipo = false, conservaUnidad = false;
    bool conservaCosto = false, conservaPrecio = false;
    bool conservaCuenta = false, conservaCodigoArtProveedor = false, conservaRuta = false;
};

// The settings the save follows.
struct ReglasGrabacion {
    bool modoRetail = false;                // "RETAIL" is "SI"
    bool programaCompras = false;           // the suite's purchases program: no price row
    QString claseVenta = QStringLiteral("1");   // "ClasePrecioVenta", "1" when blank
    QString claseProveedor;                 // "ClasePrecioListaProv" ("1" when blank) in retail mode
    QString idLista;                        // "Brel_ListaPR" as read
    int largoCodigoBalanza = 5;             // the "C"s of "TIPOEAN", 5 when none
    QString carpetaImagenes;                // "RutaImagenes"
    // "CodigoBarraAutomatico" is "SI": an updated article's barcode becomes
    // its row number ("ID"), right-aligned in 25.
    bool codigoBarraAutomatico = false;
    // How the window's prices stand ("MaestroArticuloConIva", "PIVA"): the
    // price row's margin is worked out as the window works it out.
    ReglasPrecio precios;
    // The update's new-article mode (not the window's save): a new article
    // takes the general equivalences other articles hold for its unit.
    bool copiaEquivalencias = false;
};
ReglasGrabacion leeReglasGrabacion(bool programaCompras);

enum class Grabacion { Creado, Actualizado, Rechazado };

struct ResultadoGrabacion {
    Grabacion resultado = Grabacion::Rechazado;
    QString codigo;   // the article's code in its stored form; empty when refused
};

// Saves the article. `d` receives the codes written (article, rubro, brand,
// unit and a scale barcode made from the code). Every refusal is told
// through the UI port. `aviso` receives the progress lines of the search for
// a free code ("Buscando Codigo ..."), for the window's status line.
ResultadoGrabacion GrabaArticulo(DatosArticulo& d, const ReglasGrabacion& reglas,
                                 const std::function<void(const QString&)>& aviso = {});

// The statements that make sure a rubro, brand or unit row exists with its
// description: the insert when the code is missing, the update when present.
QString sqlInsertaSiFalta(const QString& tabla, const QString& columna, const QString& codigo,
                          const QString& descripcion);
QString sqlActualizaSiExiste(const QString& tabla, const QString& columna, const QString& codigo,
                             const QString& descripcion);

} // namespace articles::alta
