/*
 * Builds a fresh database for each test and opens the program's main database object on it. SetUp
 * calls crea, which sets the engine, creates the database, fills it over a connection of its own
 * and closes that; only then does bd_.abre() open it for the test. When crea fails it leaves the
 * reason in bd_.why, and SetUp turns that into a skip or a failure. The row data follow from the
 * key alone, so tests can work out expected pages, dates and amounts.
 */
#pragma once
// The sample company (suite schema, 300 articles) in a fresh database on
// SQLite or the test PostgreSQL server, plus a small table GRILLA whose keys
// have gaps, and the main database object open on it as an administrator.
#include "app/settings_fixture.h"
#include "db/quoting.h"
#include "grid/qvdbgrid.h"
#include "schema/schema.h"
#include "support/helpers.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace grillatest {

// Keys 1..60 without the multiples of 4: 45 rows.
inline std::vector<int> clavesGrilla() {
    std::vector<int> v;
    for (int i = 1; i <= 60; ++i)
        if (i % 4 != 0)
            v.push_back(i);
    return v;
}

// Pairs that a careless LIKE would confuse: 50% off with 50 off, and a_b with axb. O'Hara tests
// the quoting. ID 8 is passed over because multiples of 4 have no row.
inline QString nombreDe(int id) {
    switch (id) {
    case 5:
        return QStringLiteral("O'Hara");
    case 6:
        return QStringLiteral("50% off");
    case 7:
        return QStringLiteral("50 off");
    case 9:
        return QStringLiteral("a_b");
    case 10:
        return QStringLiteral("axb");
    default:
        return QStringLiteral("Nombre %1").arg(id);
    }
}

class ConGrilla : public ::testing::TestWithParam<sql::Engine> {
protected:
    void SetUp() override {
        if (!crea(GetParam(), settingstest::nombreUnico("grid"))) {
            // An empty pg_ means that no server was found, which only skips the test. Once there
            // is a server, a later error is a real failure.
            if (GetParam() == sql::Engine::PostgreSQL && !pg_)
                GTEST_SKIP() << "PostgreSQL no disponible: " << bd_.why.toStdString();
            FAIL() << bd_.why.toStdString();
        }
        ASSERT_TRUE(bd_.abre()) << "no abrió";
    }

    bool crea(sql::Engine engine, const QString& nombre) {
        ado::EngineSettings s;
        if (engine == sql::Engine::SQLite) {
            s.dataFolder = bd_.carpeta() + QStringLiteral("/datos");
            ado::setEngineSettings(s);
            bd_.servidor = QStringLiteral("local");
            // SQLite has no accounts, so the unique database name serves as user and password too,
            // and the TA_USUARIOS row below is written for it.
            bd_.usuario = bd_.password = nombre;
            ado::createSqliteDatabase(nombre);
        } else {
            pg_ = testsupport::postgres(&bd_.why);
            if (!pg_)
                return false;
            if (!testsupport::createFreshDatabase(*pg_, nombre, &bd_.why))
                return false;
            s.engine = sql::Engine::PostgreSQL;
            s.postgresPort = pg_->port;
            ado::setEngineSettings(s);
            bd_.servidor = pg_->host;
            bd_.usuario = pg_->user;
            bd_.password = pg_->password;
        }
        bd_.base = nombre;
        const bool lite = engine == sql::Engine::SQLite;
        try {
            ado::Connection cn;
            cn.Open(bd_.texto(nombre));
            {
                // The inner block ends the Qt handle and its query before cn.Close(), so neither
                // outlives the open connection.
                QSqlDatabase qdb = cn.database();
                if (!schema::createSample(qdb, engine, &bd_.why))
                    return false;
                QSqlQuery q(qdb);
                const QString ddl =
                    lite ? QStringLiteral("CREATE TABLE GRILLA (ID INTEGER PRIMARY KEY, CODIGO TEXT COLLATE ci_as, "
                                          "NOMBRE TEXT COLLATE ci_as, FECHA datetime, IMPORTE numeric(12,2))")
                         : QStringLiteral("CREATE TABLE GRILLA (ID integer PRIMARY KEY, CODIGO varchar(10) COLLATE ci_as, "
                                          "NOMBRE varchar(40) COLLATE ci_as, FECHA timestamp, IMPORTE numeric(12,2))");
                // A Qt query reports an error through its return value, so it is checked here,
                // while errors from cn arrive as VbError in the catch below.
                if (!q.exec(ddl)) {
                    bd_.why = q.lastError().text();
                    return false;
                }
            }
            cn.Execute(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, ADMINISTRADOR) VALUES ('%1', 'VEXA', 1)")
                           .arg(bd_.usuario));
            cn.BeginTrans();
            for (int id : clavesGrilla()) {
                // For ID 5 this gives '00005', O'Hara, 2026-01-06 and 7.50. SQLValue supplies the
                // name's quotes, so %3 has none. The day stays within 1 to 28 and repeats: IDs 1,
                // 29 and 57 all fall on the 2nd.
                cn.Execute(QStringLiteral("INSERT INTO GRILLA (ID, CODIGO, NOMBRE, FECHA, IMPORTE) VALUES (%1, '%2', %3, "
                                          "{d '2026-01-%4'}, %5)")
                               .arg(id)
                               .arg(id, 5, 10, QLatin1Char('0'))
                               .arg(db::SQLValue(vb::Value(nombreDe(id))))
                               .arg(1 + id % 28, 2, 10, QLatin1Char('0'))
                               .arg(QString::number(id * 1.5, 'f', 2)));
            }
            cn.CommitTrans();
            cn.Close();
        } catch (const core::VbError& e) {
            bd_.why = e.description();
            return false;
        }
        return true;
    }

    // The first column's texts (after the row numbers) of the data rows.
    static QStringList columna(const ctl::FlexGrid& g, int col, int hasta = -1) {
        // Takes the column asked for, from row 1 on, as row 0 holds the titles. The row hasta is
        // not included: 3 gives rows 1 and 2, and a negative value means all rows.
        QStringList l;
        const int fin = hasta < 0 ? g.Rows() : hasta;
        for (int r = 1; r < fin; ++r)
            l << g.TextMatrix(r, col).trimmed();
        return l;
    }
    static QStringList ids(std::initializer_list<int> v) {
        QStringList l;
        for (int i : v)
            l << QString::number(i);
        return l;
    }

    testsupport::ScriptedUi ui_;
    settingstest::BaseDePrueba bd_;
    std::optional<testsupport::PgServer> pg_;
};

// Becomes the suffix of the test's name, where googletest accepts only letters, digits and
// underscores.
inline std::string motor(const ::testing::TestParamInfo<sql::Engine>& i) {
    return i.param == sql::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

} // namespace grillatest

#define GRILLA_EN_MOTORES(Suite)                                                                                  \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL), \
                             grillatest::motor)
