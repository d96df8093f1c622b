// Closing a 100,000-line count sheet on SQLite, the whole command as the
// window runs it (confirmations answered, the other-sheets check, the "AJP"
// number, one posting per line, the sheet marked closed, one transaction),
// next to the bound of the same 100,000 V_MV_STOCK rows written by plain
// prepared INSERTs in one transaction on the same engine. Prints both and
// their ratio; the data set is made here. The same close with accounting
// entries (a firm that keeps its accounts in the suite: every article and
// the motive with an account, an adjustment the close accepts) is measured
// against the close without them, at most three times it.
#include "banco_programa.h"
#include "app/globals.h"
#include "counts/cierre.h"
#include "db/dbdll.h"
#include "platform/ado/connection.h"
#include "platform/companion/globales.h"
#include "platform/controls/flexgrid.h"
#include "platform/ui/scriptedport.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// CONTARIOS_BENCH_LINEAS sets another size.
const int LineasPlanilla = banco::lineas(100000);
constexpr int NumeroPlanilla = 500;

QString articuloCierre(int i) { return banco::codigo25(i + 1); }
// Every tenth line has no difference: it posts no stock row and no entry.
double diferenciaCierre(int i) { return i % 10 == 0 ? 0 : (i % 2 ? -(i % 9 + 1) : i % 9 + 1); }

// A suite database with the adjustment's number book and motive, one
// article per line and the sheet, opened as the program's main database;
// with `asientos`, stock postings keep their accounting entries.
class BaseDeCierre : public banco::BaseTemporal {
public:
    explicit BaseDeCierre(bool asientos = false) : BaseTemporal(QStringLiteral("cierre")) {
        lista_ = banco::creaBaseSembrada(dir_.filePath(QStringLiteral("datos")), nombre_, [this, asientos](QSqlDatabase& qdb) {
            if (!banco::siembraCierre(qdb, nombre_)
                || !banco::ejecutaTextos(
                    qdb,
                    {QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, FINALIZADA, "
                                    "CONSOLIDADO, AJUSTESTOCK) VALUES (%1, '2026-12-14', '   1', '', 0, 0, '')")
                         .arg(NumeroPlanilla)}))
                return false;
            if (!banco::siembraArticulosPosteo(qdb, LineasPlanilla, articuloCierre))
                return false;
            banco::Sentencia l(banco::manejador(qdb),
                               "INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                               "DIFERENCIA, COSTO, FINALIZADA) VALUES (?, ?, 'UN', 20, ?, 0, ?, ?, 0)");
            for (int i = 0; i < LineasPlanilla; ++i)
                if (!l.valor(NumeroPlanilla)
                         .valor(articuloCierre(i))
                         .valor(20 + diferenciaCierre(i))
                         .valor(diferenciaCierre(i))
                         .valor(2.5)
                         .ejecuta())
                    return false;
            return !asientos || banco::ejecutaTextos(qdb, banco::textosAsientos());
        });
    }
};

// The bound: the stock rows of the lines with a difference, by one prepared
// INSERT in one transaction.
double insercionPlanaCierre() {
    BaseDeCierre base;
    ado::Connection cn;
    cn.Open(base.texto());
    QSqlDatabase qdb = cn.database();
    banco::vaciaEscrituras();
    QElapsedTimer t;
    t.start();
    qdb.transaction();
    bool bien = true;
    {
        banco::InsertStockPlano fila(qdb);
        for (int i = 0; i < LineasPlanilla && bien; ++i) {
            const double cantidad = diferenciaCierre(i);
            if (cantidad != 0)
                bien = fila.inserta(i + 2, articuloCierre(i), i, cantidad, QString::number(NumeroPlanilla));
        }
    }
    qdb.commit();
    const double segundos = double(t.nsecsElapsed()) / 1e9;
    qdb = QSqlDatabase();
    cn.Close();
    return bien ? segundos : -1;
}

double gPicoMB = 0;   // the process's peak while the sheet was closed

