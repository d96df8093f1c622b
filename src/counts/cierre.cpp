// Closing a count sheet: two confirmations, the warning about articles that
// stand in other open sheets of the depot, the "AJP" number, one stock
// posting per line with a difference and the sheet marked closed, all in
// one transaction on the main connection.
#include "counts/cierre.h"

#include "app/display.h"
#include "app/globals.h"
#include "app/settings.h"
#include "counts/sentencias.h"
#include "counts/transaccion_cierre.h"
#include "db/quoting.h"
#include "documents/clscmncptes.h"
#include "documents/posting.h"
#include "numbering/numeracion.h"
#include "platform/companion/globales.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"

#include <QElapsedTimer>

#include <set>
#include <vector>

namespace counts {

namespace {

constexpr char kTituloAtencionCierre[] = "ATENCIÓN";
constexpr char kTituloAvisoCierre[] = "Aviso al Usuario";
constexpr ctl::VbColor kRojoCierre = 255;
// Cells of the hidden grid's row that the stock posting writes back
// (coefficient, equivalent unit, size flag, base quantity, base confirmed).
constexpr int kCeldasQueEscribeElPosteo[] = {10, 11, 64, 77, 79};

QString cierreCodigo(const QString& codigo, int ancho) {
    return vexalon2::gUtiles().CompletaCodigo(codigo.trimmed(), ancho);
}

// Guards against a second start while a closing runs (the window gives the
// message loop a turn during the posting).
bool gCerrando = false;

void avisoNoCerrable(const QString& numero) {
    ui::msgBox(QStringLiteral("IMPOSIBLE CERRAR LA PLANILLA NÚMERO: ") + numero + QStringLiteral("\r\nNO TIENE CONTENIDO!!!"),
               ui::Buttons::OK, ui::Icon::Information, QString::fromUtf8(kTituloAvisoCierre));
}

void avisoFalloCierre() {
    ui::msgBox(QStringLiteral("Se produjo un error al grabar el movimiento de stock"), ui::Buttons::OK,
               ui::Icon::Critical, QStringLiteral("Atencion"));
}

// The state of the sheet's header; false (and the user told) when it may
// not be closed.
bool cierrePermitido(ado::Connection& cn, qint64 n, const QString& numero) {
    ado::Recordset rs = cn.Execute(sqlEstadoPlanilla(n));
    if (rs.State() != ado::adStateOpen || rs.Eof()) {
        avisoNoCerrable(numero);
        return false;
    }
    const vb::Value fin = rs.Fields(QStringLiteral("FINALIZADA")).Value();
    const vb::Value estado = rs.Fields(QStringLiteral("CONSOLIDADO")).Value();
    const int consolidado = estado.isNull() ? 0 : int(estado.toDouble());
    const QString ajuste = rs.Fields(QStringLiteral("AJUSTESTOCK")).Value().text().trimmed();
    rs.Close();
    const bool finalizada = !fin.isNull() && fin.toDouble() != 0;
    if (consolidado == -2) {
        ui::msgBox(QStringLiteral("La planilla número: %1 tiene un cierre en curso o sin terminar (ajuste %2).\r\n"
                                  "No se puede cerrar de nuevo.")
                       .arg(numero, ajuste),
                   ui::Buttons::OK, ui::Icon::Exclamation, QString::fromUtf8(kTituloAvisoCierre));
        return false;
    }
    if (finalizada || consolidado > 0) {
        ui::msgBox(QStringLiteral("La planilla número: %1 ya fue %2; no se puede cerrar de nuevo.")
                       .arg(numero, consolidado > 0 ? QStringLiteral("consolidada en la planilla %1").arg(consolidado)
                                                    : QStringLiteral("cerrada")),
                   ui::Buttons::OK, ui::Icon::Exclamation, QString::fromUtf8(kTituloAvisoCierre));
        return false;
    }
    return true;
}

bool confirmaCierre(const QString& texto) {
    return ui::msgBox(texto, ui::Buttons::YesNo, ui::Icon::Question, QString::fromUtf8(kTituloAtencionCierre)) == ui::Yes;
}

// The articles of the sheet's lines that stand in other open sheets of the
// depot: the grid rows holding them are marked red and the user may stop
// to look. True when the closing goes on.
bool controlOtrasPlanillas(Planilla& p, ado::Connection& cn, qint64 n, const OpcionesCierre& o) {
    if (o.estado)
        o.estado(QStringLiteral("Validando..."));
    QStringList lista;
    std::set<QString> articulos;
    {
        ado::Recordset rs = cn.Execute(sqlOtrasPlanillasAbiertas(n, cierreCodigo(p.IdDeposito, 4)));
        qint64 lineaAnterior = -1;
        for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext()) {
            const qint64 linea = qint64(rs.Fields(QStringLiteral("ID")).Value().toDouble());
            if (linea == lineaAnterior)
                continue;   // an article found in several sheets lists the first one
            lineaAnterior = linea;
            articulos.insert(rs.Fields(QStringLiteral("IDARTICULO")).Value().text().toUpper());
            const QString otra = rs.Fields(QStringLiteral("IDINVENTARIO")).Value().text().trimmed();
            for (qsizetype i = lista.size() - 1; i >= 0; --i)
                if (lista.at(i).compare(otra, Qt::CaseInsensitive) == 0)
                    lista.removeAt(i);
            lista << otra;
        }
    }
    if (lista.isEmpty())
        return true;
    ctl::FlexGrid& g = p.grilla();
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
        if (!articulos.count(cierreCodigo(g.TextMatrix(r, col::Articulo), 25).toUpper()))
            continue;
        g.setRow(r);
        g.setCol(col::Articulo);
        g.setCellBackColor(kRojoCierre);
    }
    const QString texto =
        QStringLiteral("Los artículos correspondientes al depósito seleccionado se encuentran en ")
        + (lista.size() == 1 ? QStringLiteral("la planilla nro: ") : QStringLiteral("las planillas nros: "))
        + lista.join(QStringLiteral(", ")) + QStringLiteral(".\r\n")
        + QStringLiteral("Se los han marcado en rojo para su control, si ajusta esta planilla no se tiene en cuenta el "
                         "conteo del mismo articulo en las otras planillas ingresada\r\n\r\n")
        + QStringLiteral("-Desea verificar los datos antes de grabar...?");
    return ui::msgBox(texto, ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Aviso al Operador")) != ui::Yes;
}

struct LineaCierre {
    QString articulo, descripcion, unidad, diferencia, costo;
    bool posteable = false;
};

QString cierreCampo(ado::Recordset& rs, const char* campo) {
    const vb::Value v = rs.Fields(QString::fromLatin1(campo)).Value();
    return v.isNull() || v.isEmpty() ? QString() : v.text();
}

// The lines to post; what the posting reads of their articles goes to
// `articulos`, so that it does not read the master once per line.
std::vector<LineaCierre> leeLineasCierre(ado::Connection& cn, qint64 n, documents::ArticulosPrecargadosStock& articulos) {
    std::vector<LineaCierre> lineas;
    ado::Recordset rs = cn.Execute(sqlLineasCierre(n));
    for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext()) {
        articulos.agrega(rs.Fields(QStringLiteral("IDARTICULO_MAESTRO")).Value().text(),
                         rs.Fields(QStringLiteral("CUENTAPROVEEDOR")).Value(),
                         rs.Fields(QStringLiteral("COSTO_MAESTRO")).Value());
        LineaCierre l;
        l.articulo = cierreCampo(rs, "IDARTICULO").trimmed();
        l.descripcion = cierreCampo(rs, "DESCRIPCION").trimmed();
        l.unidad = cierreCampo(rs, "IDUNIDAD");
        const vb::Value d = rs.Fields(QStringLiteral("DIFERENCIA")).Value();
        l.posteable = !d.isNull() && !d.isEmpty() && d.toDouble() != 0;
        l.diferencia = l.posteable ? db::sqlNumberText(d.toDouble()) : QString();
        const vb::Value c = rs.Fields(QStringLiteral("COSTO")).Value();
        l.costo = c.isNull() || c.isEmpty() ? QString() : db::sqlNumberText(c.toDouble());
        lineas.push_back(std::move(l));
    }
    return lineas;
}

