#pragma once
// The program's start-up: from the parameter string that the suite's
// launcher puts on the command line to an open main connection and a
// logged-in application user, with the run-time settings loaded and the
// access row written. When it cannot get there it ends the process at once
// through the UI port (no window's unload handling runs).
//
// The parameter string keeps the suite's form because every program of the
// suite reads it: keywords "@ParametroAdicional", "@Server", "@DbName",
// "@Usuario", "@UsuarioLogeado", "@Password" and "@Caja" stand anywhere,
// found without regard to case; each value runs from the keyword to the next
// ";", loses every "=" and is trimmed.
//
// Per-machine settings of "ZT417mx.INI" read here:
//   [LoginBase]  Usuario, Clave   the database login; blank or missing: the
//                                 database name (the suite's convention that
//                                 every database has a login of its own name
//                                 whose password is that name). A Clave may
//                                 be kept protected ("ENC1:…").
//   [<PC>|<USER>BaseDeDatos]  Servidor, DbName, Usuario, UserPassWord
//                                 the connection a caller may take from the
//                                 file when it has no parameter string
//                                 (Usuario "Suite", UserPassWord "quetzal"
//                                 by default; both may be kept protected).
//   [<PC>|<USER>]  FlatToolbars   command-bar look, 1 by default.
//
// A start-up on a database without the suite's tables ends after one message
// naming what is missing and how to create it (exit code kSalidaSinTablas).
#include "db/frmacceso_port.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// Exit codes of the ends of the start-up.
inline constexpr int kSalidaSinConexion = 2;
inline constexpr int kSalidaAccesoCancelado = 3;
inline constexpr int kSalidaDemasiadosIntentos = 4;
inline constexpr int kSalidaErrorInicio = 5;
inline constexpr int kSalidaCarpetaDatos = 6;
inline constexpr int kSalidaSinTablas = 7;

// ---- Parameter string ----------------------------------------------------------------

// The value after a keyword. No value when the keyword is absent. With no ";"
// after it the value cannot be cut (`*sinCorte` set), except for
// "@ParametroAdicional", which then takes the next 19 characters.
std::optional<QString> valorParametro(const QString& cadena, const QString& clave, bool* sinCorte = nullptr);

// Where valorParametro reads a keyword's value: from the end of the keyword
// found at or after `desde` up to the next ";" (`fin` -1 when there is none).
// Whoever must hide a value (the password) finds it here, so it hides
// exactly what the start-up takes, whatever blanks or case it was given in.
struct TramoParametro {
    qsizetype inicio = 0;
    qsizetype fin = -1;
};
std::optional<TramoParametro> tramoParametro(const QString& cadena, const QString& clave, qsizetype desde = 0);
// Every occurrence of the keyword, in order.
QList<TramoParametro> tramosParametro(const QString& cadena, const QString& clave);

// What a parameter string says. An optional left without value means "keep
// what the global holds".
struct ParametrosInicio {
    QString parametroAdicional;
    QString servidor;
    QString dbName;
    QString usuario;
    std::optional<QString> usuarioLogeado;
    std::optional<QString> password;   // present only with "@Password"
    std::optional<QString> caja;       // "1" when "@Caja" is absent
    bool sinCorte = false;             // some value had no ";" after it
};
ParametrosInicio leeParametros(const QString& cadena);

// The reports' connection text "DSN=<base>; UID=<user>; PWD=<password>".
QString cadenaODBC(const QString& base, const QString& usuario, const QString& clave);
// The Oracle connection text built from the parameter string.
QString textoOracle(const QString& base, const QString& usuario, const QString& clave);
// Upper-cased computer name, "|", upper-cased user name; cut to 50 characters.
QString seccionIni(const QString& equipo, const QString& usuarioSistema);
// The parameter string built from the configuration file.
QString cadenaDesdeIni();
// The database login of the suite's convention, from [LoginBase].
QString usuarioLoginBase(const QString& base);
QString claveLoginBase(const QString& base);
// Both, as the database object derives the server login of a database.
db::LoginServidor loginServidorDeBase(const QString& base);
// The server the main database object connects to: "host:port" keeps its
// port on the server engines (PostgreSQL, SQL Server); the embedded engine
// has no server and keeps the bare name.
QString servidorDeConexion(const QString& servidorTexto);
// The suite's tables the start-up needs that the database lacks.
QStringList tablasFaltantes(const QSqlDatabase& db);
// The message that ends a start-up on a database without them.
QString textoSinTablas(const QString& servidor, const QString& base, const QStringList& faltan);

// The message for a parameter string whose keywords `claves` have no ";"
// after their value.
QString textoCadenaSinCorte(const QStringList& claves);

// The parameter string of the embedded sample company: its server and
// database, so that the login window asks only for the user.
QString cadenaBaseEjemplo();

// The program folder (the writable data folder) with its separator.
QString carpetaPrograma();
// The help file set at start-up.
QString archivoAyuda();

// ---- Start-up --------------------------------------------------------------------------

// Shows the progress display, reads the parameter string (`Parametros`, or
// the command line when empty; the configuration file when both are empty and
// `UsaIni`), connects the main database object, applies the settings
// database's command timeout, prepares the reports and the lookup engine,
// loads the run-time settings, checks the application user (three more
// tries in the login window) and writes the access row. Returns only with
// the connection open and the user logged in; otherwise the process ends.
// `ConnString` is filled for an Oracle server.
void IniciaAplicacion(bool UsaIni, const QString& Parametros, QString& ConnString, long lCursor);

} // namespace app
