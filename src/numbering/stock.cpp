/*
 * Numbers stock documents past those already stored, lists an article's components, spreads a
 * quantity over its lots, reads balances and converts between units. Conversions run from the grid
 * or a caller through ConvierteCantidadxEquiv or RevierteCantidadxEquiv to
 * IdArticuloTieneEquivalencias, which looks for a coefficient in S_TA_EQUIV and returns it with an
 * operator. That operator reads the opposite way from the arithmetic applied to a quantity: "/"
 * multiplies and "*" divides. Most routines run their queries as steps under the error dialog,
 * while the small readers below them let errors rise to the steps that call them.
 */
#include "numbering/stock.h"

#include "numbering/comun.h"

#include "app/globals.h"
#include "platform/companion/globales.h"
#include "platform/vb/convert.h"
#include "platform/vb/currency.h"
#include "platform/vb/text.h"

#include <algorithm>
#include <optional>

namespace numbering {

using namespace detalle;

namespace {

vexalon2::Utiles& utiles() { return vexalon2::gUtiles(); }

// Two unit codes compared without case or surrounding blanks.
bool mismaUnidad(const QString& a, const QString& b) { return iguales(vb::Trim(a), vb::Trim(b)); }

// The order of the two units carries the meaning: the row's coefficient says how many
// `equivalente` make one `unidad`. A row from box to piece with 12 means twelve pieces to a box.
QString sqlEquivalencia(const QString& articulo, const QString& unidad, const QString& equivalente) {
    return QStringLiteral("SELECT * FROM  S_TA_EQUIV  with(nolock)  WHERE IdArticulo = ") + comillas(codigo(articulo, 25))
           + QStringLiteral(" AND IDUNIDAD = ") + comillas(codigo(unidad, 4)) + QStringLiteral(" AND IDUNIDAD_EQUIV = ")
           + comillas(codigo(equivalente, 4));
}

// The coefficient of a row, when there is one. A Null coefficient raises.
std::optional<double> coeficienteDe(db::DB_Dll& base, const QString& sql) {
    ado::Recordset rs;
    abreLectura(base, sql, rs);
    std::optional<double> k;
    if (!rs.Eof())
        k = rs.Fields(QStringLiteral("Coeficiente")).Value().toDouble();
    cierra(base, rs);
    return k;
}

} // namespace

QString AsignarNumeroComprobante(const QString& TC, QString& Sucursal, QString& Letra, db::DB_Dll& base,
                                 Eleccion* resultado) {
    const QString tc = comillas(codigo(TC, 4));
    // The adjustment handed to `reserva`: it changes `num` when the proposed document already
    // exists in V_MV_STOCK and leaves it alone otherwise. False means that the user left on an
    // error.
    const Ajuste pasadoElStock = [&](const QString& suc, QString& num, const QString& letra) {
        ado::Recordset rs;
        bool tomado = false;
        const core::StepsOutcome fin = core::runSteps(
            {
                [&] {
                    abreLectura(base,
                                QStringLiteral("SELECT TC,IDCOMPROBANTE From V_MV_STOCK  with(nolock) WHERE TC = ") + tc
                                    + QStringLiteral(" AND IDCOMPROBANTE = ") + comillas(suc + num + letra),
                                rs);
                    tomado = !rs.Eof();
                    cierra(base, rs);
                },
                [&] {
                    if (!tomado)
                        return;
                    // A document id is 4 characters of branch, 8 of number and 1 of letter. Within
                    // one branch and letter the numbers are zero-padded to the same width, so the
                    // highest text is also the highest number.
                    abreLectura(base,
                                QStringLiteral("SELECT MAX(IDCOMPROBANTE) AS ULTIMO From V_MV_STOCK  with(nolock) WHERE TC = ")
                                    + tc + QStringLiteral(" AND SUBSTRING(IDCOMPROBANTE, 1, 4)= ") + comillas(suc)
                                    + QStringLiteral(" AND SUBSTRING(IDCOMPROBANTE, 13, 1)= ") + comillas(letra),
                                rs);
                    // Past the highest number used, and never back below the
                    // taken proposal (the book already stands past it).
                    const double propuesta = vb::Val(num);
                    double siguiente = 1;
                    // From "000100000057X", the eight characters starting at the fifth are
                    // "00000057", which gives 58.
                    if (!rs.Eof() && !esNulo(rs, QStringLiteral("ULTIMO")))
                        siguiente = vb::Val(vb::Mid(texto(rs, QStringLiteral("ULTIMO")), 5, 8)) + 1;
                    // With 57 as the highest stored number and a taken proposal of 40, the larger
                    // of 58 and 41 is used, written as "00000058".
                    num = ceros(std::max(siguiente, propuesta + 1), 8);
                    cierra(base, rs);
                },
            },
            dialogo(base, QStringLiteral("AsignarNumeroComprobante")));
        cierra(base, rs);
        return fin != core::StepsOutcome::Left;
    };
    QString numero;
    bool modifica = false;
    // Sucursal and Letra go in by reference, so the id built below uses them as they stand after
    // the reservation, not as the caller sent them.
    const Eleccion e = reserva(TC, Sucursal, numero, Letra, modifica, app::gUNegocio, false, base, 50, pasadoElStock);
    if (resultado)
        *resultado = e;
    // An empty text is the only sign of failure in the return value; a caller that needs the
    // reason must pass `resultado`, which may be null.
    return e == Eleccion::Elegido ? Sucursal + numero + Letra : QString();
}

// With `soloVerifica` the answer comes from the first read alone, but the list is emptied all the
// same, so a caller can't keep older entries in it.
bool IdArticuloTieneInsumos(const QString& articulo, std::vector<RegInsumo>& lista, bool soloVerifica,
                            db::DB_Dll& base) {
    bool resultado = false;
    ado::Recordset rs;
    core::runSteps(
        {
            [&] {
                abreLectura(base,
                            QStringLiteral("SELECT * FROM V_MA_INSUMOS  with(nolock)  WHERE IDARTICULO = ")
                                + comillas(codigo(articulo, 25)),
                            rs);
            },
            [&] { lista.clear(); },
            [&] { resultado = !rs.Eof(); },
            [&] {
                if (!resultado || soloVerifica)
                    return;
                // Codes are brought to their full widths, 25 for the article and 4 for the unit,
                // before they enter the list.
                for (; !rs.Eof(); rs.MoveNext())
                    lista.push_back({utiles().CompletaTexto(texto(rs, QStringLiteral("IdArticuloInsumo")), 25),
                                     utiles().CompletaTexto(texto(rs, QStringLiteral("IdUnidadInsumo")), 4),
                                     numero(rs, QStringLiteral("Cantidad"))});
            },
        },
        dialogo(base, QStringLiteral("IdArticuloTieneInsumos")));
    cierra(base, rs);
    return resultado;
}

// Takes from the lots in NROLOTE order until the quantity is covered, and puts what they can't
// cover in an entry without a lot. With lots of 5 and 8, asking for 10 gives 5 and 5; asking for
// 20 gives 5, 8 and 7 without a lot. True means that some lot has stock, not that the lots are
// enough.
bool ArticuloTieneLotes(const QString& articulo, const QString& deposito, std::vector<RegInsumo>& lista,
                        double cantidad, db::DB_Dll& base) {
    // For this deposit the list is returned as it came, not emptied.
    if (iguales(deposito, QStringLiteral("ELDELGRID")))
        return false;
    const QString sinLote = utiles().CompletaTexto(QString(), 25);
    const QString sinUnidad = utiles().CompletaTexto(QString(), 4);
    bool resultado = false;
    ado::Recordset rs;
    core::runSteps(
        {
            [&] {
                abreLectura(base,
                            QStringLiteral("SELECT * FROM STK_SERIES_Y_LOTES WHERE IdArticulo = ")
                                + comillas(utiles().CompletaCodigo(articulo, 25))
                                + QStringLiteral(" AND CANTIDAD > 0  AND IDDEPOSITO = ") + comillas(codigo(deposito, 4))
                                + QStringLiteral(" and not nrolote is null ORDER BY NROLOTE"),
                            rs);
            },
            [&] {
                lista.clear();
                resultado = !rs.Eof();
                // The list still covers the whole quantity here, although the answer is false.
                if (!resultado) {
                    lista.push_back({sinLote, sinUnidad, cantidad});
                    return;
                }
                double tomado = 0;
                for (; !rs.Eof(); rs.MoveNext()) {
                    const QString lote = utiles().CompletaTexto(texto(rs, QStringLiteral("NroLote")), 25);
                    const double p = numero(rs, QStringLiteral("Cantidad"));
                    // Equality counts as covered, so a lot that fits exactly ends the loop and no
                    // entry of zero follows it.
                    if (tomado + p >= cantidad) {
                        lista.push_back({lote, sinUnidad, cantidad - tomado});
                        // Set to the exact quantity, not summed, so that rounding in the additions
                        // can't leave a tiny remainder for the test after the loop.
                        tomado = cantidad;
                        break;
                    }
                    lista.push_back({lote, sinUnidad, p});
                    tomado += p;
                }
                if (cantidad > tomado)
                    lista.push_back({sinLote, sinUnidad, cantidad - tomado});
            },
        },
        dialogo(base, QStringLiteral("ArticuloTieneLotes")));
    cierra(base, rs);
    return resultado;
}

// Runs without a dialog of its own; an error rises to the caller.
QString ObtieneUnidadBase(const QString& articulo, db::DB_Dll& base) {
    ado::Recordset rs;
    abreLectura(base,
                QStringLiteral("SELECT IDUNIDAD FROM V_MA_ARTICULOS WHERE IDARTICULO = ") + comillas(codigo(articulo, 25)),
                rs);
    const QString unidad = vb::Trim(texto(rs, QStringLiteral("IdUnidad")));
    cierra(base, rs);
    return unidad;
}

// Tries three sources in turn and stops at the first hit: the row from the base unit to the
// requested one, the row the other way round, and for kilograms a path through a third unit. An
// empty `unidadBase` is filled with the article's own unit. When nothing is found the coefficient
// is 0 and `operador` keeps the caller's value, so the return value must be tested first.
bool IdArticuloTieneEquivalencias(const QString& articulo, const QString& unidadPedida, QString& operador,
                                  QString& unidadBase, double& coeficiente, bool& baseEnBlanco, db::DB_Dll& base) {
    coeficiente = 0;
    baseEnBlanco = false;
    bool hallado = false;
    QString b;
    bool fin = false;
    core::runSteps(
        {
            [&] { b = unidadBase.isEmpty() ? ObtieneUnidadBase(articulo, base) : unidadBase; },
            [&] {
                // A unit made of blanks is not looked up in the article, as only an empty text is;
                // it ends the search here and leaves `unidadBase` unchanged.
                baseEnBlanco = vb::Trim(b).isEmpty();
                if (baseEnBlanco)
                    fin = true;
                else
                    unidadBase = b;
            },
            [&] {
                if (fin)
                    return;
                if (const auto k = coeficienteDe(base, sqlEquivalencia(articulo, b, unidadPedida))) {
                    hallado = true;
                    coeficiente = *k;
                    // With base box, requested piece and coefficient 12, "/" makes `convierte`
                    // multiply: 3 boxes are 36 pieces.
                    operador = QStringLiteral("/");
                }
            },
            [&] {
                if (fin || hallado)
                    return;
                if (const auto k = coeficienteDe(base, sqlEquivalencia(articulo, unidadPedida, b))) {
                    hallado = true;
                    coeficiente = *k;
                    // Here the row says how many base units make one requested unit. With base
                    // piece, requested box and 12, "*" makes `convierte` divide: 36 pieces are 3
                    // boxes.
                    operador = QStringLiteral("*");
                }
            },
            // Kilograms through the article's own unit W: one base unit is k1 W
            // and one kilogram is k2 W.
            [&] {
                if (fin || hallado || !mismaUnidad(unidadPedida, app::gUnidadKG))
                    return;
                ado::Recordset rs;
                abreLectura(base,
                            QStringLiteral("SELECT IDUNIDAD FROM V_MA_ARTICULOS  with(nolock)  WHERE IdArticulo = ")
                                + comillas(codigo(articulo, 25)),
                            rs);
                const bool hay = !rs.Eof();
                const QString w = hay ? texto(rs, QStringLiteral("IdUnidad")) : QString();
                cierra(base, rs);
                // If the article's unit is the base itself, the two direct lookups have already
                // covered this path. It can thus help only when the caller gave a base unit
                // different from the article's.
                if (!hay || mismaUnidad(w, b))
                    return;
                const auto k1 = coeficienteDe(base, sqlEquivalencia(articulo, b, w));
                if (!k1)
                    return;
                const auto k2 = coeficienteDe(base, sqlEquivalencia(articulo, unidadPedida, w));
                // A zero here would be the divisor below, so it counts as no equivalence.
                if (!k2 || *k2 == 0)
                    return;
                hallado = true;
                // If one base unit is 6 W and one kilogram is 2 W, the coefficient is 3 kilograms
                // per base unit, and 4 base units become 12 kilograms.
                coeficiente = *k1 / *k2;
                operador = QStringLiteral("/");
            },
        },
        dialogo(base, QStringLiteral("IdArticuloTieneEquivalencias")));
    return hallado;
}

namespace {

// The quantity through the coefficient in the wanted direction; nullopt
// without an equivalence.
std::optional<double> convierte(const QString& articulo, QString& unidad, double cantidad, const QString& buscada,
                                db::DB_Dll& base) {
    QString operador;
    double k = 0;
    bool blanco = false;
    // The quantity's own unit goes in as the base, so an empty `unidad` comes back to the caller
    // filled with the article's unit.
    if (!IdArticuloTieneEquivalencias(articulo, buscada, operador, unidad, k, blanco, base))
        return std::nullopt;
    if (operador == QLatin1String("*")) {
        // Division of doubles would give an infinity without stopping; raising keeps it out of the
        // quantities.
        if (k == 0)
            throw core::VbError(core::err::DivisionByZero, QStringLiteral("División por cero"));
        return cantidad / k;
    }
    return cantidad * k;
}

} // namespace

// A missing equivalence gives 0, which a caller can't tell from a quantity of zero. The result
// goes through Currency, so it keeps four decimals: 10 divided by 3 comes back as 3.3333.
double ConvierteCantidadxEquiv(const QString& articulo, QString& unidad, double cantidad, const QString& unidadBuscada,
                               db::DB_Dll& base) {
    if (cantidad == 0)
        return 0;
    if (mismaUnidad(unidad, unidadBuscada))
        return cantidad;
    const auto q = convierte(articulo, unidad, cantidad, unidadBuscada, base);
    return q ? vb::Currency::fromDouble(*q).toDouble() : 0;
}

// Converts in the same direction as ConvierteCantidadxEquiv, with two differences: the result is
// not cut to Currency decimals, and without an equivalence the quantity comes back unchanged
// instead of 0.
double RevierteCantidadxEquiv(const QString& articulo, QString& unidad, double cantidad, const QString& unidadBuscada,
                              db::DB_Dll& base) {
    if (cantidad == 0)
        return 0;
    if (mismaUnidad(unidad, unidadBuscada))
        return cantidad;
    return convierte(articulo, unidad, cantidad, unidadBuscada, base).value_or(cantidad);
}

void ControlStock(const QString& deposito, const QString& articulo, const QString& unidad, double& saldo,
                  db::DB_Dll& base) {
    // `saldo` keeps the caller's value here, so it must be set before the call.
    if (vb::Trim(articulo).isEmpty())
        return;
    const QString art = comillas(utiles().CompletaCodigo(articulo, 25));
    const QString dep = comillas(utiles().CompletaCodigo(deposito, 4));
    const QString ud = comillas(utiles().CompletaCodigo(unidad, 4));
    QString sql;
    // This setting comes first and ignores the unit. Without it, a deposit selects the balance for
    // that deposit and unit, and a blank deposit adds up the unit's stock over all deposits.
    if (app::gUsaStockUdKg)
        sql = QStringLiteral("SELECT CantidadUd AS STOCK FROM STK_STOCK_UDKG with(nolock) WHERE IDARTICULO = ") + art
              + QStringLiteral(" AND IDDEPOSITO = ") + dep;
    else if (!vb::Trim(deposito).isEmpty())
        sql = QStringLiteral("SELECT STOCK AS STOCK FROM STK_SALDOS_UNIDADES with(nolock) WHERE IDARTICULO = ") + art
              + QStringLiteral(" AND EQUIVALENCIA = ") + ud + QStringLiteral(" AND IDDEPOSITO = ") + dep;
    else
        sql = QStringLiteral("SELECT SUM(STOCK) AS STOCK  FROM STK_SALDOS_UNIDADES with(nolock) WHERE IDARTICULO = ") + art
              + QStringLiteral(" AND EQUIVALENCIA = ") + ud + QStringLiteral(" ");
    ado::Recordset rs;
    core::runSteps(
        {
            [&] { abreLectura(base, sql, rs); },
            [&] { saldo = rs.Eof() ? 0.0 : numero(rs, QStringLiteral("STOCK")); },
        },
        dialogo(base, QStringLiteral("ControlStock")));
    cierra(base, rs);
}

// Works on the grid's current row and writes its packages, cubic metres and kilograms. A measure
// already present in the row is copied; the others are converted from the quantity, and one
// without an equivalence becomes 0.
void CalculaCantidadesBlKgM3(ctl::FlexGrid& grid, db::DB_Dll& base) {
    const int r = grid.Row();
    const auto celda = [&](int c) { return grid.TextMatrix(r, c); };
    const double cantidad = utiles().TextoANumero(celda(col::Cantidad)).toDouble();
    const auto convertida = [&](const QString& medida) {
        // A copy, because the conversion may fill in an empty unit and the grid cell must not
        // change with it.
        QString unidad = vb::Trim(celda(col::IdUnidad));
        return vb::Value(ConvierteCantidadxEquiv(celda(col::IdArticulo), unidad, cantidad, medida, base)).text();
    };
    // With "-1" in this cell the packages stay as they are; the two measures below are
    // recalculated either way.
    if (celda(col::PideEquivalencia) != QLatin1String("-1")) {
        if (iguales(celda(col::IdUnidadEquiv), app::gUnidadBL))
            grid.setTextMatrix(r, col::Bultos, celda(col::CantidadEquiv));
        else
            grid.setTextMatrix(r, col::Bultos, convertida(app::gUnidadBL));
    }
    for (const auto& [columna, medida] : {std::pair{col::M3, app::gUnidadM3}, std::pair{col::Kg, app::gUnidadKG}}) {
        // When the row's equivalent unit is this measure no lookup is needed: if it is also the
        // row's main unit, the plain quantity is right, otherwise the equivalent quantity is.
        if (iguales(celda(col::IdUnidadEquiv), medida))
            grid.setTextMatrix(r, columna,
                               iguales(celda(col::IdUnidad), celda(col::IdUnidadEquiv)) ? celda(col::Cantidad)
                                                                                         : celda(col::CantidadEquiv));
        else
            grid.setTextMatrix(r, columna, convertida(medida));
    }
}

} // namespace numbering
