/*
 * Gives the SQL tests a database of either engine and runs T-SQL on it through the translator. One
 * of the open functions must succeed first; it also picks the engine that translation is made for.
 * Failures come back as false with a text, except in value, which turns them into test failures.
 */
#include "engines.h"

#include "platform/sql/semantics.h"

#include <QRegularExpression>
#include <QUuid>

namespace sqltest {

// Must be called from a running test, whose suite and name are hashed to keep the result short.
// Characters other than letters, digits and underscores become underscores: a prefix "my-db"
// starts the name with "my_db_".
QString databaseForThisTest(const char* prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString full = QString::fromLatin1(info->test_suite_name()) + u'.' + QString::fromLatin1(info->name());
    QString name = QStringLiteral("%1_%2").arg(QString::fromLatin1(prefix)).arg(qHash(full), 0, 16);
    return name.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
}

EngineDb::~EngineDb() {
    if (connection_.isEmpty())
        return;
    db_.close();
    // The handle is dropped before removeDatabase, since Qt warns that a connection is still in
    // use while a QSqlDatabase refers to it.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
}

bool EngineDb::openSqlite(QString* why) {
    engine_ = sql::Engine::SQLite;
    // A unique name keeps several databases open side by side; addDatabase replaces a connection
    // of the same name. It is stored before opening, so the destructor also cleans up after a
    // failure.
    connection_ = QStringLiteral("sqltest-") + QUuid::createUuid().toString(QUuid::Id128);
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db_.setDatabaseName(QStringLiteral(":memory:"));
    if (!db_.open()) {
        *why = db_.lastError().text();
        return false;
    }
    return sql::installSemantics(db_, engine_, why);
}

// Connects to the named database and does not create it.
bool EngineDb::openPostgres(const QString& host, int port, const QString& user, const QString& password,
                            const QString& name, QString* why) {
    engine_ = sql::Engine::PostgreSQL;
    connection_ = QStringLiteral("sqltest-") + QUuid::createUuid().toString(QUuid::Id128);
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_);
    db_.setHostName(host);
    db_.setPort(port);
    db_.setUserName(user);
    db_.setPassword(password);
    db_.setDatabaseName(name);
    if (!db_.open()) {
        *why = db_.lastError().text();
        return false;
    }
    return sql::installSemantics(db_, engine_, why);
}

bool EngineDb::exec(const QString& sql, QString* err) {
    QSqlQuery q(db_);
    if (q.exec(sql))
        return true;
    if (err)
        *err = q.lastError().text();
    return false;
}

bool EngineDb::run(const QString& tsql, std::vector<QVariantList>* rows, QString* err) {
    std::vector<sql::Unit> units;
    try {
        units = sql::translate(tsql, engine_);
    } catch (const sql::TranslationError& e) {
        if (err)
            *err = e.description();
        return false;
    }
    // Units run in order, and an error stops the rest without undoing the earlier ones.
    for (const sql::Unit& u : units) {
        if (u.kind != sql::Unit::Kind::Statement) {
            if (err)
                *err = QStringLiteral("unit kind %1 not run here").arg(int(u.kind));
            return false;
        }
        QSqlQuery q(db_);
        if (!q.exec(u.text)) {
            if (err)
                *err = u.text + QStringLiteral(": ") + q.lastError().text();
            return false;
        }
        if (rows && q.isSelect()) {
            // Cleared for each result set, so the caller gets the rows of the last one.
            rows->clear();
            while (q.next()) {
                QVariantList r;
                for (int i = 0; i < q.record().count(); ++i)
                    r << q.value(i);
                rows->push_back(r);
            }
        }
    }
    return true;
}

QVariant EngineDb::value(const QString& tsql) {
    std::vector<QVariantList> rows;
    QString err;
    if (!run(tsql, &rows, &err)) {
        ADD_FAILURE() << tsql.toStdString() << ": " << err.toStdString();
        return {};
    }
    // A query without rows gives an invalid value too, but no test failure.
    return rows.empty() || rows[0].isEmpty() ? QVariant() : rows[0][0];
}

} // namespace sqltest
