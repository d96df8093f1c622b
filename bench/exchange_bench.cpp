// A collector count file of 1,000,000 scans over 100,000 articles imported
// into a sheet of a SQLite database, next to the bound: reading the same
// file and summing its counts per code in memory. The import stores the
// counts, copies and archives the file, and deletes it; every iteration
// imports a fresh copy into a fresh sheet. Figures in milliseconds.
#include "banco_programa.h"
#include "db/dbdll.h"
#include "exchange/importacion.h"
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "platform/companion/utiles.h"
#include "platform/ui/scriptedport.h"
#include "platform/vb/codec.h"
#include "schema/schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include <unordered_map>

namespace {

// CONTARIOS_BENCH_LINEAS sets the scans (over a tenth as many articles);
// for a quick look CONTARIOS_BENCH_ESCALA=10 divides the default sizes by 10.
const int Escala = qEnvironmentVariableIsSet("CONTARIOS_BENCH_ESCALA") ? qEnvironmentVariableIntValue("CONTARIOS_BENCH_ESCALA") : 1;
const int Lecturas = banco::lineas(1000000 / Escala);
const int Articulos = std::max(1, Lecturas / 10);

QString barraBench(int i) {
    return QStringLiteral("779%1").arg(i, 10, 10, QLatin1Char('0'));
}

struct BaseBench {
    QTemporaryDir dir;
    QString name = QStringLiteral("bench_exchange");
    QByteArray archivo;   // the count file's bytes
    BaseBench() {
        qputenv("CONTARIOS_DATA_DIR", dir.path().toLocal8Bit());
        banco::creaBase(dir.path(), name);
        ado::Connection cn;
        cn.Open(text());
        {
            QSqlDatabase qdb = cn.database();
            schema::create(qdb, sql::Engine::SQLite);
            QSqlQuery q(qdb);
            q.exec(QStringLiteral("INSERT INTO V_TA_TIPOARTICULO (IDTIPO, DESCRIPCION) VALUES ('   1', 'MARCA')"));
            sqlite3* h = banco::manejador(qdb);
            qdb.transaction();
            {
                banco::Sentencia a(h, "INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOBARRA, IDTIPO, IDUNIDAD, "
                                      "COSTO) VALUES (?, ?, ?, '   1', 'UN', 1)");
                const vexalon2::Utiles u;
                for (int i = 0; i < Articulos; ++i)
                    a.valor(QByteArray("ART") + QByteArray::number(i))
                        .valor(QByteArray("Articulo ") + QByteArray::number(i))
                        .valor(u.CompletaCodigo(barraBench(i), 25))
                        .ejecuta();
            }
            qdb.commit();
        }
        cn.Execute(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, ADMINISTRADOR) VALUES ('%1', 'VEXA', 1)").arg(name));
        cn.Close();
        db::DB_Dll& d = db::gBaseDatos();
        d.gServidor = QStringLiteral("local");
        d.gDbName = d.gUsuario = d.gUserPassWord = name;
        d.OpenServerADODB(false, 3, QString(), true, false);
        QByteArray b;
        b.reserve(Lecturas * 20);
        for (int i = 0; i < Lecturas; ++i)
            b += (QByteArray::number(1 + i % 7) + '+' + barraBench(int((qint64(i) * 7919) % Articulos)).toLatin1() + "\r\n");
        archivo = b;
    }
    QString text() const {
        return banco::textoConexion(name);
    }
    QString ruta() const { return dir.filePath(QStringLiteral("INVENT.TXT")); }
    void escribe() const {
        QFile f(ruta());
        f.open(QIODevice::WriteOnly);
        f.write(archivo);
    }
};

BaseBench& baseBench() {
    static BaseBench b;
    return b;
}

// The bound: the file read, split and summed per code in memory; seconds.
double sumaEnMemoria(BaseBench& b) {
    b.escribe();
    QElapsedTimer t;
    t.start();
    QFile f(b.ruta());
    f.open(QIODevice::ReadOnly);
    std::unordered_map<QString, double> suma;
    const vexalon2::Utiles u;
    for (const QString& linea : vb::splitLines(vb::fromCp1252(f.readAll()))) {
        const auto l = exchange::separaUnitechBasico(linea);
        suma[l.codigo] += u.TextoANumero(l.cantidad).toDouble();
    }
    benchmark::DoNotOptimize(suma.size());
    return double(t.nsecsElapsed()) / 1e9;
}

// One timed import of the count file at `ruta` into a new sheet (the
// import stores its header), with timing paused around it as the caller
// left it: its seconds, the peak memory in the state's counters, and false
// (the benchmark skipped, naming why) when it did not import the file or
// when `filas` is given and the grid does not end with as many rows.
bool importaUnaVez(benchmark::State& state, ui::ScriptedPort& port, const QString& ruta, int planilla, double& segundos,
                   qsizetype filas = -1) {
    port.clear();
    port.answerFile(ruta).answer(ui::OK);
    exchange::CountSinkPlanilla sink;
    exchange::ImportadorConteos imp(sink);
    exchange::PedidoImportacion p;
    p.lector = exchange::LectorColector::UnitechBasico;
    p.planilla = QString::number(planilla);
    p.deposito = QStringLiteral("1");
    p.fecha = QStringLiteral("01/01/2020");
    p.planillaNueva = true;
    // The same file goes in again: the record of its earlier import goes.
    db::gBaseDatos().gCnn.Execute(QStringLiteral("DELETE FROM PL_CONTARIOS_ARCHIVOS"));
    std::vector<exchange::FilaGrilla> grilla;
    banco::reiniciaPico();
    QElapsedTimer t;
    t.start();
    state.ResumeTiming();
    const auto inf = imp.importa(p, grilla);
    state.PauseTiming();
    segundos += double(t.nsecsElapsed()) / 1e9;
    state.counters["pico_mb"] = banco::picoMB();
    state.counters["filas_grilla"] = double(grilla.size());
    if (inf.resultado == exchange::InformeImportacion::Importado && (filas < 0 || qsizetype(grilla.size()) == filas))
        return true;
    const auto msgs = port.messages();
    const std::string texto = (QStringLiteral("la importación no terminó (%1 filas): ").arg(grilla.size()) +
                               (msgs.empty() ? QString() : msgs.back().text.left(300)))
                                  .toStdString();
    state.SkipWithError(texto.c_str());
    return false;
}

void ImportaArchivoDeConteo(benchmark::State& state) {
    BaseBench& b = baseBench();
    ui::ScriptedPort port;
    ui::PortGuard guard(port);
    int planilla = 0;
    double importado = 0;
    double cota = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.escribe();
        if (!importaUnaVez(state, port, b.ruta(), ++planilla, importado, Articulos))
            return;
        // The raw bound in the same run, beside the figure.
        cota += sumaEnMemoria(b);
        state.ResumeTiming();
    }
    state.counters["lecturas"] = Lecturas;
    state.counters["us_por_lectura"] = importado * 1e6 / double(Lecturas) / double(state.iterations());
    state.counters["suma_en_memoria_ms"] = cota * 1e3 / double(state.iterations());
    state.counters["veces_la_suma"] = importado / cota;
    std::printf("ImportaArchivoDeConteo: %d lecturas de %d articulos en %.2f s; leer y sumar el archivo: %.2f s; "
                "relacion %.2fx (cota 2.5x: %s)\n",
                Lecturas, Articulos, importado / double(state.iterations()), cota / double(state.iterations()),
                importado / cota, importado / cota <= 2.5 ? "cumple" : "NO cumple");
}

