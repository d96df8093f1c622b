#pragma once
// Running the stock posting's statement text.
//
// ClsCmnCptes::ActualizaStock in statement mode executes nothing and
// appends its statements to the caller's text; the caller runs that text
// with EjecutaLoteStock, which sends it as one batch inside one
// transaction (the caller's when it has one open on the main connection).
// In direct mode ActualizaStock sends each row itself, also inside a
// transaction; a caller that posts a whole document in several calls (the
// count sheet's closing) opens one transaction on the main connection
// around all of them, and rolls it back when any call raised HayError.
#include "platform/vb/value.h"

#include <QHash>
#include <QString>

namespace documents {

// Columns of the articles grid that the posting reads or writes; a caller
// that feeds the posting a hidden grid of its own (the count sheet's
// closing) fills its row by these names.
namespace colstk {
inline constexpr int Articulo = 0, Descripcion = 1, Posicion = 4, Unidad = 5, Deposito = 6, Cantidad = 8,
                     Coeficiente = 10, UnidadEquiv = 11, CantidadEquiv = 12, Descuento = 14, UnidadPrecio = 15,
                     ImporteUd = 16, PrecioVenta = 17, Exento = 19, ImporteSinIva = 20, PideSerie = 22,
                     PideLote = 23, Lotes = 24, Series = 25, CantidadInsumo = 31, TasaIva = 36, Origen = 37,
                     IdOrigenLinea = 38, OrigenLote = 39, Aduana = 40, Costo = 41, ImpInternos = 43,
                     UnidadBase = 44, ImporteIvaRni = 48, Perecedero = 49, PideTalle = 64, M3 = 65, Bultos = 66,
                     Kg = 67, InsumosPorcentaje = 71, CantidadBase = 77, BaseConfirmada = 79, IdInsert = 83,
                     IdCompulsa = 84, Oferta = 88, MotivoLinea = 89, ControladoPor = 90, Comodato = 91,
                     ImpInternos2 = 96;
} // namespace colstk

// Runs the collected statements as one batch; false, with the user told of
// the database's first error, when any failed (nothing is then kept when
// the transaction is its own).
bool EjecutaLoteStock(const QString& SqlTemp);

// Why a stock posting may not take the motive `IdMotivoStock` (a blank one
// stands for the setting "MotivoStockDefault"): a code that no stock motive
// holds, or, when the posting books its entries (`conAsientos`), a motive
// without an account, whose entries would have no header to carry their
// value. Empty when it may. A posting without entries may go without any
// motive, when neither the line nor the setting gives one.
QString RechazoMotivoStock(const QString& IdMotivoStock, bool conAsientos);

// The article master's supplier account and cost, which each stock row of a
// line reads by the line's article code (and its inventory account, which
// its accounting entry reads), taken beforehand for many lines in
// one query (a count sheet's closing posts tens of thousands of lines, and a
// read per line is most of its time). While an object of this class lives,
// the posting takes an article's data from it when it holds the article's
// exact code, and reads the master as usual otherwise; the rows written are
// the same. Not nested: one at a time, on the posting's thread.
class ArticulosPrecargadosStock {
public:
    ArticulosPrecargadosStock();
    ~ArticulosPrecargadosStock();
    ArticulosPrecargadosStock(const ArticulosPrecargadosStock&) = delete;
    ArticulosPrecargadosStock& operator=(const ArticulosPrecargadosStock&) = delete;

    // The master's row of `codigo` (its IDARTICULO exactly as stored) with
    // its CUENTAPROVEEDOR, COSTO and CUENTACONTABLEC (inventory account)
    // fields as read.
    void agrega(const QString& codigo, const vb::Value& cuentaProveedor, const vb::Value& costo,
                const vb::Value& cuentaContable);
    // The same for the one article of the line about to be posted, in place
    // of the one before: a caller that reads its lines with their master
    // rows hands each over as it comes, with no table of them all.
    void fijaActual(const QString& codigo, const vb::Value& cuentaProveedor, const vb::Value& costo,
                    const vb::Value& cuentaContable);

    struct Datos {
        vb::Value cuentaProveedor, costo, cuentaContable;
    };
    // The data of the code given exactly, or null.
    static const Datos* busca(const QString& codigo);

private:
    QHash<QString, Datos> datos_;
    bool hayActual_ = false;
    QString codigoActual_;
    Datos actual_;
};

} // namespace documents
