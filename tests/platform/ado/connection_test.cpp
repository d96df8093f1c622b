#include "ado_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QThread>
#include <QElapsedTimer>

#include <atomic>
#include <memory>
#include <thread>

#include <functional>
#include <thread>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using adotest::expectError;
using namespace ado;

namespace {

class ConnectionTest : public adotest::AdoFixture {};

// The engine's own failure `falla`, met once by the first statement whose
// text holds `marca`; given up with the object.
class FallaEnSentencia {
public:
    FallaEnSentencia(const QString& marca, const detail::ProviderFailure& falla) {
        setStatementObserver([marca, falla, vista = std::make_shared<bool>(false)](const QString& sql) {
            if (*vista || !sql.contains(marca)) return;
            *vista = true;
            throw falla;
        });
    }
    ~FallaEnSentencia() { setStatementObserver({}); }
    FallaEnSentencia(const FallaEnSentencia&) = delete;
    FallaEnSentencia& operator=(const FallaEnSentencia&) = delete;
};

// The engine settings of a workstation on the test server; installed.
EngineSettings usaServidor(const testsupport::PgServer& pg) {
    EngineSettings s;
    s.engine = sql::Engine::PostgreSQL;
    s.postgresPort = pg.port;
    setEngineSettings(s);
    return s;
}

TEST_P(ConnectionTest, OpenCloseAndState) {
    EXPECT_EQ(cn_.State(), adStateOpen);
    // Open on an open connection, Close on a closed one: the object's own errors, nothing in Errors.
    expectError(aderr::ObjectOpen, [&] { cn_.Open(text()); });
    EXPECT_EQ(cn_.Errors().Count(), 0);
    // Once open the text no longer carries the password.
    EXPECT_FALSE(cn_.ConnectionString().contains(QLatin1String("Pwd"), Qt::CaseInsensitive));
    EXPECT_TRUE(cn_.ConnectionString().contains(QLatin1String("Database =")));
    EXPECT_EQ(cn_.DefaultDatabase(), database_);
    cn_.setDefaultDatabase(database_.toUpper());   // the same database: nothing to do
    cn_.Close();
    EXPECT_EQ(cn_.State(), adStateClosed);
    expectError(aderr::ObjectClosed, [&] { cn_.Close(); });
    expectError(aderr::ObjectClosed, [&] { cn_.Execute(QStringLiteral("SELECT 1")); });
    // Reopened from the same object, as the silent reopen does.
    cn_.Open(text());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM articulo")).toLong(), 3);
}

TEST_P(ConnectionTest, SeveralConnectionsAtOnceAndCleanRemoval) {
    const int before = int(QSqlDatabase::connectionNames().size());
    {
        Connection a, b;
        a.Open(text());
        b.Open(text());
        EXPECT_EQ(QSqlDatabase::connectionNames().size(), before + 2);
        a.Execute(QStringLiteral("UPDATE deposito SET nombre = 'Otra' WHERE codigo = '0002'"));
        a.Close();
        Recordset rs = b.Execute(QStringLiteral("SELECT nombre FROM deposito WHERE codigo = '0002'"));
        EXPECT_EQ(rs.Fields(0).Value().toString(), QStringLiteral("Otra"));
        b.Close();
    }
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), before);
}

