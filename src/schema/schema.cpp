/*
 * Brings a database up to what the catalogue describes, adding only what it lacks. createObjects
 * does the work for the public entry points: it prepares the connection, has inspect read the
 * existing names into an Existing, then handles tables, columns, indexes and length checks before
 * the views. The statements come from ddl and run through Run, which keeps the text of a failure
 * for the message. The order matters, because views are made again when a table changed and their
 * fingerprints are read from AUX_ESQUEMA once the tables are done. script only lists statements
 * and runs none.
 */
#include "schema/schema.h"

#include "platform/sql/semantics.h"
#include "platform/sql/translator.h"
#include "schema/catalogue.h"
#include "schema/ddl.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace schema {

using sql::Engine;

namespace {

// What the database already holds, names in lower case.
struct Existing {
    // A catalogue name found in the other kind's set is skipped, so tables and views must be kept
    // apart here.
    QSet<QString> tables;
    QSet<QString> views;
    QSet<QString> indexes;
    QHash<QString, QSet<QString>> columns;  // table -> columns
    // PostgreSQL's length checks: a table's checks of one column each (as an
    // older program made them), the tables with their row check, and the
    // row checks' function bodies by function name.
    QHash<QString, QStringList> columnFits;
    // Keyed by the lower-case table name, while rowFitsBodies keeps function names exactly as the
    // server returned them.
    QSet<QString> rowFits;
    QHash<QString, QString> rowFitsBodies;
};

// The result is false in every case, so callers can report and leave in one return statement. A
// null why drops the text.
bool fail(QString* why, const QString& text) {
    if (why)
        *why = text;
    return false;
}

QString errorText(const QSqlError& e) {
    const QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("error desconocido") : t;
}

// Appends to rows and never clears it. inspect relies on that to gather tables and indexes from
// two queries in one list, and has to clear the list itself before it reads something of another
// shape. A NULL value arrives as an empty string.
bool select(QSqlDatabase& db, const QString& sqlText, QList<QStringList>& rows, int cols, QString* why) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sqlText))
        return fail(why, QStringLiteral("No se pudo leer el esquema de la base de datos: %1").arg(errorText(q.lastError())));
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < cols; ++i)
            r << q.value(i).toString();
        rows << r;
    }
    return true;
}

