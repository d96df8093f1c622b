// The same work on PostgreSQL, each figure beside COPY of the same rows on
// the same server: 100,000 count lines written by the program's command
// with parameters and by texts with their values written in, and the
// closing of a 100,000-line sheet (the whole command, as the window runs
// it) beside COPY of its stock rows. The server is the tests' one
// (CONTARIOS_PG_HOST, CONTARIOS_PG_PORT, CONTARIOS_PG_USER and
// CONTARIOS_PG_PASSWORD, as `scripts/pg-test-server.sh start` prints them);
// without it the program says so and measures nothing.
#include "banco_base.h"
#include "app/globals.h"
#include "counts/cierre.h"
#include "db/dbdll.h"
#include "platform/ado/command.h"
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "platform/companion/globales.h"
#include "platform/controls/flexgrid.h"
#include "platform/ui/scriptedport.h"
#include "schema/schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <optional>

namespace {

// CONTARIOS_BENCH_LINEAS sets another size.
const int Lineas = banco::lineas(100000);
constexpr int NumeroPlanilla = 500;

struct Servidor {
    QString host;
    int port = 0;
    QString user;
    QString password;
};

std::optional<Servidor> servidor() {
    Servidor s;
    s.host = qEnvironmentVariable("CONTARIOS_PG_HOST");
    s.port = qEnvironmentVariableIntValue("CONTARIOS_PG_PORT");
    s.user = qEnvironmentVariable("CONTARIOS_PG_USER");
    s.password = qEnvironmentVariable("CONTARIOS_PG_PASSWORD");
    if (s.host.isEmpty() || s.port == 0 || s.user.isEmpty())
        return std::nullopt;
    return s;
}

// A fresh, empty database `nombre` on the server, and the engine pointed at it.
bool baseNueva(const Servidor& s, const QString& nombre) {
    const QString conn = QStringLiteral("banco-pg-") + QUuid::createUuid().toString(QUuid::Id128);
    bool bien = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nombre));
            bien = q.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' "
                                         "LC_CTYPE 'C.UTF-8'")
                              .arg(nombre));
            if (!bien)
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        } else {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    ado::EngineSettings e;
    e.engine = sql::Engine::PostgreSQL;
    e.postgresPort = s.port;
    ado::setEngineSettings(e);
    return bien;
}

QString textoConexion(const Servidor& s, const QString& nombre) {
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =%2;UId=%3;Pwd=\"%4\";Connect Timeout=5;")
        .arg(s.host, nombre, s.user, QString(s.password).replace(QLatin1Char('"'), QLatin1String("\"\"")));
}

PGconn* manejadorPg(const QSqlDatabase& qdb) {
    const QVariant h = qdb.driver() ? qdb.driver()->handle() : QVariant();
    // The driver names the type by libpq's own struct.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

// COPY of `filas` (COPY's text form: tabs between values, \N for NULL, one
// row a line) by `orden` ("COPY t (cols) FROM STDIN"); false, with the
// server's error on the error output, when it failed.
bool copia(PGconn* pg, const char* orden, const QByteArray& filas) {
    PGresult* r = PQexec(pg, orden);
    const bool abierta = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!abierta) {
        std::fprintf(stderr, "%s\n", PQerrorMessage(pg));
        return false;
    }
    bool bien = PQputCopyData(pg, filas.constData(), int(filas.size())) == 1;
    bien = PQputCopyEnd(pg, bien ? nullptr : "falló el envío") == 1 && bien;
    while ((r = PQgetResult(pg))) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
            bien = false;
        }
        PQclear(r);
    }
    return bien;
}

QByteArray codigo(int i) { return banco::codigo25(i + 1).toUtf8(); }
double diferencia(int i) { return i % 10 == 0 ? 0 : (i % 2 ? -(i % 9 + 1) : i % 9 + 1); }

// The count lines of the sheet `planilla` in COPY's form.
QByteArray lineasCopia(int planilla) {
    QByteArray b;
    b.reserve(qsizetype(Lineas) * 60);
    for (int i = 0; i < Lineas; ++i)
        b += QByteArray::number(planilla) + '\t' + codigo(i) + "\tUN\t20\t" + QByteArray::number(20 + diferencia(i)) +
             "\t0\t" + QByteArray::number(diferencia(i)) + "\t2.5\t0\n";
    return b;
}
constexpr const char* kCopiaLineas = "COPY PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                                     "DIFERENCIA, COSTO, FINALIZADA) FROM STDIN";

