#pragma once
// The connection of the data-access objects, over QtSql. Copies of a
// Connection are the same object, as object references are; several
// connections may be open at once.
//
// The connection text is the program's SQL Server text (connection_text.h);
// the engine that runs the statements is the process-wide setting
// (engine_settings.h). Every text goes through the dialect translation for
// that engine, and its units run in order: statements, transaction calls,
// stored procedures (the C++ procedure table on SQLite and PostgreSQL) and
// IF [NOT] EXISTS guards.
//
// Errors: a closed connection raises 3704, Open on an open one 3705. What the
// database refuses fills Errors (cleared at the start of every operation)
// and raises the provider's number (errors.h). In a batch, the errors that
// SQL Server reports per statement (duplicate key, constraint, null,
// truncation) do not stop the statements after them; any other error does.
#include "platform/ado/errors.h"
#include "platform/ado/procedures.h"
#include "platform/ado/recordset.h"
#include "platform/ado/types.h"
#include "platform/sql/dialect.h"
#include "platform/vb/value.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ado {

// What undid a transaction before its owner ended it.
enum class Undone {
    No,
    InnerRollback,   // a unit nested in it rolled back (which undoes the whole transaction)
    LostLink,        // the link to the server was lost: the server undid it
    Deadlock,        // the server chose it to break a deadlock with another session
    LockWait,        // a wait for what another session holds was given up
    Timeout,         // a statement ran past the command's time and the server cancelled it
    Cancelled,       // the server cancelled a statement for another reason (an administrator)
};

// For tests that act at a given statement: called with each statement's
// text, in the engine's dialect, just before a connection sends it. Empty:
// none (the default).
void setStatementObserver(std::function<void(const QString&)> observer);
// For tests of a commit whose answer never comes back: called once the
// engine has committed a connection's outermost transaction, before the
// commit returns. A ProviderFailure it throws is met as the engine's own
// (detail::lostLink() for a link that went with the answer). Empty: none.
void setCommitObserver(std::function<void()> observer);

// For tests of the Oracle forms of the program's statements, which no engine
// of this platform runs: while on, a connection whose provider is Oracle's
// opens the database its text names on the engine in use (it still reports
// its own text, provider included) instead of being refused. Off by default;
// nothing but tests turns it on.
void setOracleStandIn(bool on);

// What the user reads of a unit of work so undone: nothing of it was stored,
// and it is to be done again. Empty for No.
QString describeUndone(Undone u);

class Connection {
public:
    Connection();   // a new, closed connection

    QString ConnectionString() const;   // once open, without the password
    void setConnectionString(const QString& text);
    long CommandTimeout() const;        // seconds; 0 waits without limit
    void setCommandTimeout(long seconds);
    long ConnectionTimeout() const;
    void setConnectionTimeout(long seconds);
    long CursorLocation() const;
    void setCursorLocation(long location);
    QString DefaultDatabase() const;
    void setDefaultDatabase(const QString& database);
    long IsolationLevel() const;
    void setIsolationLevel(long level);
    long State() const;
    ado::Errors& Errors();
    const ado::Errors& Errors() const;

    // `userId` and `password`, when not empty, take the place of the text's.
    // Raises 3705 when open; any failure to connect raises 0x80004005 with
    // the reason in Errors.
    void Open(const QString& connectionString = {}, const QString& userId = {}, const QString& password = {},
              long options = -1);
    void Close();

    // Runs a text. The recordset is the first result set (closed when the
    // text returns none). `recordsAffected` receives the rows changed by its
    // INSERT, UPDATE and DELETE statements, -1 when none ran.
    Recordset Execute(const QString& commandText, long* recordsAffected = nullptr, long options = -1);

    // Waits for the statements run with adExecuteDeferred and raises the
    // first failure among them, as their own Execute would have.
    void FinishDeferred();

    // Nesting counts as the server counts it: only the outermost commit
    // commits, and a rollback at any depth undoes the whole transaction.
    // Once undone before its outermost end (an inner rollback, or a lost
    // link, a deadlock, a lock wait given up or a statement past the
    // command's time in one of its statements), the engine is told to roll
    // it back at once (so that it holds no lock meanwhile), and the
    // transaction stays marked until that end: every statement on the
    // connection fails (TransactionAborted, native 3930), CommitTrans fails (ending its
    // level), and RollbackTrans ends its level without error. Nothing of the
    // unit runs on in autocommit, and nothing lands piecemeal.
    long BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    // Levels of transaction open (0: none).
    long TransactionDepth() const;
    // What undid the open transaction; once its outermost level ended, what
    // undid the last one, until the connection runs its next statement or
    // begins its next transaction. No otherwise.
    Undone TransactionUndone() const;
    // The link to the server was found lost (the connection is open, but no
    // statement can go through until it is opened again).
    bool LinkLost() const;
    // How the owner opens it again: outside a transaction, a link found lost
    // and left so is opened again this way before the next statement or
    // transaction goes, so that it goes through at its first attempt.
    void setReopen(std::function<bool()> reopen);

    // adSchemaTables (20): TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE
    // ("TABLE" or "VIEW"), restricted by catalog, schema, table, type.
    // adSchemaColumns (4): TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,
    // COLUMN_NAME, ORDINAL_POSITION, IS_NULLABLE, DATA_TYPE,
    // CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, restricted
    // by catalog, schema, table, column. Names compare without case; Empty
    // or Null restrictions do not restrict.
    Recordset OpenSchema(long schema, const std::vector<vb::Value>& restrictions = {});

    // The engine the statements run on (while open).
    sql::Engine engine() const;
    // The Qt connection underneath (while open), for work in the engine's own
    // dialect such as creating the schema. Forgets what it knew of the tables.
    QSqlDatabase database();

    bool isSameObject(const Connection& other) const { return d_ == other.d_; }

    // Used by the recordset and the command.
    explicit Connection(std::shared_ptr<detail::ConnectionData> d) : d_(std::move(d)) {}
    const std::shared_ptr<detail::ConnectionData>& data() const { return d_; }

private:
    std::shared_ptr<detail::ConnectionData> d_;
};

} // namespace ado
