// The document picker driver and the pending delivery of an ordered article.
#include "documents/clscmncptes.h"
#include "documents/frmconscomprobantes.h"

#include "db/dbdll.h"
#include "db/quoting.h"
#include "platform/companion/globales.h"
#include "platform/companion/utiles.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"

namespace documents {

// Runs the document picker and, separately, works out how much of an ordered article is still to
// be delivered. The picker goes through three ordered steps: set the criteria, load and show the
// window, copy its outputs to the caller's references. Errors raised there go to
// TratamientoErrores, whereas the pending quantity lets its own error reach the caller. The two
// methods share only the global database object.
void ClsCmnCptes::ConsultaComprobante(const QString& TC, QString& Respuesta, const CondicionCpte& Filtro,
                                      QString& IdComplemento, QString& Proveedor) const {
    // A new window for every call, so its outputs start empty.
    FrmConsComprobantes ventana;
    db::DB_Dll& base = db::gBaseDatos();
    core::runSteps(
        {
            [&] {
                // The type and filter must be in place before cargar runs in the next step.
                ventana.TC = TC;
                ventana.Filtro = Filtro.comoCondicion();
                ventana.NroComprobante.clear();
            },
            [&] {
                ventana.cargar();
                ui::port().runModal(ventana);
            },
            [&] {
                // The window is local to the call, so its results have to be copied out before it
                // is destroyed.
                Respuesta = ventana.NroComprobante;
                IdComplemento = ventana.IdComplemento;
                Proveedor = ventana.Proveedor;
            },
        },
        [&base](const core::VbError& e) { return base.TratamientoErrores(e, 18, QStringLiteral("ConsultaComprobante")); });
}

// Returns ordered minus delivered, never below zero, and puts the delivered amount in Aplicado. A
// failed read throws before Aplicado is touched.
double ClsCmnCptes::CantRepartoPend(const QString& TC, const QString& SucNroLetra, const QString& IdArticulo,
                                    double& Aplicado) const {
    db::DB_Dll& base = db::gBaseDatos();
    const QString codigo = vexalon2::gUtiles().CompletaCodigo(IdArticulo.trimmed(), 25);
    // Both queries share this condition, so each view must offer these three columns.
    const QString donde = QStringLiteral("(TC = ") + db::quoteText(TC) + QStringLiteral(") AND IDCOMPROBANTE = ") +
                          db::quoteText(SucNroLetra.trimmed()) + QStringLiteral(" AND IDARTICULO = ") +
                          db::quoteText(codigo);
    const auto primerValor = [&base](QString sql, const QString& campo) {
        ado::Recordset rs;
        base.AbrirRecordset(sql, rs, nullptr, 0, 1);
        // A query that failed (its dialog already shown) is no quantity:
        // the caller's error trap decides whether the loading goes on.
        if (rs.State() != ado::adStateOpen)
            throw core::VbError(core::err::ConnectionClosed,
                                QStringLiteral("No se pudo leer la cantidad pendiente de entrega."));
        // No row and a null both count as 0. The SUM query needs the null test, since a sum over
        // no rows yields one row holding NULL.
        double v = 0;
        if (!rs.Eof()) {
            const vb::Value x = rs.Fields(campo).Value();
            v = x.isNull() ? 0.0 : vb::CDbl(x);
        }
        base.CierraRecordset(rs);
        return v;
    };
    double pedido = primerValor(QStringLiteral("SELECT * FROM VT_V_MV_CPTEINSUMOS_CONS2  with(nolock)  WHERE ") + donde,
                                QStringLiteral("Cantidad"));
    const double entregado =
        primerValor(QStringLiteral("SELECT SUM(CANTIDAD) AS CANTIDAD FROM VT_V_MV_Stock_Cons WHERE ") + donde,
                    QStringLiteral("CANTIDAD"));
    // Over-delivery leaves nothing pending: 3 ordered and 5 delivered return 0 with Aplicado 5,
    // while 10 and 4 return 6.
    if (pedido < entregado)
        pedido = entregado;
    Aplicado = entregado;
    return pedido - entregado;
}

} // namespace documents
