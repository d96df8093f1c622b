// Inserting and reading 100,000 rows through the data-access objects, next to
// the same insert done directly with SQLite's own interface, in a SQLite file
// of a temporary folder. Each figure is rows per second, except the first-row
// figures, which are the time from opening a recordset to its first row.
#include "banco_base.h"
#include "platform/ado/command.h"
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "platform/ado/rowset.h"
#include "schema/catalogue.h"
#include "schema/ddl.h"

#include <QRegularExpression>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <optional>

namespace {

constexpr int Rows = 100000;
const char* const Ddl =
    "CREATE TABLE lineas (id INTEGER PRIMARY KEY, codigo TEXT NOT NULL, descripcion TEXT, cantidad INTEGER, costo REAL)";

QString code(int i) { return QStringLiteral("%1").arg(i, 25, 10, QLatin1Char(' ')); }

// A fresh database for one round, with the table created.
struct Database {
    QTemporaryDir dir;
    QString name = QStringLiteral("bench");
    Database() {
        banco::creaBase(dir.path(), name);
    }
    QString path() const { return ado::sqliteDatabasePath(name); }
    QString text() const {
        return banco::textoConexion(name);
    }
    ado::Connection open() const {
        ado::Connection cn;
        cn.Open(text());
        QSqlQuery(cn.database()).exec(QString::fromLatin1(Ddl));
        return cn;
    }
};

void rate(benchmark::State& state) {
    state.counters["rows_per_second"] =
        benchmark::Counter(double(Rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// 100,000 rows inserted straight through SQLite's interface, one statement
// prepared once, in one transaction: the bound the other inserts are held to.
void rawSqliteInsertRows(const Database& db) {
    sqlite3* h = nullptr;
    sqlite3_open(db.path().toUtf8().constData(), &h);
    sqlite3_exec(h, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(h, Ddl, nullptr, nullptr, nullptr);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO lineas (codigo, descripcion, cantidad, costo) VALUES (?, ?, ?, ?)", -1, &st,
                       nullptr);
    for (int i = 0; i < Rows; ++i) {
        const QByteArray c = code(i).toUtf8();
        const QByteArray d = QStringLiteral("Articulo %1").arg(i).toUtf8();
        sqlite3_bind_text(st, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, d.constData(), int(d.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, i % 100);
        sqlite3_bind_double(st, 4, i * 0.25);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

// Every round's database is made and removed with the clock stopped: the
// figures time the inserts, not the file system.
void RawSqliteInsert(benchmark::State& state) {
    std::optional<Database> db;
    for (auto _ : state) {
        state.PauseTiming();
        db.emplace();
        state.ResumeTiming();
        rawSqliteInsertRows(*db);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    rate(state);
}

// The command with parameters: one text, prepared once.
void AdoCommandInsert(benchmark::State& state) {
    std::optional<Database> db;
    for (auto _ : state) {
        state.PauseTiming();
        db.emplace();
        ado::Connection cn = db->open();
        state.ResumeTiming();
        ado::Command cmd;
        cmd.setActiveConnection(cn);
        cmd.setCommandText(QStringLiteral("INSERT INTO lineas (codigo, descripcion, cantidad, costo) VALUES (?, ?, ?, ?)"));
        cn.BeginTrans();
        std::vector<vb::Value> values(4);
        for (int i = 0; i < Rows; ++i) {
            values[0] = code(i);
            values[1] = QStringLiteral("Articulo %1").arg(i);
            values[2] = i % 100;
            values[3] = i * 0.25;
            cmd.Execute(nullptr, values, ado::adExecuteNoRecords);
        }
        cn.CommitTrans();
        state.PauseTiming();
        cn.Close();
        db.reset();
        state.ResumeTiming();
    }
    rate(state);
}

// The program's own way: every statement a text with its values written in.
void AdoExecuteTexts(benchmark::State& state) {
    double rawSeconds = 0;
    std::optional<Database> db;
    for (auto _ : state) {
        state.PauseTiming();
        db.emplace();
        ado::Connection cn = db->open();
        state.ResumeTiming();
        cn.BeginTrans();
        // Each text put together as the program puts its texts together, by
        // concatenation (QString::arg's own parsing of the pattern would
        // weigh more than running the statement).
        for (int i = 0; i < Rows; ++i)
            cn.Execute(QStringLiteral("INSERT INTO lineas (codigo, descripcion, cantidad, costo) VALUES ('") + code(i)
                           + QStringLiteral("', 'Articulo ") + QString::number(i) + QStringLiteral("', ")
                           + QString::number(i % 100) + QStringLiteral(", ") + QString::number(i * 0.25)
                           + QLatin1Char(')'),
                       nullptr, ado::adExecuteNoRecords);
        cn.CommitTrans();
        state.PauseTiming();
        cn.Close();
        db.reset();
        // The raw bound in the same run, beside the figure: raw_rows_per_second
        // and times_raw (how many times slower than it the texts are).
        {
            Database raw;
            const auto started = std::chrono::steady_clock::now();
            rawSqliteInsertRows(raw);
            rawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        }
        state.ResumeTiming();
    }
    rate(state);
    const double rawRate = double(Rows) * double(state.iterations()) / rawSeconds;
    state.counters["raw_rows_per_second"] = rawRate;
    // Elapsed time over the raw time for as many rows.
    state.counters["times_raw"] = benchmark::Counter(rawSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Opening a 100,000-row recordset and reading every field of every row by name.
void AdoOpenAndRead(benchmark::State& state) {
    Database db;
    ado::Connection cn = db.open();
    {
        ado::Command cmd;
        cmd.setActiveConnection(cn);
        cmd.setCommandText(QStringLiteral("INSERT INTO lineas (codigo, descripcion, cantidad, costo) VALUES (?, ?, ?, ?)"));
        cn.BeginTrans();
        for (int i = 0; i < Rows; ++i)
            cmd.Execute(nullptr, {code(i), QStringLiteral("Articulo %1").arg(i), i % 100, i * 0.25}, ado::adExecuteNoRecords);
        cn.CommitTrans();
    }
    for (auto _ : state) {
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM lineas"), cn);
        double total = 0;
        qsizetype chars = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            chars += rs[QStringLiteral("Codigo")].Value().toString().size();
            chars += rs[QStringLiteral("Descripcion")].Value().toString().size();
            total += rs[QStringLiteral("Cantidad")].Value().toDouble() + rs[QStringLiteral("Costo")].Value().toDouble();
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(chars);
        rs.Close();
    }
    rate(state);
    cn.Close();
}

void fillLineas(ado::Connection& cn) {
    ado::Command cmd;
    cmd.setActiveConnection(cn);
    cmd.setCommandText(QStringLiteral("INSERT INTO lineas (codigo, descripcion, cantidad, costo) VALUES (?, ?, ?, ?)"));
    cn.BeginTrans();
    for (int i = 0; i < Rows; ++i)
        cmd.Execute(nullptr, {code(i), QStringLiteral("Articulo %1").arg(i), i % 100, i * 0.25}, ado::adExecuteNoRecords);
    cn.CommitTrans();
}

// From opening a recordset over 100,000 rows to reading its first row, and
// the memory a row takes once every row is read (bytes_per_row).
void AdoFirstRow(benchmark::State& state) {
    Database db;
    ado::Connection cn = db.open();
    fillLineas(cn);
    for (auto _ : state) {
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM lineas"), cn);
        benchmark::DoNotOptimize(rs[QStringLiteral("Codigo")].Value().toString().size());
        rs.Close();
    }
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM lineas"), cn);
    const long n = rs.RecordCount();
    const ado::detail::Rowset* r = rs.rowset();
    state.counters["bytes_per_row"] =
        double(r->cells.capacity() * sizeof(ado::detail::Cell) + r->arena.capacity()) / double(n);
    rs.Close();
    cn.Close();
}

// The same first row straight from SQLite.
void RawSqliteFirstRow(benchmark::State& state) {
    Database db;
    {
        ado::Connection cn = db.open();
        fillLineas(cn);
        cn.Close();
    }
    sqlite3* h = nullptr;
    sqlite3_open(db.path().toUtf8().constData(), &h);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT * FROM lineas", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
}

// 100,000 counts into the count-sheet lines table as the schema declares it,
// with (arg 1) and without (arg 0) the checks that keep text out of its
// number columns.
void SchemaCountInsert(benchmark::State& state) {
    const bool checks = state.range(0) != 0;
    const schema::Table* t = schema::catalogue().table(QStringLiteral("PL_CONTARIOS"));
    std::optional<Database> db;
    for (auto _ : state) {
        state.PauseTiming();
        db.emplace();
        ado::Connection cn;
        cn.Open(db->text());
        for (QString ddl : schema::ddl::createTable(*t, sql::Engine::SQLite)) {
            if (!checks)
                ddl.remove(QRegularExpression(QStringLiteral(" CONSTRAINT num_\\w+ CHECK \\(\\w+ IS NULL OR typeof\\(\\w+\\) IN \\([^)]*\\)\\)")));
            QSqlQuery(cn.database()).exec(ddl);
        }
        ado::Command cmd;
        cmd.setActiveConnection(cn);
        cmd.setCommandText(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, STOCK, CONTEO1, COSTO) "
                                          "VALUES (?, ?, ?, ?, ?)"));
        state.ResumeTiming();
        cn.BeginTrans();
        for (int i = 0; i < Rows; ++i)
            cmd.Execute(nullptr, {1, code(i), i % 50, (i % 50) + 0.5, QStringLiteral("12.3456")}, ado::adExecuteNoRecords);
        cn.CommitTrans();
        state.PauseTiming();
        cn.Close();
        db.reset();
        state.ResumeTiming();
    }
    rate(state);
}

// Seconds for 100,000 count lines inserted into the count-sheet lines table
// by one statement prepared on SQLite's own interface, in one transaction:
// the table as the schema declares it (`reglas`), or the same columns,
// indexes and number checks with plain text (no collation, no length check).
double rawSchemaInsertSeconds(bool reglas) {
    const schema::Table* t = schema::catalogue().table(QStringLiteral("PL_CONTARIOS"));
    Database db;
    ado::Connection cn;
    cn.Open(db.text());
    for (QString ddl : schema::ddl::createTable(*t, sql::Engine::SQLite)) {
        if (!reglas) {
            ddl.remove(QRegularExpression(QStringLiteral(" CHECK \\(sqlserver_fits\\(\\w+, \\d+\\)\\)")));
            ddl.remove(QStringLiteral(" COLLATE ci_as"));
        }
        QSqlQuery(cn.database()).exec(ddl);
    }
    QSqlDatabase qdb = cn.database();
    sqlite3* h = banco::manejador(qdb);
    const auto started = std::chrono::steady_clock::now();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    {
        banco::Sentencia st(h, "INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, COSTO) "
                               "VALUES (?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < Rows; ++i)
            // Codes in a scattered order, as a depot's are typed.
            st.valor(1).valor(code(int((qint64(i) * 7919) % Rows))).valor("UN").valor(i % 50).valor((i % 50) + 0.5)
                .valor(12.3456).ejecuta();
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    qdb = QSqlDatabase();
    cn.Close();
    return seconds;
}

// What the text columns' collation and length check cost: the program's
// schema against the plain one, both measured in each round.
void SchemaTextRules(benchmark::State& state) {
    double plain = 0;
    double rules = 0;
    for (auto _ : state) {
        plain += rawSchemaInsertSeconds(false);
        const double r = rawSchemaInsertSeconds(true);
        rules += r;
        state.SetIterationTime(r);
    }
    rate(state);
    state.counters["plain_rows_per_second"] = double(Rows) * double(state.iterations()) / plain;
    state.counters["times_plain"] = rules / plain;
}

} // namespace

BENCHMARK(SchemaTextRules)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(AdoFirstRow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawSqliteFirstRow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SchemaCountInsert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawSqliteInsert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(AdoCommandInsert)->Unit(benchmark::kMillisecond)->UseRealTime();
// Several rounds, each beside its raw bound: on a shared machine one round
// of each can fall on a busy or an idle moment.
BENCHMARK(AdoExecuteTexts)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(AdoOpenAndRead)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    banco::sinPantalla();
    QCoreApplication app(argc, argv);   // the SQL drivers are plug-ins
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
