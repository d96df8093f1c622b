// A collector count file of 1,000,000 scans over 100,000 articles imported
// into a sheet of a SQLite database, next to the bound: reading the same
// file and summing its counts per code in memory. The import stores the
// counts, copies and archives the file, and deletes it; every iteration
// imports a fresh copy into a fresh sheet. Figures in milliseconds.
#include "banco_base.h"
#include "db/dbdll.h"
#include "exchange/importacion.h"
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "platform/companion/utiles.h"
#include "platform/ui/scriptedport.h"
#include "platform/vb/codec.h"
#include "schema/schema.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unordered_map>

namespace {

// Smaller runs for a quick look: CONTARIOS_BENCH_ESCALA=10 divides both by 10.
const int Escala = qEnvironmentVariableIsSet("CONTARIOS_BENCH_ESCALA") ? qEnvironmentVariableIntValue("CONTARIOS_BENCH_ESCALA") : 1;
const int Articulos = 100000 / Escala;
const int Lecturas = 1000000 / Escala;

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
            qdb.transaction();
            q.prepare(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOBARRA, IDTIPO, IDUNIDAD, "
                                     "COSTO) VALUES (?, ?, ?, '   1', 'UN', 1)"));
            const vexalon2::Utiles u;
            for (int i = 0; i < Articulos; ++i) {
                q.addBindValue(QStringLiteral("ART%1").arg(i));
                q.addBindValue(QStringLiteral("Articulo %1").arg(i));
                q.addBindValue(u.CompletaCodigo(barraBench(i), 25));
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

void ImportaArchivoDeConteo(benchmark::State& state) {
    BaseBench& b = baseBench();
    ui::ScriptedPort port;
    ui::PortGuard guard(port);
    int planilla = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.escribe();
        port.clear();
        port.answerFile(b.ruta()).answer(ui::OK);
        exchange::CountSinkPlanilla sink;
        exchange::ImportadorConteos imp(sink);
        exchange::PedidoImportacion p;
        p.lector = exchange::LectorColector::UnitechBasico;
        p.planilla = QString::number(++planilla);
        p.deposito = QStringLiteral("1");
        p.fecha = QStringLiteral("01/01/2020");
        p.planillaNueva = true;   // the import stores each new sheet's header
        // The same file goes in again: the record of its earlier import goes.
        db::gBaseDatos().gCnn.Execute(QStringLiteral("DELETE FROM PL_CONTARIOS_ARCHIVOS"));
        std::vector<exchange::FilaGrilla> grilla;
        state.ResumeTiming();
        const auto inf = imp.importa(p, grilla);
        if (inf.resultado != exchange::InformeImportacion::Importado || grilla.size() != size_t(Articulos)) {
            const auto msgs = port.messages();
            const std::string texto = (QStringLiteral("la importación no terminó (%1 filas): ").arg(grilla.size()) +
                                       (msgs.empty() ? QString() : msgs.back().text.left(300)))
                                          .toStdString();
            state.SkipWithError(texto.c_str());
        }
    }
}

// The bound: the same file read, split and summed per code in memory.
void SumaEnMemoria(benchmark::State& state) {
    BaseBench& b = baseBench();
    for (auto _ : state) {
        state.PauseTiming();
        b.escribe();
        state.ResumeTiming();
        QFile f(b.ruta());
        f.open(QIODevice::ReadOnly);
        std::unordered_map<QString, double> suma;
        const vexalon2::Utiles u;
        for (const QString& linea : vb::splitLines(vb::fromCp1252(f.readAll()))) {
            const auto l = exchange::separaUnitechBasico(linea);
            suma[l.codigo] += u.TextoANumero(l.cantidad).toDouble();
        }
        benchmark::DoNotOptimize(suma.size());
    }
}

BENCHMARK(ImportaArchivoDeConteo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SumaEnMemoria)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
