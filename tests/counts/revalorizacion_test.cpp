/*
 * Checks how the stock, differences and costs stored in a count sheet's lines are refreshed, first
 * as statement texts and then by running the processes on a real database. The fixture stores
 * sheet 7, dated 02/03/2026, with three lines and stock movements around that date, and the tests
 * read the columns back after a process has run. Message boxes are scripted: a test queues its
 * answers in ui_ before the call and inspects the messages afterwards. The server's date decides
 * which stock is read, so tests whose figures depend on it fix it with a scoped object.
 */
#include "counts/revalorizacion.h"

#include "planillas_fixture.h"

#include "app/fechas.h"
#include "counts/planilla.h"
#include "platform/controls/flexgrid.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace {

using planillastest::art25;
using planillastest::PlanillasEnMotores;

// Pins the statement texts without a database. The sheet's day is turned into an exclusive limit
// on the next day: 2026-03-02 gives '2026-03-03', so a cost recorded at any time on the 2nd falls
// before it.
TEST(RevalorizacionTextos, StatementsCarryNumbersCodesAndDatesQuoted) {
    const QString a = art25(QStringLiteral("101"));
    EXPECT_EQ(counts::sqlLineasLeerStock(7),
              QStringLiteral("SELECT ID,IdArticulo, IDUNIDAD, conteo1,Conteo2 FROM PL_CONTARIOS with(nolock) WHERE "
                             "IdInventario = 7 Order by Id"));
    // The stock is bound twice, once to be stored and once to be subtracted, so both placeholders
    // must get the same value. A second count other than zero replaces the first: counts 35 and 38
    // with stock 40 give 38 - 40 = -2.
    EXPECT_EQ(counts::sqlActualizaStockLinea(),
              QStringLiteral("UPDATE PL_CONTARIOS SET STOCK = ?,Diferencia = ROUND(CASE WHEN COALESCE(CONTEO2, 0) <> 0 "
                             "THEN COALESCE(CONTEO2, 0) ELSE COALESCE(CONTEO1, 0) END - COALESCE(?, 0), 4) "
                             "WHERE IdInventario = ? AND ID = ?"));
    EXPECT_EQ(counts::sqlCostoAnterior(QStringLiteral("101"), QDate(2026, 3, 2)),
              QStringLiteral("select TOP 1 * from V_MV_PreciosHis where IdArticulo='%1' and FechaHora<{d '2026-03-03'} "
                             "and costo>0 order by FechaHora desc").arg(a));
    // Uses >= on the same limit where the earlier query uses <, so a recorded cost belongs to
    // exactly one of the two queries. The ascending order makes TOP 1 the nearest later cost.
    EXPECT_EQ(counts::sqlCostoPosterior(QStringLiteral("101"), QDate(2026, 3, 2)),
              QStringLiteral("select TOP 1 * from V_MV_PreciosHis where IdArticulo='%1' and FechaHora>={d '2026-03-03'} "
                             "and costo>0 order by FechaHora asc").arg(a));
    // The quote is doubled after art25 has shaped the code. Doing it before would count the extra
    // quote as part of the code and the text would no longer match the stored article.
    EXPECT_EQ(counts::sqlActualizaCosto(7, vb::Currency::fromDouble(3.75), QStringLiteral("O'X")),
              QStringLiteral("UPDATE PL_CONTARIOS SET COSTO = 3.75 WHERE idinventario = 7 and idarticulo='%1'")
                  .arg(art25(QStringLiteral("O'X")).replace(QLatin1Char('\''), QLatin1String("''"))));
    // Only the ending is pinned: the IN condition is what leaves lines alone when their article is
    // not in V_MA_ARTICULOS.
    EXPECT_TRUE(counts::sqlRevalorizaCostoActual(7).endsWith(
        QStringLiteral("WHERE idinventario = 7 AND IDARTICULO IN (select IDARTICULO FROM V_MA_ARTICULOS)")));
}

// The server's date as the test sets it, for as long as the object lives.
struct FechaServidorFija {
    // The date is captured by value, because the installed function is called long after the
    // constructor's argument is gone. The time is fixed at 10:00.
    explicit FechaServidorFija(const QDate& d) {
        app::instalaConsultaFechaServidor(
            [d](const QString&) -> std::optional<vb::Value> { return vb::Value(vb::Date(QDateTime(d, QTime(10, 0)))); });
    }
    // Installs an empty query rather than the one that was there before, so two of these objects
    // must not overlap: the inner one would end the outer one's date too.
    ~FechaServidorFija() { app::instalaConsultaFechaServidor({}); }
};

