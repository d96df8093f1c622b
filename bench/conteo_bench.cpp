// A whole count of a 5,000-article depot on SQLite, as a clerk does it:
// "Cargar >>>" with a stock range (each article's book stock read at the
// sheet's date), one collector file of 50,000 scans imported into the
// sheet, and the sheet closed with its "AJP" adjustment. Prints the three
// steps and their sum; CONTARIOS_BENCH_LINEAS sets the articles (the scans
// are ten times as many). The data set is made here. Of the import, the
// adding of the counts to the loaded lines is shown beside its raw bound on
// SQLite's own interface.
#include "banco_planilla.h"
#include "banco_programa.h"
#include "app/globals.h"
#include "counts/carga.h"
#include "counts/cierre.h"
#include "exchange/conteos.h"
#include "exchange/importacion.h"
#include "platform/controls/flexgrid.h"
#include "platform/ui/scriptedport.h"

#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const int kArticulos = banco::lineas(5000);
const int kLecturas = kArticulos * 10;

QByteArray barraConteo(int i) { return QByteArray("779") + QByteArray::number(i).rightJustified(10, '0'); }

class BaseDeConteo : public banco::BaseTemporal {
public:
    BaseDeConteo() : BaseTemporal(QStringLiteral("conteo")) {
        lista_ = banco::creaBaseSembrada(dir_.filePath(QStringLiteral("datos")), nombre_, [this](QSqlDatabase& qdb) {
            if (!banco::siembraCierre(qdb, nombre_)
                || !banco::ejecutaTextos(
                    qdb, {QStringLiteral("INSERT INTO V_TA_DEPOSITO (IDDEPOSITO, DESCRIPCION) VALUES ('   1', 'Central')"),
                          QStringLiteral("INSERT INTO V_TA_TIPOARTICULO (IDTIPO, DESCRIPCION) VALUES ('   1', 'MARCA')")}))
                return false;
            sqlite3* h = banco::manejador(qdb);
            banco::Sentencia a(h, "INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOBARRA, IDTIPO, IDUNIDAD, "
                                  "IDFAMILIA, CUENTAPROVEEDOR, COSTO) VALUES (?, ?, ?, '   1', 'UN', 'F1', ?, ?)");
            banco::Sentencia m(h, "INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, FECHA, CANTIDADUD, "
                                  "IDUNIDADBASE, ANULADO) VALUES ('AJP', ?, ?, '   1', '2024-01-10 00:00:00', ?, 'UN', 0)");
            for (int i = 0; i < kArticulos; ++i) {
                const QByteArray codigo = banco::codigo25(i + 1).toUtf8();
                if (!a.valor(codigo)
                         .valor(QByteArray("Articulo ") + QByteArray::number(i))
                         .valor(barraConteo(i).rightJustified(25, ' '))
                         .valor(QByteArray("PROV") + QByteArray::number(i % 50))
                         .valor(1.5 + i % 7)
                         .ejecuta()
                    || !m.valor(QByteArray::number(i + 1)).valor(codigo).valor(double(i % 40 + 1)).ejecuta())
                    return false;
            }
            return true;
        });
        // The collector's file: ten scans per article, in a scattered order.
        archivo_.reserve(qsizetype(kLecturas) * 20);
        for (int i = 0; i < kLecturas; ++i)
            archivo_ += QByteArray::number(1 + i % 7) + '+' + barraConteo(int((qint64(i) * 7919) % kArticulos)) + "\r\n";
    }
    QString ruta() const { return dir_.filePath(QStringLiteral("INVENT.TXT")); }
    bool escribeArchivo() const {
        QFile f(ruta());
        return f.open(QIODevice::WriteOnly) && f.write(archivo_) == archivo_.size();
    }

private:
    QByteArray archivo_;
};

