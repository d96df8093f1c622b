// Closing a large count sheet: 100,000 adjustment lines posted through
// ActualizaStock on SQLite inside one transaction, next to the bound of the
// same 100,000 V_MV_STOCK rows written by one prepared INSERT with bound
// values on the same database. Prints lines per second of both and their
// ratio; the data set is made here.
#include "banco_base.h"
#include "app/globals.h"
#include "app/settings.h"
#include "db/dbdll.h"
#include "documents/clscmncptes.h"
#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "platform/companion/globales.h"
#include "platform/controls/flexgrid.h"
#include "platform/ui/scriptedport.h"
#include "schema/schema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int Lineas = 100000;

QString codigoArticulo(int i) { return QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')); }

// A suite database with the adjustment type, a motive and one article per
// line, opened as the program's main database object.
class BaseDePosteo {
public:
    BaseDePosteo() {
        qputenv("CONTARIOS_DATA_DIR", dir_.filePath(QStringLiteral("datos")).toLocal8Bit());
        qputenv("CONTARIOS_CONFIG_DIR", dir_.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("TEMP", dir_.path().toLocal8Bit());
        qputenv("TMP", dir_.path().toLocal8Bit());
        banco::creaBase(dir_.filePath(QStringLiteral("datos")), nombre_);
        ado::Connection cn;
        cn.Open(texto());
        QSqlDatabase qdb = cn.database();
        schema::create(qdb, sql::Engine::SQLite);
        QSqlQuery q(qdb);
        q.exec(QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, ADMINISTRADOR) VALUES ('%1', 'VEXA', 1)").arg(nombre_));
        q.exec(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA) VALUES ('AJP', 1, 'STOCK')"));
        q.exec(QStringLiteral("INSERT INTO V_TA_MOTIVOSTOCK (IDMOTIVOSTOCK, DESCRIPCION) VALUES ('   1', 'Ajuste')"));
        q.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'PIVA', '21')"));
        qdb.transaction();
        QSqlQuery a(qdb);
        a.prepare(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CUENTAPROVEEDOR, COSTO, IDUNIDAD) "
                                 "VALUES (?, ?, ?, ?, 'UN')"));
        for (int i = 0; i < Lineas; ++i) {
            a.addBindValue(codigoArticulo(i));
            a.addBindValue(QStringLiteral("Articulo %1").arg(i));
            a.addBindValue(QStringLiteral("PROV%1").arg(i % 50));
            a.addBindValue(1.5 + i % 7);
            a.exec();
        }
        qdb.commit();
        qdb = QSqlDatabase();
        cn.Close();
    }
    ~BaseDePosteo() {
        db::releaseBaseDatos();
        vexalon2::releaseGlobals();
    }
    QString texto() const {
        return banco::textoConexion(nombre_);
    }
    bool abre() {
        return banco::abreBaseDatos(nombre_, true);
    }

private:
    QTemporaryDir dir_;
    QString nombre_ = QStringLiteral("posteo");
};

void lineaDeAjuste(ctl::FlexGrid& g, int i) {
    g.setTextMatrix(1, 0, codigoArticulo(i));
    g.setTextMatrix(1, 1, QStringLiteral("Articulo %1").arg(i));
    g.setTextMatrix(1, 5, QStringLiteral("UN"));
    g.setTextMatrix(1, 8, QString::number(i % 2 ? -(i % 9 + 1) : i % 9 + 1));
    g.setTextMatrix(1, 41, QStringLiteral("2.5"));
    for (int c : {10, 11, 77, 79})
        g.setTextMatrix(1, c, QString());
}

