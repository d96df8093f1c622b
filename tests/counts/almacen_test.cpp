// The sheet store and its procedures on both engines.
#include "planilla_fixture.h"

#include "counts/frmplcontarios_logica.h"
#include "db/dbdll.h"
#include "platform/ado/connection.h"
#include "platform/ado/errors.h"
#include "platform/vb/convert.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

using planillatest::cod25;

// The same test bodies run on both engines, and GetParam() tells which one where the SQL has to
// differ. Each test drives the form p_, queues answers in ui_ before a message can appear, and
// then reads the tables back through numero and valor, so what counts is what was stored and not
// what the form holds.
class AlmacenPlanilla : public planillatest::PlanillaEnMotores {};

TEST_P(AlmacenPlanilla, HeaderProcedureCreatesThenUpdates) {
    ASSERT_TRUE(listo());
    p_->IdInventario = QStringLiteral("12");
    p_->Fecha = QStringLiteral("31/01/2024");
    p_->IdDeposito = QStringLiteral(" 1 ");
    // Apostrophes are dropped from the notes, not doubled: the stored text is "Toma dOHara".
    p_->Obs = QStringLiteral("Toma d'O'Hara");
    ASSERT_TRUE(p_->ActualizaEncabezado(QStringLiteral("V")));
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12")), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT OBSERVACIONES FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12")).text(),
              QStringLiteral("Toma dOHara"));
    // The depot as typed, trimmed: other programs read the header in that form.
    EXPECT_EQ(valor(QStringLiteral("SELECT IDDEPOSITO FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12")).text(),
              QStringLiteral("1"));
    // A new header starts unmerged and open, with no stock adjustment.
    EXPECT_EQ(numero(QStringLiteral("SELECT CONSOLIDADO FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12")), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT AJUSTESTOCK FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12")).text(), QString());
    EXPECT_EQ(numero(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12")), 0);

    // Same sheet number with a new date and the closing flag, so this second save must change the
    // row already there.
    p_->Fecha = QStringLiteral("01/02/2024");
    p_->PlanillaFinalizada = true;
    ASSERT_TRUE(p_->ActualizaEncabezado(QStringLiteral("V")));
    // Counts the whole table, so a second row stored under any other number would show as well.
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab")), 1);
    // Checked only against zero, so the test does not depend on the number that stands for true.
    EXPECT_NE(numero(QStringLiteral("SELECT FINALIZADA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12")), 0);
    // The typed 01/02/2024 is day first: 1 February, not 2 January.
    EXPECT_EQ(vb::CDate(valor(QStringLiteral("SELECT FECHA FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12"))).date(),
              QDate(2024, 2, 1));
    EXPECT_TRUE(mensajes().empty());
}

TEST_P(AlmacenPlanilla, AWriteTheDatabaseRefusesReturnsFailureAndShowsIt) {
    ASSERT_TRUE(listo());
    p_->IdInventario = QStringLiteral("12");
    p_->Fecha = QStringLiteral("31/01/2024");
    p_->IdDeposito = QStringLiteral("DEPOSITO-LARGO");   // longer than a depot code
    // The answer is queued first because the box opens inside the save. Each refused save uses up
    // one answer.
    ui_->answer(ui::OK);
    EXPECT_FALSE(p_->ActualizaEncabezado(QStringLiteral("V")));
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab")), 0);
    // A sheet number has to be a number as a whole. The leading 12 is not picked out of the text,
    // and the message is the one for a missing sheet, not the one for a long value.
    p_->IdInventario = QStringLiteral("12; DROP TABLE PL_CONTARIOS");
    ui_->answer(ui::OK);
    EXPECT_FALSE(p_->ActualizaEncabezado(QStringLiteral("V")));
    const auto m = mensajes();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, QStringLiteral("No se pudo grabar la planilla: un valor es demasiado largo o no es válido."));
    EXPECT_EQ(m[1].text, QString::fromUtf8(counts::kMensajeSinPlanilla) + QString::fromUtf8("\r\nNo se grabó el encabezado."));
}

TEST_P(AlmacenPlanilla, LineProcedureAddsRewritesAndDeletesWithTheDifference) {
    ASSERT_TRUE(listo());
    cabecera(7);
    p_->IdInventario = QStringLiteral("7");
    p_->InicializaGrids();
    // Quantities are typed with a decimal comma. Entry 3 is the stock of 10, entries 4 and 5 the
    // two counts, and the last one the cost.
    fila(1, {QStringLiteral("101"), QStringLiteral("Yerba"), QStringLiteral("UN"), QStringLiteral("10"), QStringLiteral("12,5"),
             QStringLiteral("0"), QString(), QString(), QString(), QString(), QStringLiteral("3,25")});
    // ActualizaDetalle takes no row number: the grid's current row says which line to store.
    grilla_.setRow(1);
    ASSERT_TRUE(p_->ActualizaDetalle(QStringLiteral("V")));
    // The stored article code has the cod25 form, so a plain '101' here could miss the line.
    const QString deLaLinea = QStringLiteral(" FROM PL_CONTARIOS WHERE IDINVENTARIO = 7 AND IDARTICULO = '%1'").arg(cod25(QStringLiteral("101")));
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("SELECT CONTEO1") + deLaLinea), 12.5);
    // Count 2 is 0, so count 1 is used: 12.5 - 10 = 2.5.
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("SELECT DIFERENCIA") + deLaLinea), 2.5);
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("SELECT COSTO") + deLaLinea), 3.25);

    db::DB_Dll& d = db::gBaseDatos();
    // Rewrites the same line with stock 10 and counts 5 and 9. The difference becomes 9 - 10 = -1,
    // where count 1 would have given -5.
    QString m = QStringLiteral("EXEC ABM_Inventarios 'M',7,'%1','UN',10,5,9,1").arg(cod25(QStringLiteral("101")));
    ASSERT_TRUE(d.EjecutaConsultaSQL(m));
    EXPECT_DOUBLE_EQ(numero(QStringLiteral("SELECT DIFERENCIA") + deLaLinea), -1);   // count 2 wins
    // Lines are deleted by their own ID, not by sheet and article, so it is read back first.
    const qint64 id = qint64(numero(QStringLiteral("SELECT ID") + deLaLinea));
    QString borra = QStringLiteral("EXEC ABM_Inventarios_Delete %1").arg(id);
    ASSERT_TRUE(d.EjecutaConsultaSQL(borra));
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS")), 0);
}

