// PostgreSQL (QPSQL) and SQL Server through ODBC (QODBC): statements run as
// QSqlQuery, prepared once per distinct text when they carry parameters. On
// PostgreSQL a statement with values whose rows nobody reads goes straight
// to libpq, prepared once, its values beside it, in one trip with its
// savepoint: the driver would write every value into an EXECUTE text (and
// register each one by name), which is most of what a many-row INSERT costs.
// A deferred statement (adExecuteDeferred) inside a transaction is sent in
// libpq's pipeline mode and its result read at the next call: the server
// runs it while the caller builds the next one.
#include "platform/ado/backend.h"
#include "platform/ado/types.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include <libpq-fe.h>

#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>

namespace ado::detail {

namespace {

std::atomic<int> qtConnectionCounter{0};

// A PostgreSQL result column's type as a declared type name.
QString postgresDeclared(const QSqlField& f) {
    const int len = f.length(), prec = f.precision();
    switch (f.typeID()) {
    case 16: return QStringLiteral("boolean");
    case 20: return QStringLiteral("bigint");
    case 21: return QStringLiteral("smallint");
    case 23: case 26: return QStringLiteral("integer");
    case 25: return QStringLiteral("text");
    case 700: return QStringLiteral("real");
    case 701: return QStringLiteral("double precision");
    case 790: return QStringLiteral("money");
    case 1042: return len > 0 ? QStringLiteral("char(%1)").arg(len) : QStringLiteral("bpchar");
    case 1043: return len > 0 ? QStringLiteral("varchar(%1)").arg(len) : QStringLiteral("varchar");
    case 1082: return QStringLiteral("date");
    case 1083: return QStringLiteral("time");
    case 1114: case 1184: return QStringLiteral("timestamp");
    case 1700: return len > 0 ? QStringLiteral("numeric(%1,%2)").arg(len).arg(qMax(prec, 0)) : QStringLiteral("numeric");
    case 17: return QStringLiteral("bytea");
    case 2950: return QStringLiteral("uuid");
    default: return {};
    }
}

// An ODBC result column's SQL type as a declared type name.
QString odbcDeclared(const QSqlField& f) {
    const int len = f.length(), prec = f.precision();
    switch (f.typeID()) {
    case -7: return QStringLiteral("bit");
    case -6: return QStringLiteral("tinyint");
    case 5: return QStringLiteral("smallint");
    case 4: return QStringLiteral("int");
    case -5: return QStringLiteral("bigint");
    case 6: case 8: return QStringLiteral("float");
    case 7: return QStringLiteral("real");
    case 2: case 3: return QStringLiteral("numeric(%1,%2)").arg(len).arg(qMax(prec, 0));
    case 1: return QStringLiteral("char(%1)").arg(len);
    case 12: return len > 0 && len < 8001 ? QStringLiteral("varchar(%1)").arg(len) : QStringLiteral("varchar(max)");
    case -8: return QStringLiteral("nchar(%1)").arg(len);
    case -9: return len > 0 && len < 4001 ? QStringLiteral("nvarchar(%1)").arg(len) : QStringLiteral("nvarchar(max)");
    case -1: return QStringLiteral("text");
    case -10: return QStringLiteral("ntext");
    case 9: case 93: case 11: return QStringLiteral("datetime");
    case 91: return QStringLiteral("date");
    case 92: return QStringLiteral("time");
    case -2: return QStringLiteral("binary(%1)").arg(len);
    case -3: return QStringLiteral("varbinary(%1)").arg(len);
    case -4: return QStringLiteral("image");
    case -11: return QStringLiteral("uniqueidentifier");
    default: return {};
    }
}

void store(Rowset& rows, Cell& c, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return;
    switch (v.typeId()) {
    case QMetaType::Bool: c.tag = Cell::Int; c.i = v.toBool() ? 1 : 0; break;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        c.tag = Cell::Int;
        c.i = v.toLongLong();
        break;
    case QMetaType::Double: case QMetaType::Float: c.tag = Cell::Real; c.d = v.toDouble(); break;
    case QMetaType::QDateTime: c.tag = Cell::Date; c.d = vb::Date(v.toDateTime()).serial(); break;
    case QMetaType::QDate: c.tag = Cell::Date; c.d = vb::Date(v.toDate()).serial(); break;
    case QMetaType::QTime: c.tag = Cell::Date; c.d = vb::Date::fromParts(QDate(), v.toTime()).serial(); break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        rows.setBlob(c, b.constData(), size_t(b.size()));
        break;
    }
    default: rows.setText(c, v.toString()); break;
    }
}

// TCP keepalive that gives up a silent peer after about `ms`: the first
// probe after half of it, three more spread over the rest, and data left
// unacknowledged that long ends the link too. Whole seconds, at least one.
struct Vigilancia {
    int inactivo = 0;
    int intervalo = 0;
    int sondas = 3;
    int esperaMs = 0;
};

Vigilancia vigilanciaDe(int ms) {
    Vigilancia v;
    const int total = qMax(ms / 1000, 1);
    v.inactivo = qMax(total / 2, 1);
    v.intervalo = qMax((total - v.inactivo) / v.sondas, 1);
    v.esperaMs = qMax(ms, 1000);
    return v;
}

// Why a PostgreSQL server refused a connection, said in Spanish; the
// server's own words follow as a detail for whoever looks after it.
QString motivoPostgres(long number, const Target& t, const QString& detalle) {
    const QString servidor = t.host + QLatin1Char(':') + QString::number(t.port);
    const QString w = detalle.toLower();
    QString motivo;
    if (number == native::CannotOpenDatabase)
        motivo = QStringLiteral("La base de datos «%1» no existe en el servidor «%2».").arg(t.database, servidor);
    else if (number == native::LoginFailed && w.contains(QLatin1String("role")) && w.contains(QLatin1String("does not exist")))
        motivo = QStringLiteral("El servidor «%1» no tiene el usuario «%2» con el que se ingresa a la base «%3».")
                     .arg(servidor, t.user, t.database);
    else if (number == native::LoginFailed)
        motivo = QStringLiteral("El servidor «%1» rechazó el ingreso de «%2»: usuario o clave incorrectos.")
                     .arg(servidor, t.user);
    else if (w.contains(QLatin1String("translate host name")) || w.contains(QLatin1String("name or service not known")))
        motivo = QStringLiteral("No se encontró el servidor «%1»: ningún equipo de la red tiene ese nombre.").arg(t.host);
    else if (w.contains(QLatin1String("refused")) || w.contains(QLatin1String("timeout")) ||
             w.contains(QLatin1String("no such file")))
        motivo = QStringLiteral("El servidor «%1» no responde: verifique que PostgreSQL esté en marcha y acepte "
                                "conexiones en ese puerto.").arg(servidor);
    else
        motivo = QStringLiteral("No se pudo conectar al servidor PostgreSQL «%1».").arg(servidor);
    const QString d = detalle.simplified();
    return d.isEmpty() ? motivo : motivo + QStringLiteral(" (Detalle del servidor: ") + d + QLatin1Char(')');
}

// The statement with its '?' marks numbered "$1", "$2", ... as libpq wants
// them (marks inside quotes and comments left alone); nullopt when the marks
// are not `count`.
std::optional<QByteArray> numberedMarks(const QString& sql, size_t count) {
    const QByteArray in = sql.toUtf8();
    QByteArray out;
    out.reserve(in.size() + qsizetype(count) * 4);
    size_t n = 0;
    const qsizetype len = in.size();
    for (qsizetype i = 0; i < len; ++i) {
        const char ch = in[i];
        if (ch == '\'' || ch == '"') {
            // A quoted text or name, its doubled quotes included.
            const qsizetype start = i;
            for (++i; i < len; ++i)
                if (in[i] == ch) {
                    if (i + 1 < len && in[i + 1] == ch)
                        ++i;
                    else
                        break;
                }
            out.append(in.constData() + start, qMin(i, len - 1) - start + 1);
        } else if (ch == '-' && i + 1 < len && in[i + 1] == '-') {
            const qsizetype end = in.indexOf('\n', i);
            const qsizetype stop = end < 0 ? len : end;
            out.append(in.constData() + i, stop - i);
            i = stop - 1;
        } else if (ch == '/' && i + 1 < len && in[i + 1] == '*') {
            const qsizetype end = in.indexOf("*/", i + 2);
            const qsizetype stop = end < 0 ? len : end + 2;
            out.append(in.constData() + i, stop - i);
            i = stop - 1;
        } else if (ch == '?') {
            out += '$';
            out += QByteArray::number(qulonglong(++n));
        } else {
            out += ch;
        }
    }
    if (n != count) return std::nullopt;
    return out;
}

// One value as libpq's text with the type the driver's literal would have
// had (a whole number int4 or int8, a fraction numeric, a text left for the
// server to fit to its column); false for a value of another kind.
bool libpqValue(const QVariant& v, QByteArray& text, Oid& type, bool& null) {
    null = !v.isValid() || v.isNull();
    type = 0;
    if (null) return true;
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: {
        const qint64 i = v.toLongLong();
        type = i >= std::numeric_limits<qint32>::min() && i <= std::numeric_limits<qint32>::max() ? 23 : 20;
        text = QByteArray::number(i);
        return true;
    }
    case QMetaType::Double: {
        const double d = v.toDouble();
        type = 1700;
        if (std::isnan(d))
            text = QByteArray("NaN");
        else if (std::isinf(d))
            text = QByteArray(d < 0 ? "-Infinity" : "Infinity");
        else if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0 && !(d == 0 && std::signbit(d)))
            text = QByteArray::number(qint64(d));   // whole: the same digits, without the general conversion
        else
            text = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        return true;
    }
    case QMetaType::QString:
        text = v.toString().toUtf8();
        return true;
    default:
        return false;
    }
}

