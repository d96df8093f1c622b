// A workstation whose server session ended while it held a sheet, and
// another workstation that took the sheet meanwhile: whatever the first one
// types, imports or closes afterwards stores nothing in the sheet, and its
// clerk is told who holds it. On the embedded engine the second workstation
// is refused while the first one lives.
#include "counts/cierre.h"
#include "counts/planilla.h"
#include "exchange/conteos.h"
#include "exchange/importacion.h"
#include "intercambio_fixture.h"
#include "support/corte_sesion.h"
#include "support/papeles.h"

#include <QSqlQuery>
#include <QThread>

#include <cstdio>

namespace {

using exchange::InformeImportacion;
using exchange::LectorColector;

// Takes the lock of sheet PAPEL_PLANILLA as PAPEL_EQUIPO|CLARA, says
// "TOMADO" or "RECHAZADO <holder>", and stays (holding it) until killed.
const bool kPapelToma = testsupport::registraPapel("toma_planilla", [] {
    // The engine choice and the database come from the environment the parent prepared with
    // entorno(), so both processes work on the same base. The settings are put in place before the
    // base is opened.
    ado::setEngineSettings(settingstest::BaseDePrueba::motorHeredado());
    app::gUsuarioLogeado = QStringLiteral("CLARA");
    if (!settingstest::BaseDePrueba::abreHeredada())
        return 2;
    ui::ScriptedPort port;
    // Nobody answers dialogs in this process. The empty handler lets an unscripted message pass
    // here, and the parent judges the outcome by the printed line alone.
    port.onUnexpected = [](const QString&) {};
    ui::PortGuard guard{port};
    ctl::FlexGrid grilla;
    counts::Planilla p{grilla};
    p.Equipo = qEnvironmentVariable("PAPEL_EQUIPO");
    QString holder;
    const bool tomado = p.TomaBloqueo(qEnvironmentVariable("PAPEL_PLANILLA").toLongLong(), &holder);
    std::fputs(((tomado ? QStringLiteral("TOMADO") : QStringLiteral("RECHAZADO ") + holder) + QLatin1Char('\n')).toUtf8().constData(),
               stdout);
    // Output to a pipe is buffered and this process never exits by itself. Without the flush the
    // line would stay in the buffer while the parent waits for it.
    std::fflush(stdout);
    // Never returning keeps p and the database session alive, and with them the lock. The lambda's
    // only result is the 2 of a base that did not open.
    for (;;)
        QThread::msleep(200);
});

// Plays workstation CAJA1 inside the test process, through a_ and grilla_, while CAJA2 runs as a
// child process in the toma_planilla role. Each test starts from sheet 20, open, with one line for
// article A1 whose first count is 3, and runs once per engine.
class PlanillaTomada : public intercambiotest::EnMotoresIntercambio {
protected:
    void SetUp() override {
        EnMotoresIntercambio::SetUp();
        // Leaving here keeps a_ null, which is why each test asserts listo() before touching it.
        if (!listo())
            return;
        app::gUsuarioLogeado = QStringLiteral("CLARA");
        app::gUNegocio = QStringLiteral("   1");
        bd_.exec(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, ADMINISTRADOR) VALUES ('CLARA', 'VEXA', 0)"));
        bd_.exec(QStringLiteral("INSERT INTO V_TA_DEPOSITO (IDDEPOSITO, DESCRIPCION) VALUES ('   1', 'Central')"));
        bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'MotivoStockInventario', '2')"));
        bd_.exec(QStringLiteral("INSERT INTO V_TA_MOTIVOSTOCK (IDMOTIVOSTOCK, DESCRIPCION) VALUES ('   2', 'Inventario')"));
        // The last number used starts at 7. A refused closing must leave it there, so the first
        // test reads it back.
        bd_.exec(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, LETRAS, A_SUC_DEFAULT, X_SUC_DEFAULT, "
                                "X_ULTIMO_NRO, X_NRO_DESDE, X_NRO_HASTA) VALUES ('AJP', 1, 'STOCK', 'X', 1, 1, 7, 1, 99999999)"));
        articulo(QStringLiteral("A1"), codigo25(QStringLiteral("1234567890128")), QString(), QStringLiteral("JABON"),
                 QStringLiteral("10"), QStringLiteral(", IDUNIDAD"), QStringLiteral(", 'UN'"));
        bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, FINALIZADA, "
                                "CONSOLIDADO, AJUSTESTOCK) VALUES (20, {d '2024-01-31'}, '   1', 'obs', 0, 0, '')"));
        // The difference is count minus stock: 3 - 10 = -7.
        bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                                "DIFERENCIA, COSTO) VALUES (20, 'A1', 'UN', 10, 3, 0, -7, 1)"));
        a_ = std::make_unique<counts::Planilla>(grilla_);
        // The holder is written as machine|user, here CAJA1|CLARA. Both workstations log in as
        // CLARA, so only the machine half tells them apart.
        a_->Equipo = QStringLiteral("CAJA1");
        a_->IdInventario = QStringLiteral("20");
        a_->IdDeposito = QStringLiteral("1");
        a_->Fecha = QStringLiteral("31/01/2024");
    }
    void TearDown() override {
        // The sheet goes first, while the user and business unit it worked under are still set.
        // After an early return from SetUp the pointer is null and this does nothing.
        a_.reset();
        app::gUsuarioLogeado.clear();
        app::gUNegocio.clear();
    }
    static QString codigo25(const QString& c) { return vexalon2::Utiles().CompletaCodigo(c, 25); }
    // The holder as stored in the lock table, not as a_ believes it to be. Sheet 20 is looked up
    // by its number padded to eight digits, 00000020.
    QString dueno() const {
        return bd_.valor(QStringLiteral("SELECT USUARIO FROM V_MV_CTROL_CPTE WHERE NUMERO = '00000020'")).text();
    }
    // The two PAPEL_ names must match those the toma_planilla role reads, since they are its only
    // way to learn which machine it is and which sheet to take.
    QProcessEnvironment entorno(const QString& equipo) const {
        QProcessEnvironment e;
        bd_.paraOtroProceso(e);
        e.insert(QStringLiteral("PAPEL_EQUIPO"), equipo);
        e.insert(QStringLiteral("PAPEL_PLANILLA"), QStringLiteral("20"));
        return e;
    }
    // What the clerk was told, but the closing's confirmation questions.
    QStringList textos() {
        // Reading also empties the port, so each call returns just what was said since the
        // previous one. A test must call it after every action whose messages it checks.
        QStringList t;
        for (const ui::Shown& m : ui_->messages())
            if (m.icon != ui::Icon::Question)
                t << m.text;
        ui_->clear();
        return t;
    }
    // A count typed on the sheet's stored line, as the grid stores it.
    void teclea(const QString& conteo) {
        // The grid is initialised before the row is filled. The difference matches the 7 that the
        // test types: 7 - 10 = -3.
        a_->InicializaGrids();
        grilla_.setTextMatrix(1, counts::col::Articulo, QStringLiteral("A1"));
        grilla_.setTextMatrix(1, counts::col::Stock, QStringLiteral("10"));
        grilla_.setTextMatrix(1, counts::col::Diferencia, QStringLiteral("-3"));
        // The stored line's own ID ties the grid row to the existing record, so a write that got
        // through would change CONTEO1 there and the later check would see it.
        grilla_.setTextMatrix(
            1, counts::col::Id,
            bd_.valor(QStringLiteral("SELECT ID FROM PL_CONTARIOS WHERE IDINVENTARIO = 20")).text());
        grilla_.setRow(1);
        grilla_.setCol(counts::col::Conteo1);
        a_->TxtEdit.DataField = QStringLiteral("Conteo1");
        a_->TxtEdit.Text = conteo;
        a_->UpdateaCampo(a_->TxtEdit, false);
    }
    // Writes the file afresh on every call, so a repeated import has its input whatever the
    // previous one did with it.
    InformeImportacion importa() {
        const QString archivo = ruta(QStringLiteral("CONTEO.TXT"));
        // The quantity field 000001250000 stands for 12.5: imported on top of a count of 3 it
        // gives the 15.5 expected below.
        escribe(archivo, QByteArray("00123456789012+ 000001250000\r\n"));
        exchange::PedidoImportacion p;
        p.lector = LectorColector::Symbol;
        p.planilla = QStringLiteral("20");
        p.deposito = QStringLiteral("1");
        p.fecha = QStringLiteral("31/01/2024");
        // The request carries the owner according to a_. Once another workstation has taken the
        // sheet, this no longer agrees with the stored holder.
        p.dueno = a_->duenoBloqueo();
        std::vector<exchange::FilaGrilla> grilla{exchange::filaGrillaVacia()};
        exchange::CountSinkPlanilla sink;
        exchange::ImportadorConteos importador(sink);
        importador.carpetaDatos = bd_.carpeta() + QStringLiteral("/datos");
        // Answers are queued before the call: first the file picker, then one OK for the single
        // message expected.
        ui_->answerFile(archivo).answer(ui::OK);
        return importador.importa(p, grilla);
    }
    bool cierra() {
        // Two confirmations and one final message. textos() leaves the confirmations out, so only
        // that message is compared.
        ui_->answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        return counts::CerrarPlanilla(*a_);
    }

    // Declared before a_ because the sheet works on this grid: members are destroyed in reverse
    // order, so the grid outlives it.
    ctl::FlexGrid grilla_;
    std::unique_ptr<counts::Planilla> a_;
};