// A database with the closing's number book, motive, one article per line
// and the sheet, seeded by COPY; the connection stays open for the bounds.
class BasePg {
public:
    explicit BasePg(const Servidor& s) : s_(s) {
        qputenv("CONTARIOS_DATA_DIR", dir_.filePath(QStringLiteral("datos")).toLocal8Bit());
        qputenv("CONTARIOS_CONFIG_DIR", dir_.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("TEMP", dir_.path().toLocal8Bit());
        qputenv("TMP", dir_.path().toLocal8Bit());
        if (!baseNueva(s, nombre_))
            return;
        cn_.Open(textoConexion(s, nombre_));
        QSqlDatabase qdb = cn_.database();
        QString why;
        if (!schema::create(qdb, sql::Engine::PostgreSQL, &why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return;
        }
        pg_ = manejadorPg(qdb);
        for (const QString& t :
             {QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, ADMINISTRADOR) VALUES ('%1', 'VEXA', 1)").arg(s.user),
              QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, LETRAS, A_SUC_DEFAULT, X_SUC_DEFAULT, "
                             "X_ULTIMO_NRO, X_NRO_DESDE, X_NRO_HASTA) VALUES ('AJP', 1, 'STOCK', 'X', 1, 1, 1, 1, 99999999)"),
              QStringLiteral("INSERT INTO V_TA_MOTIVOSTOCK (IDMOTIVOSTOCK, DESCRIPCION) VALUES ('   1', 'Ajuste')"),
              QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'PIVA', '21')"),
              QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'MotivoStockDefault', '1')"),
              QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, FINALIZADA, "
                             "CONSOLIDADO, AJUSTESTOCK) VALUES (%1, '2026-12-14', '   1', '', 0, 0, '')")
                  .arg(NumeroPlanilla)})
            cn_.Execute(t, nullptr, ado::adExecuteNoRecords);
        QByteArray articulos;
        articulos.reserve(qsizetype(Lineas) * 60);
        for (int i = 0; i < Lineas; ++i)
            articulos += codigo(i) + "\tArticulo " + QByteArray::number(i) + "\tPROV" + QByteArray::number(i % 50) + '\t' +
                         QByteArray::number(1.5 + i % 7) + "\tUN\n";
        lista_ = copia(pg_, "COPY V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CUENTAPROVEEDOR, COSTO, IDUNIDAD) FROM STDIN",
                       articulos) &&
                 copia(pg_, kCopiaLineas, lineasCopia(NumeroPlanilla));
    }
    ~BasePg() {
        if (cn_.State() == ado::adStateOpen)
            cn_.Close();
        db::releaseBaseDatos();
        vexalon2::releaseGlobals();
    }
    BasePg(const BasePg&) = delete;
    BasePg& operator=(const BasePg&) = delete;

    bool lista() const { return lista_; }
    ado::Connection& cn() { return cn_; }
    PGconn* pg() const { return pg_; }
    bool abrePrograma() {
        db::DB_Dll& d = db::gBaseDatos();
        d.gServidor = s_.host;
        d.gDbName = nombre_;
        d.gUsuario = s_.user;
        d.gUserPassWord = s_.password;
        d.OpenServerADODB(false, 3, QString(), true, false);
        return d.gOpenFlag;
    }

private:
    QTemporaryDir dir_;
    Servidor s_;
    QString nombre_ = QStringLiteral("banco_pg");
    ado::Connection cn_;
    PGconn* pg_ = nullptr;
    bool lista_ = false;
};

std::optional<Servidor> gServidor;

double segundos(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// COPY of `filas` in a transaction rolled back: the bound, leaving the
// database as it was. Seconds, or -1.
double copiaDeshecha(PGconn* pg, const char* orden, const QByteArray& filas) {
    PQclear(PQexec(pg, "BEGIN"));
    QElapsedTimer t;
    t.start();
    const bool bien = copia(pg, orden, filas);
    const double s = segundos(t);
    PQclear(PQexec(pg, "ROLLBACK"));
    return bien ? s : -1;
}

// Count lines of a new sheet by the program's command with bound values
// (arg 0) or by texts with the values written in (arg 1), in one
// transaction, beside COPY of the same rows.
void PgAltaDeLineas(benchmark::State& state) {
    const bool textos = state.range(0) != 0;
    BasePg base(*gServidor);
    if (!base.lista()) {
        state.SkipWithError("no se pudo preparar la base");
        return;
    }
    int planilla = NumeroPlanilla;
    double programa = 0;
    double cota = 0;
    for (auto _ : state) {
        ++planilla;
        ado::Connection& cn = base.cn();
        QElapsedTimer t;
        t.start();
        cn.BeginTrans();
        if (textos) {
            for (int i = 0; i < Lineas; ++i)
                cn.Execute(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, "
                                          "CONTEO2, DIFERENCIA, COSTO, FINALIZADA) VALUES (%1, '%2', 'UN', 20, %3, 0, %4, 2.5, 0)")
                               .arg(planilla)
                               .arg(QString::fromUtf8(codigo(i)))
                               .arg(20 + diferencia(i))
                               .arg(diferencia(i)),
                           nullptr, ado::adExecuteNoRecords);
        } else {
            ado::Command cmd;
            cmd.setActiveConnection(cn);
            cmd.setCommandText(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, "
                                              "CONTEO2, DIFERENCIA, COSTO, FINALIZADA) VALUES (?, ?, 'UN', 20, ?, 0, ?, 2.5, 0)"));
            std::vector<vb::Value> v(4);
            for (int i = 0; i < Lineas; ++i) {
                v[0] = planilla;
                v[1] = QString::fromUtf8(codigo(i));
                v[2] = 20 + diferencia(i);
                v[3] = diferencia(i);
                cmd.Execute(nullptr, v, ado::adExecuteNoRecords);
            }
        }
        cn.CommitTrans();
        const double s = segundos(t);
        programa += s;
        state.SetIterationTime(s);
        const double c = copiaDeshecha(base.pg(), kCopiaLineas, lineasCopia(++planilla));
        if (c < 0) {
            state.SkipWithError("el COPY falló");
            return;
        }
        cota += c;
    }
    state.counters["lineas_por_segundo"] = double(Lineas) * double(state.iterations()) / programa;
    state.counters["copy_lineas_por_segundo"] = double(Lineas) * double(state.iterations()) / cota;
    state.counters["veces_el_copy"] = programa / cota;
}

