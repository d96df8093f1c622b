// Statements and recordsets of the database object: the rewrites they apply,
// which failures the user sees, the restricted views of users who are not
// administrators, and the Oracle script runner.
#include "dbdll_fixture.h"

#include "platform/ado/errors.h"
#include "platform/ado/procedures.h"

using namespace db;
using dbdlltest::OnEngines;
using dbdlltest::TestDatabase;

namespace {

int contar(TestDatabase& db, const QString& where) {
    ado::Connection cn;
    cn.Open(db.texto());
    ado::Recordset rs = cn.Execute(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS WHERE ") + where);
    const int n = rs.Fields(0).Value().toInt();
    cn.Close();
    return n;
}

// A procedure that fails the way the program's own errors do.
struct ProcedimientoQueFalla {
    ProcedimientoQueFalla() {
        ado::registerProcedure(QStringLiteral("sp_falla_visible"), [](ado::Connection&, const ado::ProcedureArgs&) -> ado::ProcedureResult {
            throw core::VbError(5, QStringLiteral("El proceso no pudo terminar."), QStringLiteral("Servidor"));
        });
    }
    ~ProcedimientoQueFalla() { ado::unregisterProcedure(QStringLiteral("sp_falla_visible")); }
};

class Sentencias : public OnEngines {};
DBDLL_ON_ENGINES(Sentencias);

TEST_P(Sentencias, MarkersGoAndTheCallerKeepsTheTextSent) {
    for (const char* marca : {"@Admin_", "@admin_"}) {
        QString s = QStringLiteral("UPDATE %1MA_CUENTAS SET RAZON_SOCIAL = 'Otra' WHERE CODIGO = 'C1'").arg(QString::fromLatin1(marca));
        long afectados = 0;
        EXPECT_TRUE(d_.EjecutaConsultaSQL(s, &afectados));
        EXPECT_EQ(s, QStringLiteral("UPDATE MA_CUENTAS SET RAZON_SOCIAL = 'Otra' WHERE CODIGO = 'C1'"));
        EXPECT_EQ(afectados, 1);
    }
    // A recordset given receives the result; none given, it is dropped.
    ado::Recordset rs;
    const ado::Recordset antes = rs;
    QString q = QStringLiteral("SELECT CODIGO FROM MA_CUENTAS ORDER BY CODIGO");
    EXPECT_TRUE(d_.EjecutaConsultaSQL(q, nullptr, &rs));
    EXPECT_FALSE(rs.isSameObject(antes));
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.Fields(0).Value().text().trimmed(), QStringLiteral("C1"));
    EXPECT_TRUE(d_.EjecutaConsultaSQL(q));
    EXPECT_TRUE(ui_->shown().empty());
}

TEST_P(Sentencias, ExpectedFailuresStaySilentInTheErrors) {
    // Duplicate key: nothing shown, the provider error left for the caller.
    QString dup = QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, RAZON_SOCIAL) VALUES ('C1', 'Repetida')");
    EXPECT_FALSE(d_.EjecutaConsultaSQL(dup));
    ASSERT_GE(d_.gCnn.Errors().Count(), 1);
    EXPECT_EQ(d_.gCnn.Errors().Item(0).NativeError(), ado::native::DuplicateKey);

    // Truncation: cleared, and the row is not written.
    QString largo = QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, RAZON_SOCIAL) VALUES ('C9', 'Una razón social demasiado larga')");
    EXPECT_FALSE(d_.EjecutaConsultaSQL(largo));
    EXPECT_EQ(d_.gCnn.Errors().Count(), 0);
    EXPECT_EQ(contar(db_, QStringLiteral("CODIGO = 'C9'")), 0);
    EXPECT_TRUE(ui_->shown().empty());
}

