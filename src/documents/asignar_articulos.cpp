// Loading a stored document: the articles block (the loop over the article
// lines with the printed-sheet limit), the applied and pending quantities of
// a line, and the first columns of its row: identity, units, quantities,
// prices, list, depot, the article master's attributes, costs and amounts.
#include "documents/asignar_carga.h"

#include "app/globals.h"
#include "db/quoting.h"
#include "lookup/existearticulo.h"
#include "numbering/numeracion.h"
#include "platform/ado/types.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"
#include "platform/vb/text.h"

#include <algorithm>

namespace documents::carga {

namespace {

// "-1" for a true field, "0" for false or Null.
QString marcaArticulo(const vb::Value& v) {
    return !v.isNull() && !v.isEmpty() && vb::CBool(v) ? QStringLiteral("-1") : QStringLiteral("0");
}

// Strips every space, inner ones included, so that unit codes padded to different widths compare
// as equal.
QString sinBlancosCarga(const QString& s) { return QString(s).remove(QLatin1Char(' ')); }

} // namespace

// Walks the open line recordset and gives each kept line the grid's last row. The row is added
// before the line is examined, because celda and pone address the last row; a line dropped
// afterwards has either removed its row or leaves it for the next one. Does nothing when the
// recordset is closed or has no lines.
void CargaComprobante::bloqueArticulos() {
    lineasCargadas_ = 0;
    if (lineas_.State() != ado::adStateOpen || lineas_.Eof())
        return;
    ctl::FlexGrid& g = *a_.articulos;
    primero_ = true;
    paso([&] {
        const long total = lineas_.RecordCount();
        // Both 9999 and 0 stand for no limit here; ruling out 0 also protects the division below.
        if (tipoEs(a_.tc, {"NP"}) && tipoEs(a_.cpteDestino, {"FC", "FP"}) && limiteLineas_ != 9999 &&
            limiteLineas_ != 0 && total > limiteLineas_) {
            cls_.setNPP_Cliente(cabT("Cuenta"));
            cls_.setNPP_IDCpte(cabT("IdComprobante"));
            // Rounds up to whole sheets: 45 lines at 20 a sheet give 2 and a remainder of 5, so 3
            // sheets.
            const long hojas = total / limiteLineas_ + (total % limiteLineas_ ? 1 : 0);
            ui::msgBox(QStringLiteral("Recuerde que para facturar este pedido completo necesita %1 Hojas (El sistema "
                                      "tiene configurado %2 por hoja)")
                           .arg(hojas)
                           .arg(limiteLineas_),
                       ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Aviso al operador"));
        } else {
            // Clearing the customer matters beyond this step: the loop skips lines whose Recepcion
            // is -999 when NPP_Cliente holds a value.
            cls_.setNPP_Cliente({});
            cls_.setNPP_IDCpte({});
        }
    });
    // A line dropped after its row was taken leaves that row free for the
    // next line.
    bool filaLibre = false;
    for (; !lineas_.Eof(); lineas_.MoveNext()) {
        bool saltar = false;
        paso([&] {
            saltar = vb::Val(lin("Recepcion").text()) == -999 && !cls_.NPP_Cliente().isEmpty();
        });
        if (saltar)
            continue;
        // The kept row is handed on by treating this line like the first one, the branch that adds
        // no row.
        if (filaLibre)
            primero_ = true;
        filaLibre = false;
        if (primero_) {
            primero_ = false;
        } else {
            // The duplicate check runs before the row is added, so a repeated article leaves no
            // empty row behind.
            paso([&] {
                saltar = programa_ == Programa::CargaCptes && cls_.ExisteEnGrid(g, lin("IdArticulo").text());
            });
            if (saltar)
                continue;
            g.setRows(g.Rows() + 1);
        }
        // Counted before the test: with a limit of 20, the 21st line ends the loop before any of
        // its cells is written. A limit of 0 lets all lines through.
        ++lineasCargadas_;
        if (lineasCargadas_ > limiteLineas_ && limiteLineas_ > 0)
            break;
        cantAplicada_ = 0;
        cantPendiente_ = 0;
        bool conservada = true;
        if (!cantidadesDeLinea()) {
            // Tells the two kinds of drop apart. A repeated delivery article has already removed
            // its row and leaves the mode at 0; an article refused by the lookup leaves it at 2
            // with its row still in the grid.
            filaLibre = modoMensaje_ == 2;
            conservada = false;
        }
        if (!conservada)
            continue;
        // The order counts: later steps read cells and members set by earlier ones. Quantities in
        // column 8 and prices in column 30 feed the total in column 18, and atributosArticulo
        // opens the article record that costosEImportes closes.
        identidadYCantidades();
        preciosYLista();
        atributosArticulo();
        costosEImportes();
        preciosFinales();
        lotesEImpuestos();
        pasosFinales(medidasYFusion());
    }
    g.setRows(g.Rows() + 1);
}

// Works out cantAplicada_ and cantPendiente_, which identidadYCantidades turns into the quantity
// shown. On a drop, modoMensaje_ tells bloqueArticulos whether the row was removed (0) or is still
// there (2).
bool CargaComprobante::cantidadesDeLinea() {
    ctl::FlexGrid& g = *a_.articulos;
    bool descartada = false;
    paso([&] {
        pideDeposito_ = ajusteSI("PideDepositoEnCptes");
        if (programa_ == Programa::SoloRemitos)
            return;
        // Repeated articles are dropped just for headers whose IdReparto is -1 and whose type is
        // not PR; elsewhere the same article may fill several rows.
        if (vb::Val(valor(cab_, "IdReparto").text()) != -1 || tipoEs(cabT("TC"), {"PR"}))
            return;
        const QString codigo = linT("IdArticulo");
        for (const QString& c : codigosReparto_.split(QLatin1Char(',')))
            if (igual(vb::Trim(c), codigo)) {
                descartada = true;
                return;
            }
        // The codes seen build up as ",A1,B2" over the lines of the load, so a second A1 is found
        // by the loop above.
        codigosReparto_ += QLatin1Char(',') + codigo;
    });
    if (descartada) {
        // Takes back the row bloqueArticulos added for this line.
        if (g.Rows() > 1)
            g.setRows(g.Rows() - 1);
        modoMensaje_ = 0;
        return false;
    }
    // Text in column 3 means the last row is already in use; a new one is added so that the cells
    // written next do not overwrite it.
    paso([&] {
        if (!vb::Trim(celda(3)).isEmpty())
            g.setRows(g.Rows() + 1);
    });

    // What the later documents took of the line already.
    const auto aplicadaDeLinea = [&] {
        ado::Recordset rs;
        base_.AbrirRecordset(QStringLiteral("SELECT CantidadAplicada FROM VT_V_MV_INSUMOS_APLICACION WHERE "
                                            "(TCO_ORIGEN = 'RM' or TCO_ORIGEN = 'NP') AND IDCOMPROBANTEORIGEN = ") +
                                 db::quoteText(vb::Trim(a_.sucNroLetra)) + QStringLiteral(" AND IDARTICULO = ") +
                                 db::quoteText(codigoArticulo()),
                             rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly);
        // Thrown within a step, so the failure reaches the error dialog and can be retried instead
        // of passing for a quantity of zero.
        if (rs.State() != ado::adStateOpen)
            throw core::VbError(core::hresult(0x80004005), QStringLiteral("No se pudo leer lo aplicado de la línea."));
        // A line nothing was applied to has no row: nothing applied.
        const double v = rs.Eof() ? 0.0 : u_.TextoANumero(valor(rs, "CantidadAplicada").text()).toDouble();
        base_.CierraRecordset(rs);
        return v;
    };
    // Returns what is pending and sets entregado to what was delivered.
    const auto pendienteReparto = [&](double& entregado) {
        return cls_.CantRepartoPend(a_.tc, a_.sucNroLetra, lin("IdArticulo").text(), entregado);
    };
    paso([&] {
        // Worked out in locals and stored at the end, so a retried step starts from zero and a
        // skipped one leaves the members as they were.
        double A = 0, P = 0;
        const double C = numero(lin("Cantidad"));
        const double reparto = vb::Val(valor(cab_, "IdReparto").text());
        const vb::Value preparada = lineas_.Fields(QStringLiteral("Cantidadpreparada")).Value();
        // What was prepared is applied; the rest, never above the line, is pending.
        const auto porPreparado = [&] {
            // For a line of 10 with 4 prepared, 6 are pending and 4 applied. The cap matters for a
            // negative prepared quantity: -2 would otherwise leave 12 pending.
            P = std::min(C - vb::CDbl(preparada), C);
            A = vb::CDbl(preparada);
        };
        if (!descargaStockRemitos_ && tipoEs(a_.tc, {"RM", "NP"}) && entregaParcialRemito_ && !a_.compras) {
            if (reparto == -1) {
                double entregado = 0;
                P = pendienteReparto(entregado);
                // A negative delivery note line with nothing pending is taken whole: for -5, -5 is
                // pending and 0 applied.
                if (tipoEs(a_.tc, {"RM"}) && C < 0 && P == 0) {
                    A = 0;
                    P = C;
                } else if (programa_ == Programa::CargaCptes) {
                    A = entregado;
                } else {
                    // Pending is held to the line's quantity before the rest counts as applied: of
                    // 10 with 3 pending, 7 are applied; with 12 pending, 10 stay pending and none
                    // is applied.
                    if (P > C)
                        P = C;
                    A = C - P;
                }
            } else {
                // Pending stays at 0 here; identidadYCantidades derives the remainder from the
                // applied quantity.
                A = aplicadaDeLinea();
            }
        } else if (tipoEs(a_.tc, {"FP", "FC"}) && !a_.compras) {
            // An invoice line is pending in full unless the header's IdReparto is -1, when the
            // delivery lookup decides.
            P = C;
            if (reparto == -1) {
                double entregado = 0;
                P = pendienteReparto(entregado);
                if (P > C)
                    P = C;
                A = C - P;
            }
        } else if (!a_.compras) {
            if (reparto == -1 && !descargaStockRemitos_) {
                double entregado = 0;
                P = pendienteReparto(entregado);
                A = C - P;
            } else if (reparto == -1 && tipoEs(a_.tc, {"PR"})) {
                if (!preparada.isNull())
                    porPreparado();
                else
                    P = C;
            } else if (reparto == 0) {
                // With both figures present, each gives its own result: for a line of 10 with 6 to
                // invoice and 7 prepared, 4 are applied and 3 pending, so the two need not add up
                // to the line.
                const double aFacturar = u_.TextoANumero(lin("CANTIDADAFACTURAR").text()).toDouble();
                if (!preparada.isNull() && aFacturar > 0) {
                    A = C - aFacturar;
                    P = C - vb::CDbl(preparada);
                } else if (!preparada.isNull()) {
                    porPreparado();
                } else {
                    P = C;
                    A = 0;
                }
            }
        }
        cantAplicada_ = A;
        cantPendiente_ = P;
    });
    // For this pairing the applied quantity is read afresh and replaces the result of the step
    // above; the pending one is kept.
    paso([&] {
        if (programa_ == Programa::SoloRemitos && tipoEs(a_.tc, {"RM"}) && tipoEs(a_.cpteDestino, {"FC"}))
            cantAplicada_ = aplicadaDeLinea();
    });
    bool otraUnidad = false;
    paso([&] {
        // The lookup takes the mode as 1 and may change it, so it is set anew on every run of the
        // step. A found article that comes back with mode 2 drops the line, unless the destination
        // is FP or NCFP.
        modoMensaje_ = 1;
        QString codigo = codigoArticulo(), desc, ud, lote;
        bool directo = false;
        double cant = 0;
        vb::Currency imp;
        const bool hallado =
            lookup::ExisteArticulo(codigo, articulo_, true, directo, desc, {}, ud, {}, cant, imp, lote, {}, modoMensaje_);
        otraUnidad = hallado && modoMensaje_ == 2 && !tipoEs(a_.cpteDestino, {"FP", "NCFP"});
    });
    if (otraUnidad) {
        // The dropped line gives back its place in the count, so it does not use up the line
        // limit.
        if (lineasCargadas_ > 0)
            --lineasCargadas_;
        return false;
    }
    return true;
}

// Writes the line's identity, then column 8, the quantity to carry, and from it or the stored
// fields column 12. Relies on the quantities cantidadesDeLinea has just set.
void CargaComprobante::identidadYCantidades() {
    paso([&] {
        pone(0, linT("IdArticulo"));
        pone(1, linT("Descripcion"));
        // Column 5 may show the base unit when kilograms are substituted; column 70 keeps the
        // line's own unit.
        pone(5, sustituyeKilos() ? linT("IdUnidadBase") : linT("IdUnidad"));
        pone(70, linT("IdUnidad"));
        pone(98, linT("Secuencia"));
        if (cls_.UsaEntregadoMostrador() && !origenCompras_)
            pone(9, linT("EntregadoMOstrador"));
        if (tipoEs(a_.tc, {"RM"}) && tipoEs(a_.cpteDestino, {"NC", "NCFP"}))
            invierteSigno_ = true;
    });
    paso([&] {
        const double C = numero(lin("Cantidad"));
        if (invierteSigno_) {
            cantAplicada_ = -cantAplicada_;
            // With the applied quantity already negated, a line of 10 with 4 applied gives -10 + 4
            // = -6. Returning here keeps the check for negative quantities below from setting it
            // to 0.
            pone(8, textoDoble(-C - cantAplicada_));
            return;
        }
        if (programa_ == Programa::CargaCptes)
            pone(8, textoDoble(cantPendiente_));
        else if (sustituyeKilos()) {
            // Column 12 is filled here too; the next step keeps a nonzero value unless the running
            // program has its own rule.
            pone(8, linT("CANT_KG"));
            pone(12, linT("CANT_KG"));
        } else if (tipoEs(a_.tc, {"FC", "FP", "TK", "TKFC"}))
            pone(8, linT("Cantidad"));
        else if (facturaNPPreparadas_ && tipoEs(linT("TC"), {"NP"}) && !a_.esModificacion)
            pone(8, linT("CANTIDADAFACTURAR"));
        else
            pone(8, textoDoble(C - cantAplicada_));
        // A return on a delivery note that nothing was applied to keeps its
        // sign; any other negative quantity is nothing to carry.
        if (numCelda(8) < vb::Currency() && !(tipoEs(a_.tc, {"RM"}) && C < 0 && cantAplicada_ == 0))
            pone(8, QStringLiteral("0"));
    });
    paso([&] {
        pone(11, linT("IdUnidadBase"));
        // Outside the two programs with their own rule, a zero column 12 takes the line's quantity
        // when the units in columns 5 and 11 match, spaces aside, and CantidadUD when they differ.
        if (programa_ == Programa::CargaCptes)
            pone(12, textoDoble(cantPendiente_));
        else if (programa_ == Programa::SoloRemitos)
            pone(12, celda(8));
        else if (numCelda(12).isZero())
            pone(12, sinBlancosCarga(celda(5)) == sinBlancosCarga(celda(11)) ? linT("Cantidad") : linT("CantidadUD"));
    });
}

// Sets the price in column 17 and, for lines that are not exempt, column 30, whose being empty or
// not later decides how costosEImportes gets the total.
void CargaComprobante::preciosYLista() {
    const auto porCotizacion = [&](const char* campo) {
        return vb::Trim(textoDoble(numero(lin(campo)) * numero(valor(cab_, "Cotizacion"))));
    };
    paso([&] {
        if (a_.convertirMoneda) {
            pone(17, porCotizacion("Importe"));
            return;
        }
        const vb::Value imp = lineas_.Fields(QStringLiteral("Importe")).Value();
        const vb::Value sinIva = lineas_.Fields(QStringLiteral("Importe_S_IVA")).Value();
        // The amount without tax is used just when both amounts exist and the full one is larger:
        // 121 against 100 gives 100.
        const bool sinIvaDiscriminado = !preciosFinales_ && cabT("CondicionIva") == QLatin1String("1") &&
                                        !imp.isNull() && !sinIva.isNull() && vb::CDbl(imp) > vb::CDbl(sinIva);
        pone(17, sinIvaDiscriminado ? linT("Importe_S_IVA") : linT("Importe"));
    });
    paso([&] {
        // A Null Exento counts as exempt, so column 30 is left untouched.
        const vb::Value exento = lineas_.Fields(QStringLiteral("Exento")).Value();
        if (exento.isNull() || vb::CBool(exento))
            return;
        const QString letra = numbering::ObtieneLetraComprobante(ajuste("CONDIVA"), valor(cab_, "CondicionIva").text());
        if (!igual(letra, QLatin1String("B")) && !preciosFinales_)
            return;
        if (a_.convertirMoneda) {
            pone(30, porCotizacion("Importe"));
        } else if (preciosFinales_) {
            // Takes the taxes out of the amount: 121 less 21 gives 100. If either is Null the cell
            // is emptied, and costosEImportes falls back on the line's stored total.
            const vb::Value imp = lineas_.Fields(QStringLiteral("Importe")).Value();
            const vb::Value impuestos = lineas_.Fields(QStringLiteral("Impuestos")).Value();
            pone(30, imp.isNull() || impuestos.isNull() ? QString()
                                                        : vb::Trim(textoDoble(vb::CDbl(imp) - vb::CDbl(impuestos))));
        } else {
            pone(30, linT("Importe"));
        }
    });
    // Lines of purchase origin stop here; their discount is set in costosEImportes when it is not
    // Null.
    if (origenCompras_)
        return;
    paso([&] {
        pone(14, linT("PorcDto"));
        pone(2, linT("idLista"));
        const QString comodato = valor(cab_, "EnComodato").text();
        pone(91, comodato == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"));
        if (pideDeposito_)
            pone(6, linT("IdDeposito"));
    });
}

// Clears what the previous line's article left before looking up this one, so that a failed lookup
// cannot pass on old values. The article record stays open for the steps below.
void CargaComprobante::atributosArticulo() {
    articuloEncontrado_ = false;
    descripAbrev_.clear();
    procedencia_.clear();
    paso([&] {
        QString codigo = codigoArticulo(), desc, ud, lote;
        bool directo = false;
        double cant = 0;
        vb::Currency imp;
        // A local mode, so that this second lookup leaves modoMensaje_ alone.
        qint16 modo = 1;
        articuloEncontrado_ =
            lookup::ExisteArticulo(codigo, articulo_, true, directo, desc, {}, ud, {}, cant, imp, lote, {}, modo);
    });
    if (!articuloEncontrado_)
        return;
    const auto art = [&](const char* campo) { return articulo_.Fields(QLatin1String(campo)).Value(); };
    const auto marcaONulo = [&](const char* campo) {
        // Catches an empty text as well as Null before the value reaches CBool.
        const vb::Value v = art(campo);
        return v.isNull() || v.text().isEmpty() ? QStringLiteral("0") : marcaArticulo(v);
    };
    paso([&] {
        descripAbrev_ = texto(articulo_, "Descripabrev");
        procedencia_ = texto(articulo_, "procedencia");
        pone(62, base_.DatosTabla(QStringLiteral("V_TA_TipoArticulo"), valor(articulo_, "idTipo").text(),
                                  QStringLiteral("Descripcion"), QStringLiteral("IdTipo"), 8, {}, true)
                     .text());
    });
    paso([&] {
        pone(63, texto(articulo_, "Presentacion"));
        pone(19, marcaArticulo(art("Exento")));
        pone(22, marcaONulo("UsaSerie"));
        pone(23, marcaONulo("UsaLote"));
        // Either setting marks every article found as using lots, whatever its own record says.
        if (app::gAsignaLoteIng || app::gAsignaLoteIngOP)
            pone(23, QStringLiteral("-1"));
        pone(49, marcaONulo("Perecedero"));
        // A starting coefficient of 1, which costosEImportes replaces when the line's unit differs
        // from its base unit.
        pone(10, QStringLiteral("1"));
        pone(33, QStringLiteral("*"));
        pone(64, marcaONulo("UsaTalle"));
        pone(97, marcaONulo("PIDEEQUIVALENCIA"));
        pone(79, marcaArticulo(art("pesable")));
        pone(80, texto(articulo_, "codigobarra"));
        pone(42, texto(articulo_, "CuentaContable"));
        pone(100, texto(articulo_, "CodigoArtProveedor"));
    });
    paso([&] {
        // The line's own rate comes first; a zero falls back on the article's rate for an NP in
        // PedidoFactura and on the general rate otherwise.
        pone(36, lin("AlicIVA").text());
        if (numCelda(36).isZero())
            pone(36, tipoEs(a_.tc, {"NP"}) && programa_ == Programa::PedidoFactura ? valor(articulo_, "TasaIVA").text()
                                                                                   : textoDoble(cls_.TasaPIVA()));
        // This pairing puts the line's rate back even when it is zero, undoing the fallback above.
        if (tipoEs(a_.tc, {"FP"}) && tipoEs(a_.cpteDestino, {"NCFP"}))
            pone(36, lin("AlicIVA").text());
        pone(81, linT("Importe_S_IVA"));
    });
}

// Closes the article record first, so nothing after this may read articulo_. Then settles the unit
// coefficient, costs and taxes, and last the total, which needs columns 8 and 30 filled.
void CargaComprobante::costosEImportes() {
    paso([&] { base_.CierraRecordset(articulo_); });
    paso([&] {
        if (origenCompras_ && !esNulo(lineas_, "PorcDto"))
            pone(14, linT("PorcDto"));
        // The coefficient of the line's unit to its base unit, on both sides.
        if (esNulo(lineas_, "Equiv_UDBase")) {
            pone(10, QStringLiteral("1"));
        } else if (!esNulo(lineas_, "IdUnidadBase") && !esNulo(lineas_, "IdUnidad") &&
                   !igual(linT("IdUnidadBase"), linT("IdUnidad"))) {
            pone(10, linT("Equiv_UDBase"));
        }
        pone(44, esNulo(lineas_, "IdUnidadBase") ? celda(5) : linT("IdUnidadBase"));
        // The line's own presentation, when stored, wins over the one atributosArticulo took from
        // the article.
        if (!esNulo(lineas_, "Presentacion"))
            pone(63, linT("Presentacion"));
    });
    paso([&] {
        if (a_.convertirMoneda) {
            const double cot = numero(valor(cab_, "Cotizacion"));
            pone(41, vb::Trim(textoDoble(numero(lin("Costo")) * cot)));
            pone(20, vb::Trim(textoDoble(numero(lin("Importe_S_IVA")) * cot)));
            pone(43, vb::Trim(textoDoble(numero(lin("Impuestos")) * cot)));
            pone(96, vb::Trim(textoDoble(u_.TextoANumero(linT("iTc")).toDouble() * cot)));
        } else {
            // Without conversion, a line of purchase origin takes the article's present cost in
            // place of its stored one.
            pone(41, origenCompras_ ? base_.DatosTabla(QStringLiteral("V_MA_ARTICULOS"), lin("IdArticulo").text(),
                                                       QStringLiteral("Costo"), QStringLiteral("IdArticulo"), 8, {}, true)
                                          .text()
                                    : linT("Costo"));
            pone(20, linT("Importe_S_IVA"));
            pone(43, linT("Impuestos"));
            pone(96, linT("iTc"));
        }
    });
    paso([&] {
        // With a price in column 30 the total follows the quantity actually carried: 3 at 100 give
        // 300, even if the stored line was for 10. Otherwise the stored total is used, converted
        // when asked.
        if (!vb::Trim(celda(30)).isEmpty())
            pone(18, textoDoble(u_.TextoADoble(celda(8)) * u_.TextoADoble(celda(30))));
        else if (a_.convertirMoneda)
            pone(18, vb::Trim(textoDoble(numero(lin("Total")) * numero(valor(cab_, "Cotizacion")))));
        else
            pone(18, linT("Total"));
    });
}

} // namespace documents::carga
