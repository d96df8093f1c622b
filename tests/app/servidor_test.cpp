// The program as a new user meets it: a server database prepared with
// --crear-base and entered with the parameter string (PostgreSQL, on the
// tests' server, as the README tells), a database without the suite's
// tables, the embedded sample company entered without arguments, settings
// that cannot be read, and the usage text.
#include "app/applogin.h"
#include "app/bases.h"
#include "app/display.h"
#include "app/frmacceso.h"
#include "app/globals.h"
#include "app/lineacomando.h"
#include "app/plataforma.h"
#include "app/settings.h"
#include "app/startup.h"
#include "carpetas_prueba.h"
#include "db/dbdll.h"
#include "platform/ado/connection.h"
#include "platform/companion/archivoini.h"
#include "platform/controls/combobox.h"
#include "platform/controls/textbox.h"
#include "settings_fixture.h"
#include "support/pg_server.h"
#include "support/scripted_ui.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

const QString kIni = QStringLiteral("ZT417mx.INI");

void grabaIni(const char* seccion, const char* clave, const QString& valor) {
    vexalon2::gArchivoIni().GrabaIni(kIni, QString::fromLatin1(seccion), QString::fromLatin1(clave), valor);
}

// A database with nothing in it, on one engine, and the engine and server
// login of "ZT417mx.INI" set for it as the README tells.
class BaseVacia : public ::testing::TestWithParam<sql::Engine> {
protected:
    void SetUp() override {
        base_ = settingstest::nombreUnico("nueva");
        if (GetParam() == sql::Engine::PostgreSQL) {
            QString why;
            pg_ = testsupport::postgres(&why);
            if (!pg_)
                SKIP_WITHOUT_POSTGRES(why.toStdString());
            ASSERT_TRUE(testsupport::createFreshDatabase(*pg_, base_, &why)) << why.toStdString();
            grabaIni("Plataforma", "Motor", QStringLiteral("postgresql"));
            grabaIni("LoginBase", "Usuario", pg_->user);
            if (!pg_->password.isEmpty())
                grabaIni("LoginBase", "Clave", pg_->password);
            // The port goes with the server, as "@Server=host:port" gives it.
            servidor_ = pg_->host + QLatin1Char(':') + QString::number(pg_->port);
        } else {
            servidor_ = QStringLiteral("(local)");
        }
        app::configuraMotor();
        app::gUsuarioLogeado.clear();
        app::gClaveUsuario.clear();
        app::gIdControlAcceso = 0;
    }
    void TearDown() override {
        app::gCartel().CartelCerrar();
        app::liberaCartel();
        app::releaseBasesAuxiliares();
    }

    int inicia(const QString& parametros) {
        QString connString;
        try {
            app::IniciaAplicacion(false, parametros, connString, 3);
        } catch (const ui::ProcessEnded& e) {
            return e.exitCode;
        }
        return -1;
    }
    QString cadena(const QString& resto = {}) const {
        return QStringLiteral("@Server=%1; @DbName=%2; ").arg(servidor_, base_) + resto;
    }

    apptest::CarpetasPrueba carpetas_;
    testsupport::ScriptedUi ui_;
    std::optional<testsupport::PgServer> pg_;
    QString base_, servidor_;
};

// The README's steps: an empty database, --crear-base (twice: the second run
// changes nothing), then the program with the parameter string and the
// sample clerk, who types his password in the login window.
TEST_P(BaseVacia, CreatedWithTheCommandAndEnteredAsTheSampleClerk) {
    QString informe;
    ASSERT_EQ(app::CreaBase(cadena(), &informe), app::kCreaBaseBien) << informe.toStdString();
    EXPECT_TRUE(informe.contains(QStringLiteral("empresa de ejemplo cargada (usuarios DEPOSITO y ADMIN)")))
        << informe.toStdString();
    ASSERT_EQ(app::CreaBase(cadena(), &informe), app::kCreaBaseBien) << informe.toStdString();
    EXPECT_TRUE(informe.contains(QStringLiteral("ya tenía usuarios o artículos"))) << informe.toStdString();
    if (pg_ && !pg_->password.isEmpty()) {
        EXPECT_FALSE(informe.contains(pg_->password));
    }

    // The clerk presses "Conectar": on a first run that also registers the
    // connection, tested with the server login, not with the clerk's user.
    app::instalaVentanaAcceso();
    ui_->answerModal(QStringLiteral("frmAcceso"), [](ui::ModalWindow& m) {
        auto& w = dynamic_cast<app::FrmAcceso&>(m);
        EXPECT_EQ(w.TxtUserId(), QStringLiteral("DEPOSITO"));
        EXPECT_EQ(w.TxtUserPassword(), QString());
        w.setTxtUserPassword(QStringLiteral("deposito"));
        w.bcAceptar_Click();
        return 1;
    });
    EXPECT_EQ(inicia(cadena(QStringLiteral("@Usuario=DEPOSITO;"))), -1);
    db::setLoginWindowFactory(nullptr);
    EXPECT_EQ(app::leeBases(app::rutaBases()).size(), 1u);
    EXPECT_TRUE(ui_->allAnswered());
    EXPECT_TRUE(ui_->messages().empty());
    EXPECT_TRUE(db::gBaseDatos().gOpenFlag);
    EXPECT_EQ(db::gBaseDatos().gServidor, app::servidorDeConexion(servidor_));
    EXPECT_EQ(app::gUsuarioLogeado, QStringLiteral("DEPOSITO"));
    EXPECT_GT(app::gIdControlAcceso, 0);
    app::FinalizaAplicacion();
}