TEST_P(AlmacenPlanilla, DeletingASheetReopensItsMergedSheetsAndRemovesOnlyItsOwnRows) {
    ASSERT_TRUE(listo());
    // Sheet 20 is a merged one, marked -1. Sheets 21 and 22 are closed and carry 20 as the sheet
    // they went into. Sheet 23 is unrelated and must come through untouched.
    cabecera(20, QStringLiteral("   1"), QStringLiteral("2024-01-31"), 0, -1);
    cabecera(21, QStringLiteral("   1"), QStringLiteral("2024-01-31"), 1, 20);
    cabecera(22, QStringLiteral("   1"), QStringLiteral("2024-01-31"), 1, 20);
    cabecera(23);
    linea(20, QStringLiteral("101"), 5);
    linea(23, QStringLiteral("101"), 5);
    // One lock belongs to this session and one to another user. Only the lock of the deleted sheet
    // may go.
    bloqueo(20, p_->duenoBloqueo());
    bloqueo(23, QStringLiteral("OTRA|PEDRO"));
    // PLNV2 and PLNV200 are there to catch a loose match on the sheet number: removing whatever
    // starts with PLNV20 would take PLNV200 too.
    for (const char* clave : {"PLNV20", "PLNV20EI", "PLNV2", "PLNV200"})
        sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', '%1', 'x')").arg(QString::fromLatin1(clave)));
    sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('OTRO', 'PLNV20', 'x')"));
    p_->IdInventario = QStringLiteral("20");
    p_->ActualizarDatos();
    EXPECT_FALSE(p_->ErrorValidacion);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab WHERE IDINVENTARIO = 20")), 0);
    // Sheets 21 and 22 are open and unmerged again, and 23 already was, which makes three.
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab WHERE CONSOLIDADO = 0 AND FINALIZADA = 0")), 3);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS")), 1);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM V_MV_CTROL_CPTE")), 1);
    EXPECT_EQ(duenoDe(23), QStringLiteral("OTRA|PEDRO"));
    // Five keys start with PLNV before the delete. Two of the DATOS group go, and the three left
    // include the one in OTRO, whose key is the same as a deleted one.
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE LIKE 'PLNV%'")), 3);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE GRUPO = 'OTRO'")), 1);
    EXPECT_TRUE(mensajes().empty());
}

