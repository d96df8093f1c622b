// Edit locks of the sheets in V_MV_CTROL_CPTE. A lock is taken in one
// statement that cannot succeed for two workstations: the insert of the
// row, which the key refuses to the second one, or, for a row that exists,
// an update of a free row (or of one this owner already holds) checked by
// the rows it changed.
//
// A lock dies with its holder: the holder's server session (or, on the
// embedded engine, its process) is recorded beside the lock row, and a lock
// whose session no longer runs counts as free, so that a workstation that was
// killed or lost its power does not keep the sheet from everyone else.
#include "app/globals.h"
#include "counts/planilla.h"
#include "counts/sentencias.h"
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
bool titularTerminado(ado::Connection& cn, qint64 planilla, const QString& holder) {
    if (holder.isEmpty() || cn.State() != ado::adStateOpen)
        return false;
    QString usuario, sesion;
    try {
        ado::Recordset rs = cn.Execute(sqlLeeSesionBloqueo(planilla));
        if (rs.State() != ado::adStateOpen || rs.Eof())
            return false;
        usuario = rs.Fields(0).Value().text();
        sesion = rs.Fields(1).Value().text();
    } catch (const core::VbError&) {
        cn.Errors().Clear();
        return false;   // no session table yet: the lock is taken at its word
    }
    return usuario.compare(holder, Qt::CaseInsensitive) == 0
           && db::vidaSesion(cn, sesion) == db::VidaSesion::Terminada;
}

// Records this connection's session as the one behind the lock. A failure
// leaves the lock as the lock row alone would have it.
void registraSesion(ado::Connection& cn, qint64 planilla, const QString& dueno) {
    const QString sesion = db::identidadSesion(cn);
    try {
        for (const QString& s : sqlRegistraSesionBloqueo(planilla, dueno, sesion))
            cn.Execute(s, nullptr, ado::adExecuteNoRecords);
    } catch (const core::VbError&) {
        cn.Errors().Clear();
    }
}

} // namespace

QString Planilla::duenoBloqueo() const {
    return (Equipo.isEmpty() ? vexalon2::gEntorno().NombreEquipo() : Equipo) + QStringLiteral("|")
           + (Usuario.isEmpty() ? app::gUsuarioLogeado : Usuario);
}

bool Planilla::EstaBloqueado() {
    const auto n = numero();
    if (!n)
        return true;
    ado::Recordset rs;
    QString sql = sqlLeeBloqueo(*n);
    base_.AbrirRecordset(sql, rs, nullptr, 0, 1);
    if (rs.State() != ado::adStateOpen || rs.Eof()) {
        base_.CierraRecordset(rs);
        return false;
    }
    const QString holder = rs.Fields(QStringLiteral("USUARIO")).Value().text();
    base_.CierraRecordset(rs);
    if (holder.isEmpty() || holder.compare(duenoBloqueo(), Qt::CaseInsensitive) == 0)
        return false;
    if (titularTerminado(base_.gCnn, *n, holder))
        return false;   // its workstation is gone: opening takes the lock over
    if (esAdministradorBloqueo(base_, Usuario.isEmpty() ? app::gUsuarioLogeado : Usuario)) {
        if (ui::msgBox(textoBloqueo(holder, true), ui::Buttons::YesNo, ui::Icon::Critical, QString(), 1) == ui::Yes) {
            BloqueoTomado = true;
            return false;
        }
    } else {
        ui::msgBox(textoBloqueo(holder, false), ui::Buttons::OK, ui::Icon::Critical);
    }
    IdInventario = QString::number(*n + 1);
    return true;
}

bool Planilla::TomaBloqueo(qint64 planilla, QString* holder) {
    const QString dueno = duenoBloqueo();
    ado::Connection& cn = base_.gCnn;
    const auto tomado = [&] {
        registraSesion(cn, planilla, dueno);
        return true;
    };
    try {
        long filas = 0;
        if (BloqueoTomado) {
            // The administrator chose to take the sheet over: the row names
            // the new holder, so the other user no longer counts as one.
            cn.Execute(sqlTomaControlBloqueo(planilla, dueno), &filas, ado::adExecuteNoRecords);
            if (filas > 0)
                return tomado();
        }
        try {
            cn.Execute(sqlTomaBloqueo(planilla, dueno), &filas, ado::adExecuteNoRecords);
            return tomado();
        } catch (const core::VbError&) {
            const bool duplicada =
                cn.Errors().Count() > 0 && cn.Errors().Item(0).NativeError() == ado::native::DuplicateKey;
            if (!duplicada)
                throw;
            cn.Errors().Clear();
        }
        cn.Execute(sqlOcupaBloqueoLibre(planilla, dueno), &filas, ado::adExecuteNoRecords);
        if (filas > 0)
            return tomado();
        QString actual;
        {
            ado::Recordset rs = cn.Execute(sqlLeeBloqueo(planilla));
            actual = rs.State() == ado::adStateOpen && !rs.Eof() ? rs.Fields(0).Value().text() : QString();
        }
        if (titularTerminado(cn, planilla, actual)) {
            cn.Execute(sqlOcupaBloqueoDe(planilla, dueno, actual), &filas, ado::adExecuteNoRecords);
            if (filas > 0)
                return tomado();
        }
        if (holder) {
            // Read again: another workstation may have taken it meanwhile.
            ado::Recordset rs = cn.Execute(sqlLeeBloqueo(planilla));
            *holder = rs.State() == ado::adStateOpen && !rs.Eof() ? rs.Fields(0).Value().text() : QString();
        }
        return false;
    } catch (const core::VbError& e) {
        // Not a lock someone holds: the database refused the statement.
        if (holder)
            holder->clear();
        ui::msgBox(e.description(), ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al operador..."));
        return false;
    }
}

void Planilla::LiberaBloqueos() {
    QString sql = sqlLiberaBloqueos(duenoBloqueo());
    base_.EjecutaConsultaSQL(sql);
    try {
        base_.gCnn.Execute(sqlLiberaSesionesBloqueo(duenoBloqueo()), nullptr, ado::adExecuteNoRecords);
    } catch (const core::VbError&) {
        base_.gCnn.Errors().Clear();
    }
}

} // namespace counts
