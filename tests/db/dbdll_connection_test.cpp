// Opening the database object's connection: the texts it builds and opens,
// the login window, the failure question, the administrator check, the
// silent reopen and the connection check.
#include "dbdll_fixture.h"

#include "platform/ado/errors.h"

using namespace db;
using dbdlltest::TestDatabase;

namespace {

class Conexion : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db_.create(sql::Engine::SQLite, QStringLiteral("empresa"))) << db_.why().toStdString(); }

    // Plays the user on the login window.
    static std::function<int(ui::ModalWindow&)> login(std::function<void(LoginWindow&)> play) {
        return [play](ui::ModalWindow& w) {
            play(dynamic_cast<LoginWindow&>(w));
            return 1;
        };
    }

    testsupport::ScriptedUi ui_;
    TestDatabase db_;
};

TEST_F(Conexion, OpensWithTheBuiltTextAndReadsItsSettings) {
    DB_Dll d;
    db_.loginInto(d);
    d.gProveedor = QStringLiteral("MSDASQL");   // never enters the SQL Server text
    d.OpenServerADODB();
    ASSERT_TRUE(d.gOpenFlag);
    EXPECT_EQ(d.gConnString,
              QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =empresa;UId=empresa;Pwd=empresa;Connect Timeout=5;"));
    EXPECT_EQ(d.gCnn.State(), ado::adStateOpen);
    EXPECT_TRUE(d.gEsAdmin);
    // "SS_CONFIDENCIALIDAD" is "SI": the entries table is rewritten for other users.
    d.gEsAdmin = false;
    EXPECT_EQ(d.SS_TSinonimos(QStringLiteral("SELECT * FROM MV_ASIENTOS with(nolock)")),
              QStringLiteral("SELECT * FROM SS_MV_ASIENTOS with(nolock)"));
    EXPECT_TRUE(ui_->shown().empty());
}

TEST_F(Conexion, TypedValuesCannotAddKeywordsOrBreakTheUserLookup) {
    DB_Dll d;
    db_.loginInto(d);
    d.gUserPassWord = QStringLiteral("x;Database=otra");
    d.gUsuario = QStringLiteral("O'Hara");
    d.OpenServerADODB();
    ASSERT_TRUE(d.gOpenFlag);
    EXPECT_TRUE(d.gConnString.contains(QStringLiteral("Pwd=\"x;Database=otra\";")));
    EXPECT_EQ(d.gCnn.DefaultDatabase(), QStringLiteral("empresa"));
    EXPECT_FALSE(d.gEsAdmin);   // no such user row, and no error either
    EXPECT_TRUE(ui_->shown().empty());
}

TEST_F(Conexion, OracleTextFromTheServerMarkOrTheLoginWindow) {
    // A '#' anywhere in the server builds the Oracle text; without an Oracle
    // driver here the open fails, silently when no message is wanted.
    DB_Dll d;
    d.gServidor = QStringLiteral("srv#1");
    d.gDbName = QStringLiteral("ORCL");
    d.gUsuario = QStringLiteral("u");
    d.gUserPassWord = QStringLiteral("p");
    d.OpenServerADODB(false, 3, QString(), true, false);
    EXPECT_EQ(d.gConnString, QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;"));
    EXPECT_FALSE(d.gOpenFlag);
    EXPECT_TRUE(ui_->shown().empty());

    // Choosing Oracle in the login window marks the server once.
    for (const auto& [typed, kept] : {std::pair{"orasrv", "orasrv#"}, std::pair{"orasrv#", "orasrv#"}}) {
        SCOPED_TRACE(typed);
        DB_Dll o;
        o.gServidor = QStringLiteral("srv");
        o.gDbName = QStringLiteral("ORCL");
        ui_->answerModal(QStringLiteral("frmAcceso"), login([&](LoginWindow& w) {
            EXPECT_EQ(w.TxtServidor(), QStringLiteral("srv"));
            EXPECT_EQ(w.TxtDbName(), QStringLiteral("ORCL"));
            EXPECT_EQ(w.CboPlataformaDB(), 0);
            w.setTxtServidor(QString::fromLatin1(typed));
            w.setCboPlataformaDB(1);
            w.setAceptar(true);
        }));
        o.OpenServerADODB(true, 3, QString(), true, false);
        EXPECT_EQ(o.gServidor, QString::fromLatin1(kept));
        EXPECT_EQ(o.gProveedor, QStringLiteral("OraOLEDB.Oracle.1"));
        EXPECT_TRUE(o.gConnString.startsWith(QStringLiteral("Provider=OraOLEDB.Oracle.1;")));
    }
}

TEST_F(Conexion, CancelledLoginOpensNothing) {
    DB_Dll d;
    db_.loginInto(d);
    ui_->answerModal(QStringLiteral("frmAcceso"), login([](LoginWindow& w) { w.setAceptar(false); }));
    d.OpenServerADODB(true);
    EXPECT_FALSE(d.gOpenFlag);
    EXPECT_EQ(d.gCnn.State(), ado::adStateClosed);
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_F(Conexion, FailedOpenAsksAgainThroughTheLoginWindow) {
    DB_Dll d;
    db_.loginInto(d);
    d.gDbName = QStringLiteral("noexiste");

    // No: left closed, the start-up ends the program on it.
    ui_->answer(ui::No);
    d.OpenServerADODB();
    EXPECT_FALSE(d.gOpenFlag);
    ASSERT_EQ(ui_->messages().size(), 1u);
    const ui::Shown pregunta = ui_->messages().at(0);
    EXPECT_EQ(pregunta.title, QStringLiteral(" Error de Conexion a Base de Datos"));
    EXPECT_EQ(pregunta.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(pregunta.icon, ui::Icon::Critical);
    EXPECT_TRUE(pregunta.text.startsWith(QStringLiteral(" Estado de Sql: ")));
    EXPECT_TRUE(pregunta.text.contains(QStringLiteral("\rNumero de Error: -2147467259\rDescripcion: ")));
    EXPECT_TRUE(pregunta.text.endsWith(QStringLiteral("\rCodigo Nativo: 4060\r - Desea Intentarlo Nuevamente??? ")));

    // Yes: the login window even though the caller did not ask for it, then the open again.
    ui_->clear();
    ui_->answer(ui::Yes).answerModal(QStringLiteral("frmAcceso"), login([](LoginWindow& w) {
        EXPECT_EQ(w.TxtDbName(), QStringLiteral("noexiste"));
        w.setTxtDbName(QStringLiteral("empresa"));
        w.setAceptar(true);
    }));
    d.OpenServerADODB();
    EXPECT_TRUE(d.gOpenFlag);
    EXPECT_EQ(d.gCnn.State(), ado::adStateOpen);
    EXPECT_TRUE(d.gConnString.contains(QStringLiteral("Database =empresa;")));
    EXPECT_TRUE(ui_->allAnswered());
}

TEST_F(Conexion, FailuresWithoutProviderErrors) {
    // An invalid cursor location: a plain box when messages are wanted, silence otherwise.
    for (const bool muestra : {true, false}) {
        SCOPED_TRACE(muestra);
        ui_->clear();
        if (muestra)
            ui_->answer(ui::OK);
        DB_Dll d;
        db_.loginInto(d);
        d.OpenServerADODB(false, 7, QString(), true, muestra);
        EXPECT_FALSE(d.gOpenFlag);
        ASSERT_EQ(ui_->messages().size(), muestra ? 1u : 0u);
        if (muestra) {
            EXPECT_EQ(ui_->messages().at(0).buttons, ui::Buttons::OK);
            EXPECT_EQ(ui_->messages().at(0).text, ado::describe(ado::aderr::ArgumentsWrong));
        }
    }
    // Opening an open connection closes it and opens it once more, silently.
    for (const bool muestra : {true, false}) {
        DB_Dll d;
        db_.loginInto(d);
        d.OpenServerADODB();
        d.OpenServerADODB(false, 3, QString(), true, muestra);
        EXPECT_TRUE(d.gOpenFlag);
        EXPECT_EQ(d.gCnn.State(), ado::adStateOpen);
    }
    EXPECT_EQ(ui_->messages().size(), 0u);
}

TEST_F(Conexion, CallerTextIsOpenedAsGivenAndReopenedWithATimeout) {
    DB_Dll d;
    const QString texto = QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =  empresa  ;UId=u;Pwd=p;");
    d.OpenServerADODB(false, 3, texto);
    ASSERT_TRUE(d.gOpenFlag);
    EXPECT_EQ(d.gConnString, texto);
    EXPECT_FALSE(d.gEsAdmin);   // no database name of its own: the users table is not read

    d.gCnn.setCommandTimeout(360);
    EXPECT_TRUE(d.ReintentaConectar());
    EXPECT_TRUE(d.gOpenFlag);
    EXPECT_EQ(d.gConnString, texto);
    EXPECT_TRUE(d.gCnn.ConnectionString().endsWith(QStringLiteral(";Connect Timeout=5")));
    EXPECT_EQ(d.gCnn.CommandTimeout(), 360);   // only the opening is hurried

    // Nothing to reopen with: false, silently.
    DB_Dll vacio;
    EXPECT_FALSE(vacio.ReintentaConectar());
    EXPECT_FALSE(vacio.gOpenFlag);
    EXPECT_TRUE(ui_->shown().empty());
}

TEST_F(Conexion, AdministratorFlagComesFromTheUsersRow) {
    for (const char* sql : {"INSERT INTO TA_USUARIOS (NOMBRE, ADMINISTRADOR) VALUES ('ANA', '1')",
                            "INSERT INTO TA_USUARIOS (NOMBRE, ADMINISTRADOR) VALUES ('BETO', '1.0')",
                            "INSERT INTO TA_USUARIOS (NOMBRE, ADMINISTRADOR) VALUES ('CARLA', '2')",
                            "INSERT INTO TA_USUARIOS (NOMBRE, ADMINISTRADOR) VALUES ('DORA', '')",
                            "INSERT INTO TA_USUARIOS (NOMBRE, ADMINISTRADOR) VALUES ('EMA', NULL)"})
        db_.exec(QString::fromLatin1(sql));
    const std::pair<const char*, bool> casos[] = {
        {"ANA", true}, {" ANA ", true}, {"BETO", true}, {"CARLA", false}, {"DORA", false}, {"EMA", false}, {"NADIE", false},
    };
    for (const auto& [usuario, admin] : casos) {
        SCOPED_TRACE(usuario);
        DB_Dll d;
        ASSERT_TRUE(db_.open(d, QString::fromLatin1(usuario)));
        EXPECT_EQ(d.gEsAdmin, admin);
    }
    // Without messages the flag is granted without reading the row; without
    // the check it is granted anyway.
    DB_Dll sinMensajes;
    db_.loginInto(sinMensajes);
    sinMensajes.gUsuario = QStringLiteral("NADIE");
    sinMensajes.OpenServerADODB(false, 3, QString(), true, false);
    EXPECT_TRUE(sinMensajes.gEsAdmin);
    DB_Dll sinControl;
    db_.loginInto(sinControl);
    sinControl.gUsuario = QStringLiteral("NADIE");
    sinControl.OpenServerADODB(false, 3, QString(), false, true);
    EXPECT_TRUE(sinControl.gEsAdmin);
    EXPECT_TRUE(ui_->shown().empty());
}

TEST_F(Conexion, AsegurarConexionOpensOnlyAClosedConnection) {
    DB_Dll d;
    ASSERT_TRUE(db_.open(d));
    const QString antes = d.gCnn.database().connectionName();
    EXPECT_TRUE(d.AsegurarConexion());
    EXPECT_EQ(d.gCnn.database().connectionName(), antes);   // the same connection, nothing opened

    d.gCnn.Close();
    d.gOpenFlag = false;
    EXPECT_TRUE(d.AsegurarConexion());
    EXPECT_TRUE(d.gOpenFlag);
    EXPECT_NE(d.gCnn.database().connectionName(), antes);
    EXPECT_TRUE(ui_->shown().empty());
}

TEST_F(Conexion, AccessFileIsAskedForAndRefusedWithoutADriver) {
    DB_Dll d;
    d.gProveedor = DB_Dll::pJETOLEDB40();
    ui_->answerFile(QString());   // cancelled: nothing opened
    d.OpenLocalADODB();
    EXPECT_EQ(d.gCnn.State(), ado::adStateClosed);
    ASSERT_EQ(ui_->shown().size(), 1u);
    EXPECT_EQ(ui_->shown().at(0).title, QStringLiteral("Buscar Base de Datos"));
    EXPECT_EQ(ui_->shown().at(0).file.filter, QStringLiteral("Base de Datos de Microsoft Access |*.MDB"));

    ui_->clear();
    ui_->answerFile(QStringLiteral("/datos/stock.mdb")).answer(ui::OK);
    d.gUsuario = QStringLiteral("Admin");
    d.OpenLocalADODB();
    EXPECT_EQ(d.gDbName, QStringLiteral("/datos/stock.mdb"));
    EXPECT_EQ(d.gConnString,
              QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =/datos/stock.mdb;User Id=Admin;Password=;"));
    EXPECT_EQ(d.gCnn.State(), ado::adStateClosed);
    EXPECT_FALSE(d.gOpenFlag);
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages().at(0).text,
              QStringLiteral("-2147467259  El motor Access no está disponible en esta plataforma."));
    EXPECT_EQ(ui_->messages().at(0).icon, ui::Icon::Critical);
}

} // namespace
