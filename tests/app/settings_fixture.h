#pragma once
// The suite's schema in a fresh database (SQLite in a temporary data folder,
// or the test PostgreSQL server), the main database object open on it as an
// administrator, and temporary data, configuration and temp folders so that
// "ZT417mx.INI" and the error logs stay inside the test.
#include "app/settingsdb.h"
#include "db/dbdll.h"
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "platform/companion/globales.h"
#include "schema/schema.h"
#include "support/pg_server.h"
#include "support/scripted_ui.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

namespace settingstest {

// Sets environment variables for the life of the object.
class Entorno {
public:
    void set(const char* name, const QString& value) {
        if (!saved_.count(name))
            saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
        qputenv(name, value.toLocal8Bit());
    }
    ~Entorno() {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<QByteArray>> saved_;
};

inline QString nombreUnico(const char* prefijo) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString completo = QString::fromLatin1(info->test_suite_name()) + QString::fromLatin1(info->name());
    QString n = QStringLiteral("%1_%2_%3").arg(QString::fromLatin1(prefijo), QString::fromLatin1(info->name()).left(24))
                    .arg(qHash(completo), 0, 16);
    return n.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
}

class BaseDePrueba {
public:
    BaseDePrueba() {
        env_.set("CONTARIOS_DATA_DIR", dir_.filePath(QStringLiteral("datos")));
        env_.set("CONTARIOS_CONFIG_DIR", dir_.filePath(QStringLiteral("config")));
        env_.set("TEMP", dir_.path());
        env_.set("TMP", dir_.path());
        env_.set("temp", dir_.path());
        env_.set("tmp", dir_.path());
    }
    ~BaseDePrueba() {
        app::releaseBasesAuxiliares();
        db::releaseBaseDatos();
        vexalon2::releaseGlobals();
    }

    // Creates a database of the suite's schema; false with the reason in why.
    bool crea(sql::Engine engine, const QString& nombre) {
        engine_ = engine;
        ado::EngineSettings s;
        if (engine == sql::Engine::SQLite) {
            s.dataFolder = dir_.filePath(QStringLiteral("datos"));
            ado::setEngineSettings(s);
            servidor = QStringLiteral("local");
            usuario = password = nombre;
            ado::createSqliteDatabase(nombre);
        } else {
            pg_ = testsupport::postgres(&why);
            if (!pg_)
                return false;
            if (!testsupport::createFreshDatabase(*pg_, nombre, &why))
                return false;
            s.engine = sql::Engine::PostgreSQL;
            s.postgresPort = pg_->port;
            ado::setEngineSettings(s);
            servidor = pg_->host;
            usuario = pg_->user;
            password = pg_->password;
        }
        try {
            ado::Connection cn;
            cn.Open(texto(nombre));
            {
                QSqlDatabase qdb = cn.database();
                if (!schema::create(qdb, engine, &why))
                    return false;
            }
            cn.Execute(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, ADMINISTRADOR) VALUES ('%1', 'VEXA', 1)")
                           .arg(usuario));
            cn.Close();
        } catch (const core::VbError& e) {
            why = e.description();
            return false;
        }
        base = nombre;
        return true;
    }

    // A separate database with the settings table only.
    bool creaConfiguracion(const QString& nombre) {
        if (engine_ == sql::Engine::SQLite) {
            ado::createSqliteDatabase(nombre);
        } else if (!testsupport::createFreshDatabase(*pg_, nombre, &why)) {
            return false;
        }
        return conEsquema(nombre, [this](QSqlDatabase& qdb) { return schema::createSettings(qdb, engine_, &why); });
    }

    // The sample company of a first run, as the program makes it, in place of
    // this database's own users.
    bool cargaEjemplo() {
        exec(QStringLiteral("DELETE FROM TA_USUARIOS"));
        return conEsquema(base, [this](QSqlDatabase& qdb) { return schema::createSample(qdb, engine_, &why); });
    }

    // Opens the main database object (or another workstation's) as the
    // program does.
    bool abre(db::DB_Dll& d = db::gBaseDatos()) const {
        d.gServidor = servidor;
        d.gDbName = base;
        d.gUsuario = usuario;
        d.gUserPassWord = password;
        d.OpenServerADODB(false, 3, QString(), true, false);
        return d.gOpenFlag;
    }

