#pragma once
// The count-sheet reports: "Pl_Contario" (lines with stock, counts and
// differences), "Pl_ContCiego" (the blind sheet: no stock, no difference)
// and "Pl_ContarioVal" (lines valued at their cost, over one or more
// sheets). Their definitions live here and are registered with the
// companion library's report engine on first use; the commands build what
// they hand to the engine (selection, formulas) as pure functions.
#include <QString>
#include <QStringList>

#include <memory>

namespace vexalon2 {
class ReportDefinition;
}

namespace counts {

inline constexpr char kReporteSaldos[] = "Pl_Contario";
inline constexpr char kReporteCiego[] = "Pl_ContCiego";
inline constexpr char kReporteValorizado[] = "Pl_ContarioVal";

// The lookup statement of the valued report: every sheet that is open,
// being closed, closed or a consolidation sheet, newest first (sheets merged
// into a consolidation sheet are left out).
QString sqlPlanillasValorizables();

// "{pl_contarios.IDINVENTARIO} = 7 or {pl_contarios.IDINVENTARIO} = 9";
// every number is trimmed, blank ones are skipped. Empty for no sheet.
QString formulaSeleccionPlanillas(const QStringList& planillas);
// "Planillas: 7-9-12"; empty for no sheet.
QString listaPlanillas(const QStringList& planillas);
// "NombreEmpresa = '<nombre>'".
QString formulaEmpresa(const QString& nombreEmpresa);
// "Parametros = '<lista>'".
QString formulaParametros(const QString& lista);

// A sheet number as the reports take it: the typed text without blanks,
// which must be a whole number. Empty when it is not one.
QString numeroPlanillaTecleado(const QString& tecleado);

// The three definitions, for the engine (and for tests that lay them out).
std::shared_ptr<vexalon2::ReportDefinition> definicionReporte(const QString& nombre);
// Registers the three with the engine; harmless when done before.
void registraInformesPlanilla();

// The commands. Each sets the engine's options, calls it with the firm's
// name (setting "NOMBRE") and the reports' connection text, and tells the
// user in a message box when the report cannot be made. They return the
// PDF's path, or an empty text when nothing was made.
//
// "Reporte con saldos" / "Reporte Ciego" for the sheet whose number is
// `nroPlanilla` as typed; a number that is not a whole number is refused
// with a message and no report.
QString ReporteConSaldos(const QString& nroPlanilla);
QString ReporteCiego(const QString& nroPlanilla);
// "Reporte Valorizado" over the sheets given (as the lookup returned them).
// No sheet still makes the report, empty, as the engine gives it.
QString ReporteValorizado(const QStringList& planillas);
// The lookup of sheets with check boxes; the ticked numbers in the order
// returned, none when cancelled.
QStringList EligePlanillasValorizado();

} // namespace counts
