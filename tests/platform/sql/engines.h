#pragma once
// A database of each engine for the tests that run translated statements:
// SQLite in memory, and a fresh PostgreSQL database (skipped without a server).
#include "platform/sql/dialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <gtest/gtest.h>

namespace sqltest {

// A PostgreSQL database name of its own for the running test, so that test
// cases run side by side (ctest -j) do not drop each other's database.
QString databaseForThisTest(const char* prefix);

class EngineDb {
public:
    EngineDb() = default;
    EngineDb(const EngineDb&) = delete;
    EngineDb& operator=(const EngineDb&) = delete;
    ~EngineDb();

    // SQLite in memory, with the semantics installed.
    bool openSqlite(QString* why);
    // A fresh PostgreSQL database named `name` on the test server.
    bool openPostgres(const QString& host, int port, const QString& user, const QString& password,
                      const QString& name, QString* why);

    sql::Engine engine() const { return engine_; }
    QSqlDatabase& db() { return db_; }

    // Plain SQL in the engine's own dialect; false with the error in *err.
    bool exec(const QString& sql, QString* err = nullptr);
    // T-SQL through the translation; the rows as lists of values, or the error.
    // Procedure units are not run here.
    bool run(const QString& tsql, std::vector<QVariantList>* rows, QString* err = nullptr);
    // The single value of the first row (invalid on error, with a test failure).
    QVariant value(const QString& tsql);

private:
    sql::Engine engine_ = sql::Engine::SQLite;
    QString connection_;
    QSqlDatabase db_;
};

} // namespace sqltest