double segundos(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// The sheet's store as the import uses it, timed: the part of the import
// that adds the counts to the loaded lines.
class SumideroMedido : public exchange::CountSink {
public:
    std::vector<exchange::LineaGuardada> guardaOSuma(const std::vector<exchange::ConteoImportado>& conteos,
                                                     const exchange::StockLineasNuevas& stock) override {
        QElapsedTimer t;
        t.start();
        auto r = planilla_.guardaOSuma(conteos, stock);
        segundos_ += segundos(t);
        return r;
    }
    double segundos_ = 0;

private:
    exchange::CountSinkPlanilla planilla_;
};

// The raw bound of adding one count to each loaded line: on SQLite's own
// interface, the sheet's lines read once and each written back by ID with
// one prepared statement, in a transaction rolled back. -1 when it failed.
double sumaCruda(int planilla) {
    sqlite3* h = banco::manejador(db::gBaseDatos().gCnn.database());
    if (!h || sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return -1;
    QElapsedTimer t;
    t.start();
    struct Linea {
        qint64 id;
        double stock, conteo1, conteo2;
    };
    std::vector<Linea> lineas;
    sqlite3_stmt* sel = nullptr;
    bool bien = sqlite3_prepare_v2(h, "SELECT ID, STOCK, CONTEO1, CONTEO2, DIFERENCIA FROM PL_CONTARIOS "
                                      "WHERE IDINVENTARIO = ?", -1, &sel, nullptr) == SQLITE_OK;
    if (bien) {
        sqlite3_bind_int(sel, 1, planilla);
        while (sqlite3_step(sel) == SQLITE_ROW)
            lineas.push_back(Linea{sqlite3_column_int64(sel, 0), sqlite3_column_double(sel, 1),
                                   sqlite3_column_double(sel, 2), sqlite3_column_double(sel, 3)});
    }
    sqlite3_finalize(sel);
    banco::Sentencia upd(h, "UPDATE PL_CONTARIOS SET CONTEO1 = ?, CONTEO2 = ?, DIFERENCIA = ? WHERE ID = ?");
    for (const Linea& l : lineas) {
        if (!bien)
            break;
        const double conteo1 = l.conteo1 + 1;
        bien = upd.valor(conteo1).valor(l.conteo2).valor((l.conteo2 != 0 ? l.conteo2 : conteo1) - l.stock).valor(l.id).ejecuta();
    }
    const double s = segundos(t);
    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    return bien && !lineas.empty() ? s : -1;
}

void ConteoCompleto(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BaseDeConteo base;
        if (!base.abre() || !base.escribeArchivo()) {
            state.SkipWithError("no se pudo sembrar la base");
            return;
        }
        ui::ScriptedPort port;
        ui::PortGuard guarda(port);
        app::gUNegocio = QStringLiteral("   1");
        ctl::FlexGrid grilla;
        counts::Planilla p(grilla);
        banco::planillaNueva(p, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("40"));
        port.answer(ui::OK);                                 // the load's count of lines
        port.answerFile(base.ruta()).answer(ui::OK);         // the file and the import's report
        port.answer(ui::Yes).answer(ui::Yes).answer(ui::OK);   // the close's two questions and its report
        state.ResumeTiming();

        QElapsedTimer t;
        t.start();
        if (!counts::CargarArticulos(p)) {
            state.SkipWithError("la carga no terminó");
            return;
        }
        const double carga = segundos(t);

        t.restart();
        SumideroMedido sink;
        exchange::ImportadorConteos imp(sink);
        exchange::PedidoImportacion pedido;
        pedido.lector = exchange::LectorColector::UnitechBasico;
        pedido.planilla = p.IdInventario;
        pedido.deposito = p.IdDeposito;
        pedido.fecha = p.Fecha;
        std::vector<exchange::FilaGrilla> filas;
        const auto inf = imp.importa(pedido, filas);
        const double importacion = segundos(t);
        if (inf.resultado != exchange::InformeImportacion::Importado || inf.articulos != kArticulos) {
            const auto m = port.messages();
            state.SkipWithError(m.empty() ? "la importación no terminó" : qPrintable(m.back().text.left(300)));
            return;
        }

        state.PauseTiming();
        const double cruda = sumaCruda(p.IdInventario.toInt());
        state.ResumeTiming();

        t.restart();
        const bool cerrada = counts::CerrarPlanilla(p);
        const double cierre = segundos(t);
        if (!cerrada) {
            const auto m = port.messages();
            state.SkipWithError(m.empty() ? "el cierre no terminó" : qPrintable(m.back().text.left(300)));
            return;
        }
        state.PauseTiming();
        const double total = carga + importacion + cierre;
        state.counters["carga_s"] = carga;
        state.counters["importacion_s"] = importacion;
        state.counters["cierre_s"] = cierre;
        state.counters["total_s"] = total;
        state.counters["suma_lineas_s"] = sink.segundos_;
        state.counters["suma_cruda_s"] = cruda;
        std::printf("Conteo de %d articulos: carga %.3f s, importacion de %d lecturas %.3f s, cierre %.3f s; total %.3f s "
                    "(cota 0.5 s: %s)\n",
                    kArticulos, carga, kLecturas, importacion, cierre, total, total <= 0.5 ? "cumple" : "NO cumple");
        std::printf("  de la importacion, sumar a las %d lineas cargadas %.3f s (cota cruda: leerlas y grabarlas por ID "
                    "%.3f s; %.1f veces)\n",
                    kArticulos, sink.segundos_, cruda, cruda > 0 ? sink.segundos_ / cruda : 0.0);
        std::fflush(stdout);
        state.ResumeTiming();
    }
}
BENCHMARK(ConteoCompleto)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return banco::ejecutaBancos(argc, argv); }
