// Closing a large count sheet: 100,000 adjustment lines posted through
// ActualizaStock on SQLite inside one transaction, next to the bound of the
// same 100,000 V_MV_STOCK rows written by one prepared INSERT with bound
// values on the same database. Prints lines per second of both and their
// ratio; the data set is made here.
#include "banco_programa.h"
#include "app/globals.h"
#include "app/settings.h"
#include "db/dbdll.h"
#include "documents/clscmncptes.h"
#include "documents/posting.h"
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

namespace {

// CONTARIOS_BENCH_LINEAS sets another size.
const int Lineas = banco::lineas(100000);

// Pads the index to six digits, so 7 gives ART000007. Seeding, grid lines and the direct INSERT
// all build their codes here, which keeps them pointing at the same articles.
QString codigoArticulo(int i) { return QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')); }

// A suite database with the adjustment type, a motive and one article per
// line, opened as the program's main database object.
class BaseDePosteo : public banco::BaseTemporal {
public:
    // The seeding callback runs the fixed rows first and returns false if they fail, so the
    // articles are not seeded after an error.
    BaseDePosteo() : BaseTemporal(QStringLiteral("posteo")) {
        lista_ = banco::creaBaseSembrada(dir_.filePath(QStringLiteral("datos")), nombre_, [this](QSqlDatabase& qdb) {
            if (!banco::ejecutaTextos(
                    qdb,
                    {QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, ADMINISTRADOR) VALUES ('%1', 'VEXA', 1)")
                         .arg(nombre_),
                     QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, SISTEMA) VALUES ('AJP', 1, 'STOCK')"),
                     QStringLiteral("INSERT INTO V_TA_MOTIVOSTOCK (IDMOTIVOSTOCK, DESCRIPCION) VALUES ('   1', 'Ajuste')"),
                     QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'PIVA', '21')")}))
                return false;
            return banco::siembraArticulosPosteo(qdb, Lineas, codigoArticulo);
        });
    }
};

// Overwrites row 1 on every call, so one grid row serves the whole run and the grid does not grow
// with the number of lines.
void lineaDeAjuste(ctl::FlexGrid& g, int i) {
    using namespace documents::colstk;
    g.setTextMatrix(1, Articulo, codigoArticulo(i));
    g.setTextMatrix(1, Descripcion, QStringLiteral("Articulo %1").arg(i));
    g.setTextMatrix(1, Unidad, QStringLiteral("UN"));
    // Odd indexes are negative and sizes cycle from 1 to 9: i = 0 gives 1, i = 1 gives -2, i = 8
    // gives 9 and i = 9 gives -1. insercionDirecta repeats this formula, so change both together.
    g.setTextMatrix(1, Cantidad, QString::number(i % 2 ? -(i % 9 + 1) : i % 9 + 1));
    g.setTextMatrix(1, Costo, QStringLiteral("2.5"));
    // Blanks these cells so that nothing left in them from the previous line carries over into the
    // next posting.
    for (int c : {Coeficiente, UnidadEquiv, CantidadBase, BaseConfirmada})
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
    bool bien = true;
    {
        // The inner block destroys the statement object before the commit and before the
        // connection is closed.
        banco::InsertStockPlano fila(qdb);
        for (int i = 0; i < Lineas && bien; ++i)
            bien = fila.inserta(i + 1, codigoArticulo(i), i, i % 2 ? -(i % 9 + 1) : i % 9 + 1, QStringLiteral("15"));
    }
    qdb.commit();
    // Read after the commit, so its cost counts; creating and seeding the database came before the
    // timer started.
    const double segundos = double(t.nsecsElapsed()) / 1e9;
    // Releases this copy of the Qt handle before closing, since Qt regards a connection as in use
    // while copies remain.
    qdb = QSqlDatabase();
    cn.Close();
    return bien ? segundos : -1;
}

double posteo() {
    BaseDePosteo base;
    if (!base.abre())
        return -1;
    ui::ScriptedPort puerto;
    // Declared after the port it refers to, so it is destroyed first.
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
    // ActualizaStockAjuste reports failure through this flag, which ends the loop and selects
    // rollback over commit.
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
    // Covers filling the grid row as well as posting it, plus the final commit.
    const double segundos = double(t.nsecsElapsed()) / 1e9;
    return hayError ? -1 : segundos;
}

void CierreDePlanilla100k(benchmark::State& state) {
    for (auto _ : state) {
        const double directa = insercionDirecta();
        const double posteado = posteo();
        // Negative times mark failure and must be caught before the divisions below.
        if (directa < 0) {
            state.SkipWithError("el INSERT directo falló");
            return;
        }
        if (posteado < 0) {
            state.SkipWithError("la grabación de stock falló");
            return;
        }
        state.SetIterationTime(posteado);
        state.counters["lineas_por_segundo"] = double(Lineas) / posteado;
        state.counters["insert_directo_lineas_por_segundo"] = double(Lineas) / directa;
        // A ratio of times, not of speeds: 6 s posted against 2 s direct gives 3.
        state.counters["veces_el_insert_directo"] = posteado / directa;
        std::printf("ActualizaStock: %d lineas en %.2f s (%.0f lineas/s); INSERT preparado: %.2f s (%.0f lineas/s); "
                    "relacion %.2fx\n",
                    Lineas, posteado, double(Lineas) / posteado, directa, double(Lineas) / directa, posteado / directa);
    }
}
// Manual time makes the benchmark report only the seconds passed to SetIterationTime, leaving out
// seeding and the direct INSERT.
BENCHMARK(CierreDePlanilla100k)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) { return banco::ejecutaBancos(argc, argv); }
