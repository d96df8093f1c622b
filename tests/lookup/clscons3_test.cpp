/*
 * Exercises how the lookup engine gets its settings and how start-up prepares the shared instance
 * and its mask file. Settings are read through a function taking a key: by default from the main
 * database connection, or from one passed to the constructor or installed for the process. The
 * first test therefore builds a real SQLite database, while the others supply readers of their
 * own. Folders, engine settings, globals and the installed reader belong to the whole process, so
 * each test that changes them puts them back.
 */
#include "lookup/clscons3.h"

#include "db/dbdll.h"
#include "lookup/mascaras.h"
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "platform/companion/globales.h"
#include "platform/core/vberror.h"
#include "schema/schema.h"
#include "support/scripted_ui.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Folders of the test's own: the data folder (CarpetaSistema, SQLite files).
class Carpetas {
public:
    // Asks whether the variable is set before reading it, because an unset and an empty one read
    // alike and the destructor must restore the right state.
    Carpetas() {
        if (qEnvironmentVariableIsSet("CONTARIOS_DATA_DIR"))
            datosPrevios_ = qgetenv("CONTARIOS_DATA_DIR");
        qputenv("CONTARIOS_DATA_DIR", datos().toLocal8Bit());
        ado::EngineSettings s;
        s.dataFolder = datos();
        ado::setEngineSettings(s);
        // Drops globals created before the folder changed, so that none of them stays in use.
        vexalon2::releaseGlobals();
    }
    // Connections and globals are released while the test's folder and settings still hold. The
    // temporary folder is a member, so it is deleted after this body, when the database has been
    // let go.
    ~Carpetas() {
        db::releaseBaseDatos();
        vexalon2::releaseGlobals();
        ado::setEngineSettings(motor_);
        if (datosPrevios_)
            qputenv("CONTARIOS_DATA_DIR", *datosPrevios_);
        else
            qunsetenv("CONTARIOS_DATA_DIR");
    }
    QString datos() const { return dir_.filePath(QStringLiteral("datos")); }

private:
    QTemporaryDir dir_;
    // Initialised before the constructor body replaces the settings.
    ado::EngineSettings motor_ = ado::engineSettings();
    std::optional<QByteArray> datosPrevios_;
};

TEST(Lib_ClsCons3, CreationReadsTheLookupSettingsOnTheMainConnection) {
    testsupport::ScriptedUi ui;
    Carpetas carpetas;
    const QString base = QStringLiteral("lookup_cfg");
    // A single arg call fills all three places, so database, user and password share one name.
    const QString texto = QStringLiteral("PROVIDER=SQLOLEDB;Server=local;Database =%1;UId=%1;Pwd=\"%1\";").arg(base);
    ado::createSqliteDatabase(base);
    {
        ado::Connection cn;
        cn.Open(texto);
        QSqlDatabase qdb = cn.database();
        QString why;
        ASSERT_TRUE(schema::create(qdb, sql::Engine::SQLite, &why)) << why.toStdString();
        cn.Execute(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, ADMINISTRADOR) VALUES ('%1', 'VEXA', 1)").arg(base));
        // STK_NIVEL3 has no row and so plays the missing key, beside an empty, a filled and a Null
        // one. The keys are stored in capitals, though the engine asks for them in mixed case.
        cn.Execute(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES "
                                  "('DATOS', 'MOSTRARSTOCKENCONSULTAS', 'SI'), ('DATOS', 'STK_NIVEL1', ''), "
                                  "('DATOS', 'STK_NIVEL2', '25'), ('DATOS', 'STK_NIVEL4', NULL), "
                                  "('DATOS', 'USACONSULTALIKE', 'si')"));
        // Lets go of the database handle before the connection it came from is closed.
        qdb = QSqlDatabase();
        cn.Close();
    }
    db::DB_Dll& d = db::gBaseDatos();
    d.gServidor = QStringLiteral("local");
    d.gDbName = d.gUsuario = d.gUserPassWord = base;
    d.OpenServerADODB(false, 3, QString(), true, false);
    ASSERT_TRUE(d.gOpenFlag);

    // The main connection must be open by now, since the constructor reads the settings through
    // it.
    const lookup::Lib_ClsCons3 motor;
    EXPECT_EQ(motor.MuestraStock, QStringLiteral("SI"));
    // Stored empty (or Null) gives the number 0; a missing key keeps the reader's blank.
    EXPECT_EQ(motor.StkNivel1, vb::Value::integer(0));
    EXPECT_EQ(motor.StkNivel2, vb::Value(QStringLiteral("25")));
    EXPECT_EQ(motor.StkNivel3, vb::Value(QStringLiteral(" ")));
    EXPECT_EQ(motor.StkNivel4, vb::Value::integer(0));
    // The stored value is a lower-case si, so the test for yes ignores case.
    EXPECT_TRUE(motor.UsaConsultaLike());
    EXPECT_TRUE(ui->shown().empty());
}

