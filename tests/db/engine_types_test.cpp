// The database object over the suite's own tables: bit columns are Booleans
// for the builder and the administrator check, and a text that is no number
// never lands in a number column, on every engine.
#include "dbdll_fixture.h"

#include "db/builder.h"
#include "platform/ado/errors.h"
#include "schema/schema.h"

using namespace db;

namespace {

// Builds a fresh database with the suite's schema on the engine given as parameter and seeds it.
// SetUp leaves d_ closed: each test logs in for itself through abrir().
class TiposDelMotor : public ::testing::TestWithParam<sql::Engine> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ado::EngineSettings s;
        base_ = dbdlltest::uniqueName("tipos");
        if (GetParam() == sql::Engine::SQLite) {
            s.dataFolder = dir_.path();
            // Must precede createSqliteDatabase, which is handed only a name and has no other way
            // to learn the folder.
            ado::setEngineSettings(s);
            ado::createSqliteDatabase(base_);
            servidor_ = QStringLiteral("srv");
            usuario_ = password_ = QStringLiteral("ANA");
        } else {
            REQUIRE_POSTGRES(pg);
            QString why;
            ASSERT_TRUE(testsupport::createFreshDatabase(pg, base_, &why)) << why.toStdString();
            s.engine = sql::Engine::PostgreSQL;
            s.postgresPort = pg.port;
            ado::setEngineSettings(s);
            servidor_ = pg.host;
            usuario_ = pg.user;
            password_ = pg.password;
        }
        // Schema and rows go in through a separate connection, closed before a test opens its own.
        ado::Connection cn;
        cn.Open(texto());
        QSqlDatabase qdb = cn.database();
        QString why;
        ASSERT_TRUE(schema::create(qdb, GetParam(), &why)) << why.toStdString();
        // The administrator's row carries whatever name the tests log in with: ANA on SQLite, the
        // server's own user on PostgreSQL.
        cn.Execute(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, ADMINISTRADOR) VALUES ('%1', 1)").arg(usuario_));
        cn.Execute(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, ADMINISTRADOR) VALUES ('LUIS', 0)"));
        cn.Execute(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, COSTO) VALUES ('A1', 'Tornillo', 10)"));
        cn.Close();
    }
    // Also runs after a SetUp that failed, when d_ was never opened, hence the check of the state.
    void TearDown() override {
        if (d_.gCnn.State() == ado::adStateOpen)
            d_.gCnn.Close();
    }

    // Names SQLOLEDB for both engines: the one that answers is chosen by the engine settings, not
    // by this text. The password stands in quotes, so a quote inside it is doubled: a"b is written
    // "a""b".
    QString texto() const {
        return QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =%2;UId=%3;Pwd=\"%4\";Connect Timeout=5;")
            .arg(servidor_, base_, usuario_, QString(password_).replace(QLatin1Char('"'), QLatin1String("\"\"")));
    }

    // Logs in with password_ whatever the user, and reports the object's own flag.
    bool abrir(DB_Dll& d, const QString& usuario) const {
        d.gServidor = servidor_;
        d.gDbName = base_;
        d.gUsuario = usuario;
        d.gUserPassWord = password_;
        d.OpenServerADODB(false, 3, QString(), true, true);
        return d.gOpenFlag;
    }

    // First column of the first row; no row at all reads the same as a stored NULL.
    vb::Value valor(const QString& sql) {
        ado::Recordset rs = d_.gCnn.Execute(sql);
        return rs.Eof() ? vb::Value::null() : rs.Fields(0).Value();
    }

    // Members are destroyed from last to first, so d_ goes before the temporary folder and the
    // scripted UI.
    testsupport::ScriptedUi ui_;
    QTemporaryDir dir_;
    QString base_, servidor_, usuario_, password_;
    DB_Dll d_;
};

TEST_P(TiposDelMotor, ElAdministradorSeLeeComoBooleano) {
    ASSERT_TRUE(abrir(d_, usuario_));
    EXPECT_TRUE(d_.gEsAdmin);
    if (GetParam() == sql::Engine::SQLite) {   // the login user is free only there
        DB_Dll otro;
        ASSERT_TRUE(abrir(otro, QStringLiteral("LUIS")));
        EXPECT_FALSE(otro.gEsAdmin);
        otro.gCnn.Close();
    }
    EXPECT_TRUE(ui_->shown().empty());
}

TEST_P(TiposDelMotor, ElConstructorEscribeBooleanosEnLasColumnasBit) {
    ASSERT_TRUE(abrir(d_, usuario_));
    ado::Recordset rs;
    // No row can match; the recordset is opened for its column types, from which the builder tells
    // a bit column.
    rs.Open(QStringLiteral("SELECT * FROM V_MA_ARTICULOS WHERE 1 = 0"), d_.gCnn);
    QString campo = QStringLiteral("SUSPENDIDO");
    AgregaCampoSegunTipo(rs, campo, QStringLiteral("S"), true);
    QString otro = QStringLiteral("PESABLE");
    AgregaCampoSegunTipo(rs, otro, QStringLiteral("N"), false);
    rs.Close();
    // The list starts with one empty entry, so the built statement lands at index 1.
    QStringList script{QString()};
    ArmaSentenciaSQL(gCamposSQL, script, QStringLiteral("V_MA_ARTICULOS"), true, QStringLiteral("IDARTICULO = 'A1'"));
    EXPECT_EQ(script[1], QStringLiteral("UPDATE V_MA_ARTICULOS SET SUSPENDIDO = '1',PESABLE = '0'  WHERE IDARTICULO = 'A1'"));
    ASSERT_TRUE(d_.EjecutaConsultaSQL(script[1]));
    const vb::Value suspendido = valor(QStringLiteral("SELECT SUSPENDIDO FROM V_MA_ARTICULOS"));
    // The value must come back as a Boolean; a number 1 would not do.
    ASSERT_TRUE(suspendido.isBoolean()) << suspendido.text().toStdString();
    EXPECT_TRUE(suspendido.toBool());
    EXPECT_FALSE(valor(QStringLiteral("SELECT PESABLE FROM V_MA_ARTICULOS")).toBool());
}

TEST_P(TiposDelMotor, UnTextoQueNoEsNumeroNoLlegaAUnaColumnaNumerica) {
    ASSERT_TRUE(abrir(d_, usuario_));
    ui_->answer(ui::OK);
    QString s = QStringLiteral("UPDATE V_MA_ARTICULOS SET COSTO = 'caro'");
    EXPECT_FALSE(d_.EjecutaConsultaSQL(s));
    ASSERT_GE(d_.gCnn.Errors().Count(), 1);
    // Both engines must report the same native number, so callers need not know which server
    // refused the text.
    EXPECT_EQ(d_.gCnn.Errors().Item(0).NativeError(), 245);
    ASSERT_EQ(ui_->messages().size(), 1u);
    const auto shown = ui_->messages().at(0);
    EXPECT_EQ(shown.title, QStringLiteral("Aviso al operador!!!"));
    EXPECT_EQ(shown.icon, ui::Icon::Critical);
    // SQLite by itself can keep a text in a numeric column, so the seeded 10 proves that the
    // update was stopped.
    EXPECT_EQ(valor(QStringLiteral("SELECT COSTO FROM V_MA_ARTICULOS")).toCurrency().toString(), QStringLiteral("10"));
}

INSTANTIATE_TEST_SUITE_P(Engines, TiposDelMotor, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         dbdlltest::engineName);

} // namespace
