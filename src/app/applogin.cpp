#include "app/applogin.h"

#include "app/display.h"
#include "app/fechas.h"
#include "app/globals.h"
#include "app/settingsdb.h"
#include "db/builder.h"
#include "db/dbdll.h"
#include "db/quoting.h"
#include "db/scripts.h"
#include "platform/ado/recordset.h"
#include "platform/companion/globales.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"
#include "platform/vb/text.h"

#include <QCoreApplication>

#include <sodium.h>

namespace app {

namespace {

// The systems whose user rows this program accepts: the suite's menu program
// and the suite itself.
constexpr char kSistemaMenu[] = "zt417mx";
constexpr char kSistemaSuite[] = "VEXA";
// The suite's menu program writes no access row of its own.
constexpr char kProgramaMenu[] = "ZT417MX";
// A database login of the suite's own tools, which gets the program's name as
// task when it has none.
constexpr char kLoginHerramientas[] = "TTQDCKXMLX JSGXNXH CW";

QString texto(const vb::Value& v) { return vexalon2::gUtiles().ValorCampo(v).text(); }

QString ahora() { return vb::Format(vb::Value(vb::Now()), FormatoFecha() + QLatin1Char(' ') + FormatoHora()); }

bool igualSinCaso(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

void abreLectura(QString sql, ado::Recordset& rs, const ado::Connection* cn = nullptr) {
    db::gBaseDatos().AbrirRecordset(sql, rs, cn, ado::adOpenForwardOnly, ado::adLockReadOnly);
}

} // namespace

QString nombrePrograma() { return QCoreApplication::applicationName(); }

bool verificaClave(const QString& almacenada, const QString& clave) {
    const QByteArray hash = vb::Trim(almacenada).toLatin1();
    if (hash.isEmpty())
        return false;   // no password set: nobody enters with this user

    if (sodium_init() < 0)
        return false;
    const QByteArray pw = clave.toUtf8();
    // The verifier reads a NUL-terminated text; a longer value is no hash.
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(hash.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}

QString mensajeUsuarioSinClave(const QString& usuario) {
    return QStringLiteral("El usuario %1 no tiene clave asignada y no puede ingresar.").arg(vb::Trim(usuario))
           + QStringLiteral("\r\n") + QStringLiteral("Pida al administrador de sistemas que le asigne una clave.");
}

QString sqlValidaUsuario(const QString& usuario) {
    return QStringLiteral("SELECT * FROM TA_USUARIOS WHERE NOMBRE = ") + db::quoteText(vb::Trim(usuario))
           + QStringLiteral(" AND (SISTEMA = '%1' OR SISTEMA = '%2')")
                 .arg(QLatin1String(kSistemaMenu), QLatin1String(kSistemaSuite));
}

bool ValidaUsuario(const QString& Usuario, const QString& Clave) {
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    abreLectura(sqlValidaUsuario(Usuario), rs, &base.gCnn);
    if (rs.State() != ado::adStateOpen)
        throw core::VbError(3704, QStringLiteral("No se pudo leer la tabla de usuarios"));
    bool valido = false;
    bool sinClave = false;
    if (!rs.Eof()) {
        gUsuarioLogeado = Usuario;
        const QString almacenada = texto(rs.Fields(QStringLiteral("PassWord")).Value());
        sinClave = vb::Trim(almacenada).isEmpty();
        valido = verificaClave(almacenada, Clave);
        base.gEsAdmin = vb::CBool(rs.Fields(QStringLiteral("Administrador")).Value());
    }
    base.CierraRecordset(rs);
    // The empty password used to let such a user in: say why it no longer does.
    if (sinClave && Clave.isEmpty())
        ui::msgBox(mensajeUsuarioSinClave(Usuario), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("Atencion"));
    return valido;
}

QString sqlTareaUsuario(const QString& usuario, const QString& programa) {
    // The blank before the closing apostrophe is harmless: trailing blanks do
    // not count in the comparison.
    return QStringLiteral("SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre ")
           + QStringLiteral(" FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave ")
           + QStringLiteral(" WHERE (TA_TAREAS.USUARIO = ") + db::quoteText(usuario + QLatin1Char(' '))
           + QStringLiteral(") AND (TA_MENU.Proceso LIKE ") + db::quoteText(QLatin1Char('%') + programa + QLatin1Char('%'))
           + QStringLiteral(")");
}

QString sqlRegistraEgreso(const QString& fechaHora, qint32 id) {
    return QStringLiteral("UPDATE CONTROL_ACCESO ") + QStringLiteral(" SET EGRESO = ") + db::quoteText(fechaHora)
           + QStringLiteral(" WHERE EGRESO IS NULL AND ") + QStringLiteral(" ID = ") + QString::number(id);
}

void RegistraIngreso(const QString& Formulario) {
    db::DB_Dll& base = db::gBaseDatos();
    const QString programa = Formulario.isEmpty() ? nombrePrograma() : Formulario;
    try {
        if (gUsuarioLogeado.isEmpty())
            gUsuarioLogeado = base.gUsuario;
    } catch (...) {
    }

    QString tarea;
    try {
        ado::Recordset rs;
        abreLectura(sqlTareaUsuario(gUsuarioLogeado, programa), rs);
        if (rs.State() == ado::adStateOpen && !rs.Eof()) {
            tarea = texto(rs.Fields(QStringLiteral("nombre")).Value());
        } else if (igualSinCaso(base.gUsuario, base.gDbName) || igualSinCaso(base.gUsuario, QLatin1String(kLoginHerramientas))) {
            tarea = nombrePrograma();
        }
        base.CierraRecordset(rs);
    } catch (const core::VbError&) {
        tarea.clear();
    }

    if (igualSinCaso(nombrePrograma(), QLatin1String(kProgramaMenu)))
        return;

    const QString maquina = vb::Trim(vexalon2::gEntorno().NombreEquipo()).toUpper();
    const QString usuario = vb::Trim(gUsuarioLogeado).toUpper();
    const QString formulario = vb::Trim(programa).toUpper();
    const QString ingreso = ahora();
    try {
        QStringList script;
        db::AgregaCampoSQL(QStringLiteral("Maquina"), maquina, QStringLiteral("'"), true);
        db::AgregaCampoSQL(QStringLiteral("Usuario"), usuario, QStringLiteral("'"), false);
        db::AgregaCampoSQL(QStringLiteral("Formulario"), formulario, QStringLiteral("'"), false);
        db::AgregaCampoSQL(QStringLiteral("Tarea"), vb::Trim(tarea).toUpper(), QStringLiteral("'"), false);
        db::AgregaCampoSQL(QStringLiteral("Ingreso"), ingreso, QStringLiteral("'"), false);
        db::AgregaCampoSQL(QStringLiteral("NombreUsuario"), gUsuarioLogeado, QStringLiteral("'"), false);
        db::ArmaSentenciaSQL(db::gCamposSQL, script, QStringLiteral("Control_Acceso"), false);
        bool fallo = false;
        long nativo = 0;
        db::GActualizarDatoScript(script, fallo, nativo);
        if (fallo)
            return;
    } catch (const core::VbError&) {
        return;
    }

    // The id is read back by the row's own values: the newest open row of
    // this computer, user and program stamped this minute is the one just
    // written (another run would need the same user on the same computer
    // starting within the same instant).
    try {
        ado::Recordset rs;
        abreLectura(QStringLiteral("SELECT MAX(ID) AS ID FROM Control_Acceso WHERE MAQUINA = %1 AND USUARIO = %2"
                                   " AND FORMULARIO = %3 AND INGRESO = %4 AND EGRESO IS NULL")
                        .arg(db::quoteText(maquina), db::quoteText(usuario), db::quoteText(formulario),
                             db::quoteText(ingreso)),
                    rs);
        if (rs.State() == ado::adStateOpen && !rs.Eof()) {
            const vb::Value id = rs.Fields(0).Value();
            if (!id.isNull() && !id.isEmpty())
                gIdControlAcceso = qint32(vb::CLng(id));
        }
        base.CierraRecordset(rs);
    } catch (const core::VbError&) {
    }
}

void RegistraEgreso() {
    try {
        QString sql = sqlRegistraEgreso(ahora(), gIdControlAcceso);
        db::gBaseDatos().EjecutaConsultaSQL(sql);
    } catch (const core::VbError& e) {
        ui::msgBox(e.description(), ui::Buttons::OK);
    }
}

void FinalizaAplicacion() {
    RegistraEgreso();
    // The lookup engine is left alone: it lives until the process ends.
    vexalon2::releaseGlobals();
    liberaCartel();
    releaseBasesAuxiliares();
    db::releaseBaseDatos();
}

} // namespace app
