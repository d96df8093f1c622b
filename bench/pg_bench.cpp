// The program's heavy commands on the PostgreSQL test server, each beside
// COPY FROM STDIN of the same rows into the same table of the same database:
// loading N articles into a new sheet, importing a collector file of N scans
// (over N/10 articles), and closing an N-line sheet (its "AJP" stock rows);
// one count typed into an N-line sheet, against its bound of 10 ms a count;
// the same close with accounting entries beside the close without them.
// Every run makes a fresh database, seeds it by COPY, times the bound (then
// empties the table again) and the command, and prints figure, bound and
// ratio. Sizes: 10,000 and 100,000 lines, or CONTARIOS_BENCH_LINEAS alone.
// The server comes from CONTARIOS_PG_* (scripts/pg-test-server.sh prints
// them) or is started by that script; without one the program says so and
// measures nothing.
#include "banco_pg.h"
#include "banco_planilla.h"

#include "app/globals.h"
#include "counts/carga.h"
#include "counts/cierre.h"
#include "exchange/importacion.h"
#include "platform/controls/flexgrid.h"
#include "platform/ui/scriptedport.h"
#include "schema/ddl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

banco::pg::Servidor gServidor;

constexpr char kColumnasLinea[] = "IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, DIFERENCIA, COSTO";

