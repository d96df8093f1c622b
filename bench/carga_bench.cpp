// Loading a depot of 100,000 articles into a new count sheet ("Cargar >>>")
// on SQLite: without a stock range, and with a range (each article's stock
// at the sheet's date from the stock movements). Beside them, in the same
// run, the bound: one plain INSERT ... SELECT of the same 100,000 lines on
// the same file, and the same insert from the load's own choice of the
// depot's articles. Every load must stay under 5 s. "Leer Stock" on a sheet
// of the same 100,000 lines, beside the same bound: at most twice it.
//
// The sheets table grows by every round's lines, as a database keeps its
// earlier counts. With CONTARIOS_BENCH_SIN_PLANILLAS=1 each step's lines go
// again once it is timed, so that the load and its bounds all find a file
// without earlier sheets, the case where the bound's insert costs least.
#include "banco_base.h"
#include "banco_planilla.h"
#include "counts/carga.h"
#include "counts/revalorizacion.h"
#include "db/dbdll.h"
#include "platform/ado/engine_settings.h"
#include "platform/ui/scriptedport.h"
#include "schema/schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// CONTARIOS_BENCH_LINEAS sets another size.
const int kArticulosDeposito = banco::lineas(100000);
constexpr double kCotaSegundos = 5.0;

struct BancoCarga {
    QTemporaryDir dir;
    QString nombre = QStringLiteral("carga");
    ctl::FlexGrid grilla;
    std::unique_ptr<counts::Planilla> planilla;
    ui::ScriptedPort port;
    qint64 siguiente = 1;

    bool prepara() {
        const bool sembrada = banco::creaBaseSembrada(dir.path(), nombre, [](QSqlDatabase& qdb) {
            if (!banco::ejecutaTextos(
                    qdb, {QStringLiteral("INSERT INTO V_TA_DEPOSITO (IDDEPOSITO, DESCRIPCION) VALUES ('   1', 'Central')")}))
                return false;
            sqlite3* h = banco::manejador(qdb);
            banco::Sentencia q(h, "INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, IDFAMILIA, COSTO) "
                                  "VALUES (?, ?, 'UN', 'F1', ?)");
            banco::Sentencia m(h, "INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, FECHA, CANTIDADUD, "
                                  "IDUNIDADBASE, ANULADO) VALUES ('AJP', ?, ?, '   1', '2024-01-10 00:00:00', ?, 'UN', 0)");
            for (int i = 1; i <= kArticulosDeposito; ++i) {
                const QByteArray codigo = banco::codigo25(i).toUtf8();
                if (!q.valor(codigo).valor(QByteArray("Articulo ") + QByteArray::number(i)).valor(double(i % 50) + 0.25).ejecuta()
                    || !m.valor(QByteArray::number(i)).valor(codigo).valor(double(i % 40 + 1)).ejecuta())
                    return false;
            }
            return true;
        });
        if (!sembrada || !banco::abreBaseDatos(nombre, false))
            return false;
        planilla = std::make_unique<counts::Planilla>(grilla);
        banco::preparaPlanilla(*planilla);
        return true;
    }
    QString texto() const {
        return banco::textoConexion(nombre);
    }
};

BancoCarga* gCarga = nullptr;
const bool gSinPlanillasPrevias = qEnvironmentVariableIntValue("CONTARIOS_BENCH_SIN_PLANILLAS") == 1;

// Deletes the lines of the sheet `n` (not timed); false when it failed.
bool borraLineas(QSqlQuery& q, qint64 n) {
    return q.exec(QStringLiteral("DELETE FROM PL_CONTARIOS WHERE IDINVENTARIO = %1").arg(n));
}

