// The consolidated closing: the open sheets of one depot and date merged
// into a new sheet whose lines sum their counts, with the book stock read
// again now or at a date the user gives. The new number, its header, lock
// and lines, the merge marks and the stock are written in one transaction.
#include "counts/cierre.h"

#include "app/display.h"
#include "app/fechas.h"
#include "counts/diferencia.h"
#include "counts/sentencias.h"
#include "counts/transaccion_cierre.h"
#include "db/quoting.h"
#include "lookup/clscons3.h"
#include "platform/ado/command.h"
#include "platform/companion/globales.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"

#include <algorithm>
#include <vector>

namespace counts {

namespace {

// Guards against a second start while a consolidation runs.
bool gConsolidando = false;

// Tries of a new sheet number that another workstation takes first.
constexpr int kIntentosNumeroConsolidado = 20;
// OBSERVACIONES holds 255 characters.
constexpr int kLargoObsConsolidado = 255;

QString listaConsolidado(const QList<qint64>& planillas) {
    QStringList t;
    for (qint64 n : planillas)
        t << QString::number(n);
    return t.join(QLatin1Char(','));
}

QString textoFechaConsolidado(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

std::optional<QDate> fechaDeValorConsolidado(const vb::Value& v) {
    if (v.isDate())
        return v.toDate().date();
    const QString t = v.text().trimmed();
    if (const auto d = db::readDateText(t))
        return d->date();
    const QDate iso = QDate::fromString(t.left(10), Qt::ISODate);   // a date column read as text
    if (iso.isValid())
        return iso;
    return std::nullopt;
}

// The user's choice of depot and date among the open sheets.
bool eligeDepositoYFecha(QDate& fecha, QString& deposito) {
    lookup::Lib_ClsCons3& motor = lookup::gConsultas();
    motor.CampoDevuelto = QStringLiteral("Fecha");
    QStringList devueltos{QStringLiteral("IdDeposito")};
    motor.CmpsDevueltos = devueltos;
    motor.Checks = false;
    QString clave, campoBusqueda, where, opcional, valoresDefault;
    bool arbol = false;
    motor.ConsultaSearch(sqlDepositosConPlanillasAbiertas(), &devueltos, clave, campoBusqueda, where, opcional, arbol,
                         valoresDefault);
    if (motor.ValorDevuelto.text().trimmed().isEmpty() || !motor.Valores || motor.Valores->isEmpty())
        return false;
    const auto f = fechaDeValorConsolidado(motor.ValorDevuelto);
    if (!f)
        return false;
    fecha = *f;
    deposito = motor.Valores->at(0).text();
    return true;
}

constexpr char kConsolidadoNoHecho[] = "No se pudo hacer el cierre consolidado; no se grabó ningún cambio.";
constexpr char kTituloFalloConsolidado[] = "Aviso al operador";

void avisoFalloConsolidado(const QString& detalle) {
    ui::msgBox(QString::fromUtf8(kConsolidadoNoHecho) + QStringLiteral("\r\n") + detalle, ui::Buttons::OK,
               ui::Icon::Critical, QString::fromLatin1(kTituloFalloConsolidado));
}

struct FalloConsolidado {
    QString detalle;
};

bool esClaveDuplicada(ado::Connection& cn) {
    return cn.Errors().Count() > 0 && cn.Errors().Item(0).NativeError() == ado::native::DuplicateKey;
}

// Inserts the new sheet's header under the next free number and takes its
// lock; another workstation that takes a number first makes this one try
// the next.
qint64 reservaPlanillaNueva(Planilla& p, ado::Connection& cn, const QDate& fecha, const QString& deposito,
                            const QString& obs) {
    qint64 intento = 0;
    for (int i = 0; i < kIntentosNumeroConsolidado; ++i) {
        ado::Recordset rs = cn.Execute(QStringLiteral("SELECT MAX(IDINVENTARIO) AS MAYOR FROM PL_CONTARIOScab"));
        const vb::Value mayor = rs.State() == ado::adStateOpen && !rs.Eof() ? rs.Fields(0L).Value() : vb::Value::null();
        rs.Close();
        const qint64 n = std::max<qint64>(mayor.isNull() ? 1 : qint64(mayor.toDouble()) + 1, intento + 1);
        intento = n;
        ado::Command cmd;
        cmd.setActiveConnection(cn);
        cmd.setCommandText(QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, "
                                          "FINALIZADA, CONSOLIDADO, AJUSTESTOCK) VALUES (?, ?, ?, ?, 0, -1, '')"));
        try {
            cmd.Execute(nullptr, {vb::Value(n), vb::Value(vb::Date(fecha)), vb::Value(deposito), vb::Value(obs)},
                        ado::adExecuteNoRecords);
        } catch (const core::VbError&) {
            if (!esClaveDuplicada(cn))
                throw;
            cn.Errors().Clear();
            continue;
        }
        // A statement of the take that the database refuses raises here:
        // inside this unit the take tells nothing itself.
        QString holder;
        if (p.TomaBloqueo(n, &holder))
            return n;
        // A stale lock of someone else on that number: leave the number.
        cn.Execute(QStringLiteral("DELETE FROM PL_CONTARIOScab WHERE IDINVENTARIO = ") + QString::number(n), nullptr,
                   ado::adExecuteNoRecords);
    }
    throw FalloConsolidado{QStringLiteral("Otras terminales tomaron los números de planilla disponibles; intente de nuevo.")};
}

} // namespace

// ---- Statements ------------------------------------------------------------------

QString sqlDepositosConPlanillasAbiertas() {
    // One entry per depot and date: a header may hold its depot with the
    // leading blanks of the suite's code form or without them.
    return QStringLiteral("Select LTRIM(RTRIM(idDeposito)) AS idDeposito , Fecha from PL_CONTARIOScab  with(nolock) "
                          "where finalizada = 0 AND Consolidado = 0 group by LTRIM(RTRIM(idDeposito)),Fecha "
                          "order by LTRIM(RTRIM(idDeposito)),fecha desc");
}

QString sqlPlanillasAConsolidar(const QDate& fecha, const QString& deposito4) {
    // The whole day, whatever time a header's date carries.
    return QStringLiteral("SELECT c.IDINVENTARIO FROM PL_CONTARIOScab c WHERE c.FECHA >= ")
           + db::sqlDateLiteral(vb::Date(fecha)) + QStringLiteral(" AND c.FECHA < ")
           + db::sqlDateLiteral(vb::Date(fecha.addDays(1))) + QStringLiteral(" AND LTRIM(RTRIM(c.IDDEPOSITO)) = ") + db::quoteText(deposito4.trimmed())
           + QStringLiteral(" AND c.FINALIZADA = 0 AND (c.CONSOLIDADO = 0 OR c.CONSOLIDADO = -1) AND EXISTS (SELECT 1 "
                            "FROM PL_CONTARIOS l WHERE l.IDINVENTARIO = c.IDINVENTARIO) ORDER BY c.IDINVENTARIO");
}

QString sqlMarcaConsolidadas(const QList<qint64>& planillas, qint64 nueva) {
    return QStringLiteral("UPDATE PL_CONTARIOScab SET FINALIZADA = 1, CONSOLIDADO = ") + QString::number(nueva)
           + QStringLiteral(" WHERE IDINVENTARIO IN (") + listaConsolidado(planillas)
           + QStringLiteral(") AND FINALIZADA = 0 AND (CONSOLIDADO = 0 OR CONSOLIDADO = -1)");
}

QString sqlLineasConsolidadas(const QList<qint64>& planillas, qint64 nueva) {
    // Each sheet's count is its recount when it has one, else its first
    // count, as on every line: summing each column first would let one
    // sheet's recount drop what the others counted. The merged line holds
    // that sum in Conteo 1 and leaves Conteo 2 free for a recount of the
    // merged sheet itself.
    return QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                          "DIFERENCIA, COSTO) SELECT ")
           + QString::number(nueva)
           + QStringLiteral(", IDARTICULO, IDUNIDAD, 0, SUM(CASE WHEN COALESCE(CONTEO2, 0) <> 0 THEN CONTEO2 "
                            "ELSE COALESCE(CONTEO1, 0) END), 0, 0, MAX(COSTO) FROM PL_CONTARIOS WHERE IDINVENTARIO IN (")
           + listaConsolidado(planillas) + QStringLiteral(") GROUP BY IDARTICULO, IDUNIDAD");
}