    // The database as another process of the test opens it: the variables
    // that name it, added to a child's environment...
    void paraOtroProceso(QProcessEnvironment& e) const {
        const ado::EngineSettings& s = ado::engineSettings();
        e.insert(QStringLiteral("BASE_PRUEBA_MOTOR"), sqlite() ? QStringLiteral("sqlite") : QStringLiteral("pg"));
        e.insert(QStringLiteral("BASE_PRUEBA_CARPETA"), s.dataFolder);
        e.insert(QStringLiteral("BASE_PRUEBA_PUERTO"), QString::number(s.postgresPort));
        e.insert(QStringLiteral("BASE_PRUEBA_SERVIDOR"), servidor);
        e.insert(QStringLiteral("BASE_PRUEBA_BASE"), base);
        e.insert(QStringLiteral("BASE_PRUEBA_USUARIO"), usuario);
        e.insert(QStringLiteral("BASE_PRUEBA_CLAVE"), password);
    }
    // ...and, in the child, the engine they name (to be set, maybe after a
    // change of the child's own) and the main database object opened on it.
    static ado::EngineSettings motorHeredado() {
        ado::EngineSettings s;
        if (qEnvironmentVariable("BASE_PRUEBA_MOTOR") == QLatin1String("pg"))
            s.engine = sql::Engine::PostgreSQL;
        s.dataFolder = qEnvironmentVariable("BASE_PRUEBA_CARPETA");
        s.postgresPort = qEnvironmentVariableIntValue("BASE_PRUEBA_PUERTO");
        return s;
    }
    static bool abreHeredada(db::DB_Dll& d = db::gBaseDatos()) {
        d.gServidor = qEnvironmentVariable("BASE_PRUEBA_SERVIDOR");
        d.gDbName = qEnvironmentVariable("BASE_PRUEBA_BASE");
        d.gUsuario = qEnvironmentVariable("BASE_PRUEBA_USUARIO");
        d.gUserPassWord = qEnvironmentVariable("BASE_PRUEBA_CLAVE");
        d.OpenServerADODB(false, 3, QString(), true, false);
        return d.gOpenFlag;
    }

    QString texto(const QString& nombre) const {
        QString pwd = password;
        pwd.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =%2;UId=%3;Pwd=\"%4\";Connect Timeout=5;")
            .arg(servidor, nombre, usuario, pwd);
    }

    // Runs a statement on a connection of its own / reads one value.
    void exec(const QString& sql, const QString& enBase = {}) const {
        ado::Connection cn;
        cn.Open(texto(enBase.isEmpty() ? base : enBase));
        cn.Execute(sql);
        cn.Close();
    }
    vb::Value valor(const QString& sql, const QString& enBase = {}) const {
        ado::Connection cn;
        cn.Open(texto(enBase.isEmpty() ? base : enBase));
        ado::Recordset rs = cn.Execute(sql);
        vb::Value v = (rs.State() == ado::adStateOpen && !rs.Eof()) ? rs.Fields(0).Value() : vb::Value::null();
        if (rs.State() == ado::adStateOpen)
            rs.Close();
        cn.Close();
        return v;
    }

    bool sqlite() const { return engine_ == sql::Engine::SQLite; }
    QString carpeta() const { return dir_.path(); }

    QString servidor, base, usuario, password, why;

private:
    // Runs a step of the schema on a connection of its own to `nombre`.
    bool conEsquema(const QString& nombre, const std::function<bool(QSqlDatabase&)>& paso) {
        try {
            ado::Connection cn;
            cn.Open(texto(nombre));
            QSqlDatabase qdb = cn.database();
            const bool bien = paso(qdb);
            qdb = QSqlDatabase();
            cn.Close();
            return bien;
        } catch (const core::VbError& e) {
            why = e.description();
            return false;
        }
    }

    QTemporaryDir dir_;
    Entorno env_;
    sql::Engine engine_ = sql::Engine::SQLite;
    std::optional<testsupport::PgServer> pg_;
};

inline std::string nombreMotor(const ::testing::TestParamInfo<sql::Engine>& i) {
    return i.param == sql::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

// A test with the schema made and the main object open, on one engine.
class ConBase : public ::testing::Test {
protected:
    void abreEn(sql::Engine engine) {
        if (!bd_.crea(engine, nombreUnico("cfg"))) {
            if (engine == sql::Engine::PostgreSQL)
                SKIP_WITHOUT_POSTGRES(bd_.why.toStdString());
            FAIL() << bd_.why.toStdString();
        }
        ASSERT_TRUE(bd_.abre()) << "no abrió";
    }
    void SetUp() override { abreEn(sql::Engine::SQLite); }

    testsupport::ScriptedUi ui_;
    BaseDePrueba bd_;
};

class EnMotores : public ConBase, public ::testing::WithParamInterface<sql::Engine> {
protected:
    void SetUp() override { abreEn(GetParam()); }
};

} // namespace settingstest

#define SETTINGS_ON_ENGINES(Suite)                                                                                \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL), \
                             settingstest::nombreMotor)