// The bound: the same lines in one plain INSERT ... SELECT on the same file,
// on a connection of its own (with the engine's functions the table's checks
// call); seconds, or -1 with the engine's error on the error output. With
// `conMovimientos`, the SELECT is the candidate query (the master joined
// with the depot's stock movements, grouped by article and unit), whose rows
// the load reads on SQLite without its join and its grouping.
double insertSelectDirecto(bool conMovimientos = false) {
    ado::Connection cn;
    cn.Open(gCarga->texto());
    QSqlDatabase qdb = cn.database();
    double segundos = -1;
    {
        QSqlQuery q(qdb);
        const qint64 n = gCarga->siguiente++;
        banco::asientaBase(gCarga->nombre);
        QElapsedTimer t;
        t.start();
        qdb.transaction();
        const QString origen =
            conMovimientos
                ? QStringLiteral("SELECT %1, IdArticulo, Unidad, 0, 0, 0, 0, Costo FROM (")
                      + counts::sqlCandidatosCarga(QString(), QStringLiteral("1")) + QStringLiteral(")")
                : QStringLiteral("SELECT %1, IDARTICULO, IDUNIDAD, 0, 0, 0, 0, COSTO FROM V_MA_ARTICULOS WHERE SUSPENDIDO = 0");
        q.exec(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                              "DIFERENCIA, COSTO) ")
               + origen.arg(n));
        qdb.commit();
        if (q.numRowsAffected() == kArticulosDeposito)
            segundos = double(t.nsecsElapsed()) / 1e9;
        else
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        // The second bound's lines go again (not timed), so that the sheets
        // table grows from round to round as it did with the first alone.
        if ((conMovimientos || gSinPlanillasPrevias) && !borraLineas(q, n))
            segundos = -1;
    }
    qdb = QSqlDatabase();
    cn.Close();
    // What that connection's cache held goes back to the system, so that
    // the next load's peak memory is the load's own.
    malloc_trim(0);
    return segundos;
}

