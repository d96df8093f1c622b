// Edit locks of the sheets in V_MV_CTROL_CPTE. A lock is taken in one
// transaction that writes the lock row and the session behind it together,
// so that a workstation that dies half way leaves neither. The insert of a
// new row is refused to the second of two workstations by the key; an
// existing row is held (row-locked) by the transaction before it is read,
// so that what it names, and whether that holder still runs, stays so until
// the commit: of two workstations that find a lock free, or its holder dead,
// only the first takes it and the other then sees who did.
//
// A lock dies with its holder: the holder's server session (or, on the
// embedded engine, its process) is recorded beside the lock row, and a lock
// whose session no longer runs counts as free, so that a workstation that was
// killed or lost its power does not keep the sheet from everyone else.
#include "app/globals.h"
#include "counts/planilla.h"
#include "counts/sentencias.h"
#include "db/quoting.h"
#include "db/sesiones.h"
#include "platform/companion/globales.h"
#include "platform/ui/uiport.h"

namespace counts {

namespace {

QString textoBloqueo(const QString& holder, bool pregunta) {
    return QStringLiteral("El usuario: ") + holder + QStringLiteral(", esta modificando este comprobante!\r\n")
           + (pregunta ? QStringLiteral("Desea modificarlo?") : QStringLiteral("No puede modificarlo!"));
}

bool esAdministradorBloqueo(db::DB_Dll& base, const QString& usuario) {
    const vb::Value v = base.DatosTabla(QStringLiteral("ta_usuarios"), usuario.trimmed(),
                                        QStringLiteral("Administrador"), QStringLiteral("NOMBRE"), 8, QString(), true, true);
    const QString t = v.text().trimmed();
    return t == QLatin1String("1") || t == QLatin1String("-1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
           || t.compare(QLatin1String("verdadero"), Qt::CaseInsensitive) == 0;
}

// True when the session recorded for the lock of `planilla` is the one of
// `holder` and no longer runs. A lock without a recorded session (taken by
// an older program) or whose session cannot be looked at stays held.
bool titularTerminado(ado::Connection& cn, qint64 planilla, const QString& holder);

// Records `sesion` as the one behind the lock, inside the transaction that
// took it. A database without the session table keeps the lock at the lock
// row's word; any other failure undoes the take.
void registraSesion(ado::Connection& cn, qint64 planilla, const QString& dueno, const QString& sesion) {
    try {
        for (const QString& s : sqlRegistraSesionBloqueo(planilla, dueno, sesion))
            cn.Execute(s, nullptr, ado::adExecuteNoRecords);
    } catch (const core::VbError&) {
        if (cn.Errors().Count() == 0 || cn.Errors().Item(0).NativeError() != ado::native::InvalidObject)
            throw;
        cn.Errors().Clear();
    }
}

QString leeTitular(ado::Connection& cn, qint64 planilla) {
    ado::Recordset rs = cn.Execute(sqlLeeBloqueo(planilla));
    return rs.State() == ado::adStateOpen && !rs.Eof() ? rs.Fields(0).Value().text() : QString();
}

// The take itself, inside the caller's transaction: true when the lock is
// this owner's; false with the holder it found otherwise.
bool tomaBloqueoEnTransaccion(ado::Connection& cn, qint64 planilla, const QString& dueno, const QString& sesion,
                              bool tomaControl, QString& actual) {
    try {
        cn.Execute(sqlTomaBloqueo(planilla, dueno), nullptr, ado::adExecuteNoRecords);
        registraSesion(cn, planilla, dueno, sesion);
        return true;
    } catch (const core::VbError&) {
        const bool duplicada =
            cn.Errors().Count() > 0 && cn.Errors().Item(0).NativeError() == ado::native::DuplicateKey;
        if (!duplicada)
            throw;
        cn.Errors().Clear();
    }
    // The row exists: from here on it is this transaction's until the commit.
    cn.Execute(sqlRetieneBloqueo(planilla), nullptr, ado::adExecuteNoRecords);
    actual = leeTitular(cn, planilla);
    QString sql;
    if (tomaControl)
        sql = sqlTomaControlBloqueo(planilla, dueno);   // the administrator chose to take it over
    else if (actual.isEmpty() || actual.compare(dueno, Qt::CaseInsensitive) == 0)
        sql = sqlOcupaBloqueoLibre(planilla, dueno);
    else if (titularTerminado(cn, planilla, actual))
        sql = sqlOcupaBloqueoDe(planilla, dueno, actual);   // its workstation is gone
    else
        return false;
    long filas = 0;
    cn.Execute(sql, &filas, ado::adExecuteNoRecords);
    if (filas <= 0)
        return false;
    registraSesion(cn, planilla, dueno, sesion);
    return true;
}

// The session recorded beside the lock of `planilla` and the owner it was
// recorded for; both empty without a row or without the session table.
std::pair<QString, QString> leeSesionBloqueo(ado::Connection& cn, qint64 planilla) {
    try {
        ado::Recordset rs = cn.Execute(sqlLeeSesionBloqueo(planilla));
        if (rs.State() != ado::adStateOpen || rs.Eof())
            return {};
        return {rs.Fields(0).Value().text(), rs.Fields(1).Value().text()};
    } catch (const core::VbError&) {
        if (cn.Errors().Count() == 0 || cn.Errors().Item(0).NativeError() != ado::native::InvalidObject)
            throw;
        cn.Errors().Clear();
        return {};
    }
}

bool titularTerminado(ado::Connection& cn, qint64 planilla, const QString& holder) {
    if (holder.isEmpty() || cn.State() != ado::adStateOpen)
        return false;
    QString usuario, sesion;
    try {
        std::tie(usuario, sesion) = leeSesionBloqueo(cn, planilla);
    } catch (const core::VbError&) {
        cn.Errors().Clear();
        return false;
    }
    return !sesion.isEmpty() && usuario.compare(holder, Qt::CaseInsensitive) == 0
           && db::vidaSesion(cn, sesion) == db::VidaSesion::Terminada;
}

} // namespace

QString duenoEstacion() { return vexalon2::gEntorno().NombreEquipo() + QStringLiteral("|") + app::gUsuarioLogeado; }

QString titularAjeno(ado::Connection& cn, qint64 planilla, const QString& dueno, bool retiene) {
    // Another's is told at once: holding its row would wait on that
    // workstation's own write (a closing of the sheet) to end.
    QString titular = leeTitular(cn, planilla);
    if (!titular.trimmed().isEmpty() && titular.compare(dueno, Qt::CaseInsensitive) != 0)
        return titular;
    if (retiene) {
        cn.Execute(sqlRetieneBloqueo(planilla), nullptr, ado::adExecuteNoRecords);
        titular = leeTitular(cn, planilla);
    }
    if (titular.trimmed().isEmpty())
        return {};   // free, or a new sheet nobody locked yet
    if (titular.compare(dueno, Qt::CaseInsensitive) != 0)
        return titular;
    // Ours by its text; another workstation of this computer and user may
    // have opened it since, and only the session tells them apart.
    const QString propia = db::sesionVigente(cn);
    if (propia.isEmpty())
        return {};
    const auto [usuario, sesion] = leeSesionBloqueo(cn, planilla);
    if (sesion.isEmpty() || sesion == propia || usuario.compare(dueno, Qt::CaseInsensitive) != 0)
        return {};
    if (db::vidaSesion(cn, sesion) != db::VidaSesion::Terminada)
        return titular;
    // A former session of this workstation (a link lost and won back): the
    // lock follows it here, as a reconnection moves it.
    if (retiene)
        registraSesion(cn, planilla, dueno, propia);
    return {};
}

QString motivoPlanillaDeOtro(qint64 planilla, const QString& titular) {
    return QStringLiteral("El usuario: %1 tomó la planilla %2 en otra estación de trabajo y la está modificando: "
                          "en esta estación ya no puede modificarse.")
        .arg(titular)
        .arg(planilla);
}

std::optional<QString> motivoEnlacePerdido(db::DB_Dll& base, const core::VbError& e) {
    if (const QString deshecha = base.MotivoUnidadDeshecha(e); !deshecha.isEmpty())
        return deshecha;
    if (!base.RecuperaEnlace(e))
        return std::nullopt;
    return QStringLiteral("Se perdió la conexión con el servidor mientras se grababa (ya se volvió a conectar).");
}

std::optional<QString> motivoEnlacePerdido(db::DB_Dll& base, const core::VbError& e, qint64 planilla,
                                           const QString& dueno, QString* titularHallado) {
    const auto perdido = motivoEnlacePerdido(base, e);
    if (!perdido)
        return std::nullopt;
    QString titular;
    try {
        titular = titularAjeno(base.gCnn, planilla, dueno, false);
    } catch (const core::VbError&) {
        base.gCnn.Errors().Clear();
    }
    if (titular.isEmpty())
        return *perdido;
    if (titularHallado)
        *titularHallado = titular;
    return motivoPlanillaDeOtro(planilla, titular);
}

QString condicionBloqueoPropio(qint64 planilla, const QString& dueno, const QString& sesion) {
    const QString clave = QStringLiteral("TC='INVE' AND %1.SUCURSAL='0000' AND %1.NUMERO='") + numeroBloqueo(planilla)
                          + QStringLiteral("' AND %1.LETRA='X'");
    QString c = QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM V_MV_CTROL_CPTE b WHERE b.") + clave.arg(QStringLiteral("b"))
                + QStringLiteral(" AND b.USUARIO <> '' AND b.USUARIO <> ") + db::quoteText(dueno) + QStringLiteral(")");
    if (!sesion.isEmpty())
        c += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM AUX_BLOQUEO_SESION s WHERE s.") + clave.arg(QStringLiteral("s"))
             + QStringLiteral(" AND s.USUARIO = ") + db::quoteText(dueno) + QStringLiteral(" AND s.SESION <> ")
             + db::quoteText(sesion) + QStringLiteral(")");
    return c;
}

QString Planilla::duenoBloqueo() const {
    return (Equipo.isEmpty() ? vexalon2::gEntorno().NombreEquipo() : Equipo) + QStringLiteral("|")
           + (Usuario.isEmpty() ? app::gUsuarioLogeado : Usuario);
}

bool Planilla::EstaBloqueado() {
    const auto n = numero();
    if (!n)
        return true;
    const QString dueno = duenoBloqueo();
    // The holder the lock row names now; empty without a row.
    const auto leeHolder = [&] {
        ado::Recordset rs;
        QString sql = sqlLeeBloqueo(*n);
        base_.AbrirRecordset(sql, rs, nullptr, 0, 1);
        const QString h = rs.State() == ado::adStateOpen && !rs.Eof() ? rs.Fields(QStringLiteral("USUARIO")).Value().text()
                                                                      : QString();
        base_.CierraRecordset(rs);
        return h;
    };
    const auto libre = [&](const QString& h) { return h.isEmpty() || h.compare(dueno, Qt::CaseInsensitive) == 0; };
    QString holder = leeHolder();
    // A lock that changes hands while it is looked at (a dead holder's, taken
    // over by another workstation) is looked at again: the user is told who
    // holds it now, not who held it.
    for (int vuelta = 0; vuelta < 3 && !libre(holder); ++vuelta) {
        if (titularTerminado(base_.gCnn, *n, holder))
            return false;   // its workstation is gone: opening takes the lock over
        const QString ahora = leeHolder();
        if (ahora == holder)
            break;
        holder = ahora;
    }
    if (libre(holder))
        return false;
    if (esAdministradorBloqueo(base_, Usuario.isEmpty() ? app::gUsuarioLogeado : Usuario)) {
        if (ui::msgBox(textoBloqueo(holder, true), ui::Buttons::YesNo, ui::Icon::Critical, QString(), 1) == ui::Yes) {
            BloqueoTomado = true;
            return false;
        }
    } else {
        ui::msgBox(textoBloqueo(holder, false), ui::Buttons::OK, ui::Icon::Critical);
    }
    // The next number is proposed only to a window that neither shows nor
    // prepares a sheet: one that does stays on it (its number, its mode),
    // so that no command takes the proposed number for the sheet the clerk
    // was working on. A proposal is only that: accepted as Enter accepts a
    // number before anything is written under it.
    if (!preparaPlanilla()) {
        IdInventario = QString::number(*n + 1);
        NumeroAceptado = false;
    }
    return true;
}

bool Planilla::RetienePlanillaNueva() {
    if (!esNueva())
        return true;
    const auto n = numeroParaGrabar(QString());
    if (!n) {
        ErrorValidacion = true;
        return false;
    }
    // An administrator who took the number over from its holder takes the
    // lock over too; anyone else is told who holds it.
    if (!BloqueoTomado && EstaBloqueado()) {
        ErrorValidacion = true;
        return false;
    }
    // A number another workstation stored since this window took it as new
    // is not this window's to write into as new.
    bool existe = false;
    try {
        leeConEnlace(base_, [&] { existe = estadoPlanilla(base_.gCnn, *n).existe; });
    } catch (const core::VbError& e) {
        ui::msgBox(motivoFallaAjena(base_, e).value_or(e.description()), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("Aviso al operador..."));
        ErrorValidacion = true;
        return false;
    }
    if (existe) {
        ui::msgBox(QString::fromUtf8(kMensajePlanillaYaExiste).arg(*n), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("Aviso al operador..."));
        ErrorValidacion = true;
        return false;
    }
    QString holder;
    if (TomaBloqueo(*n, &holder))
        return true;
    // Someone took it between the check and the insert.
    if (!holder.isEmpty())
        ui::msgBox(textoBloqueo(holder, false), ui::Buttons::OK, ui::Icon::Critical);
    ErrorValidacion = true;
    return false;
}

bool Planilla::TomaBloqueo(qint64 planilla, QString* holder) {
    const QString dueno = duenoBloqueo();
    ado::Connection& cn = base_.gCnn;
    int reaperturas = 0;
    for (;;) {
        const QString sesion = db::identidadSesion(cn);
        // Inside someone else's transaction (a consolidation takes the lock
        // of its new sheet in its own) the take commits with it.
        const bool ajena = cn.TransactionDepth() > 0;
        long nivel = 0;
        try {
            nivel = cn.BeginTrans();
            QString actual;
            const bool tomado = tomaBloqueoEnTransaccion(cn, planilla, dueno, sesion, BloqueoTomado, actual);
            cn.CommitTrans();
            nivel = 0;
            if (!tomado && holder)
                *holder = actual;
            return tomado;
        } catch (const core::VbError& e) {
            // Not a lock someone holds: the database refused the statement.
            if (nivel > 0 && cn.TransactionDepth() >= nivel) {
                try {
                    if (ajena && cn.TransactionUndone() == ado::Undone::No)
                        cn.CommitTrans();   // leaves the outer transaction to its owner
                    else
                        cn.RollbackTrans();
                } catch (const core::VbError&) {
                    // The connection gave the transaction up itself: nothing was kept.
                }
            }
            if (holder)
                holder->clear();
            // Inside someone else's unit, its owner tells the clerk once what
            // failed (a wait, the command time, a link lost undo it whole).
            if (ajena)
                throw;
            // A lost link is won back, and the take, which went whole with
            // the old session, runs again from its start.
            if (base_.RecuperaEnlace(e, reaperturas))
                continue;
            const auto ajenaAlBloqueo = motivoFallaAjena(base_, e);
            ui::msgBox(ajenaAlBloqueo ? *ajenaAlBloqueo
                       : e.description().isEmpty() ? QStringLiteral("Error %1.").arg(e.number())
                                                   : e.description(),
                       ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al operador..."));
            return false;
        }
    }
}

QString Planilla::sesionParaLiberar() {
    // The same clerk may run the program twice on one computer: the owner
    // text is then the same, and only the session tells this workstation's
    // locks from the other's, which stay its own. A database made before
    // sessions were recorded beside the locks frees them by the owner alone.
    const QString sesion = db::sesionVigente(base_.gCnn);
    if (sesion.isEmpty() || !base_.ExisteTablaDB(QStringLiteral("AUX_BLOQUEO_SESION")))
        return QString();
    return sesion;
}

void Planilla::LiberaBloqueos() {
    const QString sesion = sesionParaLiberar();
    QString sql = sqlLiberaBloqueos(duenoBloqueo(), sesion);
    // Locks that could not be freed keep the session behind them: without
    // it they would be held for good.
    if (!base_.EjecutaConsultaSQL(sql))
        return;
    try {
        base_.gCnn.Execute(sqlLiberaSesionesBloqueo(duenoBloqueo(), sesion), nullptr, ado::adExecuteNoRecords);
    } catch (const core::VbError&) {
        base_.gCnn.Errors().Clear();
    }
}

void Planilla::cedePlanilla(const QString& titular) {
    TitularAjeno = titular;
    PlanillaFinalizada = true;
    TxtEdit.Visible = false;
    controles.numeroHabilitado = controles.fechaHabilitada = controles.depositoHabilitado = false;
    HabilitaFiltros(false);
    controles.cerrarHabilitado = controles.importarHabilitado = controles.borrarHabilitado = false;
    controles.revalorizarHabilitado = false;
    if (alQuedarSoloLectura)
        alQuedarSoloLectura();
}

bool Planilla::compruebaPropiedad() {
    if (!TitularAjeno.isEmpty())
        return true;
    if (!controles.detalleOn || PlanillaFinalizada)
        return false;
    const auto n = numero(false);
    if (!n)
        return false;
    ado::Connection& cn = base_.gCnn;
    QString titular;
    try {
        titular = titularAjeno(cn, *n, duenoBloqueo(), false);
    } catch (const core::VbError&) {
        cn.Errors().Clear();   // the next write looks again, inside its own transaction
        return false;
    }
    if (titular.isEmpty())
        return false;
    cedePlanilla(titular);
    ui::msgBox(motivoPlanillaDeOtro(*n, titular), ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Aviso al Usuario"));
    return true;
}

QString Planilla::rechazoPorTitular(ado::Connection& cn, qint64 planilla) {
    const QString titular = titularAjeno(cn, planilla, duenoBloqueo());
    if (titular.isEmpty())
        return {};
    cedePlanilla(titular);
    return motivoPlanillaDeOtro(planilla, titular);
}

} // namespace counts
