// A statement the server cancels for the command's time: inside a unit it
// undoes the unit quietly and the unit tells it once, in Spanish; alone, the
// object's dialogs tell it in Spanish. Never a lost link: no reopen, no
// reconnect question.
#include "dbdll_fixture.h"

#include "platform/ado/errors.h"

#include <QSqlQuery>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace db;
using dbdlltest::OnEngines;
using dbdlltest::TestDatabase;

namespace {

QString textoTiempo(long segundos) {
    return QStringLiteral("El servidor tardó más que el tiempo permitido (%1 segundos) y canceló la operación: vuelva a "
                          "intentarlo, o aumente el tiempo de espera (TimeOut) en la configuración.")
        .arg(segundos);
}

const QString kNoRespondio = QStringLiteral("La base de datos no respondió a tiempo");
const QString kCancelada = QStringLiteral("El servidor canceló la operación (la canceló un administrador o el propio "
                                          "servidor): vuelva a intentarlo.");

// Counts the reopens of any database object while it lives.
class Reaperturas {
public:
    Reaperturas() : id_(suscribeReconexion([this](DB_Dll&) { ++veces; })) {}
    ~Reaperturas() { cancelaReconexion(id_); }
    Reaperturas(const Reaperturas&) = delete;
    Reaperturas& operator=(const Reaperturas&) = delete;
    int veces = 0;

private:
    int id_;
};

// The engine's failure `falla`, met once by the first statement whose text
// names `marca` (in any case); given up with the object.
class FallaDelMotor {
public:
    FallaDelMotor(const QString& marca, const ado::detail::ProviderFailure& falla) {
        ado::setStatementObserver([marca, falla, vista = std::make_shared<bool>(false)](const QString& sql) {
            if (*vista || !sql.contains(marca, Qt::CaseInsensitive))
                return;
            *vista = true;
            throw falla;
        });
    }
    ~FallaDelMotor() { ado::setStatementObserver({}); }
    FallaDelMotor(const FallaDelMotor&) = delete;
    FallaDelMotor& operator=(const FallaDelMotor&) = delete;
};

// A statement timeout as each server words it, met outside any unit: the
// object's dialogs say it in Spanish (the server's words kept as a detail),
// the command may say it once in its own words, and it is never taken for
// a lost link, even where the provider's number is the one a dropped link
// also gives.
class TiempoAgotado : public OnEngines {};
DBDLL_ON_ENGINES(TiempoAgotado);

TEST_P(TiempoAgotado, AloneItIsToldInSpanishAndIsNoLostLink) {
    const std::pair<const char*, ado::detail::ProviderFailure> fallas[] = {
        {"PostgreSQL", ado::detail::fromPostgres(QStringLiteral("57014"),
                                                 QStringLiteral("ERROR:  canceling statement due to statement timeout"))},
        {"SQL Server", ado::detail::fromOdbc(QStringLiteral("HYT00"), 0,
                                             QStringLiteral("[FreeTDS][SQL Server]Query timeout expired"))},
    };
    Reaperturas reaperturas;
    for (const auto& [servidor, falla] : fallas) {
        SCOPED_TRACE(servidor);
        ui_->clear();
        const auto ultimoTexto = [&] { return ui_->messages().empty() ? QString() : ui_->messages().back().text; };

        // The recordset opener's three-answer dialog.
        ui_->answer(ui::Abort);
        ado::Recordset rs;
        {
            FallaDelMotor f(QStringLiteral("MA_CUENTAS"), falla);
            d_.AbrirRecordset(QStringLiteral("SELECT CODIGO FROM MA_CUENTAS"), rs);
        }
        EXPECT_EQ(rs.State(), ado::adStateClosed);
        EXPECT_TRUE(ultimoTexto().contains(kNoRespondio)) << ultimoTexto().toStdString();

        // The statement runner's box; the command's own words.
        ui_->answer(ui::OK);
        {
            FallaDelMotor f(QStringLiteral("MA_CUENTAS"), falla);
            EXPECT_FALSE(d_.EjecutaConsultaSQL(QStringLiteral("UPDATE MA_CUENTAS SET CONFIDENCIAL = 0 WHERE CODIGO = 'C1'")));
        }
        EXPECT_TRUE(ultimoTexto().startsWith(kNoRespondio)) << ultimoTexto().toStdString();
        ASSERT_GE(d_.gCnn.Errors().Count(), 1);
        const core::VbError e(d_.gCnn.Errors().Item(0).Number(), d_.gCnn.Errors().Item(0).Description());
        EXPECT_EQ(d_.MotivoTiempoAgotado(e), textoTiempo(d_.gCnn.CommandTimeout()));
        EXPECT_FALSE(d_.RecuperaEnlace(e));

        // The key lookup's dialog, and the object's own dialog when a routine hands it one.
        ui_->answer(ui::Abort);
        {
            FallaDelMotor f(QStringLiteral("V_TA_UNIDADNEGOCIO"), falla);
            EXPECT_FALSE(d_.ExisteEnTabla(QStringLiteral("V_TA_UNIDADNEGOCIO"), QStringLiteral("1")));
        }
        EXPECT_TRUE(ultimoTexto().contains(kNoRespondio)) << ultimoTexto().toStdString();
        ui_->answer(ui::Abort);
        d_.setArchivoErrores(db_.folder() + QStringLiteral("/errores.log"));
        d_.TratamientoErrores(e, 18, QStringLiteral("Prueba"));
        EXPECT_TRUE(ultimoTexto().contains(kNoRespondio)) << ultimoTexto().toStdString();
        EXPECT_TRUE(ui_->allAnswered());
    }
    EXPECT_EQ(reaperturas.veces, 0);
    // Another failure has no such words.
    try {
        d_.gCnn.Execute(QStringLiteral("SELECT NO_HAY FROM MA_CUENTAS"));
        ADD_FAILURE() << "sin error";
    } catch (const core::VbError& otro) {
        EXPECT_TRUE(d_.MotivoTiempoAgotado(otro).isEmpty());
    }
    d_.gCnn.Execute(QStringLiteral("SELECT 1"));
    EXPECT_TRUE(d_.MotivoTiempoAgotado(core::VbError(ado::hr::Fail, QString())).isEmpty());
}

// A database object logged in to a fresh database of the tests' server,
// with a scripted UI and its reopens counted.
class EnServidor : public ::testing::Test {
protected:
    void SetUp() override {
        if (!db.create(sql::Engine::PostgreSQL, dbdlltest::uniqueName("dbdll")))
            SKIP_WITHOUT_POSTGRES(db.why().toStdString());
        ASSERT_TRUE(db.open(d));
        reaperturas.veces = 0;   // only those after the first opening count
    }
    TestDatabase db;
    testsupport::ScriptedUi ui;
    DB_Dll d;
    Reaperturas reaperturas;
};
class TiempoAgotadoPostgres : public EnServidor {};
class CanceladaPostgres : public EnServidor {};

// On the server itself, with a short command time: the unit met by the
// timeout is undone, its later statements fail without a dialog, the
// server's transaction and its row locks are gone at once, and the unit's
// message says what happened with the connection's own time; the session is
// the same one and the next unit commits. Alone, the statement is told once
// in Spanish.
TEST_F(TiempoAgotadoPostgres, AStatementPastItsTimeUndoesItsUnitAndIsToldOnce) {
    ado::Connection otra;
    otra.Open(db.texto());
    QSqlQuery(otra.database()).exec(QStringLiteral("SET lock_timeout = 1000"));
    const auto razon = [&](const char* codigo) {
        return otra.Execute(QStringLiteral("SELECT RAZON_SOCIAL FROM MA_CUENTAS WHERE CODIGO = '%1'").arg(QLatin1String(codigo)))
            .Fields(0).Value().text().trimmed();
    };
    const qint64 pid = d.gCnn.Execute(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).Value().toLong();
    const QString c2 = razon("C2");
    d.gCnn.setCommandTimeout(1);

    d.gCnn.BeginTrans();
    ASSERT_TRUE(d.EjecutaConsultaSQL(QStringLiteral("UPDATE MA_CUENTAS SET RAZON_SOCIAL = 'Unidad' WHERE CODIGO = 'C2'")));
    EXPECT_FALSE(d.EjecutaConsultaSQL(QStringLiteral("SELECT pg_sleep(3)")));
    EXPECT_EQ(d.gCnn.TransactionUndone(), ado::Undone::Timeout);
    EXPECT_TRUE(d.EnUnidadDeshecha());
    EXPECT_EQ(d.MotivoTiempoAgotado(core::VbError(ado::hr::Timeout, QString())), textoTiempo(1));
    EXPECT_EQ(otra.Execute(QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = %1").arg(pid))
                  .Fields(0).Value().text(),
              QStringLiteral("idle"));
    try {
        otra.Execute(QStringLiteral("UPDATE MA_CUENTAS SET CONFIDENCIAL = CONFIDENCIAL WHERE CODIGO = 'C2'"));
    } catch (const core::VbError& e) {
        ADD_FAILURE() << "la fila sigue tomada: " << e.description().toStdString();
    }
    // What the unit still tries fails quietly.
    EXPECT_FALSE(d.EjecutaConsultaSQL(QStringLiteral("UPDATE MA_CUENTAS SET RAZON_SOCIAL = 'Unidad' WHERE CODIGO = 'C1'")));
    ado::Recordset rs;
    d.AbrirRecordset(QStringLiteral("SELECT CODIGO FROM MA_CUENTAS"), rs);
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    EXPECT_FALSE(d.ExisteEnTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("C1")));
    d.gCnn.RollbackTrans();
    EXPECT_TRUE(ui->shown().empty());
    EXPECT_EQ(d.MotivoUnidadDeshecha(core::VbError(ado::hr::TransactionAborted, QString())), textoTiempo(1));
    EXPECT_EQ(d.MotivoUnidadDeshecha(core::VbError(ado::hr::Timeout, QString())), textoTiempo(1));

    d.gCnn.BeginTrans();
    EXPECT_TRUE(d.EjecutaConsultaSQL(QStringLiteral("UPDATE MA_CUENTAS SET RAZON_SOCIAL = 'Despues' WHERE CODIGO = 'C1'")));
    d.gCnn.CommitTrans();
    EXPECT_EQ(razon("C1"), QStringLiteral("Despues"));
    EXPECT_EQ(razon("C2"), c2);

    // Alone: no unit to undo; one box, in Spanish, and the command's own words.
    ui->answer(ui::OK);
    EXPECT_FALSE(d.EjecutaConsultaSQL(QStringLiteral("SELECT pg_sleep(3)")));
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_TRUE(ui->messages().front().text.startsWith(kNoRespondio)) << ui->messages().front().text.toStdString();
    EXPECT_EQ(d.gCnn.TransactionUndone(), ado::Undone::No);
    EXPECT_EQ(d.MotivoTiempoAgotado(core::VbError(ado::hr::Timeout, QString())), textoTiempo(1));
    EXPECT_EQ(d.MotivoUnidadDeshecha(core::VbError(ado::hr::Timeout, QString())), QString());

    EXPECT_EQ(reaperturas.veces, 0);
    EXPECT_EQ(d.gCnn.Execute(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).Value().toLong(), pid);
    otra.Close();
    d.gCnn.Close();
}

// Another session of the server cancels the statement that session `pid`
// runs (as an administrator does with pg_cancel_backend) once it is seen
// running pg_sleep; on a thread of its own with a connection of its own,
// since the session it cancels is blocked in that statement meanwhile.
class Cancelacion {
public:
    Cancelacion(const TestDatabase& db, qint64 pid)
        : hilo_([host = db.servidor, base = db.base, usuario = db.usuario, clave = db.password,
                 puerto = ado::engineSettings().postgresPort, pid, this] {
              {
                  QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cancelacion"));
                  c.setHostName(host);
                  c.setPort(puerto);
                  c.setDatabaseName(base.toLower());
                  c.setUserName(usuario);
                  c.setPassword(clave);
                  if (c.open()) {
                      QSqlQuery q(c);
                      for (int i = 0; i < 200 && !hecha_; ++i) {
                          q.exec(QStringLiteral("SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE pid = %1 "
                                                "AND state = 'active' AND query LIKE '%%pg_sleep%%'")
                                     .arg(pid));
                          hecha_ = q.next() && q.value(0).toBool();
                          if (!hecha_)
                              std::this_thread::sleep_for(std::chrono::milliseconds(50));
                      }
                      c.close();
                  }
              }
              QSqlDatabase::removeDatabase(QStringLiteral("cancelacion"));
          }) {}
    ~Cancelacion() { espera(); }
    Cancelacion(const Cancelacion&) = delete;
    Cancelacion& operator=(const Cancelacion&) = delete;
    bool espera() {
        if (hilo_.joinable())
            hilo_.join();
        return hecha_;
    }

private:
    std::atomic<bool> hecha_{false};
    std::thread hilo_;
};

// A statement the server cancels for another reason than the command time
// (an administrator's cancel): inside a unit it undoes the unit, alone it is
// told once; both say that the server cancelled it and to try again, never
// the command time's advice, which would not help; no reopen either.
TEST_F(CanceladaPostgres, AStatementCancelledOnTheServerIsToldAsACancelNotAsTheCommandTime) {
    const qint64 pid = d.gCnn.Execute(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).Value().toLong();
    d.gCnn.setCommandTimeout(60);

    d.gCnn.BeginTrans();
    ASSERT_TRUE(d.EjecutaConsultaSQL(QStringLiteral("UPDATE MA_CUENTAS SET RAZON_SOCIAL = 'Unidad' WHERE CODIGO = 'C2'")));
    {
        Cancelacion cancela(db, pid);
        EXPECT_FALSE(d.EjecutaConsultaSQL(QStringLiteral("SELECT pg_sleep(20)")));
        ASSERT_TRUE(cancela.espera());
    }
    EXPECT_EQ(d.gCnn.TransactionUndone(), ado::Undone::Cancelled);
    EXPECT_TRUE(d.EnUnidadDeshecha());
    d.gCnn.RollbackTrans();
    EXPECT_TRUE(ui->shown().empty());
    EXPECT_EQ(d.MotivoUnidadDeshecha(core::VbError(ado::hr::TransactionAborted, QString())), kCancelada);
    EXPECT_EQ(d.MotivoTiempoAgotado(core::VbError(ado::hr::Cancelled, QString())), QString());

    // Alone: one box in Spanish, without the advice about TimeOut.
    ui->answer(ui::OK);
    {
        Cancelacion cancela(db, pid);
        EXPECT_FALSE(d.EjecutaConsultaSQL(QStringLiteral("SELECT pg_sleep(20)")));
        ASSERT_TRUE(cancela.espera());
    }
    ASSERT_EQ(ui->messages().size(), 1u);
    const QString dicho = ui->messages().front().text;
    EXPECT_TRUE(dicho.startsWith(kCancelada)) << dicho.toStdString();
    EXPECT_FALSE(dicho.contains(QStringLiteral("TimeOut"))) << dicho.toStdString();
    EXPECT_FALSE(dicho.contains(kNoRespondio)) << dicho.toStdString();
    ASSERT_GE(d.gCnn.Errors().Count(), 1);
    const core::VbError e(d.gCnn.Errors().Item(0).Number(), d.gCnn.Errors().Item(0).Description());
    EXPECT_EQ(d.MotivoCancelada(e), kCancelada);
    EXPECT_EQ(d.MotivoTiempoAgotado(e), QString());
    EXPECT_FALSE(d.RecuperaEnlace(e));

    EXPECT_EQ(reaperturas.veces, 0);
    EXPECT_EQ(d.gCnn.Execute(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).Value().toLong(), pid);
    d.gCnn.Close();
}

} // namespace