// Without the suite's tables the start-up ends after one message that says
// what is missing and how to make it, with its own exit code.
TEST_P(BaseVacia, WithoutTheSuitesTablesTheStartUpEndsAfterOneMessage) {
    if (GetParam() == sql::Engine::SQLite) {
        ASSERT_TRUE(ado::createSqliteDatabase(base_));
    }
    ui_->answer(ui::OK);
    EXPECT_EQ(inicia(cadena(QStringLiteral("@Usuario=DEPOSITO; @Password=deposito;"))), app::kSalidaSinTablas);
    ASSERT_EQ(ui_->messages().size(), 1u);
    const ui::Shown m = ui_->messages().front();
    const QString servidor = app::servidorDeConexion(servidor_);
    EXPECT_EQ(m.text, app::textoSinTablas(servidor, base_, {QStringLiteral("TA_CONFIGURACION"), QStringLiteral("TA_USUARIOS")}));
    EXPECT_TRUE(m.text.contains(QStringLiteral("contarios --crear-base \"@Server=%1; @DbName=%2;\"").arg(servidor, base_)));
    EXPECT_EQ(m.icon, ui::Icon::Critical);
}

INSTANTIATE_TEST_SUITE_P(Engines, BaseVacia, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

TEST(ServidorDeConexion, ThePortStaysOnTheServerEngines) {
    apptest::CarpetasPrueba c;
    const struct {
        sql::Engine motor;
        const char* texto;
        const char* servidor;
    } casos[] = {
        {sql::Engine::PostgreSQL, "db.local:5433", "db.local:5433"},
        {sql::Engine::PostgreSQL, " db.local ", "db.local"},
        {sql::Engine::SqlServer, "SRV:1433", "SRV:1433"},
        {sql::Engine::SQLite, "local:1433", "local"},
        {sql::Engine::SQLite, "(local)", "(local)"},
    };
    for (const auto& caso : casos) {
        ado::EngineSettings s;
        s.engine = caso.motor;
        ado::setEngineSettings(s);
        EXPECT_EQ(app::servidorDeConexion(QString::fromLatin1(caso.texto)), QString::fromLatin1(caso.servidor))
            << caso.texto;
    }
}

// Settings that cannot be read (here the settings table is gone) are
// reported once: whatever the user answers, the loader asks no more.
class LecturaRota : public settingstest::EnMotores {};

TEST_P(LecturaRota, OneAnswerEndsTheQuestionsOfTheWholeLoading) {
    bd_.exec(QStringLiteral("DROP TABLE TA_CONFIGURACION"));
    for (const int respuesta : {ui::Abort, ui::Ignore, ui::Cancel}) {
        SCOPED_TRACE(respuesta);
        testsupport::ScriptedUi ui;
        ui->answer(respuesta);
        app::CargaConfiguracion(bd_.carpeta());
        EXPECT_TRUE(ui->allAnswered());
        ASSERT_EQ(ui->messages().size(), 1u);
        EXPECT_TRUE(ui->messages().front().text.contains(QStringLiteral("ta_configuracion"), Qt::CaseInsensitive));
    }
}

SETTINGS_ON_ENGINES(LecturaRota);

// The embedded sample company started without arguments: the login window
// asks the clerk for his user and password (empty boxes, the focus in the
// first), and DEPOSITO / deposito gets in.
TEST(BaseIntegrada, StartedWithoutArgumentsTheClerkTypesUserAndPassword) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    app::configuraMotor();
    ASSERT_TRUE(app::aseguraBaseEjemplo());
    app::gUsuarioLogeado.clear();
    app::gClaveUsuario = QStringLiteral("* *");   // as the process starts
    app::instalaVentanaAcceso();
    ui->answerModal(QStringLiteral("frmAcceso"), [](ui::ModalWindow& m) {
        auto& w = dynamic_cast<app::FrmAcceso&>(m);
        // Nothing of the database's own login is offered: no "contalia".
        EXPECT_TRUE(w.TxtUserId().trimmed().isEmpty() || w.TxtUserId() == app::FrmAcceso::pista(QStringLiteral("TxtUserId")))
            << w.TxtUserId().toStdString();
        EXPECT_EQ(w.TxtUserPassword(), QString());
        EXPECT_EQ(w.cajaInicial(), w.txtUserId());
        w.setTxtUserId(QStringLiteral("DEPOSITO"));
        w.setTxtUserPassword(QStringLiteral("deposito"));
        w.setAceptar(true);
        return 1;
    });
    QString connString;
    EXPECT_NO_THROW(app::IniciaAplicacion(false, app::cadenaBaseEjemplo(), connString, 3));
    EXPECT_TRUE(ui->allAnswered());
    EXPECT_TRUE(ui->messages().empty());
    EXPECT_EQ(app::gUsuarioLogeado, QStringLiteral("DEPOSITO"));
    app::FinalizaAplicacion();
    db::setLoginWindowFactory(nullptr);
    app::gCartel().CartelCerrar();
    app::liberaCartel();
    app::releaseBasesAuxiliares();
}