TEST_P(Sentencias, OtherFailuresAreShownUnlessTheTextSpeaksOfTransactions) {
    ProcedimientoQueFalla proc;
    ui_->answer(ui::OK);
    QString s = QStringLiteral("EXEC sp_falla_visible");
    EXPECT_FALSE(d_.EjecutaConsultaSQL(s));
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages().at(0).title, QStringLiteral("Aviso al operador!!!"));
    EXPECT_EQ(ui_->messages().at(0).text, QStringLiteral("El proceso no pudo terminar."));
    EXPECT_EQ(ui_->messages().at(0).icon, ui::Icon::Critical);

    // "trans" anywhere, even inside an argument, keeps it quiet.
    QString t = QStringLiteral("EXEC sp_falla_visible 'transporte'");
    EXPECT_FALSE(d_.EjecutaConsultaSQL(t));
    EXPECT_EQ(ui_->messages().size(), 1u);
    EXPECT_GE(d_.gCnn.Errors().Count(), 1);
}

TEST_P(Sentencias, NonAdministratorsReadProtectedTablesThroughTheirViews) {
    d_.gEsAdmin = false;
    QString q = QStringLiteral("SELECT CODIGO FROM MA_CUENTAS with(nolock) ORDER BY CODIGO");
    ado::Recordset rs;
    d_.AbrirRecordset(q, rs);
    EXPECT_EQ(q, QStringLiteral("SELECT CODIGO FROM SS_MA_CUENTAS with(nolock) ORDER BY CODIGO"));
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_FALSE(d_.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("C2"), QStringLiteral("CODIGO")));
    EXPECT_EQ(d_.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("C2"), QStringLiteral("RAZON_SOCIAL"),
                            QStringLiteral("CODIGO")).text(),
              QString());
    // The marker exempts a table.
    EXPECT_TRUE(d_.ExisteEnTabla(QStringLiteral("@Admin_MA_CUENTAS"), QStringLiteral("C2"), QStringLiteral("CODIGO")));

    d_.gEsAdmin = true;
    QString todas = QStringLiteral("SELECT CODIGO FROM MA_CUENTAS with(nolock) ORDER BY CODIGO");
    d_.AbrirRecordset(todas, rs);
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(d_.DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("C2"), QStringLiteral("RAZON_SOCIAL"),
                            QStringLiteral("CODIGO")).text(),
              QStringLiteral("Reservada"));
    EXPECT_TRUE(ui_->shown().empty());
}

class Recordsets : public dbdlltest::OnSqlite {};

TEST_F(Recordsets, AFailedQueryIsReportedByTheCompanionDialogAndLeftClosed) {
    ui_->answer(ui::Retry).answer(ui::Abort);
    QString q = QStringLiteral("SELECT * FROM NO_EXISTE");
    ado::Recordset rs;
    d_.AbrirRecordset(q, rs);
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    ASSERT_EQ(ui_->messages().size(), 2u);   // retried once, then given up
    EXPECT_TRUE(ui_->messages().at(0).text.contains(QStringLiteral("Rutina: AbrirRecordset")));
    EXPECT_EQ(ui_->messages().at(0).buttons, ui::Buttons::AbortRetryIgnore);
}

// Whether the caller's work may go on after the open: Abort says no, Ignore
// goes on as with no rows, a query that opens says yes.
TEST_F(Recordsets, TheOpenSaysWhetherItsFailureEndsTheCallersWork) {
    const QString mala = QStringLiteral("SELECT * FROM NO_EXISTE");
    ado::Recordset rs;
    ui_->answer(ui::Abort);
    EXPECT_FALSE(d_.AbrirRecordset(mala, rs));
    ui_->answer(ui::Ignore);
    EXPECT_TRUE(d_.AbrirRecordset(mala, rs));
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    EXPECT_TRUE(d_.AbrirRecordset(QStringLiteral("SELECT * FROM MA_CUENTAS"), rs));
    EXPECT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(ui_->messages().size(), 2u);
}

