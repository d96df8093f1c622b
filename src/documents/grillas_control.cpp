// Counts of the document grids against the printed form's line limit, and
// the checks for codes already on another line.
#include "documents/clscmncptes.h"

#include "db/dbdll.h"
#include "db/quoting.h"
#include "platform/ado/recordset.h"
#include "platform/companion/globales.h"
#include "platform/companion/utiles.h"
#include "platform/controls/flexgrid.h"
#include "platform/core/steps.h"
#include "platform/vb/convert.h"

namespace documents {

namespace {

// A row counts as a line only when column 0 holds something other than blanks; what its other
// columns hold makes no difference.
bool lineaUsada(const ctl::FlexGrid& g, int fila) { return !g.TextMatrix(fila, 0).trimmed().isEmpty(); }

// Counting starts at row 1 because row 0 carries the captions. A null grid counts as 0 lines, so a
// caller without one of the grids can pass nullptr.
int lineasUsadas(const ctl::FlexGrid* g) {
    if (!g)
        return 0;
    int n = 0;
    for (int fila = 1; fila < g->Rows(); ++fila)
        if (lineaUsada(*g, fila))
            ++n;
    return n;
}

bool mismoCodigo(const ctl::FlexGrid& g, int fila, const QString& codigo) {
    return g.TextMatrix(fila, 0).trimmed().compare(codigo.trimmed(), Qt::CaseInsensitive) == 0;
}

// Returns the first match below the caption row. filaEncontrada is written only when the answer is
// true, so on false it keeps the caller's earlier value. filaIgnorar lets a line be checked
// without matching itself. An empty code matches the first blank row, since both sides are trimmed
// to nothing.
bool repetido(const ctl::FlexGrid& g, const QString& codigo, qint32 filaIgnorar, qint32& filaEncontrada) {
    for (int fila = 1; fila < g.Rows(); ++fila) {
        if (fila != filaIgnorar && mismoCodigo(g, fila, codigo)) {
            filaEncontrada = fila;
            return true;
        }
    }
    return false;
}

// The returned handler outlives this call and keeps only the pointer, so rutina must stay valid as
// long as the handler does; the callers pass string literals.
core::ErrorAnswer dialogo(const char* rutina) {
    return [rutina](const core::VbError& e) {
        return db::gBaseDatos().TratamientoErrores(e, 18, QString::fromLatin1(rutina));
    };
}

} // namespace

// The caller reads just the first row, so ORDER BY ID decides which limit applies when a type and
// letter have several.
QString sqlCantidadLineas(const QString& TC, const QString& Letra) {
    return QStringLiteral("SELECT CANTLINEAS FROM TA_CONFIG_IMP_CPTE WHERE TC=") + db::quoteText(TC) +
           QStringLiteral(" AND LETRA=") + db::quoteText(Letra) + QStringLiteral(" ORDER BY ID");
}

// True means the lines fit. The limit and the used count come back through CantLineas and
// CantLineasUsadas, but CantLineasUsadas is written only when a counting step really runs.
bool ClsCmnCptes::ValidaCantidadLineasCpte(const QString& TC, const QString& Letra, const ctl::FlexGrid* MSFlexGrid1,
                                           const ctl::FlexGrid* MSFlexGrid2, const ctl::FlexGrid* MSFlexGrid3,
                                           int& CantLineas, int& CantLineasUsadas, qint32 Agragarle,
                                           int LineasAnteriores) const {
    if (esElectronica_) {
        CantLineas = 0;
        return true;
    }
    // The steps are separate lambdas, so a return leaves just that step; terminado is what tells
    // the counting step to do nothing. resultado starts false, so a failure before it is set
    // answers "does not fit".
    bool resultado = false;
    bool terminado = false;
    ado::Recordset rs;
    db::DB_Dll& base = db::gBaseDatos();
    core::runSteps(
        {
            [&] {
                // With -1 the table is not read and the CantLineas passed in serves as the limit,
                // so the caller must have filled it.
                if (LineasAnteriores == -1)
                    return;
                QString sql = sqlCantidadLineas(TC, Letra);
                base.AbrirRecordset(sql, rs);
                // A recordset that did not open is turned into an error here, so that it reaches
                // the dialog instead of being read as "no limit".
                if (rs.State() != ado::adStateOpen)
                    throw core::VbError(3704, QStringLiteral("No se pudo leer el límite de líneas del comprobante"));
                if (!rs.Eof())
                    CantLineas = vb::CInt(vexalon2::gUtiles()
                                              .TextoANumero(vexalon2::gUtiles()
                                                                .ValorCampo(rs.Fields(QStringLiteral("CantLineas")).Value())
                                                                .text())
                                              .toDouble());
                else
                    CantLineas = 0;
                base.CierraRecordset(rs);
            },
            [&] {
                // A limit of 0, which is also the result when no row exists, means unlimited: the
                // answer is true and nothing is counted.
                if (CantLineas == 0) {
                    resultado = terminado = true;
                }
            },
            [&] {
                if (terminado)
                    return;
                const int usadas = lineasUsadas(MSFlexGrid1) + lineasUsadas(MSFlexGrid2) + lineasUsadas(MSFlexGrid3);
                if (usadas > 32767)
                    throw core::VbError(6, QStringLiteral("Desbordamiento"));
                CantLineasUsadas = usadas;
                // With a limit of 20 and 18 lines used, adding 2 gives 20 <= 20 and fits, while
                // adding 3 does not. The sum is made in 64 bits so that a large Agragarle cannot
                // overflow it.
                resultado = qint64(CantLineasUsadas) + Agragarle <= CantLineas;
            },
        },
        dialogo("ValidaCantidadLineasCpte"));
    // When a step fails between opening and closing, the recordset is still open here and has to
    // be closed before leaving.
    if (rs.State() == ado::adStateOpen)
        base.CierraRecordset(rs);
    return resultado;
}

qint32 ClsCmnCptes::CuentaItems(const ctl::FlexGrid* MSFlexGrid1, const ctl::FlexGrid* MSFlexGrid2,
                                const ctl::FlexGrid* MSFlexGrid3, qint32& CantTareas, qint32& CantArticulos,
                                qint32& CantOtrosConceptos, double& TotUnidades) const {
    qint32 resultado = 0;
    core::runSteps(
        {
            [&] {
                // The later steps add to CantArticulos and TotUnidades, so values left from an
                // earlier call must be cleared first.
                CantTareas = CantArticulos = CantOtrosConceptos = 0;
                TotUnidades = 0;
            },
            [&] { CantTareas = lineasUsadas(MSFlexGrid1); },
            [&] {
                if (!MSFlexGrid2)
                    return;
                const vexalon2::Utiles& u = vexalon2::gUtiles();
                for (int fila = 1; fila < MSFlexGrid2->Rows(); ++fila) {
                    if (!lineaUsada(*MSFlexGrid2, fila))
                        continue;
                    ++CantArticulos;
                    // The sum is held to four decimals at every step, as the
                    // quantities are.
                    vb::Currency suma = vb::Currency::fromDouble(TotUnidades);
                    suma += u.TextoANumero(MSFlexGrid2->TextMatrix(fila, 8).trimmed());
                    TotUnidades = suma.toDouble();
                }
            },
            [&] { CantOtrosConceptos = lineasUsadas(MSFlexGrid3); },
            [&] { resultado = CantTareas + CantArticulos + CantOtrosConceptos; },
        },
        dialogo("CuentaItems&"));
    return resultado;
}

bool ClsCmnCptes::ExisteEnGrid(const ctl::FlexGrid& MsFlexGrid, const QString& idArt) const {
    // 32768 rows still pass because the last row index is then 32767, the top of a 16-bit integer.
    // The error goes straight to the caller, as no step runner is used here.
    if (MsFlexGrid.Rows() > 32768)
        throw core::VbError(6, QStringLiteral("Desbordamiento"));
    // The caption row is compared too.
    for (int fila = 0; fila < MsFlexGrid.Rows(); ++fila)
        if (mismoCodigo(MsFlexGrid, fila, idArt))
            return true;
    return false;
}

bool ClsCmnCptes::TareaRepetida(const ctl::FlexGrid& MSFlexGrid1, const QString& Tarea, qint32 FilaIgnorar,
                                qint32& FilaEncontrada) const {
    return repetido(MSFlexGrid1, Tarea, FilaIgnorar, FilaEncontrada);
}

bool ClsCmnCptes::ArticuloRepetido(const ctl::FlexGrid& MSFlexGrid2, const QString& Articulo, qint32 FilaIgnorar,
                                   qint32& FilaEncontrada) const {
    return repetido(MSFlexGrid2, Articulo, FilaIgnorar, FilaEncontrada);
}

bool ClsCmnCptes::OtrosConceptosRepetidos(const ctl::FlexGrid& MSFlexGrid3, const QString& OtroConcepto,
                                          qint32 FilaIgnorar, qint32& FilaEncontrada) const {
    return repetido(MSFlexGrid3, OtroConcepto, FilaIgnorar, FilaEncontrada);
}

bool ClsCmnCptes::NumeroEsFraccion(const vb::Value& Numero) const {
    const double d = vexalon2::gUtiles().TextoADoble(Numero.text());
    const int i = vb::CInt(d);   // outside 16 bits: overflow to the caller
    // For 3 the difference is 0 and the answer is false; for 2.5 it is true whichever way the
    // conversion rounds.
    return d - i != 0;
}

} // namespace documents