// The platform list shows the engines this build has, the one in use first;
// the port box the engine's port (none for the embedded file).
TEST(PlataformaAcceso, ShowsTheEngineInUseAndItsPort) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    const struct {
        sql::Engine motor;
        int puertoPostgres;
        const char* primera;
        const char* puerto;
    } casos[] = {
        {sql::Engine::SQLite, 0, "SQLite (base integrada)", ""},
        {sql::Engine::PostgreSQL, 0, "PostgreSQL", "5432"},
        {sql::Engine::PostgreSQL, 5433, "PostgreSQL", "5433"},
        {sql::Engine::SqlServer, 0, "SQL Server", "1433"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.primera);
        ado::EngineSettings s = ado::engineSettings();
        s.engine = caso.motor;
        s.postgresPort = caso.puertoPostgres;
        ado::setEngineSettings(s);
        app::FrmAcceso w;
        w.load();
        w.setCboPlataformaDB(0);
        ctl::ComboBox* cbo = w.cboPlataformaDB();
        EXPECT_EQ(cbo->List(0), QString::fromLatin1(caso.primera));
        EXPECT_EQ(cbo->List(1), QStringLiteral("ORACLE"));
        EXPECT_EQ(w.CboPlataformaDB(), 0);
        EXPECT_EQ(w.TxtPuerto(), QString::fromLatin1(caso.puerto));
        EXPECT_EQ(w.txtPuerto()->isEnabled(), caso.motor != sql::Engine::SQLite);
        // Every engine this build has is listed once, and each can be chosen
        // for the run.
        QStringList lista;
        for (int i = 0; i < cbo->ListCount(); ++i)
            lista << cbo->List(i);
        EXPECT_EQ(lista.count(QStringLiteral("PostgreSQL")), 1);
        EXPECT_EQ(lista.count(QStringLiteral("SQLite (base integrada)")), 1);
        auto* modelo = qobject_cast<QStandardItemModel*>(cbo->model());
        ASSERT_TRUE(modelo);
        EXPECT_FALSE(modelo->item(1)->isEnabled());   // no Oracle on this platform
        for (int i = 2; i < cbo->ListCount(); ++i)
            EXPECT_TRUE(modelo->item(i)->isEnabled()) << cbo->List(i).toStdString();
        w.unload();
    }
}

TEST(PlataformaAcceso, FocusStartsInTheFirstEmptyBox) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    app::FrmAcceso w;
    w.load();
    w.setTxtUserId(QString());
    w.setTxtUserPassword(QString());
    EXPECT_EQ(w.cajaInicial(), w.txtUserId());
    w.setTxtUserId(QStringLiteral("DEPOSITO"));
    EXPECT_EQ(w.cajaInicial(), w.txtUserPassword());
    w.setTxtUserPassword(QStringLiteral("x"));
    w.setTxtDbName(QStringLiteral("contalia"));
    w.setTxtServidor(QStringLiteral("(local)"));
    EXPECT_EQ(w.cajaInicial(), w.txtUserId());
}

// --help answers on a machine without a display.
TEST(LineaComando, HelpPrintsTheUsageWithoutADisplay) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CONTARIOS_PROGRAM), {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const QString salida = QString::fromLocal8Bit(p.readAllStandardOutput());
    EXPECT_EQ(salida, app::textoAyuda());
    for (const char* parte : {"@Server=", "@DbName=", "--crear-base", "[Plataforma] Motor=", "[LoginBase]", "ZT417mx.INI",
                              "BASES.TXT"})
        EXPECT_TRUE(salida.contains(QString::fromUtf8(parte))) << parte;
}

} // namespace
