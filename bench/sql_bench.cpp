// Translating the program's statements for SQLite and PostgreSQL without
// the cache (every text new, as texts with their values written in are),
// and nested CASE, whose cost must grow with the text and no faster; and
// inserts of a loop taken to one translation per form with their values apart.
// Each figure is statements (or levels) per second.
#include "platform/sql/dialect.h"

#include <benchmark/benchmark.h>

namespace {

// Statements of the forms the program writes, each made distinct by its values.
QString statement(int form, int i) {
    switch (form % 6) {
    case 0:
        return QStringLiteral("SELECT TOP 1 A.CODIGO, ISNULL(A.DESCRIPCION, '') + ' ' + A.UNIDAD AS Texto "
                              "FROM dbo.MA_ARTICULOS A with(nolock) WHERE A.CODIGO = '%1' ORDER BY A.CODIGO")
            .arg(i);
    case 1:
        return QStringLiteral("INSERT INTO TR_INVENTARIOS (IDINVENTARIO, CODIGO, CANTIDAD, COSTO, FECHA) "
                              "VALUES (%1, '%2', %3, %4, {ts '2024-03-05 10:30:00'})")
            .arg(i).arg(i * 7).arg(i % 100).arg(i * 0.25);
    case 2:
        return QStringLiteral("UPDATE TR_INVENTARIOS SET CANTIDAD = CANTIDAD + %1, OBS = N'Conteo %1' "
                              "WHERE IDINVENTARIO = %2 AND CODIGO = '%3'")
            .arg(i % 13).arg(i).arg(i * 3);
    case 3:
        return QStringLiteral("SELECT CONVERT(varchar(10), FECHA, 103) AS F, LEN(CODIGO), SUBSTRING(DESCRIPCION, 1, 20), "
                              "CHARINDEX('-', CODIGO) FROM MA_INVENTARIOS WHERE IDDEPOSITO = '%1' AND "
                              "FECHA BETWEEN '01/01/2024' AND '31/12/2024'")
            .arg(i);
    case 4:
        return QStringLiteral("IF EXISTS (SELECT 1 FROM MA_STOCK WHERE CODIGO = '%1') UPDATE MA_STOCK SET CANTIDAD = %2 "
                              "WHERE CODIGO = '%1' ELSE INSERT INTO MA_STOCK (CODIGO, CANTIDAD) VALUES ('%1', %2)")
            .arg(i).arg(i % 50);
    default:
        return QStringLiteral("DELETE TR_INVENTARIOS WHERE IDINVENTARIO = %1 AND CODIGO IN (SELECT CODIGO FROM "
                              "MA_ARTICULOS WHERE RUBRO = '%2')")
            .arg(i).arg(i % 9);
    }
}

void translateNew(benchmark::State& state, sql::Engine engine) {
    sql::setDateColumns({QStringLiteral("FECHA")});
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sql::translate(statement(i, i), engine));
        ++i;
    }
    state.counters["statements_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void TranslateSqlite(benchmark::State& state) { translateNew(state, sql::Engine::SQLite); }
void TranslatePostgres(benchmark::State& state) { translateNew(state, sql::Engine::PostgreSQL); }

// Nested CASE at the given depth, made distinct each time.
void NestedCase(benchmark::State& state) {
    const int depth = int(state.range(0));
    int i = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("SELECT %1 ").arg(i++)
            + QStringLiteral("CASE WHEN A = 1 THEN ").repeated(depth) + QStringLiteral("'x'")
            + QStringLiteral(" ELSE B END").repeated(depth) + QStringLiteral(" + C FROM T");
        benchmark::DoNotOptimize(sql::translate(text, sql::Engine::SQLite));
    }
    state.counters["levels_per_second"] =
        benchmark::Counter(double(depth) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Inserts with their values written in, as a loop writes them, taken to one
// translation per form with the values apart; the argument is how many
// forms the loop takes turns with (a thread keeps the last few it ran).
void ParameteriseInserts(benchmark::State& state) {
    const int forms = int(state.range(0));
    sql::clearTranslationCache();
    int i = 0;
    for (auto _ : state) {
        const int form = i % forms;
        const QString text = QStringLiteral("INSERT INTO TR_CONTEO%1 (IDINVENTARIO, CODIGO, DESCRIPCION, CANTIDAD, COSTO) "
                                            "VALUES (").arg(form)
                           + QString::number(i) + QStringLiteral(", '") + QString::number(i * 7)
                           + QStringLiteral("', N'Articulo ") + QString::number(i) + QStringLiteral("', ")
                           + QString::number(i % 100) + QStringLiteral(", ") + QString::number(i * 0.25)
                           + QLatin1Char(')');
        benchmark::DoNotOptimize(sql::translateParameterised(text, sql::Engine::SQLite));
        ++i;
    }
    state.counters["statements_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(ParameteriseInserts)->Arg(1)->Arg(3)->Arg(8);
BENCHMARK(TranslateSqlite);
BENCHMARK(TranslatePostgres);
BENCHMARK(NestedCase)->Arg(25)->Arg(50)->Arg(100)->Arg(190);

BENCHMARK_MAIN();
