/*
 * Gives each engine test a freshly built database, an open connection to it and helpers for errors
 * and single values. A suite derives from the fixture and is instantiated once per engine; SetUp
 * points the engine settings at the database, fills in the login fields, opens the connection and
 * creates the schema. The connection text is rebuilt from those fields on demand, so a test can
 * reopen the connection or open more against the same data. The seeded rows are shared
 * expectations: tests rely on their counts and amounts.
 */
#pragma once
// A small stock schema, created in the test's own database on SQLite (a
// temporary data folder) or on the test PostgreSQL server, and connections
// opened with the SQL Server text the program builds.
#include "platform/ado/command.h"
#include "platform/ado/connection.h"
#include "platform/ado/connection_text.h"
#include "platform/ado/engine_settings.h"
#include "support/pg_server.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace adotest {

// Runs `f`, expecting it to raise `number`; returns the error for more checks.
inline core::VbError expectError(long number, const std::function<void()>& f) {
    try {
        f();
    } catch (const core::VbError& e) {
        // A wrong number is a non-fatal failure, so the error still goes back to the caller for
        // its other checks.
        EXPECT_EQ(e.number(), number) << e.description().toStdString();
        return e;
    }
    ADD_FAILURE() << "no error raised, expected " << number;
    // Placeholder that lets the caller carry on after the failure recorded above.
    return core::VbError(0, {});
}

// Quoted as the database object quotes typed values.
inline QString quoted(const QString& v) {
    if (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('"')) && !v.contains(QLatin1Char('\'')))
        return v;
    // Inner double quotes are doubled: a;b"c becomes "a;b""c". The copy is needed because replace
    // changes the string in place.
    return QLatin1Char('"') + QString(v).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