// Arg 0: no stock range (stock 0); Arg 1: the range 1 to 40 at the sheet's
// date. Beside it, the bound measured in the same round, the two taking
// turns to go first; the figures are the median round's, so that a passing
// burst of load on the machine tells on one round and not on the figure.
void CargarArticulosEnPlanillaNueva(benchmark::State& state) {
    counts::Planilla& p = *gCarga->planilla;
    const bool conRango = state.range(0) != 0;
    long agregados = 0;
    std::vector<double> cargas, cotas, cotasMovimientos, relaciones, relacionesMovimientos;
    for (auto _ : state) {
        const bool cotaPrimero = cargas.size() % 2 == 1;
        double directo = 0;
        double conMovimientos = 0;
        const auto mideCotas = [&] {
            state.PauseTiming();
            directo = insertSelectDirecto();
            conMovimientos = insertSelectDirecto(true);
            state.ResumeTiming();
        };
        if (cotaPrimero)
            mideCotas();
        p.IdInventario = QString::number(gCarga->siguiente++);
        p.Fecha = QStringLiteral("31/01/2024");
        p.IdDeposito = QStringLiteral("1");
        p.ModoAlta = true;
        p.BloqueoTomado = false;
        p.filtros.StockDesde = conRango ? QStringLiteral("1") : QStringLiteral("0");
        p.filtros.StockHasta = conRango ? QStringLiteral("40") : QStringLiteral("0");
        gCarga->port.clear();
        gCarga->port.answer(ui::OK);
        banco::reiniciaPico();
        banco::asientaBase(gCarga->nombre);
        QElapsedTimer t;
        t.start();
        if (!counts::CargarArticulos(p)) {
            state.SkipWithError("la carga no terminó");
            break;
        }
        const double carga = double(t.nsecsElapsed()) / 1e9;
        state.counters["pico_mb"] = banco::picoMB();
        const auto m = gCarga->port.messages();
        if (m.size() != 1 || m[0].text != counts::mensajeAgregados(kArticulosDeposito)) {
            state.SkipWithError(m.empty() ? "sin mensaje" : qPrintable(m.back().text));
            break;
        }
        if (gSinPlanillasPrevias) {
            ado::Connection cn;
            cn.Open(gCarga->texto());
            QSqlQuery q(cn.database());
            const bool borradas = borraLineas(q, p.IdInventario.toLongLong());
            q = QSqlQuery();
            cn.Close();
            if (!borradas) {
                state.SkipWithError("no se borraron las lineas de la carga");
                break;
            }
        }
        if (!cotaPrimero)
            mideCotas();
        if (directo < 0 || conMovimientos < 0) {
            state.SkipWithError("el INSERT ... SELECT directo falló");
            break;
        }
        agregados += kArticulosDeposito;
        cargas.push_back(carga);
        cotas.push_back(directo);
        cotasMovimientos.push_back(conMovimientos);
        relaciones.push_back(carga / directo);
        relacionesMovimientos.push_back(carga / conMovimientos);
        std::printf("Vuelta %zu (%s primero): carga %.3f s, INSERT ... SELECT %.3f s, relacion %.2fx\n", cargas.size(),
                    cotaPrimero ? "la cota" : "la carga", carga, directo, carga / directo);
    }
    state.counters["articulos"] = benchmark::Counter(double(agregados), benchmark::Counter::kIsRate);
    state.counters["us_por_linea"] = banco::mediana(cargas) * 1e6 / double(kArticulosDeposito);
    state.counters["insert_select_ms"] = banco::mediana(cotas) * 1e3;
    state.counters["veces_insert_select"] = banco::mediana(relaciones);
    state.counters["insert_select_movimientos_ms"] = banco::mediana(cotasMovimientos) * 1e3;
    state.counters["veces_insert_select_movimientos"] = banco::mediana(relacionesMovimientos);
    state.counters["cota_s"] = kCotaSegundos;
    std::printf("Carga de %d articulos (%s): %.3f s; INSERT ... SELECT: %.3f s; relacion %.2fx (medianas de %zu vueltas:",
                kArticulosDeposito, conRango ? "con rango de stock" : "sin rango de stock", banco::mediana(cargas),
                banco::mediana(cotas), banco::mediana(relaciones), relaciones.size());
    for (double r : relaciones)
        std::printf(" %.2fx", r);
    std::printf(")\n");
}

// The bound alone.
void InsertSelectDirecto(benchmark::State& state) {
    for (auto _ : state) {
        const double s = insertSelectDirecto();
        if (s < 0) {
            state.SkipWithError("el INSERT ... SELECT directo falló");
            break;
        }
        state.SetIterationTime(s);
    }
}

// "Leer Stock" on a sheet of every article of the depot, loaded once
// without a stock range (not timed): every line's stock at the sheet's date
// read and written, and the load it ends with, which finds nothing to add.
// Beside it, in the same round, the bound InsertSelectDirecto, the two taking
// turns to go first; the figure is the median round's, at most twice the
// bound.
constexpr double kCotaLeerStock = 2.0;

