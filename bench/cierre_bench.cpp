// Closing a 100,000-line count sheet on SQLite, the whole command as the
// window runs it (confirmations answered, the other-sheets check, the "AJP"
// number, one posting per line, the sheet marked closed, one transaction),
// next to the bound of the same 100,000 V_MV_STOCK rows written by plain
// prepared INSERTs in one transaction on the same engine. Prints both and
// their ratio; the data set is made here. The same close with accounting
// entries (a firm that keeps its accounts in the suite) is measured against
// the close without them.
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

void CerrarPlanilla100k(benchmark::State& state) {
    std::vector<double> cierres, planos, relaciones;
    int filas = 0;
    for (auto _ : state) {
        const bool cierrePrimero = cierres.size() % 2 == 1;
        double plano = cierrePrimero ? 0 : insercionPlanaCierre();
        const double cierre = cierreCompleto(filas);
        if (cierrePrimero)
            plano = insercionPlanaCierre();
        if (plano < 0) {
            state.SkipWithError("el INSERT plano falló");
            return;
        }
        if (cierre < 0) {
            state.SkipWithError("el cierre de la planilla falló");
            return;
        }
        state.SetIterationTime(cierre);
        cierres.push_back(cierre);
        planos.push_back(plano);
        relaciones.push_back(cierre / plano);
        std::printf("Vuelta %zu: cierre %.2f s, INSERT plano %.2f s, relacion %.2fx\n", cierres.size(), cierre, plano,
                    cierre / plano);
    }
    const double cierre = banco::mediana(cierres);
    const double plano = banco::mediana(planos);
    const double relacion = banco::mediana(relaciones);
    state.counters["filas_de_stock"] = filas;
    state.counters["veces_el_insert_plano"] = relacion;
    state.counters["pico_mb"] = gPicoMB;
    state.counters["us_por_linea"] = cierre * 1e6 / LineasPlanilla;
    std::printf("CerrarPlanilla: %d lineas (%d filas de stock) en %.2f s; INSERT plano de las mismas filas: %.2f s; "
                "relacion %.2fx (medianas de %zu vueltas)\n",
                LineasPlanilla, filas, cierre, plano, relacion, cierres.size());
}
BENCHMARK(CerrarPlanilla100k)->Iterations(kRondas)->UseManualTime()->Unit(benchmark::kSecond);

// The close with accounting entries against the same close without them,
// on the same data set, taking turns to go first.
void CerrarPlanillaConAsientos100k(benchmark::State& state) {
    std::vector<double> con, sin, relaciones;
    int filas = 0, filasAsiento = 0;
    for (auto _ : state) {
        const bool conPrimero = con.size() % 2 == 0;
        int filasSin = 0;
        double sinAsientos = conPrimero ? 0 : cierreCompleto(filasSin);
        const double conAsientos = cierreCompleto(filas, true, &filasAsiento);
        const double pico = gPicoMB;
        if (conPrimero)
            sinAsientos = cierreCompleto(filasSin);
        gPicoMB = pico;
        if (conAsientos < 0 || sinAsientos < 0 || filasAsiento == 0) {
            state.SkipWithError("el cierre de la planilla falló");
            return;
        }
        state.SetIterationTime(conAsientos);
        con.push_back(conAsientos);
        sin.push_back(sinAsientos);
        relaciones.push_back(conAsientos / sinAsientos);
        std::printf("Vuelta %zu: con asientos %.2f s, sin asientos %.2f s, relacion %.2fx\n", con.size(), conAsientos,
                    sinAsientos, conAsientos / sinAsientos);
    }
    const double conAsientos = banco::mediana(con);
    const double relacion = banco::mediana(relaciones);
    state.counters["filas_de_stock"] = filas;
    state.counters["filas_de_asiento"] = filasAsiento;
    state.counters["veces_sin_asientos"] = relacion;
    state.counters["pico_mb"] = gPicoMB;
    state.counters["us_por_linea"] = conAsientos * 1e6 / LineasPlanilla;
    std::printf("CerrarPlanillaConAsientos: %d lineas (%d filas de stock, %d de asiento) en %.2f s; sin asientos: "
                "%.2f s; relacion %.2fx (cota 3x: %s; medianas de %zu vueltas)\n",
                LineasPlanilla, filas, filasAsiento, conAsientos, banco::mediana(sin), relacion,
                relacion <= 3 ? "cumple" : "NO cumple", con.size());
}
BENCHMARK(CerrarPlanillaConAsientos100k)->Iterations(kRondas)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) { return banco::ejecutaBancos(argc, argv); }