// The raw bound: the rows the posting writes, by one prepared statement.
double insercionDirecta() {
    BaseDePosteo base;
    ado::Connection cn;
    cn.Open(base.texto());
    QSqlDatabase qdb = cn.database();
    QElapsedTimer t;
    t.start();
    qdb.transaction();
    QSqlQuery q(qdb);
    q.prepare(QStringLiteral(
        "INSERT INTO V_MV_STOCK(TC,IDCOMPROBANTE,IDCOMPLEMENTO,SECUENCIA,FECHA,IDDEPOSITO,IDPOSICION,IDARTICULO,"
        "DESCRIPCION,NROLOTE,CONTROLADOPOR,IDORIGEN,NROSERIE,IDUNIDAD,CANTIDAD,CANTIDADUD,IDUNIDADBASE,CUENTAPROVEEDOR,"
        "IDMOTIVOSTOCK,PRECIOVENTA,IMPORTE_S_IVA,COSTO,IMPUESTOS,DTOITEM,TC_ORIGEN,IDCOMPROBANTE_ORIGEN,ID_ORIGEN,IVARI,"
        "IVARNI,EQUIV_UDBASE,IDINSERT,IDCOMPULSA,OFERTA,IDVENDEDOR,IMPORTE_UD,UD_PR,UNEGOCIO,ARTMONEDA,ARTCOTIZACION,"
        "ENCOMODATO,CANT_BL,CANT_KG,CANT_M3) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
        "?,?,?,?,?,?,?,?)"));
    const QVariant nulo;
    for (int i = 0; i < Lineas; ++i) {
        const double cantidad = i % 2 ? -(i % 9 + 1) : i % 9 + 1;
        const QVariantList valores{
            QStringLiteral("AJP"), QStringLiteral("000100000001X"), 0, i + 1, QStringLiteral("2026-12-14"),
            QStringLiteral("   1"), QString(), codigoArticulo(i), QStringLiteral("Articulo %1").arg(i), nulo, QString(),
            nulo, nulo, QStringLiteral("UN"), cantidad, cantidad, QStringLiteral("UN"),
            QStringLiteral("PROV%1").arg(i % 50), QStringLiteral("   1"), 0, 0, 2.5, 0, 0, QStringLiteral("PLNV"),
            QStringLiteral("15"), 0, 21, 0, 1, 0, 0, 0, QString(), 0, QString(), QStringLiteral("   1"),
            QStringLiteral("   1"), 1, 0, 0, 0, 0};
        for (const QVariant& v : valores)
            q.addBindValue(v);
        q.exec();
    }
    qdb.commit();
    const double segundos = double(t.nsecsElapsed()) / 1e9;
    q = QSqlQuery();
    qdb = QSqlDatabase();
    cn.Close();
    return segundos;
}

double posteo() {
    BaseDePosteo base;
    if (!base.abre())
        return -1;
    ui::ScriptedPort puerto;
    ui::PortGuard guardia(puerto);
    app::gUNegocio = QStringLiteral("   1");
    documents::ClsCmnCptes doc;
    ctl::FlexGrid g;
    g.setRows(2);
    g.setCols(120);
    db::DB_Dll& d = db::gBaseDatos();
    QElapsedTimer t;
    t.start();
    d.gCnn.BeginTrans();
    bool hayError = false;
    for (int i = 0; i < Lineas && !hayError; ++i) {
        lineaDeAjuste(g, i);
        doc.ActualizaStockAjuste(g, QStringLiteral("000100000001X"), QStringLiteral("2026-12-14"), QStringLiteral("1"),
                                 QString(), QStringLiteral("15"), float(i), hayError);
    }
    if (hayError)
        d.gCnn.RollbackTrans();
    else
        d.gCnn.CommitTrans();
    const double segundos = double(t.nsecsElapsed()) / 1e9;
    return hayError ? -1 : segundos;
}

void CierreDePlanilla100k(benchmark::State& state) {
    for (auto _ : state) {
        const double directa = insercionDirecta();
        const double posteado = posteo();
        if (posteado < 0) {
            state.SkipWithError("la grabación de stock falló");
            return;
        }
        state.SetIterationTime(posteado);
        state.counters["lineas_por_segundo"] = double(Lineas) / posteado;
        state.counters["insert_directo_lineas_por_segundo"] = double(Lineas) / directa;
        state.counters["veces_el_insert_directo"] = posteado / directa;
        std::printf("ActualizaStock: %d lineas en %.2f s (%.0f lineas/s); INSERT preparado: %.2f s (%.0f lineas/s); "
                    "relacion %.2fx\n",
                    Lineas, posteado, double(Lineas) / posteado, directa, double(Lineas) / directa, posteado / directa);
    }
}
BENCHMARK(CierreDePlanilla100k)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
