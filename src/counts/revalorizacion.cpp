/*
 * Fills the lines of a count sheet with stock figures and their difference, and recalculates line
 * costs, either from the articles' present cost or from the price history around the sheet's date.
 * Each command turns away while other work is in course, checks the typed header and the
 * connection, and then does its writing inside one unit, so a failure halfway leaves no line
 * changed. The unit's runner turns a refusal or a database error into a text, with empty meaning
 * success, and the command shows that text and maps it to a ResultadoProceso. The stock command
 * gathers its lines and stocks before the unit opens, whereas the costing by date reads and writes
 * inside it.
 */
#include "counts/revalorizacion.h"

#include "app/display.h"
#include "app/texto.h"
#include "counts/carga.h"
#include "counts/diferencia.h"
#include "counts/informes.h"
#include "counts/planilla.h"
#include "db/dbdll.h"
#include "db/quoting.h"
#include "platform/ado/command.h"
#include "platform/ado/recordset.h"
#include "platform/companion/utiles.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"
#include "platform/vb/value.h"

#include <QDateTime>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace counts {

namespace {

// The price history searches and the cost update both take the article code through here, so the
// code that finds a cost and the code that selects the lines to update have the same form.
QString codigoArticuloPlanilla(const QString& codigo) {
    return vexalon2::Utiles().CompletaCodigo(codigo.trimmed(), 25);
}

QString numeroSql(vb::Currency v) { return db::SQLValue(vb::Value(v), QStringLiteral("@")); }

// The text tells the operator that the sheet is unchanged, so call this only when nothing was
// written or the unit was rolled back.
void avisoFalloPlanilla(const QString& que, const QString& detalle) {
    ui::msgBox(que + QStringLiteral("\n") + detalle + QStringLiteral("\nLa planilla quedó como estaba."),
               ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al operador!!!"));
}

// The sheet number and date of the header, checked before anything runs.
struct PlanillaLeida {
    qlonglong numero = 0;
    // Stays a null date when the header was read with conFecha false, so only a command that asked
    // for the date may use it.
    QDate fecha;
};

// Shows its own message before returning no value, so callers just return Fallo and add no second
// message.
std::optional<PlanillaLeida> leeCabeceraPlanilla(const CabeceraPlanilla& cab, bool conFecha) {
    PlanillaLeida p;
    const QString n = numeroPlanillaTecleado(cab.numero);
    bool ok = false;
    // Failure is told by ok and not by the number, since toLongLong also gives 0 for text it
    // cannot convert, such as an empty text, stray letters or a value out of range.
    p.numero = n.toLongLong(&ok);
    if (!ok) {
        ui::msgBox(QStringLiteral("El número de planilla \"%1\" no es válido.").arg(cab.numero.trimmed()),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Aviso al Usuario"));
        return std::nullopt;
    }
    if (conFecha) {
        const std::optional<vb::Date> f = db::readDateText(cab.fecha.trimmed());
        if (!f) {
            ui::msgBox(QStringLiteral("La fecha de la planilla \"%1\" no es válida.").arg(cab.fecha.trimmed()),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Aviso al Usuario"));
            return std::nullopt;
        }
        // Only the day is kept, because the cost searches work out their limit by adding one whole
        // day to it.
        p.fecha = f->date();
    }
    return p;
}

// The main connection, open; a message and no value when it is not.
ado::Connection* conexionPlanilla() {
    // The returned pointer refers to the connection inside the global database object, so callers
    // use it but must not delete it.
    db::DB_Dll& base = db::gBaseDatos();
    if (base.gCnn.State() != ado::adStateOpen) {
        ui::msgBox(QStringLiteral("No hay conexión con el servidor. Intentá de nuevo en unos segundos."),
                   ui::Buttons::OK, ui::Icon::Exclamation);
        return nullptr;
    }
    return &base.gCnn;
}

// Runs `trabajo` in one unit on the sheet while this workstation holds it
// and its state as stored admits the work: committed when it returns,
// rolled back when it raises. The reason it was refused or failed, or an
// empty text on success.
QString enTransaccionPlanilla(ado::Connection& cn, const PlanillaLeida& p, const CabeceraPlanilla& cab,
                              EstadoAdmitido admite, const std::function<void()>& trabajo) {
    // The same owner is used to open the unit and, after an error, to work out its cause, so both
    // speak of the same holder of the sheet.
    const QString dueno = cab.dueno.isEmpty() ? duenoEstacion() : cab.dueno;
    try {
        // Declared inside the try so that, when the work raises, the unit is already destroyed by
        // the time the catch body looks for the cause.
        EscrituraPlanilla unidad(cn, p.numero, dueno, admite);
        // A text from abre means the unit was refused: the work does not run, and the caller gets
        // the details through cab.rechazo if it supplied one.
        if (QString motivo = unidad.abre(); !motivo.isEmpty()) {
            if (cab.rechazo)
                *cab.rechazo = unidad.rechazo();
            return motivo;
        }
        trabajo();
        unidad.confirma();
        return {};
    } catch (const core::VbError& e) {
        QString titular;
        if (const auto ajena = motivoFallaAjena(db::gBaseDatos(), e, p.numero, dueno, &titular)) {
            if (cab.rechazo && !titular.isEmpty())
                cab.rechazo->titular = titular;
            return *ajena;
        }
        // An empty text would read as success to the callers, so an error without a description is
        // reported by its number: error 5 gives "Error 5.".
        return e.description().isEmpty() ? QStringLiteral("Error %1.").arg(e.number()) : e.description();
    }
}

bool confirmaRevalorizar() {
    return ui::msgBox(QStringLiteral("Esta seguro de Revalorizar la planilla actual?"), ui::Buttons::YesNo,
                      ui::Icon::Information, QStringLiteral("Atención")) == ui::Yes;
}

void muestraCartelPlanilla(const std::optional<vb::Value>& l1, const std::optional<vb::Value>& l2 = std::nullopt) {
    bool cancelado = false;
    app::gCartel().CartelMostrar(cancelado, l1, l2);
}

void procesoFinalizado() {
    ui::msgBox(QStringLiteral("Proceso finalizado"), ui::Buttons::OK, ui::Icon::Information);
}

} // namespace

// ---- Statements ----------------------------------------------------------------

QString sqlLineasLeerStock(qlonglong planilla) {
    // The nolock hint reads without waiting for other writers, so the counts returned may be out
    // of date. LeerStock takes only the ID, article and unit from here and leaves the counts to
    // the update statement.
    return QStringLiteral("SELECT ID,IdArticulo, IDUNIDAD, conteo1,Conteo2 FROM PL_CONTARIOS with(nolock) "
                          "WHERE IdInventario = %1 Order by Id")
        .arg(planilla);
}

// The markers are filled by position: stock, stock again, sheet number, line ID. LeerStock loads
// its array of four values in that order, so the two must change together.
QString sqlActualizaStockLinea() {
    // The stock goes in twice: as the line's stock and into the difference
    // the database computes from the counts the line holds at that moment.
    return QStringLiteral("UPDATE PL_CONTARIOS SET STOCK = ?,Diferencia = ")
           + expresionDiferencia(QStringLiteral("CONTEO1"), QStringLiteral("CONTEO2"), QStringLiteral("?"))
           + QStringLiteral(" WHERE IdInventario = ? AND ID = ?");
}

QString sqlRevalorizaCostoActual(qlonglong planilla) {
    // The IN condition leaves out lines whose article is not in the view. Without it the subquery
    // would give NULL for them and wipe out the cost they hold.
    return QStringLiteral("UPDATE PL_CONTARIOs SET COSTO = (select COSTO FROM V_MA_ARTICULOS WHERE "
                          "V_MA_ARTICULOS.IDARTICULO = PL_CONTARIOS.IDARTICULO) WHERE idinventario = %1 "
                          "AND IDARTICULO IN (select IDARTICULO FROM V_MA_ARTICULOS)")
        .arg(planilla);
}

QString sqlLineasValorizar(qlonglong planilla) {
    return QStringLiteral("SELECT * FROM PL_CONTARIOS WHERE IDINVENTARIO=%1").arg(planilla);
}

// Takes the latest positive cost before the start of the next day. For a sheet of 10 March the
// limit is 11 March, so a cost recorded on the 10th at 18:30 counts and one from the 11th does
// not.
QString sqlCostoAnterior(const QString& articulo, const QDate& fechaPlanilla) {
    // Whatever time of the sheet's day a cost was recorded, it is in force
    // on that day.
    return QStringLiteral("select TOP 1 * from V_MV_PreciosHis where IdArticulo=%1 and FechaHora<%2 and costo>0 "
                          "order by FechaHora desc")
        .arg(db::quoteText(codigoArticuloPlanilla(articulo)), db::sqlDateLiteral(vb::Date(fechaPlanilla.addDays(1))));
}

QString sqlCostoPosterior(const QString& articulo, const QDate& fechaPlanilla) {
    // Uses the same limit as sqlCostoAnterior but from it onwards and in ascending order, so the
    // two searches neither overlap nor leave a gap, and this one gives the nearest later cost.
    return QStringLiteral("select TOP 1 * from V_MV_PreciosHis where IdArticulo=%1 and FechaHora>=%2 and costo>0 "
                          "order by FechaHora asc")
        .arg(db::quoteText(codigoArticuloPlanilla(articulo)), db::sqlDateLiteral(vb::Date(fechaPlanilla.addDays(1))));
}

QString sqlActualizaCosto(qlonglong planilla, vb::Currency costo, const QString& articulo) {
    // Sets the cost on every line of the sheet that has the article, not on a single line. The
    // article goes in last, so a percent sign and digit inside a code cannot be taken for a marker
    // by a later arg.
    return QStringLiteral("UPDATE PL_CONTARIOS SET COSTO = %1 WHERE idinventario = %2 and idarticulo=%3")
        .arg(numeroSql(costo))
        .arg(planilla)
        .arg(db::quoteText(codigoArticuloPlanilla(articulo)));
}

// ---- Commands ------------------------------------------------------------------

ResultadoProceso LeerStock(Planilla& pl) {
    if (rechazaDuranteTrabajo())
        return ResultadoProceso::Fallo;
    RechazoPlanilla rechazo;
    // The header carries a pointer to rechazo, which the unit's runner fills on a refusal, so
    // rechazo has to live until aplicaRechazo at the end.
    const CabeceraPlanilla cab{pl.IdInventario, pl.Fecha, pl.IdDeposito, pl.duenoBloqueo(), &rechazo};
    // The work runs in a lambda so that TrabajoEnCurso is destroyed when it returns, before the
    // lines are reloaded or the refusal is applied below.
    const ResultadoProceso r = [&] {
        // The lines are read, and the message loop turns with the progress,
        // before they are written back: a count typed meanwhile would be
        // written over.
        TrabajoEnCurso trabajo(TrabajoPlanilla::LeerStock);
        // The date is asked for so that an invalid one stops the command here; the stock itself is
        // read at the place given by pl.lugarStock().
        const std::optional<PlanillaLeida> p = leeCabeceraPlanilla(cab, true);
        if (!p)
            return ResultadoProceso::Fallo;
        ado::Connection* cn = conexionPlanilla();
        if (!cn)
            return ResultadoProceso::Fallo;

        // The member order matters: the lines are built from a braced list of id, article and
        // unit, with stock left at 0 until it is read.
        struct LineaStock {
            qlonglong id;
            QString articulo, unidad;
            double stock = 0;
        };
        std::vector<LineaStock> lineas;
        try {
            leeConEnlace(db::gBaseDatos(), [&] {
                // Starts from an empty list on each run, so lines would not be doubled if the read
                // were repeated.
                lineas.clear();
                ado::Recordset rs = cn->Execute(sqlLineasLeerStock(p->numero));
                // The state is tested first because Eof may not be asked of a closed recordset.
                while (rs.State() == ado::adStateOpen && !rs.Eof()) {
                    // The ID passes through a double, which holds whole numbers exactly up to
                    // 2^53.
                    lineas.push_back({qlonglong(rs.Fields(QStringLiteral("ID")).Value().toDouble()),
                                      rs.Fields(QStringLiteral("IdArticulo")).Value().text(),
                                      rs.Fields(QStringLiteral("IDUNIDAD")).Value().text()});
                    rs.MoveNext();
                }
            });
        } catch (const core::VbError& e) {
            avisoFalloPlanilla(QStringLiteral("No se pudieron leer las líneas de la planilla."),
                               motivoFallaAjena(db::gBaseDatos(), e).value_or(e.description()));
            return ResultadoProceso::Fallo;
        }
        if (lineas.empty())
            return ResultadoProceso::SinLineas;

        // Every line's stock as the window reads it for a line, at the
        // sheet's depot and date, read at once by the line's reader in its
        // set form; read before the unit begins, so that nothing waits on
        // the group company's server while the sheet's rows are held.
        std::vector<double> stocks;
        try {
            // Built in the order of lineas, since the stocks that come back are matched to the
            // lines by position alone.
            std::vector<Planilla::ArticuloDeStock> pedidas;
            pedidas.reserve(lineas.size());
            for (const LineaStock& l : lineas)
                pedidas.push_back({l.articulo.trimmed(), l.unidad});
            leeConEnlace(db::gBaseDatos(), [&] { stocks = pl.StocksDeLineas(pedidas, pl.lugarStock()); });
        } catch (const core::VbError& e) {
            avisoFalloPlanilla(QStringLiteral("No se pudo leer el stock de la planilla."),
                               motivoFallaAjena(db::gBaseDatos(), e).value_or(e.description()));
            return ResultadoProceso::Fallo;
        }
        // The progress, a step for every hundredth of the lines.
        const size_t paso = std::max<size_t>(1, lineas.size() / 100);
        // With 250 lines the step is 2, so progress shows at every second line and again at the
        // last, which gives 100. With 40 lines the division gives 0 and the minimum of 1 avoids a
        // remainder by zero.
        for (size_t i = 0; i < lineas.size(); ++i) {
            LineaStock& l = lineas[i];
            if (pl.barraEstado && (i % paso == 0 || i + 1 == lineas.size()))
                pl.barraEstado(app::FmtMoneda(vb::Value(double(i + 1) * 100.0 / double(lineas.size())).text(), -1, false)
                               + QStringLiteral(" % COMPLETADO"));
            // To the decimals a line keeps of it.
            l.stock = redondeaPlanilla(i < stocks.size() ? stocks[i] : 0.0);
        }
        // Every line written by one statement, prepared once and run with
        // each line's values; its difference by the store's one rule, from
        // the counts as the line holds them inside the unit.
        const QString error = enTransaccionPlanilla(*cn, *p, cab, EstadoAdmitido::Abierta, [&] {
            ado::Command escritura;
            escritura.setActiveConnection(*cn);
            escritura.setCommandText(sqlActualizaStockLinea());
            std::vector<vb::Value> valores(4);
            for (const LineaStock& l : lineas) {
                valores[0] = vb::Value(l.stock);
                valores[1] = vb::Value(l.stock);
                valores[2] = vb::Value(qint64(p->numero));
                valores[3] = vb::Value(qint64(l.id));
                // No count of affected rows is asked for, so a line that has left the sheet since
                // it was read is passed over without an error.
                escritura.Execute(nullptr, valores, ado::adExecuteNoRecords);
            }
        });
        if (!error.isEmpty()) {
            avisoFalloPlanilla(QStringLiteral("No se pudo leer el stock de la planilla."), error);
            return ResultadoProceso::Fallo;
        }
        return ResultadoProceso::Hecho;
    }();
    // After success the lines are loaded again, because the differences were computed in the
    // database and are not known here. In the other cases, an empty sheet included, the refusal
    // record is handed over, filled or not.
    if (r == ResultadoProceso::Hecho)
        CargarArticulos(pl);
    else
        pl.aplicaRechazo(rechazo);
    return r;
}

ResultadoProceso RevalorizaCostoActual(const CabeceraPlanilla& cab) {
    if (rechazaDuranteTrabajo())
        return ResultadoProceso::Fallo;
    TrabajoEnCurso trabajo(TrabajoPlanilla::Revalorizacion);
    const std::optional<PlanillaLeida> p = leeCabeceraPlanilla(cab, false);
    if (!p)
        return ResultadoProceso::Fallo;
    // The question comes before the unit opens, so no rows are held while the operator decides,
    // and before the connection check, so that the state tested is the one after the answer.
    if (!confirmaRevalorizar())
        return ResultadoProceso::Cancelado;
    ado::Connection* cn = conexionPlanilla();
    if (!cn)
        return ResultadoProceso::Fallo;
    app::gCartel().CartelInicio(QStringLiteral("REVALORIZAR COSTOS"), false);
    muestraCartelPlanilla(vb::Value(QStringLiteral("Revalorizando costos")), vb::Value(QStringLiteral("espere por favor...")));
    // The window offers the revaluations on any sheet it shows, a closed one too.
    const QString error = enTransaccionPlanilla(*cn, *p, cab, EstadoAdmitido::Cualquiera,
                                                [&] { cn->Execute(sqlRevalorizaCostoActual(p->numero)); });
    // Reached on failure as well, since the runner turns a VbError into a text, so the notice is
    // closed before any message box appears.
    app::gCartel().CartelCerrar();
    if (!error.isEmpty()) {
        avisoFalloPlanilla(QStringLiteral("No se pudo revalorizar la planilla."), error);
        return ResultadoProceso::Fallo;
    }
    procesoFinalizado();
    return ResultadoProceso::Hecho;
}

ResultadoProceso ValorizaCostoSegunFecha(const CabeceraPlanilla& cab) {
    if (rechazaDuranteTrabajo())
        return ResultadoProceso::Fallo;
    TrabajoEnCurso trabajo(TrabajoPlanilla::Valorizacion);
    // The date is required here because it decides which cost in the history applies.
    const std::optional<PlanillaLeida> p = leeCabeceraPlanilla(cab, true);
    if (!p)
        return ResultadoProceso::Fallo;
    if (!confirmaRevalorizar())
        return ResultadoProceso::Cancelado;
    ado::Connection* cn = conexionPlanilla();
    if (!cn)
        return ResultadoProceso::Fallo;
    app::Dll_Display& cartel = app::gCartel();
    cartel.CartelInicio(QStringLiteral("REVALORIZAR COSTOS"), false);
    muestraCartelPlanilla(vb::Value(QStringLiteral("Revalorizando costos")), vb::Value(QStringLiteral("espere por favor...")));
    cartel.CartelInicio(QStringLiteral("Valorizando"), false);
    muestraCartelPlanilla(vb::Value(QStringLiteral("Valorizando")));

    // The first positive cost of a search, when it found one.
    auto costoHallado = [&](const QString& sql) -> std::optional<vb::Currency> {
        // Runs on the connection that holds the unit, so the searches take place inside the same
        // transaction as the updates.
        ado::Recordset rs = cn->Execute(sql);
        std::optional<vb::Currency> r;
        if (rs.State() == ado::adStateOpen && !rs.Eof())
            r = rs.Fields(QStringLiteral("Costo")).Value().toCurrency();
        if (rs.State() == ado::adStateOpen)
            rs.Close();
        return r;
    };
    const QString error = enTransaccionPlanilla(*cn, *p, cab, EstadoAdmitido::Cualquiera, [&] {
        // The codes are collected first and the recordset goes out of scope before the searches
        // and updates use the same connection. An article on two lines appears twice, and its
        // second pass just repeats the search and update.
        QStringList articulos;
        {
            ado::Recordset rs = cn->Execute(sqlLineasValorizar(p->numero));
            while (rs.State() == ado::adStateOpen && !rs.Eof()) {
                articulos << rs.Fields(QStringLiteral("IDARTICULO")).Value().text();
                rs.MoveNext();
            }
        }
        for (const QString& articulo : articulos) {
            muestraCartelPlanilla(vb::Value(QStringLiteral("Valorizando")),
                                  vb::Value(QStringLiteral("Art. ") + articulo.trimmed()));
            // For a sheet of 10 March with costs of 5 on the 8th and 6 on the 15th, the first
            // search gives 5. If the cost of the 8th did not exist, the later search would give 6.
            std::optional<vb::Currency> costo = costoHallado(sqlCostoAnterior(articulo, p->fecha));
            if (!costo)
                costo = costoHallado(sqlCostoPosterior(articulo, p->fecha));
            // An article without a positive cost in the history gets no update and its lines keep
            // the cost they had.
            if (costo)
                cn->Execute(sqlActualizaCosto(p->numero, *costo, articulo));
        }
    });
    cartel.CartelCerrar();
    // An error on one article undoes the costs already written for the earlier ones, as they all
    // share the unit.
    if (!error.isEmpty()) {
        avisoFalloPlanilla(QStringLiteral("No se pudo valorizar la planilla."), error);
        return ResultadoProceso::Fallo;
    }
    procesoFinalizado();
    return ResultadoProceso::Hecho;
}

} // namespace counts