TEST_P(AlmacenPlanilla, ClosedMergedClosingOrPostedSheetsCannotBeDeleted) {
    ASSERT_TRUE(listo());
    // Each sheet is barred in its own way: 30 is closed and its adjustment posted, 31 was merged
    // into 40, and 32 is marked -2 with an adjustment. Sheet 32 still has 0 as its closed flag, so
    // looking at that flag alone would let it be deleted.
    cabecera(30, QStringLiteral("   1"), QStringLiteral("2024-01-31"), 1, -1, QStringLiteral("000100000001A"));
    cabecera(31, QStringLiteral("   1"), QStringLiteral("2024-01-31"), 1, 40);
    cabecera(32, QStringLiteral("   1"), QStringLiteral("2024-01-31"), 0, -2, QStringLiteral("000100000002A"));
    for (const char* n : {"30", "31", "32"}) {
        linea(QString::fromLatin1(n).toLongLong(), QStringLiteral("101"), 1);
        p_->IdInventario = QString::fromLatin1(n);
        ui_->answer(ui::OK);
        p_->ActualizarDatos();
        EXPECT_TRUE(p_->ErrorValidacion) << n;
        // mensajes() hands over only the boxes shown since the last call, hence exactly one in
        // each pass.
        const auto m = mensajes();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text, QStringLiteral("La planilla ya fue cerrada o consolidada: no se puede borrar."));
    }
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab")), 3);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS")), 3);
}