// A failure inside the transaction, already told to the user or to tell.
struct FalloCierre {
    QString detalle;   // shown before the failure message when not empty
};

// The posting of every line and the closing mark, inside the caller's
// transaction. The document number in `sucNroLetra`.
bool posteaPlanilla(Planilla& p, ado::Connection& cn, qint64 n, const OpcionesCierre& o, QString& sucNroLetra,
                    bool& sinLineas) {
    QString suc, num, letra;
    bool cambio = false;
    const numbering::Eleccion e =
        numbering::ReservaNroComprobante(QStringLiteral("AJP"), suc, num, letra, cambio, app::gUNegocio);
    if (e != numbering::Eleccion::Elegido)
        throw FalloCierre{QStringLiteral("No se pudo tomar un número de comprobante AJP.")};
    sucNroLetra = suc + num + letra;

    documents::ArticulosPrecargadosStock articulos;
    const std::vector<LineaCierre> lineas = leeLineasCierre(cn, n, articulos);
    if (lineas.empty()) {
        sinLineas = true;
        return false;
    }
    long filas = 0;
    cn.Execute(sqlMarcaPosteando(n, sucNroLetra), &filas, ado::adExecuteNoRecords);
    if (filas != 1)
        throw FalloCierre{QStringLiteral("La planilla número: %1 fue cerrada o consolidada por otro usuario.").arg(n)};

    const QString motivo = o.motivo ? *o.motivo : app::Cfg(QStringLiteral("MotivoStockInventario"));
    const QString deposito = cierreCodigo(p.IdDeposito, 4);
    documents::ClsCmnCptes doc;
    // The stock rows go several to a statement, not one round trip each.
    doc.AgrupaFilasStock(true);
    ctl::FlexGrid g;
    g.setCols(120);
    g.setRows(2);
    app::Dll_Display& cartel = app::gCartel();
    QElapsedTimer reloj;
    reloj.start();
    qint64 ultimoTurno = -1000;
    const QString total = QString::number(lineas.size());
    float secuencia = 0;
    for (size_t i = 0; i < lineas.size(); ++i) {
        const LineaCierre& l = lineas[i];
        secuencia += 1;
        // The display and the message loop get a turn a few times a second,
        // not once per line: a large sheet would spend its time drawing.
        if (reloj.elapsed() - ultimoTurno >= 100 || i + 1 == lineas.size()) {
            ultimoTurno = reloj.elapsed();
            if (o.estado)
                o.estado(QStringLiteral("Actualizando de Stock... %1 de %2").arg(i + 1).arg(total));
            ui::port().processEvents();
            bool cancelado = false;
            cartel.CartelMostrar(cancelado, vb::Value(QStringLiteral("Actualizando Ajuste de Stock")),
                                 vb::Value(QStringLiteral("Espere un momento.")), vb::Value(l.descripcion));
        }
        if (!l.posteable)
            continue;
        // The row starts empty; besides the five cells of the line only those
        // the posting itself fills are left over from the line before.
        for (int c : kCeldasQueEscribeElPosteo)
            g.setTextMatrix(1, c, QString());
        g.setTextMatrix(1, 0, l.articulo);
        g.setTextMatrix(1, 1, l.descripcion);
        g.setTextMatrix(1, 5, l.unidad);
        g.setTextMatrix(1, 8, l.diferencia);
        g.setTextMatrix(1, 41, l.costo);
        bool hayError = false;
        doc.ActualizaStockAjuste(g, sucNroLetra, p.Fecha, deposito, motivo, p.IdInventario, secuencia, hayError);
        if (hayError)
            throw FalloCierre{};   // the posting told the user what failed
    }
    doc.GrabaFilasStock();
    bool cancelado = false;
    cartel.CartelMostrar(cancelado, vb::Value(QStringLiteral("Cerrando Planilla")),
                         vb::Value(QStringLiteral("Espere un momento.")), vb::Value(QStringLiteral("...")));
    cn.Execute(sqlCierraCabecera(n, sucNroLetra), &filas, ado::adExecuteNoRecords);
    if (filas != 1)
        throw FalloCierre{QStringLiteral("La planilla número: %1 no se pudo marcar como cerrada.").arg(n)};
    return true;
}

} // namespace