class AdoFixture : public ::testing::TestWithParam<sql::Engine> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        if (GetParam() == sql::Engine::SQLite) {
            ado::EngineSettings s;
            s.dataFolder = dir_.path();
            // Set before the database is created, since createSqliteDatabase receives only a name
            // and takes the folder from the settings.
            ado::setEngineSettings(s);
            database_ = QStringLiteral("empresa");
            ado::createSqliteDatabase(database_);
            server_ = QStringLiteral("srv");
            user_ = password_ = database_;
        } else {
            auto pg = testsupport::postgres(&why_);
            // The skip returns from SetUp before the connection opens; TearDown still runs.
            if (!pg) GTEST_SKIP() << "PostgreSQL no disponible: " << why_.toStdString();
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            // One database per test, so test programs may run side by side.
            const QString name = QString::fromLatin1(info->name()).toLower();
            // The name is cut to 30 characters, and the hash of the whole name keeps apart tests
            // that share that beginning. At most 4 + 30 + 1 + 16 = 51 characters, within
            // PostgreSQL's usual 63-byte limit for names.
            database_ = QStringLiteral("ado_%1_%2").arg(name.left(30)).arg(qHash(name), 0, 16);
            // Also replaces the slash that parameterized test names carry, as in
            // opencloseandstate/postgresql.
            database_.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
            ASSERT_TRUE(testsupport::createFreshDatabase(*pg, database_, &why_)) << why_.toStdString();
            ado::EngineSettings s;
            s.engine = sql::Engine::PostgreSQL;
            // The port goes through the settings because text() names only the host.
            s.postgresPort = pg->port;
            ado::setEngineSettings(s);
            server_ = pg->host;
            user_ = pg->user;
            password_ = pg->password;
        }
        cn_.Open(text());
        createSchema(cn_);
    }

    void TearDown() override {
        // Close raises an error on a closed connection, and a test may have closed it or been
        // skipped.
        for (ado::Connection* c : {&cn_})
            if (c->State() == ado::adStateOpen) c->Close();
    }

    bool sqlite() const { return GetParam() == sql::Engine::SQLite; }

    QString text() const {
        // The four values go in one arg call, so a password containing something like %1 is not
        // substituted again.
        return QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =%2;UId=%3;Pwd=%4;Connect Timeout=5;")
            .arg(server_, database_, user_, quoted(password_));
    }

    // Fixture DDL in the engine's own dialect; the data through the program's dialect.
    void createSchema(ado::Connection& cn) {
        const bool lite = sqlite();
        // SQLite does not enforce the length in varchar(30), so a CHECK does it there.
        cn.Execute(lite ? QStringLiteral("CREATE TABLE deposito (codigo varchar(4) PRIMARY KEY, "
                                         "nombre varchar(30) NOT NULL CHECK (length(nombre) <= 30))")
                        : QStringLiteral("CREATE TABLE deposito (codigo varchar(4) PRIMARY KEY, nombre varchar(30) NOT NULL)"));
        cn.Execute(lite ? QStringLiteral(
                              "CREATE TABLE articulo (id INTEGER PRIMARY KEY, codigo varchar(10) NOT NULL UNIQUE "
                              "CHECK (length(codigo) <= 10), descripcion varchar(20) CHECK (length(descripcion) <= 20), "
                              "deposito varchar(4) REFERENCES deposito (codigo), costo numeric(19,4), cantidad int, "
                              "peso numeric(18,4), alta datetime, activo bit)")
                        : QStringLiteral(
                              "CREATE TABLE articulo (id serial PRIMARY KEY, codigo varchar(10) NOT NULL UNIQUE, "
                              "descripcion varchar(20), deposito varchar(4) REFERENCES deposito (codigo), "
                              "costo numeric(19,4), cantidad int, peso numeric(18,4), alta timestamp, activo boolean)"));
        cn.Execute(QStringLiteral("CREATE VIEW v_articulo AS SELECT * FROM articulo"));
        // Depots go in before the articles that reference them.
        cn.Execute(QStringLiteral("INSERT INTO deposito (codigo, nombre) VALUES ('0001', 'Central')"));
        cn.Execute(QStringLiteral("INSERT INTO deposito (codigo, nombre) VALUES ('0002', 'Sucursal')"));
        // PostgreSQL does not take the integer 1 as a boolean.
        const QString t = lite ? QStringLiteral("1") : QStringLiteral("true");
        cn.Execute(QStringLiteral("INSERT INTO articulo (codigo, descripcion, deposito, costo, cantidad, peso, alta, activo) "
                                  "VALUES ('A1', 'Tornillo', '0001', 12.5, 10, 1.25, '2024-03-05 10:30:00', %1)")
                       .arg(t));
        cn.Execute(QStringLiteral("INSERT INTO articulo (codigo, descripcion, deposito, costo, cantidad, peso, alta, activo) "
                                  "VALUES ('A2', 'Tuerca', '0001', 0.1234, 20, NULL, '2024-03-06 00:00:00', %1)")
                       .arg(t));
        // Leaves peso, alta and activo NULL.
        cn.Execute(QStringLiteral("INSERT INTO articulo (codigo, descripcion, deposito, costo, cantidad) "
                                  "VALUES ('B1', 'Arandela', '0002', 3, 5)"));
    }

    // A scalar read back through the connection.
    vb::Value scalar(const QString& sql) {
        ado::Recordset rs = cn_.Execute(sql);
        // A missing row, a statement without rows and a stored NULL all come back as null.
        if (rs.State() != ado::adStateOpen || rs.Eof()) return vb::Value::null();
        return rs.Fields(0).Value();
    }

    QTemporaryDir dir_;
    QString why_;
    QString database_, server_, user_, password_;
    // Declared last, so it is destroyed before dir_ removes the data folder.
    ado::Connection cn_;
};

inline std::string engineName(const ::testing::TestParamInfo<sql::Engine>& i) {
    return i.param == sql::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

} // namespace adotest

#define ADO_ON_ENGINES(Suite)                                                                             \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL), \
                             adotest::engineName)