// A delete the database refuses half way leaves the whole sheet: every
// statement is undone, the failure recorded and its first error shown.
TEST_P(AlmacenPlanilla, ADeleteTheDatabaseRefusesLeavesTheWholeSheet) {
    ASSERT_TRUE(listo());
    cabecera(20);
    linea(20, QStringLiteral("101"), 5);
    bloqueo(20, p_->duenoBloqueo());
    // Runs the engine's own SQL straight through Qt, since the two trigger dialects have no common
    // form. A failed ASSERT in here leaves only the lambda, not the test.
    const auto nativo = [](const QString& s) {
        QSqlQuery q(db::gBaseDatos().gCnn.database());
        ASSERT_TRUE(q.exec(s)) << q.lastError().text().toStdString();
    };
    // The trigger fails the delete of the lines. In SQLite, RAISE(ABORT) undoes just the failing
    // statement and keeps the transaction open, so anything deleted earlier comes back only if the
    // form rolls back.
    if (GetParam() == sql::Engine::SQLite) {
        nativo(QStringLiteral("CREATE TRIGGER rechaza BEFORE DELETE ON PL_CONTARIOS BEGIN SELECT RAISE(ABORT, 'linea "
                              "retenida'); END"));
    } else {
        // A PostgreSQL trigger calls a function, so the function has to exist first.
        nativo(QStringLiteral("CREATE FUNCTION rechaza() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'linea retenida'; "
                              "END $$ LANGUAGE plpgsql"));
        nativo(QStringLiteral("CREATE TRIGGER rechaza BEFORE DELETE ON PL_CONTARIOS FOR EACH ROW EXECUTE FUNCTION rechaza()"));
    }
    p_->IdInventario = QStringLiteral("20");
    ui_->answer(ui::OK);
    p_->ActualizarDatos();
    EXPECT_TRUE(p_->ErrorValidacion);
    const auto m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    // Looks for the trigger's text inside the message, as each engine may add words of its own
    // around it.
    EXPECT_TRUE(m[0].text.contains(QStringLiteral("linea retenida"))) << m[0].text.toStdString();
    EXPECT_EQ(m[0].title, QStringLiteral("Aviso al Operador!"));
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOScab WHERE IDINVENTARIO = 20")), 1);
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = 20")), 1);
    // The lock stays with this session as well, so the clerk still holds the sheet after the
    // failure.
    EXPECT_EQ(duenoDe(20), p_->duenoBloqueo());
    // The error record must outlive the rollback that brings the sheet back.
    EXPECT_EQ(numero(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")), 1);
}

// An engine error taken for a lost link while the header is stored (on the
// embedded engine a failed disk, on a server a link error while the server
// still answers) undoes the unit, tells it once and lets go of what the unit
// held: another workstation writes the header at once, and the next save
// stores it.
TEST_P(AlmacenPlanilla, AHeaderSaveUndoneByAnEngineErrorLetsGoOfTheSheetAtOnce) {
    ASSERT_TRUE(listo());
    const bool sqlite = GetParam() == sql::Engine::SQLite;
    // The header exists beforehand, so the save goes through the UPDATE that the observer waits
    // for.
    cabecera(12);
    p_->IdInventario = QStringLiteral("12");
    p_->Fecha = QStringLiteral("31/01/2024");
    p_->IdDeposito = QStringLiteral("1");
    p_->Obs = QStringLiteral("primera");
    // Limits the failure to one statement. The other workstation's UPDATE below also names
    // OBSERVACIONES and would match the same condition.
    bool lanzado = false;
    // Sees the statements as they are sent and throws at the header's UPDATE, as if the engine had
    // failed there.
    ado::setStatementObserver([&](const QString& s) {
        if (lanzado || !s.contains(QStringLiteral("OBSERVACIONES"), Qt::CaseInsensitive)
            || !s.trimmed().startsWith(QStringLiteral("UPDATE"), Qt::CaseInsensitive))
            return;
        lanzado = true;
        throw sqlite ? ado::detail::fromSqlite(SQLITE_IOERR, QStringLiteral("disk I/O error"))
                     : ado::detail::fromPostgres(QStringLiteral("08006"), QStringLiteral("could not send data to server"));
    });
    // While the clerk reads the message, another workstation writes the
    // header without waiting for this one.
    const auto otraEscribe = [&] {
        ado::Connection otra;
        // A connection of its own to the same database, so it meets whatever locks the failed save
        // might still hold.
        otra.Open(bd_.texto(bd_.base));
        // This write runs inside the save that is showing the message, so waiting for that save to
        // let go would never end. The short limits, 1000 ms on PostgreSQL, turn a lock still held
        // into a failure instead of a hang.
        if (!sqlite)
            EXPECT_TRUE(QSqlQuery(otra.database()).exec(QStringLiteral("SET lock_timeout = 1000")));
        else
            otra.setCommandTimeout(1);
        otra.Execute(QStringLiteral("UPDATE PL_CONTARIOScab SET OBSERVACIONES = 'otra' WHERE IDINVENTARIO = 12"));
        otra.Close();
        return int(ui::OK);
    };
    // The function runs when the box appears, and its return value is the clerk's answer.
    ui_->answerWith(otraEscribe);
    const bool grabado = p_->ActualizaEncabezado(QStringLiteral("V"));
    // Removed before the first ASSERT, which could leave the test early: the observer refers to
    // local variables and must not outlive them.
    ado::setStatementObserver({});
    // Without the error having been thrown, the checks below would prove nothing.
    ASSERT_TRUE(lanzado);
    EXPECT_FALSE(grabado);
    const auto m = mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[0].text.endsWith(QStringLiteral("vuelva a intentarlo.\r\nNo se grabó el encabezado.")))
        << m[0].text.toStdString();
    // The other workstation's text is still there, so the failed save wrote nothing after its
    // message.
    EXPECT_EQ(valor(QStringLiteral("SELECT OBSERVACIONES FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12")).text(),
              QStringLiteral("otra"));
    // The form kept its values, so the same call now succeeds and replaces "otra".
    EXPECT_TRUE(p_->ActualizaEncabezado(QStringLiteral("V")));
    EXPECT_EQ(valor(QStringLiteral("SELECT OBSERVACIONES FROM PL_CONTARIOScab WHERE IDINVENTARIO = 12")).text(),
              QStringLiteral("primera"));
    // Neither the undone save nor the good one may leave a transaction open.
    EXPECT_EQ(db::gBaseDatos().gCnn.TransactionDepth(), 0);
    EXPECT_TRUE(mensajes().empty());
}

PLANILLA_ON_ENGINES(AlmacenPlanilla);

// The number proposed for a new sheet follows the last one stored, also in a
// database whose name holds "oracle": only the connection's provider chooses
// another engine's forms.
class NumeroPropuesto : public ::testing::TestWithParam<sql::Engine> {};

TEST_P(NumeroPropuesto, FollowsTheLastSheetWhateverTheDatabaseIsCalled) {
    testsupport::ScriptedUi ui;
    settingstest::BaseDePrueba bd;
    // The database name holds "oracle" on purpose, with a unique part so that runs do not collide.
    if (!bd.crea(GetParam(), settingstest::nombreUnico("oracle"))) {
        if (GetParam() == sql::Engine::PostgreSQL)
            SKIP_WITHOUT_POSTGRES(bd.why.toStdString());
        // Only PostgreSQL may be absent and skip the test. The embedded engine needs no server, so
        // failing to create its database is an error.
        FAIL() << bd.why.toStdString();
    }
    ASSERT_TRUE(bd.abre());
    // With no sheets stored, numbering starts at 1.
    EXPECT_EQ(counts::ProximoNroPlanilla(db::gBaseDatos()), QStringLiteral("1"));
    // A single row numbered 41 tells the last number from a row count: the proposal must be 41 + 1
    // = 42, where counting rows would give 2.
    bd.exec(QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, FINALIZADA, "
                           "CONSOLIDADO, AJUSTESTOCK) VALUES (41, {d '2024-01-31'}, '   1', '', 0, 0, '')"));
    EXPECT_EQ(counts::ProximoNroPlanilla(db::gBaseDatos()), QStringLiteral("42"));
    EXPECT_TRUE(ui->shown().empty());
}

PLANILLA_ON_ENGINES(NumeroPropuesto);

} // namespace
