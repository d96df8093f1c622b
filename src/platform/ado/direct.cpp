/*
 * Runs one translated statement directly on the sqlite3 handle beneath an open connection, so bulk
 * loads skip the per-cell copies of a recordset. The constructor translates and prepares; the
 * caller then binds, calls step() until it gives false, and reads cells between steps. The running
 * flag marks the span from the first step to the reset, and the checks on the connection are made
 * only when it is entered. Engine failures go through Data::fail, which rewinds the statement and
 * raises through the connection's own error path.
 */
#include "platform/ado/direct.h"

#include "platform/ado/detail.h"
#include "platform/sql/dialect.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <climits>
#include <vector>

namespace ado {

namespace {

const QString DirectSource = QStringLiteral("ADODB.Command");

// Null unless the connection is open on SQLite with a live driver. The driver gives its handle as
// a variant holding a sqlite3*, so constData() points to that pointer and is read through once;
// the type name is checked first because the cast itself checks nothing.
sqlite3* handleOf(detail::ConnectionData& c) {
    if (c.state != adStateOpen || !c.backend || c.target.kind != detail::Target::Kind::SQLite) return nullptr;
    const QSqlDatabase db = c.backend->database();
    if (!db.isValid() || !db.driver()) return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

} // namespace

struct DirectStatement::Data {
    std::shared_ptr<detail::ConnectionData> conn;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    bool running = false;
    std::vector<detail::ColumnInfo> columns;   // described on the first value()
    mutable detail::Rowset one;                // the cell value() reads

    // Code and message are read before the reset, since later calls on the handle may replace
    // them. st is null when the prepare itself failed. Otherwise the statement is left rewound and
    // unbound, ready for another run.
    [[noreturn]] void fail() {
        const int code = sqlite3_extended_errcode(db);
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        if (st) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
        running = false;
        detail::fail(*conn, detail::fromSqlite(code, msg));
    }
    void check(int rc) {
        if (rc != SQLITE_OK) fail();
    }
};

bool DirectStatement::available(const Connection& connection) {
    return connection.data() && handleOf(*connection.data()) != nullptr;
}

DirectStatement::DirectStatement(const Connection& connection, const QString& tsql) : d_(std::make_unique<Data>()) {
    d_->conn = connection.data();
    if (!d_->conn) raise(aderr::ConnectionUnusable, DirectSource);
    detail::ConnectionData& c = *d_->conn;
    c.requireOpen(aderr::ConnectionUnusable);
    d_->db = handleOf(c);
    if (!d_->db) raise(aderr::NotSupported, DirectSource);
    sql::SharedUnits units;
    try {
        units = sql::translateShared(tsql, c.target.engine);
    } catch (const core::VbError& e) {
        // Only a syntax error keeps its number; any other refusal by the translator is reported as
        // 50000.
        detail::fail(c, detail::serverError(e.number() == native::Syntax ? native::Syntax : 50000, e.description(),
                                            QStringLiteral("Servidor")));
    }
    if (units->size() != 1 || units->front().kind != sql::Unit::Kind::Statement)
        raise(aderr::ArgumentsWrong, QStringLiteral("Los parámetros solo se admiten en una única sentencia."),
              DirectSource);
    const QByteArray text = units->front().text.toUtf8();
    if (sqlite3_prepare_v3(d_->db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &d_->st, nullptr)
        != SQLITE_OK)
        d_->fail();
}

DirectStatement::~DirectStatement() {
    if (d_->st) sqlite3_finalize(d_->st);
}

// SQLITE_STATIC makes the engine keep the caller's pointer instead of a copy. With length -1 it
// counts up to the NUL: "ab" gives 2. A text such as a, NUL, b goes with its size, 3, as counting
// would stop at 1.
void DirectStatement::bindText(int index, std::string_view utf8, bool terminated) {
    if (!utf8.data()) utf8 = std::string_view("", 0);   // an empty text, not NULL
    // Measured by the engine, a terminated text is known to it as such; one
    // holding a NUL of its own keeps its length.
    if (terminated && utf8.size() < size_t(INT_MAX)
        && std::char_traits<char>::find(utf8.data(), utf8.size(), '\0') == nullptr)
        d_->check(sqlite3_bind_text(d_->st, index, utf8.data(), -1, SQLITE_STATIC));
    else
        d_->check(sqlite3_bind_text64(d_->st, index, utf8.data(), sqlite3_uint64(utf8.size()), SQLITE_STATIC,
                                      SQLITE_UTF8));
}

void DirectStatement::bindDouble(int index, double value) { d_->check(sqlite3_bind_double(d_->st, index, value)); }

void DirectStatement::bindNull(int index) { d_->check(sqlite3_bind_null(d_->st, index)); }

bool DirectStatement::step() {
    if (!d_->running) {
        detail::ConnectionData& c = *d_->conn;
        c.requireOpen(aderr::ConnectionUnusable);
        c.errors.Clear();
        try {
            c.requireWhole();
            c.backend->settle();   // reads recordsets left pending end first
        } catch (const detail::ProviderFailure& f) {
            sqlite3_clear_bindings(d_->st);
            detail::fail(c, f);
        }
        d_->running = true;
    }
    const int rc = sqlite3_step(d_->st);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) d_->fail();
    reset();
    return false;
}

void DirectStatement::reset() {
    sqlite3_reset(d_->st);
    sqlite3_clear_bindings(d_->st);
    d_->running = false;
}

// Ask for the type before text() or integer(): reading a cell in another form may convert it, and
// SQLite leaves its type undefined after that.
bool DirectStatement::isNull(int column) const { return sqlite3_column_type(d_->st, column) == SQLITE_NULL; }

bool DirectStatement::isText(int column) const { return sqlite3_column_type(d_->st, column) == SQLITE_TEXT; }

std::string_view DirectStatement::text(int column) const {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(d_->st, column));
    if (!t) return {};
    // The size is asked after the text, so it counts the bytes of the UTF-8 form just produced.
    return std::string_view(t, size_t(sqlite3_column_bytes(d_->st, column)));
}

long long DirectStatement::integer(int column) const { return sqlite3_column_int64(d_->st, column); }

vb::Value DirectStatement::value(int column) const {
    sqlite3_stmt* st = d_->st;
    detail::Rowset& r = d_->one;
    // Columns are described once and kept for later runs. An expression has no declared type, so
    // its column keeps the default one.
    if (r.columns.empty()) {
        const int n = sqlite3_column_count(st);
        r.columns.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const char* decl = sqlite3_column_decltype(st, i);
            if (decl) {
                r.columns[size_t(i)].declared = QString::fromUtf8(decl);
                r.columns[size_t(i)].type = detail::typeFromDeclared(r.columns[size_t(i)].declared);
            }
        }
    }
    // Emptied for each cell, so the arena does not grow with the rows read.
    r.arena.clear();
    detail::Cell c;
    detail::readSqliteCell(r, st, column, c);
    return r.value(c, r.columns[size_t(column)]);
}

} // namespace ado
