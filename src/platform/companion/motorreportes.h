#pragma once
// The report engine: lays out a named report (see reportes.h), writes it as
// a PDF in the data folder's "Reportes" folder and shows it.
#include <QString>
#include <QStringList>

#include <functional>

namespace vexalon2 {

struct ReporteCompuesto;

// Shows a report just made (its pages and the PDF written); the program
// installs its report window here.
using VisorReportes = std::function<void(const ReporteCompuesto& reporte, const QString& rutaPdf)>;

class MotorReportes {
public:
    // Options of the next report, set by callers before MuestraReporte:
    //   OpcionVisor1 != 0: show the report when made, in the installed
    //     report window, or else the PDF in the desktop's viewer;
    //   OpcionVisor2: handed to the report's definition, no effect on the
    //     standard layout;
    //   OpcionVisor3 != 0: also send the report to the default printer.
    qint32 OpcionVisor1 = -1;
    qint32 OpcionVisor2 = -1;
    qint32 OpcionVisor3 = 0;
    // Set by callers after a report; kept, with no effect on PDF output.
    qint32 AjusteFinal = 0;

    // The folder of the program's report files, given at start-up. Reports
    // are definitions in code; the folder is kept for callers that ask.
    void CarpetaReportes(const QString& carpeta) { carpeta_ = carpeta; }
    QString CarpetaReportes() const { return carpeta_; }

    // Makes the report `reporte` (a registered definition, name compared
    // without case) with the record selection `formulaSeleccion`
    // ("{tabla.campo} = 7 or …"), reading through `conexion` (the ODBC text,
    // "DSN=…; UID=…; PWD=…", handed to the query runner only: it is never
    // printed or logged), and the formula assignments `formulas`
    // ("NombreEmpresa = 'ACME'"; empty entries are skipped).
    // `subreportes` and `textos` are handed to the definition.
    // Returns the path of the PDF. Raises core::VbError: 53 unknown report,
    // 5 bad selection or formula, the query runner's errors, 75 when the file
    // cannot be written.
    QString MuestraReporte(const QString& reporte, const QStringList& subreportes, const QString& formulaSeleccion,
                           const QString& conexion, const QStringList& formulas = {},
                           const QStringList& textos = {});

    // The report window for OpcionVisor1; an empty function removes it.
    static void setVisorReportes(VisorReportes visor);

    // In test mode no viewer opens and nothing is printed.
    static void setModoPrueba(bool prueba);
    static bool modoPrueba();

    // Where the PDFs go: the data folder's "Reportes".
    static QString carpetaSalida();
    // A path there for a new file named `base` (a number added when a file
    // of that name is there already) with `extension` (without the dot).
    static QString rutaLibre(const QString& base, const QString& extension);

private:
    QString carpeta_;
};

} // namespace vexalon2
