// Edit locks of the sheets in V_MV_CTROL_CPTE. A lock is taken in one
// statement that cannot succeed for two workstations: the insert of the
// row, which the key refuses to the second one, or, for a row that exists,
// an update of a free row (or of one this owner already holds) checked by
// the rows it changed.
#include "app/globals.h"
#include "counts/planilla.h"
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
    try {
        long filas = 0;
        if (BloqueoTomado) {
            // The administrator chose to take the sheet over: the row names
            // the new holder, so the other user no longer counts as one.
            cn.Execute(sqlTomaControlBloqueo(planilla, dueno), &filas, ado::adExecuteNoRecords);
            if (filas > 0)
                return true;
        }
        try {
            cn.Execute(sqlTomaBloqueo(planilla, dueno), &filas, ado::adExecuteNoRecords);
            return true;
        } catch (const core::VbError&) {
            const bool duplicada =
                cn.Errors().Count() > 0 && cn.Errors().Item(0).NativeError() == ado::native::DuplicateKey;
            if (!duplicada)
                throw;
            cn.Errors().Clear();
        }
        cn.Execute(sqlOcupaBloqueoLibre(planilla, dueno), &filas, ado::adExecuteNoRecords);
        if (filas > 0)
            return true;
        if (holder) {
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
}

} // namespace counts
