/*
 * Writes the rows that report and revaluation tests start from, with values turned into SQL text
 * by the db quoting functions so that the same statements serve both engines. ConPlanillas holds
 * the helpers and leaves opening the database to its user. PlanillasEnMotores adds the engine
 * parameter, opens that engine's database and then seeds the master tables. Sheets, lines,
 * movements and costs are left for each test to write.
 */
#pragma once
// A suite database with count sheets to report and revalue: depot "1"
// ("Central"), articles 101 to 104 (104 is missing from the master), and
// helpers that write sheets, lines, stock movements and cost history.
#include "app/settings_fixture.h"
#include "db/quoting.h"
#include "platform/companion/utiles.h"

#include <QDate>

namespace planillastest {

// Every helper that takes an article code pads it here, so tests pass the short "101" and still
// reach the same row.
inline QString art25(const QString& codigo) { return vexalon2::Utiles().CompletaCodigo(codigo, 25); }
inline QString cod4(const QString& codigo) { return vexalon2::Utiles().CompletaCodigo(codigo, 4); }

class ConPlanillas : public settingstest::ConBase {
protected:
    // Needs bd_ open. Article 104 is left out on purpose of the rows below, so a line that uses it
    // has no description or cost in the master.
    void siembraMaestros() {
        bd_.exec(QStringLiteral("INSERT INTO V_TA_DEPOSITO (IDDEPOSITO, DESCRIPCION) VALUES (%1, 'Central')")
                     .arg(db::quoteText(cod4(QStringLiteral("1")))));
        articulo(QStringLiteral("101"), QStringLiteral("Tornillo 3/8"), 10);
        articulo(QStringLiteral("102"), QStringLiteral("Tuerca hexagonal"), 2.5);
        articulo(QStringLiteral("103"), QStringLiteral("Arandela plana"), 0.75);
    }
    void articulo(const QString& codigo, const QString& descripcion, double costo) {
        bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, COSTO) VALUES (%1, %2, %3, %4)")
                     .arg(db::quoteText(art25(codigo)), db::quoteText(descripcion), db::quoteText(cod4(QStringLiteral("1"))))
                     .arg(db::sqlNumberText(costo)));
    }
    // Each arg call fills the lowest places left: numero takes %1, the three texts take %2 to %4
    // in one pass, and consolidado takes %5. The depot is fixed at "1", the one seeded above.
    void planilla(int numero, const QDate& fecha, const QString& obs = {}, int consolidado = 0) {
        bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, CONSOLIDADO) "
                                "VALUES (%1, %2, %3, %4, %5)")
                     .arg(numero)
                     .arg(db::sqlDateLiteral(vb::Date(fecha)), db::quoteText(cod4(QStringLiteral("1"))), db::quoteText(obs))
                     .arg(consolidado));
    }
    // DIFERENCIA follows the counts: c2 less stock when c2 is not zero, otherwise c1 less stock.
    // Stock 10 with counts 8 and 0 gives -2; with counts 8 and 11 it gives 1. A second count of
    // zero therefore means not counted.
    void linea(int planilla, const QString& articulo, double stock, double c1, double c2, double costo) {
        bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                                "DIFERENCIA, COSTO) VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
                     .arg(planilla)
                     .arg(db::quoteText(art25(articulo)), db::quoteText(cod4(QStringLiteral("1"))),
                          db::sqlNumberText(stock), db::sqlNumberText(c1), db::sqlNumberText(c2),
                          db::sqlNumberText((c2 != 0 ? c2 : c1) - stock), db::sqlNumberText(costo)));
    }
    // The counter is padded to three digits after a fixed prefix, so the first movement is
    // 0001000000001 and the second 0001000000002. It takes a date and time, which lets a test
    // place movements before or after a moment within one day.
    void movimiento(const QString& articulo, const QDateTime& fecha, double cantidad) {
        bd_.exec(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, IDPOSICION, NROLOTE, "
                                "FECHA, CANTIDADUD, IDUNIDADBASE, ANULADO) VALUES ('  FC', '0001000000%1', %2, %3, '', '', %4, %5, %6, 0)")
                     .arg(++movimientos_, 3, 10, QLatin1Char('0'))
                     .arg(db::quoteText(art25(articulo)), db::quoteText(cod4(QStringLiteral("1"))),
                          db::sqlDateLiteral(vb::Date(fecha)), db::sqlNumberText(cantidad),
                          db::quoteText(cod4(QStringLiteral("1")))));
    }
    // Rows for one article differ by cuando, so a test can build a series of costs and ask for the
    // one in force at a given time.
    void costoHistorico(const QString& articulo, const QDateTime& cuando, double costo) {
        bd_.exec(QStringLiteral("INSERT INTO V_MV_PRECIOSHIS (FECHAHORA, IDARTICULO, COSTO) VALUES (%1, %2, %3)")
                     .arg(db::sqlDateLiteral(vb::Date(cuando)), db::quoteText(art25(articulo)), db::sqlNumberText(costo)));
    }
    // A column of the sheet's line of an article, as a number.
    double columna(int planilla, const QString& articulo, const char* campo) {
        // campo is a column name and goes in unquoted. The condition does not tell apart two lines
        // of the same article in a sheet, so write one line per article when reading back with
        // this.
        return bd_.valor(QStringLiteral("SELECT %1 FROM PL_CONTARIOS WHERE IDINVENTARIO = %2 AND IDARTICULO = %3")
                             .arg(QString::fromLatin1(campo))
                             .arg(planilla)
                             .arg(db::quoteText(art25(articulo))))
            .toDouble();
    }

    // Belongs to the fixture object, and GoogleTest makes a new one for each test, so numbering
    // starts again at 1 every time.
    int movimientos_ = 0;
};

class PlanillasEnMotores : public ConPlanillas, public ::testing::WithParamInterface<sql::Engine> {
protected:
    // abreEn can skip or fail the test, and a return inside it does not end this function, so both
    // states are checked before seeding.
    void SetUp() override {
        abreEn(GetParam());
        if (!HasFatalFailure() && !IsSkipped())
            siembraMaestros();
    }
};

} // namespace planillastest

// The suite must derive from PlanillasEnMotores or otherwise take a sql::Engine parameter. Each
// TEST_P then runs twice, and nombreMotor supplies the ending of each test's name.
#define PLANILLAS_ON_ENGINES(Suite)                                                                               \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL), \
                             settingstest::nombreMotor)
