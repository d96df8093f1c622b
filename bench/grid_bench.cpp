// The paged grid over a 100,000-row SQLite table: the first page shown by a
// fresh load (fields, count, page list and page 1), the move to the last
// page and the move to the next page from the middle of the table, next to a plain "SELECT ... LIMIT" of the same rows on the same
// connection. Figures in milliseconds per operation.
#include "banco_programa.h"
#include "db/dbdll.h"
#include "grid/qvdbgrid.h"
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "schema/schema.h"

#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Rows = 100000;
constexpr int PageSize = 100;
const QString Sql = QStringLiteral("SELECT ID, CODIGO, DESCRIPCION, CANTIDAD, COSTO FROM LINEAS ORDER BY ID");

// One database for the whole run, the main database object open on it.
struct Base {
    QTemporaryDir dir;
    QString name = QStringLiteral("bench_grid");
    Base() {
        qputenv("CONTARIOS_DATA_DIR", dir.path().toLocal8Bit());
        banco::creaBase(dir.path(), name);
        ado::Connection cn;
        cn.Open(text());
        {
            QSqlDatabase qdb = cn.database();
            schema::create(qdb, sql::Engine::SQLite);
            QSqlQuery q(qdb);
            q.exec(QStringLiteral("CREATE TABLE LINEAS (ID INTEGER PRIMARY KEY, CODIGO TEXT, DESCRIPCION TEXT, "
                                  "CANTIDAD INTEGER, COSTO REAL)"));
            qdb.transaction();
            q.prepare(QStringLiteral("INSERT INTO LINEAS VALUES (?, ?, ?, ?, ?)"));
            for (int i = 1; i <= Rows; ++i) {
                // Keys with gaps, as deleted rows leave them.
                q.addBindValue(i * 3);
                q.addBindValue(QStringLiteral("%1").arg(i, 25, 10, QLatin1Char(' ')));
                q.addBindValue(QStringLiteral("Articulo %1").arg(i));
                q.addBindValue(i % 97);
                q.addBindValue(i * 0.25);
                q.exec();
            }
            qdb.commit();
        }
        cn.Execute(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, ADMINISTRADOR) VALUES ('%1', 'VEXA', 1)").arg(name));
        cn.Close();
        db::DB_Dll& d = db::gBaseDatos();
        d.gServidor = QStringLiteral("local");
        d.gDbName = d.gUsuario = d.gUserPassWord = name;
        d.OpenServerADODB(false, 3, QString(), true, false);
    }
    QString text() const {
        return banco::textoConexion(name);
    }
};

Base& base() {
    static Base b;
    return b;
}

void GridFirstPage(benchmark::State& state) {
    base();
    for (auto _ : state) {
        grid::QvDbGrid g;
        g.setSql(Sql);
        g.setPageSize(PageSize);
        g.LoadQvDBGrid();
        benchmark::DoNotOptimize(g.MsFlexGrid()->Rows());
    }
}

void GridLastPage(benchmark::State& state) {
    base();
    grid::QvDbGrid g;
    g.setSql(Sql);
    g.setPageSize(PageSize);
    g.LoadQvDBGrid();
    for (auto _ : state) {
        g.cmdUltimo_Click();
        state.PauseTiming();
        g.cmdPrimero_Click();
        state.ResumeTiming();
    }
    if (g.MsFlexGrid()->Rows() != PageSize + 1)
        state.SkipWithError("the first page did not come back whole");
}

// Page by page from the middle of the table: each page starts after the
// last row of the page before.
void GridNextPage(benchmark::State& state) {
    base();
    grid::QvDbGrid g;
    g.setSql(Sql);
    g.setPageSize(PageSize);
    g.LoadQvDBGrid();
    const qint32 medio = g.UltimaPagina() / 2;
    g.CargarPagina(medio);
    for (auto _ : state) {
        if (g.PaginaActual() == g.UltimaPagina()) {
            state.PauseTiming();
            g.CargarPagina(medio);
            state.ResumeTiming();
        }
        g.cmdSiguiente_Click();
    }
    if (g.MsFlexGrid()->Rows() != PageSize + 1)
        state.SkipWithError("a page did not come back whole");
}

void PlainLimit(benchmark::State& state, int offset) {
    base();
    ado::Connection& cn = db::gBaseDatos().gCnn;
    const QString s = QStringLiteral("SELECT ID, CODIGO, DESCRIPCION, CANTIDAD, COSTO FROM LINEAS ORDER BY ID LIMIT %1 OFFSET %2")
                          .arg(PageSize)
                          .arg(offset);
    for (auto _ : state) {
        QSqlQuery q(cn.database());
        q.exec(s);
        int n = 0;
        while (q.next())
            ++n;
        benchmark::DoNotOptimize(n);
    }
}

void PlainFirstPage(benchmark::State& state) { PlainLimit(state, 0); }
void PlainLastPage(benchmark::State& state) { PlainLimit(state, Rows - PageSize); }
void PlainMiddlePage(benchmark::State& state) { PlainLimit(state, Rows / 2); }

} // namespace

BENCHMARK(GridFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GridLastPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainLastPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GridNextPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainMiddlePage)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return banco::ejecutaBancos(argc, argv); }
