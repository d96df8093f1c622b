// The database object's connection side: opening on SQL Server or Oracle
// (with the login window when asked), the silent reopen, the connection
// check, and the lost-connection policy with its question and reconnect
// window.
#include "db/dbdll.h"

#include "db/connection_text.h"
#include "db/reconnect.h"
#include "db/sesiones.h"
#include "platform/ado/types.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"
#include "platform/vb/text.h"

#include <QSqlQuery>
#include <QThread>

#include <cstdlib>
#include <map>
#include <memory>

namespace db {

namespace {

LoginWindowFactory& loginFactory() {
    static LoginWindowFactory f;
    return f;
}

// Error numbers are shown as the 32-bit values they are (0x80004005 as -2147467259).
QString numeroError(long n) { return QString::number(qint32(quint32(n))); }

bool isLostConnectionNumber(long n) {
    return n == core::err::ConnectionClosed || n == core::err::ConnectionLost || n == core::err::E_FAIL;
}

// The lost-connection numbers also stand for a deadlock and for a wait given
// up on what another session holds: the connection's first error tells them
// apart, and those are never a lost link. (A statement cancelled for its
// time has a number of its own, on every engine.)
bool esConexionPerdida(long n, const ado::Connection& cn) {
    if (!isLostConnectionNumber(n))
        return false;
    const ado::Errors& errores = cn.Errors();
    if (errores.Count() == 0)
        return true;
    const ado::Error& e = errores.all().front();
    return e.NativeError() != ado::native::Deadlock && !ado::esEsperaDeBloqueo(e);
}

// What the user reads of a statement the server cancelled for its time.
QString textoTiempoAgotado(long segundos) {
    return QStringLiteral("El servidor tardó más que el tiempo permitido (%1 segundos) y canceló la operación: vuelva a "
                          "intentarlo, o aumente el tiempo de espera (TimeOut) en la configuración.")
        .arg(segundos);
}

// What the user reads of a statement the server cancelled for another
// reason than its time.
QString textoCancelada() {
    return QStringLiteral("El servidor canceló la operación (la canceló un administrador o el propio servidor): vuelva a "
                          "intentarlo.");
}

} // namespace

void setLoginWindowFactory(LoginWindowFactory f) { loginFactory() = std::move(f); }

namespace {
LoginServidorDerivado& loginDerivado() {
    static LoginServidorDerivado f;
    return f;
}
} // namespace

void setLoginServidorDerivado(LoginServidorDerivado f) { loginDerivado() = std::move(f); }
LoginServidorDerivado loginServidorDerivado() { return loginDerivado(); }

LoginWindow& loginWindow() {
    if (loginFactory())
        return loginFactory()();
    static LoginWindow holder;   // no face of its own: the UI port plays it
    return holder;
}

// ---- gBaseDatos ------------------------------------------------------------------

namespace {
std::map<int, AvisoReconexion>& avisosReconexion() {
    static std::map<int, AvisoReconexion> m;
    return m;
}

std::unique_ptr<DB_Dll>& mainSlot() {
    static std::unique_ptr<DB_Dll> slot;
    return slot;
}
} // namespace

DB_Dll& gBaseDatos() {
    auto& slot = mainSlot();
    if (!slot)
        slot = std::make_unique<DB_Dll>();
    return *slot;
}

void releaseBaseDatos() { mainSlot().reset(); }

// ---- Construction and small members --------------------------------------------

DB_Dll::DB_Dll() : gProveedor(db::pSQLOLEDB()) {
    // A link lost inside a unit of work is left as it is until the unit
    // ended; the connection then opens it again the silent way before its
    // next statement.
    gCnn.setReopen([this] { return ReintentaConectar(); });
}

DB_Dll::~DB_Dll() { gCnn.setReopen({}); }

QString DB_Dll::pJETOLEDB40() { return db::pJETOLEDB40(); }
QString DB_Dll::pJETOLEDB35() { return db::pJETOLEDB35(); }
QString DB_Dll::pSQLOLEDB() { return db::pSQLOLEDB(); }

RestrictedViewContext DB_Dll::viewContext() const {
    RestrictedViewContext ctx;
    ctx.esAdmin = gEsAdmin;
    ctx.confidencialidadActiva = ConfidencialidadActiva;
    ctx.depotsUnrestricted = false;   // this program is neither of the stock-card programs
    return ctx;
}

QString DB_Dll::SS_TSinonimos(const QString& sql) const { return db::SS_TSinonimos(sql, viewContext()); }

void DB_Dll::terminaPrograma() {
    ui::port().endProcess(kSalidaConexionPerdida);
    std::abort();   // a port that came back from ending the process leaves nothing sound to go on with
}

// ---- Opening ------------------------------------------------------------------------

void DB_Dll::buildServerText() {
    ServerLogin login;
    login.servidor = gServidor;
    login.dbName = gDbName;
    login.usuario = gUsuario;
    login.password = gUserPassWord;
    login.extended = gExtended;
    gConnString = serverConnectionText(login);
}

bool DB_Dll::loginStep() {
    LoginWindow& w = loginWindow();
    w.load();
    w.setTxtDbName(gDbName);
    w.setTxtServidor(gServidor);
    // A server login derived from the database name is no user's to see:
    // the boxes are left for the person's own user and password.
    const LoginServidorDerivado& derivado = loginDerivado();
    bool loginDerivadoEnUso = false;
    if (derivado) {
        const LoginServidor l = derivado(gDbName);
        loginDerivadoEnUso = l.usuario == gUsuario && l.clave == gUserPassWord;
    }
    w.setTxtUserId(loginDerivadoEnUso ? QString() : gUsuario);
    w.setTxtUserPassword(loginDerivadoEnUso ? QString() : gUserPassWord);
    w.setCboPlataformaDB(0);
    ui::port().runModal(w);
    gLoginCancelado = !w.Aceptar();
    if (w.Aceptar()) {
        gOpenFlag = true;
        gDbName = w.TxtDbName();
        gServidor = w.TxtServidor();
        gUsuario = w.TxtUserId();
        gUserPassWord = w.TxtUserPassword();
        if (loginDerivadoEnUso) {
            const LoginServidor l = derivado(gDbName);
            gUsuario = l.usuario;
            gUserPassWord = l.clave;
        }
        if (w.CboPlataformaDB() > 0) {
            gProveedor = oracleProvider();
            gServidor = withOracleMark(gServidor);
        } else {
            gProveedor = db::pSQLOLEDB();
        }
    } else {
        gOpenFlag = false;
    }
    w.unload();
    return gOpenFlag;
}

void DB_Dll::OpenServerADODB(bool pideParametrosSQL, long lCursor, const QString& connString, bool validaAdmin,
                             bool muestraError) {
    gOpenFlag = true;
    gLoginCancelado = false;
    bool yaReintentado = false;
    if (gProveedor.isEmpty())
        gProveedor = db::pSQLOLEDB();

    std::optional<QString> baseDelTexto;
    if (connString.trimmed().isEmpty()) {
        buildServerText();
    } else {
        gConnString = connString;
        baseDelTexto = databaseNameFromConnectionText(connString);
    }
    if (pideParametrosSQL) {
        if (!loginStep())
            return;
        buildServerText();
    }

    enum Paso { Abrir, Administrador, Confidencialidad, Fin };
    int paso = Abrir;
    while (paso != Fin) {
        try {
            switch (paso) {
            case Abrir:
                // A failure is judged by this open's errors alone.
                gCnn.Errors().Clear();
                gCnn.setConnectionTimeout(3);
                gCnn.setCursorLocation(lCursor);
                gCnn.Open(gConnString);
                break;
            case Administrador:
                if (!validaAdmin) {
                    gEsAdmin = true;
                } else if (!vb::Trim(gDbName).isEmpty()) {
                    gCnn.setDefaultDatabase(gDbName);
                    if (ExisteTablaDB(QStringLiteral("TA_USUARIOS"))) {
                        if (!muestraError) {
                            gEsAdmin = true;
                        } else {
                            const vb::Value v = DatosTabla(QStringLiteral("ta_usuarios"), gUsuario,
                                                           QStringLiteral("Administrador"), QStringLiteral("nombre"));
                            // A bit column comes back as the text of its Boolean ("Verdadero").
                            gEsAdmin = v.text() == vb::Value(true).text() || vb::Val(v.text()) == 1.0;
                        }
                    }
                } else if (baseDelTexto) {
                    gCnn.setDefaultDatabase(*baseDelTexto);
                }
                break;
            case Confidencialidad:
                // A database without the settings table (not yet prepared)
                // has no confidentiality to read: the caller tells the user
                // what is missing, once.
                if (!vb::Trim(gDbName).isEmpty() && ExisteTablaDB(QStringLiteral("TA_CONFIGURACION"))) {
                    QString aux;
                    ConfidencialidadActiva =
                        Cfg(QStringLiteral("SS_CONFIDENCIALIDAD"), aux).compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
                }
                break;
            }
            ++paso;
        } catch (const core::VbError& e) {
            const bool conErroresDelProveedor = gCnn.Errors().Count() > 0;
            if (!muestraError || !conErroresDelProveedor) {
                if (e.number() == core::err::AlreadyOpen && !yaReintentado) {
                    yaReintentado = true;
                    try {
                        gCnn.Close();
                    } catch (const core::VbError&) {
                    }
                    continue;
                }
                if (muestraError)
                    ui::msgBox(e.description(), ui::Buttons::OK, ui::Icon::None);
                gOpenFlag = false;
                return;
            }
            const ado::Error& pe = gCnn.Errors().Item(0);
            const QString texto = QStringLiteral(" Estado de Sql: ") + pe.SQLState() + QLatin1Char('\r')
                                + QStringLiteral("Numero de Error: ") + numeroError(pe.Number()) + QLatin1Char('\r')
                                + QStringLiteral("Descripcion: ") + pe.Description() + QLatin1Char('\r')
                                + QStringLiteral("Codigo Nativo: ") + QString::number(pe.NativeError())
                                + QLatin1Char('\r') + QStringLiteral(" - Desea Intentarlo Nuevamente??? ");
            if (ui::msgBox(texto, ui::Buttons::YesNo, ui::Icon::Critical,
                           QStringLiteral(" Error de Conexion a Base de Datos")) != ui::Yes) {
                gOpenFlag = false;
                return;
            }
            gCnn.Errors().Clear();
            if (!loginStep())
                return;
            buildServerText();
            // The open is repeated with the new text, whatever step failed.
            if (gCnn.State() != ado::adStateClosed) {
                try {
                    gCnn.Close();
                } catch (const core::VbError&) {
                }
            }
            paso = Abrir;
        }
    }
}

bool DB_Dll::ReintentaConectar() {
    gOpenFlag = false;
    try {
        if (gCnn.State() != ado::adStateClosed)
            gCnn.Close();
    } catch (const core::VbError&) {
    }
    try {
        QString texto = gConnString;
        if (texto.isEmpty())
            texto = gCnn.ConnectionString();
        if (texto.isEmpty())
            return false;
        texto = reconnectConnectionText(texto);
        // Only the opening is hurried: the statements after it keep the
        // command time the connection had (the program's TimeOut), which a
        // long close of a sheet needs as much after a reopen as before.
        gCnn.setConnectionTimeout(5);
        gCnn.Open(texto);
        gOpenFlag = gCnn.State() == ado::adStateOpen;
    } catch (const core::VbError&) {
        gOpenFlag = false;
    }
    if (gOpenFlag)
        alReabrir();
    return gOpenFlag;
}

void DB_Dll::alReabrir() {
    // The edit locks this workstation holds follow it to its new session;
    // those another workstation took meanwhile are no longer its own.
    renuevaSesion(gCnn);
    for (const auto& [id, aviso] : std::map<int, AvisoReconexion>(avisosReconexion()))
        if (aviso)
            aviso(*this);
}

int suscribeReconexion(AvisoReconexion aviso) {
    static int ultimo = 0;
    avisosReconexion()[++ultimo] = std::move(aviso);
    return ultimo;
}

void cancelaReconexion(int id) { avisosReconexion().erase(id); }

bool DB_Dll::RecuperaEnlace(const core::VbError& e, int& intentos) {
    if (!esConexionPerdida(e.number(), gCnn) || gCnn.TransactionDepth() > 0)
        return false;
    // The number also stands for failures of a sound link (a database
    // another program keeps busy): only a link that no longer answers is lost.
    if (gCnn.State() == ado::adStateOpen && QSqlQuery(gCnn.database()).exec(QStringLiteral("SELECT 1")))
        return false;
    gCnn.Errors().Clear();
    return reintentaSiSePerdio(e.number(), intentos, QStringLiteral("EjecutaConsultaSQL"));
}

bool DB_Dll::EnUnidadDeshecha() const {
    return gCnn.TransactionDepth() > 0 && gCnn.TransactionUndone() != ado::Undone::No;
}

QString DB_Dll::MotivoUnidadDeshecha(const core::VbError& e) {
    const ado::Undone causa = gCnn.TransactionUndone();
    if (causa == ado::Undone::No || gCnn.TransactionDepth() > 0)
        return {};
    // Only the unit's own failure: the undoing itself, or what its later
    // statements met.
    const long n = e.number();
    if (n != ado::hr::TransactionAborted && !isLostConnectionNumber(n) && n != ado::hr::ErrorsInCommand
        && n != ado::hr::Timeout && n != ado::hr::Cancelled)
        return {};
    switch (causa) {
    case ado::Undone::LostLink:
        if (!gCnn.LinkLost() || ReintentaConectar())
            return QStringLiteral("Se perdió la conexión con el servidor mientras se grababa (ya se volvió a conectar): "
                                  "vuelva a intentarlo.");
        return QStringLiteral("Se perdió la conexión con el servidor mientras se grababa: vuelva a intentarlo cuando "
                              "el servidor responda.");
    case ado::Undone::Deadlock:
        return QStringLiteral("Otra estación de trabajo grababa los mismos datos al mismo tiempo: vuelva a intentarlo.");
    case ado::Undone::LockWait:
        // Each unit already tells a wait given up in its own words (which
        // workstation, or that the database was busy).
        return {};
    case ado::Undone::InnerRollback:
        return QStringLiteral("Otra operación se deshizo en medio de esta: vuelva a intentarlo.");
    case ado::Undone::Timeout:
        return textoTiempoAgotado(gCnn.CommandTimeout());
    case ado::Undone::Cancelled:
        return textoCancelada();
    case ado::Undone::No:
        break;
    }
    return {};
}

QString DB_Dll::MotivoTiempoAgotado(const core::VbError& e) {
    // The connection's errors are those of its last operation; once they
    // were cleared (a unit's rollback clears them), the failure's own number
    // still says it.
    const std::vector<ado::Error>& errores = gCnn.Errors().all();
    const bool tiempo = errores.empty() ? e.number() == ado::hr::Timeout : ado::esTiempoAgotado(errores.front());
    return tiempo ? textoTiempoAgotado(gCnn.CommandTimeout()) : QString();
}

QString DB_Dll::MotivoCancelada(const core::VbError& e) {
    const std::vector<ado::Error>& errores = gCnn.Errors().all();
    const bool cancelada = errores.empty() ? e.number() == ado::hr::Cancelled : ado::esCancelada(errores.front());
    return cancelada ? textoCancelada() : QString();
}

bool DB_Dll::AsegurarConexion() {
    bool resultado = false;
    // A link found lost inside a unit of work was left as it was until the
    // unit ended; the next command opens it again before it runs.
    if (gCnn.LinkLost() && gCnn.TransactionDepth() == 0)
        ReintentaConectar();
    core::runSteps({[&] {
                       const bool reabre = gCnn.State() != ado::adStateOpen;
                       if (reabre)
                           gCnn.Open(gConnString);
                       gOpenFlag = gCnn.State() == ado::adStateOpen;
                       resultado = gOpenFlag;
                       IntentosAsegurarConexion = 0;
                       if (reabre && gOpenFlag)
                           alReabrir();
                   }},
                   [&](const core::VbError& e) {
                       // Back: the state is looked at again, not opened twice.
                       if (reintentaSiSePerdio(e.number(), IntentosAsegurarConexion, QStringLiteral("AsegurarConexion")))
                           return core::AnswerRetry;
                       return utiles_.MuestraError(e, QStringLiteral("AsegurarConexion")) == core::AnswerRetry
                                  ? core::AnswerRetry
                                  : core::AnswerAbort;
                   });
    if (!resultado)
        gOpenFlag = gCnn.State() == ado::adStateOpen;
    return resultado;
}

// ---- Lost connection ------------------------------------------------------------------

long DB_Dll::ConexionPerdida(long numeroError, int& intentos, const QString& rutina) {
    // Inside a transaction the server has already undone the unit: opening
    // again here would let its later statements run on their own. The unit
    // ends and tells the user; the next command opens the link again.
    if (!esConexionPerdida(numeroError, gCnn) || gCnn.TransactionDepth() > 0)
        return 0;
    if (intentos < 2) {
        // A successful silent reopen does not clear the count (only the
        // routine's statement going through, or the reconnect window, does):
        // a statement that keeps failing reaches the question after two.
        ++intentos;
        if (ReintentaConectar())
            return 1;
    }
    if (PreguntaAbierta)
        return 0;

    PreguntaAbierta = true;
    int respuesta = 0;
    try {
        respuesta = ui::msgBox(QStringLiteral("SE PERDIÓ LA CONEXION CON EL SERVIDOR. (") + gBaseDatos().gServidor
                                   + QStringLiteral(") \r\n\r\n¿Querés que intentemos reconectar (Sí) \r\n"
                                                    "o cerrar la aplicación (No)?"),
                               ui::Buttons::YesNo, ui::Icon::Critical, QStringLiteral("Conexión a la base de datos"));
    } catch (...) {
        PreguntaAbierta = false;
        throw;
    }
    PreguntaAbierta = false;

    if (respuesta != ui::Yes)
        return 2;
    if (ReconectaServidor(10, rutina)) {
        intentos = 0;
        return 1;
    }
    return 2;
}

bool DB_Dll::reintentaSiSePerdio(long numeroError, int& intentos, const QString& rutina) {
    switch (ConexionPerdida(numeroError, intentos, rutina)) {
    case 1:
        return true;
    case 2:
        terminaPrograma();
    default:
        return false;
    }
}

bool DB_Dll::ReconectaServidor(int cantidadIntentos, const QString& mensaje) {
    ReconnectHooks h;
    h.reintentaConectar = [this] { return ReintentaConectar(); };
    h.openFlag = [this] { return gOpenFlag; };
    h.sleep = [](int ms) { QThread::msleep(ulong(ms)); };
    h.processEvents = [] { ui::port().processEvents(); };
    try {
        return reconectaServidor(reconnectView(), cantidadIntentos, mensaje, h);
    } catch (const core::VbError&) {
        return gOpenFlag;
    }
}

} // namespace db