double segundosDesde(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// Prints one result and hands it to the benchmark library.
void informa(benchmark::State& state, const char* que, int lineas, int filas, double figura, double cota,
             double tope = 0) {
    state.SetIterationTime(figura);
    state.counters["lineas"] = lineas;
    state.counters["filas"] = filas;
    state.counters["copy_s"] = cota;
    state.counters["veces_copy"] = figura / cota;
    std::printf("%s en PostgreSQL, %d lineas: %.3f s; COPY de las mismas %d filas: %.3f s; relacion %.2fx%s\n", que,
                lineas, figura, filas, cota, figura / cota,
                tope > 0 ? qPrintable(QStringLiteral(" (cota %1x: %2)").arg(tope).arg(figura / cota <= tope
                                                                                          ? QStringLiteral("cumple")
                                                                                          : QStringLiteral("NO cumple")))
                         : "");
    std::fflush(stdout);
}

// ---- Loading articles into a new sheet ------------------------------------------------

QByteArray filasCarga(int n, qint64 planilla) {
    banco::pg::FilasCopia f;
    for (int i = 1; i <= n; ++i) {
        f.valor(planilla).valor(banco::codigo25(i)).valor("UN").valor(0).valor(0).valor(0).valor(0).valor(double(i % 50) + 0.25);
        f.finFila();
    }
    return f.datos();
}

void CargaPg(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        banco::pg::BasePg base(gServidor, QStringLiteral("bench_pg_carga"));
        banco::pg::FilasCopia articulos;
        for (int i = 1; i <= n; ++i) {
            articulos.valor(banco::codigo25(i)).valor(QByteArray("Articulo ") + QByteArray::number(i)).valor("UN")
                .valor("F1").valor(double(i % 50) + 0.25);
            articulos.finFila();
        }
        if (!base.lista()
            || !base.enlace().ejecuta("INSERT INTO V_TA_DEPOSITO (IDDEPOSITO, DESCRIPCION) VALUES ('   1', 'Central')")
            || !base.enlace().copia("V_MA_ARTICULOS", "IDARTICULO, DESCRIPCION, IDUNIDAD, IDFAMILIA, COSTO", articulos.datos())) {
            state.SkipWithError("no se pudo sembrar la base");
            return;
        }
        const double cota = base.enlace().copiaMedida("PL_CONTARIOS", kColumnasLinea, filasCarga(n, 1));
        if (cota < 0 || !base.enlace().ejecuta("TRUNCATE PL_CONTARIOS") || !base.abre(false)) {
            state.SkipWithError("el COPY o la apertura falló");
            return;
        }
        ui::ScriptedPort port;
        ui::PortGuard guarda(port);
        ctl::FlexGrid grilla;
        counts::Planilla p(grilla);
        banco::planillaNueva(p, QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0"));
        port.answer(ui::OK);
        QElapsedTimer t;
        t.start();
        const bool cargada = counts::CargarArticulos(p);
        const double figura = segundosDesde(t);
        const auto m = port.messages();
        if (!cargada || m.size() != 1 || m[0].text != counts::mensajeAgregados(n)) {
            state.SkipWithError(m.empty() ? "la carga no terminó" : qPrintable(m.back().text));
            return;
        }
        informa(state, "Carga de articulos en una planilla nueva", n, n, figura, cota);
    }
}

// ---- A typed count -----------------------------------------------------------------------

// One count typed into a line of an N-line sheet the workstation holds, as
// the sheet grid stores it (the single guarded statement), averaged over a
// few hundred counts; the bound is 10 ms a count, not a COPY.
void ConteoTipeadoPg(benchmark::State& state) {
    const int n = int(state.range(0));
    constexpr int kConteos = 300;
    constexpr double kCotaMs = 10.0;
    for (auto _ : state) {
        banco::pg::BasePg base(gServidor, QStringLiteral("bench_pg_conteo"));
        if (!base.lista()
            || !base.enlace().ejecuta("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, FINALIZADA, "
                                      "CONSOLIDADO, AJUSTESTOCK) VALUES (1, '2024-01-31', '   1', 0, 0, '')")
            || !base.enlace().copia("PL_CONTARIOS", kColumnasLinea, filasCarga(n, 1)) || !base.enlace().ejecuta("ANALYZE")
            || !base.abre(false)) {
            state.SkipWithError("no se pudo sembrar la base");
            return;
        }
        ui::ScriptedPort port;
        ui::PortGuard guarda(port);
        ctl::FlexGrid grilla;
        counts::Planilla p(grilla);
        p.IdInventario = QStringLiteral("1");
        ado::Recordset rs = db::gBaseDatos().gCnn.Execute(
            QStringLiteral("SELECT ID FROM PL_CONTARIOS WHERE IDARTICULO = '%1'").arg(banco::codigo25(n / 2)));
        if (rs.Eof() || !p.TomaBloqueo(1)) {
            state.SkipWithError("no se pudo abrir la planilla");
            return;
        }
        p.InicializaGrids();
        grilla.setTextMatrix(1, counts::col::Articulo, QString::number(n / 2));
        grilla.setTextMatrix(1, counts::col::Stock, QStringLiteral("0"));
        grilla.setTextMatrix(1, counts::col::Id, rs.Fields(0).Value().text());
        grilla.setRow(1);
        grilla.setCol(counts::col::Conteo1);
        p.TxtEdit.DataField = QStringLiteral("Conteo1");
        QElapsedTimer t;
        t.start();
        for (int i = 1; i <= kConteos; ++i) {
            p.TxtEdit.Text = QStringLiteral("%1,5").arg(i % 97);
            grilla.setTextMatrix(1, counts::col::Diferencia, QStringLiteral("%1,5").arg(i % 97));
            p.UpdateaCampo(p.TxtEdit, false);
        }
        const double ms = double(t.nsecsElapsed()) / 1e6 / kConteos;
        if (!port.messages().empty()) {
            state.SkipWithError(qPrintable(port.messages().front().text));
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        state.counters["lineas"] = n;
        state.counters["ms_conteo"] = ms;
        state.counters["cota_ms"] = kCotaMs;
        std::printf("Conteo tipeado en PostgreSQL, planilla de %d lineas: %.3f ms por conteo (cota %.0f ms: %s)\n", n, ms,
                    kCotaMs, ms <= kCotaMs ? "cumple" : "NO cumple");
        std::fflush(stdout);
    }
}

// ---- Importing a collector file -------------------------------------------------------

QByteArray barra(int i) { return QByteArray("779") + QByteArray::number(i).rightJustified(10, '0'); }

void ImportacionPg(benchmark::State& state) {
    const int lecturas = int(state.range(0));
    const int articulos = std::max(1, lecturas / 10);
    for (auto _ : state) {
        banco::pg::BasePg base(gServidor, QStringLiteral("bench_pg_importacion"));
        banco::pg::FilasCopia maestro;
        for (int i = 0; i < articulos; ++i) {
            maestro.valor(QByteArray("ART") + QByteArray::number(i)).valor(QByteArray("Articulo ") + QByteArray::number(i))
                .valor(barra(i).rightJustified(25, ' ')).valor("   1").valor("UN").valor(1);
            maestro.finFila();
        }
        // The file, and the lines it leaves on the sheet: one per article.
        QByteArray archivo;
        archivo.reserve(qsizetype(lecturas) * 20);
        std::vector<qint64> suma(size_t(articulos), 0);
        for (int i = 0; i < lecturas; ++i) {
            const int a = int((qint64(i) * 7919) % articulos);
            archivo += QByteArray::number(1 + i % 7) + '+' + barra(a) + "\r\n";
            suma[size_t(a)] += 1 + i % 7;
        }
        banco::pg::FilasCopia lineas;
        for (int a = 0; a < articulos; ++a) {
            if (suma[size_t(a)] == 0)
                continue;
            lineas.valor(1).valor(QByteArray("ART") + QByteArray::number(a)).valor("UN").valor(0).valor(suma[size_t(a)])
                .valor(0).valor(suma[size_t(a)]).valor(1);
            lineas.finFila();
        }
        if (!base.lista()
            || !base.enlace().ejecuta("INSERT INTO V_TA_TIPOARTICULO (IDTIPO, DESCRIPCION) VALUES ('   1', 'MARCA')")
            || !base.enlace().copia("V_MA_ARTICULOS", "IDARTICULO, DESCRIPCION, CODIGOBARRA, IDTIPO, IDUNIDAD, COSTO",
                                    maestro.datos())) {
            state.SkipWithError("no se pudo sembrar la base");
            return;
        }
        const double cota = base.enlace().copiaMedida("PL_CONTARIOS", kColumnasLinea, lineas.datos());
        if (cota < 0 || !base.enlace().ejecuta("TRUNCATE PL_CONTARIOS") || !base.abre(true)) {
            state.SkipWithError("el COPY o la apertura falló");
            return;
        }
        const QString ruta = base.carpeta() + QStringLiteral("/INVENT.TXT");
        {
            QFile f(ruta);
            if (!f.open(QIODevice::WriteOnly) || f.write(archivo) != archivo.size()) {
                state.SkipWithError("no se pudo escribir el archivo");
                return;
            }
        }
        ui::ScriptedPort port;
        ui::PortGuard guarda(port);
        port.answerFile(ruta).answer(ui::OK);
        exchange::CountSinkPlanilla sink;
        exchange::ImportadorConteos imp(sink);
        exchange::PedidoImportacion p;
        p.lector = exchange::LectorColector::UnitechBasico;
        p.planilla = QStringLiteral("1");
        p.deposito = QStringLiteral("1");
        p.fecha = QStringLiteral("01/01/2020");
        p.planillaNueva = true;   // the import stores the new sheet's header, as a clerk's first import does
        std::vector<exchange::FilaGrilla> grilla;
        QElapsedTimer t;
        t.start();
        const auto inf = imp.importa(p, grilla);
        const double figura = segundosDesde(t);
        if (inf.resultado != exchange::InformeImportacion::Importado || grilla.size() != size_t(lineas.filas())) {
            const auto m = port.messages();
            state.SkipWithError(m.empty() ? "la importación no terminó" : qPrintable(m.back().text.left(300)));
            return;
        }
        informa(state, "Importacion de un archivo de colector", lecturas, lineas.filas(), figura, cota);
    }
}

// ---- Closing a sheet ------------------------------------------------------------------

constexpr int kPlanillaCierre = 500;
double diferenciaCierre(int i) { return i % 10 == 0 ? 0 : (i % 2 ? -(i % 9 + 1) : i % 9 + 1); }

// The "AJP" stock rows the closing writes, with the 43 columns it fills.
QByteArray filasStock(int n, int& filas) {
    banco::pg::FilasCopia f;
    for (int i = 0; i < n; ++i) {
        const double cantidad = diferenciaCierre(i);
        if (cantidad == 0)
            continue;
        f.valor("AJP").valor("000100000001X").valor(0).valor(i + 1).valor("2026-12-14").valor("   1").valor("")
            .valor(banco::codigo25(i + 1)).valor(QByteArray("Articulo ") + QByteArray::number(i)).nulo().valor("").nulo()
            .nulo().valor("UN").valor(cantidad).valor(cantidad).valor("UN")
            .valor(QByteArray("PROV") + QByteArray::number(i % 50)).valor("   1").valor(0).valor(0).valor(2.5).valor(0)
            .valor(0).valor("PLNV").valor(QByteArray::number(kPlanillaCierre)).valor(0).valor(21).valor(0).valor(1)
            .valor(0).valor(0).valor(0).valor("").valor(0).valor("").valor("   1").valor("   1").valor(1).valor(0).valor(0)
            .valor(0).valor(0);
        f.finFila();
    }
    filas = f.filas();
    return f.datos();
}

constexpr char kColumnasStock[] =
    "TC,IDCOMPROBANTE,IDCOMPLEMENTO,SECUENCIA,FECHA,IDDEPOSITO,IDPOSICION,IDARTICULO,DESCRIPCION,NROLOTE,"
    "CONTROLADOPOR,IDORIGEN,NROSERIE,IDUNIDAD,CANTIDAD,CANTIDADUD,IDUNIDADBASE,CUENTAPROVEEDOR,IDMOTIVOSTOCK,"
    "PRECIOVENTA,IMPORTE_S_IVA,COSTO,IMPUESTOS,DTOITEM,TC_ORIGEN,IDCOMPROBANTE_ORIGEN,ID_ORIGEN,IVARI,IVARNI,"
    "EQUIV_UDBASE,IDINSERT,IDCOMPULSA,OFERTA,IDVENDEDOR,IMPORTE_UD,UD_PR,UNEGOCIO,ARTMONEDA,ARTCOTIZACION,ENCOMODATO,"
    "CANT_BL,CANT_KG,CANT_M3";

// A close of an n-line sheet in a fresh database: the seconds it took, or
// -1 with the reason in `falla`; the stock rows and entry rows written, and
// the COPY of the same stock rows.
struct CierreMedido {
    double segundos = -1;
    int filas = 0, filasAsiento = 0;
    double cota = 0;
    QString falla;
};

// With accounting entries when `asientos`.
CierreMedido cierrePg(int n, bool asientos) {
    CierreMedido m;
    int& filas = m.filas;
    int& filasAsiento = m.filasAsiento;
    double& cota = m.cota;
    QString& falla = m.falla;
    banco::pg::BasePg base(gServidor, QStringLiteral("bench_pg_cierre"));
    banco::pg::FilasCopia articulos, lineas;
    for (int i = 0; i < n; ++i) {
        articulos.valor(banco::codigo25(i + 1)).valor(QByteArray("Articulo ") + QByteArray::number(i))
            .valor(QByteArray("PROV") + QByteArray::number(i % 50)).valor(1.5 + i % 7).valor("UN");
        articulos.finFila();
        lineas.valor(kPlanillaCierre).valor(banco::codigo25(i + 1)).valor("UN").valor(20).valor(20 + diferenciaCierre(i))
            .valor(0).valor(diferenciaCierre(i)).valor(2.5).valor(0);
        lineas.finFila();
    }
    banco::pg::Enlace& e = base.enlace();
    bool sembrada =
        base.lista()
        && e.ejecuta("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, LETRAS, A_SUC_DEFAULT, X_SUC_DEFAULT, "
                     "X_ULTIMO_NRO, X_NRO_DESDE, X_NRO_HASTA) VALUES ('AJP', 1, 'STOCK', 'X', 1, 1, 1, 1, 99999999)")
        && e.ejecuta("INSERT INTO V_TA_MOTIVOSTOCK (IDMOTIVOSTOCK, DESCRIPCION) VALUES ('   1', 'Ajuste')")
        && e.ejecuta("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'PIVA', '21')")
        && e.ejecuta("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'MotivoStockDefault', '1')")
        && e.ejecuta(QByteArray("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, "
                                "FINALIZADA, CONSOLIDADO, AJUSTESTOCK) VALUES (" + QByteArray::number(kPlanillaCierre)
                                + ", '2026-12-14', '   1', '', 0, 0, '')")
                         .constData())
        && e.copia("V_MA_ARTICULOS", "IDARTICULO, DESCRIPCION, CUENTAPROVEEDOR, COSTO, IDUNIDAD", articulos.datos())
        && e.copia("PL_CONTARIOS", "IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, DIFERENCIA, COSTO, "
                                   "FINALIZADA",
                   lineas.datos());
    if (asientos)
        for (const QString& t : banco::textosAsientos())
            sembrada = sembrada && e.ejecuta(t.toUtf8().constData());
    if (!sembrada) {
        falla = QStringLiteral("no se pudo sembrar la base");
        return m;
    }
    cota = e.copiaMedida("V_MV_STOCK", kColumnasStock, filasStock(n, filas));
    if (cota < 0 || !e.ejecuta("TRUNCATE V_MV_STOCK") || !base.abre(true)) {
        falla = QStringLiteral("el COPY o la apertura falló");
        return m;
    }
    ui::ScriptedPort port;
    ui::PortGuard guarda(port);
    port.answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
    app::gUNegocio = QStringLiteral("   1");
    app::gPeriodo = 2026;
    ctl::FlexGrid grilla;
    counts::Planilla p(grilla);
    p.IdInventario = QString::number(kPlanillaCierre);
    p.IdDeposito = QStringLiteral("1");
    p.Fecha = QStringLiteral("14/12/2026");
    QElapsedTimer t;
    t.start();
    const bool cerrada = counts::CerrarPlanilla(p);
    const double figura = segundosDesde(t);
    app::gPeriodo = 0;
    const auto cuenta = [](const char* consulta) {
        ado::Recordset rs = db::gBaseDatos().gCnn.Execute(QString::fromLatin1(consulta));
        const int c = int(rs.Fields(0L).Value().toDouble());
        rs.Close();
        return c;
    };
    const int escritas = cuenta("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP'");
    filasAsiento = cuenta("SELECT COUNT(*) FROM MV_ASIENTOS WHERE TC = 'AJP'");
    if (!cerrada || escritas != filas || (asientos && filasAsiento == 0)) {
        const auto mensajes = port.messages();
        falla = !cerrada && !mensajes.empty() ? mensajes.back().text.left(300)
                                              : QStringLiteral("el cierre no escribió sus filas");
        return m;
    }
    m.segundos = figura;
    return m;
}

void CierrePg(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        const CierreMedido m = cierrePg(n, false);
        if (m.segundos < 0) {
            state.SkipWithError(qPrintable(m.falla));
            return;
        }
        informa(state, "Cierre de una planilla", n, m.filas, m.segundos, m.cota, 3.0);
    }
}

// The same close with accounting entries, beside the close without them.
void CierrePgConAsientos(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        const CierreMedido m = cierrePg(n, true);
        const CierreMedido sinAsientos = m.segundos < 0 ? CierreMedido{} : cierrePg(n, false);
        const double con = m.segundos, sin = sinAsientos.segundos;
        if (con < 0 || sin < 0) {
            state.SkipWithError(qPrintable(con < 0 ? m.falla : sinAsientos.falla));
            return;
        }
        state.SetIterationTime(con);
        state.counters["lineas"] = n;
        state.counters["veces_sin_asientos"] = con / sin;
        state.counters["us_por_linea"] = con * 1e6 / n;
        std::printf("Cierre con asientos en PostgreSQL, %d lineas: %.3f s; sin asientos: %.3f s; relacion %.2fx "
                    "(cota 3x: %s)\n",
                    n, con, sin, con / sin, con / sin <= 3 ? "cumple" : "NO cumple");
        std::fflush(stdout);
    }
}

