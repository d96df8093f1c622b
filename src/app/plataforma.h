#pragma once
// What the program sets up before its first connection: which engine runs the
// statements (a per-machine setting of "ZT417mx.INI"), the embedded sample
// database, and the companion library's query runner.
#include "platform/ado/engine_settings.h"

#include <QString>

namespace app {

// The per-machine settings file.
inline const QString kArchivoIniMaquina = QStringLiteral("ZT417mx.INI");

// The [Plataforma] section of "ZT417mx.INI": Motor (sqlite, postgresql,
// sqlserver), PuertoPostgres, DriverOdbc, and for PostgreSQL
// EsperaBloqueoSegundos (how long a statement waits for a row another
// workstation holds, 15 by default), TransaccionInactivaSegundos (how long
// the server keeps a transaction of a workstation that stopped answering,
// 600 by default) and ConexionPerdidaSegundos (how long the server keeps the
// session, and so the sheet locks, of a workstation that lost its power or
// its network, 60 by default); 0 leaves the server's own. Missing keys keep
// the defaults (SQLite in the data folder). The environment variable CONTARIOS_MOTOR,
// when set, chooses the engine for this run instead of Motor.
// A settings file that is there but cannot be read, or an engine name the
// program does not know, raises core::VbError with a Spanish message: the
// program never goes on with another engine (and another database) than
// the one configured.
inline constexpr char kVariableMotor[] = "CONTARIOS_MOTOR";
ado::EngineSettings leeMotor();
// Reads the engine settings and installs them for every connection. False,
// with the reason in *porque, when leeMotor cannot tell the engine: nothing
// is installed then, and the program does not start.
bool configuraMotor(QString* porque = nullptr);

// The sample company of the embedded engine.
QString nombreBaseEjemplo();   // [Plataforma] BaseEjemplo, "contalia" by default
// Creates "<data folder>/<name>.sqlite" with the schema and the sample company
// when it does not exist. False with a Spanish reason in *why. The data
// folder and the embedded databases in it are narrowed to their owner first
// (protegeBasesLocales).
bool aseguraBaseEjemplo(QString* why = nullptr);
// The data folder made 0700 and every "*.sqlite" in it, with its journals,
// 0600: databases left readable by an older version are narrowed.
void protegeBasesLocales();

// The connection text of the main database as the program builds it (SQL
// Server form; the engine setting decides what really opens).
QString textoConexion(const QString& servidor, const QString& base, const QString& usuario, const QString& clave);

// Runs the query viewer's and the report engine's queries on a connection of
// their own. A report's ODBC text ("DSN=<base>; UID=<u>; PWD=<p>") names no
// server: the main server given here is used.
void instalaConsultasCompanion(const QString& servidorPrincipal);

} // namespace app