// ---- Statements ------------------------------------------------------------------

QString sqlOtrasPlanillasAbiertas(qint64 planilla, const QString& deposito4) {
    const QString n = QString::number(planilla);
    return QStringLiteral("SELECT l.ID, l.IDARTICULO, o.IDINVENTARIO FROM PL_CONTARIOS l INNER JOIN PL_CONTARIOS o "
                          "ON o.IDARTICULO = l.IDARTICULO INNER JOIN PL_CONTARIOScab c ON c.IDINVENTARIO = o.IDINVENTARIO "
                          "WHERE l.IDINVENTARIO = ")
           + n + QStringLiteral(" AND ISNULL(l.DIFERENCIA, 0) <> 0 AND o.IDINVENTARIO <> ") + n
           + QStringLiteral(" AND c.FINALIZADA = 0 AND c.IDDEPOSITO = ") + db::quoteText(deposito4)
           + QStringLiteral(" ORDER BY l.ID, o.IDINVENTARIO");
}

QString sqlLineasCierre(qint64 planilla) {
    return QStringLiteral("SELECT PL_CONTARIOS.ID, PL_CONTARIOS.IDARTICULO, PL_CONTARIOS.IDUNIDAD, "
                          "PL_CONTARIOS.DIFERENCIA, PL_CONTARIOS.COSTO, V_MA_ARTICULOS.DESCRIPCION, "
                          "V_MA_ARTICULOS.IDARTICULO AS IDARTICULO_MAESTRO, V_MA_ARTICULOS.CUENTAPROVEEDOR, "
                          "V_MA_ARTICULOS.COSTO AS COSTO_MAESTRO FROM PL_CONTARIOS "
                          "INNER JOIN V_MA_ARTICULOS ON PL_CONTARIOS.IDARTICULO = V_MA_ARTICULOS.IDARTICULO "
                          "WHERE PL_CONTARIOS.IDINVENTARIO = ")
           + QString::number(planilla) + QStringLiteral(" ORDER BY PL_CONTARIOS.ID");
}

