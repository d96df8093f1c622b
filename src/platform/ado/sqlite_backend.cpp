// SQLite through the connection Qt's QSQLITE driver opens. Statements run on
// the driver's own sqlite3 handle: prepared once per distinct text and kept,
// rows copied straight into the compact rowset, and the origin table and
// column of every result column known (through views too), which is what an
// updatable recordset writes back to.
#include "platform/ado/backend.h"
#include "platform/ado/engine_settings.h"
#include "platform/ado/types.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <string>

namespace ado::detail {

void readSqliteCell(Rowset& rows, sqlite3_stmt* st, int column, Cell& c) {
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER: c.tag = Cell::Int; c.i = sqlite3_column_int64(st, column); break;
    case SQLITE_FLOAT: c.tag = Cell::Real; c.d = sqlite3_column_double(st, column); break;
    case SQLITE_TEXT: {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        rows.setText(c, t, size_t(sqlite3_column_bytes(st, column)));
        break;
    }
    case SQLITE_BLOB: {
        const char* b = static_cast<const char*>(sqlite3_column_blob(st, column));
        rows.setBlob(c, b, size_t(sqlite3_column_bytes(st, column)));
        break;
    }
    default: break;
    }
}

namespace {

// A text in UTF-8 into a buffer kept from one statement to the next: ASCII,
// the common case, copied a character at a time.
void toUtf8(const QString& text, std::string& out) {
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    out.resize(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 0x80) {
            const QByteArray u = text.toUtf8();
            out.assign(u.constData(), size_t(u.size()));
            return;
        }
        out[size_t(i)] = char(p[i]);
    }
}

std::atomic<int> connectionCounter{0};

bool leadingKeywordIsDml(const char* sql) {
    while (*sql == ' ' || *sql == '\t' || *sql == '\r' || *sql == '\n' || *sql == '(') ++sql;
    const auto starts = [&](const char* kw) {
        size_t n = strlen(kw);
        return qstrnicmp(sql, kw, uint(n)) == 0 && !isalnum(static_cast<unsigned char>(sql[n])) && sql[n] != '_';
    };
    return starts("insert") || starts("update") || starts("delete") || starts("replace");
}

// Copies the statement's current row to the end of the rowset.
void appendRow(Rowset& rows, sqlite3_stmt* st, int n) {
    const size_t base = rows.cells.size();
    rows.cells.resize(base + size_t(n));
    Cell* out = rows.cells.data() + base;
    for (int i = 0; i < n; ++i)
        readSqliteCell(rows, st, i, out[i]);
}

class SqliteBackend;

// The rest of a query's rows, stepped out of its statement as the rowset
// asks. The connection completes every such read before it runs anything
// else, so what is read is what an eager read would have given.
class SqliteCursor final : public RowSource {
public:
    SqliteCursor(SqliteBackend* owner, sqlite3* db, sqlite3_stmt* st, bool owned)
        : owner_(owner), db_(db), st_(st), owned_(owned), n_(sqlite3_column_count(st)) {}
    ~SqliteCursor() override { finish(); }

    bool fetch(Rowset& into) override {
        // A few rows at a time: the cost of a call stays off the row.
        for (int k = 0; k < Batch && st_; ++k) {
            const int rc = sqlite3_step(st_);
            if (rc == SQLITE_ROW) {
                appendRow(into, st_, n_);
                continue;
            }
            if (rc == SQLITE_DONE) break;
            const int code = sqlite3_extended_errcode(db_);
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
            finish();
            throw fromSqlite(code, msg);
        }
        if (!st_) return false;
        if (sqlite3_stmt_busy(st_)) return true;
        finish();
        return false;
    }

    // Lets go of the statement: reset for its next run, or finalized when it
    // was prepared for this read alone.
    void finish();

    sqlite3_stmt* statement() const { return st_; }

private:
    static constexpr int Batch = 64;
    SqliteBackend* owner_;
    sqlite3* db_;
    sqlite3_stmt* st_;
    bool owned_;
    int n_;
};

class SqliteBackend final : public Backend {
public:
    ~SqliteBackend() override { close(); }