TEST_P(PlanillaTomada, AWorkstationWhoseSessionEndedStoresNothingInTheSheetAnotherTookAndIsToldWho) {
    ASSERT_TRUE(listo());
    ASSERT_TRUE(a_->TomaBloqueo(20));
    if (GetParam() != sql::Engine::PostgreSQL) {
        // The embedded engine cannot end this workstation's session: while it
        // lives, the other one is refused.
        testsupport::OtraEstacion b("toma_planilla", entorno(QStringLiteral("CAJA2")));
        EXPECT_EQ(b.espera(QStringLiteral("RECHAZADO")), QStringLiteral("RECHAZADO CAJA1|CLARA")) << b.errores().toStdString();
        EXPECT_EQ(dueno(), QStringLiteral("CAJA1|CLARA"));
        return;
    }
    // The server ends this workstation's session (as it ends a client that
    // vanished); the other workstation then finds the sheet's holder gone.
    QSqlQuery q(db::gBaseDatos().gCnn.database());
    // Asked on the workstation's own connection, so the number returned is that of the very
    // session whose end is wanted.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next());
    bd_.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(q.value(0).toLongLong()));
    // Lives to the end of the test, so CAJA2 still holds the sheet during every action below.
    testsupport::OtraEstacion b("toma_planilla", entorno(QStringLiteral("CAJA2")));
    // Waiting for the answer settles the order: the takeover is complete before CAJA1 types
    // anything.
    ASSERT_EQ(b.espera(QStringLiteral("TOMADO")), QStringLiteral("TOMADO")) << b.errores().toStdString();

    const QString aviso = QStringLiteral("El usuario: CAJA2|CLARA tomó la planilla 20 en otra estación de trabajo y la está "
                                         "modificando: en esta estación ya no puede modificarse.");
    ui_->answer(ui::OK);
    teclea(QStringLiteral("7"));
    EXPECT_EQ(textos(), QStringList{aviso + QStringLiteral("\r\nNo se grabó el conteo.")});
    // The first refused write leaves the other holder's name in the sheet object.
    EXPECT_EQ(a_->TitularAjeno, QStringLiteral("CAJA2|CLARA"));

    // Rejected, not failed: the import is turned away because of the holder, whereas a session cut
    // midway gives Fallido in the next test.
    EXPECT_EQ(importa().resultado, InformeImportacion::Rechazado);
    EXPECT_EQ(textos(), QStringList{aviso + QStringLiteral("\r\nNo se importó nada: el archivo quedó como estaba.")});
    EXPECT_TRUE(QFile::exists(ruta(QStringLiteral("CONTEO.TXT"))));

    EXPECT_FALSE(cierra());
    EXPECT_EQ(textos(), QStringList{aviso + QStringLiteral("\r\nNo se cerró la planilla; no se grabó nada.")});

    // Nothing of this workstation's landed, and the other still holds the sheet.
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE IDINVENTARIO = 20")).toDouble(), 3);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS")), 1);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS_ARCHIVOS")), 0);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK")), 0);
    EXPECT_EQ(numero(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'AJP'")), 7);
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 20")).toDouble(), 0);
    EXPECT_EQ(numero(QStringLiteral("SELECT CONSOLIDADO FROM PL_CONTARIOScab WHERE IDINVENTARIO = 20")), 0);
    EXPECT_EQ(dueno(), QStringLiteral("CAJA2|CLARA"));
}

// The server ends this workstation's session at one statement of an import
// after another: an import cut inside its transaction stores nothing (no
// count, no record of the file), tells the clerk so once, and leaves the
// file; imported again, the file counts once.
TEST_P(PlanillaTomada, AnImportWhoseSessionEndsAtAnyStatementCountsTheFileOnceAndTellsSoOnce) {
    ASSERT_TRUE(listo());
    if (GetParam() != sql::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded engine has no server session to end";
    ASSERT_TRUE(a_->TomaBloqueo(20));
    const QString aviso = QStringLiteral("La importación no se completó: la planilla y el archivo quedaron como estaban.\r\n"
                                         "Se perdió la conexión con el servidor mientras se grababa (ya se volvió a "
                                         "conectar): vuelva a intentarlo.");
    const auto conteo = [&] {
        return bd_.valor(QStringLiteral("SELECT CONTEO1 FROM PL_CONTARIOS WHERE IDINVENTARIO = 20")).toDouble();
    };
    // The file's code names the sheet's article.
    bd_.exec(QStringLiteral("INSERT INTO V_TA_TIPOARTICULO (IDTIPO, DESCRIPCION) VALUES ('   1', 'MARCA X')"));
    bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET IDTIPO = '   1'"));
    int enTransaccion = 0;
    // Pass k cuts the session at the k-th statement. If an import ran 5 statements, passes 1 to 5
    // would be cut and pass 6 would run whole and end the loop.
    for (int k = 1;; ++k) {
        SCOPED_TRACE(k);
        // The previous pass ended with 15.5 and one file record. Both are put back, or this pass's
        // expected values would not hold.
        bd_.exec(QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = 3 WHERE IDINVENTARIO = 20"));
        bd_.exec(QStringLiteral("DELETE FROM PL_CONTARIOS_ARCHIVOS"));
        // Read again on each pass, because the cut of the previous one ended that session and the
        // program went on with a new one.
        const qint64 sesion = testsupport::sesionServidor(db::gBaseDatos().gCnn);
        ASSERT_NE(sesion, 0);
        textos();
        bool cortada = false;
        InformeImportacion r;
        {
            // The block ends the cutter before the retry below, so cortada() has to be copied out
            // while it still exists.
            testsupport::CorteDeSesion corte(k, sesion, [&](const QString& s) { return bd_.valor(s).text(); });
            r = importa();
            cortada = corte.cortada();
        }
        const QStringList dichos = textos();
        // A cut need not make the import fail. When it succeeds regardless, the checks after this
        // block apply to it directly.
        if (r.resultado == InformeImportacion::Fallido) {
            ASSERT_EQ(dichos.size(), 1) << dichos.join(QLatin1Char('|')).toStdString();
            // Failures outside the transaction may be worded differently; they still owe exactly
            // one message and an untouched sheet.
            if (dichos.front() == aviso)
                ++enTransaccion;
            EXPECT_EQ(conteo(), 3);
            EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS_ARCHIVOS")), 0);
            EXPECT_TRUE(QFile::exists(ruta(QStringLiteral("CONTEO.TXT"))));
            // Imported again at once: it counts.
            const InformeImportacion otra = importa();
            const QStringList luego = textos();
            ASSERT_EQ(otra.resultado, InformeImportacion::Importado) << luego.join(QLatin1Char('|')).toStdString();
        }
        // 3 + 12.5 = 15.5, whether the first attempt or the retry stored it. A file counted twice
        // would give 28.
        EXPECT_EQ(conteo(), 15.5) << dichos.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS_ARCHIVOS")), 1);
        if (!cortada)
            break;   // past the import's last statement: every one of them was tried
    }
    // Without this the test could pass with no cut ever landing inside the transaction, the case
    // it exists for.
    EXPECT_GT(enTransaccion, 0);
    // After all the cuts and reconnections the sheet still belongs to CAJA1.
    EXPECT_EQ(dueno(), QStringLiteral("CAJA1|CLARA"));
}

INSTANTIATE_TEST_SUITE_P(Engines, PlanillaTomada, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL),
                         settingstest::nombreMotor);

} // namespace
