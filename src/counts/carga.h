#pragma once
// Loading the depot's articles into a sheet ("Cargar >>>") and composing the
// extra load filter ("[F6] Filtros"). The window calls these from its
// buttons; everything else (lock, header save, the set-based insert of the
// articles the sheet lacks, stock by range, grid reload, messages, progress
// and cancel) happens here, testable without a display.
//
// The articles are added in one transaction: the candidates are read once,
// their stock (when a range is given) comes from one grouped query of the
// depot, and the new lines are written in multi-row inserts with bound
// values. A cancel or a refused statement rolls every new line back.
#include "counts/planilla.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace counts {

// "Cargar >>>". Returns true when the sheet was loaded (or, without any
// filter, only locked, saved and reloaded); false when it stopped (the user
// has been told why: another holder of the lock, a refused statement, a
// filter that cannot be built, a cancel). A stop leaves nothing half written.
bool CargarArticulos(Planilla& p);

// "[F6] Filtros": shows the load filters window and parks what it built in
// `OtrosFiltros` (a line break after each " and "); empty when the user
// chose nothing or cancelled.
void FiltrosCarga(Planilla& p);

// ---- The extra filter ------------------------------------------------------------

// What a load may do with the text of `OtrosFiltros`: the fragment to put in
// front of the depot condition, or why it was refused. The filters window's
// own conditions (a code list on the family, brand, supplier, rubro or
// article, the loan condition) pass for everyone; a list on another column
// only for an administrator and only when it is one plain list of values.
// Anything else is refused: the load stops, it never widens to the whole
// depot.
struct FiltroCarga {
    QString fragmento;   // " where ... " (empty: no extra filter)
    QString error;       // non-empty: refused, the message to show
};
FiltroCarga validaFiltroCarga(const QString& texto, bool esAdministrador);

inline constexpr char kFiltroSoloAdministrador[] =
    "Sólo un administrador puede cargar con un filtro que no armó la ventana de filtros.";
inline constexpr char kFiltroInvalido[] =
    "El filtro adicional no es válido: vuelva a armarlo con [F6] Filtros.";

// ---- Statements --------------------------------------------------------------------

// The depot's candidate articles: one record per article, unit and depot
// of its valid stock movements (the depot's own, or none), one record for
// an article without movements, suspended articles left out, the extra
// filter applied to the article master.
QString sqlCandidatosCarga(const QString& fragmento, const QString& deposito);
// On SQLite, for the whole depot (no extra filter), the same rows come from
// the master and the stock movements read side by side in the code's
// order, a stretch of articles at a time (the articles after a code, then
// the valid movements from the stretch's first code, or after the last
// stretch's last one with `desdeClave`, each with its depot as stored; the
// reader stops past the stretch): no join and no grouping over the whole
// depot. An article whose units can only be told apart by the server's
// grouping is read with the candidate query itself.
QString sqlTramoArticulosCarga(bool desdeClave, int filas);
QString sqlTramoMovimientosCarga(bool desdeClave);

// One candidate: the article as the master stores it, the unit, the cost
// as the load stores it (to four decimals).
struct CandidatoCarga {
    QString articulo;
    QString unidad;
    double costo = 0;
};
inline constexpr int kArticulosPorTramo = 2000;
// On SQLite, a master of at least twice this many articles is read in parts
// of the codes, each on a connection of its own at the same time (reading
// the candidates costs about half what writing the lines does).
inline constexpr long kArticulosPorLector = 25000;
// The candidates in the load's order: on SQLite, without a filter, read by
// stretches of `articulosPorTramo` articles, in parts of at least
// `articulosPorLector` articles; otherwise with the candidate query.
std::vector<CandidatoCarga> candidatosCarga(ado::Connection& cn, const QString& fragmento, const QString& deposito,
                                            int articulosPorTramo = kArticulosPorTramo,
                                            long articulosPorLector = kArticulosPorLector);
// The article codes already on the sheet.
QString sqlArticulosDePlanilla(qint64 planilla);
// The depot's stock of every article: now (per unit; over all depots when
// the depot is blank; in units from the units/kg balance when `unidadesKg`),
// and at the end of a day (movements before the next day, per unit too,
// but in the units/kg mode).
QString sqlStockActualDeposito(const QString& deposito4, bool todosLosDepositos, bool unidadesKg);
QString sqlStockDepositoAlDia(const QString& deposito4, const QDate& fecha, bool unidadesKg);
// The articles whose supplier shares its stock with the group company.
QString sqlArticulosCompartidos();
// One insert of `filas` new lines of the sheet, five bound values each
// (article, unit, stock, difference, cost; the counts are 0).
QString sqlAltaLineasCarga(qint64 planilla, int filas);

// ---- Messages ----------------------------------------------------------------------

inline constexpr char kTituloCarga[] = "Aviso al Operador";
inline constexpr char kNadaAgregado[] =
    "No se han agregado Items, Posiblemente los Artículos ya existían en la planilla, en el proceso el sistema "
    "solamente agrega Artículos que no existen en la planilla!";
inline constexpr char kSinArticulos[] = "No existen Items, con los criterios seleccionados";
inline constexpr char kCargaCancelada[] = "Proceso cancelado: no se agregó ningún artículo a la planilla.";
inline constexpr char kPlanillaCerrada[] =
    "La planilla ya fue cerrada o consolidada: no se pueden agregar artículos.";
QString mensajeAgregados(long cantidad);   // "Se agregaron satisfactoriamente N Items"

} // namespace counts