    void open(const Target& t) override {
        if (!QFileInfo::exists(t.sqlitePath))
            throw serverError(native::CannotOpenDatabase,
                              QStringLiteral("No existe la base de datos «%1» (%2).")
                                  .arg(QFileInfo(t.sqlitePath).completeBaseName(), t.sqlitePath),
                              QStringLiteral("SQLite"));
        name_ = QStringLiteral("ado-sqlite-%1").arg(++connectionCounter);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
            db.setDatabaseName(t.sqlitePath);
            if (!db.open()) {
                const QString why = db.lastError().text();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name_);
                name_.clear();
                throw serverError(native::CannotOpenDatabase,
                                  QStringLiteral("No se puede abrir la base de datos «%1»: %2").arg(t.sqlitePath, why),
                                  QStringLiteral("SQLite"));
            }
            const QVariant h = db.driver()->handle();
            if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
                db_ = *static_cast<sqlite3* const*>(h.constData());
        }
        if (!db_) {
            close();
            throw serverError(native::CannotOpenDatabase, QStringLiteral("El controlador SQLite no entregó su conexión."),
                              QStringLiteral("SQLite"));
        }
        // Constraints the schema declares must hold, as on the server.
        sqlite3_exec(db_, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        // Readers do not block the writer of another connection.
        sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        // Sized for a depot of a million articles, not SQLite's 2 MB default:
        // loading, importing and closing walk the text indexes of the
        // articles, the sheet's lines and the stock movements, and once those
        // outgrow the page cache every insert spills and rereads pages. The
        // cache fills only as far as the work needs it; sorts and temporary
        // indexes stay in memory.
        sqlite3_exec(db_, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
        esperaBloqueoMs_ = t.lockTimeoutMs > 0 ? t.lockTimeoutMs : qMax(engineSettings().lockTimeoutMs, 0);
        setCommandTimeout(30);
    }

    void close() override {
        // Recordsets kept past the close still have all their rows.
        try {
            settle();
        } catch (const ProviderFailure&) {
        }
        while (!reading_.empty()) reading_.back()->finish();   // a read that failed ends where it stood
        for (auto it = cache_.begin(); it != cache_.end(); ++it) sqlite3_finalize(it->st);
        cache_.clear();
        seenOnce_.clear();
        db_ = nullptr;
        if (!name_.isEmpty()) {
            {
                QSqlDatabase db = QSqlDatabase::database(name_, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(name_);
            name_.clear();
        }
    }

    QSqlDatabase database() const override { return QSqlDatabase::database(name_, false); }

    ExecResult execute(const QString& sql, const std::vector<QVariant>& params, Fetch fetch, Rowset* rows) override {
        if (!db_) throw lostLink(QStringLiteral("La conexión está cerrada."), QStringLiteral("SQLite"));
        refuseNul(sql, QStringLiteral("SQLite"));
        settle();
        return query(sql, params, fetch, rows);
    }

    void forget(SqliteCursor* c) { reading_.erase(std::remove(reading_.begin(), reading_.end(), c), reading_.end()); }

private:
    // Runs a text; reads left pending by lazy rowsets go on (the connection's
    // own look at its tables and views).
    ExecResult query(const QString& sql, const std::vector<QVariant>& params, Fetch fetch, Rowset* rows) {
        auto it = cache_.find(sql);
        if (it != cache_.end() && inUse(it->st)) settle();
        if (it == cache_.end()) {
            sqlite3_stmt* st = nullptr;
            const void* tail = nullptr;
            const int rc = sqlite3_prepare16_v3(db_, sql.utf16(), int(sql.size() * 2), SQLITE_PREPARE_PERSISTENT, &st,
                                                &tail);
            if (rc != SQLITE_OK) fail();
            const qsizetype used = (static_cast<const char16_t*>(tail) - reinterpret_cast<const char16_t*>(sql.utf16()));
            if (hasMore(QStringView(sql).mid(used))) {
                sqlite3_finalize(st);
                return executeMany(sql, params, fetch, rows);
            }
            if (!st) return {};
            Stmt s;
            s.st = st;
            s.dml = leadingKeywordIsDml(sqlite3_sql(st));
            // A text with its values written in is seldom run twice: it is
            // kept prepared only from its second run on.
            const size_t h = qHash(sql);
            if (!seenOnce_.contains(h)) {
                if (seenOnce_.size() >= 4 * CacheLimit) seenOnce_.clear();
                seenOnce_.insert(h);
                size_t next = 0;
                bool handedOver = false;
                try {
                    const ExecResult r = run(s, params, next, fetch, rows, Lend::Give, &handedOver);
                    if (!handedOver) sqlite3_finalize(st);
                    return r;
                } catch (...) {
                    sqlite3_finalize(st);
                    throw;
                }
            }
            if (cache_.size() >= CacheLimit) evict();
            it = cache_.insert(sql, s);
        }
        it->lastUse = ++useClock_;
        size_t next = 0;
        return run(*it, params, next, fetch, rows, Lend::Keep);
    }

public:

    // A unit of work takes the write lock as it begins, waiting for it as
    // long as a lock may be waited for. Begun without it, a unit that reads
    // before it writes could not wait: once it has read, SQLite refuses its
    // first write at once while another connection writes (it would read
    // past what that one commits), and the unit fails for no fault of its
    // own. A connection that only reads (query_only) begins without it, so
    // that its reads neither wait for a writer nor keep one waiting.
    void begin() override {
        if (soloLectura())
            exec("BEGIN");
        else
            exec("BEGIN IMMEDIATE");
    }
    void commit() override { exec("COMMIT"); }
    void rollback() override { exec("ROLLBACK"); }

    QVariant lastInsertId() override { return QVariant(qlonglong(sqlite3_last_insert_rowid(db_))); }

    TableMeta table(const QString& name) override {
        TableMeta m;
        m.name = name;
        Rowset kind;
        query(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE type IN ('table','view') AND name = ? "
                               "COLLATE NOCASE"),
                {name}, Fetch::All, &kind);
        if (kind.rowCount() == 0) return m;
        m.exists = true;
        m.isView = kind.text(kind.row(0)[0]) == QLatin1String("view");
        m.name = kind.text(kind.row(0)[1]);
        const QHash<QString, int> lengths =
            kind.row(0)[2].tag == Cell::Text ? declaredLengths(kind.text(kind.row(0)[2])) : QHash<QString, int>();
        Rowset info;
        query(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"), {m.name},
                Fetch::All, &info);
        int keyCount = 0;
        for (size_t r = 0; r < info.rowCount(); ++r) {
            const Cell* c = info.row(r);
            TableColumn col;
            col.name = info.text(c[0]);
            col.declared = c[1].tag == Cell::Text ? info.text(c[1]) : QString();
            col.type = columnType(col.declared, lengths.value(col.name.toLower()));
            col.nullable = c[2].i == 0;
            col.defaultValue = info.parameter(c[3]);
            col.key = c[4].i > 0;
            col.ordinal = int(r) + 1;
            if (col.key) ++keyCount;
            m.columns.push_back(col);
        }
        // Key columns in key order.
        QList<std::pair<qint64, QString>> keys;
        for (size_t r = 0; r < info.rowCount(); ++r)
            if (info.row(r)[4].i > 0) keys.append({info.row(r)[4].i, info.text(info.row(r)[0])});
        std::sort(keys.begin(), keys.end());
        for (const auto& k : keys) m.key << k.second;
        // A lone INTEGER PRIMARY KEY is the rowid: the engine numbers it.
        if (keyCount == 1)
            for (TableColumn& c : m.columns)
                if (c.key && c.declared.compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0)
                    c.autoIncrement = true;
        return m;
    }

    std::vector<std::pair<QString, QString>> tables() override {
        Rowset r;
        query(QStringLiteral("SELECT name, upper(type) FROM sqlite_master WHERE type IN ('table','view') "
                               "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name"),
                {}, Fetch::All, &r);
        std::vector<std::pair<QString, QString>> out;
        for (size_t i = 0; i < r.rowCount(); ++i) out.emplace_back(r.text(r.row(i)[0]), r.text(r.row(i)[1]));
        return out;
    }

    void setCommandTimeout(int seconds) override {
        // A statement waits for another workstation's lock as long as the
        // lock wait of the engine settings allows (a server's lock timeout),
        // and never past the command's own time.
        if (!db_) return;
        const qint64 orden = seconds <= 0 ? qint64(INT_MAX) : qint64(seconds) * 1000;
        const qint64 espera = esperaBloqueoMs_ > 0 ? qMin<qint64>(esperaBloqueoMs_, orden) : orden;
        sqlite3_busy_timeout(db_, int(qMin<qint64>(espera, INT_MAX)));
    }

    void setIsolationLevel(long) override {}   // one writer at a time; readers see committed data

private:
    // Whether a lazy read may keep the statement: it stays in the cache
    // (Keep), it passes to the read, which finalizes it (Give).
    enum class Lend { Keep, Give, No };

    struct Stmt {
        sqlite3_stmt* st = nullptr;
        bool dml = false;
        bool described = false;
        std::vector<ColumnInfo> columns;
        quint64 lastUse = 0;
    };
    static constexpr qsizetype CacheLimit = 200;

    static bool hasMore(QStringView rest) {
        for (QChar c : rest)
            if (!c.isSpace() && c != QLatin1Char(';')) return true;
        return false;
    }

    // Whether the connection was set to refuse writes (PRAGMA query_only).
    bool soloLectura() {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA query_only", -1, &st, nullptr) != SQLITE_OK) return false;
        const bool si = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) != 0;
        sqlite3_finalize(st);
        return si;
    }

    [[noreturn]] void fail() {
        throw fromSqlite(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
    }

    void exec(const char* sql) {
        execute(QString::fromLatin1(sql), {}, Fetch::None, nullptr);
    }

    bool inUse(sqlite3_stmt* st) const {
        for (const SqliteCursor* c : reading_)
            if (c->statement() == st) return true;
        return false;
    }

    // Completes the reads lazy rowsets left pending, so that what runs next
    // cannot change what they read, nor find their statements busy.
    void settle() {
        while (!reading_.empty()) {
            SqliteCursor* c = reading_.back();
            if (c->target)
                c->target->fetchAll();
            else
                c->finish();
        }
    }

    void evict() {
        // Drop the older half; texts built with literals are seldom repeated.
        std::vector<quint64> uses;
        uses.reserve(size_t(cache_.size()));
        for (const Stmt& s : cache_) uses.push_back(s.lastUse);
        std::nth_element(uses.begin(), uses.begin() + long(uses.size() / 2), uses.end());
        const quint64 cut = uses[uses.size() / 2];
        for (auto it = cache_.begin(); it != cache_.end();) {
            if (it->lastUse < cut && !inUse(it->st)) {
                sqlite3_finalize(it->st);
                it = cache_.erase(it);
            } else
                ++it;
        }
    }

    // Binds a UTF-8 text that ends in a NUL. Unless it holds a NUL of its
    // own, the engine measures it and knows it as terminated: a check
    // function that reads it as C text (the length checks) then reads it
    // where it is, instead of copying it to add the terminator.
    static int bindUtf8(sqlite3_stmt* st, int i, const char* text, size_t size, void (*keep)(void*)) {
        if (size < size_t(INT_MAX) && std::memchr(text, 0, size) == nullptr)
            return sqlite3_bind_text(st, i, text, -1, keep);
        return sqlite3_bind_text64(st, i, text, sqlite3_uint64(size), keep, SQLITE_UTF8);
    }

    // `inPlace`: texts may be bound where they lie in the backend's own
    // buffers, for a run that clears its bindings before it returns.
    void bind(sqlite3_stmt* st, const std::vector<QVariant>& params, size_t& next, bool inPlace = false) {
        const int count = sqlite3_bind_parameter_count(st);
        if (inPlace && size_t(count) > textBuffers_.size()) textBuffers_.resize(size_t(count));
        for (int i = 1; i <= count; ++i) {
            if (next >= params.size()) {
                ProviderFailure f;
                f.errors.emplace_back(core::hresult(0x80040E10), 0, QStringLiteral("07002"),
                                      QStringLiteral("No se especificó valor para algunos de los parámetros requeridos."),
                                      QStringLiteral("SQLite"));
                throw f;
            }
            const QVariant& v = params[next];
            ++next;
            int rc = SQLITE_OK;
            if (!v.isValid() || v.isNull()) {
                rc = sqlite3_bind_null(st, i);
            } else {
                switch (v.typeId()) {
                case QMetaType::Bool: rc = sqlite3_bind_int(st, i, v.toBool() ? 1 : 0); break;
                case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
                case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
                case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
                    rc = sqlite3_bind_int64(st, i, v.toLongLong());
                    break;
                case QMetaType::Double: case QMetaType::Float: rc = sqlite3_bind_double(st, i, v.toDouble()); break;
                case QMetaType::QByteArray: {
                    const QByteArray b = v.toByteArray();
                    rc = sqlite3_bind_blob64(st, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                    break;
                }
                case QMetaType::QDateTime: case QMetaType::QDate: {
                    const QByteArray t = isoDateText(vb::Date(v.toDateTime())).toUtf8();
                    rc = sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    // Sent as UTF-8, the database's own encoding: Qt converts a
                    // text far quicker than the engine does when given UTF-16.
                    if (inPlace && v.typeId() == QMetaType::QString) {
                        std::string& u = textBuffers_[size_t(i - 1)];
                        toUtf8(*static_cast<const QString*>(v.constData()), u);
                        rc = bindUtf8(st, i, u.data(), u.size(), SQLITE_STATIC);
                        break;
                    }
                    const QByteArray u = v.toString().toUtf8();
                    rc = bindUtf8(st, i, u.constData(), size_t(u.size()), SQLITE_TRANSIENT);
                    break;
                }
                }
            }
            if (rc != SQLITE_OK) fail();
        }
    }

    void describe(Stmt& s) {
        const int n = sqlite3_column_count(s.st);
        s.columns.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            ColumnInfo& c = s.columns[size_t(i)];
            c.name = QString::fromUtf8(sqlite3_column_name(s.st, i));
            const char* decl = sqlite3_column_decltype(s.st, i);
            const char* table = sqlite3_column_table_name(s.st, i);
            const char* origin = sqlite3_column_origin_name(s.st, i);
            c.declared = decl ? QString::fromUtf8(decl) : QString();
            c.baseTable = table ? QString::fromUtf8(table) : QString();
            c.baseColumn = origin ? QString::fromUtf8(origin) : QString();
            c.type = decl ? typeFromDeclared(c.declared) : TypeInfo{};
        }
        s.described = true;
    }

    ExecResult run(Stmt& s, const std::vector<QVariant>& params, size_t& next, Fetch fetch, Rowset* rows,
                   Lend lend = Lend::No, bool* handedOver = nullptr) {
        sqlite3_stmt* st = s.st;
        const int n = sqlite3_column_count(st);
        const bool keep = (fetch == Fetch::All || fetch == Fetch::Lazy) && rows && n > 0;
        // A run that keeps no rows steps to its end and clears its bindings
        // on every way out: its texts need no copy of their own. Not while
        // another such run is binding (a statement run from within a step).
        const bool inPlace = !keep && !lending_;
        if (inPlace) lending_ = true;
        struct Lending {
            bool& flag;
            bool on;
            ~Lending() { if (on) flag = false; }
        } lending{lending_, inPlace};
        bind(st, params, next, inPlace);
        ExecResult res;
        res.hasColumns = n > 0;
        bool lazy = false;
        if (keep) {
            if (!s.described) describe(s);
            rows->columns = s.columns;
            rows->cells.clear();
            rows->arena.clear();
            rows->setSource(nullptr);
            // Columns typed by their values (expressions) need every row
            // before the first is shown; so do statements that write.
            lazy = fetch == Fetch::Lazy && lend != Lend::No && !s.dml && sqlite3_stmt_readonly(st);
            for (const ColumnInfo& c : s.columns) lazy = lazy && c.type.type != 0;
        }
        for (;;) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                res.anyRow = true;
                if (fetch == Fetch::Exists) break;
                if (!keep) continue;
                appendRow(*rows, st, n);
                if (lazy) {
                    auto cursor = std::make_shared<SqliteCursor>(this, db_, st, lend == Lend::Give);
                    reading_.push_back(cursor.get());
                    rows->setSource(std::move(cursor));
                    if (handedOver) *handedOver = true;
                    return res;
                }
            } else if (rc == SQLITE_DONE) {
                break;
            } else {
                const int code = sqlite3_extended_errcode(db_);
                const QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
                sqlite3_reset(st);
                sqlite3_clear_bindings(st);
                throw fromSqlite(code, msg);
            }
        }
        if (s.dml) res.rowsAffected = sqlite3_changes64(db_);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (keep) rows->inferTypes();
        return res;
    }

    // A text holding several statements: run them in order, unprepared for
    // later; the first result set is the one kept.
    ExecResult executeMany(const QString& sql, const std::vector<QVariant>& params, Fetch fetch, Rowset* rows) {
        ExecResult total;
        const char16_t* p = reinterpret_cast<const char16_t*>(sql.utf16());
        const char16_t* end = p + sql.size();
        size_t next = 0;
        bool kept = false;
        while (p < end) {
            Stmt s;
            const void* tail = nullptr;
            if (sqlite3_prepare16_v3(db_, p, int((end - p) * 2), 0, &s.st, &tail) != SQLITE_OK) fail();
            const char16_t* after = static_cast<const char16_t*>(tail);
            if (!s.st && after <= p) break;   // nothing the engine can read is left
            p = after;
            if (!s.st) continue;
            s.dml = leadingKeywordIsDml(sqlite3_sql(s.st));
            ExecResult r;
            try {
                const bool want = !kept && sqlite3_column_count(s.st) > 0;
                r = run(s, params, next, want ? fetch : Fetch::None, want ? rows : nullptr);
                if (want) {
                    kept = true;
                    total.hasColumns = true;
                    total.anyRow = r.anyRow;
                }
            } catch (...) {
                sqlite3_finalize(s.st);
                throw;
            }
            sqlite3_finalize(s.st);
            if (r.rowsAffected >= 0) total.rowsAffected = std::max<qint64>(total.rowsAffected, 0) + r.rowsAffected;
        }
        return total;
    }

    QString name_;
    sqlite3* db_ = nullptr;
    std::vector<SqliteCursor*> reading_;   // lazy reads still pending, oldest first
    QHash<QString, Stmt> cache_;
    QSet<size_t> seenOnce_;
    std::vector<std::string> textBuffers_;   // texts bound in place, by parameter
    bool lending_ = false;
    quint64 useClock_ = 0;
    int esperaBloqueoMs_ = 0;   // the engine settings' lock wait (0: the command's time alone)
};