// Each test starts from the same sheet, lines and movements, so the expected figures below can be
// worked out from SetUp.
class Revalorizacion : public PlanillasEnMotores {
protected:
    void SetUp() override {
        PlanillasEnMotores::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function only, so it has
        // to be checked here before anything is stored.
        if (HasFatalFailure() || IsSkipped())
            return;
        planilla(7, QDate(2026, 3, 2));
        // The figures after the article are the stored stock, the two counts and the cost. Stock
        // starts at 0, so the difference starts as the count itself, 11 for this line.
        linea(7, QStringLiteral("101"), 0, 11, 0, 10);   // counted in Conteo 1 only
        linea(7, QStringLiteral("102"), 0, 35, 38, 2.5); // Conteo 2 wins
        linea(7, QStringLiteral("104"), 0, 4, 0, 9);     // not in the master
        // Article 101 has 10 + 5 = 15 up to the end of the sheet's day and 15 + 100 = 115 over all
        // its movements, which lets a test tell the two readings apart.
        movimiento(QStringLiteral("101"), QDateTime(QDate(2026, 3, 1), QTime(9, 0)), 10);
        movimiento(QStringLiteral("101"), QDateTime(QDate(2026, 3, 2), QTime(17, 30)), 5);   // the sheet's day counts
        movimiento(QStringLiteral("101"), QDateTime(QDate(2026, 3, 9), QTime(8, 0)), 100);   // later: only today's stock
        movimiento(QStringLiteral("102"), QDateTime(QDate(2026, 2, 1), QTime(8, 0)), 40);
        p_ = std::make_unique<counts::Planilla>(grilla_);
    }
    void TearDown() override { p_.reset(); }
    // The number carries a leading blank by default, so the processes are also shown to accept a
    // number that is not trimmed.
    counts::CabeceraPlanilla cab(const QString& numero = QStringLiteral(" 7")) {
        return {numero, QStringLiteral("02/03/2026"), QStringLiteral("1")};
    }
    // "Leer Stock" on the sheet shown as the window holds it.
    counts::ResultadoProceso leeStock(const QString& numero = QStringLiteral(" 7")) {
        // LeerStock takes nothing but the sheet object, so its number, date and depot must be in
        // place before the call.
        p_->IdInventario = numero;
        p_->Fecha = QStringLiteral("02/03/2026");
        p_->IdDeposito = QStringLiteral("1");
        p_->ModoModificacion = true;
        return counts::LeerStock(*p_);
    }

    // Declared before p_, so it is destroyed after the Planilla built on it.
    ctl::FlexGrid grilla_;
    std::unique_ptr<counts::Planilla> p_;
};

TEST_P(Revalorizacion, StockIsReadAtTheSheetDateOrTodayAndDifferencesFollowTheCount) {
    QStringList avances;
    // Empty texts are dropped, so avances holds just the progress texts that are counted below.
    p_->barraEstado = [&](const QString& t) {
        if (!t.isEmpty())
            avances << t;
    };
    {
        // Today is later than the sheet's date, so the stock is taken as it was at the end of
        // 02/03/2026.
        const FechaServidorFija hoy(QDate(2026, 3, 20));
        EXPECT_EQ(leeStock(), counts::ResultadoProceso::Hecho);
    }
    // 10 + 5 = 15, without the 100 of 9 March; the difference is 11 - 15 = -4.
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("101"), "STOCK"), 15);
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("101"), "DIFERENCIA"), -4);
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("102"), "STOCK"), 40);
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("102"), "DIFERENCIA"), -2);
    // No movement exists for 104, so its stock counts as 0 and the difference is 4 - 0 = 4.
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("104"), "DIFERENCIA"), 4);
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("102"), "CONTEO1"), 35);   // counts untouched
    // One text for each of the three lines, the last one at 100 percent.
    ASSERT_EQ(avances.size(), 3);
    EXPECT_TRUE(avances.back().endsWith(QStringLiteral(" % COMPLETADO"))) << avances.back().toStdString();
    EXPECT_TRUE(avances.back().startsWith(QStringLiteral("100"))) << avances.back().toStdString();
    EXPECT_TRUE(ui_->messages().empty());

    // On the sheet's own day the present stock is read: every movement counts.
    {
        const FechaServidorFija hoy(QDate(2026, 3, 2));
        EXPECT_EQ(leeStock(), counts::ResultadoProceso::Hecho);
    }
    // The present stock has no date limit, so even the movement of 9 March is in: 10 + 5 + 100 =
    // 115, and 11 - 115 = -104.
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("101"), "STOCK"), 115);
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("101"), "DIFERENCIA"), -104);
}