double cierreCompleto(int& filas, bool asientos = false, int* filasAsiento = nullptr) {
    BaseDeCierre base(asientos);
    if (!base.abre())
        return -1;
    ui::ScriptedPort puerto;
    ui::PortGuard guardia(puerto);
    puerto.answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    app::gUNegocio = QStringLiteral("   1");
    ctl::FlexGrid grilla;
    counts::Planilla p(grilla);
    p.IdInventario = QString::number(NumeroPlanilla);
    p.IdDeposito = QStringLiteral("1");
    p.Fecha = QStringLiteral("14/12/2026");
    app::gPeriodo = 2026;
    banco::reiniciaPico();
    banco::vaciaEscrituras();
    QElapsedTimer t;
    t.start();
    const bool cerrada = counts::CerrarPlanilla(p);
    const double segundos = double(t.nsecsElapsed()) / 1e9;
    gPicoMB = banco::picoMB();
    ado::Recordset rs = db::gBaseDatos().gCnn.Execute(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP'"));
    filas = int(rs.Fields(0L).Value().toDouble());
    rs.Close();
    if (filasAsiento) {
        rs = db::gBaseDatos().gCnn.Execute(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE TC = 'AJP'"));
        *filasAsiento = int(rs.Fields(0L).Value().toDouble());
        rs.Close();
    }
    app::gPeriodo = 0;
    return cerrada ? segundos : -1;
}

// Several rounds, the close and its bound taking turns to go first, so
// that a passing burst of load on the machine tells on one round and not on
// the figure: the figure is the median round's. One round at a million.
const int kRondas = LineasPlanilla >= 500000 ? 1 : 3;

// The medians of the rounds: the close, its bound, their ratio.
struct Rondas {
    std::vector<double> cierres, cotas, relaciones;
    double cierre() const { return banco::mediana(cierres); }
    double cota() const { return banco::mediana(cotas); }
    double relacion() const { return banco::mediana(relaciones); }
};

// Runs the state's rounds of `cierre` beside `cota` (each -1 when it
// failed, which ends the benchmark with `falla...`); false when one failed.
// The counters of the close's own: its peak memory and cost per line, and
// its ratio to the bound under `veces`.
template <class Cierre, class Cota>
bool porRondas(benchmark::State& state, Rondas& r, Cierre&& cierre, Cota&& cota, const char* fallaCierre,
               const char* fallaCota, const char* nombreCierre, const char* nombreCota, const char* veces) {
    for (auto _ : state) {
        const bool cierrePrimero = r.cierres.size() % 2 == 1;
        double b = cierrePrimero ? 0 : cota();
        const double c = cierre();
        const double pico = gPicoMB;   // the close's, whichever ran last
        if (cierrePrimero)
            b = cota();
        gPicoMB = pico;
        if (b < 0 || c < 0) {
            state.SkipWithError(b < 0 ? fallaCota : fallaCierre);
            return false;
        }
        state.SetIterationTime(c);
        r.cierres.push_back(c);
        r.cotas.push_back(b);
        r.relaciones.push_back(c / b);
        std::printf("Vuelta %zu: %s %.2f s, %s %.2f s, relacion %.2fx\n", r.cierres.size(), nombreCierre, c, nombreCota, b,
                    c / b);
    }
    state.counters[veces] = r.relacion();
    state.counters["pico_mb"] = gPicoMB;
    state.counters["us_por_linea"] = r.cierre() * 1e6 / LineasPlanilla;
    return true;
}

void CerrarPlanilla100k(benchmark::State& state) {
    Rondas r;
    int filas = 0;
    if (!porRondas(
            state, r, [&] { return cierreCompleto(filas); }, insercionPlanaCierre, "el cierre de la planilla falló",
            "el INSERT plano falló", "cierre", "INSERT plano", "veces_el_insert_plano"))
        return;
    state.counters["filas_de_stock"] = filas;
    std::printf("CerrarPlanilla: %d lineas (%d filas de stock) en %.2f s; INSERT plano de las mismas filas: %.2f s; "
                "relacion %.2fx (medianas de %zu vueltas)\n",
                LineasPlanilla, filas, r.cierre(), r.cota(), r.relacion(), r.cierres.size());
}
BENCHMARK(CerrarPlanilla100k)->Iterations(kRondas)->UseManualTime()->Unit(benchmark::kSecond);

// The close with accounting entries against the same close without them,
// on the same data set.
void CerrarPlanillaConAsientos100k(benchmark::State& state) {
    Rondas r;
    int filas = 0, filasAsiento = 0;
    const auto conAsientos = [&] {
        const double s = cierreCompleto(filas, true, &filasAsiento);
        return filasAsiento > 0 ? s : -1;
    };
    const auto sinAsientos = [] {
        int f = 0;
        return cierreCompleto(f);
    };
    if (!porRondas(state, r, conAsientos, sinAsientos, "el cierre con asientos falló", "el cierre sin asientos falló",
                   "con asientos", "sin asientos", "veces_sin_asientos"))
        return;
    state.counters["filas_de_stock"] = filas;
    state.counters["filas_de_asiento"] = filasAsiento;
    std::printf("CerrarPlanillaConAsientos: %d lineas (%d filas de stock, %d de asiento) en %.2f s; sin asientos: "
                "%.2f s; relacion %.2fx (cota 3x: %s; medianas de %zu vueltas)\n",
                LineasPlanilla, filas, filasAsiento, r.cierre(), r.cota(), r.relacion(),
                r.relacion() <= 3 ? "cumple" : "NO cumple", r.cierres.size());
}
BENCHMARK(CerrarPlanillaConAsientos100k)->Iterations(kRondas)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) { return banco::ejecutaBancos(argc, argv); }