// ---- What the text columns' rules cost ------------------------------------------------

// The stock rows' table three times in one database, each empty before its
// rows: as the program declares it (bpchar, the ci_as collation, a length
// check per text column), the same without the checks (the collation's own
// share), and plain (text, the database's collation, no checks); the same
// indexes and defaults in all three.
constexpr char kColumnasReglas[] =
    "TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, FECHA, IDDEPOSITO, IDPOSICION, IDARTICULO, DESCRIPCION, NROLOTE, "
    "CONTROLADOPOR, IDUNIDAD, CANTIDAD, CANTIDADUD, IDUNIDADBASE, CUENTAPROVEEDOR, IDMOTIVOSTOCK, COSTO, TC_ORIGEN, "
    "IDCOMPROBANTE_ORIGEN, UNEGOCIO, ARTMONEDA";
constexpr int kParamsReglas = 22;

// One plain statement on `c`; false, with the server's error on the error output.
bool ejecutaEn(PGconn* c, const char* sql) {
    PGresult* r = PQexec(c, sql);
    const ExecStatusType st = PQresultStatus(r);
    PQclear(r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
        return true;
    std::fprintf(stderr, "%s\n", PQerrorMessage(c));
    return false;
}

// The INSERT of `filas` rows of bound values into `tabla`.
QByteArray insercionDe(const char* tabla, int filas) {
    QByteArray sql = QByteArray("INSERT INTO ") + tabla + " (" + kColumnasReglas + ") VALUES ";
    for (int f = 0; f < filas; ++f) {
        sql += f ? ", (" : "(";
        for (int i = 1; i <= kParamsReglas; ++i)
            sql += (i > 1 ? ", $" : "$") + QByteArray::number(f * kParamsReglas + i);
        sql += ')';
    }
    return sql;
}

// Seconds to insert `n` rows by bound statements of `porSentencia` rows each
// (prepared once, sent in pipeline so the network's round trips do not hide
// the server's work), in one transaction, into `tabla`; -1 on an error.
double insercionesLigadas(PGconn* c, const char* tabla, int n, int porSentencia) {
    // Every row's values first, so that only sending them is timed.
    std::vector<std::array<QByteArray, kParamsReglas>> filas(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int a = int((qint64(i) * 7919) % n) + 1;   // codes in a scattered order, as a depot's are typed
        filas[size_t(i)] = {"AJP", "000100000001X", "0", QByteArray::number(i + 1), "2026-12-14", "   1", "",
                            banco::codigo25(a).toUtf8(), QByteArray("Articulo ") + QByteArray::number(a), QByteArray(),
                            "", "UN", QByteArray::number(i % 9 + 1), QByteArray::number(i % 9 + 1), "UN",
                            QByteArray("PROV") + QByteArray::number(i % 50), "   1", "2.5", "PLNV",
                            QByteArray::number(500), "   1", "   1"};
    }
    const int resto = n % porSentencia;
    QElapsedTimer t;
    t.start();
    if (!ejecutaEn(c, "BEGIN"))
        return -1;
    bool bien = true;
    for (const auto& [nombre, cuantas] : {std::pair{"insercion", porSentencia}, std::pair{"resto", resto}}) {
        if (!bien || cuantas == 0)
            continue;
        PGresult* r = PQprepare(c, nombre, insercionDe(tabla, cuantas).constData(), cuantas * kParamsReglas, nullptr);
        bien = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    if (!bien || PQenterPipelineMode(c) != 1) {
        std::fprintf(stderr, "%s\n", PQerrorMessage(c));
        ejecutaEn(c, "ROLLBACK");
        return -1;
    }
    // About 500 rows between syncs: their results fit the link's buffers.
    const int sentenciasPorTanda = std::max(1, 500 / porSentencia);
    std::vector<const char*> v(size_t(porSentencia) * kParamsReglas);
    for (int desde = 0; bien && desde < n;) {
        for (int s = 0; bien && s < sentenciasPorTanda && desde < n; ++s) {
            const int cuantas = std::min(porSentencia, n - desde);
            for (int f = 0; f < cuantas; ++f)
                for (int k = 0; k < kParamsReglas; ++k) {
                    const QByteArray& x = filas[size_t(desde + f)][size_t(k)];
                    v[size_t(f * kParamsReglas + k)] = x.isNull() ? nullptr : x.constData();
                }
            bien = PQsendQueryPrepared(c, cuantas == porSentencia ? "insercion" : "resto", cuantas * kParamsReglas,
                                       v.data(), nullptr, nullptr, 0) == 1;
            desde += cuantas;
        }
        bien = PQpipelineSync(c) == 1 && bien;
        // The batch's results, up to its sync.
        for (;;) {
            PGresult* r = PQgetResult(c);
            if (!r)
                continue;   // the end of one statement's results
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_FATAL_ERROR && bien) {
                std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
                bien = false;
            }
            PQclear(r);
            if (st == PGRES_PIPELINE_SYNC)
                break;
        }
    }
    bien = PQexitPipelineMode(c) == 1 && bien;
    bien = ejecutaEn(c, bien ? "COMMIT" : "ROLLBACK") && bien;
    const double segundos = double(t.nsecsElapsed()) / 1e9;
    return ejecutaEn(c, "DEALLOCATE ALL") && bien ? segundos : -1;
}

// Arguments: the rows, and the rows per statement (1, as a form saves one
// row; or as many as the program's bulk writing binds in one statement).
void SchemaTextRulesPg(benchmark::State& state) {
    const int n = int(state.range(0));
    const int porSentencia = int(state.range(1));
    const schema::Table* tabla = schema::catalogue().table(QStringLiteral("V_MV_STOCK"));
    banco::pg::BasePg base(gServidor, QStringLiteral("bench_pg_reglas"));
    banco::pg::Enlace& e = base.enlace();
    if (!tabla || !base.lista() || !e.ejecuta("CREATE SCHEMA cias") || !e.ejecuta("CREATE SCHEMA llano")) {
        state.SkipWithError("no se pudo crear la base");
        return;
    }
    // The copies come from the program's own DDL, less what each leaves out:
    // both go without the row's length check.
    const QString chequeo = sql::rowFitsFunction(QStringLiteral("V_MV_STOCK"));
    for (const char* esquema : {"cias", "llano"}) {
        bool bien = e.ejecuta((QByteArray("SET search_path = ") + esquema + ", public").constData());
        for (QString ddl : schema::ddl::createTable(*tabla, sql::Engine::PostgreSQL)) {
            if (ddl.contains(chequeo))
                continue;
            if (qstrcmp(esquema, "llano") == 0)
                ddl.remove(QStringLiteral(" COLLATE ci_as")).replace(QStringLiteral(" bpchar"), QStringLiteral(" text"));
            bien = bien && e.ejecuta(ddl.toUtf8().constData());
        }
        if (!bien || !e.ejecuta("SET search_path = public")) {
            state.SkipWithError("no se pudo crear la tabla sin reglas");
            return;
        }
    }
    // A connection of its own, for the pipeline and its one prepared statement.
    const QByteArray host = gServidor.host.toUtf8(), puerto = QByteArray::number(gServidor.puerto),
                     usuario = gServidor.usuario.toUtf8(), clave = gServidor.clave.toUtf8();
    const char* claves[] = {"host", "port", "user", "password", "dbname", nullptr};
    const char* valores[] = {host.constData(), puerto.constData(), usuario.constData(), clave.constData(),
                             "bench_pg_reglas", nullptr};
    PGconn* c = PQconnectdbParams(claves, valores, 0);
    std::unique_ptr<PGconn, void (*)(PGconn*)> cierra(c, PQfinish);
    if (PQstatus(c) != CONNECTION_OK) {
        state.SkipWithError(PQerrorMessage(c));
        return;
    }
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    double reglas = 0, cias = 0, llano = 0;
    for (auto _ : state) {
        double s[3];
        const char* tablas[] = {"public.v_mv_stock", "cias.v_mv_stock", "llano.v_mv_stock"};
        for (int k = 0; k < 3; ++k) {
            if (!ejecutaEn(c, (QByteArray("TRUNCATE ") + tablas[k]).constData()) || !ejecutaEn(c, "CHECKPOINT")) {
                state.SkipWithError("no se pudo vaciar la tabla");
                return;
            }
            s[k] = insercionesLigadas(c, tablas[k], n, porSentencia);
            if (s[k] < 0) {
                state.SkipWithError("las inserciones fallaron");
                return;
            }
        }
        reglas += s[0];
        cias += s[1];
        llano += s[2];
        state.SetIterationTime(s[0]);
    }
    state.counters["lineas"] = n;
    state.counters["filas_por_sentencia"] = porSentencia;
    state.counters["llano_s"] = llano / double(state.iterations());
    state.counters["veces_llano"] = reglas / llano;
    state.counters["cias_veces_llano"] = cias / llano;
    std::printf("Reglas de texto en PostgreSQL, %d filas ligadas, %d por sentencia: esquema del programa %.3f s, solo la "
                "intercalacion ci_as %.3f s, esquema llano %.3f s; relacion %.2fx (intercalacion %.2fx) (cota 1.5x: %s)\n",
                n, porSentencia, reglas / double(state.iterations()), cias / double(state.iterations()),
                llano / double(state.iterations()), reglas / llano, cias / llano,
                reglas / llano <= 1.5 ? "cumple" : "NO cumple");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    banco::sinPantalla();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QString why;
    const auto s = banco::pg::servidor(&why);
    if (!s) {
        std::printf("PostgreSQL no disponible, no se mide nada: %s\n", qPrintable(why));
        return 0;
    }
    gServidor = *s;
    std::vector<int> tamanos{10000, 100000};
    bool ok = false;
    const int fijo = qEnvironmentVariableIntValue("CONTARIOS_BENCH_LINEAS", &ok);
    if (ok && fijo > 0)
        tamanos = {fijo};
    for (const auto& [nombre, funcion] : {std::pair{"CargaPg", &CargaPg}, std::pair{"ConteoTipeadoPg", &ConteoTipeadoPg},
                                          std::pair{"ImportacionPg", &ImportacionPg},
                                          std::pair{"CierrePg", &CierrePg},
                                          std::pair{"CierrePgConAsientos", &CierrePgConAsientos}}) {
        auto* b = benchmark::RegisterBenchmark(nombre, funcion);
        for (int n : tamanos)
            b->Arg(n);
        b->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    }
    // The rules' cost is measured at one size, several rounds beside each
    // other: a row per statement, and as many as the program's bulk writing
    // binds in one (its batches hold about 2,000 values).
    benchmark::RegisterBenchmark("SchemaTextRulesPg", &SchemaTextRulesPg)
        ->Args({ok && fijo > 0 ? fijo : 100000, 1})
        ->Args({ok && fijo > 0 ? fijo : 100000, 2000 / kParamsReglas})
        ->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