// Fills ex with lower-case names so that later lookups ignore how each engine spells them. On
// failure ex may be half filled, so the caller must not use it.
bool inspect(QSqlDatabase& db, Engine engine, const Catalogue& cat, Existing& ex, QString* why) {
    QList<QStringList> rows;
    switch (engine) {
    case Engine::SQLite:
        // sqlite_master already gives the kind and the name in one row. The other engines' queries
        // are written to yield the same two columns, so one loop below serves all three.
        if (!select(db, QStringLiteral("SELECT type, name FROM sqlite_master"), rows, 2, why))
            return false;
        break;
    case Engine::PostgreSQL:
        if (!select(db,
                    QStringLiteral("SELECT CASE table_type WHEN 'VIEW' THEN 'view' ELSE 'table' END, table_name "
                                   "FROM information_schema.tables WHERE table_schema = current_schema()"),
                    rows, 2, why)
            || !select(db, QStringLiteral("SELECT 'index', indexname FROM pg_indexes WHERE schemaname = current_schema()"),
                       rows, 2, why))
            return false;
        break;
    case Engine::SqlServer:
        if (!select(db,
                    QStringLiteral("SELECT CASE TABLE_TYPE WHEN 'VIEW' THEN 'view' ELSE 'table' END, TABLE_NAME "
                                   "FROM INFORMATION_SCHEMA.TABLES"),
                    rows, 2, why)
            || !select(db, QStringLiteral("SELECT 'index', name FROM sys.indexes WHERE name IS NOT NULL"), rows, 2, why))
            return false;
        break;
    }
    // Kinds other than these three, such as SQLite's triggers, are passed over.
    for (const QStringList& r : rows) {
        const QString kind = r[0].toLower();
        const QString n = r[1].toLower();
        if (kind == QLatin1String("table"))
            ex.tables.insert(n);
        else if (kind == QLatin1String("view"))
            ex.views.insert(n);
        else if (kind == QLatin1String("index"))
            ex.indexes.insert(n);
    }

    rows.clear();
    if (engine == Engine::SQLite) {
        // SQLite reports columns one table at a time, so only catalogue tables that exist are
        // asked for. Field 1 of each table_info row is the column's name.
        for (const Table& t : cat.tables) {
            if (!ex.tables.contains(t.name.toLower()))
                continue;
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(ddl::name(t.name, engine))))
                return fail(why, QStringLiteral("No se pudo leer el esquema de la base de datos: %1").arg(errorText(q.lastError())));
            while (q.next())
                ex.columns[t.name.toLower()].insert(q.value(1).toString().toLower());
        }
        return true;
    }
    if (engine == Engine::PostgreSQL) {
        const QString here = QStringLiteral("(SELECT oid FROM pg_namespace WHERE nspname = current_schema())");
        if (!select(db,
                    QStringLiteral("SELECT c.relname, k.conname, pg_get_constraintdef(k.oid) FROM pg_constraint k "
                                   "JOIN pg_class c ON c.oid = k.conrelid WHERE k.contype = 'c' AND c.relnamespace = ")
                        + here,
                    rows, 3, why))
            return false;
        // A check whose definition begins with a direct call of the fits function counts as an
        // older one-column check and keeps its own name for removal. The row check is recognised
        // by its constraint name instead.
        for (const QStringList& r : rows) {
            const QString table = r[0].toLower();
            if (r[2].startsWith(QStringLiteral("CHECK (%1(").arg(QLatin1StringView(sql::detail::kFits))))
                ex.columnFits[table] << r[1];
            else if (r[1] == sql::rowFitsConstraint(table))
                ex.rowFits.insert(table);
        }
        rows.clear();
        // The backslash makes the underscore literal in LIKE, where it would otherwise stand for
        // any one character. The percent sign after it then matches the rest of the function's
        // name.
        if (!select(db,
                    QStringLiteral("SELECT proname, prosrc FROM pg_proc WHERE proname LIKE '%1\\_%' AND pronamespace = ")
                            .arg(QLatin1StringView(sql::detail::kFits))
                        + here,
                    rows, 2, why))
            return false;
        for (const QStringList& r : rows)
            ex.rowFitsBodies.insert(r[0], r[1]);
        rows.clear();
    }
    const QString columnsSql = engine == Engine::PostgreSQL
        ? QStringLiteral("SELECT table_name, column_name FROM information_schema.columns WHERE table_schema = current_schema()")
        : QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS");
    if (!select(db, columnsSql, rows, 2, why))
        return false;
    for (const QStringList& r : rows)
        ex.columns[r[0].toLower()].insert(r[1].toLower());
    return true;
}