void LeerStock100k(benchmark::State& state) {
    counts::Planilla& p = *gCarga->planilla;
    p.IdInventario = QString::number(gCarga->siguiente++);
    p.Fecha = QStringLiteral("31/01/2024");
    p.IdDeposito = QStringLiteral("1");
    p.ModoAlta = true;
    p.BloqueoTomado = false;
    p.filtros.StockDesde = QStringLiteral("0");
    p.filtros.StockHasta = QStringLiteral("0");
    gCarga->port.clear();
    gCarga->port.answer(ui::OK);
    if (!counts::CargarArticulos(p)) {
        state.SkipWithError("la carga de la planilla no terminó");
        return;
    }
    const qint64 n = p.IdInventario.toLongLong();
    std::vector<double> lecturas, cotas, relaciones;
    for (auto _ : state) {
        const bool cotaPrimero = lecturas.size() % 2 == 1;
        double directo = 0;
        const auto mideCota = [&] {
            state.PauseTiming();
            directo = insertSelectDirecto();
            state.ResumeTiming();
        };
        if (cotaPrimero)
            mideCota();
        // Every line's stock back to 0 (not timed), so that every round
        // writes stocks that differ from the stored ones.
        state.PauseTiming();
        db::gBaseDatos().gCnn.Execute(
            QStringLiteral("UPDATE PL_CONTARIOS SET STOCK = 0, DIFERENCIA = 0 WHERE IDINVENTARIO = %1").arg(n));
        gCarga->port.clear();
        gCarga->port.answer(ui::OK).answer(ui::OK);
        banco::reiniciaPico();
        banco::asientaBase(gCarga->nombre);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const counts::ResultadoProceso r = counts::LeerStock(p);
        const double lectura = double(t.nsecsElapsed()) / 1e9;
        state.counters["pico_mb"] = banco::picoMB();
        if (r != counts::ResultadoProceso::Hecho) {
            const auto m = gCarga->port.messages();
            state.SkipWithError(m.empty() ? "Leer Stock no terminó" : qPrintable(m.back().text));
            break;
        }
        // Every article moved 1 to 40 units by the 10th: no line keeps 0.
        ado::Recordset rs = db::gBaseDatos().gCnn.Execute(
            QStringLiteral("SELECT COUNT(*) FROM PL_CONTARIOS WHERE IDINVENTARIO = %1 AND STOCK = 0").arg(n));
        const long sinStock = long(rs.Fields(0L).Value().toDouble());
        rs.Close();
        if (sinStock != 0) {
            state.SkipWithError("Leer Stock dejó líneas sin stock");
            break;
        }
        if (!cotaPrimero)
            mideCota();
        if (directo < 0) {
            state.SkipWithError("el INSERT ... SELECT directo falló");
            break;
        }
        lecturas.push_back(lectura);
        cotas.push_back(directo);
        relaciones.push_back(lectura / directo);
        std::printf("Leer Stock, vuelta %zu (%s primero): %.3f s, INSERT ... SELECT %.3f s, relacion %.2fx\n",
                    lecturas.size(), cotaPrimero ? "la cota" : "Leer Stock", lectura, directo, lectura / directo);
    }
    if (relaciones.empty())
        return;
    state.counters["us_por_linea"] = banco::mediana(lecturas) * 1e6 / double(kArticulosDeposito);
    state.counters["insert_select_ms"] = banco::mediana(cotas) * 1e3;
    state.counters["veces_insert_select"] = banco::mediana(relaciones);
    std::printf("Leer Stock de %d lineas: %.3f s; INSERT ... SELECT: %.3f s; relacion %.2fx (cota %.0fx: %s; medianas de "
                "%zu vueltas)\n",
                kArticulosDeposito, banco::mediana(lecturas), banco::mediana(cotas), banco::mediana(relaciones),
                kCotaLeerStock, banco::mediana(relaciones) <= kCotaLeerStock ? "cumple" : "NO cumple", relaciones.size());
}

// Each round adds a sheet of every article to the file: one round at a
// million.
const int kVueltas = kArticulosDeposito >= 500000 ? 1 : 5;
BENCHMARK(CargarArticulosEnPlanillaNueva)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kVueltas);
BENCHMARK(InsertSelectDirecto)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kVueltas);
BENCHMARK(LeerStock100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kVueltas >= 5 ? 3 : 1);

} // namespace

int main(int argc, char** argv) {
    banco::sinPantalla();
    QApplication app(argc, argv);
    BancoCarga banco;
    ui::PortGuard guarda(banco.port);
    if (!banco.prepara())
        return 1;
    gCarga = &banco;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("Cota de la carga de %d articulos en una planilla nueva: %.0f s (la cota cruda es InsertSelectDirecto)\n",
                kArticulosDeposito, kCotaSegundos);
    banco.planilla.reset();
    db::gBaseDatos().gCnn.Close();
    return 0;
}
