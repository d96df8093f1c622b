// Loading a depot of 100,000 articles into a new count sheet ("Cargar >>>")
// on SQLite: without a stock range, and with a range (each article's stock
// at the sheet's date from the stock movements). Beside them, in the same
// run, the bound: one plain INSERT ... SELECT of the same 100,000 lines on
// the same file. Every load must stay under 5 s.
#include "banco_base.h"
#include "counts/carga.h"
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

constexpr int kArticulosDeposito = 100000;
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
            QSqlQuery q(qdb);
            q.prepare(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, IDFAMILIA, COSTO) "
                                     "VALUES (?, ?, 'UN', 'F1', ?)"));
            QSqlQuery m(qdb);
            m.prepare(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, FECHA, CANTIDADUD, "
                                     "IDUNIDADBASE, ANULADO) VALUES ('AJP', ?, ?, '   1', '2024-01-10 00:00:00', ?, 'UN', 0)"));
            for (int i = 1; i <= kArticulosDeposito; ++i) {
                const QString codigo = banco::codigo25(i);
                if (!banco::ejecutaConValores(q, {codigo, QStringLiteral("Articulo %1").arg(i), double(i % 50) + 0.25})
                    || !banco::ejecutaConValores(m, {QString::number(i), codigo, double(i % 40 + 1)}))
                    return false;
            }
            return true;
        });
        if (!sembrada || !banco::abreBaseDatos(nombre, false))
            return false;
        planilla = std::make_unique<counts::Planilla>(grilla);
        planilla->Equipo = QStringLiteral("BANCO");
        planilla->Usuario = QStringLiteral("BANCO");
        // The bench times the load, not the paged grid's own filling.
        planilla->cargaGrilla = [](const QString&, int) {};
        return true;
    }
    QString texto() const {
        return banco::textoConexion(nombre);
    }
};

BancoCarga* gCarga = nullptr;

// Arg 0: no stock range (stock 0); Arg 1: the range 1 to 40 at the sheet's date.
void CargarArticulosEnPlanillaNueva(benchmark::State& state) {
    counts::Planilla& p = *gCarga->planilla;
    const bool conRango = state.range(0) != 0;
    long agregados = 0;
    for (auto _ : state) {
        p.IdInventario = QString::number(gCarga->siguiente++);
        p.Fecha = QStringLiteral("31/01/2024");
        p.IdDeposito = QStringLiteral("1");
        p.ModoAlta = true;
        p.BloqueoTomado = false;
        p.filtros.StockDesde = conRango ? QStringLiteral("1") : QStringLiteral("0");
        p.filtros.StockHasta = conRango ? QStringLiteral("40") : QStringLiteral("0");
        gCarga->port.clear();
        gCarga->port.answer(ui::OK);
        if (!counts::CargarArticulos(p)) {
            state.SkipWithError("la carga no terminó");
            break;
        }
        const auto m = gCarga->port.messages();
        if (m.size() != 1 || m[0].text != counts::mensajeAgregados(kArticulosDeposito)) {
            state.SkipWithError(m.empty() ? "sin mensaje" : qPrintable(m.back().text));
            break;
        }
        agregados += kArticulosDeposito;
    }
    state.counters["articulos"] = benchmark::Counter(double(agregados), benchmark::Counter::kIsRate);
    state.counters["cota_s"] = kCotaSegundos;
}

// The same 100,000 lines in one statement on the same file.
void InsertSelectDirecto(benchmark::State& state) {
    // A connection of its own, with the engine's functions the table's checks call.
    ado::Connection cn;
    cn.Open(gCarga->texto());
    QSqlDatabase qdb = cn.database();
    {
        QSqlQuery q(qdb);
        for (auto _ : state) {
            const qint64 n = gCarga->siguiente++;
            qdb.transaction();
            q.exec(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                                  "DIFERENCIA, COSTO) SELECT %1, IDARTICULO, IDUNIDAD, 0, 0, 0, 0, COSTO FROM V_MA_ARTICULOS "
                                  "WHERE SUSPENDIDO = 0")
                       .arg(n));
            qdb.commit();
            if (q.numRowsAffected() != kArticulosDeposito) {
                state.SkipWithError(qPrintable(q.lastError().text()));
                break;
            }
        }
    }
    qdb = QSqlDatabase();
    cn.Close();
}

BENCHMARK(CargarArticulosEnPlanillaNueva)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(InsertSelectDirecto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