// The stock rows the closing writes, in COPY's form.
QByteArray filasDeStockCopia() {
    QByteArray b;
    b.reserve(qsizetype(Lineas) * 200);
    for (int i = 0; i < Lineas; ++i) {
        const double d = diferencia(i);
        if (d == 0)
            continue;
        const QByteArray n = QByteArray::number(d);
        b += "AJP\t000100000001X\t0\t" + QByteArray::number(i + 2) + "\t2026-12-14\t   1\t\\N\t" + codigo(i) +
             "\tArticulo " + QByteArray::number(i) + "\t\\N\t\\N\t\\N\t\\N\tUN\t" + n + '\t' + n + "\tUN\tPROV" +
             QByteArray::number(i % 50) + "\t   1\t0\t0\t2.5\t0\t0\tPLNV\t" + QByteArray::number(NumeroPlanilla) +
             "\t0\t21\t0\t1\t0\t0\t0\t\\N\t0\t\\N\t   1\t   1\t1\t0\t0\t0\t0\n";
    }
    return b;
}

// The closing of the sheet, beside COPY of its stock rows.
void PgCerrarPlanilla(benchmark::State& state) {
    for (auto _ : state) {
        BasePg base(*gServidor);
        if (!base.lista() || !base.abrePrograma()) {
            state.SkipWithError("no se pudo preparar la base");
            return;
        }
        ui::ScriptedPort puerto;
        ui::PortGuard guardia(puerto);
        puerto.answer(ui::Yes).answer(ui::Yes).answer(ui::OK);
        app::gUNegocio = QStringLiteral("   1");
        ctl::FlexGrid grilla;
        counts::Planilla p(grilla);
        p.IdInventario = QString::number(NumeroPlanilla);
        p.IdDeposito = QStringLiteral("1");
        p.Fecha = QStringLiteral("14/12/2026");
        QElapsedTimer t;
        t.start();
        const bool cerrada = counts::CerrarPlanilla(p);
        const double cierre = segundos(t);
        if (!cerrada) {
            state.SkipWithError("el cierre de la planilla falló");
            return;
        }
        const double cota = copiaDeshecha(
            base.pg(),
            "COPY V_MV_STOCK (TC,IDCOMPROBANTE,IDCOMPLEMENTO,SECUENCIA,FECHA,IDDEPOSITO,IDPOSICION,IDARTICULO,"
            "DESCRIPCION,NROLOTE,CONTROLADOPOR,IDORIGEN,NROSERIE,IDUNIDAD,CANTIDAD,CANTIDADUD,IDUNIDADBASE,"
            "CUENTAPROVEEDOR,IDMOTIVOSTOCK,PRECIOVENTA,IMPORTE_S_IVA,COSTO,IMPUESTOS,DTOITEM,TC_ORIGEN,"
            "IDCOMPROBANTE_ORIGEN,ID_ORIGEN,IVARI,IVARNI,EQUIV_UDBASE,IDINSERT,IDCOMPULSA,OFERTA,IDVENDEDOR,IMPORTE_UD,"
            "UD_PR,UNEGOCIO,ARTMONEDA,ARTCOTIZACION,ENCOMODATO,CANT_BL,CANT_KG,CANT_M3) FROM STDIN",
            filasDeStockCopia());
        if (cota < 0) {
            state.SkipWithError("el COPY falló");
            return;
        }
        state.SetIterationTime(cierre);
        state.counters["us_por_linea"] = cierre * 1e6 / Lineas;
        state.counters["copy_ms"] = cota * 1e3;
        state.counters["veces_el_copy"] = cierre / cota;
        std::printf("CerrarPlanilla (PostgreSQL): %d lineas en %.2f s; COPY de sus filas de stock: %.2f s; relacion %.2fx\n",
                    Lineas, cierre, cota, cierre / cota);
    }
}

} // namespace

BENCHMARK(PgAltaDeLineas)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PgCerrarPlanilla)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    banco::sinPantalla();
    QApplication app(argc, argv);
    gServidor = servidor();
    if (!gServidor) {
        std::printf("Sin servidor PostgreSQL (CONTARIOS_PG_HOST, CONTARIOS_PG_PORT, CONTARIOS_PG_USER, "
                    "CONTARIOS_PG_PASSWORD): nada que medir.\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