TEST_F(Recordsets, ClosingCancelsAPendingNewRow) {
    QString q = QStringLiteral("SELECT * FROM MA_CUENTAS");
    ado::Recordset rs;
    d_.AbrirRecordset(q, rs, nullptr, ado::adOpenDynamic, ado::adLockOptimistic);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    rs.AddNew();
    rs.Fields(QStringLiteral("CODIGO")).setValue(QStringLiteral("C7"));
    d_.CierraRecordset(rs);
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    d_.CierraRecordset(rs);   // already closed: nothing happens
    EXPECT_EQ(contar(db_, QStringLiteral("CODIGO = 'C7'")), 0);
    EXPECT_TRUE(ui_->shown().empty());
}

// Lets a connection with Oracle's provider open, on SQLite, for as long as it lives.
struct OracleSobreSqlite {
    OracleSobreSqlite() { ado::setOracleStandIn(true); }
    ~OracleSobreSqlite() { ado::setOracleStandIn(false); }
};

// A connection opened with Oracle's provider runs its scripts statement by
// statement, in Oracle's forms; here the statements themselves run on SQLite.
TEST_F(Recordsets, OracleScriptsRunByStatementAndRefuseGuards) {
    OracleSobreSqlite oracle;
    DB_Dll o;
    QString texto = db_.texto();
    texto.replace(QStringLiteral("PROVIDER=SQLOLEDB"), QStringLiteral("Provider=OraOLEDB.Oracle.1"));
    o.OpenServerADODB(false, 3, texto, false, true);
    ASSERT_TRUE(o.gOpenFlag);

    QString script = QStringLiteral("SET NOCOUNT ON\rBEGIN TRANSACTION \r\r\rINSERT INTO MA_CUENTAS (CODIGO) VALUES ('C8')\r");
    long afectados = 0;
    EXPECT_TRUE(o.EjecutaConsultaSQL(script, &afectados));
    EXPECT_TRUE(script.isEmpty());   // consumed
    EXPECT_EQ(afectados, 1);
    QString fin = QStringLiteral("ROLLBACK TRANSACTION");
    EXPECT_TRUE(o.EjecutaConsultaSQL(fin));
    EXPECT_EQ(contar(db_, QStringLiteral("CODIGO = 'C8'")), 0);

    // A guard cannot be kept: nothing of the script runs, and the user is told.
    ui_->answer(ui::OK);
    QString guardado = QStringLiteral("IF NOT EXISTS (SELECT * FROM MA_CUENTAS WHERE CODIGO = 'C9') "
                                      "INSERT INTO MA_CUENTAS (CODIGO) VALUES ('C9')");
    EXPECT_FALSE(o.EjecutaConsultaSQL(guardado));
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages().at(0).title, QStringLiteral("Aviso al operador!!!"));
    EXPECT_EQ(contar(db_, QStringLiteral("CODIGO = 'C9'")), 0);

    // Oracle keeps no empty texts: a comparison with one is taken as one with NULL.
    db_.exec(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, RAZON_SOCIAL) VALUES ('C5', NULL)"));
    QString vacia = QStringLiteral("UPDATE MA_CUENTAS SET CONFIDENCIAL = 1 WHERE RAZON_SOCIAL = ''");
    EXPECT_TRUE(o.EjecutaConsultaSQL(vacia));
    EXPECT_EQ(contar(db_, QStringLiteral("CODIGO = 'C5' AND CONFIDENCIAL = 1")), 1);
}

// Only the provider a connection opens with chooses the Oracle forms: a
// database, server or login whose name holds "oracle" is an ordinary one of
// the engine in use, and its statements run as written.
class NombresConOracle : public ::testing::TestWithParam<sql::Engine> {
protected:
    testsupport::ScriptedUi ui_;
};
DBDLL_ON_ENGINES(NombresConOracle);