TEST_P(ConnectionTest, ExecuteReportsRecordsAffected) {
    long n = 99;
    Recordset rs = cn_.Execute(QStringLiteral("UPDATE articulo SET cantidad = cantidad + 1 WHERE deposito = '0001'"), &n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(rs.State(), adStateClosed);   // a statement without rows gives a closed recordset
    cn_.Execute(QStringLiteral("DELETE FROM articulo WHERE codigo = 'nada'"), &n);
    EXPECT_EQ(n, 0);
    rs = cn_.Execute(QStringLiteral("SELECT * FROM articulo"), &n);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(rs.RecordCount(), 3);
}

// Each engine error reaches the caller with the number SQL Server gave it.
TEST_P(ConnectionTest, EngineErrorsCarryTheServerNumbers) {
    struct Case {
        const char* sql;
        long result;
        long native;
        int entries;   // SQL Server follows statement errors with "the statement has been terminated"
    };
    const Case cases[] = {
        {"INSERT INTO articulo (codigo, deposito) VALUES ('A1', '0001')", hr::IntegrityViolation, 2627, 2},
        {"INSERT INTO deposito (codigo, nombre) VALUES ('0001', 'Repetido')", hr::IntegrityViolation, 2627, 2},
        {"INSERT INTO articulo (codigo, deposito) VALUES ('Z1', '9999')", hr::IntegrityViolation, 547, 2},
        {"DELETE FROM deposito WHERE codigo = '0001'", hr::IntegrityViolation, 547, 2},
        {"INSERT INTO deposito (codigo, nombre) VALUES ('0009', NULL)", hr::IntegrityViolation, 515, 2},
        {"UPDATE articulo SET descripcion = 'Una descripcion demasiado larga' WHERE codigo = 'A1'", hr::DataOverflow,
         8152, 2},
        {"SELECT precio FROM articulo", hr::ErrorsInCommand, 207, 1},
        {"SELECT * FROM no_existe", hr::NoTable, 208, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const core::VbError e = expectError(c.result, [&] { cn_.Execute(QString::fromLatin1(c.sql)); });
        ASSERT_EQ(cn_.Errors().Count(), c.entries);
        EXPECT_EQ(cn_.Errors().Item(0).NativeError(), c.native);
        EXPECT_EQ(cn_.Errors().Item(0).Number(), c.result);
        EXPECT_EQ(cn_.Errors().Item(0).Description(), e.description());
        if (c.entries == 2) {
            EXPECT_EQ(cn_.Errors().Item(1).NativeError(), native::StatementTerminated);
        }
    }
    // The next operation starts with an empty collection.
    cn_.Execute(QStringLiteral("SELECT 1"));
    EXPECT_EQ(cn_.Errors().Count(), 0);
    expectError(aderr::ItemNotFound, [&] { cn_.Errors().Item(0); });
}

// A text longer than its column is refused as the server refuses it, on a
// fixed-width column (whose trailing blanks the engine drops before the
// check) and on a variable one (whose blanks reach the check): only when the
// excess is not blanks, counted in characters, with the server's error.
TEST_P(ConnectionTest, TextsLongerThanTheirColumnFailAsOnTheServer) {
    native(cn_, QStringLiteral("CREATE TABLE largos (id int PRIMARY KEY, %1, %2)")
                    .arg(textColumn("fijo", 4),
                         sqlite() ? textColumn("libre", 4)
                                  : QStringLiteral("libre varchar COLLATE ci_as CHECK (sqlserver_fits(libre, 4))")));
    struct Case {
        vb::Value value;
        bool fits;
    };
    const Case cases[] = {
        {vb::Value::null(), true},
        {QStringLiteral(""), true},
        {QStringLiteral("abcd"), true},
        {QStringLiteral("abcd      "), true},             // the excess is blanks
        {QStringLiteral("abcde"), false},
        {QStringLiteral("abcd  x"), false},               // blanks inside the excess, then a letter
        {QStringLiteral(" abcd"), false},                 // leading blanks count
        {QStringLiteral("abcd\t"), false},                // only blanks are forgiven
        {QStringLiteral("ñáéü"), true},                   // four characters in eight bytes
        {QStringLiteral("ñáéü   "), true},
        {QStringLiteral("ñáéüö"), false},
        {QStringLiteral("€€€€"), true},                   // three bytes each
        {QStringLiteral("€€€€€"), false},
    };
    int id = 0;
    for (const char* column : {"fijo", "libre"}) {
        Command cmd;
        cmd.setActiveConnection(cn_);
        cmd.setCommandText(QStringLiteral("INSERT INTO largos (id, %1) VALUES (?, ?)").arg(QLatin1String(column)));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(column) + " <" + c.value.text().toStdString() + ">");
            ++id;
            if (c.fits) {
                cmd.Execute(nullptr, {id, c.value}, adExecuteNoRecords);
                EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM largos WHERE id = %1").arg(id)).toLong(), 1);
                continue;
            }
            const core::VbError e = expectError(hr::DataOverflow, [&] { cmd.Execute(nullptr, {id, c.value}, adExecuteNoRecords); });
            // PostgreSQL's text is its primary message, then its context and state.
            EXPECT_EQ(e.description().section(u'\n', 0, 0),
                      sqlite() ? QStringLiteral("String or binary data would be truncated.")
                               : QStringLiteral("ERROR:  String or binary data would be truncated."));
            ASSERT_EQ(cn_.Errors().Count(), 2);
            EXPECT_EQ(cn_.Errors().Item(0).NativeError(), native::Truncation);
            EXPECT_EQ(cn_.Errors().Item(0).SQLState(), QStringLiteral("22001"));
            EXPECT_EQ(cn_.Errors().Item(1).NativeError(), native::StatementTerminated);
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM largos WHERE id = %1").arg(id)).toLong(), 0);
        }
    }
    // An update is held to the same rule.
    expectError(hr::DataOverflow, [&] { cn_.Execute(QStringLiteral("UPDATE largos SET libre = 'abcdef' WHERE id = 1")); });
    if (!sqlite())
        return;   // the server takes no NUL character in a text
    // A bound text holding a NUL character is stored whole, and measured whole.
    Command cmd;
    cmd.setActiveConnection(cn_);
    cmd.setCommandText(QStringLiteral("INSERT INTO largos (id, libre) VALUES (?, ?)"));
    cmd.Execute(nullptr, {1000, QStringLiteral("ab") + QChar(0) + QStringLiteral("c")}, adExecuteNoRecords);
    // Its bytes read natively: the program's dialect has no CAST to bytes.
    QSqlQuery bytes(cn_.database());
    ASSERT_TRUE(bytes.exec(QStringLiteral("SELECT length(CAST(libre AS BLOB)) FROM largos WHERE id = 1000")) && bytes.next());
    EXPECT_EQ(bytes.value(0).toLongLong(), 4);
    expectError(hr::DataOverflow, [&] {
        cmd.Execute(nullptr, {1001, QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")}, adExecuteNoRecords);
    });
}

TEST_P(ConnectionTest, TransactionsCommitAndRollBack) {
    EXPECT_EQ(cn_.BeginTrans(), 1);
    cn_.Execute(QStringLiteral("INSERT INTO deposito (codigo, nombre) VALUES ('0005', 'Quinto')"));
    cn_.RollbackTrans();
    EXPECT_TRUE(scalar(QStringLiteral("SELECT nombre FROM deposito WHERE codigo = '0005'")).isNull());

    // Nested levels count as the server counts them: only the outer commit commits.
    cn_.BeginTrans();
    EXPECT_EQ(cn_.BeginTrans(), 2);
    cn_.Execute(QStringLiteral("INSERT INTO deposito (codigo, nombre) VALUES ('0006', 'Sexto')"));
    cn_.CommitTrans();
    Connection other;
    other.Open(text());
    EXPECT_TRUE(other.Execute(QStringLiteral("SELECT * FROM deposito WHERE codigo = '0006'")).Eof());
    cn_.CommitTrans();
    EXPECT_FALSE(other.Execute(QStringLiteral("SELECT * FROM deposito WHERE codigo = '0006'")).Eof());
    other.Close();

    expectError(hr::NoTransaction, [&] { cn_.CommitTrans(); });
    expectError(hr::ErrorsInCommand, [&] { cn_.Execute(QStringLiteral("ROLLBACK TRANSACTION")); });
    EXPECT_EQ(cn_.Errors().Item(0).NativeError(), native::RollbackWithoutBegin);
}

// A unit nested in another that rolls back undoes the whole transaction, as
// the server does; the units around it must not go on in autocommit: until
// the outermost level ends, every statement and commit fails, and nothing of
// any of them lands.
TEST_P(ConnectionTest, AnInnerRollbackLeavesTheOuterUnitsNothingToStoreUntilItsEnd) {
    const auto deposito = [&](const char* codigo) {
        return !scalar(QStringLiteral("SELECT nombre FROM deposito WHERE codigo = '%1'").arg(QLatin1String(codigo))).isNull();
    };
    const auto inserta = [&](const char* codigo) {
        cn_.Execute(QStringLiteral("INSERT INTO deposito (codigo, nombre) VALUES ('%1', 'x')").arg(QLatin1String(codigo)));
    };
    struct Caso {
        const char* nombre;
        std::function<void()> deshaceInterna;
    };
    const Caso casos[] = {
        {"RollbackTrans", [&] { cn_.RollbackTrans(); }},
        {"ROLLBACK TRANSACTION en el texto", [&] { cn_.Execute(QStringLiteral("ROLLBACK TRANSACTION")); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        cn_.BeginTrans();
        inserta("0011");
        EXPECT_EQ(cn_.BeginTrans(), 2);
        inserta("0012");
        c.deshaceInterna();
        EXPECT_EQ(cn_.TransactionDepth(), 1);
        EXPECT_EQ(cn_.TransactionUndone(), Undone::InnerRollback);
        // The outer unit's later writes and reads fail, in words the user can read.
        const core::VbError e = expectError(hr::TransactionAborted, [&] { inserta("0013"); });
        EXPECT_EQ(cn_.Errors().Item(0).NativeError(), native::TransactionUndone);
        EXPECT_EQ(e.description(), describeUndone(Undone::InnerRollback));
        expectError(hr::TransactionAborted, [&] { cn_.Execute(QStringLiteral("SELECT COUNT(*) FROM deposito")); });
        // A unit nested later pairs its own levels: its commit fails and leaves
        // its level to its rollback.
        EXPECT_EQ(cn_.BeginTrans(), 2);
        expectError(hr::TransactionAborted, [&] { cn_.CommitTrans(); });
        EXPECT_EQ(cn_.TransactionDepth(), 2);
        cn_.RollbackTrans();
        // The outermost commit fails and ends the transaction.
        expectError(hr::TransactionAborted, [&] { cn_.CommitTrans(); });
        EXPECT_EQ(cn_.TransactionDepth(), 0);
        EXPECT_EQ(cn_.TransactionUndone(), Undone::InnerRollback);   // still told, for the unit's message
        for (const char* codigo : {"0011", "0012", "0013"})
            EXPECT_FALSE(deposito(codigo)) << codigo;
        // The next unit starts whole.
        cn_.BeginTrans();
        EXPECT_EQ(cn_.TransactionUndone(), Undone::No);
        inserta("0014");
        cn_.CommitTrans();
        EXPECT_TRUE(deposito("0014"));
        cn_.Execute(QStringLiteral("DELETE FROM deposito WHERE codigo = '0014'"));
    }
    // An outer rollback of an undone transaction ends it quietly.
    cn_.BeginTrans();
    cn_.BeginTrans();
    cn_.RollbackTrans();
    cn_.RollbackTrans();
    EXPECT_EQ(cn_.TransactionDepth(), 0);
    expectError(hr::NoTransaction, [&] { cn_.RollbackTrans(); });
}

// An engine error taken for a lost link while the engine still answers (on
// SQLite a failed disk or file, on PostgreSQL a link it still keeps) undoes
// the unit, and the engine is told to roll it back there and then: no lock
// of the unit outlives it (another connection writes at once), the session
// is idle, not in a transaction, and the connection's next unit begins and
// commits, whether its owner opens it again first or goes on with it as it
// is. Nothing of the undone unit is stored.
TEST_P(ConnectionTest, AnEngineErrorTakenForALostLinkRollsTheUnitBackOnTheEngine) {
    std::vector<std::pair<const char*, detail::ProviderFailure>> fallas;
    if (sqlite()) {
        fallas = {{"SQLITE_IOERR", detail::fromSqlite(SQLITE_IOERR, QStringLiteral("disk I/O error"))},
                  {"SQLITE_CORRUPT", detail::fromSqlite(SQLITE_CORRUPT, QStringLiteral("database disk image is malformed"))},
                  {"SQLITE_CANTOPEN", detail::fromSqlite(SQLITE_CANTOPEN, QStringLiteral("unable to open database file"))},
                  {"SQLITE_NOTADB", detail::fromSqlite(SQLITE_NOTADB, QStringLiteral("file is not a database"))}};
    } else {
        fallas = {{"08006", detail::fromPostgres(QStringLiteral("08006"), QStringLiteral("could not receive data from server"))},
                  {"57P01", detail::fromPostgres(QStringLiteral("57P01"),
                                                 QStringLiteral("terminating connection due to administrator command"))}};
    }
    Connection otra;
    otra.Open(text());
    if (!sqlite()) native(otra, QStringLiteral("SET lock_timeout = 1000"));
    otra.setCommandTimeout(1);   // SQLite: the wait for the write lock
    const auto cantidad = [&](const char* codigo) {
        return otra.Execute(QStringLiteral("SELECT cantidad FROM articulo WHERE codigo = '%1'").arg(QLatin1String(codigo)))
            .Fields(0).Value().toLong();
    };
    long vuelta = 0;
    for (const auto& [nombre, falla] : fallas) {
        for (const bool reabre : {false, true}) {
            SCOPED_TRACE(std::string(nombre) + (reabre ? " con reapertura" : " sin reapertura"));
            ++vuelta;
            Connection a;
            a.Open(text());
            int reaperturas = 0;
            if (reabre)
                a.setReopen([&] {
                    ++reaperturas;
                    a.Close();
                    a.Open(text());
                    return true;
                });
            const long pid = sqlite() ? 0 : a.Execute(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).Value().toLong();

            a.BeginTrans();
            a.Execute(QStringLiteral("UPDATE articulo SET cantidad = 500 WHERE codigo = 'A1'"));
            {
                FallaEnSentencia f(QStringLiteral("cantidad = 501"), falla);
                expectError(hr::Fail, [&] { a.Execute(QStringLiteral("UPDATE articulo SET cantidad = 501 WHERE codigo = 'A2'")); });
            }
            EXPECT_EQ(a.TransactionUndone(), Undone::LostLink);
            EXPECT_EQ(a.TransactionDepth(), 1);
            // Nothing of the unit holds the engine any longer.
            if (!sqlite()) {
                EXPECT_EQ(otra.Execute(QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = %1").arg(pid))
                              .Fields(0).Value().text(),
                          QStringLiteral("idle"));
            }
            try {
                otra.Execute(QStringLiteral("UPDATE articulo SET descripcion = descripcion WHERE codigo = 'A1'"));
            } catch (const core::VbError& e) {
                ADD_FAILURE() << "otra conexión no pudo escribir: " << e.description().toStdString();
            }
            expectError(hr::TransactionAborted, [&] { a.Execute(QStringLiteral("SELECT COUNT(*) FROM articulo")); });
            a.RollbackTrans();
            EXPECT_EQ(a.TransactionDepth(), 0);

            // The connection goes on: a statement on its own, then a unit that commits.
            try {
                EXPECT_EQ(a.Execute(QStringLiteral("SELECT COUNT(*) FROM articulo")).Fields(0).Value().toLong(), 3);
                a.BeginTrans();
                a.Execute(QStringLiteral("UPDATE articulo SET cantidad = %1 WHERE codigo = 'B1'").arg(vuelta));
                a.CommitTrans();
            } catch (const core::VbError& e) {
                ADD_FAILURE() << "la unidad siguiente falló: " << e.description().toStdString();
            }
            EXPECT_EQ(reaperturas, reabre ? 1 : 0);
            EXPECT_EQ(a.TransactionDepth(), 0);
            EXPECT_EQ(cantidad("B1"), vuelta);
            EXPECT_EQ(cantidad("A1"), 10);   // the undone unit's write never lands
            EXPECT_EQ(cantidad("A2"), 20);
            if (!sqlite() && !reabre) {
                EXPECT_EQ(otra.Execute(QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = %1").arg(pid))
                              .Fields(0).Value().text(),
                          QStringLiteral("idle"));
            }
            a.setReopen({});
            a.Close();
        }
    }
    otra.Close();
}

// The script runner's batch: a failing statement is reported, the ones after it
// still run, and the transaction stays open until its own ROLLBACK.
TEST_P(ConnectionTest, FailedStatementInABatchKeepsTheTransactionForItsRollback) {
    const QString batch = QStringLiteral(
        "BEGIN TRANSACTION \r\r\rINSERT INTO deposito (codigo, nombre) VALUES ('0001', 'Repetido')\r"
        "INSERT INTO deposito (codigo, nombre) VALUES ('0007', 'Septimo')\r");
    expectError(hr::IntegrityViolation, [&] { cn_.Execute(batch); });
    ASSERT_EQ(cn_.Errors().Count(), 2);
    EXPECT_EQ(cn_.Errors().Item(0).NativeError(), 2627);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nombre FROM deposito WHERE codigo = '0007'")).toString(),
              QStringLiteral("Septimo"));
    cn_.Execute(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT nombre FROM deposito WHERE codigo = '0007'")).isNull());

    // Without errors the same shape commits.
    cn_.Execute(QStringLiteral("BEGIN TRANSACTION \r\r\rUPDATE deposito SET nombre = 'Norte' WHERE codigo = '0002'\r"));
    cn_.Execute(QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT nombre FROM deposito WHERE codigo = '0002'")).toString(),
              QStringLiteral("Norte"));
}

TEST_P(ConnectionTest, IfExistsBatchesRunTheRightBranch) {
    const QString upsert = QStringLiteral(
        "IF NOT EXISTS (SELECT * FROM deposito WHERE codigo = '0003') "
        "INSERT INTO deposito (codigo, nombre) VALUES ('0003', 'Tercero') "
        "ELSE UPDATE deposito SET nombre = 'Tercero bis' WHERE codigo = '0003'");
    cn_.Execute(upsert);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nombre FROM deposito WHERE codigo = '0003'")).toString(),
              QStringLiteral("Tercero"));
    cn_.Execute(upsert);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nombre FROM deposito WHERE codigo = '0003'")).toString(),
              QStringLiteral("Tercero bis"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM deposito")).toLong(), 3);
}

// A test procedure: adds a depot and returns it.
ProcedureResult altaDeposito(Connection& cn, const ProcedureArgs& args) {
    Command cmd;
    cmd.setActiveConnection(cn);
    cmd.setCommandText(QStringLiteral("INSERT INTO deposito (codigo, nombre) VALUES (?, ?)"));
    cmd.Parameters().Append(cmd.CreateParameter(QStringLiteral("@Codigo"), adChar, adParamInput, 4,
                                                args.value(0, QStringLiteral("Codigo"))));
    cmd.Parameters().Append(cmd.CreateParameter(QStringLiteral("@Nombre"), adVarChar, adParamInput, 30,
                                                args.value(1, QStringLiteral("Nombre"))));
    ProcedureResult r;
    long n = 0;
    cmd.Execute(&n);
    r.recordsAffected = n;
    cmd.setCommandText(QStringLiteral("SELECT codigo, nombre FROM deposito WHERE codigo = ?"));
    cmd.Parameters().Delete(1);
    r.recordset = cmd.Execute();
    return r;
}

TEST_P(ConnectionTest, ExecRunsTheRegisteredProcedure) {
    registerProcedure(QStringLiteral("ADO_Test_AltaDeposito"), altaDeposito);
    long n = 0;
    Recordset rs = cn_.Execute(QStringLiteral("EXEC dbo.ado_test_altadeposito '0008', 'Octavo'"), &n);
    EXPECT_EQ(n, 1);
    ASSERT_EQ(rs.State(), adStateOpen);
    EXPECT_EQ(rs.Fields(QStringLiteral("NOMBRE")).Value().toString(), QStringLiteral("Octavo"));

    // Named arguments through a command of type stored procedure.
    Command cmd;
    cmd.setActiveConnection(cn_);
    cmd.setCommandType(adCmdStoredProc);
    cmd.setCommandText(QStringLiteral("[dbo].[ADO_TEST_ALTADEPOSITO]"));
    cmd.Parameters().Append(cmd.CreateParameter(QStringLiteral("@Nombre"), adVarChar, adParamInput, 30, QStringLiteral("Noveno")));
    cmd.Parameters().Append(cmd.CreateParameter(QStringLiteral("@Codigo"), adChar, adParamInput, 4, QStringLiteral("9")));
    rs = cmd.Execute();
    EXPECT_EQ(rs.Fields(QStringLiteral("codigo")).Value().toString(), QStringLiteral("9   "));   // adChar goes padded

    // The procedure's own failure reaches the caller with its native number, and
    // inside a transaction its work is undone with the rest.
    cn_.BeginTrans();
    cn_.Execute(QStringLiteral("EXEC ado_test_altadeposito '0010', 'Decimo'"));
    expectError(hr::IntegrityViolation, [&] { cn_.Execute(QStringLiteral("EXEC ado_test_altadeposito '0010', 'Otra vez'")); });
    EXPECT_EQ(cn_.Errors().Item(0).NativeError(), 2627);
    cn_.RollbackTrans();
    EXPECT_TRUE(scalar(QStringLiteral("SELECT nombre FROM deposito WHERE codigo = '0010'")).isNull());

    expectError(hr::ErrorsInCommand, [&] { cn_.Execute(QStringLiteral("EXEC no_existe 1, 'x'")); });
    EXPECT_EQ(cn_.Errors().Item(0).NativeError(), native::ProcedureNotFound);
    EXPECT_EQ(cn_.Errors().Item(0).Description(), QStringLiteral("Could not find stored procedure 'no_existe'."));
    unregisterProcedure(QStringLiteral("ado_test_altadeposito"));
}

TEST_P(ConnectionTest, CommandBindsValuesWithoutSplicingThem) {
    Command cmd;
    cmd.setActiveConnection(cn_);
    cmd.setCommandText(QStringLiteral("INSERT INTO deposito (codigo, nombre) VALUES (?, ?)"));
    const QString hostile = QStringLiteral("x'); DELETE FROM articulo; --");
    long n = 0;
    cmd.Execute(&n, {QStringLiteral("0004"), hostile.left(30)});
    EXPECT_EQ(n, 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nombre FROM deposito WHERE codigo = '0004'")).toString(), hostile.left(30));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM articulo")).toLong(), 3);
    // A text longer than a parameter's size is refused before it is sent.
    Command c2;
    c2.setActiveConnection(cn_);
    c2.setCommandText(QStringLiteral("SELECT * FROM deposito WHERE codigo = ?"));
    c2.Parameters().Append(c2.CreateParameter(QStringLiteral("@c"), adVarChar, adParamInput, 4, QStringLiteral("00001")));
    expectError(hr::MultipleStep, [&] { c2.Execute(); });
    Command closed;
    expectError(aderr::ConnectionUnusable, [&] { closed.Execute(); });
}

// Values a statement without rows carries reach the table as they were
// given, several rows to a statement; inside a transaction a refused one
// undoes only itself; a number compared with a text still runs.
TEST_P(ConnectionTest, BoundValuesOfStatementsWithoutRowsArriveAsGiven) {
    cn_.BeginTrans();
    Command cmd;
    cmd.setActiveConnection(cn_);
    cmd.setCommandText(QStringLiteral("INSERT INTO articulo (codigo, descripcion, deposito, costo, cantidad, peso) "
                                      "VALUES (?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?)"));
    long n = 0;
    cmd.Execute(&n, {QStringLiteral("C1"), QStringLiteral("Caño 'ñandú' ?"), QStringLiteral("0001"), 0.1, 2000000000L, 3.0,
                     QStringLiteral("C2"), vb::Value::null(), QStringLiteral("0002"), -1234.5678, -7L, 1e-4},
                adExecuteNoRecords);
    EXPECT_EQ(n, 2);
    // A duplicate among them: the statement is refused whole, the transaction goes on.
    expectError(hr::IntegrityViolation, [&] {
        cmd.Execute(nullptr, {QStringLiteral("C3"), QStringLiteral("x"), QStringLiteral("0001"), 1.0, 1L, 1.0,
                              QStringLiteral("C1"), QStringLiteral("y"), QStringLiteral("0001"), 1.0, 1L, 1.0},
                    adExecuteNoRecords);
    });
    Command marca;
    marca.setActiveConnection(cn_);
    marca.setCommandText(QStringLiteral("UPDATE articulo SET cantidad = cantidad + 1 WHERE deposito <> ? AND codigo = ?"));
    marca.Execute(&n, {5L, QStringLiteral("C2")}, adExecuteNoRecords);
    EXPECT_EQ(n, 1);
    cn_.CommitTrans();
    EXPECT_EQ(scalar(QStringLiteral("SELECT descripcion FROM articulo WHERE codigo = 'C1'")).toString(),
              QStringLiteral("Caño 'ñandú' ?"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT costo FROM articulo WHERE codigo = 'C1'")).toDouble(), 0.1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cantidad FROM articulo WHERE codigo = 'C1'")).toDouble(), 2000000000.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT peso FROM articulo WHERE codigo = 'C1'")).toDouble(), 3.0);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT descripcion FROM articulo WHERE codigo = 'C2'")).isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT costo FROM articulo WHERE codigo = 'C2'")).toDouble(), -1234.5678);
    EXPECT_EQ(scalar(QStringLiteral("SELECT cantidad FROM articulo WHERE codigo = 'C2'")).toDouble(), -6.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT peso FROM articulo WHERE codigo = 'C2'")).toDouble(), 1e-4);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT codigo FROM articulo WHERE codigo = 'C3'")).isNull());
}

