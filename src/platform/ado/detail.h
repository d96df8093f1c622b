#pragma once
// Shared state of the data-access objects and the machinery that runs a
// text on a connection. Not for callers.
#include "platform/ado/backend.h"
#include "platform/ado/connection.h"
#include "platform/ado/procedures.h"
#include "platform/ado/rowset.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ado::detail {

struct ConnectionData : std::enable_shared_from_this<ConnectionData> {
    QString connectionString;
    long commandTimeout = 30;
    long connectionTimeout = 15;
    long cursorLocation = adUseServer;
    QString defaultDatabase;
    long isolationLevel = adXactReadCommitted;
    bool isolationSet = false;
    long state = adStateClosed;
    ado::Errors errors;

    Target target;
    std::unique_ptr<Backend> backend;
    int tranCount = 0;
    Undone undone = Undone::No;       // what undid the open transaction, or the last one
    bool linkLost = false;            // a failure found the link gone; cleared by Open
    std::function<bool()> reopen;     // opens the connection again (its owner's silent reopen)

    using Units = sql::SharedUnits;
    QHash<QString, TableMeta> tables;   // by lower-case name

    // Raises 3704 when closed.
    void requireOpen(long closedError = aderr::ObjectClosed) const;
    // Raises native 3930 while the open transaction is undone.
    void requireWhole() const;
    // Outside a transaction, a link found lost and left so (inside a unit
    // that then ended) is opened again before the next statement goes.
    void reviveIfLost();
    // Held by the caller: a procedure run meanwhile may translate and evict.
    Units translate(const QString& tsql);
    const TableMeta& table(const QString& name);
    Connection handle() { return Connection(shared_from_this()); }
};

struct RunResult {
    std::optional<Rowset> rows;   // the first result set
    qint64 affected = -1;
};

// Runs a T-SQL text (translated for the engine) with '?' parameters. Fills
// the connection's Errors and raises on failure. The caller clears Errors.
// `wholeWork`: see adExecuteWholeWork; `deferred`: see adExecuteDeferred.
RunResult runText(ConnectionData& c, const QString& tsql, const std::vector<QVariant>& params, bool wantRows,
                  bool wholeWork = false, bool deferred = false);

// Calls a stored procedure with arguments given as values.
RunResult runProcedure(ConnectionData& c, const QString& name, const ProcedureArgs& args, bool wantRows);

// Runs a statement already in the engine's dialect (the recordset's own
// write-back). Fills Errors and raises on failure.
ExecResult runNative(ConnectionData& c, const QString& sql, const std::vector<QVariant>& params, Fetch fetch,
                     Rowset* rows);

// The one table a query reads from ("SELECT … FROM t [alias] WHERE …"), or
// an empty text for joins, several tables or subqueries.
QString singleTable(const QString& source);

// Fills Errors from a failure and raises its first error.
[[noreturn]] void fail(ConnectionData& c, const ProviderFailure& f);

struct RecordsetData {
    std::shared_ptr<ConnectionData> conn;
    long state = adStateClosed;
    long cursorType = adOpenForwardOnly;
    long lockType = adLockReadOnly;
    long cursorLocation = adUseServer;
    QString source;
    // Mutable: asking whether a row exists may read it from the engine.
    mutable Rowset rows;
    long pos = 0;            // current row; -1 before the first, rowCount() after the last
    bool deleted = false;    // the current row was just deleted
    long editMode = adEditNone;
    std::vector<Cell> edit;  // the pending row
    std::vector<char> changed;
    long posBeforeAdd = 0;
};

} // namespace ado::detail
