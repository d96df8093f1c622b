// The production-input discharge: after a document's own rows, the inputs
// of each produced article move with it, as rows of a stock document of
// type "PE" that point back to the posting document and to the line's
// article. Its number is reserved in the "PE" book inside the posting's
// transaction, so the rows and the book advance together.
#include "documents/posting_comun.h"
#include "documents/posting_estado.h"

#include "app/globals.h"
#include "app/settings.h"
#include "db/builder.h"
#include "lookup/existearticulo.h"
#include "numbering/stock.h"
#include "platform/companion/globales.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"
#include "platform/vb/text.h"

#include <QCoreApplication>

#include <vector>

namespace documents::posting {

namespace {

// Turns the lines of the posting grid into stock rows for the inputs their articles consume. After
// the early exits of descargaInsumos, each grid line is filtered, its inputs are listed, and every
// input is resolved to an article or kept as free text, split by lot where lots are found, and
// converted to units. The fila1 lambda builds all the rows and either runs the insert or appends
// it to SqlTemp. The rows share one document number and a running e.secuencia, and
// e.cuentaResuelta is left with the account of the last row built.
QString sinComillasInsumo(const QString& s) { return QString(s).remove(QLatin1Char('\'')); }

// One column of the article master ("" when the article is not there).
QString datoArticuloInsumo(db::DB_Dll& base, const QString& codigo, const QString& campo) {
    // A blank column also comes back as "", so callers cannot tell it from a missing article.
    return vb::Trim(base.DatosTabla(QStringLiteral("V_MA_ARTICULOS"), codigo, campo, QStringLiteral("IDARTICULO")).text());
}

// The article an input names, through the article finder: true with
// `codigo` turned into the article's code.
bool articuloDelInsumo(QString& codigo) {
    // The finder works on a copy, so a failed search leaves `codigo` as it was; the other outputs
    // are discarded.
    QString c = codigo, descripcion, udBase, lote;
    ado::Recordset rs;
    bool directo = false;
    vb::Currency importe;
    double cantidad = 0;
    qint16 modo = 0;
    if (!lookup::ExisteArticulo(c, rs, true, directo, descripcion, QString(), udBase, QString(), cantidad, importe,
                                lote, QString(), modo))
        return false;
    // The code is replaced before the test, so a match with a blank code returns false with
    // `codigo` already emptied. The caller must not use it after false.
    codigo = vb::Trim(c);
    return !codigo.isEmpty();
}

} // namespace

// True means either that nothing had to be discharged or that every row went through; false means
// that an insert failed, and the remaining lines are then abandoned. Rows already executed are not
// undone here. Failing to obtain a number throws instead.
bool descargaInsumos(EstadoPosteo& e, const DatosDescarga& d, QString& SqlTemp) {
    const bool esOP = tipoEnLista(e.tc, {"OP"});
    if ((esOP && d.opConSPNL) || tipoEnLista(e.tc, {"SPL", "AJP", "AJN"}))
        return true;
    if (!esOP && d.cargaInsumosProduccion && QCoreApplication::applicationName().compare(
                                                        QStringLiteral("QVOrdenProduccion"), Qt::CaseInsensitive) == 0)
        return true;
    if (d.descargaInsumosProduccion || esOP)
        return true;

    db::DB_Dll& base = db::gBaseDatos();
    ctl::FlexGrid& g = *e.grid;
    QString documentoPE;
    QString sucursalPE = QStringLiteral("0001"), letraPE = QStringLiteral("X");
    // Pass 3 goes on from the sequence held in `e`; any other pass restarts it, so its first row
    // gets 1.
    if (e.pasada != 3)
        e.secuencia = 0;
    // Separate from having a number: one may be reserved and still no row built, when every input
    // of the line is passed over.
    bool escribio = false;
    const int filas = g.Rows() - 1;
    for (int fila = 1; fila <= filas; ++fila) {
        const auto celda = [&](int c) { return g.TextMatrix(fila, c); };
        if (importe(celda(colstk::Cantidad)) == vb::Currency() || celda(colstk::Articulo).isEmpty())
            continue;
        const QString articulo = vb::Trim(celda(colstk::Articulo));
        // An empty cell counts as "no" without reaching banderaPermisiva.
        const bool porcentaje = !celda(colstk::InsumosPorcentaje).isEmpty()
                                && banderaPermisiva(celda(colstk::InsumosPorcentaje));
        double cantidadLinea = importe(celda(colstk::Cantidad)).toDouble();
        // Percentage lines are measured on the base quantity when it is positive: with Cantidad 10
        // and CantidadBase 250 the inputs are computed on 250. With a base of 0, or without the
        // percentage mark, they are computed on 10.
        if (porcentaje && importe(celda(colstk::CantidadBase)) > vb::Currency())
            cantidadLinea = importe(celda(colstk::CantidadBase)).toDouble();
        const QString unidadLinea = vb::Trim(celda(colstk::Unidad));
        // Articles whose PROCEDENCIA is PRODUCCION are left out before their inputs are even
        // looked up.
        if (igualesTexto(datoArticuloInsumo(base, articulo, QStringLiteral("PROCEDENCIA")), QStringLiteral("PRODUCCION")))
            continue;
        std::vector<numbering::RegInsumo> insumos;
        if (!numbering::IdArticuloTieneInsumos(articulo, insumos, false))
            continue;
        // The number is taken at the first line that has inputs, so a document without them uses
        // none, and later lines reuse it.
        if (documentoPE.isEmpty()) {
            documentoPE = numbering::AsignarNumeroComprobante(QStringLiteral("PE"), sucursalPE, letraPE);
            if (documentoPE.isEmpty())
                throw core::VbError(core::err::UserObjectError,
                                    QStringLiteral("No se pudo tomar el número del comprobante PE."));
        }

        // One discharge row: the production row when `insumo` is null.
        const auto fila1 = [&](const numbering::RegInsumo* insumo, const QString& codigoInsumo, const QString& texto,
                               double cantidad, bool conLote, const QString& lote, double cantidadUd,
                               double coeficiente) -> bool {
            // Incremented before use and for every row, the production row included, so numbers do
            // not repeat across the lines of a call.
            e.secuencia += 1;
            ParesFila pares;
            // Values are passed as finished SQL text: strings need textoSql and numbers numeroSql
            // before they get here, while e.fechaSql goes in as it stands.
            const auto par = [&](const char* campo, const QString& valor) { pares.agrega(campo, valor); };
            par("TC", textoSql(QStringLiteral("PE")));
            par("IdComprobante", textoSql(documentoPE));
            if (!e.compras)
                par("IdComplemento", db::DB_Dll::SQLValue(vb::Value(e.idComplemento), QStringLiteral("")));
            par("Secuencia", QString::number(qint64(e.secuencia)));
            par("Fecha", e.fechaSql);
            QString deposito;
            // Pass 3 uses the destination deposit. Otherwise the line's own deposit wins, and a
            // blank one falls back to the default or to the document's, according to
            // marcaDeposito. Only the line's own is quoted here, so the fields of `e` must already
            // hold SQL text.
            if (e.pasada == 3) {
                deposito = e.idDepositoDestino;
            } else {
                const QString propio = vb::Trim(celda(colstk::Deposito));
                deposito = propio.isEmpty() ? (e.marcaDeposito ? e.depositoDefault : e.idDeposito)
                                            : textoSql(codigoStock(propio, 4));
            }
            par("IdDeposito", deposito);
            // A null `insumo` selects the production row, which takes its article, description and
            // units from the grid and ignores codigoInsumo, texto and lote.
            if (insumo) {
                par("IdArticulo", textoSql(codigoStock(codigoInsumo, 25)));
                par("Descripcion", textoSql(sinComillasInsumo(texto)));
                if (conLote)
                    par("NroLote", textoSql(codigoStock(lote, 25)));
                // NUL characters are removed before trimming so that a unit filled with them
                // counts as blank and is written as NULL.
                const QString ud = vb::Trim(QString(insumo->IdUnidad).remove(QChar(0)));
                par("IdUnidad", ud.isEmpty() ? QStringLiteral("NULL") : textoSql(codigoStock(ud, 4)));
                par("CantidadUd", numeroSql(cantidadUd));
                par("IdUnidadBase", textoSql(codigoStock(unidadLinea, 4)));
            } else {
                par("IdArticulo", textoSql(codigoStock(articulo, 25)));
                par("Descripcion", textoSql(sinComillasInsumo(vb::Trim(celda(colstk::Descripcion)))));
                par("IdUnidad", textoSql(codigoStock(celda(colstk::Unidad), 4)));
                par("CantidadUD", numeroSql(cantidadUd));
                par("IdUnidadBase", textoSql(codigoStock(celda(colstk::UnidadBase), 4)));
            }
            par("equiv_udbase", numeroSql(coeficiente));
            par("Cantidad", numeroSql(cantidad));
            if (!vb::Trim(app::gCaja).isEmpty()) {
                // This edits the global itself, so gCaja stays without apostrophes after the call.
                app::gCaja.remove(QLatin1Char('\''));
                par("IdCaja", textoSql(codigoStock(app::gCaja, 4)));
            }
            QString cuenta = vb::Trim(e.cuenta);
            if (igualesTexto(cuenta, QStringLiteral("PorDefault"))) {
                // With PorDefault the account comes from the article master. A percentage line
                // uses the produced article for all its rows; otherwise each input uses its own.
                // If that is blank, the column is left out of the insert.
                const QString clave = porcentaje || !insumo ? codigoStock(articulo, 25) : codigoStock(codigoInsumo, 25);
                cuenta = datoArticuloInsumo(base, clave, QStringLiteral("CUENTAPROVEEDOR"));
                if (cuenta.isEmpty())
                    cuenta = QStringLiteral("NULL");
            }
            e.cuentaResuelta = cuenta;
            if (!igualesTexto(cuenta, QStringLiteral("NULL")))
                par("CuentaProveedor", textoSql(cuenta));
            par("IdMotivoStock", textoSql(codigoStock(sinComillasInsumo(e.motivo), 4)));
            par("PrecioVenta", QStringLiteral("0"));
            par("Importe_S_iva", QStringLiteral("0"));
            // An input is costed from the article master, the production row from the grid line.
            par("Costo", numeroSql(insumo ? importe(datoArticuloInsumo(base, codigoInsumo, QStringLiteral("Costo")))
                                           : importe(celda(colstk::Costo))));
            par("Tc_Origen", textoSql(e.tc));
            par("IdComprobante_Origen", textoSql(e.sucNroLetra));
            par("ControladoPor", textoSql(articulo));
            par("Unegocio", igualesTexto(vb::Trim(app::gUNegocio), QStringLiteral("Null")) ? QStringLiteral("Null")
                                                                                          : textoSql(app::gUNegocio));
            par("ARTMONEDA", textoSql(codigoStock(e.artMoneda, 4)));
            par("ARTCOTIZACION", numeroSql(e.artCotizacion));
            const QString sentencia = pares.insert(QStringLiteral("V_MV_STOCK"));
            escribio = true;
            // In statement mode nothing is executed: the insert joins SqlTemp after a carriage
            // return, and the caller has to run it.
            if (d.generaSentencia) {
                SqlTemp += QLatin1Char('\r') + sentencia;
                return true;
            }
            return ejecutaTextoPosteo(base, sentencia, QStringLiteral("No se pudo grabar la descarga de insumos."));
        };

        if (porcentaje) {
            // The production row moves against its inputs. With signo -1, a base of 250 and an
            // input at 40 percent, it carries +250 while the input carries -100.
            const double signoInverso = -e.signo;
            double ud = importe(celda(colstk::Cantidad)).toDouble() * signoInverso;
            // The unit quantity is the line's Cantidad unless BaseConfirmada is set, in which case
            // it is CantidadBase.
            if (banderaPermisiva(celda(colstk::BaseConfirmada)))
                ud = importe(celda(colstk::CantidadBase)).toDouble() * signoInverso;
            if (!fila1(nullptr, {}, {}, cantidadLinea * signoInverso, false, {}, ud, 1))
                return false;
        }
        for (const numbering::RegInsumo& insumo : insumos) {
            QString codigo = vb::Trim(QString(insumo.Codigo).remove(QChar(0)));
            if (codigo.isEmpty())
                continue;
            QString libre;
            // A code such as "*Flete" is free text: the row gets the code "*" and the description
            // "Flete", and the article finder is not called. A lone "*" keeps an empty
            // description.
            if (codigo.size() > 1 && codigo.startsWith(QLatin1Char('*'))) {
                libre = codigo.mid(1);
                codigo = QStringLiteral("*");
            }
            // Normally a quantity per unit: 10 units at 2 each give 20. On percentage lines, 250
            // at 4 percent gives 10.
            double cantidad = cantidadLinea * insumo.Cantidad;
            if (porcentaje)
                cantidad /= 100;
            QString descripcion = libre;
            if (codigo != QLatin1String("*")) {
                // The input may be named by any code the article finder
                // knows (barcode, supplier's code, ...); the row carries the
                // article's own code. One that it does not identify is
                // passed over.
                if (!articuloDelInsumo(codigo))
                    continue;
                descripcion = datoArticuloInsumo(base, codigo, QStringLiteral("DESCRIPCION"));
            }
            // The unit quantity through the input's own equivalence; no
            // coefficient is carried over from another line.
            const auto enUnidadLinea = [&](double q, double& coeficiente) {
                coeficiente = 1;
                const QString udInsumo = vb::Trim(QString(insumo.IdUnidad).remove(QChar(0)));
                if (igualesTexto(udInsumo, unidadLinea))
                    return q;
                QString operador, base1 = udInsumo;
                bool enBlanco = false;
                double k = 0;
                // Without an equivalence the quantity stays unconverted and the coefficient 0 is
                // written to equiv_udbase. Testing `k` for zero also keeps the division below from
                // dividing by it.
                if (!numbering::IdArticuloTieneEquivalencias(codigoStock(codigo, 25), unidadLinea, operador, base1, k,
                                                             enBlanco) || k == 0) {
                    coeficiente = 0;
                    return q;
                }
                coeficiente = k;
                // With k = 12 and q = -24, the operator "*" gives -2 and any other gives -288.
                return operador == QLatin1String("*") ? q / k : q * k;
            };
            std::vector<numbering::RegInsumo> lotes;
            // The lot search receives the quantity before the sign is applied. Each lot found
            // becomes its own row with the lot's quantity, and the sign is applied there.
            if (numbering::ArticuloTieneLotes(codigo, e.idDeposito, lotes, cantidad)) {
                for (const numbering::RegInsumo& lote : lotes) {
                    const double q = lote.Cantidad * e.signo;
                    double k = 1;
                    const double ud = enUnidadLinea(q, k);
                    if (!fila1(&insumo, codigo, descripcion, q, true, vb::Trim(lote.Codigo), ud, k))
                        return false;
                }
            } else {
                const double q = cantidad * e.signo;
                double k = 1;
                const double ud = enUnidadLinea(q, k);
                if (!fila1(&insumo, codigo, descripcion, q, false, QString(), ud, k))
                    return false;
            }
        }
    }
    // The "PE" book was moved past the number when it was reserved; the
    // statement mode still carries the book's text for the batch.
    if (escribio && !vb::Trim(documentoPE).isEmpty() && d.generaSentencia) {
        // The number is cut by position: "000100000012X" gives branch 0001, number 12 and letter
        // X, and the book text is made with 13. It follows the inserts in SqlTemp.
        QString texto;
        QString letra = vb::Mid(documentoPE, 13, 1);
        numbering::Grabar_Nro_Comprobante(QStringLiteral("PE"), QStringLiteral("STOCK"), vb::Mid(documentoPE, 1, 4),
                                          QString::number(qint64(vb::Val(vb::Mid(documentoPE, 5, 8))) + 1), letra,
                                          true, texto, false, false);
        SqlTemp += QLatin1Char('\r') + texto;
    }
    return true;
}

} // namespace documents::posting