// Gives 40 hexadecimal digits for the statement's text. Any difference in the text counts as a
// change, even one in spacing alone.
QString fingerprint(const QString& ddlText) {
    return QString::fromLatin1(QCryptographicHash::hash(ddlText.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Runs statements on the borrowed connection and remembers the last failure together with its
// statement. A success does not clear error_, so it means something only right after exec returned
// false.
class Run {
public:
    explicit Run(QSqlDatabase& db) : db_(db) {}

    bool exec(const QString& statement) {
        QSqlQuery q(db_);
        if (!q.exec(statement)) {
            error_ = QStringLiteral("%1\n%2").arg(errorText(q.lastError()), statement);
            return false;
        }
        return true;
    }

    const QString& error() const { return error_; }

private:
    QSqlDatabase& db_;
    QString error_;
};

// With `ownTransaction` false the caller holds the transaction: nothing is
// committed here, and a failure rolls the caller's whole transaction back.
bool createObjects(QSqlDatabase& db, Engine engine, const Catalogue& cat, bool withViews, QString* why,
                   bool ownTransaction = true) {
    // Both checks come before the transaction is opened, so they return without a rollback.
    if (!db.isOpen())
        return fail(why, QStringLiteral("La base de datos no está abierta."));
    QString semWhy;
    if (!sql::installSemantics(db, engine, &semWhy))
        return fail(why, QStringLiteral("No se pudo preparar la conexión: %1").arg(semWhy));

    if (ownTransaction && !db.transaction())
        return fail(why, QStringLiteral("No se pudo iniciar la transacción: %1").arg(errorText(db.lastError())));
    // run must outlive the lambda, which holds it by reference. Its error text is a stored copy,
    // so the rollback that comes first cannot overwrite it.
    Run run(db);
    auto abort = [&](const QString& what) {
        db.rollback();
        return fail(why, QStringLiteral("No se pudo preparar la base de datos (%1): %2").arg(what, run.error()));
    };
    // Workstations that start together on a new server database take turns.
    if (engine == Engine::PostgreSQL && !run.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7263541002)")))
        return abort(QStringLiteral("bloqueo"));

    // These statements run on every call, not just for an empty database, so each one has to bear
    // being repeated.
    for (const QString& s : ddl::prologue(engine))
        if (!run.exec(s))
            return abort(QStringLiteral("tipos"));

    // Read only once the lock is held. A workstation that had to wait must see the tables the
    // first one committed, or it would try to create them again.
    Existing ex;
    if (!inspect(db, engine, cat, ex, why)) {
        db.rollback();
        return false;
    }

    bool tablesChanged = false;
    for (const Table& t : cat.tables) {
        const QString key = t.name.toLower();
        if (ex.views.contains(key))
            continue;  // the suite keeps it as a view of its own
        // A new table skips the column, index and length check steps below, so everything it needs
        // has to be in the statements of ddl::createTable.
        if (!ex.tables.contains(key)) {
            for (const QString& s : ddl::createTable(t, engine))
                if (!run.exec(s))
                    return abort(t.name);
            tablesChanged = true;
            continue;
        }
        // The set is the state before this run. A table without an entry gives an empty set.
        const QSet<QString>& have = ex.columns.value(key);
        for (const Column& c : t.columns) {
            if (have.contains(c.name.toLower()))
                continue;
            for (const QString& s : ddl::addColumnStatements(t, c, engine))
                if (!run.exec(s))
                    return abort(t.name + QLatin1Char('.') + c.name);
            // Added columns also force the views to be made again, even when no view's own text
            // changed.
            tablesChanged = true;
        }
        // A key an earlier version kept goes before the current ones are
        // made: it may refuse rows they allow.
        for (const QString& retired : t.retiredIndexes) {
            if (ex.indexes.contains(retired.toLower()) && !run.exec(ddl::dropIndex(t, retired, engine)))
                return abort(retired);
        }
        // Indexes are matched by name alone, so a changed definition under an old name goes
        // unnoticed. A changed key needs a new name, with the old one listed in retiredIndexes.
        for (const Index& ix : t.indexes) {
            if (ex.indexes.contains(ix.name.toLower()))
                continue;
            if (!run.exec(ddl::createIndex(t, ix, engine)))
                return abort(ix.name);
        }
        // The row length check, current with the table's columns; the checks
        // of one column each an older program made give way to it.
        const QList<sql::BoundedText> bounded = ddl::boundedText(t, engine);
        if (!bounded.isEmpty()) {
            const QString table = ddl::name(t.name, engine);
            // The function is replaced only when its stored body does not cover the present
            // columns. A function that does not exist gives an empty body here. It is defined
            // before the constraint is added below.
            if (!sql::rowFitsCovers(ex.rowFitsBodies.value(sql::rowFitsFunction(table)), bounded)
                && !run.exec(sql::rowFitsFunctionDefinition(table, bounded)))
                return abort(t.name);
            // The constraint is added when the table has none, or when old one-column checks
            // remain to be replaced. With no old checks and the row check in place, nothing runs.
            const QStringList old = ex.columnFits.value(key);
            if ((!old.isEmpty() || !ex.rowFits.contains(key)) && !run.exec(sql::rowFitsAddConstraint(table, old)))
                return abort(t.name);
        }
    }

    // The settings database is handled without views, so it never gets as far as reading
    // AUX_ESQUEMA.
    if (withViews && !cat.views.empty()) {
        // The catalogue's own views, and whether each one is current.
        std::vector<const View*> ours;
        // A view whose name is taken by a table is left out of dropping, creating and
        // fingerprinting alike.
        for (const View& v : cat.views)
            if (!ex.tables.contains(v.name.toLower()))
                ours.push_back(&v);

        QHash<QString, QString> stored;
        {
            // The inner scope ends this query before any view is dropped, so no open result is
            // left on the connection.
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT OBJETO, HUELLA FROM AUX_ESQUEMA")))
                return abort(QStringLiteral("AUX_ESQUEMA"));
            while (q.next())
                stored.insert(q.value(0).toString().trimmed().toLower(), q.value(1).toString().trimmed());
        }
        bool stale = tablesChanged;
        // One missing or changed view is enough to rebuild them all. A view without a stored
        // fingerprint gives an empty string, which never equals 40 digits, so it counts as
        // changed.
        for (const View* v : ours) {
            const QString k = v->name.toLower();
            if (!ex.views.contains(k) || stored.value(k) != fingerprint(ddl::createView(*v, cat, engine)))
                stale = true;
        }
        if (stale) {
            // Views depend on one another: drop them all, newest first, and
            // create them again in the catalogue's order.
            for (auto it = ours.rbegin(); it != ours.rend(); ++it)
                if (ex.views.contains((*it)->name.toLower()) && !run.exec(ddl::dropView(**it, engine)))
                    return abort((*it)->name);
            // The fingerprint is taken from the very text that was executed, and the check above
            // builds its text by the same call. An unchanged catalogue therefore compares equal on
            // the next run.
            for (const View* v : ours) {
                const QString text = ddl::createView(*v, cat, engine);
                if (!run.exec(text))
                    return abort(v->name);
                // Deleting first and then inserting leaves one row per view whether or not it had
                // one, in SQL that all three engines accept.
                QSqlQuery del(db);
                del.prepare(QStringLiteral("DELETE FROM AUX_ESQUEMA WHERE OBJETO = ?"));
                del.addBindValue(v->name);
                QSqlQuery ins(db);
                ins.prepare(QStringLiteral("INSERT INTO AUX_ESQUEMA (OBJETO, HUELLA) VALUES (?, ?)"));
                ins.addBindValue(v->name);
                ins.addBindValue(fingerprint(text));
                // The insert is not tried after a failed delete, so the delete's error, when there
                // is one, is the one to report.
                if (!del.exec() || !ins.exec()) {
                    db.rollback();
                    return fail(why, QStringLiteral("No se pudo preparar la base de datos (AUX_ESQUEMA): %1")
                                         .arg(errorText(del.lastError().isValid() ? del.lastError() : ins.lastError())));
                }
            }
        }
    }

    if (ownTransaction && !db.commit()) {
        // The text is taken before the rollback, which may replace the connection's last error.
        const QString e = errorText(db.lastError());
        db.rollback();
        return fail(why, QStringLiteral("No se pudo confirmar la creación del esquema: %1").arg(e));
    }
    return true;
}

} // namespace

namespace detail {
// The caller commits. After false its transaction has in most cases been rolled back already, so
// it must not go on with its own work.
bool createInTransaction(QSqlDatabase& db, Engine engine, QString* why) {
    return createObjects(db, engine, catalogue(), true, why, false);
}
} // namespace detail

bool create(QSqlDatabase& db, Engine engine, QString* why) {
    return createObjects(db, engine, catalogue(), true, why);
}

// Builds a catalogue holding a copy of the one table. The pointer is used unchecked, so
// TA_CONFIGURACION has to stay in the main catalogue.
bool createSettings(QSqlDatabase& db, Engine engine, QString* why) {
    Catalogue settings;
    settings.tables.push_back(*catalogue().table(QStringLiteral("TA_CONFIGURACION")));
    return createObjects(db, engine, settings, false, why);
}

// Lists no fingerprints, so a later create() on a database built from these statements finds none
// and makes the views again once.
QStringList script(Engine engine) {
    const Catalogue& cat = catalogue();
    QStringList out = ddl::prologue(engine);
    for (const Table& t : cat.tables)
        out << ddl::createTable(t, engine);
    for (const View& v : cat.views)
        out << ddl::createView(v, cat, engine);
    return out;
}

} // namespace schema
