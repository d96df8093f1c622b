// The lost-connection policy: silent reopens counted per routine, then the
// question, then the reconnect window; with connections that fail on
// purpose, a SQLite file taken away and put back, and a PostgreSQL server
// restarted and stopped under an open session.
#include "dbdll_fixture.h"

#include "db/reconnect.h"
#include "platform/ado/errors.h"
#include "platform/ado/procedures.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <thread>

#include <libpq-fe.h>

using namespace db;
using dbdlltest::TestDatabase;

namespace {

const QString kPregunta = QStringLiteral(
    "SE PERDIÓ LA CONEXION CON EL SERVIDOR. (%1) \r\n\r\n¿Querés que intentemos reconectar (Sí) \r\no cerrar la aplicación (No)?");

// The reconnect window as the loop drives it; `onAttempt` plays what happens
// meanwhile (the server coming back), by attempt number.
struct VentanaFalsa : ReconnectView {
    QStringList mensajes;
    std::vector<int> progreso;
    int descargada = 0;
    std::function<void(int)> onAttempt;
    void setMessage(const QString& t) override { mensajes << t; }
    void setProgress(int p) override {
        progreso.push_back(p);
        if (p > 0 && onAttempt)
            onAttempt(int(progreso.size()) - 1);
    }
    void setRetryEnabled(bool) override {}
    void showModeless() override {}
    void unload() override { ++descargada; }
};

struct VentanaInstalada {
    explicit VentanaInstalada(VentanaFalsa& v) {
        setReconnectViewFactory([&v]() -> ReconnectView& { return v; });
    }
    ~VentanaInstalada() { setReconnectViewFactory({}); }
};

// A procedure that fails as a dropped link does, `fallas` times (or always).
struct EnlaceQueFalla {
    int llamadas = 0;
    int fallas = -1;
    EnlaceQueFalla() {
        ado::registerProcedure(QStringLiteral("sp_enlace"), [this](ado::Connection&, const ado::ProcedureArgs&) {
            ++llamadas;
            if (fallas < 0 || llamadas <= fallas)
                throw core::VbError(ado::hr::Fail, QStringLiteral("Se perdió el enlace con el servidor."),
                                    QStringLiteral("Servidor"));
            return ado::ProcedureResult{};
        });
    }
    ~EnlaceQueFalla() { ado::unregisterProcedure(QStringLiteral("sp_enlace")); }
};

class Reconexion : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db_.create(sql::Engine::SQLite, QStringLiteral("empresa"))) << db_.why().toStdString();
        ASSERT_TRUE(db_.open(d_));
    }
    void TearDown() override { releaseBaseDatos(); }
    testsupport::ScriptedUi ui_;
    TestDatabase db_;
    DB_Dll d_;
};

