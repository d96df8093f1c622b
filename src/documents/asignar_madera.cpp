// Loading a stored document: the timber trade's measures of an article line
// and the merge of equal pieces into one row, then the closing steps of a
// line: bulks, weight and volume, proforma and exempt-origin marks, the cost
// an order line lacks, and the recomputation of its quantities.
#include "documents/asignar_carga.h"

#include "app/globals.h"
#include "app/texto.h"
#include "numbering/stock.h"
#include "platform/controls/colors.h"
#include "platform/vb/convert.h"
#include "platform/vb/text.h"

namespace documents::carga {

namespace {

QString textoCantidadMadera(vb::Currency c) { return vb::CStr(vb::Value(c)); }

// Quantity-weighted average of two values; nothing to weigh gives 0.
vb::Currency promedioPonderadoMadera(vb::Currency vi, vb::Currency qi, vb::Currency vl, vb::Currency ql) {
    const vb::Currency suma = qi + ql;
    if (suma.isZero())
        return {};
    return vb::Currency::fromDouble((vi * qi + vl * ql).toDouble() / suma.toDouble());
}

} // namespace

CargaComprobante::FilaDeCierre CargaComprobante::medidasYFusion() {
    if (origenCompras_ || !app::gMaderera)
        return {ultima(), false};
    ctl::FlexGrid& g = *a_.articulos;
    const auto blanco = [&](int col) {
        g.setCol(col);
        g.setRow(ultima());
        g.setCellForeColor(ctl::vbWhite);
    };
    paso([&] {
        QString t = vb::Trim(base_.DatosTabla(QStringLiteral("V_MA_ARTICULOS"), lin("IdArticulo").text(),
                                              QStringLiteral("PIDEMEDIDAS"), QStringLiteral("IDARTICULO"), 8, {}, true,
                                              false)
                                 .text());
        if (t.isEmpty())
            t = QStringLiteral("FALSO");
        const bool pideMedidas = app::TextoABooleano(t, true);
        pone(86, pideMedidas ? QStringLiteral("1") : QStringLiteral("0"));
        if (pideMedidas) {
            pone(3, linT("Espesor"));
            pone(4, linT("Ancho"));
            pone(70, linT("IdUnidad"));
            if (igual(vb::Trim(celda(5)), vb::Trim(app::gMadTiras)))
                pone(10, linT("Equiv_UDBase"));
            else
                blanco(10);
        } else {
            blanco(3);
            blanco(4);
            blanco(10);
        }
    });
    paso([&] {
        pone(15, linT("Ud_Pr"));
        pone(16, a_.convertirMoneda
                     ? vb::Trim(textoDoble(numero(lin("Importe_Ud")) * numero(valor(cab_, "Cotizacion"))))
                     : linT("Importe_Ud"));
    });
    FilaDeCierre destino{ultima(), false};
    paso([&] {
        const int L = ultima();
        const auto t = [&](int fila, int col) { return vb::Trim(g.TextMatrix(fila, col)); };
        if (t(L, 0) == QLatin1String("*"))
            return;
        const int hasta = g.Rows() - 2;
        for (int i = 1; i <= hasta; ++i) {
            bool iguales = true;
            for (int col : {0, 5, 3, 4, 16})
                iguales = iguales && igual(t(i, col), t(L, col));
            if (!iguales)
                continue;
            // A missing cost is the article's before it is averaged in, not 0.
            completaCostoDePedido(L);
            const auto n = [&](int fila, int col) { return u_.TextoANumero(g.TextMatrix(fila, col)); };
            const auto d = [&](int fila, int col) { return u_.TextoADoble(g.TextMatrix(fila, col)); };
            const double qi = d(i, 8), ql = d(L, 8);
            // Pieces whose quantities cancel out merge into a row of nothing:
            // its averages are 0 rather than an error.
            const double numerador = u_.TextoADoble(textoDoble(d(i, 10) * qi + d(L, 10) * ql));
            const double largo = qi + ql == 0 ? 0.0 : numerador / (qi + ql);
            g.setTextMatrix(i, 10, textoDoble(largo));
            g.setTextMatrix(i, 87, textoCantidadMadera(u_.TextoANumero(g.TextMatrix(i, 10))));
            g.setTextMatrix(i, 12, textoCantidadMadera(n(L, 12) + n(i, 12)));
            const vb::Currency cqi = n(i, 8), cql = n(L, 8);
            const QString precio = textoCantidadMadera(promedioPonderadoMadera(n(i, 17), cqi, n(L, 17), cql));
            // Costs and taxes per unit are averaged like the price; the
            // totals add up.
            for (int col : {41, 43, 96})
                g.setTextMatrix(i, col, textoCantidadMadera(promedioPonderadoMadera(n(i, col), cqi, n(L, col), cql)));
            g.setTextMatrix(i, 21, textoCantidadMadera(n(L, 21) + n(i, 21)));
            g.setTextMatrix(i, 8, textoCantidadMadera(cql + cqi));
            g.setTextMatrix(i, 17, precio);
            g.setTextMatrix(i, 18, textoCantidadMadera(n(L, 18) + n(i, 18)));
            g.setTextMatrix(i, 20, precio);
            g.setRows(g.Rows() - 1);
            destino = {i, true};
            return;
        }
    });
    return destino;
}

void CargaComprobante::completaCostoDePedido(int fila) {
    ctl::FlexGrid& g = *a_.articulos;
    if (tipoEs(linT("TC"), {"NP"}) && u_.TextoANumero(g.TextMatrix(fila, 41)).isZero())
        g.setTextMatrix(fila, 41,
                        base_.DatosTabla(QStringLiteral("V_MA_ARTICULOS"), lin("IdArticulo").text(),
                                         QStringLiteral("Costo"), QStringLiteral("IdArticulo"), 8, {}, true, false)
                            .text());
}

void CargaComprobante::pasosFinales(FilaDeCierre destino) {
    ctl::FlexGrid& g = *a_.articulos;
    const int fila = destino.fila;
    const auto poneEn = [&](int col, const QString& v) { g.setTextMatrix(fila, col, v); };
    // The bulks the merged row held before this line joined it.
    vb::Currency bultosPrevios;
    if (destino.fusionada)
        bultosPrevios = u_.TextoANumero(g.TextMatrix(fila, 66));
    paso([&] {
        poneEn(66, sustituyeKilos() ? lin("Equiv_UDBase").text() : lin("Cant_BL").text());
        poneEn(67, lin("CANT_KG").text());
        poneEn(65, lin("CANT_M3").text());
    });
    // An article missing from the master has no abbreviated description or
    // origin to mark the line by.
    if (articuloEncontrado_) {
        paso([&] {
            if (tipoEs(a_.cpteDestino, {"FP", "NCFP"})) {
                if (igual(descripAbrev_, QLatin1String("PROFORMA")))
                    poneEn(19, QStringLiteral("1"));
                else if (descripAbrev_.size() > 8 && igual(descripAbrev_.left(8), QLatin1String("PROFORMA")))
                    poneEn(36, descripAbrev_.mid(8));
            }
            if (cabT("CondicionIva") == QLatin1String("3") && igual(procedencia_, QLatin1String("EXENTO LEY")))
                poneEn(19, QStringLiteral("1"));
        });
    }
    paso([&] { completaCostoDePedido(fila); });
    paso([&] {
        g.setRow(fila);
        numbering::CalculaCantidadesBlKgM3(g, base_);
    });
    paso([&] {
        // Bulks as stored: a merged row carries those of all its lines.
        if (pideBultosAPP_)
            poneEn(66, destino.fusionada
                           ? textoCantidadMadera(bultosPrevios + u_.TextoANumero(lin("Cant_BL").text()))
                           : lin("Cant_BL").text());
    });
}

} // namespace documents::carga
