#pragma once
// Connection texts of the database object: the texts it builds from the
// login fields, the database name it takes from a caller's text, the text of
// a silent reopen, and the quoting that keeps a typed value from adding
// keywords of its own.
//
// Values typed in the login window (server, database, user, password) go
// into the text through quoteConnectionValue: ordinary values enter as they
// are, a value holding ';', a quote or a brace enters between double quotes
// with inner double quotes doubled, as OLE DB connection texts allow. Texts
// are read with the platform's one reader (ado::connectionPairs), which
// honours quoted values.
//
// The text carries the password in clear; anything written to a log or shown
// to the user goes through maskSecrets first.
#include <QString>

#include <optional>
#include <vector>

namespace db {

// Provider names.
QString pSQLOLEDB();      // "SQLOLEDB"
QString pJETOLEDB40();    // "Microsoft.Jet.OLEDB.4.0"
QString pJETOLEDB35();    // "Microsoft.Jet.OLEDB.3.51"
QString oracleProvider(); // "OraOLEDB.Oracle.1", chosen in the login window

// Login data from which a server connection text is built.
struct ServerLogin {
    QString servidor;   // a '#' anywhere selects Oracle
    QString dbName;     // for Oracle: the data source
    QString usuario;
    QString password;
    QString extended;   // appended to the SQL Server text as it stands
};

// A '#' anywhere in the server name selects the Oracle text.
bool isOracleServer(const QString& servidor);
// The server name after Oracle was chosen in the login window: '#' added
// unless it already holds one.
QString withOracleMark(const QString& servidor);

// The text opened for SQL Server or Oracle:
//   Oracle:     "Provider=OraOLEDB.Oracle.1;Data Source=<db>;User Id=<user>;Password=<pwd>;"
//   SQL Server: "PROVIDER=SQLOLEDB;Server=<srv>;Database =<db>;UId=<user>;Pwd=<pwd>;"
//               then "Connect Timeout=5;" unless the text already has a
//               connect timeout, then `extended`.
// The server name does not enter the Oracle text; the SQL Server text always
// names SQLOLEDB whatever provider the object holds.
QString serverConnectionText(const ServerLogin& login);

// The text of an Access file:
//   "PROVIDER=" + provider + ";Data Source =" + file + ";" + cadenaId + "=" + user + ";"
//   + cadenaPwd + "=" + password + ";" + extended + passwordClause
QString accessConnectionText(const QString& proveedor, const QString& archivo,
                             const QString& usuario, const QString& password,
                             const QString& extended, const QString& passwordClause = {},
                             const QString& cadenaId = QStringLiteral("User Id"),
                             const QString& cadenaPwd = QStringLiteral("Password"));

// The database password clause of an Access file: the stored password gives
// "Jet OLEDB:Database Password=<pwd>;", a password the user typed
// " Jet OLEDB:Database Password=<pwd>;" (with its leading blank).
QString accessPasswordClause(const QString& password, bool typedByUser);

// The database named in a caller's connection text: the value of the first
// "Database" key (any case; a quoted value unquoted). No name when there is
// no such key, no ';' after its value, or the value is blank.
std::optional<QString> databaseNameFromConnectionText(const QString& text);

// The text of a silent reopen: ";Connect Timeout=5" is appended unless the
// text already has a connect timeout (any case).
QString reconnectConnectionText(const QString& text);

// Whether a connection text opens Oracle: the provider it names is Oracle's,
// as the connection reads the text when it opens. The server, database and
// login names say nothing of the engine, whatever words they hold.
bool isOracleConnection(const QString& text);

// A value as it must stand after "Keyword=": unchanged when it holds none of
// ; " ' { }, otherwise between double quotes with inner double quotes doubled.
QString quoteConnectionValue(const QString& value);

// The text with the value of every password keyword ("Pwd", "Password",
// "Jet OLEDB:Database Password", any case) replaced by "****".
QString maskSecrets(const QString& text);

} // namespace db
