// Questions the stock posting asks before it writes: the sign of a document
// type, whether a production order already has its "spnl" rows, and the
// next automatic lot number.
#include "documents/clscmncptes.h"
#include "documents/posting.h"
#include "documents/posting_comun.h"
#include "numbering/contadores.h"
#include "platform/core/vberror.h"

#include "app/settings.h"
#include "platform/companion/globales.h"
#include "platform/ui/uiport.h"
#include "platform/vb/text.h"

namespace documents {

// Works out the sign in two ways. Without LibroIVA, the ES column of the type's row decides and
// the type lists fill in; with it, the lists, the Signo column and the Sistema/DebeHaber pair are
// tried in that order. The result is 0 just when V_TA_CPTE has no row for the type; ActualizaStock
// relies on that to tell an unknown type apart.
int ClsCmnCptes::ObtieneSignoComprobante(const QString& Tc, bool LibroIVA) const {
    const QString tc = vb::Trim(Tc);
    // These two are settled before the table is read, so they give -1 even when they have no row
    // there.
    if (LibroIVA && posting::tipoEnLista(tc, {"NC", "ENC"}))
        return -1;
    db::DB_Dll& base = db::gBaseDatos();
    int signo = 0;
    bool falta = false;
    ado::Recordset rs;
    core::runSteps(
        {[&] {
            posting::abreConsulta(base,
                                  QStringLiteral("SELECT * FROM V_TA_CPTE  with(nolock)  WHERE CODIGO=")
                                      + posting::textoSql(posting::codigoStock(tc, 4)),
                                  rs);
            if (rs.Eof()) {
                // Only a flag is raised inside the step; the message waits until the recordset has
                // been closed.
                falta = true;
                return;
            }
            const QString es = vb::Trim(posting::campoTexto(rs, QStringLiteral("ES")));
            if (!LibroIVA) {
                // ES outranks the lists: an FC whose row says E gives 1, although the list below
                // would give -1.
                if (posting::igualesTexto(es, QStringLiteral("E")))
                    signo = 1;
                else if (posting::igualesTexto(es, QStringLiteral("S")))
                    signo = -1;
                else if (posting::tipoEnLista(tc, {"IR", "AJP", "FCC", "NDC", "LNDC", "FPC", "NC", "RMC"}))
                    signo = 1;
                else if (posting::tipoEnLista(tc, {"VS", "AJN", "FC", "ND", "FP", "NCC", "LNCC", "RM", "TR"}))
                    signo = -1;
                return;
            }
            // Kept as a Value and not as text, so that a Null Signo falls through to the next
            // rules while a stored one is used.
            const vb::Value signoFila = rs.Fields(QStringLiteral("Signo")).Value();
            if (posting::tipoEnLista(tc, {"ND"}))
                signo = debitoProveedor_ ? -1 : 1;
            else if (posting::tipoEnLista(tc, {"FCC", "NDC", "LNDC", "FC", "TK", "TKFC", "FP", "FPC"}))
                signo = 1;
            else if (!signoFila.isNull())
                signo = int(vexalon2::gUtiles().TextoAEntero(signoFila.text()));
            else if (posting::tipoEnLista(tc, {"NCC", "LNCC", "NCP", "NCCP"}))
                signo = -1;
            else {
                const QString sistema = vb::Trim(posting::campoTexto(rs, QStringLiteral("Sistema")));
                const QString lado = vb::Trim(posting::campoTexto(rs, QStringLiteral("DebeHaber")));
                const bool ventasAlHaber = posting::igualesTexto(sistema, QStringLiteral("Ventas"))
                                           && posting::igualesTexto(lado, QStringLiteral("H"));
                const bool comprasAlDebe = posting::igualesTexto(sistema, QStringLiteral("Compras"))
                                           && posting::igualesTexto(lado, QStringLiteral("D"));
                // A Ventas type on side H gives -1 and one on side D gives 1; Compras is the
                // mirror image.
                signo = (ventasAlHaber || comprasAlDebe) ? -1 : 1;
            }
        }},
        posting::dialogoRutina(base, QStringLiteral("ObtieneSignoComprobante%")));
    posting::cierraConsulta(base, rs);
    if (falta) {
        ui::msgBox(QStringLiteral("El Tipo de Comprobante informado no existe en la tabla de comprobantes"),
                   ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al operador!!!"));
        return 0;
    }
    // A row that matched no rule, or a failed read, still holds 0 here and counts as 1.
    return signo == 0 ? 1 : signo;
}

// ActualizaStock asks this for production orders: a true answer limits it to one pass. Both values
// go into the query as given, neither trimmed nor brought to a stored width.
bool ClsCmnCptes::TieneSPNL(const QString& Tcp, const QString& IdCptep) const {
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    posting::abreConsulta(base,
                          QStringLiteral("Select * from v_mv_stock where tc = 'spnl' and tc_origen = ")
                              + posting::textoSql(Tcp) + QStringLiteral(" and idcomprobante_origen = ")
                              + posting::textoSql(IdCptep),
                          rs);
    const bool hay = !rs.Eof();
    posting::cierraConsulta(base, rs);
    return hay;
}

// Proposes a number without reserving it; two callers can get the same one, which is why
// ReservaLoteAutomatico goes on to TomaNroLote. Lots that don't begin with a space are left out of
// the maximum.
QString ClsCmnCptes::ObtieneLoteAutomatico() const {
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    posting::abreConsulta(
        base, QStringLiteral("SELECT MAX(NroLote) AS Maximo From v_mv_stock WHERE (SUBSTRING(NroLote, 1, 1) = ' ') "), rs);
    QString resultado = QStringLiteral("1");
    // MAX returns a row even when nothing matches, so the Null test is what detects "no lots yet"
    // and leaves "1". A maximum of 41 gives 42.
    if (!rs.Eof() && !rs.Fields(QStringLiteral("Maximo")).Value().isNull()) {
        const vb::Currency maximo = posting::importe(posting::campoTexto(rs, QStringLiteral("Maximo")));
        resultado = (maximo + vb::Currency::fromInt(1)).toString();
    }
    posting::cierraConsulta(base, rs);
    return resultado;
}

// The number given back is TomaNroLote's, not necessarily the proposed one. A 0 from it becomes an
// error, which the step in ActualizaStock turns into a failed posting.
QString ClsCmnCptes::ReservaLoteAutomatico() const {
    const qint64 siguiente = qint64(posting::importe(ObtieneLoteAutomatico()).toDouble());
    const qint64 lote = numbering::TomaNroLote(siguiente);
    if (lote == 0)
        throw core::VbError(core::err::UserObjectError, QStringLiteral("No se pudo reservar un número de lote automático."),
                            QStringLiteral("ReservaLoteAutomatico"));
    return QString::number(lote);
}

// Returns the reason for refusing the motive, or an empty text when it will do. It resolves the
// motive through motivoDelPosteo with the same default setting as ActualizaStock, so it judges the
// code the posting would write. A blank motive is refused only when accounting entries are wanted.
QString RechazoMotivoStock(const QString& IdMotivoStock, bool conAsientos) {
    const QString motivo = posting::motivoDelPosteo(IdMotivoStock, app::Cfg(QStringLiteral("MotivoStockDefault")));
    const QString codigo = vb::Trim(motivo);
    if (codigo.isEmpty()) {
        if (!conAsientos)
            return {};
        return QStringLiteral("No se indicó el motivo de stock y la configuración no tiene uno por defecto: sin motivo "
                              "no se puede generar el asiento contable del movimiento de stock.");
    }
    // The lookup takes the stored form of the code; the trimmed one is for the messages.
    const std::optional<posting::MotivoStock> m = posting::leeMotivoStock(db::gBaseDatos(), motivo);
    if (!m)
        return QStringLiteral("El motivo de stock %1 no existe.").arg(codigo);
    if (conAsientos && m->cuenta.isEmpty())
        return QStringLiteral("El motivo de stock %1 (%2) no tiene cuenta contable: sin ella no se puede generar el "
                              "asiento contable del movimiento de stock.")
            .arg(codigo, vb::Trim(m->descripcion));
    return {};
}

} // namespace documents
