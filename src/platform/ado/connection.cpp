/*
 * Opens a connection on the engine in use and runs statements, procedures, transactions and schema
 * queries on it under SQL Server's error numbers and nesting rules. runText has a text translated
 * into units; runUnits executes them in turn while a Batch gathers the first result set, the
 * affected count and the tolerated errors. Engine failures travel as ProviderFailure to fail(),
 * which stores them on the connection, marks the transaction undone where needed and throws the
 * first as a VbError. tranCount counts levels over a single engine transaction, and undone tells
 * why that transaction is already gone, which blocks further statements until its levels have
 * ended. This state sits in ConnectionData, which copies of a Connection share.
 */
#include "platform/ado/connection.h"

#include "platform/ado/connection_text.h"
#include "platform/ado/detail.h"
#include "platform/ado/engine_settings.h"
#include "platform/sql/semantics.h"

#include <QRegularExpression>

#include <atomic>

namespace ado {

namespace {
// Built on first use, so an observer may be set during the static initialisation of another source
// file. It is empty until then, hence the test before each call.
std::function<void(const QString&)>& statementObserver() {
    static std::function<void(const QString&)> f;
    return f;
}
std::function<void()>& commitObserver() {
    static std::function<void()> f;
    return f;
}
// Lets a connection text that names Oracle open on the engine in use instead of being refused. It
// is read while opening, so a change leaves open connections as they are.
std::atomic<bool> oracleStandIn{false};
} // namespace

void setStatementObserver(std::function<void(const QString&)> observer) { statementObserver() = std::move(observer); }

void setCommitObserver(std::function<void()> observer) { commitObserver() = std::move(observer); }

void setOracleStandIn(bool on) { oracleStandIn = on; }

namespace detail {

namespace {

const QString ConnectionSource = QStringLiteral("ADODB.Connection");

// An error accepted here is collected by runUnits and raised when the batch is through; any other
// stops the batch at once.
bool tolerated(long nativeError) {
    // SQL Server ends only the statement for these and goes on with the batch.
    return nativeError == native::DuplicateKey || nativeError == 2601 || nativeError == native::Constraint ||
           nativeError == native::NullNotAllowed || nativeError == native::Truncation;
}

// Looks no further than how the text begins. A match that changes no schema costs only a refill of
// the table cache.
bool changesSchema(const QString& text) {
    const QStringView t = QStringView(text).trimmed();
    return t.startsWith(QLatin1String("create"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("alter"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("drop"), Qt::CaseInsensitive);
}

struct Batch {
    // A pointer to the caller's values or to the literals runText took out of the text; either
    // must outlive the batch.
    const std::vector<QVariant>* params = nullptr;
    bool wantRows = false;
    bool wholeWork = false;
    bool deferred = false;
    RunResult out;
    std::vector<Error> errors;
};

// The list must not be empty. Callers store the whole list on the connection first, so the errors
// after the first can still be read there.
[[noreturn]] void raiseFirst(const std::vector<Error>& errors) {
    const Error& e = errors.front();
    throw core::VbError(e.Number(), e.Description(), e.Source());
}

// What undid a transaction in which this failure came, if anything did: the
// server ends the transaction of a session it lost or chose as a deadlock's
// victim, and a wait given up or a statement cancelled for its time ends the
// unit that met it.
Undone undoneBy(const ProviderFailure& f) {
    const Error& e = f.first();
    // The order settles failures that fit more than one test: a lock wait, a timeout or a
    // cancellation is told as such even when lostLink is set, and fail() then does not mark the
    // link as lost.
    if (esEsperaDeBloqueo(e)) return Undone::LockWait;
    if (esTiempoAgotado(e)) return Undone::Timeout;
    if (esCancelada(e)) return Undone::Cancelled;
    if (f.lostLink) return Undone::LostLink;
    if (e.NativeError() == native::Deadlock) return Undone::Deadlock;
    return Undone::No;
}

// What a statement gets when it is tried in a transaction that is already gone: the cause that
// ended the transaction, in words meant for the user.
ProviderFailure undoneFailure(Undone u) {
    ProviderFailure f;
    f.errors.emplace_back(hr::TransactionAborted, native::TransactionUndone, QStringLiteral("25000"),
                          describeUndone(u), ConnectionSource);
    return f;
}

// Two calls in a row leave tranCount at 2 over one engine transaction. The count rises after
// begin() has succeeded, so a refused begin leaves it at 0. A level opened inside an undone
// transaction is still counted and needs its own end.
void beginTran(ConnectionData& c) {
    if (c.tranCount == 0) {
        c.undone = Undone::No;
        c.backend->begin();
    }
    ++c.tranCount;
}

void commitTran(ConnectionData& c, bool fromText) {
    if (c.tranCount == 0) {
        // A COMMIT written in a batch fails with the server's own error number, while CommitTrans
        // raises the provider's.
        if (fromText)
            throw serverError(native::CommitWithoutBegin,
                              QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."),
                              QStringLiteral("Servidor"));
        raise(hr::NoTransaction, ConnectionSource);
    }
    if (c.undone != Undone::No) {
        // Nothing is left to commit. The outermost level ends here; an inner
        // one stays for its owner's rollback, so that the levels of the units
        // around it keep counting.
        if (c.tranCount == 1) c.tranCount = 0;
        throw undoneFailure(c.undone);
    }
    // An inner commit only lowers the count: from 2 to 1 nothing reaches the engine, and the outer
    // level can still undo the work.
    if (--c.tranCount > 0) return;
    try {
        c.backend->commit();
        // Reached once the engine has accepted the outermost commit, so an observer does not hear
        // of inner levels or refused commits.
        if (commitObserver())
            commitObserver()();
    } catch (const ProviderFailure&) {
        // A commit the engine refused (a lock it could not get in time) would
        // leave the transaction open with nobody to end it: undo it.
        try {
            // tranCount is already 0 here, so no caller could end the transaction later. A failure
            // of this rollback is dropped, so that the caller learns why the commit was refused.
            c.backend->rollback();
        } catch (const ProviderFailure&) {
        }
        throw;
    }
}

void rollbackTran(ConnectionData& c, bool fromText) {
    if (c.tranCount == 0) {
        if (fromText)
            throw serverError(native::RollbackWithoutBegin,
                              QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."),
                              QStringLiteral("Servidor"));
        raise(hr::NoTransaction, ConnectionSource);
    }
    // The server undoes the whole transaction at any depth; the units around
    // this one learn it at their next statement, and end it at their level.
    --c.tranCount;
    // The engine's transaction has already ended; all that is left is to count this level out.
    if (c.undone != Undone::No) return;
    // From depth 2, the inner rollback leaves tranCount at 1 with InnerRollback set and ends the
    // engine's transaction. The outer unit's next statement then fails in requireWhole(), and its
    // own rollback brings the count to 0 without calling the engine again. The mark is set before
    // the engine is called, so it stands even if that call throws.
    if (c.tranCount > 0) c.undone = Undone::InnerRollback;
    c.backend->rollback();
}

// The first result set is kept and those of later units are dropped.
void takeRows(Batch& b, Rowset&& rows) {
    if (b.wantRows && !b.out.rows) b.out.rows = std::move(rows);
}

void addAffected(Batch& b, qint64 n) {
    // A negative count means the statement changes no rows and is passed over; max() keeps a
    // negative starting total out of the sum. Counts of 3, -1 and 2 add up to 5.
    if (n >= 0) b.out.affected = std::max<qint64>(b.out.affected, 0) + n;
}

// Runs the procedure on the server when the engine is SQL Server, and otherwise through the
// handler registered under its name. Both ways end in takeRows and addAffected, so the batch
// cannot tell them apart.
void callProcedure(ConnectionData& c, const QString& name, const ProcedureArgs& args, Batch& b) {
    if (c.target.engine == sql::Engine::SqlServer) {
        // The server has its procedures: call it with bound arguments.
        QString call = QStringLiteral("{CALL ") + name;
        std::vector<QVariant> params;
        // Two arguments give "{CALL name(?,?)}"; with none the parentheses are left out
        // altogether.
        if (!args.values.empty()) {
            call += QLatin1Char('(');
            for (size_t i = 0; i < args.values.size(); ++i) {
                call += i ? QStringLiteral(",?") : QStringLiteral("?");
                params.push_back(toParameter(args.values[i]));
            }
            call += QLatin1Char(')');
        }
        call += QLatin1Char('}');
        Rowset rows;
        const ExecResult r = c.backend->execute(call, params, Fetch::All, &rows);
        if (r.hasColumns) takeRows(b, std::move(rows));
        addAffected(b, r.rowsAffected);
        return;
    }
    const ProcedureHandler* h = findProcedure(name);
    if (!h)
        throw serverError(native::ProcedureNotFound,
                          QStringLiteral("Could not find stored procedure '%1'.").arg(name), QStringLiteral("Servidor"));
    const ProcedureHandler handler = *h;   // the table may change while it runs
    // A handle on the same connection data, so what the handler runs shares this transaction,
    // these settings and this error list.
    Connection self = c.handle();
    ProcedureResult r;
    try {
        r = handler(self, args);
    } catch (const core::VbError& e) {
        // The procedure's statements left their errors on the connection.
        ProviderFailure f;
        f.errors = c.errors.all();
        // An empty list means the handler raised the error itself. It gets native number 50000,
        // which SQL Server gives to messages raised by user code, and keeps its own number and
        // text.
        if (f.errors.empty())
            f.errors.emplace_back(e.number(), 50000, sqlStateFor(50000), e.description(), e.source());
        throw f;
    }
    // The handler may have met errors and dealt with them; left here, they would look like errors
    // of a call that succeeded.
    c.errors.Clear();
    if (r.recordset && r.recordset->State() == adStateOpen && r.recordset->rowset())
        takeRows(b, Rowset(*r.recordset->rowset()));
    addAffected(b, r.recordsAffected);
}

// Declared ahead because a conditional unit runs its branch through runUnits, which in turn calls
// runUnit.
void runUnits(ConnectionData& c, const std::vector<sql::Unit>& units, Batch& b);

void runUnit(ConnectionData& c, const sql::Unit& u, Batch& b) {
    using K = sql::Unit::Kind;
    // Begin, Commit and Rollback skip this check: an undone transaction still has to be counted
    // out level by level, and commitTran reports the cause itself.
    if (u.kind == K::Statement || u.kind == K::Procedure || u.kind == K::Conditional) {
        c.requireWhole();
        // What undid the last transaction is told only until the connection moves on.
        if (c.tranCount == 0) c.undone = Undone::No;
    }
    switch (u.kind) {
    case K::Statement: {
        if (QStringView(u.text).trimmed().isEmpty()) break;   // nothing left for this engine to do
        Rowset rows;
        // Once a result set has been kept, later statements run without fetching rows.
        const bool want = b.wantRows && !b.out.rows;
        if (statementObserver()) statementObserver()(u.text);
        // Wanting rows comes before the other two modes, and deferred before whole work, since a
        // deferred statement counts as whole work too and would otherwise never be sent ahead.
        const ExecResult r = c.backend->execute(u.text, *b.params,
                                                want         ? Fetch::Lazy
                                                : b.deferred ? Fetch::NoneDeferred
                                                : b.wholeWork ? Fetch::NoneWhole
                                                              : Fetch::None,
                                                want ? &rows : nullptr);
        // The whole cache goes, not one entry, because what is known of a view can come from the
        // table that changed.
        if (changesSchema(u.text)) c.tables.clear();
        if (want && r.hasColumns) takeRows(b, std::move(rows));
        addAffected(b, r.rowsAffected);
        break;
    }
    case K::Begin: beginTran(c); break;
    case K::Commit: commitTran(c, true); break;
    case K::Rollback: rollbackTran(c, true); break;
    case K::Procedure: {
        ProcedureArgs args;
        args.names = u.argNames;
        // Arguments given by position have no name, so the names are filled up with empty ones
        // until both lists can be read by one index.
        for (const QVariant& v : u.args) args.values.push_back(vb::Value::fromVariant(v));
        while (args.names.size() < int(args.values.size())) args.names << QString();
        callProcedure(c, u.procedure, args, b);
        break;
    }
    case K::Conditional: {
        const ExecResult r = c.backend->execute(u.text, *b.params, Fetch::Exists, nullptr);
        // For IF NOT EXISTS, negate is true: a row found makes the test false and the otherwise
        // branch runs, and no row runs the then branch. The condition itself adds nothing to the
        // affected count.
        runUnits(c, (r.anyRow != u.negate) ? u.then : u.otherwise, b);
        break;
    }
    }
}

// Runs the units in order. If the second of three inserts breaks a constraint, its error is kept,
// the third still runs, and runText raises the error at the end.
void runUnits(ConnectionData& c, const std::vector<sql::Unit>& units, Batch& b) {
    for (const sql::Unit& u : units) {
        try {
            runUnit(c, u, b);
        } catch (ProviderFailure& f) {
            // A lost link ends the batch whatever its error number, since the units that follow
            // have no session to run in.
            const bool goOn = !f.lostLink && tolerated(f.first().NativeError());
            b.errors.insert(b.errors.end(), f.errors.begin(), f.errors.end());
            if (!goOn) {
                // The failure leaves with the errors tolerated before it, in the order they came.
                f.errors = b.errors;
                // Emptied because the throw may pass through an outer runUnits, around a
                // conditional, which adds the failure's errors to this same list; without this
                // they would appear twice.
                b.errors.clear();
                throw;
            }
        }
    }
}

// Result columns read from a table take the table's own column type, which
// knows what the result does not say (the length of a text column the
// schema bounds with a check, a domain). Drivers that do not say where a
// column comes from leave the table of a single-table query to its text.
void refine(ConnectionData& c, Rowset& rows, const QString& source) {
    bool origins = false;
    for (const ColumnInfo& col : rows.columns) origins = origins || !col.baseTable.isEmpty();
    // The text is consulted only when no column names its table. As soon as one does, a column
    // without an origin keeps the type the result gave it.
    const QString fallback = origins ? QString() : singleTable(source);
    for (ColumnInfo& col : rows.columns) {
        const QString& table = origins ? col.baseTable : fallback;
        if (table.isEmpty()) continue;
        const TableMeta* meta = nullptr;
        try {
            meta = &c.table(table);
        } catch (const ProviderFailure&) {
            // The query has already succeeded, so a table whose columns cannot be read leaves the
            // result's type in place instead of failing the call.
            continue;
        }
        // The base name finds the column even when the query shows it under an alias.
        const QString& base = col.baseColumn.isEmpty() ? col.name : col.baseColumn;
        for (const TableColumn& tc : meta->columns)
            if (tc.name.compare(base, Qt::CaseInsensitive) == 0) {
                // A type of 0 means the declared type was not recognised; the driver's own type is
                // then the better one.
                if (tc.type.type) col.type = tc.type;
                break;
            }
    }
}

} // namespace

// Gives the bare name of the one table a query reads, or nothing when there are several. From
// "SELECT * FROM dbo.[Clientes] k WHERE id = 1" the match is "dbo.[Clientes]", the rest up to
// WHERE is the alias, and the last part without its brackets is "Clientes".
QString singleTable(const QString& source) {
    static const QRegularExpression from(
        QStringLiteral("\\bFROM\\s+((?:\\[[^\\]]+\\]|\"[^\"]+\"|[\\w#@$]+)(?:\\s*\\.\\s*(?:\\[[^\\]]+\\]|\"[^\"]+\"|[\\w#@$]+))*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression clauseEnd(QStringLiteral("\\b(WHERE|GROUP|ORDER|HAVING|UNION)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression join(QStringLiteral("\\bJOIN\\b"), QRegularExpression::CaseInsensitiveOption);
    const auto m = from.match(source);
    if (!m.hasMatch()) return {};
    // Nothing but an alias or a table hint may follow the name before the next clause.
    QString rest = source.mid(m.capturedEnd(1));
    const auto end = clauseEnd.match(rest);
    // Cut at the next clause, so that the comma in "ORDER BY a, b" is not taken for a second
    // table.
    if (end.hasMatch()) rest.truncate(end.capturedStart());
    if (rest.contains(QLatin1Char(',')) || rest.contains(join)) return {};
    QString name = m.captured(1).split(QLatin1Char('.')).last().trimmed();
    if (name.startsWith(QLatin1Char('[')) || name.startsWith(QLatin1Char('"'))) name = name.mid(1, name.size() - 2);
    return name;
}

void ConnectionData::requireOpen(long closedError) const {
    if (state != adStateOpen || !backend) raise(closedError, ConnectionSource);
}

ConnectionData::Units ConnectionData::translate(const QString& tsql) {
    // The dialect's one cache: it knows the column traits a translation depends on.
    return sql::translateShared(tsql, target.engine);
}

// Reads a table's columns once and keeps them under the lower-case name; a read that throws stores
// nothing. The reference points into the cache, so finish with it before running statements, as a
// schema change empties the cache.
const TableMeta& ConnectionData::table(const QString& name) {
    const QString key = name.toLower();
    auto it = tables.find(key);
    if (it == tables.end()) it = tables.insert(key, backend->table(name));
    return *it;
}

// Does nothing inside a transaction: a new session would not have the earlier work of that unit,
// yet its later statements would go through. The function's result is not looked at, so callers
// check with requireOpen() again afterwards.
void ConnectionData::reviveIfLost() {
    if (!linkLost || tranCount > 0 || !reopen) return;
    const std::function<bool()> f = reopen;   // the reopen replaces what it runs on
    f();
}

void ConnectionData::requireWhole() const {
    // With no level open, undone only tells how the last transaction ended and must not block new
    // work.
    if (tranCount > 0 && undone != Undone::No) throw undoneFailure(undone);
}

// The way engine failures leave this code; it does not return. A lost link is noted even outside a
// transaction, so that the next run can reopen it.
void fail(ConnectionData& c, const ProviderFailure& f) {
    const Undone by = undoneBy(f);
    if (by == Undone::LostLink) c.linkLost = true;
    // The first cause is kept: failures that follow from it, such as those of requireWhole(), do
    // not overwrite it or roll back a second time.
    if (c.tranCount > 0 && c.undone == Undone::No && by != Undone::No) {
        c.undone = by;
        // The engine is told to end it whatever undid it. A server that lost
        // the session has undone it already (the rollback fails, which does
        // not matter), but what is taken for a lost link may have met a link
        // that still answers (a failed disk on SQLite, a link PostgreSQL
        // still keeps): left open, its transaction would hold its locks, and
        // SQLite its write lock, with nobody to end it.
        if (c.backend) {
            try {
                c.backend->rollback();
            } catch (const ProviderFailure&) {
            }
        }
    }
    c.errors.set(f.errors);
    raiseFirst(f.errors);
}

// Translates a text and runs its units. Engine failures and untranslatable text go through fail(),
// while tolerated errors wait until all units have had their turn.
RunResult runText(ConnectionData& c, const QString& tsql, const std::vector<QVariant>& params, bool wantRows,
                  bool wholeWork, bool deferred) {
    c.requireOpen();
    c.reviveIfLost();
    // Checked again because a failed reopen can leave the connection closed.
    c.requireOpen();
    Batch b;
    b.params = &params;
    b.wantRows = wantRows;
    // Deferred work counts as whole work as well. Both are dropped when rows are wanted, since the
    // rows have to be read now.
    b.wholeWork = (wholeWork || deferred) && !wantRows;
    b.deferred = deferred && !wantRows;
    // Declared outside the try because the batch points at it while the units run.
    std::vector<QVariant> taken;   // literals the dialect took out of the text
    try {
        ConnectionData::Units units;
        try {
            // Tried only when the caller binds nothing, as its own values would get mixed with the
            // literals taken out. Without a result here the text is translated as it stands.
            std::optional<sql::ParameterisedUnits> shared;
            if (params.empty())
                shared = sql::translateParameterised(tsql, c.target.engine);
            if (shared) {
                units = std::move(shared->units);
                taken = std::move(shared->values);
                b.params = &taken;
            } else {
                units = c.translate(tsql);
            }
        } catch (const core::VbError& e) {
            // What the dialect cannot translate, the server could not parse.
            throw serverError(e.number() == native::Syntax ? native::Syntax : 50000, e.description(),
                              QStringLiteral("Servidor"));
        }
        // Each unit is run with the full list of values, so with two units there would be no
        // telling which markers they belong to.
        if (!params.empty() && units->size() != 1)
            raise(aderr::ArgumentsWrong, QStringLiteral("Los parámetros solo se admiten en una única sentencia."),
                  ConnectionSource);
        runUnits(c, *units, b);
    } catch (const ProviderFailure& f) {
        fail(c, f);
    }
    // Only tolerated errors get this far. They are raised without fail(), so an open transaction
    // stays whole and the statements that succeeded keep their effect.
    if (!b.errors.empty()) {
        c.errors.set(b.errors);
        raiseFirst(b.errors);
    }
    if (b.out.rows) refine(c, *b.out.rows, tsql);
    return std::move(b.out);
}

// Runs a procedure named directly, without the translator. An engine failure takes the same way
// out as in runText.
RunResult runProcedure(ConnectionData& c, const QString& name, const ProcedureArgs& args, bool wantRows) {
    c.requireOpen();
    c.reviveIfLost();
    c.requireOpen();
    const std::vector<QVariant> none;
    Batch b;
    b.params = &none;
    b.wantRows = wantRows;
    try {
        // callProcedure does not check this itself; for a procedure inside a batch runUnit has
        // done it.
        c.requireWhole();
        callProcedure(c, name, args, b);
    } catch (const ProviderFailure& f) {
        fail(c, f);
    }
    // There is no query text to search for a table, so only columns whose origin the driver gives
    // are refined.
    if (b.out.rows) refine(c, *b.out.rows, QString());
    return std::move(b.out);
}

// For text already in the engine's dialect: it is neither translated nor split into units, but it
// is observed, refused in an undone transaction and reported like the rest.
ExecResult runNative(ConnectionData& c, const QString& sql, const std::vector<QVariant>& params, Fetch fetch,
                     Rowset* rows) {
    c.requireOpen();
    try {
        c.requireWhole();
        if (statementObserver()) statementObserver()(sql);
        return c.backend->execute(sql, params, fetch, rows);
    } catch (const ProviderFailure& f) {
        fail(c, f);
    }
}

} // namespace detail

using detail::ConnectionData;
using detail::ProviderFailure;
using detail::Target;

namespace {

const QString Source = QStringLiteral("ADODB.Connection");

// Goes through fail() so that the reason can also be read from the connection's Errors, even
// though it never opened.
[[noreturn]] void openFailure(ConnectionData& c, long nativeError, const QString& why) {
    ProviderFailure f;
    f.errors.emplace_back(hr::Fail, nativeError, detail::sqlStateFor(nativeError), why, Source);
    detail::fail(c, f);
}

// A value in an ODBC connection text: between braces ('}' doubled) when it
// holds what would end or split it, as is otherwise.
QString odbcValue(const QString& v) {
    if (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('{')) && !v.contains(QLatin1Char('}')) &&
        !v.contains(QLatin1Char('=')) && v.trimmed() == v)
        return v;
    QString s = v;
    // Inside braces only '}' needs care: "a;b}c" becomes "{a;b}}c}". Blanks at either end also
    // call for braces, or they could be lost.
    s.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + s + QLatin1Char('}');
}

// Splits "srv,1500" or "srv:1500" into host and port. A port of 0 tells the caller that none was
// given or that it was not a number from 1 to 65535; the default is then the caller's choice.
void splitServer(const QString& server, QString* host, int* port) {
    QString s = server.trimmed();
    const int slash = int(s.indexOf(QLatin1Char('\\')));   // a SQL Server instance name has no meaning here
    if (slash >= 0) s = s.left(slash);
    int sep = int(s.lastIndexOf(QLatin1Char(',')));
    // A single colon marks a port; more than one means an IPv6 address, which has to stay in one
    // piece.
    if (sep < 0 && s.count(QLatin1Char(':')) == 1) sep = int(s.indexOf(QLatin1Char(':')));
    *port = 0;
    if (sep >= 0) {
        bool ok = false;
        const int p = s.mid(sep + 1).trimmed().toInt(&ok);
        if (ok && p > 0 && p < 65536) *port = p;
        s = s.left(sep).trimmed();
    }
    *host = s;
}

// Turns the parsed text into a Target. The provider named in the text only decides whether opening
// is allowed; the engine, and with it the kind of backend, comes from the engine settings.
Target resolve(ConnectionData& c, const ConnectionText& t) {
    const EngineSettings& es = engineSettings();
    Target target;
    target.database = t.database;
    target.user = t.user;
    target.password = t.password;
    // A negative value means the text names no timeout, and the connection's own property applies.
    target.connectTimeout = t.connectTimeout >= 0 ? t.connectTimeout : int(c.connectionTimeout);
    // A text for SQL Server (or naming no provider) opens on the engine in
    // use; Oracle's and Access's engines are not to be had on this platform.
    const auto notHere = [&](const QString& engineName) {
        openFailure(c, 0, QStringLiteral("El motor %1 no está disponible en esta plataforma.").arg(engineName));
    };
    switch (providerFamily(t.provider)) {
    case ProviderFamily::SqlServer:
        break;
    case ProviderFamily::Oracle:
        if (!oracleStandIn)
            notHere(QStringLiteral("Oracle"));
        break;
    case ProviderFamily::Access:
        notHere(QStringLiteral("Access"));
        break;
    case ProviderFamily::Other:
        openFailure(c, 0, QStringLiteral("El proveedor «%1» no está disponible en esta plataforma.").arg(t.provider));
    }

    target.engine = es.engine;
    switch (es.engine) {
    case sql::Engine::SQLite:
        target.kind = Target::Kind::SQLite;
        try {
            // A path that cannot be worked out is reported as a database that cannot be opened,
            // with the reason as its text.
            target.sqlitePath = sqliteDatabasePath(t.database);
        } catch (const core::VbError& e) {
            openFailure(c, native::CannotOpenDatabase, e.description());
        }
        break;
    case sql::Engine::PostgreSQL: {
        target.kind = Target::Kind::PostgreSQL;
        splitServer(t.server, &target.host, &target.port);
        // The port in the text comes first, then the one in the settings, then PostgreSQL's usual
        // 5432.
        if (target.port == 0) target.port = es.postgresPort > 0 ? es.postgresPort : 5432;
        if (target.host.isEmpty()) target.host = QStringLiteral("localhost");
        // Negative settings become 0, which leaves the limit to the server or the system.
        target.lockTimeoutMs = qMax(es.lockTimeoutMs, 0);
        target.idleInTransactionMs = qMax(es.postgresIdleInTransactionMs, 0);
        target.lostLinkMs = qMax(es.postgresLostLinkMs, 0);
        break;
    }
    case sql::Engine::SqlServer: {
        target.kind = Target::Kind::Odbc;
        QString host;
        int port = 0;
        splitServer(t.server, &host, &port);
        target.lockTimeoutMs = qMax(es.lockTimeoutMs, 0);
        const QString driver = es.odbcDriver.isEmpty() ? QStringLiteral("FreeTDS") : es.odbcDriver;
        // The values go in through one arg() call, which replaces the markers in a single pass.
        // With chained calls, a "%1" inside a password or a name would be taken for a marker.
        target.odbcText = QStringLiteral("DRIVER=%1;SERVER=%2;PORT=%3;DATABASE=%4;UID=%5;PWD=%6;TDS_Version=7.4;"
                                         "ClientCharset=UTF-8;")
                              .arg(odbcValue(driver), odbcValue(host), QString::number(port ? port : 1433),
                                   odbcValue(t.database), odbcValue(t.user), odbcValue(t.password));
        break;
    }
    }
    return target;
}

} // namespace

Connection::Connection() : d_(std::make_shared<ConnectionData>()) {}

QString Connection::ConnectionString() const { return d_->connectionString; }
void Connection::setConnectionString(const QString& text) {
    if (d_->state == adStateOpen) raise(aderr::ObjectOpen, Source);
    d_->connectionString = text;
}
long Connection::CommandTimeout() const { return d_->commandTimeout; }
void Connection::setCommandTimeout(long seconds) {
    d_->commandTimeout = seconds;
    // The value is kept in any case, for the next Open; an open engine gets it at once.
    if (d_->state == adStateOpen) {
        try {
            d_->backend->setCommandTimeout(int(seconds));
        } catch (const ProviderFailure& f) {
            detail::fail(*d_, f);
        }
    }
}
long Connection::ConnectionTimeout() const { return d_->connectionTimeout; }
void Connection::setConnectionTimeout(long seconds) { d_->connectionTimeout = seconds; }
long Connection::CursorLocation() const { return d_->cursorLocation; }
void Connection::setCursorLocation(long location) {
    if (location != adUseClient && location != adUseServer) raise(aderr::ArgumentsWrong, Source);
    d_->cursorLocation = location;
}
QString Connection::DefaultDatabase() const { return d_->defaultDatabase; }

// Asking for the current database does nothing. SQL Server switches with USE on the same session,
// and elsewhere another name fails.
void Connection::setDefaultDatabase(const QString& database) {
    d_->requireOpen();
    d_->errors.Clear();
    const QString name = database.trimmed();
    if (name.compare(d_->defaultDatabase, Qt::CaseInsensitive) == 0) return;
    if (d_->target.kind == Target::Kind::Odbc && d_->target.engine == sql::Engine::SqlServer &&
        engineSettings().engine == sql::Engine::SqlServer) {
        QString n = name;
        // A closing bracket in the name is doubled, so that it does not end the quoted name: "a]b"
        // is sent as [a]]b].
        n.replace(QLatin1Char(']'), QLatin1String("]]"));
        detail::runNative(*d_, QStringLiteral("USE [%1]").arg(n), {}, detail::Fetch::None, nullptr);
        // Reached only if USE succeeded, since runNative throws on failure; the old name stays
        // otherwise.
        d_->defaultDatabase = name;
        return;
    }
    // One file or one server database per connection: another one needs a connection of its own.
    ProviderFailure f;
    f.errors.emplace_back(hr::Fail, 911, QStringLiteral("42000"),
                          QStringLiteral("No se puede pasar a la base de datos «%1» en esta conexión (abierta sobre «%2»).")
                              .arg(name, d_->defaultDatabase),
                          Source);
    detail::fail(*d_, f);
}

long Connection::IsolationLevel() const { return d_->isolationLevel; }
void Connection::setIsolationLevel(long level) {
    d_->isolationLevel = level;
    // Tells Open that a level was chosen. Without it the engine keeps its own default instead of
    // the property's initial value.
    d_->isolationSet = true;
    if (d_->state == adStateOpen) {
        try {
            d_->backend->setIsolationLevel(level);
        } catch (const ProviderFailure& f) {
            detail::fail(*d_, f);
        }
    }
}
long Connection::State() const { return d_->state; }
long Connection::TransactionDepth() const { return d_->tranCount; }
Undone Connection::TransactionUndone() const { return d_->undone; }
// A closed connection does not report a lost link, even if the flag is still set from before.
bool Connection::LinkLost() const { return d_->state == adStateOpen && d_->linkLost; }
void Connection::setReopen(std::function<bool()> reopen) { d_->reopen = std::move(reopen); }

QString describeUndone(Undone u) {
    switch (u) {
    case Undone::No:
        // Nothing was undone, so the text below is empty.
        break;
    case Undone::InnerRollback:
        return QStringLiteral("La operación se interrumpió: otra que corría dentro de ella se deshizo. "
                              "No se grabó nada; vuelva a hacerla.");
    case Undone::LostLink:
        return QStringLiteral("Se perdió la conexión con el servidor en medio de la operación: el servidor la deshizo. "
                              "No se grabó nada; vuelva a hacerla.");
    case Undone::Deadlock:
        return QStringLiteral("Otra estación de trabajo grababa los mismos datos al mismo tiempo y el servidor deshizo "
                              "esta operación. No se grabó nada; vuelva a hacerla.");
    case Undone::LockWait:
        return QStringLiteral("Otra estación de trabajo retuvo demasiado tiempo los datos que esta operación necesitaba. "
                              "No se grabó nada; vuelva a hacerla.");
    case Undone::Timeout:
        return QStringLiteral("El servidor tardó más que el tiempo permitido y canceló la operación. "
                              "No se grabó nada; vuelva a hacerla.");
    case Undone::Cancelled:
        return QStringLiteral("El servidor canceló la operación. No se grabó nada; vuelva a hacerla.");
    }
    return {};
}
ado::Errors& Connection::Errors() { return d_->errors; }
const ado::Errors& Connection::Errors() const { return d_->errors; }
sql::Engine Connection::engine() const { return d_->target.engine; }

QSqlDatabase Connection::database() {
    d_->requireOpen();
    // Statements run straight on this handle do not pass through runUnit, so a schema change made
    // there would leave old columns in the cache.
    d_->tables.clear();
    return d_->backend->database();
}

// Works on local variables until the engine is open and prepared, so a failure up to that point
// leaves the connection closed with its former settings. User and password given as arguments win
// over those in the text.
void Connection::Open(const QString& connectionString, const QString& userId, const QString& password, long) {
    ConnectionData& c = *d_;
    if (c.state == adStateOpen) raise(aderr::ObjectOpen, Source);
    c.errors.Clear();
    const QString text = connectionString.isEmpty() ? c.connectionString : connectionString;
    if (text.trimmed().isEmpty()) openFailure(c, 0, QStringLiteral("No se indicó el texto de conexión."));
    ConnectionText parsed;
    try {
        parsed = parseConnectionText(text);
    } catch (const core::VbError& e) {
        openFailure(c, 0, e.description());
    }
    if (!userId.isEmpty()) parsed.user = userId;
    if (!password.isEmpty()) parsed.password = password;

    Target target = resolve(c, parsed);
    std::unique_ptr<detail::Backend> backend = target.kind == Target::Kind::SQLite
                                                   ? detail::makeSqliteBackend()
                                                   : detail::makeQtBackend(target.kind);
    try {
        backend->open(target);
    } catch (const ProviderFailure& f) {
        detail::fail(c, f);
    }
    // SQL Server has its own semantics; the other engines need them installed in the session
    // before the first translated statement runs.
    if (target.engine != sql::Engine::SqlServer) {
        QSqlDatabase db = backend->database();
        QString why;
        if (!sql::installSemantics(db, target.engine, &why)) {
            // Closed by hand, because openFailure throws and the backend has not yet been handed
            // to the connection.
            backend->close();
            openFailure(c, 0, QStringLiteral("No se pudo preparar la base de datos: %1").arg(why));
        }
    }
    target.password.clear();   // not kept once connected
    c.target = target;
    c.backend = std::move(backend);
    // Levels, the cause of an undoing, the lost link and the cached tables belong to the former
    // session, so none of them may carry over.
    c.tranCount = 0;
    c.undone = Undone::No;
    c.linkLost = false;
    c.tables.clear();
    c.state = adStateOpen;
    c.connectionString = withoutPassword(text);
    c.defaultDatabase = parsed.database;
    try {
        // These properties may have been set while the connection was closed, when no engine was
        // there to take them.
        c.backend->setCommandTimeout(int(c.commandTimeout));
        if (c.isolationSet) c.backend->setIsolationLevel(c.isolationLevel);
    } catch (const ProviderFailure& f) {
        detail::fail(c, f);
    }
}

void Connection::Close() {
    ConnectionData& c = *d_;
    c.requireOpen();
    c.errors.Clear();
    c.backend->close();
    c.backend.reset();
    c.state = adStateClosed;
    // The levels went with the session, so a later Open starts at depth 0.
    c.tranCount = 0;
    c.undone = Undone::No;
    c.tables.clear();
}

Recordset Connection::Execute(const QString& commandText, long* recordsAffected, long options) {
    ConnectionData& c = *d_;
    c.requireOpen();
    c.errors.Clear();
    // -1 means no options were given, but its bits would match every flag, so it is ruled out
    // before each test.
    const bool wantRows = options == -1 || !(options & adExecuteNoRecords);
    QString text = commandText;
    // With adCmdTable the text is a table name and becomes a query for all its rows.
    if (options != -1 && (options & adCmdTable)) text = QStringLiteral("SELECT * FROM ") + commandText;
    detail::RunResult r;
    if (options != -1 && (options & adCmdStoredProc))
        r = detail::runProcedure(c, commandText, {}, wantRows);
    else
        r = detail::runText(c, text, {}, wantRows);
    if (recordsAffected) *recordsAffected = long(r.affected);
    if (!r.rows) return Recordset();
    return Recordset::fromRows(d_, std::move(*r.rows), commandText, adOpenForwardOnly, adLockReadOnly);
}

long Connection::BeginTrans() {
    ConnectionData& c = *d_;
    c.requireOpen();
    // The last chance to reopen a lost link for this unit of work: once a level is open,
    // reviveIfLost() does nothing.
    c.reviveIfLost();
    c.requireOpen();
    c.errors.Clear();
    try {
        detail::beginTran(c);
    } catch (const ProviderFailure& f) {
        detail::fail(c, f);
    }
    // The new depth: 1 for the outermost level, 2 for one inside it.
    return c.tranCount;
}

void Connection::FinishDeferred() {
    ConnectionData& c = *d_;
    c.requireOpen();
    c.errors.Clear();
    try {
        // Statements sent ahead may fail only now. fail() then marks the transaction undone, just
        // as it would have done had the statement itself reported the failure.
        c.backend->settle();
    } catch (const ProviderFailure& f) {
        detail::fail(c, f);
    }
}

void Connection::CommitTrans() {
    ConnectionData& c = *d_;
    c.requireOpen();
    c.errors.Clear();
    try {
        detail::commitTran(c, false);
    } catch (const ProviderFailure& f) {
        detail::fail(c, f);
    }
}

void Connection::RollbackTrans() {
    ConnectionData& c = *d_;
    c.requireOpen();
    c.errors.Clear();
    try {
        // Inside another level this undoes the outer work as well; the outer owner must still call
        // it once for its own level.
        detail::rollbackTran(c, false);
    } catch (const ProviderFailure& f) {
        detail::fail(c, f);
    }
}

// Builds the list of tables or columns by hand as a read-only rowset. The restrictions go by
// position: catalog, schema, table, then the table type or the column name.
Recordset Connection::OpenSchema(long schema, const std::vector<vb::Value>& restrictions) {
    using detail::Cell;
    ConnectionData& c = *d_;
    c.requireOpen();
    c.errors.Clear();
    if (schema != adSchemaTables && schema != adSchemaColumns) raise(aderr::NotSupported, Source);
    const auto restriction = [&](size_t i) -> QString {
        // A missing, Null or Empty entry comes back as an empty text, which matches() takes as no
        // restriction.
        if (i >= restrictions.size() || restrictions[i].isNull() || restrictions[i].isEmpty()) return {};
        return restrictions[i].toString().trimmed();
    };
    const auto matches = [](const QString& wanted, const QString& value) {
        return wanted.isEmpty() || wanted.compare(value.trimmed(), Qt::CaseInsensitive) == 0;
    };
    const QString catalog = c.defaultDatabase;
    // Every table is reported under this one schema name.
    const QString owner = c.target.kind == Target::Kind::PostgreSQL ? QStringLiteral("public") : QStringLiteral("dbo");

    detail::Rowset rows;
    const auto column = [&](const char* name, const char* declared) {
        detail::ColumnInfo col;
        col.name = QString::fromLatin1(name);
        col.declared = QString::fromLatin1(declared);
        col.type = detail::typeFromDeclared(col.declared);
        rows.columns.push_back(col);
    };
    // The cells form one flat list, row after row, so each row must push exactly one cell per
    // column in the order the columns were added.
    const auto text = [&](const QString& s) {
        Cell cell;
        if (!s.isNull()) rows.setText(cell, s);
        rows.cells.push_back(cell);
    };
    const auto number = [&](qint64 v, bool present = true) {
        Cell cell;
        // An absent number still pushes its cell, left unset, to keep the later columns in their
        // places.
        if (present) {
            cell.tag = Cell::Int;
            cell.i = v;
        }
        rows.cells.push_back(cell);
    };

    std::vector<std::pair<QString, QString>> tables;
    try {
        // A catalog or schema that does not match leaves the list empty: the caller gets the
        // columns without rows, not an error.
        if (matches(restriction(0), catalog) && matches(restriction(1), owner)) tables = c.backend->tables();
    } catch (const ProviderFailure& f) {
        detail::fail(c, f);
    }
    column("TABLE_CATALOG", "nvarchar(128)");
    column("TABLE_SCHEMA", "nvarchar(128)");
    column("TABLE_NAME", "nvarchar(128)");
    if (schema == adSchemaTables) {
        column("TABLE_TYPE", "nvarchar(32)");
        for (const auto& [name, type] : tables) {
            if (!matches(restriction(2), name) || !matches(restriction(3), type)) continue;
            text(catalog);
            text(owner);
            text(name);
            text(type);
        }
    } else {
        column("COLUMN_NAME", "nvarchar(128)");
        column("ORDINAL_POSITION", "int");
        column("IS_NULLABLE", "bit");
        column("DATA_TYPE", "smallint");
        column("CHARACTER_MAXIMUM_LENGTH", "int");
        column("NUMERIC_PRECISION", "smallint");
        column("NUMERIC_SCALE", "smallint");
        for (const auto& entry : tables) {
            if (!matches(restriction(2), entry.first)) continue;
            try {
                const detail::TableMeta& meta = c.table(entry.first);
                for (const detail::TableColumn& col : meta.columns) {
                    if (!matches(restriction(3), col.name)) continue;
                    // Where the engine gave no type, it is worked out from the declared text; if
                    // that yields none either, adVarWChar is reported below.
                    const detail::TypeInfo ti = col.type.type ? col.type : detail::typeFromDeclared(col.declared);
                    const bool isText = ti.type == adChar || ti.type == adWChar || ti.type == adVarChar ||
                                        ti.type == adVarWChar || ti.type == adLongVarChar || ti.type == adLongVarWChar;
                    const bool isNumber = ti.precision > 0 && !isText;
                    text(catalog);
                    text(owner);
                    text(meta.name);
                    text(col.name);
                    number(col.ordinal);
                    number(col.nullable ? 1 : 0);
                    number(ti.type ? ti.type : adVarWChar);
                    // A text column shows its length and leaves precision and scale unset; a
                    // column with a precision does the reverse.
                    number(ti.definedSize, isText);
                    number(ti.precision, isNumber);
                    number(ti.scale, isNumber);
                }
            } catch (const ProviderFailure& f) {
                // Throws, so one table that cannot be read ends the whole listing instead of being
                // left out unnoticed.
                detail::fail(c, f);
            }
        }
    }
    return Recordset::fromRows(d_, std::move(rows), QString(), adOpenStatic, adLockReadOnly);
}

} // namespace ado