TEST(Lib_ClsCons3, ASettingThatCannotBeReadLeavesTheOthers) {
    // One key throws and the rest answer: the error stays inside the constructor, and the failed
    // setting is left empty, which is neither the number 0 nor the blank of a missing key.
    const lookup::Lib_ClsCons3 motor([](const QString& clave) -> QString {
        if (clave == QLatin1String("Stk_Nivel2"))
            throw core::VbError(3704, QStringLiteral("cerrada"));
        return clave == QLatin1String("UsaConsultaLike") ? QStringLiteral("NO") : QStringLiteral("7");
    });
    EXPECT_EQ(motor.StkNivel1, vb::Value(QStringLiteral("7")));
    EXPECT_TRUE(motor.StkNivel2.isEmpty());
    EXPECT_EQ(motor.StkNivel3, vb::Value(QStringLiteral("7")));
    EXPECT_FALSE(motor.UsaConsultaLike());
}

TEST(Lib_ClsCons3, StartUpPreparationWritesTheMasksOnlyWhenMissing) {
    Carpetas carpetas;
    // Answers a blank for every key, so the shared engine can be created without a database.
    lookup::instalaLectorCfg([](const QString&) { return QStringLiteral(" "); });

    lookup::preparaConsultas(QStringLiteral("PROVIDER=SQLOLEDB;Server=s;Database =b;"));
    lookup::Lib_ClsCons3& motor = lookup::gConsultas();
    // Each call returns the same object, so what start-up sets is what later callers see.
    EXPECT_EQ(&motor, &lookup::gConsultas());
    EXPECT_EQ(motor.gConnString, QStringLiteral("PROVIDER=SQLOLEDB;Server=s;Database =b;"));
    EXPECT_TRUE(motor.gUsarMascarasConsultas);
    EXPECT_EQ(motor.gRutaMascaraConsultas, carpetas.datos() + QStringLiteral("/consultas.kvx"));
    // Eleven default masks of 1202 bytes each.
    EXPECT_EQ(QFileInfo(motor.gRutaMascaraConsultas).size(), 11 * 1202);

    // A file that is there, edited by the site, is never written over.
    {
        QFile f(motor.gRutaMascaraConsultas);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // One record's length of filler: had the next call written the defaults, the size would no
        // longer be 1202.
        f.write(QByteArray(1202, 'z'));
    }
    lookup::preparaConsultas(QStringLiteral("otra"));
    EXPECT_EQ(QFileInfo(motor.gRutaMascaraConsultas).size(), 1202);

    // The engine's own file is the one appended to.
    lookup::GrabaMascarasDefault();
    // Unlike start-up, this call appends without asking whether the file exists: one record plus
    // eleven makes twelve.
    EXPECT_EQ(QFileInfo(motor.gRutaMascaraConsultas).size(), 12 * 1202);
    // The installed reader outlives the test, so it is taken out again.
    lookup::instalaLectorCfg({});
}

} // namespace