class QtBackend final : public Backend {
public:
    explicit QtBackend(Target::Kind kind) : kind_(kind) {}
    ~QtBackend() override { close(); }

    void open(const Target& t) override {
        numbered_.clear();
        preparedLibpq_.clear();
        soloDriver_.clear();
        name_ = QStringLiteral("ado-%1-%2").arg(kind_ == Target::Kind::PostgreSQL ? QStringLiteral("pg")
                                                                                  : QStringLiteral("odbc"))
                    .arg(++qtConnectionCounter);
        const QString src = source();
        QString why;
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(
                kind_ == Target::Kind::PostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QODBC"), name_);
            if (kind_ == Target::Kind::PostgreSQL) {
                db.setHostName(t.host);
                db.setPort(t.port);
                db.setDatabaseName(t.database);
                db.setUserName(t.user);
                db.setPassword(t.password);
                QString opciones = QStringLiteral("connect_timeout=%1").arg(qMax(t.connectTimeout, 1));
                if (t.lostLinkMs > 0) {
                    // This side gives up a server that vanished.
                    const Vigilancia v = vigilanciaDe(t.lostLinkMs);
                    opciones += QStringLiteral(";keepalives=1;keepalives_idle=%1;keepalives_interval=%2;"
                                               "keepalives_count=%3;tcp_user_timeout=%4")
                                    .arg(v.inactivo)
                                    .arg(v.intervalo)
                                    .arg(v.sondas)
                                    .arg(v.esperaMs);
                }
                db.setConnectOptions(opciones);
            } else {
                db.setDatabaseName(t.odbcText);
                db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(qMax(t.connectTimeout, 1)));
            }
            ok = db.open();
            if (!ok) why = db.lastError().databaseText().isEmpty() ? db.lastError().text() : db.lastError().databaseText();
        }
        if (!ok) {
            QSqlDatabase::removeDatabase(name_);
            name_.clear();
            long number = 17;   // server does not exist or refused the link
            const QString w = why.toLower();
            if (w.contains(QLatin1String("password")) || w.contains(QLatin1String("authentication")) ||
                w.contains(QLatin1String("login failed")) ||
                (w.contains(QLatin1String("role")) && w.contains(QLatin1String("does not exist"))))
                number = native::LoginFailed;
            else if (w.contains(QLatin1String("database")) && w.contains(QLatin1String("does not exist")))
                number = native::CannotOpenDatabase;
            if (kind_ == Target::Kind::PostgreSQL)
                why = motivoPostgres(number, t, why);
            ProviderFailure f;
            f.errors.emplace_back(hr::Fail, number, number == 17 ? QStringLiteral("08001") : sqlStateFor(number), why,
                                  src);
            throw f;
        }
        inTxn_ = false;
        if (kind_ == Target::Kind::PostgreSQL) {
            // A workstation that dies or freezes must not hold rows for ever,
            // and one that meets a held row is told instead of waiting on.
            // A server too old to know a setting still opens.
            const auto ajusta = [this](const char* nombre, int valor) {
                if (valor <= 0) return;
                try {
                    raw(QStringLiteral("SET %1 = %2").arg(QLatin1String(nombre)).arg(valor));
                } catch (const ProviderFailure&) {
                }
            };
            ajusta("lock_timeout", t.lockTimeoutMs);
            ajusta("idle_in_transaction_session_timeout", t.idleInTransactionMs);
            if (t.lostLinkMs > 0) {
                // The server drops the session of a workstation that lost
                // its power or its network (and the sheet locks it held)
                // instead of keeping it for the system's two hours.
                const Vigilancia v = vigilanciaDe(t.lostLinkMs);
                ajusta("tcp_keepalives_idle", v.inactivo);
                ajusta("tcp_keepalives_interval", v.intervalo);
                ajusta("tcp_keepalives_count", v.sondas);
                ajusta("tcp_user_timeout", v.esperaMs);
            }
        } else if (t.lockTimeoutMs > 0) {
            try {
                raw(QStringLiteral("SET LOCK_TIMEOUT %1").arg(t.lockTimeoutMs));
            } catch (const ProviderFailure&) {
            }
        }
    }

    void close() override {
        // Statements still on their way belong to a transaction that closing
        // the link rolls back: their outcome no longer matters.
        adelante_.clear();
        conexionAdelante_ = nullptr;
        falloAdelante_.reset();
        prepared_.clear();
        numbered_.clear();
        preparedLibpq_.clear();
        soloDriver_.clear();
        if (!name_.isEmpty()) {
            {
                QSqlDatabase db = QSqlDatabase::database(name_, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(name_);
            name_.clear();
        }
        inTxn_ = false;
    }

    QSqlDatabase database() const override {
        // The driver cannot use the link in pipeline mode; a failure found
        // on the way waits for the next call.
        if (!adelante_.empty()) {
            try {
                const_cast<QtBackend*>(this)->esperaAdelantadas(false);
            } catch (const ProviderFailure&) {
            }
        }
        return QSqlDatabase::database(name_, false);
    }

    void settle() override { esperaAdelantadas(true); }

    ExecResult execute(const QString& sql, const std::vector<QVariant>& params, Fetch fetch, Rowset* rows) override {
        if (name_.isEmpty()) throw lostLink(QStringLiteral("La conexión está cerrada."), source());
        refuseNul(sql, source());
        // On PostgreSQL a failed statement would spoil the whole transaction;
        // the server this program was written for undoes only the statement.
        // A statement of a piece of work that fails whole goes without it.
        const bool guard = inTxn_ && kind_ == Target::Kind::PostgreSQL && fetch != Fetch::NoneWhole &&
                           fetch != Fetch::NoneDeferred;
        // Only a deferred statement may follow those sent ahead without waiting for them.
        const bool adelanta = inTxn_ && fetch == Fetch::NoneDeferred;
        if (!adelanta) esperaAdelantadas(true);
        PGconn* pq = nullptr;
        const QByteArray* texto = nullptr;
        if (kind_ == Target::Kind::PostgreSQL &&
            (fetch == Fetch::None || fetch == Fetch::NoneWhole || fetch == Fetch::NoneDeferred) && !params.empty() &&
            !soloDriver_.contains(sql)) {
            pq = adelante_.empty() ? idleLibpq() : conexionAdelante_;
            if (pq && !forLibpq(sql, params, &texto)) pq = nullptr;
        }
        if (adelanta && pq) return adelantaLibpq(pq, sql, *texto);
        esperaAdelantadas(true);
        try {
            if (pq) {
                bool alDriver = false;
                try {
                    return runLibpq(pq, sql, *texto, guard, alDriver);
                } catch (ProviderFailure& f) {
                    // Without its savepoint the transaction is spoilt: no second try.
                    if (!alDriver || f.lostLink || (inTxn_ && !guard)) throw;
                    if (guard) {
                        raw(QStringLiteral("ROLLBACK TO SAVEPOINT ado_stmt"));
                        raw(QStringLiteral("RELEASE SAVEPOINT ado_stmt"));
                    }
                }
            }
            if (guard) raw(QStringLiteral("SAVEPOINT ado_stmt"));
            ExecResult r = run(sql, params, fetch, rows);
            if (guard) raw(QStringLiteral("RELEASE SAVEPOINT ado_stmt"));
            return r;
        } catch (ProviderFailure& f) {
            if (guard && !f.lostLink) {
                try {
                    raw(QStringLiteral("ROLLBACK TO SAVEPOINT ado_stmt"));
                    raw(QStringLiteral("RELEASE SAVEPOINT ado_stmt"));
                } catch (...) {
                }
            }
            throw;
        }
    }

    void begin() override {
        esperaAdelantadas(true);
        if (kind_ == Target::Kind::PostgreSQL)
            raw(QStringLiteral("BEGIN"));
        else if (!database().transaction())
            throw failure(database().lastError());
        inTxn_ = true;
    }

    void commit() override {
        esperaAdelantadas(true);   // a failure leaves the transaction to the caller's rollback
        inTxn_ = false;
        if (kind_ == Target::Kind::PostgreSQL)
            raw(QStringLiteral("COMMIT"));
        else if (!database().commit())
            throw failure(database().lastError());
    }

    void rollback() override {
        try {
            esperaAdelantadas(true);
        } catch (const ProviderFailure&) {
            // undone with the rest
        }
        inTxn_ = false;
        if (kind_ == Target::Kind::PostgreSQL)
            raw(QStringLiteral("ROLLBACK"));
        else if (!database().rollback())
            throw failure(database().lastError());
    }

    QVariant lastInsertId() override { return {}; }

    TableMeta table(const QString& name) override {
        return kind_ == Target::Kind::PostgreSQL ? postgresTable(name) : odbcTable(name);
    }

    std::vector<std::pair<QString, QString>> tables() override {
        std::vector<std::pair<QString, QString>> out;
        if (kind_ == Target::Kind::PostgreSQL) {
            Rowset r;
            execute(QStringLiteral("SELECT table_name, CASE table_type WHEN 'VIEW' THEN 'VIEW' ELSE 'TABLE' END "
                                   "FROM information_schema.tables WHERE table_schema NOT IN "
                                   "('pg_catalog', 'information_schema') ORDER BY table_name"),
                    {}, Fetch::All, &r);
            for (size_t i = 0; i < r.rowCount(); ++i) out.emplace_back(r.text(r.row(i)[0]), r.text(r.row(i)[1]));
        } else {
            const QSqlDatabase db = database();
            for (const QString& t : db.tables(QSql::Tables)) out.emplace_back(t, QStringLiteral("TABLE"));
            for (const QString& t : db.tables(QSql::Views)) out.emplace_back(t, QStringLiteral("VIEW"));
        }
        return out;
    }

    void setCommandTimeout(int seconds) override {
        if (kind_ == Target::Kind::PostgreSQL && !name_.isEmpty())
            raw(QStringLiteral("SET statement_timeout = %1").arg(qMax(seconds, 0) * 1000));
    }

    void setIsolationLevel(long level) override {
        if (name_.isEmpty()) return;
        QString what;
        if (level == adXactReadUncommitted || level == adXactChaos)
            what = QStringLiteral("READ UNCOMMITTED");
        else if (level == adXactRepeatableRead)
            what = QStringLiteral("REPEATABLE READ");
        else if (level == adXactSerializable)
            what = QStringLiteral("SERIALIZABLE");
        else
            what = QStringLiteral("READ COMMITTED");
        if (kind_ == Target::Kind::PostgreSQL)
            raw(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL ") + what);
        else
            raw(QStringLiteral("SET TRANSACTION ISOLATION LEVEL ") + what);
    }

private:
    static constexpr qsizetype CacheLimit = 100;

    QString source() const {
        return kind_ == Target::Kind::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQL Server");
    }

    ProviderFailure failure(const QSqlError& e) {
        const QString msg = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        const QString code = e.nativeErrorCode();
        if (kind_ == Target::Kind::PostgreSQL) {
            if (!code.isEmpty()) return fromPostgres(code, msg);
            if (!alive()) return lostLink(msg, source());
            return serverError(50000, msg, source());
        }
        // The driver gives the server's own numbers; a link that no longer
        // answers is a lost one whatever number came with it.
        static const QRegularExpression number(QStringLiteral("-?\\d+"));
        const auto m = number.match(code);
        const long nativeNo = m.hasMatch() ? m.captured().toLong() : 50000;
        if (!alive()) return lostLink(msg, source());
        return fromOdbc(QString(), nativeNo, msg);
    }

    bool alive() {
        QSqlDatabase db = database();
        if (!db.isOpen()) return false;
        QSqlQuery probe(db);
        return probe.exec(QStringLiteral("SELECT 1"));
    }

    void raw(const QString& sql) {
        esperaAdelantadas(true);
        QSqlQuery q(database());
        if (!q.exec(sql)) throw failure(q.lastError());
    }

    // The libpq connection under the driver, when it is idle.
    PGconn* idleLibpq() {
        const QVariant h = database().driver() ? database().driver()->handle() : QVariant();
        // The driver names it by the struct's own name.
        if (!h.isValid() || (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0))
            return nullptr;
        PGconn* c = *static_cast<PGconn* const*>(h.constData());
        return c && PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) != PQTRANS_ACTIVE ? c : nullptr;
    }

    // The server's error of a failed libpq result, as the driver gives it:
    // the server's text and its state.
    ProviderFailure libpqFailure(PGconn* c, PGresult* r) {
        const QString state = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
        const QString msg = QString::fromUtf8(r && *PQresultErrorMessage(r) ? PQresultErrorMessage(r) : PQerrorMessage(c));
        if (!state.isEmpty()) return fromPostgres(state, msg + QStringLiteral("(%1)").arg(state));
        if (PQstatus(c) != CONNECTION_OK) return lostLink(msg, source());
        return serverError(50000, msg, source());
    }

    // Whether libpq can take the statement: its marks numbered and its values
    // written into texts_, types_ and values_ (the number form in *texto).
    bool forLibpq(const QString& sql, const std::vector<QVariant>& params, const QByteArray** texto) {
        auto it = numbered_.find(sql);
        if (it == numbered_.end()) {
            std::optional<QByteArray> t = numberedMarks(sql, params.size());
            if (!t) return false;
            if (numbered_.size() >= CacheLimit) numbered_.clear();
            it = numbered_.insert(sql, *t);
        }
        const size_t n = params.size();
        texts_.resize(n);
        types_.resize(n);
        values_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            bool null = false;
            if (!libpqValue(params[i], texts_[i], types_[i], null)) return false;
            values_[i] = null ? nullptr : texts_[i].constData();
        }
        *texto = &it.value();
        return true;
    }

    // Runs the statement libpq takes in one trip to the server: the
    // statement's savepoint (`guard`), its preparation the first time its
    // text and value types come, the statement itself and the release, sent
    // together and read back in order. Raises the first error; the caller
    // rolls back to the savepoint.
    // Whether the statement could not be prepared there (a value whose type
    // the server cannot tell from its place): it goes to the driver, as
    // every later time.
    ExecResult runLibpq(PGconn* c, const QString& sql, const QByteArray& texto, bool guard, bool& alDriver) {
        alDriver = false;
        const int n = int(values_.size());
        QByteArray clave = texto;
        clave += '\0';
        clave.append(reinterpret_cast<const char*>(types_.data()), qsizetype(size_t(n) * sizeof(Oid)));
        auto pr = preparedLibpq_.constFind(clave);
        QByteArray nuevo;   // the name of a statement prepared in this trip
        if (pr == preparedLibpq_.cend())
            nuevo = "ado_pq" + QByteArray::number(++libpqCounter_);
        if (PQenterPipelineMode(c) != 1) throw libpqFailure(c, nullptr);
        bool enviado = true;
        const auto orden = [&](const char* sqlTexto) {
            enviado = enviado && PQsendQueryParams(c, sqlTexto, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        };
        if (guard) orden("SAVEPOINT ado_stmt");
        if (!nuevo.isEmpty())
            enviado = enviado && PQsendPrepare(c, nuevo.constData(), texto.constData(), n, types_.data()) == 1;
        const QByteArray& nombre = nuevo.isEmpty() ? pr.value() : nuevo;
        enviado = enviado && PQsendQueryPrepared(c, nombre.constData(), n, values_.data(), nullptr, nullptr, 0) == 1;
        if (guard) orden("RELEASE SAVEPOINT ado_stmt");
        enviado = enviado && PQpipelineSync(c) == 1;

        // The results, one per command sent, then the end of the trip.
        const int esperados = (guard ? 2 : 0) + (nuevo.isEmpty() ? 0 : 1) + 1;
        const int principal = (guard ? 1 : 0) + (nuevo.isEmpty() ? 0 : 1);
        std::optional<ProviderFailure> fallo;
        ExecResult res;
        bool perdido = !enviado;
        for (int i = 0; i < esperados && !perdido; ++i) {
            PGresult* r = PQgetResult(c);
            if (!r) {
                perdido = true;
                break;
            }
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_FATAL_ERROR && !fallo) {
                fallo = libpqFailure(c, r);
                alDriver = !nuevo.isEmpty() && i == principal - 1;
            } else if (i == principal && (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)) {
                res.hasColumns = st == PGRES_TUPLES_OK;
                res.anyRow = res.hasColumns && PQntuples(r) > 0;
                const QString head = sql.trimmed().left(7).toLower();
                if (!res.hasColumns && (head.startsWith(QLatin1String("insert")) ||
                                        head.startsWith(QLatin1String("update")) ||
                                        head.startsWith(QLatin1String("delete"))))
                    res.rowsAffected = QByteArray(PQcmdTuples(r)).toLongLong();
            }
            PQclear(r);
            while ((r = PQgetResult(c)) != nullptr) PQclear(r);   // the end of this command's results
        }
        if (!perdido) {
            PGresult* r = PQgetResult(c);
            perdido = !r || PQresultStatus(r) != PGRES_PIPELINE_SYNC;
            PQclear(r);
        }
        if (perdido || PQexitPipelineMode(c) != 1) {
            const ProviderFailure f = libpqFailure(c, nullptr);
            // A link that still answers but cannot leave the pipeline is of no more use.
            throw PQstatus(c) == CONNECTION_OK ? lostLink(QString::fromUtf8(PQerrorMessage(c)), source()) : f;
        }
        if (alDriver) soloDriver_.insert(sql);
        if (fallo) throw *fallo;
        if (!nuevo.isEmpty()) {
            // Past the cache's size the oldest statements are let go on the server too.
            if (preparedLibpq_.size() >= CacheLimit) {
                for (const QByteArray& viejo : std::as_const(preparedLibpq_)) {
                    PGresult* r = PQexec(c, ("DEALLOCATE " + viejo).constData());
                    PQclear(r);
                }
                preparedLibpq_.clear();
            }
            preparedLibpq_.insert(clave, nuevo);
        }
        return res;
    }

    // Sends a deferred statement in pipeline mode, its preparation with it
    // the first time, with a sync of its own; then reads the results of
    // those sent before it, so that one statement at a time is left running
    // while the caller goes on. Raises the first failure found.
    ExecResult adelantaLibpq(PGconn* c, const QString& sql, const QByteArray& texto) {
        const int n = int(values_.size());
        QByteArray clave = texto;
        clave += '\0';
        clave.append(reinterpret_cast<const char*>(types_.data()), qsizetype(size_t(n) * sizeof(Oid)));
        auto pr = preparedLibpq_.constFind(clave);
        if (pr == preparedLibpq_.cend() && preparedLibpq_.size() >= CacheLimit) {
            // Letting old statements go takes a trip of its own: not in the pipeline.
            esperaAdelantadas(true);
            bool alDriver = false;
            return runLibpq(c, sql, texto, false, alDriver);
        }
        if (adelante_.empty()) {
            if (PQenterPipelineMode(c) != 1) throw libpqFailure(c, nullptr);
            conexionAdelante_ = c;
        }
        Adelantada a;
        bool enviado = true;
        QByteArray nombre;
        if (pr == preparedLibpq_.cend()) {
            nombre = "ado_pq" + QByteArray::number(++libpqCounter_);
            enviado = PQsendPrepare(c, nombre.constData(), texto.constData(), n, types_.data()) == 1;
            // Known from now on to the statements that follow it; forgotten again if it fails.
            preparedLibpq_.insert(clave, nombre);
            a.clavePreparada = clave;
            a.sql = sql;
        } else {
            nombre = pr.value();
        }
        enviado = enviado && PQsendQueryPrepared(c, nombre.constData(), n, values_.data(), nullptr, nullptr, 0) == 1;
        enviado = enviado && PQpipelineSync(c) == 1;
        adelante_.push_back(std::move(a));
        if (!enviado) {
            const QString msg = QString::fromUtf8(PQerrorMessage(c));
            adelante_.clear();
            falloAdelante_.reset();
            conexionAdelante_ = nullptr;
            throw lostLink(msg, source());
        }
        while (adelante_.size() > 1) leeAdelantada();
        if (falloAdelante_) esperaAdelantadas(true);
        return ExecResult{};
    }

    // Reads the results of the oldest statement sent ahead, up to its sync;
    // its failure is kept (the first one only) to be raised.
    void leeAdelantada() {
        PGconn* c = conexionAdelante_;
        const Adelantada a = adelante_.front();
        adelante_.pop_front();
        const int esperados = a.clavePreparada.isEmpty() ? 1 : 2;
        for (int i = 0; i < esperados; ++i) {
            PGresult* r = PQgetResult(c);
            if (!r) throw perdidaAdelante();
            const ExecStatusType st = PQresultStatus(r);
            if (i == 0 && esperados == 2 && st != PGRES_COMMAND_OK) {
                preparedLibpq_.remove(a.clavePreparada);
                // Refused on its own (not for an earlier failure): a value whose
                // type the server cannot tell from its place; the driver runs
                // it from now on, as it would have run a statement sent at once.
                if (st == PGRES_FATAL_ERROR && !falloAdelante_) soloDriver_.insert(a.sql);
            }
            if (st == PGRES_FATAL_ERROR && !falloAdelante_) falloAdelante_ = libpqFailure(c, r);
            PQclear(r);
            while ((r = PQgetResult(c)) != nullptr) PQclear(r);
        }
        PGresult* r = PQgetResult(c);
        const bool sync = r && PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (!sync) throw perdidaAdelante();
    }

    // The link broke under the statements sent ahead.
    ProviderFailure perdidaAdelante() {
        const QString msg = QString::fromUtf8(PQerrorMessage(conexionAdelante_));
        adelante_.clear();
        falloAdelante_.reset();
        conexionAdelante_ = nullptr;
        return lostLink(msg, source());
    }

    // Waits for every statement sent ahead and leaves pipeline mode; raises
    // (when `lanza`) the first failure among them, kept otherwise for the
    // next call.
    void esperaAdelantadas(bool lanza) {
        if (!adelante_.empty()) {
            while (!adelante_.empty()) leeAdelantada();
            PGconn* c = conexionAdelante_;
            conexionAdelante_ = nullptr;
            if (PQexitPipelineMode(c) != 1) {
                falloAdelante_.reset();
                throw lostLink(QString::fromUtf8(PQerrorMessage(c)), source());
            }
        }
        if (lanza && falloAdelante_) {
            const ProviderFailure f = *falloAdelante_;
            falloAdelante_.reset();
            throw f;
        }
    }

    ExecResult run(const QString& sql, const std::vector<QVariant>& params, Fetch fetch, Rowset* rows) {
        QSqlQuery local;
        QSqlQuery* q = &local;
        if (params.empty()) {
            local = QSqlQuery(database());
            local.setForwardOnly(true);
            local.setNumericalPrecisionPolicy(QSql::HighPrecision);
            if (!local.exec(sql)) throw failure(local.lastError());
        } else {
            auto it = prepared_.find(sql);
            if (it == prepared_.end()) {
                if (prepared_.size() >= CacheLimit) prepared_.clear();
                QSqlQuery p(database());
                p.setForwardOnly(true);
                p.setNumericalPrecisionPolicy(QSql::HighPrecision);
                if (!p.prepare(sql)) throw failure(p.lastError());
                it = prepared_.insert(sql, p);
            }
            q = &it.value();
            for (size_t i = 0; i < params.size(); ++i) q->bindValue(int(i), params[i]);
            if (!q->exec()) throw failure(q->lastError());
        }
        ExecResult res;
        res.hasColumns = q->isSelect();
        if (!res.hasColumns) {
            res.rowsAffected = q->numRowsAffected();
            const QString head = sql.trimmed().left(7).toLower();
            if (!(head.startsWith(QLatin1String("insert")) || head.startsWith(QLatin1String("update")) ||
                  head.startsWith(QLatin1String("delete"))))
                res.rowsAffected = -1;
            q->finish();
            return res;
        }
        const QSqlRecord rec = q->record();
        const int n = rec.count();
        const bool keep = (fetch == Fetch::All || fetch == Fetch::Lazy) && rows;   // read whole here
        if (keep) {
            rows->columns.assign(size_t(n), {});
            rows->cells.clear();
            rows->arena.clear();
            for (int i = 0; i < n; ++i) {
                const QSqlField f = rec.field(i);
                ColumnInfo& c = rows->columns[size_t(i)];
                c.name = f.name();
                c.baseTable = f.tableName();
                c.baseColumn = c.baseTable.isEmpty() ? QString() : f.name();
                c.declared = kind_ == Target::Kind::PostgreSQL ? postgresDeclared(f) : odbcDeclared(f);
                c.type = typeFromDeclared(c.declared);
            }
        }
        while (q->next()) {
            res.anyRow = true;
            if (fetch == Fetch::Exists) break;
            if (!keep) continue;
            const size_t base = rows->cells.size();
            rows->cells.resize(base + size_t(n));
            for (int i = 0; i < n; ++i) store(*rows, rows->cells[base + size_t(i)], q->value(i));
        }
        if (q->lastError().isValid()) throw failure(q->lastError());
        q->finish();
        if (keep) rows->inferTypes();
        return res;
    }

    TableMeta postgresTable(const QString& name) {
        TableMeta m;
        m.name = name;
        Rowset r;
        execute(QStringLiteral(
                    "SELECT c.relname, c.relkind, a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                    "COALESCE(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false) OR a.attidentity <> '', "
                    "EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary "
                    "AND a.attnum = ANY (i.indkey)), a.attnum, pg_get_expr(d.adbin, d.adrelid) "
                    "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
                    "LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
                    "WHERE lower(c.relname) = lower(?) AND c.relkind IN ('r', 'v', 'p', 'm') "
                    "AND pg_table_is_visible(c.oid) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
                {name}, Fetch::All, &r);
        for (size_t i = 0; i < r.rowCount(); ++i) {
            const Cell* c = r.row(i);
            m.exists = true;
            m.name = r.text(c[0]);
            m.isView = r.text(c[1]) == QLatin1String("v") || r.text(c[1]) == QLatin1String("m");
            TableColumn col;
            col.name = r.text(c[2]);
            col.declared = r.text(c[3]);
            col.nullable = c[4].i == 0;
            col.autoIncrement = c[5].i != 0;
            col.key = c[6].i != 0;
            col.ordinal = int(c[7].i);
            col.defaultValue = r.parameter(c[8]);
            if (col.key) m.key << col.name;
            m.columns.push_back(col);
        }
        if (m.exists) {
            Rowset checks;
            // The checks, and the functions they call: a table's row check
            // holds its columns' lengths in its function's body.
            execute(QStringLiteral("SELECT pg_get_constraintdef(k.oid) FROM pg_constraint k JOIN pg_class c "
                                   "ON c.oid = k.conrelid WHERE c.relname = ? AND pg_table_is_visible(c.oid) "
                                   "AND k.contype = 'c' "
                                   "UNION ALL SELECT p.prosrc FROM pg_constraint k JOIN pg_class c ON c.oid = k.conrelid "
                                   "JOIN pg_depend d ON d.classid = 'pg_constraint'::regclass AND d.objid = k.oid "
                                   "AND d.refclassid = 'pg_proc'::regclass JOIN pg_proc p ON p.oid = d.refobjid "
                                   "WHERE c.relname = ? AND pg_table_is_visible(c.oid) AND k.contype = 'c' "
                                   "AND p.prolang = (SELECT oid FROM pg_language WHERE lanname = 'plpgsql')"),
                    {m.name, m.name}, Fetch::All, &checks);
            QString ddl;
            for (size_t i = 0; i < checks.rowCount(); ++i) ddl += checks.text(checks.row(i)[0]) + QLatin1Char('\n');
            const QHash<QString, int> lengths = declaredLengths(ddl);
            for (TableColumn& col : m.columns) col.type = columnType(col.declared, lengths.value(col.name.toLower()));
        }
        if (m.isView) {
            Rowset base;
            execute(QStringLiteral("SELECT DISTINCT table_name FROM information_schema.view_table_usage "
                                   "WHERE view_name = ?"),
                    {m.name}, Fetch::All, &base);
            for (size_t b = 0; b < base.rowCount(); ++b) {
                const TableMeta t = postgresTable(base.text(base.row(b)[0]));
                // A view column named and typed as a column of one of its tables reads as that column.
                for (TableColumn& c : m.columns)
                    for (const TableColumn& bc : t.columns)
                        if (bc.name == c.name && bc.declared == c.declared) {
                            c.type = bc.type;
                            if (base.rowCount() == 1) c.autoIncrement = bc.autoIncrement;
                        }
                // A view over one table is written through to that table's key.
                if (base.rowCount() == 1) {
                    bool all = !t.key.isEmpty();
                    for (const QString& k : t.key) {
                        bool found = false;
                        for (TableColumn& c : m.columns)
                            if (c.name.compare(k, Qt::CaseInsensitive) == 0) c.key = found = true;
                        all = all && found;
                    }
                    if (all) m.key = t.key;
                }
            }
        }
        return m;
    }

    TableMeta odbcTable(const QString& name) {
        TableMeta m;
        m.name = name;
        const QSqlDatabase db = database();
        const QSqlRecord rec = db.record(name);
        if (rec.isEmpty()) return m;
        m.exists = true;
        const QSqlIndex pk = db.primaryIndex(name);
        for (int i = 0; i < pk.count(); ++i) m.key << pk.fieldName(i);
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            TableColumn c;
            c.name = f.name();
            c.declared = odbcDeclared(f);
            c.type = typeFromDeclared(c.declared);
            c.nullable = f.requiredStatus() != QSqlField::Required;
            c.autoIncrement = f.isAutoValue();
            c.key = m.key.contains(c.name, Qt::CaseInsensitive);
            c.ordinal = i + 1;
            c.defaultValue = f.defaultValue();
            m.columns.push_back(c);
        }
        return m;
    }

    Target::Kind kind_;
    QString name_;
    bool inTxn_ = false;
    QHash<QString, QSqlQuery> prepared_;
    QHash<QString, QByteArray> numbered_;   // texts with their marks numbered for libpq
    QHash<QByteArray, QByteArray> preparedLibpq_;   // text and value types: the statement's name
    QSet<QString> soloDriver_;                      // texts the server would not prepare with typed values
    int libpqCounter_ = 0;
    struct Adelantada {
        QByteArray clavePreparada;   // prepared in its own trip: the cache's key
        QString sql;                 // and its text
    };
    std::deque<Adelantada> adelante_;   // deferred statements whose results are still to read
    PGconn* conexionAdelante_ = nullptr;
    std::optional<ProviderFailure> falloAdelante_;
    std::vector<QByteArray> texts_;         // the values of the statement libpq runs
    std::vector<Oid> types_;
    std::vector<const char*> values_;
};

} // namespace

std::unique_ptr<Backend> makeQtBackend(Target::Kind kind) { return std::make_unique<QtBackend>(kind); }

} // namespace ado::detail