TEST_P(NombresConOracle, KeepTheEngineOfTheirConnection) {
    // A login of its own, an administrator of the suite, for the case that names one.
    const QString loginOracle = QStringLiteral("oracle_deposito");
    struct Caso {
        const char* nombre;
        const char* prefijoBase;
        bool servidorOracle;
        bool loginOracle;
    };
    for (const Caso& caso : {Caso{"base", "ventas_oracle", false, false}, Caso{"servidor", "ventas", true, false},
                             Caso{"login", "ventas", false, true}}) {
        SCOPED_TRACE(caso.nombre);
        TestDatabase db;
        if (!db.create(GetParam(), dbdlltest::uniqueName(caso.prefijoBase) + QString::fromLatin1(caso.nombre))) {
            if (GetParam() == sql::Engine::PostgreSQL)
                SKIP_WITHOUT_POSTGRES(db.why().toStdString());
            FAIL() << db.why().toStdString();
        }
        db.exec(QStringLiteral("INSERT INTO V_TA_UNIDADNEGOCIO (CODIGO, DESCRIPCION) VALUES ('   2', '')"));
        DB_Dll d;
        db.loginInto(d);
        if (caso.servidorOracle)
            d.gServidor += QStringLiteral("\\ORACLE");   // an instance name, which the engines here pass over
        if (caso.loginOracle) {
            if (!db.sqlite()) {
                ado::Connection cn;
                cn.Open(db.texto());
                QSqlQuery q(cn.database());
                ASSERT_TRUE(q.exec(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') "
                                                  "THEN CREATE ROLE %1 LOGIN SUPERUSER PASSWORD '%1'; END IF; END$$")
                                       .arg(loginOracle)))
                    << q.lastError().text().toStdString();
                cn.Close();
            }
            db.exec(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, ADMINISTRADOR) VALUES ('%1', '1')").arg(loginOracle));
            d.gUsuario = d.gUserPassWord = loginOracle;
        }
        // The administrator check reads the login's row with a SELECT TOP.
        d.OpenServerADODB(false, 3, QString(), true, true);
        ASSERT_TRUE(d.gOpenFlag);
        EXPECT_TRUE(d.gEsAdmin);

        // An empty text is an empty text: the row whose description is NULL stays active.
        QString vacia = QStringLiteral("UPDATE V_TA_UNIDADNEGOCIO SET ACTIVO = 0 WHERE DESCRIPCION = ''");
        long afectados = 0;
        EXPECT_TRUE(d.EjecutaConsultaSQL(vacia, &afectados));
        EXPECT_EQ(afectados, 1);
        ado::Recordset rs;
        d.AbrirRecordset(QStringLiteral("SELECT CODIGO, ACTIVO FROM V_TA_UNIDADNEGOCIO ORDER BY CODIGO"), rs);
        QStringList activos;
        for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext())
            activos << rs.Fields(0).Value().text() + QLatin1Char('=') + rs.Fields(1).Value().text();
        EXPECT_EQ(activos, QStringList({QStringLiteral("   1=1"), QStringLiteral("   2=0"), QStringLiteral("O'Hara=1")}));

        QString primera = QStringLiteral("SELECT TOP 1 CODIGO FROM V_TA_UNIDADNEGOCIO  with(nolock) ORDER BY CODIGO DESC");
        d.AbrirRecordset(primera, rs);
        const bool leida = rs.State() == ado::adStateOpen;
        EXPECT_TRUE(leida);
        EXPECT_EQ(leida ? rs.RecordCount() : 0, 1);
        EXPECT_EQ(leida ? rs.Fields(0).Value().text() : QString(), QStringLiteral("O'Hara"));
        d.CierraRecordset(rs);

        // A statement that starts with none of the words of a change runs all the same.
        int corridas = 0;
        ado::registerProcedure(QStringLiteral("sp_marca_corrida"),
                               [&](ado::Connection&, const ado::ProcedureArgs&) -> ado::ProcedureResult {
                                   ++corridas;
                                   return {};
                               });
        QString exec = QStringLiteral("EXEC sp_marca_corrida");
        EXPECT_TRUE(d.EjecutaConsultaSQL(exec));
        ado::unregisterProcedure(QStringLiteral("sp_marca_corrida"));
        EXPECT_EQ(corridas, 1);
        EXPECT_TRUE(ui_->shown().empty());
        d.gCnn.Close();
    }
}

} // namespace