TEST_P(Revalorizacion, AWriteTheDatabaseRefusesRollsEveryLineBackAndSaysSo) {
    // Runs engine-specific statements directly on the Qt database of the program's own connection.
    // A failed ASSERT leaves the lambda only, not the test.
    const auto nativo = [](const QString& s) {
        QSqlQuery q(db::gBaseDatos().gCnn.database());
        ASSERT_TRUE(q.exec(s)) << q.lastError().text().toStdString();
    };
    // The second line's update is refused, after the first one was written.
    if (GetParam() == sql::Engine::SQLite) {
        nativo(QStringLiteral("CREATE TRIGGER rechaza BEFORE UPDATE ON PL_CONTARIOS WHEN NEW.IDARTICULO = '%1' BEGIN "
                              "SELECT RAISE(ABORT, 'linea retenida'); END")
                   .arg(art25(QStringLiteral("102"))));
    } else {
        // PostgreSQL triggers call a function, so the function has to exist before the trigger
        // that names it.
        nativo(QStringLiteral("CREATE FUNCTION rechaza() RETURNS trigger AS $$ BEGIN IF NEW.IDARTICULO = '%1' THEN RAISE "
                              "EXCEPTION 'linea retenida'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                   .arg(art25(QStringLiteral("102"))));
        nativo(QStringLiteral("CREATE TRIGGER rechaza BEFORE UPDATE ON PL_CONTARIOS FOR EACH ROW EXECUTE FUNCTION rechaza()"));
    }
    // The failure is shown in a message box, so its answer must be queued before the process runs.
    ui_->answer(ui::OK);
    EXPECT_EQ(leeStock(), counts::ResultadoProceso::Fallo);
    // Lines are handled in Id order, so 101 had been updated when 102 was refused. Its initial 0
    // and 11 show that the update was undone.
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("101"), "STOCK"), 0);
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("101"), "DIFERENCIA"), 11);
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_TRUE(ui_->messages()[0].text.startsWith(QStringLiteral("No se pudo leer el stock de la planilla.\n")));
    EXPECT_TRUE(ui_->messages()[0].text.contains(QStringLiteral("linea retenida"))) << ui_->messages()[0].text.toStdString();
    EXPECT_TRUE(ui_->messages()[0].text.endsWith(QStringLiteral("\nLa planilla quedó como estaba.")));
    EXPECT_EQ(ui_->messages()[0].icon, ui::Icon::Critical);
}

// The stock cannot be read: nothing is written, and the clerk is told.
TEST_P(Revalorizacion, AStockThatCannotBeReadLeavesTheSheetAsItWas) {
    // PostgreSQL refuses to drop a view that other objects depend on unless CASCADE is given,
    // while SQLite has no such clause.
    bd_.exec(GetParam() == sql::Engine::SQLite ? QStringLiteral("DROP VIEW STK_SALDOS_UNIDADES")
                                               : QStringLiteral("DROP VIEW STK_SALDOS_UNIDADES CASCADE"));
    ui_->answer(ui::OK);
    {
        const FechaServidorFija hoy(QDate(2026, 3, 2));   // the present stock, from the dropped view
        EXPECT_EQ(leeStock(), counts::ResultadoProceso::Fallo);
    }
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("101"), "STOCK"), 0);
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("101"), "DIFERENCIA"), 11);
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_TRUE(ui_->messages()[0].text.startsWith(QStringLiteral("No se pudo leer el stock de la planilla.\n")))
        << ui_->messages()[0].text.toStdString();
    EXPECT_TRUE(ui_->messages()[0].text.endsWith(QStringLiteral("\nLa planilla quedó como estaba.")));
}

// An empty sheet ends quietly: the single message counted below belongs to the bad number.
TEST_P(Revalorizacion, ASheetWithoutLinesOrABadNumberDoesNothing) {
    planilla(8, QDate(2026, 3, 2));
    EXPECT_EQ(leeStock(QStringLiteral("8")), counts::ResultadoProceso::SinLineas);
    ui_->answer(ui::OK);
    // A text that merely begins with a number is refused whole, not read as 7, and the three
    // stored lines are still there afterwards.
    EXPECT_EQ(leeStock(QStringLiteral("7; DELETE FROM PL_CONTARIOS")), counts::ResultadoProceso::Fallo);
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_TRUE(ui_->messages()[0].text.startsWith(QStringLiteral("El número de planilla")));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS")).toDouble(), 3);
}

