/*
 * Gives database tests a fixture that runs once per engine against a database built for the
 * running test. SetUp has crea select the engine, create the database, load the schema and add the
 * connecting user, and only then opens the global database object with the same credentials.
 * TearDown releases the globals and puts the previous engine settings back. Tests can run extra
 * statements through exec, and the macro at the end instantiates a suite for both engines.
 */
#pragma once
// A fresh database of the suite's schema on SQLite or the test PostgreSQL
// server, with the main database object open on it.
#include "db/dbdll.h"
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "platform/companion/globales.h"
#include "schema/schema.h"
#include "support/helpers.h"
#include "support/pg_server.h"
#include "support/scripted_ui.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace lookuptest {

// Needs a running test, whose name it reads. The engine suffix is part of that name, so Foo/SQLite
// with prefix lk gives lkfoo_sqlite and the two engines get different databases. Names that agree
// in their first 50 characters, prefix included, would share one.
inline QString nombreUnico(const char* prefijo) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString n = QString::fromLatin1(prefijo) + QString::fromLatin1(info->name());
    n = n.toLower();
    n.replace(QRegularExpression(QStringLiteral("[^a-z0-9]")), QStringLiteral("_"));
    return n.left(50);
}

class ConBase : public ::testing::TestWithParam<sql::Engine> {
protected:
    void SetUp() override {
        if (!crea(GetParam(), nombreUnico("lk"))) {
            // No server at all skips the test, but a server on which the database could not be
            // built is a failure.
            if (GetParam() == sql::Engine::PostgreSQL && !pg_)
                GTEST_SKIP() << "PostgreSQL no disponible: " << why_.toStdString();
            FAIL() << why_.toStdString();
        }
        db::DB_Dll& d = db::gBaseDatos();
        // The credentials must be in place before OpenServerADODB, which receives none of them as
        // arguments.
        d.gServidor = servidor_;
        d.gDbName = base_;
        d.gUsuario = usuario_;
        d.gUserPassWord = password_;
        d.OpenServerADODB(false, 3, QString(), true, false);
        ASSERT_TRUE(d.gOpenFlag);
    }
    // GoogleTest runs this even when SetUp failed or skipped. The open objects go first, and only
    // then do the engine settings they were opened under change.
    void TearDown() override {
        db::releaseBaseDatos();
        vexalon2::releaseGlobals();
        ado::setEngineSettings(motorAntes_);
    }

    // Fills the server, user and password members that texto() builds on, so the connection below
    // depends on the branch taken first. A false result comes with the reason in why_.
    bool crea(sql::Engine engine, const QString& nombre) {
        ado::EngineSettings s;
        if (engine == sql::Engine::SQLite) {
            s.dataFolder = dir_.filePath(QStringLiteral("datos"));
            ado::setEngineSettings(s);
            servidor_ = QStringLiteral("local");
            usuario_ = password_ = nombre;
            ado::createSqliteDatabase(nombre);
        } else {
            pg_ = testsupport::postgres(&why_);
            if (!pg_ || !testsupport::createFreshDatabase(*pg_, nombre, &why_))
                return false;
            s.engine = sql::Engine::PostgreSQL;
            s.postgresPort = pg_->port;
            ado::setEngineSettings(s);
            servidor_ = pg_->host;
            usuario_ = pg_->user;
            password_ = pg_->password;
        }
        base_ = nombre;
        try {
            ado::Connection cn;
            cn.Open(texto());
            {
                // The inner scope ends this handle before the connection closes, so no copy of it
                // outlives the Close.
                QSqlDatabase qdb = cn.database();
                if (!schema::create(qdb, engine, &why_))
                    return false;
            }
            cn.Execute(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, ADMINISTRADOR) VALUES ('%1', 'VEXA', 1)")
                           .arg(usuario_));
            cn.Close();
        } catch (const core::VbError& e) {
            why_ = e.description();
            return false;
        }
        return true;
    }

    // Quotes inside the password are doubled, so a"b travels as "a""b". The four values go in
    // through one arg call, which keeps a % sequence in a password from being taken for a
    // placeholder.
    QString texto() const {
        QString pwd = password_;
        pwd.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =%2;UId=%3;Pwd=\"%4\";Connect Timeout=5;")
            .arg(servidor_, base_, usuario_, pwd);
    }
    // Runs on a connection of its own, apart from the main object's, and lets errors reach the
    // test as exceptions.
    void exec(const QString& sql) const {
        ado::Connection cn;
        cn.Open(texto());
        cn.Execute(sql);
        cn.Close();
    }

    testsupport::ScriptedUi ui_;
    QTemporaryDir dir_;
    QString servidor_, base_, usuario_, password_, why_;
    std::optional<testsupport::PgServer> pg_;
    // Read when the fixture is constructed, before SetUp changes the settings.
    ado::EngineSettings motorAntes_ = ado::engineSettings();
};

inline std::string motor(const ::testing::TestParamInfo<sql::Engine>& i) {
    return i.param == sql::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

} // namespace lookuptest

// The suite must take a sql::Engine parameter, as classes derived from ConBase do.
#define LOOKUP_EN_MOTORES(Suite)                                                                                  \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL), \
                             lookuptest::motor)
