// Loading a stored document: the price list's VAT flag and the final prices
// of sales lines, then lots, serials, exemption, tax totals, the quantity
// still to apply and the source number of every article line.
#include "documents/asignar_carga.h"

#include "db/quoting.h"
#include "platform/ado/types.h"
#include "platform/vb/convert.h"
#include "platform/vb/text.h"

#include <cmath>

namespace documents::carga {

namespace {

// A quotient of the loader's amounts; a zero divisor is an error of the
// loader's dialog, as anywhere else in the program.
double cocienteCarga(double a, double b) {
    // Dividing doubles by zero raises nothing in C++: it would yield infinity or NaN, which would
    // end up as text in a price cell. Error 11 is Visual Basic's own number for a division by
    // zero.
    if (b == 0)
        throw core::VbError(11, QStringLiteral("División por cero"));
    return a / b;
}

QString textoImporteCarga(vb::Currency c) { return vb::CStr(vb::Value(c)); }

} // namespace

// Works in two ways for sales lines. A line with a price list gets the list's VAT flag in column
// 29 and changes its price only if the stored total lacks the VAT; a line without a list derives
// price and total from the stored final amounts.
void CargaComprobante::preciosFinales() {
    if (origenCompras_)
        return;
    const auto campo = [&](const char* c) { return lineas_.Fields(QLatin1String(c)).Value(); };
    if (!campo("idLista").isNull()) {
        paso([&] {
            base_.AbrirRecordset(QStringLiteral("SELECT CONIVA FROM  VT_MA_PRECIOS_ARTICULOS WHERE IDARTICULO = ") +
                                     db::quoteText(lin("IdArticulo").text()) + QStringLiteral(" AND IDLISTA = ") +
                                     db::quoteText(u_.CompletaCodigo(linT("idLista"), 4)) +
                                     QStringLiteral(" AND TIPOLISTA = 'V'"),
                                 listas_, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly);
            if (listas_.State() != ado::adStateOpen)
                throw core::VbError(core::hresult(0x80004005), QStringLiteral("No se pudo leer la lista de precios."));
            // A list without a row for the article, or with a NULL flag, counts as prices without
            // VAT. The cell holds -1 for true, as Visual Basic writes it.
            const bool conIva = !listas_.Eof() && !esNulo(listas_, "ConIva") &&
                                vb::CBool(listas_.Fields(QStringLiteral("ConIva")).Value());
            pone(29, conIva ? QStringLiteral("-1") : QStringLiteral("0"));
        });
        // A credit note made from an invoice keeps the invoice's prices.
        if (tipoEs(a_.cpteDestino, {"NC"}) && tipoEs(a_.tc, {"FC"}))
            return;
        paso([&] {
            if (!preciosFinales_)
                return;
            const vb::Value tf = campo("TotalFinal"), t = campo("Total"), imp = campo("Importe"),
                            sinIva = campo("Importe_S_IVA");
            if (tf.isNull() || t.isNull() || imp.isNull() || sinIva.isNull())
                return;
            // The final total exceeds the total although both unit prices are equal, so the unit
            // price lacks the VAT. With Total 100, TotalFinal 121 and quantity 2, column 17
            // becomes 60.5. Absolute values let negative lines, such as -121 against -100, pass
            // the same test.
            if (std::fabs(vb::CDbl(tf)) > std::fabs(vb::CDbl(t)) && vb::CDbl(imp) == vb::CDbl(sinIva)) {
                pone(18, linT("TotalFinal"));
                pone(17, formatoImporte(cocienteCarga(vb::CDbl(tf), numero(lin("Cantidad")))));
            }
        });
        return;
    }
    if (!preciosFinales_)
        return;
    paso([&] {
        const QString totalFinal = linT("TotalFinal");
        if (!totalFinal.isEmpty()) {
            pone(18, totalFinal);
            const double tf = numero(lin("TotalFinal"));
            const double cantidad = numero(lin("Cantidad"));
            const vb::Value total = campo("Total");
            // A positive Total gives the unit price: 242 for 2 units is 121. With a NULL, zero or
            // negative Total the price comes from TotalFinal instead.
            if (!total.isNull() && vb::CDbl(total) > 0) {
                // A line with a discount keeps its unit price.
                if (vb::Val(lin("PorcDto").text()) <= 0)
                    pone(17, formatoImporte(cocienteCarga(vb::CDbl(total), cantidad)));
            } else if (cantidad > 0) {
                pone(17, formatoImporte(tf / cantidad));
            } else {
                // With a quantity of zero or less there is nothing to divide by, so the final
                // total itself serves as the price.
                pone(17, formatoImporte(tf));
            }
        } else if (linT("Total").isEmpty() && tipoEs(a_.tc, {"NP"})) {
            // An order stored without either total gets it from price and quantity: 12.5 by 4
            // gives 50.
            pone(18, formatoImporte(numero(lin("Importe")) * numero(lin("Cantidad"))));
        }
    });
}

// Reads cells of the current row as well as the stored line, so the quantity, line total and unit
// taxes in columns 8, 18, 43 and 96 must already be in place, and cantPendiente_ and cantAplicada_
// worked out.
void CargaComprobante::lotesEImpuestos() {
    if (!tipoEs(a_.tc, {"NP"})) {
        paso([&] {
            pone(24, linT("Nro_Lote"));
            // A purchases line marked -1 in column 49 but stored without a lot takes it from the
            // stock movements of the same document and article.
            if (origenCompras_ && celda(49) == QLatin1String("-1") && vb::Trim(celda(24)).isEmpty()) {
                const QString delDocumento = QStringLiteral(" TC = ") + db::quoteText(a_.tc) +
                                             QStringLiteral(" AND IDCOMPROBANTE = ") + db::quoteText(a_.sucNroLetra);
                pone(24, base_.DatosTabla(QStringLiteral("V_MV_STOCK"), u_.CompletaCodigo(vb::Trim(celda(0)), 25),
                                          QStringLiteral("NROLOTE"), QStringLiteral("idarticulo"), 8, delDocumento,
                                          false)
                             .text());
            }
            pone(25, linT("Nro_Serie"));
            pone(40, linT("ControladoPor"));
            pone(39, linT("IdOrigen"));
        });
    }
    paso([&] {
        const vb::Value exento = lineas_.Fields(QStringLiteral("Exento")).Value();
        pone(19, !exento.isNull() && vb::CBool(exento) ? QStringLiteral("-1") : QStringLiteral("0"));
    });
    // Line total with the internal taxes and the fuel tax of its quantity.
    const auto totalConImpuestos = [&] { return numCelda(18) + numCelda(8) * numCelda(43) + numCelda(8) * numCelda(96); };
    if (!origenCompras_) {
        paso([&] {
            if (cls_.UsaEntregadoMostrador())
                pone(9, lin("EntregadoMOstrador").text());
            // Only a rate above zero is written, so a zero rate leaves in column 36 whatever was
            // there.
            if (u_.TextoANumero(linT("AlicIVA")) > vb::Currency())
                pone(36, linT("AlicIVA"));
            // Final prices take the line total as it stands. Otherwise a total of 100 for 2 units,
            // with unit taxes of 3 and 1, becomes 100 + 6 + 2 = 108.
            pone(21, textoImporteCarga(preciosFinales_ ? numCelda(18) : totalConImpuestos()));
        });
    } else {
        paso([&] {
            if (!esNulo(lineas_, "Precio_Lista"))
                pone(82, a_.convertirMoneda
                             ? textoDoble(numero(lin("Precio_Lista")) * numero(valor(cab_, "Cotizacion")))
                             : lin("Precio_Lista").text());
            pone(21, tipoEs(a_.tc, {"FCC"}) ? lin("Total").text() : textoImporteCarga(totalConImpuestos()));
            pone(78, lin("CodigoArtProveedor").text());
            pone(117, textoImporteCarga(numCelda(8) * numCelda(43)));
            // Column 118 is the total less the internal taxes, so columns 21 and 117 have to be
            // written first: 108 less 6 leaves 102.
            pone(118, textoImporteCarga(numCelda(21) - numCelda(117)));
        });
    }
    paso([&] {
        // CargaCptes shows the pending quantity already worked out; the other programs subtract
        // what was applied, so 10 with 4 applied leaves 6.
        pone(26, programa_ == Programa::CargaCptes ? vb::Trim(textoDoble(cantPendiente_))
                                                   : vb::Trim(textoDoble(numero(lin("Cantidad")) - cantAplicada_)));
        pone(72, vb::Trim(a_.sucNroLetra));
    });
}

} // namespace documents::carga
