#pragma once
// What a connection needs of an engine: open, run one statement in the
// engine's own dialect with bound parameters, transactions, and a look at a
// table's columns. Failures are thrown as detail::ProviderFailure, already
// numbered as SQL Server would have numbered them.
#include "platform/ado/errors.h"
#include "platform/ado/rowset.h"
#include "platform/sql/dialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace ado::detail {

// Where to connect, resolved from the connection text and the engine setting.
struct Target {
    enum class Kind { SQLite, PostgreSQL, Odbc };
    Kind kind = Kind::SQLite;
    sql::Engine engine = sql::Engine::SQLite;   // the dialect statements are written in
    QString sqlitePath;
    QString host;
    int port = 0;
    QString database;
    QString user;
    QString password;
    QString odbcText;   // full ODBC connection text for QODBC
    int connectTimeout = 15;
    int lockTimeoutMs = 0;            // PostgreSQL session settings (0: the server's)
    int idleInTransactionMs = 0;
    int lostLinkMs = 0;               // PostgreSQL: a vanished peer given up after about this long (0: the system's)
};

struct TableColumn {
    QString name;
    QString declared;
    TypeInfo type;       // the declared type, with the length of the schema's length check
    bool key = false;
    bool autoIncrement = false;
    bool nullable = true;
    int ordinal = 0;
    QVariant defaultValue;
};

struct TableMeta {
    QString name;
    bool exists = false;
    bool isView = false;
    std::vector<TableColumn> columns;
    QStringList key;   // primary key columns (for a view: those of its single base table)
};

struct ExecResult {
    qint64 rowsAffected = -1;   // -1 for statements that change no rows
    bool hasColumns = false;    // the statement returns a result set
    bool anyRow = false;
};

enum class Fetch {
    All,      // buffer every row into the rowset
    Lazy,     // as All, but an engine that can may leave the rows after the
              // first to be read as the rowset asks for them (Rowset::reach)
    Exists,   // only learn whether a row comes
    None,     // run to the end, keep nothing
    NoneWhole,   // as None, for a statement of a piece of work that any failure
                 // rolls back whole (adExecuteWholeWork)
    NoneDeferred,   // as NoneWhole, and its outcome may be learnt at the next
                    // call (adExecuteDeferred); an engine that cannot runs it now
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual void open(const Target& target) = 0;
    virtual void close() = 0;
    virtual QSqlDatabase database() const = 0;

    // One statement; '?' marks parameters. `rows` is filled when `fetch` is All.
    virtual ExecResult execute(const QString& sql, const std::vector<QVariant>& params, Fetch fetch,
                               Rowset* rows) = 0;

    // Waits for the statements sent ahead (Fetch::NoneDeferred) and raises
    // the first failure among them.
    virtual void settle() {}

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // Rowid or identity of the last row inserted on this connection; invalid
    // where the engine needs the insert itself to return it.
    virtual QVariant lastInsertId() = 0;

    virtual TableMeta table(const QString& name) = 0;
    // Tables and views: name and "TABLE" or "VIEW".
    virtual std::vector<std::pair<QString, QString>> tables() = 0;

    virtual void setCommandTimeout(int seconds) = 0;
    virtual void setIsolationLevel(long level) = 0;
};

std::unique_ptr<Backend> makeSqliteBackend();
// A SQLite statement's cell of the current row into `c`, as stored (its text
// or blob copied into the rowset's arena).
void readSqliteCell(Rowset& rows, sqlite3_stmt* st, int column, Cell& c);
std::unique_ptr<Backend> makeQtBackend(Target::Kind kind);

// Refuses a statement text holding a NUL character (error 102): the engines
// read their texts as C strings and would end the statement there or, inside
// a quoted value, store a value cut short.
void refuseNul(const QString& sql, const QString& source);

// Quotes an identifier for the engine.
QString quoteName(const QString& name, Target::Kind kind);

// Text columns the schema declares without a length (SQLite TEXT,
// PostgreSQL bpchar) carry it in a check "sqlserver_fits(column, n)": the
// lengths found in a table's DDL or constraint texts, by lower-case column.
QHash<QString, int> declaredLengths(const QString& ddl);
// The column's type: its declared type, bounded by such a length.
TypeInfo columnType(const QString& declared, int length);

} // namespace ado::detail
