// Closing a 100,000-line count sheet on SQLite, the whole command as the
// window runs it (confirmations answered, the other-sheets check, the "AJP"
// number, one posting per line, the sheet marked closed, one transaction),
// next to the bound of the same 100,000 V_MV_STOCK rows written by plain
// prepared INSERTs in one transaction on the same engine. Prints both and
// their ratio; the data set is made here.
#include "banco_base.h"
#include "app/globals.h"
#include "counts/cierre.h"
#include "db/dbdll.h"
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

constexpr int LineasPlanilla = 100000;
constexpr int NumeroPlanilla = 500;

QString articuloCierre(int i) { return QStringLiteral("%1").arg(i + 1, 25, 10, QLatin1Char(' ')); }
double diferenciaCierre(int i) { return i % 10 == 0 ? 0 : (i % 2 ? -(i % 9 + 1) : i % 9 + 1); }

// A suite database with the adjustment's number book and motive, one
// article per line and the sheet, opened as the program's main database.
class BaseDeCierre {
public:
    BaseDeCierre() {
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
        q.exec(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA, LETRAS, A_SUC_DEFAULT, X_SUC_DEFAULT, "
                              "X_ULTIMO_NRO, X_NRO_DESDE, X_NRO_HASTA) VALUES ('AJP', 1, 'STOCK', 'X', 1, 1, 1, 1, 99999999)"));
        q.exec(QStringLiteral("INSERT INTO V_TA_MOTIVOSTOCK (IDMOTIVOSTOCK, DESCRIPCION) VALUES ('   1', 'Ajuste')"));
        q.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'PIVA', '21')"));
        q.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'MotivoStockDefault', '1')"));
        q.exec(QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, OBSERVACIONES, FINALIZADA, "
                              "CONSOLIDADO, AJUSTESTOCK) VALUES (%1, '2026-12-14', '   1', '', 0, 0, '')")
                   .arg(NumeroPlanilla));
        qdb.transaction();
        QSqlQuery a(qdb);
        a.prepare(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CUENTAPROVEEDOR, COSTO, IDUNIDAD) "
                                 "VALUES (?, ?, ?, ?, 'UN')"));
        QSqlQuery l(qdb);
        l.prepare(QStringLiteral("INSERT INTO PL_CONTARIOS (IDINVENTARIO, IDARTICULO, IDUNIDAD, STOCK, CONTEO1, CONTEO2, "
                                 "DIFERENCIA, COSTO, FINALIZADA) VALUES (?, ?, 'UN', 20, ?, 0, ?, ?, 0)"));
        for (int i = 0; i < LineasPlanilla; ++i) {
            a.addBindValue(articuloCierre(i));
            a.addBindValue(QStringLiteral("Articulo %1").arg(i));
            a.addBindValue(QStringLiteral("PROV%1").arg(i % 50));
            a.addBindValue(1.5 + i % 7);
            a.exec();
            l.addBindValue(NumeroPlanilla);
            l.addBindValue(articuloCierre(i));
            l.addBindValue(20 + diferenciaCierre(i));
            l.addBindValue(diferenciaCierre(i));
            l.addBindValue(2.5);
            l.exec();
        }
        qdb.commit();
        a = QSqlQuery();
        l = QSqlQuery();
        q = QSqlQuery();
        qdb = QSqlDatabase();
        cn.Close();
    }
    ~BaseDeCierre() {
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
    QString nombre_ = QStringLiteral("cierre");
};

// The bound: the stock rows of the lines with a difference, by one prepared
// INSERT in one transaction.
double insercionPlanaCierre() {
    BaseDeCierre base;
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
    for (int i = 0; i < LineasPlanilla; ++i) {
        const double cantidad = diferenciaCierre(i);
        if (cantidad == 0)
            continue;
        const QVariantList valores{
            QStringLiteral("AJP"), QStringLiteral("000100000001X"), 0, i + 2, QStringLiteral("2026-12-14"),
            QStringLiteral("   1"), QString(), articuloCierre(i), QStringLiteral("Articulo %1").arg(i), nulo, QString(),
            nulo, nulo, QStringLiteral("UN"), cantidad, cantidad, QStringLiteral("UN"),
            QStringLiteral("PROV%1").arg(i % 50), QStringLiteral("   1"), 0, 0, 2.5, 0, 0, QStringLiteral("PLNV"),
            QString::number(NumeroPlanilla), 0, 21, 0, 1, 0, 0, 0, QString(), 0, QString(), QStringLiteral("   1"),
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

double cierreCompleto(int& filas) {
    BaseDeCierre base;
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
    QElapsedTimer t;
    t.start();
    const bool cerrada = counts::CerrarPlanilla(p);
    const double segundos = double(t.nsecsElapsed()) / 1e9;
    ado::Recordset rs = db::gBaseDatos().gCnn.Execute(QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'AJP'"));
    filas = int(rs.Fields(0L).Value().toDouble());
    rs.Close();
    return cerrada ? segundos : -1;
}

void CerrarPlanilla100k(benchmark::State& state) {
    for (auto _ : state) {
        const double plano = insercionPlanaCierre();
        int filas = 0;
        const double cierre = cierreCompleto(filas);
        if (cierre < 0) {
            state.SkipWithError("el cierre de la planilla falló");
            return;
        }
        state.SetIterationTime(cierre);
        state.counters["filas_de_stock"] = filas;
        state.counters["veces_el_insert_plano"] = cierre / plano;
        std::printf("CerrarPlanilla: %d lineas (%d filas de stock) en %.2f s; INSERT plano de las mismas filas: %.2f s; "
                    "relacion %.2fx\n",
                    LineasPlanilla, filas, cierre, plano, cierre / plano);
    }
}
BENCHMARK(CerrarPlanilla100k)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