QString sqlMarcaPosteando(qint64 planilla, const QString& sucNroLetra) {
    return QStringLiteral("UPDATE PL_CONTARIOScab SET Consolidado = -2, AjusteStock = ") + db::quoteText(sucNroLetra)
           + QStringLiteral(" WHERE IDINVENTARIO = ") + QString::number(planilla)
           + QStringLiteral(" AND FINALIZADA = 0 AND (CONSOLIDADO = 0 OR CONSOLIDADO = -1)");
}

QString sqlCierraCabecera(qint64 planilla, const QString& sucNroLetra) {
    return QStringLiteral("UPDATE PL_CONTARIOScab SET Consolidado = -1, FINALIZADA = 1, AjusteStock = ")
           + db::quoteText(sucNroLetra) + QStringLiteral(" WHERE IDINVENTARIO = ") + QString::number(planilla)
           + QStringLiteral(" AND CONSOLIDADO = -2");
}

// ---- The closing -------------------------------------------------------------------

bool CerrarPlanilla(Planilla& p) { return CerrarPlanilla(p, OpcionesCierre{}); }

bool CerrarPlanilla(Planilla& p, const OpcionesCierre& o) {
    if (gCerrando)
        return false;
    gCerrando = true;
    struct FinCierre {
        ~FinCierre() { gCerrando = false; }
    } finCierre;

    const auto n = p.numero();
    if (!n)
        return false;
    const QString numero = p.IdInventario.trimmed();
    db::DB_Dll& base = p.base();
    ado::Connection& cn = base.gCnn;
    try {
        if (!cierrePermitido(cn, *n, numero))
            return false;
        if (!confirmaCierre(QStringLiteral("¿Está seguro que desea cerrar la Planilla número: ") + numero
                            + QStringLiteral("?\r\nATENCIÓN: Al cerrar una planilla, se genera un ajuste por la "
                                             "diferencia, no podrá volver a modificar los datos contenidos en ella.\r\n"
                                             "¿Confirma?")))
            return false;
        if (!controlOtrasPlanillas(p, cn, *n, o))
            return false;
    } catch (const core::VbError& e) {
        ui::msgBox(e.description(), ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al operador"));
        return false;
    }
    if (!confirmaCierre(QStringLiteral("Esto causará un ajuste del Stock del depósito: ") + p.IdDeposito
                        + QStringLiteral("\r\n¿Confirma?")))
        return false;

    app::Dll_Display& cartel = app::gCartel();
    cartel.CartelInicio(QStringLiteral("Cerrando Planilla"), false);
    QString sucNroLetra;
    bool sinLineas = false;   // the transaction was rolled back: nothing to close
    std::optional<QString> detalle;
    try {
        enTransaccionCierre(cn, [&] { return posteaPlanilla(p, cn, *n, o, sucNroLetra, sinLineas); });
    } catch (const FalloCierre& f) {
        detalle = f.detalle;
    } catch (const core::VbError& e) {
        detalle = e.description().isEmpty() ? QStringLiteral("Error %1.").arg(e.number()) : e.description();
    }
    cartel.CartelCerrar();
    if (p.inicializaGrillaAjuste)
        p.inicializaGrillaAjuste();
    if (o.estado)
        o.estado(QString());

    if (detalle) {
        p.ErrorValidacion = true;
        if (!detalle->isEmpty())
            ui::msgBox(*detalle);
        avisoFalloCierre();
        return false;
    }
    if (sinLineas) {
        avisoNoCerrable(numero);
        return false;
    }
    p.ErrorValidacion = false;
    p.Consolidado = -1;
    p.AjusteStock = sucNroLetra;
    p.PlanillaFinalizada = true;
    ui::msgBox(QStringLiteral("LA PLANILLA NÚMERO: ") + numero + QStringLiteral(" FUE CERRADA CORRECTAMENTE.\r\n")
                   + QStringLiteral("AJUSTES DE STOCK DEL DEPÓSITO ") + p.IdDeposito + QStringLiteral(" COMPLETADO.\r\n")
                   + QStringLiteral(" Comprobante de Stock Generado: AJP ") + sucNroLetra.left(4) + QLatin1Char(' ')
                   + sucNroLetra.mid(4, 8) + QLatin1Char(' ') + sucNroLetra.mid(12, 1),
               ui::Buttons::OK, ui::Icon::Information, QString::fromUtf8(kTituloAvisoCierre));
    return true;
}

} // namespace counts