TEST_P(Revalorizacion, PresentCostKeepsTheCostOfArticlesMissingFromTheMaster) {
    // Two boxes are expected in this order: the question, then the closing notice.
    ui_->answer(ui::Yes).answer(ui::OK);
    EXPECT_EQ(counts::RevalorizaCostoActual(cab()), counts::ResultadoProceso::Hecho);
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("101"), "COSTO"), 10);
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("102"), "COSTO"), 2.5);
    // 104 is not in the master, so its line keeps the 9 it was stored with.
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("104"), "COSTO"), 9);
    const auto m = ui_->messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, QStringLiteral("Esta seguro de Revalorizar la planilla actual?"));
    EXPECT_EQ(m[0].title, QStringLiteral("Atención"));
    EXPECT_EQ(m[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(m[1].text, QStringLiteral("Proceso finalizado"));
    EXPECT_EQ(m[1].icon, ui::Icon::Information);

    // Clearing the earlier messages lets the count below show that a No leads to no further box.
    ui_->clear();
    ui_->answer(ui::No);
    EXPECT_EQ(counts::RevalorizaCostoActual(cab()), counts::ResultadoProceso::Cancelado);
    EXPECT_EQ(ui_->messages().size(), 1u);
}

// The cost in force on the sheet's day: the last positive one recorded up to
// the end of that day, whatever its time; with none, the first one recorded
// after it. The sheet of 02/03/2026.
TEST_P(Revalorizacion, CostAtTheSheetDateIsTheCostInForceThatDay) {
    // Sets all costs to 1, a value none of the expectations uses, so a line the process failed to
    // update cannot pass.
    bd_.exec(QStringLiteral("UPDATE PL_CONTARIOS SET COSTO = 1"));
    linea(7, QStringLiteral("103"), 0, 1, 0, 1);
    // 101: costs before the day and one on the day itself, late: the day's one.
    costoHistorico(QStringLiteral("101"), QDateTime(QDate(2026, 2, 1), QTime(10, 0)), 7);
    costoHistorico(QStringLiteral("101"), QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)), 8);
    costoHistorico(QStringLiteral("101"), QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59)), 99);
    // Midnight of 3 March is exactly the limit, so this cost already counts as a later one.
    costoHistorico(QStringLiteral("101"), QDateTime(QDate(2026, 3, 3), QTime(0, 0)), 5);
    // 102: only later costs: the first of them, not the latest.
    costoHistorico(QStringLiteral("102"), QDateTime(QDate(2026, 4, 1), QTime(8, 0)), 4);
    // Stored after the April cost on purpose: the dates, not the order of insertion, must decide.
    costoHistorico(QStringLiteral("102"), QDateTime(QDate(2026, 3, 3), QTime(8, 0)), 3);
    // 104: a cost on the sheet's day only.
    costoHistorico(QStringLiteral("104"), QDateTime(QDate(2026, 3, 2), QTime(0, 0)), 50);
    // 103: a zero cost on the day is none; the one before it is in force.
    costoHistorico(QStringLiteral("103"), QDateTime(QDate(2026, 2, 27), QTime(9, 0)), 6);
    // Without the costo>0 condition this later row would win and store a cost of 0.
    costoHistorico(QStringLiteral("103"), QDateTime(QDate(2026, 3, 2), QTime(9, 0)), 0);
    ui_->answer(ui::Yes).answer(ui::OK);
    EXPECT_EQ(counts::ValorizaCostoSegunFecha(cab()), counts::ResultadoProceso::Hecho);
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("101"), "COSTO"), 99);
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("102"), "COSTO"), 3);
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("104"), "COSTO"), 50);
    EXPECT_DOUBLE_EQ(columna(7, QStringLiteral("103"), "COSTO"), 6);
    EXPECT_EQ(ui_->messages().back().text, QStringLiteral("Proceso finalizado"));
}

// TEST_P cases run only for the parameters their suite is instantiated with; here that parameter
// is the engine GetParam returns.
PLANILLAS_ON_ENGINES(Revalorizacion);

} // namespace