void SqliteCursor::finish() {
    if (!st_) return;
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    if (owned_) sqlite3_finalize(st_);
    st_ = nullptr;
    if (owner_) owner_->forget(this);
    owner_ = nullptr;
}

} // namespace

std::unique_ptr<Backend> makeSqliteBackend() { return std::make_unique<SqliteBackend>(); }

QHash<QString, int> declaredLengths(const QString& ddl) {
    static const QRegularExpression fits(
        QStringLiteral("sqlserver_fits\\s*\\(\\s*\\(?\\s*[\"\\[`]?(\\w+)[\"\\]`]?\\s*\\)?(?:\\s*::\\s*[\\w ]+?)?\\s*,\\s*(\\d+)\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    // A row check's function compares each column's length in its body.
    static const QRegularExpression rowFits(
        QStringLiteral("char_length\\s*\\(\\s*r\\.\"?(\\w+)\"?(?:\\s*::\\s*bpchar)?\\s*\\)\\s*>\\s*(\\d+)"),
        QRegularExpression::CaseInsensitiveOption);
    QHash<QString, int> out;
    for (const QRegularExpression* re : {&fits, &rowFits})
        for (auto it = re->globalMatch(ddl); it.hasNext();) {
            const auto m = it.next();
            out.insert(m.captured(1).toLower(), m.captured(2).toInt());
        }
    return out;
}

TypeInfo columnType(const QString& declared, int length) {
    TypeInfo t = typeFromDeclared(declared);
    if (length > 0 && (t.type == adLongVarChar || t.type == adLongVarWChar || t.type == 0))
        t = {t.type == adLongVarWChar ? long(adVarWChar) : long(adVarChar), length, 0, 0};
    return t;
}

void refuseNul(const QString& sql, const QString& source) {
    const qsizetype at = sql.indexOf(QChar(0));
    if (at < 0) return;
    bool quoted = false;
    for (qsizetype i = 0; i < at; ++i)
        if (sql[i] == QLatin1Char('\'')) quoted = !quoted;
    throw serverError(native::Syntax,
                      quoted ? QStringLiteral("Un valor entre comillas de la sentencia contiene un carácter nulo "
                                              "(código 0), que no se admite.")
                             : QStringLiteral("La sentencia contiene un carácter nulo (código 0), que no se admite."),
                      source);
}

QString quoteName(const QString& name, Target::Kind kind) {
    if (kind == Target::Kind::Odbc) {
        QString n = name;
        n.replace(QLatin1Char(']'), QLatin1String("]]"));
        return QLatin1Char('[') + n + QLatin1Char(']');
    }
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace ado::detail
