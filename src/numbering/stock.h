#pragma once
// Stock data services: the number of a stock document the program creates
// by itself, the inputs of a produced article and the lots that cover an
// input, the base unit of an article and the equivalences between its
// units, the stock balance of an article, and the measure columns (bulk,
// cubic metres, kilograms) of a document's article line.
//
// One S_TA_EQUIV row says: one IDUNIDAD of the article equals COEFICIENTE
// units of IDUNIDAD_EQUIV. Kilogram rows are stored the same way, so the
// kilogram path (an article with rows from its base and from the kilogram
// unit to a third unit W) gives the coefficient k1 / k2: one base unit is
// k1 W, one kilogram is k2 W, so one base unit weighs k1 / k2 kilograms.
#include "db/dbdll.h"
#include "numbering/numeracion.h"
#include "platform/controls/flexgrid.h"

#include <QString>

#include <vector>

namespace numbering {

// A 13-character identifier (branch, number, letter) for a stock document of
// the type, reserved in its number book and past the stock rows already
// stored under it. `Sucursal` and `Letra` carry the caller's preset in and
// the book's out. Empty when no number could be taken; `resultado`, when
// given, tells why.
QString AsignarNumeroComprobante(const QString& TC, QString& Sucursal, QString& Letra,
                                 db::DB_Dll& base = db::gBaseDatos(), Eleccion* resultado = nullptr);

// One input of a produced article, or one lot drawn on.
struct RegInsumo {
    QString Codigo;     // 25 characters: the input article, or the lot number (blank: no lot)
    QString IdUnidad;   // 4 characters: the input's unit; blank in a list of lots
    double Cantidad = 0;
};

// Whether the article has inputs; unless `soloVerifica`, the list gets one
// element per input row. The list is emptied first.
bool IdArticuloTieneInsumos(const QString& articulo, std::vector<RegInsumo>& lista, bool soloVerifica,
                            db::DB_Dll& base = db::gBaseDatos());

// Spreads `cantidad` over the article's lots with stock in the depot, in lot
// order; what they do not cover goes to one element without a lot. False
// (the list untouched) for the depot mark "ELDELGRID"; false with one
// element without a lot when no lot has stock.
bool ArticuloTieneLotes(const QString& articulo, const QString& deposito, std::vector<RegInsumo>& lista,
                        double cantidad, db::DB_Dll& base = db::gBaseDatos());

// The article's own unit (IdUnidad of V_MA_ARTICULOS), trimmed. An article
// without a row raises to the caller.
QString ObtieneUnidadBase(const QString& articulo, db::DB_Dll& base = db::gBaseDatos());

// The coefficient between the asked unit and a base (the caller's, or the
// article's unit when `unidadBase` is empty; it then receives that unit).
// Operator "/": q in the asked unit is q / k in the base; "*": q × k.
// `baseEnBlanco` is set, and nothing read, when the base is blank.
bool IdArticuloTieneEquivalencias(const QString& articulo, const QString& unidadPedida, QString& operador,
                                  QString& unidadBase, double& coeficiente, bool& baseEnBlanco,
                                  db::DB_Dll& base = db::gBaseDatos());

// A quantity in unit `unidad` (empty: the article's unit, which the
// variable then receives) expressed in `unidadBuscada`, rounded to four
// decimals with halves to even; 0 without an equivalence.
double ConvierteCantidadxEquiv(const QString& articulo, QString& unidad, double cantidad, const QString& unidadBuscada,
                               db::DB_Dll& base = db::gBaseDatos());
// The same unrounded; the quantity unchanged without an equivalence.
double RevierteCantidadxEquiv(const QString& articulo, QString& unidad, double cantidad, const QString& unidadBuscada,
                              db::DB_Dll& base = db::gBaseDatos());

// The stock of the article in the depot (all depots when blank) and unit, or
// in units from STK_STOCK_UDKG when the suite keeps units and kilograms. A
// blank article leaves `saldo` as it was.
void ControlStock(const QString& deposito, const QString& articulo, const QString& unidad, double& saldo,
                  db::DB_Dll& base = db::gBaseDatos());

// Columns of a document's articles grid read and written here.
namespace col {
inline constexpr int IdArticulo = 0;
inline constexpr int IdUnidad = 5;
inline constexpr int Cantidad = 8;
inline constexpr int IdUnidadEquiv = 11;
inline constexpr int CantidadEquiv = 12;
inline constexpr int M3 = 65;
inline constexpr int Bultos = 66;
inline constexpr int Kg = 67;
inline constexpr int PideEquivalencia = 97;
} // namespace col

// Recomputes the bulk (66), cubic-metre (65) and kilogram (67) columns of the
// grid's current row from its quantity and unit. Errors reach the caller.
void CalculaCantidadesBlKgM3(ctl::FlexGrid& grid, db::DB_Dll& base = db::gBaseDatos());

} // namespace numbering