// Deferred statements: every row arrives as a plain statement would write
// it, and a failure is never lost: it is raised (with the statement's own
// error) by the next deferred statement, by FinishDeferred, by any other
// statement or by the commit, and the transaction then rolls back whole.
// An engine that cannot defer raises it at once, which the contract allows.
TEST_P(ConnectionTest, DeferredStatementsLoseNoFailureAndWriteWhatPlainOnesWrite) {
    const QString alta = QStringLiteral("INSERT INTO articulo (codigo, descripcion, deposito, costo, cantidad, peso) "
                                        "VALUES (?, ?, ?, ?, ?, ?)");
    const QString dosAltas = alta + QStringLiteral(", (?, ?, ?, ?, ?, ?)");
    const QString otraAlta = QStringLiteral("INSERT INTO articulo (codigo, descripcion, deposito, costo, cantidad, peso) "
                                            "SELECT ?, ?, ?, ?, ?, ?");
    const auto ejecuta = [&](const QString& texto, const std::vector<vb::Value>& valores, long opciones) {
        Command cmd;
        cmd.setActiveConnection(cn_);
        cmd.setCommandText(texto);
        cmd.Execute(nullptr, valores, opciones);
    };
    const long diferida = adExecuteNoRecords | adExecuteDeferred;
    const auto fila = [](const char* codigo, const QString& descripcion, double costo) {
        return std::vector<vb::Value>{QString::fromLatin1(codigo), descripcion, QStringLiteral("0001"), costo, 3L, 0.5};
    };
    const auto filas = [&]() { return scalar(QStringLiteral("SELECT COUNT(*) FROM articulo")).toDouble(); };

    // All good: rows in order, a text first seen in the middle prepared on the way.
    cn_.BeginTrans();
    ejecuta(alta, fila("D1", QStringLiteral("Caño 'ñ' ?"), 0.1), diferida);
    ejecuta(alta, fila("D2", QString(), -1234.5678), diferida);
    std::vector<vb::Value> dos = fila("D3", QStringLiteral("x"), 1);
    for (const vb::Value& v : fila("D4", QStringLiteral("y"), 2.25)) dos.push_back(v);
    ejecuta(dosAltas, dos, diferida);
    ejecuta(alta, fila("D5", QStringLiteral("z"), 1e-4), diferida);
    // A statement of another kind sees them all.
    EXPECT_EQ(filas(), 8.0);
    ejecuta(alta, fila("D6", QStringLiteral("w"), 7), diferida);
    cn_.FinishDeferred();
    cn_.CommitTrans();
    EXPECT_EQ(filas(), 9.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT descripcion FROM articulo WHERE codigo = 'D1'")).toString(),
              QStringLiteral("Caño 'ñ' ?"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT costo FROM articulo WHERE codigo = 'D2'")).toDouble(), -1234.5678);
    EXPECT_EQ(scalar(QStringLiteral("SELECT costo FROM articulo WHERE codigo = 'D4'")).toDouble(), 2.25);
    EXPECT_EQ(scalar(QStringLiteral("SELECT peso FROM articulo WHERE codigo = 'D6'")).toDouble(), 0.5);

    // The error a plain statement gives, to compare with the deferred one's.
    const auto errorDe = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const core::VbError& e) {
            return std::make_tuple(e.number(), cn_.Errors().Item(0).NativeError(), e.description());
        }
        return std::make_tuple(0L, 0L, QString());
    };
    struct Caso {
        const char* que;
        std::vector<vb::Value> valores;   // of the failing statement
        std::function<void()> despues;    // what comes after it
    };
    const std::vector<Caso> casos = {
        {"duplicado, luego otra diferida", fila("A1", QStringLiteral("x"), 1),
         [&] { ejecuta(alta, fila("E1", QStringLiteral("x"), 1), diferida); }},
        {"truncado, luego FinishDeferred", fila("E2", QStringLiteral("Una descripcion demasiado larga"), 1),
         [&] { cn_.FinishDeferred(); }},
        {"duplicado, luego una lectura", fila("A2", QStringLiteral("x"), 1), [&] { filas(); }},
        {"duplicado, luego un texto nuevo", fila("B1", QStringLiteral("x"), 1),
         [&] { ejecuta(otraAlta, fila("E3", QStringLiteral("x"), 1), diferida); }},
        {"duplicado, luego el commit", fila("A2", QStringLiteral("x"), 1), [&] { cn_.CommitTrans(); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        cn_.BeginTrans();
        const auto plano = errorDe([&] { ejecuta(alta, c.valores, adExecuteNoRecords | adExecuteWholeWork); });
        cn_.RollbackTrans();
        ASSERT_NE(std::get<0>(plano), 0L);

        cn_.BeginTrans();
        ejecuta(alta, fila("E0", QStringLiteral("antes"), 1), diferida);
        const auto diferido = errorDe([&] {
            ejecuta(alta, c.valores, diferida);
            c.despues();
        });
        EXPECT_EQ(diferido, plano);
        if (cn_.State() == adStateOpen) {
            try {
                cn_.RollbackTrans();
            } catch (const core::VbError&) {
                // the failed commit already ended it
            }
        }
        EXPECT_EQ(filas(), 9.0);
        EXPECT_TRUE(scalar(QStringLiteral("SELECT codigo FROM articulo WHERE codigo = 'E0'")).isNull());
    }

    // A text first prepared inside a spoilt transaction is prepared again later.
    cn_.BeginTrans();
    ejecuta(alta, fila("F1", QStringLiteral("x"), 1), diferida);
    ejecuta(otraAlta, fila("F2", QStringLiteral("x"), 1), diferida);
    cn_.CommitTrans();
    EXPECT_EQ(filas(), 11.0);

    // A number compared with a text is refused by the server's preparation
    // at most once: from then on the statement goes the way that runs it.
    const QString suma = QStringLiteral("UPDATE articulo SET cantidad = cantidad + 1 WHERE deposito <> ? AND codigo = ?");
    for (int intento = 0; intento < 2; ++intento) {
        cn_.BeginTrans();
        try {
            ejecuta(suma, {5L, QStringLiteral("A1")}, diferida);
            cn_.FinishDeferred();
            cn_.CommitTrans();
            break;
        } catch (const core::VbError&) {
            cn_.RollbackTrans();
            ASSERT_EQ(intento, 0);
        }
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT cantidad FROM articulo WHERE codigo = 'A1'")).toDouble(), 11.0);

    // Outside a transaction each one is its own work: its failure comes at once.
    expectError(hr::IntegrityViolation, [&] { ejecuta(alta, fila("A1", QStringLiteral("x"), 1), diferida); });
    ejecuta(alta, fila("G1", QStringLiteral("x"), 1), diferida);
    EXPECT_EQ(filas(), 12.0);
}

TEST_P(ConnectionTest, OpenSchemaListsTablesAndColumns) {
    Recordset t = cn_.OpenSchema(adSchemaTables);
    QStringList found;
    for (; !t.Eof(); t.MoveNext())
        found << t.Fields(QStringLiteral("TABLE_NAME")).Value().toString().toLower() + QLatin1Char('/') +
                     t.Fields(QStringLiteral("TABLE_TYPE")).Value().toString();
    EXPECT_TRUE(found.contains(QStringLiteral("articulo/TABLE"))) << found.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("v_articulo/VIEW")));

    // Restricted by catalog, schema, table and column, names compared without case.
    Recordset c = cn_.OpenSchema(adSchemaColumns, {database_.toUpper(), {}, QStringLiteral("ARTICULO"), {}});
    QStringList columns;
    for (; !c.Eof(); c.MoveNext()) columns << c.Fields(QStringLiteral("COLUMN_NAME")).Value().toString();
    EXPECT_EQ(columns.join(QLatin1Char(',')),
              QStringLiteral("id,codigo,descripcion,deposito,costo,cantidad,peso,alta,activo"));
    c = cn_.OpenSchema(adSchemaColumns, {database_, {}, QStringLiteral("articulo"), QStringLiteral("CODIGO")});
    ASSERT_EQ(c.RecordCount(), 1);
    EXPECT_EQ(c.Fields(QStringLiteral("DATA_TYPE")).Value().toLong(), adVarChar);
    EXPECT_EQ(c.Fields(QStringLiteral("CHARACTER_MAXIMUM_LENGTH")).Value().toLong(), 10);
    EXPECT_EQ(cn_.OpenSchema(adSchemaColumns, {QStringLiteral("otra"), {}, QStringLiteral("articulo"), {}}).RecordCount(), 0);
    EXPECT_EQ(cn_.OpenSchema(adSchemaColumns, {{}, {}, QStringLiteral("no_existe"), {}}).RecordCount(), 0);
}

ADO_ON_ENGINES(ConnectionTest);

// --- SQLite only ------------------------------------------------------------

class SqliteConnection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        EngineSettings s;
        s.dataFolder = dir_.path() + QStringLiteral("/datos");
        setEngineSettings(s);
    }
    QTemporaryDir dir_;
};

