#pragma once
// Which engine runs the program's statements. This is a per-machine setting,
// not part of the connection text (which is always built for SQL Server):
// the program installs it once at start-up, before the first connection.
#include "platform/sql/dialect.h"

#include <QString>

namespace ado {

struct EngineSettings {
    sql::Engine engine = sql::Engine::SQLite;
    // SQLite: folder of the "<Database>.sqlite" files. Empty: the program's
    // data folder (QStandardPaths::AppDataLocation).
    QString dataFolder;
    // PostgreSQL: port used when the server text names none. 0: 5432.
    int postgresPort = 0;
    // How long a statement waits for a row another session holds before it
    // gives up (native error LockTimeout; PostgreSQL and SQL Server; on
    // SQLite, for the database another connection writes, never past the
    // command's own time), and how
    // long a PostgreSQL session may sit idle inside a transaction before the
    // server ends it, so that a frozen workstation does not hold its rows for
    // ever. In milliseconds; 0 leaves the server's own setting.
    int lockTimeoutMs = 15000;
    int postgresIdleInTransactionMs = 600000;
    // PostgreSQL: how long a link whose other end vanished without closing it
    // (a workstation or a server that lost its power or its network) is
    // kept. The server drops the session of such a workstation, and with it
    // the sheet locks it held, after about this long, instead of the
    // system's two hours; a workstation gives up a server that vanished
    // alike. In milliseconds; 0 leaves the system's own.
    int postgresLostLinkMs = 60000;
    // SQL Server through ODBC: the driver name ("FreeTDS" when empty).
    QString odbcDriver;
};

void setEngineSettings(const EngineSettings& settings);
const EngineSettings& engineSettings();

// The folder SQLite databases live in (the setting, or the data folder).
QString sqliteFolder();

// The file of a SQLite database: "<folder>/<name>.sqlite". An existing file
// whose name differs only in case is preferred, as the server compared
// database names without case. Raises 0x80004005 with a Spanish description
// when the name could choose a path (separators, "..", leading '.', or any
// character other than letters, digits, '_', '-', '.') or is empty.
QString sqliteDatabasePath(const QString& database);

// Creates an empty SQLite database of that name (the schema step fills it).
// False when it exists already. Raises as sqliteDatabasePath.
bool createSqliteDatabase(const QString& database);

} // namespace ado
