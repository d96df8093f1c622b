/*
 * Manages two side connections next to the main one: the settings database, and a remote one that
 * is either a terminal's database or a statistics server. Their default logins come from the
 * machine's INI file. ConectaBaseConfiguracion takes the server name from the main database
 * object, so that must be set first; it then fills gTimeOut. CfgQV and GrabaCfgQV run the shared
 * settings routines on this other connection. ConexionBaseRemota, called without a server, gets
 * its addresses through them, so the settings database must be open by then.
 */
#include "app/settingsdb.h"

#include "app/fechas.h"
#include "app/plataforma.h"
#include "app/settings.h"
#include "app/texto.h"
#include "db/dbdll.h"
#include "db/connection_text.h"
#include "db/errordialogs.h"
#include "db/quoting.h"
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "platform/companion/globales.h"
#include "platform/companion/secretos.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"
#include "platform/vb/vb.h"
#include "schema/schema.h"

#include <QFile>

#include <memory>

namespace app {

// The prefix must match exactly and stand at the very start; anything else is returned unchanged.
// A text that opens to nothing and one that raises both end as an empty string, so callers cannot
// tell them apart.
QString abreSiProtegido(const QString& valor) {
    if (!valor.startsWith(QLatin1String("ENC1:")))
        return valor;
    try {
        return vexalon2::abreTexto(valor).value_or(QString());
    } catch (const core::VbError&) {
        return QString();
    }
}


qint16 gTimeOut = kTimeOutPorDefecto;

namespace {

const QString kSeccionConfiguracion = QStringLiteral("BaseConfiguracion");
const QString kSeccionEstadisticas = QStringLiteral("Estadisticas");
const QString kLoginConfiguracion = QStringLiteral("ZQ_RECOPILACION");
const QString kLoginEstadisticas = QStringLiteral("VUVADADUVAZI");
const QString kTablaConfiguracion = QStringLiteral("TA_CONFIGURACION");
constexpr long kTimeOutRemoto = 360;

// Hands out the owning pointer itself, not the object, so that gBaseConfiguracion can fill it on
// first use and releaseBasesAuxiliares can empty it.
std::unique_ptr<db::DB_Dll>& ranuraConfiguracion() {
    static std::unique_ptr<db::DB_Dll> b;
    return b;
}

std::unique_ptr<db::DB_Dll>& ranuraRemota() {
    static std::unique_ptr<db::DB_Dll> b;
    return b;
}

QString leeIniConfiguracion(const QString& seccion, const QString& clave, const QString& porDefecto) {
    return vb::Trim(vexalon2::gArchivoIni().LeeIni(kArchivoIniMaquina, seccion, clave, porDefecto));
}

// The stored text is trimmed before it is opened, so a blank ahead of the "ENC1:" prefix does no
// harm; the opened password is not trimmed here.
QString leeClaveIni(const QString& seccion, const QString& porDefecto) {
    return abreSiProtegido(leeIniConfiguracion(seccion, QStringLiteral("Clave"), porDefecto));
}

// One default serves all three keys, so a section with no entries gives the same text as database,
// user and password.
LoginAuxiliar leeLogin(const QString& seccion, const QString& porDefecto) {
    return {leeIniConfiguracion(seccion, QStringLiteral("Base"), porDefecto), leeIniConfiguracion(seccion, QStringLiteral("Usuario"), porDefecto),
            leeClaveIni(seccion, porDefecto)};
}

// The flag drops before Close, so if Close raises the object already counts as closed and a later
// call does not try again.
void cierra(db::DB_Dll& b) {
    if (b.gOpenFlag) {
        b.gOpenFlag = false;
        b.gCnn.Close();
    }
}

// Opens `b` on SQL Server's provider without a login window or a message.
void abreSilencioso(db::DB_Dll& b, const QString& servidor, const QString& base, const QString& usuario,
                    const QString& clave) {
    // The object's fields must be filled before OpenServerADODB, which is given an empty
    // connection string. The outcome is read from gOpenFlag, which callers test afterwards.
    b.gProveedor = db::pSQLOLEDB();
    b.gServidor = servidor;
    b.gDbName = base;
    b.gUsuario = usuario;
    b.gUserPassWord = clave;
    b.OpenServerADODB(false, 3, QString(), true, false);
}

QString servidorLimpio(const QString& servidor) { return ServidorSinPuerto(vb::Trim(servidor)); }

} // namespace

// Creates the object closed; ConectaBaseConfiguracion opens it. The reference is valid until
// releaseBasesAuxiliares, so it should not be kept across shutdown.
db::DB_Dll& gBaseConfiguracion() {
    auto& b = ranuraConfiguracion();
    if (!b)
        b = std::make_unique<db::DB_Dll>();
    return *b;
}

db::DB_Dll& gBaseRemota() {
    auto& b = ranuraRemota();
    if (!b)
        b = std::make_unique<db::DB_Dll>();
    return *b;
}

void releaseBasesAuxiliares() {
    ranuraConfiguracion().reset();
    ranuraRemota().reset();
}

LoginAuxiliar loginBaseConfiguracion() { return leeLogin(kSeccionConfiguracion, kLoginConfiguracion); }

LoginAuxiliar loginEstadisticas() { return leeLogin(kSeccionEstadisticas, kLoginEstadisticas); }

// Any `juego` other than 0 means the second server; ConexionBaseRemota passes 0 and 1.
QString servidorEstadisticas(int juego) {
    return juego == 0 ? leeIniConfiguracion(kSeccionEstadisticas, QStringLiteral("Servidor"), QStringLiteral("estadisticas"))
                      : leeIniConfiguracion(kSeccionEstadisticas, QStringLiteral("Servidor1"), QStringLiteral("estadisticas2"));
}

bool aseguraBaseConfiguracion(QString* why) {
    if (ado::engineSettings().engine != sql::Engine::SQLite)
        return true;
    const LoginAuxiliar login = loginBaseConfiguracion();
    try {
        const QString archivo = ado::sqliteDatabasePath(login.base);
        // An existing file is accepted as it is; its table is not looked at.
        if (QFile::exists(archivo))
            return true;
        ado::createSqliteDatabase(login.base);
        // Declared outside the block because the connection has to be gone before the file can be
        // removed, while the result is still needed there.
        bool bien = false;
        {
            ado::Connection cn;
            cn.Open(textoConexion(QStringLiteral("local"), login.base, login.usuario, login.clave));
            {
                // The Qt handle shares the connection, so it gets a block of its own that ends
                // before Close.
                QSqlDatabase qdb = cn.database();
                bien = schema::createSettings(qdb, sql::Engine::SQLite, why);
            }
            cn.Close();
        }
        if (!bien)
            QFile::remove(archivo);   // whole or not at all
        return bien;
    } catch (const core::VbError& e) {
        if (why)
            *why = e.description();
        return false;
    }
}

// Every error is answered with Ignore, so each step runs whatever happened before it and tests
// gOpenFlag for itself. With 120 stored, gTimeOut becomes 120 and the last two steps do nothing.
// With the key missing, the blank reads as 0, a 0 is written to the table, and gTimeOut returns to
// 45.
void ConectaBaseConfiguracion() {
    gTimeOut = kTimeOutPorDefecto;
    db::DB_Dll& b = gBaseConfiguracion();
    const LoginAuxiliar login = loginBaseConfiguracion();
    core::runSteps(
        {
            [&] { cierra(b); },
            [&] { abreSilencioso(b, db::gBaseDatos().gServidor, login.base, login.usuario, login.clave); },
            [&] {
                if (b.gOpenFlag)
                    b.gCnn.setDefaultDatabase(login.base);
            },
            [&] {
                // If the reading or the conversion raises, the assignment does not take place and
                // the 45 set at the top remains.
                if (b.gOpenFlag)
                    gTimeOut = qint16(vb::CInt(vb::Value(vexalon2::gUtiles().TextoANumero(CfgQV(QStringLiteral("TimeOut"))))));
            },
            [&] {
                // Has to come before the next step: once the 0 has been replaced by 45, nothing
                // would show that the key still needs writing.
                if (b.gOpenFlag && gTimeOut == 0)
                    GrabaCfgQV(QStringLiteral("TimeOut"), vb::Value(int(gTimeOut)), QString(), false,
                               QStringLiteral("BaseDeDatos"), true);
            },
            [&] {
                if (gTimeOut == 0)
                    gTimeOut = kTimeOutPorDefecto;
            },
        },
        [](const core::VbError&) { return core::AnswerIgnore; });
}

// Passing "DATOS" makes sqlCfg leave out the group condition. The table name is fixed here and
// does not follow gTablaConfiguracion, which belongs to the main database.
QString CfgQV(const QString& clave, QString& valorAux) {
    return leeConfiguracion(gBaseConfiguracion(), sqlCfg(clave, QString::fromLatin1(kGrupoDatos), kTablaConfiguracion),
                            clave, valorAux, QStringLiteral("CfgQV"));
}

QString CfgQV(const QString& clave) {
    QString valorAux;
    return CfgQV(clave, valorAux);
}

// `grupo` plays no part in the search, it is only stored: a "TimeOut" row found in another group
// is rewritten with the group given. The last argument is fixed to false, so nothing is deleted
// through here.
bool GrabaCfgQV(const QString& clave, const vb::Value& valor, const QString& valorAux, bool politicaNegocio,
                const QString& grupo, bool recortar) {
    return grabaConfiguracion(gBaseConfiguracion(),
                              sqlGrabaDfg(clave, QString::fromLatin1(kGrupoDatos), kTablaConfiguracion), clave, valor,
                              vb::Trim(valorAux), politicaNegocio, grupo, recortar, false);
}

// Both terminal statements pass the code through CompletaCodigo before quoting it, so they address
// the same row for the same code.
QString sqlTerminalConectada(const QString& codigoTerminal) {
    return QStringLiteral("UPDATE V_TA_TPV SET CONECTADO = 1 WHERE CODIGO = ")
        + db::quoteText(vexalon2::gUtiles().CompletaCodigo(codigoTerminal));
}

QString sqlTerminalDesconectada(const QString& codigoTerminal, const vb::Date& deteccion) {
    return QStringLiteral("UPDATE V_TA_TPV SET CONECTADO = 0, ULTIMA_DETECCION = ") + db::sqlDateLiteral(deteccion)
        + QStringLiteral(" WHERE CODIGO = ") + db::quoteText(vexalon2::gUtiles().CompletaCodigo(codigoTerminal));
}

bool ConexionBaseRemota(const QString& servidor, const QString& baseDatos, const QString& usuario,
                        const QString& claveAcceso, const QString& codigoTerminal, const QString& puerto, bool) {
    // Answers before anything is closed, so a remote connection left by an earlier call stays as
    // it was.
    if (vb::Trim(puerto) == QLatin1String("3306"))
        return false;
    db::DB_Dll& remota = gBaseRemota();
    // A connection found already closed is no obstacle and the work goes on. For other errors the
    // dialog decides, but only Retry is kept: every other answer, Ignore included, becomes Abort.
    const core::ErrorAnswer alFallar = [](const core::VbError& e) {
        if (e.number() == core::err::ConnectionClosed)
            return core::AnswerIgnore;
        return db::ManejoErrores(e, 5, QStringLiteral("Conexion Base Remota")) == core::AnswerRetry
            ? core::AnswerRetry
            : core::AnswerAbort;
    };
    // Gives false when the step was given up; callers then end the whole attempt with false.
    const auto paso = [&](const core::Step& s) { return core::runStep(s, alFallar); };
    // The terminal's mark is kept in the main database, so these statements do not run on the
    // remote connection just tried.
    const auto ejecutaEnPrincipal = [](const QString& sql) { db::gBaseDatos().EjecutaConsultaSQL(sql); };

    if (!paso([&] { cierra(remota); }))
        return false;

    if (!servidor.isEmpty()) {
        if (!paso([&] {
                ui::port().processEvents();
                abreSilencioso(remota, servidorLimpio(servidor), vb::Trim(baseDatos), vb::Trim(usuario),
                               vb::Trim(claveAcceso));
            }))
            return false;
        // A refused login or an unreachable server need not raise, so the flag decides between
        // marking the terminal connected and disconnected.
        const bool abierta = remota.gOpenFlag;
        if (abierta) {
            if (!paso([&] {
                    remota.gCnn.setDefaultDatabase(vb::Trim(baseDatos));
                    remota.gCnn.setCommandTimeout(kTimeOutRemoto);
                }))
                return false;
            if (!codigoTerminal.isEmpty() && !paso([&] { ejecutaEnPrincipal(sqlTerminalConectada(codigoTerminal)); }))
                return false;
            return true;
        }
        // The pending-update flags of the terminal belong to the suite's
        // master-data programs; this program marks the terminal only.
        if (!codigoTerminal.isEmpty())
            paso([&] { ejecutaEnPrincipal(sqlTerminalDesconectada(codigoTerminal, FechaServidor())); });
        // The outcome of the marking does not matter here: the remote database is not open, so the
        // answer is false either way.
        return false;
    }

    // The remote statistics server: the first set of keys, then the second.
    const LoginAuxiliar porDefecto = loginEstadisticas();
    for (int juego = 0; juego < 2; ++juego) {
        // Set 0 reads "grServer", "grdbname" and so on; set 1 reads "grServer1", "grdbname1". Both
        // sets share the default database, user and password, and only the default server differs.
        const QString sufijo = juego == 0 ? QString() : QStringLiteral("1");
        struct Clave {
            const char* lectura;
            const char* escritura;   // nullptr: the default is used, never written
            QString porDefecto;
            // Filled by the loop below with the stored value or the default, then used to open the
            // connection.
            QString valor;
        };
        // A blank password key takes the password of "ZT417mx.INI" in memory
        // only: the settings table is read by every program of the suite with
        // a login of its own, and the password may be kept protected there.
        Clave claves[] = {
            {"grServer", "grserver", servidorEstadisticas(juego), {}},
            {"grdbname", "grdbname", porDefecto.base, {}},
            {"gruser", "gruser", porDefecto.usuario, {}},
            {"grpass", nullptr, porDefecto.clave, {}},
        };
        for (Clave& c : claves) {
            if (!paso([&] {
                    c.valor = CfgQV(QString::fromLatin1(c.lectura) + sufijo);
                    // A missing key reads as one blank, so it counts as blank too. The default is
                    // used even when writing it fails, because GrabaCfgQV's result is not looked
                    // at.
                    if (vb::Trim(c.valor).isEmpty()) {
                        if (c.escritura)
                            GrabaCfgQV(QString::fromLatin1(c.escritura) + sufijo, vb::Value(c.porDefecto));
                        c.valor = c.porDefecto;
                    }
                }))
                return false;
        }
        // The positions in `claves` matter: 0 is the server, 1 the database, 2 the user and 3 the
        // password. The timeout is gTimeOut while connecting and rises to 360 once the connection
        // is open.
        if (!paso([&] {
                remota.gCnn.setCommandTimeout(gTimeOut);
                ui::port().processEvents();
                abreSilencioso(remota, servidorLimpio(claves[0].valor), vb::Trim(claves[1].valor),
                               vb::Trim(claves[2].valor), vb::Trim(claves[3].valor));
            }))
            return false;
        // A set that does not open lets the loop go on to the next one; the first that opens ends
        // the search.
        if (remota.gOpenFlag) {
            if (!paso([&] {
                    remota.gCnn.setDefaultDatabase(vb::Trim(claves[1].valor));
                    remota.gCnn.setCommandTimeout(kTimeOutRemoto);
                }))
                return false;
            return true;
        }
    }
    // Neither set of keys led to an open connection.
    return false;
}

} // namespace app