TEST_F(SqliteConnection, DatabaseNamesCannotChooseAPath) {
    const char* bad[] = {"../fuera", "a/b", "a\\b", ".oculta", "dos..puntos", "con espacio", "", "x*"};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        Connection cn;
        const core::VbError e = expectError(hr::Fail, [&] {
            cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =%1;UId=u;Pwd=p;").arg(QString::fromLatin1(name)));
        });
        EXPECT_EQ(cn.State(), adStateClosed);
        ASSERT_EQ(cn.Errors().Count(), 1);
        EXPECT_EQ(cn.Errors().Item(0).NativeError(), native::CannotOpenDatabase);
        EXPECT_TRUE(e.description().contains(QLatin1String("base de datos"))) << e.description().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir_.path() + QStringLiteral("/fuera.sqlite")));
    EXPECT_TRUE(createSqliteDatabase(QStringLiteral("Compañía-2.bis")));
    EXPECT_FALSE(createSqliteDatabase(QStringLiteral("Compañía-2.bis")));
}

TEST_F(SqliteConnection, MissingDatabaseIsNotCreatedByOpening) {
    Connection cn;
    expectError(hr::Fail, [&] { cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =nueva;UId=u;Pwd=p;")); });
    EXPECT_EQ(cn.Errors().Item(0).NativeError(), native::CannotOpenDatabase);
    EXPECT_FALSE(QFileInfo::exists(sqliteDatabasePath(QStringLiteral("nueva"))));
    // A database created under another case is found: the server ignored case in names.
    createSqliteDatabase(QStringLiteral("Empresa"));
    cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =EMPRESA;UId=u;Pwd=p;"));
    EXPECT_EQ(cn.State(), adStateOpen);
}

TEST_F(SqliteConnection, OracleAndAccessProvidersAreRefused) {
    Connection cn;
    const core::VbError e = expectError(hr::Fail, [&] {
        cn.Open(QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;"));
    });
    EXPECT_EQ(e.description(), QStringLiteral("El motor Oracle no está disponible en esta plataforma."));
    const core::VbError a = expectError(hr::Fail, [&] {
        cn.Open(QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =C:\\x.mdb;User Id=Admin;Password=;"));
    });
    EXPECT_EQ(a.description(), QStringLiteral("El motor Access no está disponible en esta plataforma."));
}

// Another program holding the write lock past the command timeout: the
// statement fails as a dropped link does, which the reconnection policy handles.
TEST_F(SqliteConnection, LockHeldPastTheTimeoutFailsAsALostLink) {
    createSqliteDatabase(QStringLiteral("bloqueo"));
    const QString text = QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =bloqueo;UId=u;Pwd=p;");
    Connection a, b;
    a.Open(text);
    b.Open(text);
    a.Execute(QStringLiteral("CREATE TABLE t (x int)"));
    a.BeginTrans();
    a.Execute(QStringLiteral("INSERT INTO t (x) VALUES (1)"));
    b.setCommandTimeout(1);
    expectError(hr::Fail, [&] { b.Execute(QStringLiteral("INSERT INTO t (x) VALUES (2)")); });
    EXPECT_EQ(b.Errors().Item(0).NativeError(), native::NetworkError);
    // A caller that must tell a wait in vain from a lost link can.
    EXPECT_TRUE(esEsperaDeBloqueo(b.Errors().Item(0)));
    a.CommitTrans();
    b.Execute(QStringLiteral("INSERT INTO t (x) VALUES (2)"));
}

// A wait for the write lock given up as a unit begins (which is where a
// unit waits on this engine: it takes the lock as it begins) is told as a
// wait, never as a lost link; no unit was begun, and once the lock is free
// the unit begins and writes.
TEST_F(SqliteConnection, AWaitGivenUpAsAUnitBeginsLeavesNoUnitAndNoLostLink) {
    createSqliteDatabase(QStringLiteral("espera"));
    const QString text = QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =espera;UId=u;Pwd=p;");
    Connection a, b;
    a.Open(text);
    b.Open(text);
    a.Execute(QStringLiteral("CREATE TABLE t (x int)"));
    b.BeginTrans();
    b.Execute(QStringLiteral("INSERT INTO t (x) VALUES (1)"));
    a.setCommandTimeout(1);
    expectError(hr::Fail, [&] { a.BeginTrans(); });
    EXPECT_TRUE(esEsperaDeBloqueo(a.Errors().Item(0)));
    EXPECT_FALSE(a.LinkLost());
    expectError(hr::NoTransaction, [&] { a.CommitTrans(); });
    b.CommitTrans();
    a.BeginTrans();
    EXPECT_EQ(a.Execute(QStringLiteral("SELECT COUNT(*) FROM t")).Fields(0).Value().toLong(), 1);
    a.Execute(QStringLiteral("INSERT INTO t (x) VALUES (2)"));
    a.CommitTrans();
    EXPECT_EQ(b.Execute(QStringLiteral("SELECT COUNT(*) FROM t")).Fields(0).Value().toLong(), 2);
}

// A unit of work waits for another connection's write lock as it begins,
// even one that reads before it writes (which SQLite would refuse at its
// first write, without waiting), and reads what that one committed.
TEST_F(SqliteConnection, AUnitThatReadsFirstWaitsForAnotherWriterAndWritesAfterIt) {
    createSqliteDatabase(QStringLiteral("espera"));
    const QString text = QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =espera;UId=u;Pwd=p;");
    Connection b;
    b.Open(text);
    b.Execute(QStringLiteral("CREATE TABLE t (x int)"));
    std::atomic<bool> retenido{false};
    std::thread otro([&] {
        Connection a;
        a.Open(text);
        a.BeginTrans();
        a.Execute(QStringLiteral("INSERT INTO t (x) VALUES (1)"));
        retenido = true;
        QThread::msleep(500);
        a.CommitTrans();
        a.Close();
    });
    while (!retenido)
        QThread::msleep(1);
    QElapsedTimer reloj;
    reloj.start();
    try {
        b.BeginTrans();
        EXPECT_EQ(b.Execute(QStringLiteral("SELECT COUNT(*) FROM t")).Fields(0).Value().toLong(), 1);
        b.Execute(QStringLiteral("INSERT INTO t (x) VALUES (2)"));
        b.CommitTrans();
    } catch (const core::VbError& e) {
        ADD_FAILURE() << e.description().toStdString();
    }
    EXPECT_GE(reloj.elapsed(), 300);
    otro.join();
    EXPECT_EQ(b.Execute(QStringLiteral("SELECT COUNT(*) FROM t")).Fields(0).Value().toLong(), 2);
}

// The lock wait of the engine settings bounds the wait (the command's time
// is longer); a connection set to only read begins without the write lock,
// neither waiting for a writer nor keeping one waiting.
TEST_F(SqliteConnection, TheLockWaitSettingBoundsTheWaitAndAReadOnlyUnitTakesNoWriteLock) {
    EngineSettings s = engineSettings();
    s.lockTimeoutMs = 300;
    setEngineSettings(s);
    createSqliteDatabase(QStringLiteral("plazo"));
    const QString text = QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =plazo;UId=u;Pwd=p;");
    Connection a, b, lector;
    a.Open(text);
    b.Open(text);
    lector.Open(text);
    a.Execute(QStringLiteral("CREATE TABLE t (x int)"));
    a.Execute(QStringLiteral("INSERT INTO t (x) VALUES (1)"));
    QSqlQuery(lector.database()).exec(QStringLiteral("PRAGMA query_only = ON"));
    lector.BeginTrans();
    EXPECT_EQ(lector.Execute(QStringLiteral("SELECT COUNT(*) FROM t")).Fields(0).Value().toLong(), 1);

    a.BeginTrans();
    a.Execute(QStringLiteral("INSERT INTO t (x) VALUES (2)"));
    EXPECT_EQ(b.CommandTimeout(), 30);
    QElapsedTimer reloj;
    reloj.start();
    expectError(hr::Fail, [&] { b.BeginTrans(); });
    EXPECT_TRUE(esEsperaDeBloqueo(b.Errors().Item(0)));
    expectError(hr::Fail, [&] { b.Execute(QStringLiteral("INSERT INTO t (x) VALUES (3)")); });
    EXPECT_TRUE(esEsperaDeBloqueo(b.Errors().Item(0)));
    EXPECT_GE(reloj.elapsed(), 500);
    EXPECT_LT(reloj.elapsed(), 5000);
    // A shorter command time bounds it in turn.
    s.lockTimeoutMs = 60000;
    setEngineSettings(s);
    Connection c;
    c.Open(text);
    c.setCommandTimeout(1);
    reloj.restart();
    expectError(hr::Fail, [&] { c.BeginTrans(); });
    EXPECT_LT(reloj.elapsed(), 5000);

    // The reader goes on with what it read, and begins again at once.
    reloj.restart();
    EXPECT_EQ(lector.Execute(QStringLiteral("SELECT COUNT(*) FROM t")).Fields(0).Value().toLong(), 1);
    lector.RollbackTrans();
    lector.BeginTrans();
    EXPECT_EQ(lector.Execute(QStringLiteral("SELECT COUNT(*) FROM t")).Fields(0).Value().toLong(), 1);
    EXPECT_LT(reloj.elapsed(), 200);
    a.CommitTrans();
    lector.RollbackTrans();
    a.Close();
    b.Close();
    c.Close();
    lector.Close();
}

// --- PostgreSQL only ----------------------------------------------------------

TEST(PostgresConnection, DroppedLinkFailsAsLostAndReopens) {
    REQUIRE_POSTGRES(pg);
    ASSERT_TRUE(testsupport::createFreshDatabase(pg, QStringLiteral("ado_enlace")));
    EngineSettings s;
    s.engine = sql::Engine::PostgreSQL;
    setEngineSettings(s);
    // The server text may name the port, as "host:port" or "host,port".
    const QString text = QStringLiteral("PROVIDER=SQLOLEDB;Server=%1,%2;Database =ado_enlace;UId=%3;Pwd=%4;")
                             .arg(pg.host).arg(pg.port).arg(pg.user, adotest::quoted(pg.password));
    Connection a, admin;
    a.Open(text);
    admin.Open(text);
    const long pid = a.Execute(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).Value().toLong();
    admin.Execute(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    const core::VbError e = expectError(hr::Fail, [&] { a.Execute(QStringLiteral("SELECT 1")); });
    EXPECT_EQ(a.Errors().Item(0).NativeError(), native::NetworkError);
    EXPECT_EQ(a.Errors().Item(0).SQLState(), QStringLiteral("08S01"));
    // The silent reopen of the reconnection policy.
    a.Close();
    a.Open(text);
    EXPECT_EQ(a.Execute(QStringLiteral("SELECT 1")).Fields(0).Value().toLong(), 1);
    admin.Close();
}

// A session the server ended, or chose as a deadlock's victim, inside a
// transaction: the server undid the unit. What comes after it on the
// connection fails until the unit's own end; a deadlock is not a lost link.
TEST(PostgresConnection, ALostLinkOrADeadlockInsideATransactionUndoesTheUnit) {
    REQUIRE_POSTGRES(pg);
    ASSERT_TRUE(testsupport::createFreshDatabase(pg, QStringLiteral("ado_deshecha")));
    usaServidor(pg);
    const QString text = QStringLiteral("PROVIDER=SQLOLEDB;Server=%1,%2;Database =ado_deshecha;UId=%3;Pwd=%4;")
                             .arg(pg.host).arg(pg.port).arg(pg.user, adotest::quoted(pg.password));
    Connection a, admin;
    a.Open(text);
    admin.Open(text);
    admin.Execute(QStringLiteral("CREATE TABLE t (id int PRIMARY KEY, x int)"));
    admin.Execute(QStringLiteral("INSERT INTO t (id, x) VALUES (1, 0), (2, 0)"));
    const auto valor = [&](int id) {
        return admin.Execute(QStringLiteral("SELECT x FROM t WHERE id = %1").arg(id)).Fields(0).Value().toLong();
    };

    // The session ended from elsewhere while the unit wrote.
    a.BeginTrans();
    a.Execute(QStringLiteral("UPDATE t SET x = 5 WHERE id = 1"));
    const long pid = a.Execute(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).Value().toLong();
    admin.Execute(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    expectError(hr::Fail, [&] { a.Execute(QStringLiteral("UPDATE t SET x = 6 WHERE id = 2")); });
    EXPECT_EQ(a.TransactionUndone(), Undone::LostLink);
    EXPECT_TRUE(a.LinkLost());
    expectError(hr::TransactionAborted, [&] { a.Execute(QStringLiteral("UPDATE t SET x = 7 WHERE id = 2")); });
    expectError(hr::TransactionAborted, [&] { a.CommitTrans(); });
    EXPECT_EQ(a.TransactionDepth(), 0);
    EXPECT_EQ(valor(1), 0);
    a.Close();
    a.Open(text);
    EXPECT_FALSE(a.LinkLost());

    // A deadlock with another session: this one waits first, so the server
    // picks it as the victim.
    PGconn* b = PQconnectdb(QStringLiteral("host=%1 port=%2 dbname=ado_deshecha user=%3 password=%4")
                                .arg(pg.host).arg(pg.port).arg(pg.user, pg.password).toUtf8().constData());
    ASSERT_EQ(PQstatus(b), CONNECTION_OK) << PQerrorMessage(b);
    PQclear(PQexec(b, "BEGIN"));
    PQclear(PQexec(b, "UPDATE t SET x = 20 WHERE id = 2"));
    a.BeginTrans();
    a.Execute(QStringLiteral("UPDATE t SET x = 10 WHERE id = 1"));
    std::thread otra([b] {
        QThread::msleep(300);
        PQclear(PQexec(b, "UPDATE t SET x = 21 WHERE id = 1"));   // waits for a, closing the cycle
        PQclear(PQexec(b, "COMMIT"));
    });
    const core::VbError e = expectError(hr::Fail, [&] { a.Execute(QStringLiteral("UPDATE t SET x = 11 WHERE id = 2")); });
    otra.join();
    PQfinish(b);
    EXPECT_EQ(a.Errors().Item(0).NativeError(), native::Deadlock);
    EXPECT_EQ(a.TransactionUndone(), Undone::Deadlock);
    EXPECT_FALSE(a.LinkLost());
    expectError(hr::TransactionAborted, [&] { a.Execute(QStringLiteral("UPDATE t SET x = 12 WHERE id = 1")); });
    a.RollbackTrans();
    EXPECT_EQ(a.TransactionDepth(), 0);
    // The other session's work went through; this one's left nothing.
    EXPECT_EQ(valor(1), 21);
    EXPECT_EQ(valor(2), 20);
    EXPECT_EQ(a.Execute(QStringLiteral("SELECT 1")).Fields(0).Value().toLong(), 1);
    a.Close();
    admin.Close();
}

// A statement the server cancels for the command's time: alone it only
// fails; inside a unit it undoes the unit, as a wait given up does. The
// server's transaction ends there and then (its row locks free at once),
// what follows fails until the unit's end, and the next unit commits. It is
// neither a lock wait nor a lost link.
TEST(PostgresConnection, AStatementPastTheCommandTimeUndoesItsUnit) {
    REQUIRE_POSTGRES(pg);
    ASSERT_TRUE(testsupport::createFreshDatabase(pg, QStringLiteral("ado_tiempo")));
    usaServidor(pg);
    const QString text = QStringLiteral("PROVIDER=SQLOLEDB;Server=%1,%2;Database =ado_tiempo;UId=%3;Pwd=%4;")
                             .arg(pg.host).arg(pg.port).arg(pg.user, adotest::quoted(pg.password));
    Connection a, admin;
    a.Open(text);
    admin.Open(text);
    admin.Execute(QStringLiteral("CREATE TABLE t (id int PRIMARY KEY, x int)"));
    admin.Execute(QStringLiteral("INSERT INTO t (id, x) VALUES (1, 0), (2, 0)"));
    QSqlQuery(admin.database()).exec(QStringLiteral("SET lock_timeout = 1000"));
    const auto valor = [&](int id) {
        return admin.Execute(QStringLiteral("SELECT x FROM t WHERE id = %1").arg(id)).Fields(0).Value().toLong();
    };
    const long pid = a.Execute(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).Value().toLong();
    a.setCommandTimeout(1);
    const auto pasada = [&] {
        expectError(hr::Timeout, [&] { a.Execute(QStringLiteral("SELECT pg_sleep(3)")); });
        ASSERT_GE(a.Errors().Count(), 1);
        const Error& e = a.Errors().Item(0);
        EXPECT_TRUE(esTiempoAgotado(e));
        EXPECT_FALSE(esEsperaDeBloqueo(e));
        EXPECT_FALSE(a.LinkLost());
    };

    // Alone: nothing to undo.
    pasada();
    EXPECT_EQ(a.TransactionUndone(), Undone::No);
    EXPECT_EQ(a.Execute(QStringLiteral("SELECT 1")).Fields(0).Value().toLong(), 1);

    // In a unit.
    a.BeginTrans();
    a.Execute(QStringLiteral("UPDATE t SET x = 5 WHERE id = 1"));
    pasada();
    EXPECT_EQ(a.TransactionUndone(), Undone::Timeout);
    EXPECT_EQ(a.TransactionDepth(), 1);
    EXPECT_EQ(admin.Execute(QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = %1").arg(pid))
                  .Fields(0).Value().text(),
              QStringLiteral("idle"));
    try {
        admin.Execute(QStringLiteral("UPDATE t SET x = 9 WHERE id = 1"));   // the unit's row lock is gone
    } catch (const core::VbError& e) {
        ADD_FAILURE() << e.description().toStdString();
    }
    const core::VbError luego =
        expectError(hr::TransactionAborted, [&] { a.Execute(QStringLiteral("UPDATE t SET x = 6 WHERE id = 2")); });
    EXPECT_EQ(luego.description(), describeUndone(Undone::Timeout));
    a.RollbackTrans();
    EXPECT_EQ(a.TransactionDepth(), 0);
    a.BeginTrans();
    a.Execute(QStringLiteral("UPDATE t SET x = 7 WHERE id = 2"));
    a.CommitTrans();
    EXPECT_EQ(valor(1), 9);
    EXPECT_EQ(valor(2), 7);
    a.Close();
    admin.Close();
}

// The server's refusals are told in Spanish, naming what failed: a
// database missing on that server, a host no machine answers to.
TEST(PostgresConnection, RefusalsAreToldInSpanish) {
    REQUIRE_POSTGRES(pg);
    usaServidor(pg);
    struct Caso {
        QString servidor, base;
        long nativo;
        QString comienzo;
    };
    const Caso casos[] = {
        {pg.host, QStringLiteral("no_hay_tal_base"), native::CannotOpenDatabase,
         QStringLiteral("La base de datos «no_hay_tal_base» no existe en el servidor «%1:%2».").arg(pg.host).arg(pg.port)},
        {QStringLiteral("(local)"), QStringLiteral("postgres"), 17,
         QStringLiteral("No se encontró el servidor «(local)»")},
    };
    // The suite's convention logs in as a role named after the database:
    // a server without it says so.
    {
        Connection cn;
        const core::VbError e = expectError(hr::Fail, [&] {
            cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =sin_rol;UId=sin_rol;Pwd=sin_rol;").arg(pg.host));
        });
        EXPECT_EQ(cn.Errors().Item(0).NativeError(), native::LoginFailed);
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("El servidor «%1:%2» no tiene el usuario «sin_rol»")
                                                    .arg(pg.host).arg(pg.port)))
            << e.description().toStdString();
    }
    for (const Caso& c : casos) {
        Connection cn;
        const core::VbError e = expectError(hr::Fail, [&] {
            cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =%2;UId=%3;Pwd=%4;")
                        .arg(c.servidor, c.base, pg.user, pg.password.isEmpty() ? QStringLiteral("x") : pg.password));
        });
        ASSERT_GE(cn.Errors().Count(), 1);
        EXPECT_EQ(cn.Errors().Item(0).NativeError(), c.nativo) << c.servidor.toStdString();
        EXPECT_TRUE(e.description().startsWith(c.comienzo)) << e.description().toStdString();
    }
}

// A link whose other end vanished is given up after about a minute, on both
// ends: the server drops the session of a workstation that lost its power
// or network (keepalive probes from the first half minute on, and data left
// unacknowledged a minute), and the workstation a server that did.
TEST(PostgresConnection, BothEndsGiveUpAVanishedPeerAfterAboutAMinute) {
    REQUIRE_POSTGRES(pg);
    usaServidor(pg);
    Connection cn;
    cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =postgres;UId=%2;Pwd=%3;")
                .arg(pg.host, pg.user, adotest::quoted(pg.password)));
    const auto servidor = [&](const char* nombre) {
        return cn.Execute(QStringLiteral("SELECT current_setting('%1')").arg(QLatin1String(nombre)))
            .Fields(0).Value().text().toStdString();
    };
    EXPECT_EQ(servidor("tcp_keepalives_idle"), "30");
    EXPECT_EQ(servidor("tcp_keepalives_interval"), "10");
    EXPECT_EQ(servidor("tcp_keepalives_count"), "3");
    EXPECT_EQ(servidor("tcp_user_timeout"), "60000");

    const QVariant h = cn.database().driver()->handle();
    ASSERT_STREQ(h.typeName(), "pg_conn*");
    const int fd = PQsocket(*static_cast<PGconn* const*>(h.constData()));
    const auto opcion = [&](int nivel, int nombre) {
        int v = -1;
        socklen_t largo = sizeof v;
        return ::getsockopt(fd, nivel, nombre, &v, &largo) == 0 ? v : -1;
    };
    EXPECT_EQ(opcion(SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(opcion(IPPROTO_TCP, TCP_KEEPIDLE), 30);
    EXPECT_EQ(opcion(IPPROTO_TCP, TCP_KEEPINTVL), 10);
    EXPECT_EQ(opcion(IPPROTO_TCP, TCP_KEEPCNT), 3);
    EXPECT_EQ(opcion(IPPROTO_TCP, TCP_USER_TIMEOUT), 60000);
    cn.Close();
    setEngineSettings(EngineSettings{});
}

// A workstation that meets a row another one holds gives up after the
// session's lock wait, with the lock-timeout number; a frozen one's
// transaction has an end. Zero leaves the server's own setting.
TEST(PostgresConnection, SessionsCarryLockAndIdleInTransactionTimeouts) {
    REQUIRE_POSTGRES(pg);
    ASSERT_TRUE(testsupport::createFreshDatabase(pg, QStringLiteral("ado_esperas")));
    EngineSettings s = usaServidor(pg);
    const QString text = QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =ado_esperas;UId=%2;Pwd=%3;")
                             .arg(pg.host, pg.user, adotest::quoted(pg.password));
    {
        Connection cn;
        cn.Open(text);
        EXPECT_EQ(cn.Execute(QStringLiteral("SELECT current_setting('lock_timeout')")).Fields(0).Value().text(),
                  QStringLiteral("15s"));
        EXPECT_EQ(cn.Execute(QStringLiteral("SELECT current_setting('idle_in_transaction_session_timeout')"))
                      .Fields(0).Value().text(),
                  QStringLiteral("10min"));
    }
    s.lockTimeoutMs = 300;
    s.postgresIdleInTransactionMs = 0;
    setEngineSettings(s);
    Connection a, b;
    a.Open(text);
    b.Open(text);
    EXPECT_EQ(b.Execute(QStringLiteral("SELECT current_setting('idle_in_transaction_session_timeout')")).Fields(0).Value().text(),
              QStringLiteral("0"));
    a.Execute(QStringLiteral("CREATE TABLE libro (n int)"));
    a.Execute(QStringLiteral("INSERT INTO libro (n) VALUES (1)"));
    a.BeginTrans();
    a.Execute(QStringLiteral("UPDATE libro SET n = 2"));
    expectError(hr::ErrorsInCommand, [&] { b.Execute(QStringLiteral("UPDATE libro SET n = 3")); });
    EXPECT_EQ(b.Errors().Item(0).NativeError(), native::LockTimeout);
    a.RollbackTrans();
    setEngineSettings(EngineSettings{});
}

TEST(PostgresConnection, FailedLoginStaysClosedAndKeepsTheSecretOut) {
    REQUIRE_POSTGRES(pg);
    usaServidor(pg);
    Connection cn;
    const QString secret = QStringLiteral("clave;equivocada");
    const core::VbError e = expectError(hr::Fail, [&] {
        cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =postgres;UId=nadie;Pwd=\"%2\";").arg(pg.host, secret));
    });
    EXPECT_EQ(cn.State(), adStateClosed);
    ASSERT_GE(cn.Errors().Count(), 1);
    EXPECT_FALSE(e.description().contains(secret));
}

} // namespace