// ---- The consolidation -------------------------------------------------------------

bool CierreConsolidado(Planilla& p) { return CierreConsolidado(p, OpcionesConsolidado{}); }

bool CierreConsolidado(Planilla& p, const OpcionesConsolidado& o) {
    if (gConsolidando)
        return false;
    gConsolidando = true;
    struct FinConsolidado {
        ~FinConsolidado() { gConsolidando = false; }
    } finConsolidado;
    if (rechazaDuranteTrabajo())
        return false;
    TrabajoEnCurso trabajo(TrabajoPlanilla::Consolidacion);

    QDate fecha;
    QString depositoElegido;
    if (!eligeDepositoYFecha(fecha, depositoElegido))
        return false;
    // The header it prepares reaches the window only with the new sheet: a
    // consolidation that makes none, for any cause, leaves the window on the
    // sheet it shows or prepares, whose writes go on into it. With none, the
    // window takes the prepared header at once.
    if (!p.preparaPlanilla()) {
        p.IdInventario.clear();
        p.Fecha = textoFechaConsolidado(fecha);
        p.IdDeposito = depositoElegido;
    }
    // The new header keeps the depot as the store writes it: trimmed.
    const QString deposito = depositoElegido.trimmed();

    db::DB_Dll& base = p.base();
    ado::Connection& cn = base.gCnn;
    QList<qint64> planillas;
    try {
        ado::Recordset rs = cn.Execute(sqlPlanillasAConsolidar(fecha, deposito));
        for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext())
            planillas << qint64(rs.Fields(0L).Value().toDouble());
    } catch (const core::VbError& e) {
        avisoFalloConsolidado(motivoFallaAjena(base, e).value_or(e.description()));
        return false;
    }
    if (planillas.isEmpty())
        return false;

    // The stock date is asked before anything is written: nothing waits on
    // the user inside the transaction. No answer (or a cancel) keeps the
    // sheets' day; an answer that is no date merges nothing: the clerk
    // asked for another day, and the sheets' day would be compared unasked.
    QString fechaStock = textoFechaConsolidado(fecha);
    const QString respuesta = ui::port().input(QStringLiteral("¿A qué fecha desea comparar el Stock?"),
                                               QStringLiteral("Atención"), fechaStock).trimmed();
    if (!respuesta.isEmpty()) {
        const auto fechaRespuesta = db::readDateText(respuesta);
        if (!fechaRespuesta) {
            p.ErrorValidacion = true;
            ui::msgBox(QString::fromUtf8("La fecha \"%1\" no es válida: escríbala como DD/MM/AAAA.\r\n").arg(respuesta)
                           + QString::fromUtf8(kConsolidadoNoHecho),
                       ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(kTituloFalloConsolidado));
            return false;
        }
        fechaStock = textoFechaConsolidado(fechaRespuesta->date());
    }
    // Every merged line's stock at the chosen depot and day, read by the
    // line's own reader (the shared depot and the units/kg mode included).
    const Planilla::LugarStock donde{depositoElegido, fechaStock, o.hoy ? o.hoy() : app::FechaServidor().date()};

    QString obs = QStringLiteral("Cierre consolidado de los inventarios: ") + listaConsolidado(planillas);
    if (obs.size() > kLargoObsConsolidado)
        obs = obs.left(kLargoObsConsolidado - 3) + QStringLiteral("...");

    app::Dll_Display& cartel = app::gCartel();
    cartel.CartelInicio(QStringLiteral("Asignando Datos!!!"), true);
    bool cancelado = false;
    cartel.CartelMostrar(cancelado, vb::Value(QStringLiteral("Asignando Datos")),
                         vb::Value(QStringLiteral("Espere Por Favor")), vb::Value(QStringLiteral("...")));
    qint64 nueva = 0;
    std::optional<QString> fallo, ajenaAlConsolidado;
    // The shown sheet's take-over stays its own when no new sheet is made.
    const bool tomado = p.BloqueoTomado;
    try {
        enTransaccionCierre(cn, [&] {
            p.LiberaBloqueos();
            p.BloqueoTomado = false;   // the new number is never taken over from someone
            nueva = reservaPlanillaNueva(p, cn, fecha, deposito, obs);
            long filas = 0;
            cn.Execute(sqlMarcaConsolidadas(planillas, nueva), &filas, ado::adExecuteNoRecords);
            if (filas != planillas.size())
                throw FalloConsolidado{QStringLiteral("Otro usuario cerró o consolidó una de las planillas mientras tanto.")};
            cn.Execute(sqlLineasConsolidadas(planillas, nueva), nullptr, ado::adExecuteNoRecords);

            struct LineaNueva {
                qint64 id;
                QString articulo, unidad;
                double conteo;   // the sheets' own counts, summed
            };
            std::vector<LineaNueva> lineas;
            {
                ado::Recordset rs = cn.Execute(
                    QStringLiteral("SELECT ID, IDARTICULO, IDUNIDAD, CONTEO1, CONTEO2 FROM PL_CONTARIOS WHERE IDINVENTARIO = ")
                    + QString::number(nueva) + QStringLiteral(" ORDER BY ID"));
                const auto numeroDe = [&](const char* c) {
                    const vb::Value v = rs.Fields(QString::fromLatin1(c)).Value();
                    return v.isNull() || v.isEmpty() ? 0.0 : v.toDouble();
                };
                for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext()) {
                    const double c2 = numeroDe("CONTEO2");
                    lineas.push_back({qint64(numeroDe("ID")), rs.Fields(QStringLiteral("IDARTICULO")).Value().text(),
                                      rs.Fields(QStringLiteral("IDUNIDAD")).Value().text(),
                                      c2 != 0 ? c2 : numeroDe("CONTEO1")});
                }
            }
            const QString total = QString::number(lineas.size());
            for (size_t i = 0; i < lineas.size(); ++i) {
                const LineaNueva& l = lineas[i];
                if (o.estado)
                    o.estado(QStringLiteral("Actualizando diferencia %1 de %2").arg(i + 1).arg(total));
                const double stock = p.StockDeLinea(l.articulo, l.unidad, donde);
                cn.Execute(sqlStockLinea(db::sqlNumberText(redondeaPlanilla(stock)), l.id), nullptr, ado::adExecuteNoRecords);
                cartel.CartelMostrar(cancelado, vb::Value(QStringLiteral("Asignando Datos")),
                                     vb::Value(l.articulo.trimmed()), vb::Value(QString()));
                if (cancelado)
                    throw FalloConsolidado{QStringLiteral("Cancelado por el usuario.")};
            }
            return true;
        });
    } catch (const FalloConsolidado& f) {
        fallo = f.detalle;
    } catch (const StockNoLeido& e) {
        // A merged line's stock given up: no line is stored with a stock it
        // does not have.
        fallo = e.description();
    } catch (const core::VbError& e) {
        // Undone by something beside it (another workstation holding what
        // it needed past the wait, the command time, a deadlock, the link
        // lost): told as the other writes tell it, then that nothing was
        // stored, as a closing tells it.
        if (const auto ajena = motivoFallaAjena(base, e))
            ajenaAlConsolidado = *ajena;
        else
            fallo = e.description().isEmpty() ? QStringLiteral("Error %1.").arg(e.number()) : e.description();
    }
    cartel.CartelCerrar();
    if (o.estado)
        o.estado(QString());
    if (ajenaAlConsolidado || fallo)
        p.BloqueoTomado = tomado;
    if (ajenaAlConsolidado) {
        p.ErrorValidacion = true;
        ui::msgBox(*ajenaAlConsolidado + QStringLiteral("\r\n") + QString::fromUtf8(kConsolidadoNoHecho), ui::Buttons::OK,
                   ui::Icon::Critical, QString::fromLatin1(kTituloFalloConsolidado));
        return false;
    }
    if (fallo) {
        p.ErrorValidacion = true;
        avisoFalloConsolidado(*fallo);
        return false;
    }
    p.IdInventario = QString::number(nueva);
    p.IdDeposito = depositoElegido;
    p.Fecha = fechaStock;
    p.Obs = obs;
    p.OtrosFiltros.clear();
    p.ErrorValidacion = false;
    p.ModoAlta = false;
    p.ModoBaja = false;
    p.ModoModificacion = true;
    p.CabeceraGrabada = true;   // stored with its lines
    p.NumeroAceptado = true;
    p.PlanillaFinalizada = false;
    p.Consolidado = -1;
    p.AjusteStock.clear();
    return true;
}

} // namespace counts
