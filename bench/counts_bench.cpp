// Storing one typed count on a sheet of 100,000 lines, the way the sheet
// grid stores it (the cell store on the main database object), next to the
// bare UPDATE by key on the same SQLite file. Both figures are printed in
// one run with the bound the cell store must keep: 10 ms a count.
#include "banco_base.h"
#include "counts/planilla.h"
#include "db/dbdll.h"
#include "platform/ado/engine_settings.h"
#include "platform/ui/scriptedport.h"
#include "schema/schema.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// CONTARIOS_BENCH_LINEAS sets another size.
const int kLineasPlanilla = banco::lineas(100000);
constexpr double kCotaMilisegundos = 10.0;

// Members are destroyed in reverse order, so the sheet goes before the grid it was built on, and
// the temporary folder goes last.
struct BaseBanco {
    QTemporaryDir dir;
    QString nombre = QStringLiteral("planillas");
    ctl::FlexGrid grilla;
    std::unique_ptr<counts::Planilla> planilla;
    // Key of the one line that both benchmarks update, so their figures compare writes to the same
    // row.
    qint64 idMedio = 0;

    // Seeds the file, opens the main database object on it, takes the sheet's lock, then places
    // the grid's cursor on one count cell. False if seeding, opening or locking fails, and main
    // then exits with 1 before measuring.
    bool prepara() {
        const bool sembrada = banco::creaBaseSembrada(dir.path(), nombre, [this](QSqlDatabase& qdb) {
            if (!banco::ejecutaTextos(
                    qdb, {QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, FINALIZADA, "
                                         "CONSOLIDADO, AJUSTESTOCK) VALUES (1, '2024-01-31 00:00:00', '   1', 0, 0, '')")}))
                return false;
            {
                // The inner block ends this statement's life before the query below runs. Stock 10
                // with both counts at 0 gives the seeded difference of -10.
                banco::Sentencia l(banco::manejador(qdb),
                                   "INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                                   "DIFERENCIA, COSTO, FINALIZADA) VALUES (1, ?, 'UN', 10, 0, 0, -10, 1, 0)");
                for (int i = 0; i < kLineasPlanilla; ++i)
                    if (!l.valor(banco::codigo25(i)).ejecuta())
                        return false;
            }
            QSqlQuery q(qdb);
            // Codes run from 0 to kLineasPlanilla - 1, so the integer half is among them: 100000
            // lines give code 50000, and a single line gives code 0.
            q.exec(QStringLiteral("SELECT ID FROM PL_CONTARIOS WHERE IDARTICULO = '%1'").arg(banco::codigo25(kLineasPlanilla / 2)));
            q.next();
            idMedio = q.value(0).toLongLong();
            return true;
        });
        if (!sembrada || !banco::abreBaseDatos(nombre, false))
            return false;
        planilla = std::make_unique<counts::Planilla>(grilla);
        planilla->IdInventario = QStringLiteral("1");
        // Held by this workstation, as an open sheet is: the count checks its lock.
        if (!planilla->TomaBloqueo(1))
            return false;
        planilla->InicializaGrids();
        grilla.setTextMatrix(1, counts::col::Articulo, QStringLiteral("%1").arg(kLineasPlanilla / 2));
        grilla.setTextMatrix(1, counts::col::Stock, QStringLiteral("10"));
        // Ties grid row 1 to the seeded line through its real key.
        grilla.setTextMatrix(1, counts::col::Id, QString::number(idMedio));
        grilla.setRow(1);
        grilla.setCol(counts::col::Conteo1);
        planilla->TxtEdit.DataField = QStringLiteral("Conteo1");
        return true;
    }
    QString texto() const {
        return banco::textoConexion(nombre);
    }
};

// Benchmark functions receive only their State, so they reach the data here. It points to a local
// of main, set before the run starts.
BaseBanco* gBanco = nullptr;

void ConteoTipeadoEnPlanilla(benchmark::State& state) {
    counts::Planilla& p = *gBanco->planilla;
    int n = 0;
    for (auto _ : state) {
        ++n;
        // The count changes on each pass and cycles through 97 values: pass 1 types "1,5", pass 96
        // "96,5" and pass 97 "0,5".
        p.TxtEdit.Text = QStringLiteral("%1,5").arg(n % 97);
        gBanco->grilla.setTextMatrix(1, counts::col::Diferencia, QStringLiteral("%1,5").arg(n % 97 - 10));
        p.UpdateaCampo(p.TxtEdit, false);
    }
    state.counters["cota_ms"] = kCotaMilisegundos;
}

// Works through a second connection to the same file. The statement is prepared once, and with no
// transaction opened SQLite commits each UPDATE on its own, so the time includes that commit.
void UpdatePorClave(benchmark::State& state) {
    QSqlDatabase qdb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("banco_directo"));
    qdb.setDatabaseName(ado::sqliteDatabasePath(gBanco->nombre));
    qdb.open();
    {
        // The query must be gone before its connection is closed and removed, hence the inner
        // block.
        QSqlQuery q(qdb);
        q.prepare(QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = ?, DIFERENCIA = ? WHERE ID = ?"));
        int n = 0;
        for (auto _ : state) {
            ++n;
            q.addBindValue(double(n % 97) + 0.5);
            // The count less the stock of 10: on pass 5 the count is 5.5 and the difference -4.5.
            q.addBindValue(double(n % 97) - 9.5);
            q.addBindValue(gBanco->idMedio);
            q.exec();
        }
    }
    qdb.close();
    // Lets go of the last handle, since Qt warns that a connection is still in use if one remains
    // when it is removed.
    qdb = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("banco_directo"));
}

BENCHMARK(ConteoTipeadoEnPlanilla)->Unit(benchmark::kMillisecond);
BENCHMARK(UpdatePorClave)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    banco::sinPantalla();
    QApplication app(argc, argv);
    ui::ScriptedPort sinDialogos;   // a dialog here would be a failure of the store
    ui::PortGuard guarda(sinDialogos);
    BaseBanco banco;
    if (!banco.prepara())
        return 1;
    gBanco = &banco;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("Cota de un conteo tipeado en una planilla de %d renglones: %.0f ms\n", kLineasPlanilla, kCotaMilisegundos);
    // The sheet goes while the connection is still open, and the connection closes before the
    // temporary folder is deleted on return.
    banco.planilla.reset();
    db::gBaseDatos().gCnn.Close();
    return 0;
}