// A file of codes no article has: 0, every line a barcode of its own
// (1,000,000 distinct unknown codes by default); 1, one unknown code on every
// line; 2, every line a code of its own as long as an article code may be.
// Reports the peak memory of the import beside its time; the file is
// counted into a fresh sheet each time and nothing is stored but its record.
// Run each on its own (--benchmark_filter=ImportaCodigosInexistentes/0):
// memory the allocator keeps after one would count in the next one's peak.
void ImportaCodigosInexistentes(benchmark::State& state) {
    BaseBench& b = baseBench();
    const bool distintos = state.range(0) != 1;
    const int ancho = state.range(0) == 2 ? 23 : 11;
    const QString ruta = b.dir.filePath(QStringLiteral("INEXIST.TXT"));
    // Written a piece at a time: the figure is the import's, not the file's.
    const auto escribe = [&] {
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        QByteArray trozo;
        for (int i = 0; i < Lecturas; ++i) {
            trozo += "1+" + (distintos ? QByteArray("99") + QByteArray::number(i).rightJustified(ancho, '0')
                                       : QByteArray("9999999999999")) +
                     "\r\n";
            if (trozo.size() > (1 << 16) || i + 1 == Lecturas) {
                f.write(trozo);
                trozo.clear();
            }
        }
    };
    ui::ScriptedPort port;
    ui::PortGuard guard(port);
    static int planilla = 1000000;
    double segundos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        escribe();
        if (!importaUnaVez(state, port, ruta, ++planilla, segundos))
            return;
        state.ResumeTiming();
    }
    state.counters["lecturas"] = Lecturas;
    state.counters["segundos"] = segundos / double(state.iterations());
}

// The bound alone.
void SumaEnMemoria(benchmark::State& state) {
    BaseBench& b = baseBench();
    for (auto _ : state) {
        state.PauseTiming();
        const double s = sumaEnMemoria(b);
        state.SetIterationTime(s);
        state.ResumeTiming();
    }
}

BENCHMARK(ImportaArchivoDeConteo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(ImportaCodigosInexistentes)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(SumaEnMemoria)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) { return banco::ejecutaBancos(argc, argv); }