TEST_F(Reconexion, TwoSilentReopensThenTheQuestionEndsTheProgram) {
    // Another object than the main one: the question names the main server.
    gBaseDatos().gServidor = QStringLiteral("SRV-PRINCIPAL");
    EnlaceQueFalla enlace;
    ui_->answer(ui::No);
    QString q = QStringLiteral("EXEC sp_enlace");
    ado::Recordset rs;
    EXPECT_THROW(d_.AbrirRecordset(q, rs), ui::ProcessEnded);
    EXPECT_EQ(enlace.llamadas, 3);   // the statement, and once after each silent reopen
    ASSERT_EQ(ui_->messages().size(), 1u);
    const ui::Shown pregunta = ui_->messages().at(0);
    EXPECT_EQ(pregunta.title, QStringLiteral("Conexión a la base de datos"));
    EXPECT_EQ(pregunta.text, kPregunta.arg(QStringLiteral("SRV-PRINCIPAL")));
    EXPECT_EQ(pregunta.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(pregunta.icon, ui::Icon::Critical);
    EXPECT_EQ(ui_->shown().back().kind, ui::Shown::EndProcess);
    EXPECT_EQ(ui_->shown().back().exitCode, kSalidaConexionPerdida);
}

TEST_F(Reconexion, YesReconnectsThroughTheWindowAndStartsTheCountAgain) {
    VentanaFalsa ventana;
    VentanaInstalada instalada(ventana);
    EnlaceQueFalla enlace;
    enlace.fallas = 3;
    ui_->answer(ui::Yes);
    QString q = QStringLiteral("EXEC sp_enlace");
    ado::Recordset rs;
    d_.AbrirRecordset(q, rs);
    EXPECT_EQ(enlace.llamadas, 4);   // the statement ran again once the window reconnected
    EXPECT_EQ(ventana.mensajes, QStringList{QStringLiteral("Intentando reconectar con el servidor...\r\nAbrirRecordset")});
    EXPECT_EQ(ventana.descargada, 1);
    EXPECT_TRUE(ui_->allAnswered());

    // The window cleared the count: two more silent reopens before any question.
    enlace.llamadas = 0;
    enlace.fallas = 2;
    d_.AbrirRecordset(q, rs);
    EXPECT_EQ(enlace.llamadas, 3);
    EXPECT_EQ(ui_->messages().size(), 1u);
}

TEST_F(Reconexion, AStatementThatGoesThroughStartsTheCountAgain) {
    // Two losses far apart in a session each get their silent reopens.
    EnlaceQueFalla enlace;
    QString q = QStringLiteral("EXEC sp_enlace");
    ado::Recordset rs;
    for (int vez = 0; vez < 2; ++vez) {
        enlace.llamadas = 0;
        enlace.fallas = 2;
        d_.AbrirRecordset(q, rs);
        EXPECT_EQ(enlace.llamadas, 3);
    }
    EXPECT_TRUE(ui_->shown().empty());
}

TEST_F(Reconexion, SqliteFileTakenAwayAndPutBack) {
    const QString archivo = ado::sqliteDatabasePath(db_.base);
    const QString fuera = archivo + QStringLiteral(".fuera");
    d_.gCnn.Close();   // the handle is gone, and so is the file
    ASSERT_TRUE(QFile::rename(archivo, fuera));

    VentanaFalsa ventana;
    VentanaInstalada instalada(ventana);
    ventana.onAttempt = [&](int intento) {
        if (intento == 2)
            QFile::rename(fuera, archivo);   // back during the second attempt
    };
    ui_->answer(ui::Yes);
    QString q = QStringLiteral("SELECT CODIGO FROM MA_CUENTAS ORDER BY CODIGO");
    ado::Recordset rs;
    d_.AbrirRecordset(q, rs);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(ventana.progreso, (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(ventana.mensajes.at(0), QStringLiteral("Intentando reconectar con el servidor...\r\nAsegurarConexion"));
    EXPECT_TRUE(d_.gOpenFlag);
    EXPECT_EQ(d_.gCnn.CommandTimeout(), 30);   // the time it had before the reopen
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages().at(0).text, kPregunta.arg(QString()));   // the main object names no server yet
}

// ---- A PostgreSQL server of its own, restarted and stopped under the session ----

class ServidorAparte {
public:
    ServidorAparte() {
        env_ = QProcessEnvironment::systemEnvironment();
        // Beside the shared test server: its port + 10, its cluster folder + "-reconnect", so
        // several checkouts can run their tests on one machine at once.
        const int base = env_.value(QStringLiteral("CONTARIOS_PG_PORT"), QStringLiteral("54329")).toInt();
        const QString datos = env_.value(QStringLiteral("CONTARIOS_PG_DATA"), QStringLiteral("/tmp/contarios-pg/data"));
        env_.insert(QStringLiteral("CONTARIOS_PG_DATA"), QFileInfo(datos).path() + QStringLiteral("-reconnect/data"));
        env_.insert(QStringLiteral("CONTARIOS_PG_PORT"), QString::number(base + 10));
    }
    ~ServidorAparte() { ejecutar(QStringLiteral("stop")); }

    std::optional<testsupport::PgServer> iniciar(QString* why) {
        QString salida;
        if (!ejecutar(QStringLiteral("start"), &salida, why))
            return std::nullopt;
        testsupport::PgServer s;
        for (const QString& linea : salida.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString clave = linea.section(QLatin1Char('='), 0, 0);
            const QString valor = linea.section(QLatin1Char('='), 1);
            if (clave == QLatin1String("CONTARIOS_PG_HOST")) s.host = valor;
            if (clave == QLatin1String("CONTARIOS_PG_PORT")) s.port = valor.toInt();
            if (clave == QLatin1String("CONTARIOS_PG_USER")) s.user = valor;
            if (clave == QLatin1String("CONTARIOS_PG_PASSWORD")) s.password = valor;
        }
        if (s.port == 0) {
            *why = QStringLiteral("el guion no informó el servidor");
            return std::nullopt;
        }
        return s;
    }
    bool ejecutar(const QString& verbo, QString* salida = nullptr, QString* why = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(QStringLiteral("bash"), {testsupport::pgTestServerScript(), verbo});
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (salida)
            *salida = QString::fromLocal8Bit(p.readAllStandardOutput());
        if (!ok && why)
            *why = QStringLiteral("pg-test-server.sh %1: %2").arg(verbo, QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        return ok;
    }

private:
    QProcessEnvironment env_;
};

TEST(ReconexionPostgres, ServerRestartedAndStoppedDuringASession) {
    ServidorAparte servidor;
    QString why;
    const auto pg = servidor.iniciar(&why);
    if (!pg)
        SKIP_WITHOUT_POSTGRES("no se pudo iniciar el servidor aparte: " + why.toStdString());
    TestDatabase db;
    ASSERT_TRUE(db.create(sql::Engine::PostgreSQL, QStringLiteral("dbdll_reconexion"), pg)) << db.why().toStdString();
    testsupport::ScriptedUi ui;
    DB_Dll d;
    ASSERT_TRUE(db.open(d));
    const QString consulta = QStringLiteral("SELECT CODIGO FROM MA_CUENTAS ORDER BY CODIGO");

    // Restarted: the next recordset reopens silently and runs its query.
    ASSERT_TRUE(servidor.ejecutar(QStringLiteral("restart"), nullptr, &why)) << why.toStdString();
    QString q = consulta;
    ado::Recordset rs;
    d.AbrirRecordset(q, rs);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_TRUE(ui->shown().empty());

    // A statement sent on the dead link is not run again: it fails, says so
    // to its caller and leaves the lost link in the errors.
    ASSERT_TRUE(servidor.ejecutar(QStringLiteral("restart"), nullptr, &why)) << why.toStdString();
    QString cambio = QStringLiteral("UPDATE MA_CUENTAS SET RAZON_SOCIAL = 'Nueva' WHERE CODIGO = 'C1'");
    EXPECT_FALSE(d.EjecutaConsultaSQL(cambio));
    ASSERT_GE(d.gCnn.Errors().Count(), 1);
    EXPECT_EQ(d.gCnn.Errors().Item(0).NativeError(), ado::native::NetworkError);

    // Stopped: the silent reopen fails, the user asks to reconnect, and the
    // window's attempts go on until the server is back.
    VentanaFalsa ventana;
    VentanaInstalada instalada(ventana);
    bool arrancado = false;
    ventana.onAttempt = [&](int intento) {
        if (intento == 2)
            arrancado = servidor.ejecutar(QStringLiteral("start"));
    };
    ASSERT_TRUE(servidor.ejecutar(QStringLiteral("stop"), nullptr, &why)) << why.toStdString();
    ui->answer(ui::Yes);
    q = consulta;
    d.AbrirRecordset(q, rs);
    EXPECT_TRUE(arrancado);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(ui->messages().size(), 1u);
    EXPECT_GE(ventana.progreso.size(), 3u);
    EXPECT_EQ(ventana.descargada, 1);

    // The statement lost before now goes through.
    cambio = QStringLiteral("UPDATE MA_CUENTAS SET RAZON_SOCIAL = 'Nueva' WHERE CODIGO = 'C1'");
    EXPECT_TRUE(d.EjecutaConsultaSQL(cambio));
    d.gCnn.Close();
}

// A session the server ended, opened again silently as the program does it
// (the lost-connection policy of the next command; the connection's own
// reopen after a unit that met the loss): the new session keeps the command
// time the connection had, on this side and on the server, so that a long
// statement after it has the program's TimeOut and not the reopen's hurry.
TEST(ReconexionPostgres, ASilentReopenKeepsTheCommandTime) {
    TestDatabase db;
    if (!db.create(sql::Engine::PostgreSQL, QStringLiteral("dbdll_tiempo_orden")))
        SKIP_WITHOUT_POSTGRES(db.why().toStdString());
    testsupport::ScriptedUi ui;
    DB_Dll d;
    ASSERT_TRUE(db.open(d));
    d.gCnn.setCommandTimeout(360);   // the program's TimeOut
    const auto pid = [&] {
        return qint64(d.gCnn.Execute(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).Value().toLong());
    };
    const auto enElServidor = [&] {
        return d.gCnn.Execute(QStringLiteral("SELECT current_setting('statement_timeout')")).Fields(0).Value().text();
    };
    ASSERT_EQ(enElServidor(), QStringLiteral("6min"));

    // The next command meets the loss and opens the link again.
    qint64 antes = pid();
    db.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(antes));
    QThread::msleep(200);
    ado::Recordset rs;
    d.AbrirRecordset(QStringLiteral("SELECT CODIGO FROM MA_CUENTAS"), rs);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_NE(pid(), antes);
    EXPECT_EQ(d.gCnn.CommandTimeout(), 360);
    EXPECT_EQ(enElServidor(), QStringLiteral("6min"));

    // A unit met the loss; the connection opens itself again before its next statement.
    antes = pid();
    d.gCnn.BeginTrans();
    db.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(antes));
    QThread::msleep(200);
    EXPECT_FALSE(d.EjecutaConsultaSQL(QStringLiteral("UPDATE MA_CUENTAS SET CONFIDENCIAL = 0 WHERE CODIGO = 'C1'")));
    d.gCnn.RollbackTrans();
    EXPECT_TRUE(d.gCnn.LinkLost());
    EXPECT_EQ(enElServidor(), QStringLiteral("6min"));
    EXPECT_NE(pid(), antes);
    EXPECT_EQ(d.gCnn.CommandTimeout(), 360);
    EXPECT_TRUE(ui->shown().empty());
    d.gCnn.Close();
}

// Inside a transaction the server already undid what the unit wrote when its
// session ended or it lost a deadlock: no silent reopen lets the unit's later
// statements run on their own. They fail quietly (the unit tells the user
// once), and the link lost is opened again for the next command, which
// goes through at its first attempt. A deadlock is no lost link.
TEST(ReconexionPostgres, NoSilentReopenInsideATransactionAndADeadlockIsNoLostLink) {
    TestDatabase db;
    if (!db.create(sql::Engine::PostgreSQL, QStringLiteral("dbdll_unidad")))
        SKIP_WITHOUT_POSTGRES(db.why().toStdString());
    testsupport::ScriptedUi ui;
    DB_Dll d;
    ASSERT_TRUE(db.open(d));
    const auto pid = [&] {
        ado::Recordset rs = d.gCnn.Execute(QStringLiteral("SELECT pg_backend_pid()"));
        return qint64(rs.Fields(0).Value().toLong());
    };
    const auto razon = [&](const char* codigo) {
        ado::Connection cn;
        cn.Open(db.texto());
        return cn.Execute(QStringLiteral("SELECT RAZON_SOCIAL FROM MA_CUENTAS WHERE CODIGO = '%1'").arg(QLatin1String(codigo)))
            .Fields(0).Value().text().trimmed();
    };
    const QString c1 = razon("C1"), c2 = razon("C2");
    const QString consulta = QStringLiteral("SELECT CODIGO FROM MA_CUENTAS ORDER BY CODIGO");

    // The session ended inside the unit.
    d.gCnn.BeginTrans();
    ASSERT_TRUE(d.EjecutaConsultaSQL(QStringLiteral("UPDATE MA_CUENTAS SET RAZON_SOCIAL = 'Unidad' WHERE CODIGO = 'C1'")));
    db.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid()));
    QThread::msleep(200);
    QString q = consulta;
    ado::Recordset rs;
    d.AbrirRecordset(q, rs);
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    EXPECT_EQ(d.gCnn.TransactionUndone(), ado::Undone::LostLink);
    EXPECT_TRUE(d.gCnn.LinkLost());   // not opened again inside the unit
    EXPECT_FALSE(d.EjecutaConsultaSQL(QStringLiteral("UPDATE MA_CUENTAS SET RAZON_SOCIAL = 'Unidad' WHERE CODIGO = 'C2'")));
    EXPECT_EQ(d.gCnn.Errors().Item(0).NativeError(), ado::native::TransactionUndone);
    d.gCnn.RollbackTrans();
    EXPECT_TRUE(ui->shown().empty());
    // The unit's message opens the link again.
    EXPECT_EQ(d.MotivoUnidadDeshecha(core::VbError(ado::hr::TransactionAborted, QString())),
              QStringLiteral("Se perdió la conexión con el servidor mientras se grababa (ya se volvió a conectar): "
                             "vuelva a intentarlo."));
    EXPECT_FALSE(d.gCnn.LinkLost());
    q = consulta;
    d.AbrirRecordset(q, rs);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(razon("C1"), c1);
    EXPECT_EQ(razon("C2"), c2);

    // The next command after a unit that did not ask for its message.
    d.gCnn.BeginTrans();
    db.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid()));
    QThread::msleep(200);
    EXPECT_FALSE(d.EjecutaConsultaSQL(QStringLiteral("UPDATE MA_CUENTAS SET RAZON_SOCIAL = 'Unidad' WHERE CODIGO = 'C1'")));
    d.gCnn.RollbackTrans();
    EXPECT_TRUE(d.EjecutaConsultaSQL(QStringLiteral("UPDATE MA_CUENTAS SET RAZON_SOCIAL = 'Despues' WHERE CODIGO = 'C2'")));
    EXPECT_EQ(razon("C2"), QStringLiteral("Despues"));
    EXPECT_TRUE(ui->shown().empty());

    // A deadlock with another session, which this one waits in first: the
    // server picks this unit, which is undone on the same link.
    const qint64 antes = pid();
    PGconn* otra = PQconnectdb(QStringLiteral("host=%1 port=%2 dbname=dbdll_unidad user=%3 password=%4")
                                   .arg(db.servidor, QString::number(ado::engineSettings().postgresPort), db.usuario,
                                        db.password)
                                   .toUtf8()
                                   .constData());
    ASSERT_EQ(PQstatus(otra), CONNECTION_OK) << PQerrorMessage(otra);
    PQclear(PQexec(otra, "BEGIN"));
    PQclear(PQexec(otra, "UPDATE MA_CUENTAS SET RAZON_SOCIAL = 'Otra' WHERE CODIGO = 'C2'"));
    d.gCnn.BeginTrans();
    ASSERT_TRUE(d.EjecutaConsultaSQL(QStringLiteral("UPDATE MA_CUENTAS SET RAZON_SOCIAL = 'Unidad' WHERE CODIGO = 'C1'")));
    std::thread cierraCiclo([otra] {
        QThread::msleep(300);
        PQclear(PQexec(otra, "UPDATE MA_CUENTAS SET RAZON_SOCIAL = 'Otra' WHERE CODIGO = 'C1'"));
        PQclear(PQexec(otra, "COMMIT"));
    });
    EXPECT_FALSE(d.EjecutaConsultaSQL(QStringLiteral("UPDATE MA_CUENTAS SET RAZON_SOCIAL = 'Unidad' WHERE CODIGO = 'C2'")));
    cierraCiclo.join();
    PQfinish(otra);
    EXPECT_EQ(d.gCnn.TransactionUndone(), ado::Undone::Deadlock);
    q = consulta;
    d.AbrirRecordset(q, rs);
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    d.gCnn.RollbackTrans();
    EXPECT_EQ(d.MotivoUnidadDeshecha(core::VbError(ado::hr::TransactionAborted, QString())),
              QStringLiteral("Otra estación de trabajo grababa los mismos datos al mismo tiempo: vuelva a intentarlo."));
    EXPECT_EQ(pid(), antes);   // the same session: never taken for a lost link
    EXPECT_TRUE(ui->shown().empty());
    EXPECT_EQ(razon("C1"), QStringLiteral("Otra"));
    EXPECT_EQ(razon("C2"), QStringLiteral("Otra"));
    d.gCnn.Close();
}

} // namespace
