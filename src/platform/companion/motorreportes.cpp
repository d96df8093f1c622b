/*
 * Turns a report's name into a PDF on disk and, when asked, a print and a view of it.
 * MuestraReporte looks up the definition, gathers the arguments and the option fields into a
 * context, gets the rows, has them laid out and writes the PDF before printing or showing
 * anything. Test mode and the installed viewer are shared by the whole process; the option fields
 * belong to the engine object and stay as set from one report to the next.
 */
#include "platform/companion/motorreportes.h"

#include "platform/companion/carpetas.h"
#include "platform/companion/entorno.h"
#include "platform/companion/reportepdf.h"
#include "platform/companion/reportes.h"
#include "platform/core/vberror.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

#include <atomic>

namespace vexalon2 {

namespace {

std::atomic<bool> enPrueba{false};

VisorReportes& visorInstalado() {
    static VisorReportes v;
    return v;
}

std::pair<QString, QString> leeFormula(const QString& formula) {
    // Splits at the first '=', so the value may hold more of them: "A = 'x=1'" gives A and x=1.
    const qsizetype igual = formula.indexOf(QLatin1Char('='));
    const QString nombre = igual < 0 ? QString() : formula.left(igual).trimmed();
    if (nombre.isEmpty())
        throw core::VbError(core::err::InvalidProcedureCall,
                            QStringLiteral("Fórmula no válida: \"%1\". Se espera Nombre = 'valor'.").arg(formula),
                            QStringLiteral("MotorReportes"));
    QString valor = formula.mid(igual + 1).trimmed();
    // Needs two characters, or a lone quote would count as both the opening and the closing one.
    if (valor.size() >= 2 && (valor.front() == QLatin1Char('\'') || valor.front() == QLatin1Char('"')) &&
        valor.back() == valor.front())
        valor = valor.mid(1, valor.size() - 2);
    return {nombre, valor};
}

// A file name made of the report's name: letters, digits, '-' and '_' only.
QString nombreArchivo(const QString& reporte) {
    QString limpio;
    // Each character outside the set becomes one '_', accented letters included: "Año 1" gives
    // "A_o_1".
    for (QChar c : reporte.trimmed())
        limpio += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') ? c : QLatin1Char('_');
    return limpio.isEmpty() ? QStringLiteral("Reporte") : limpio;
}

QString rutaNueva(const QString& reporte) {
    // The time stamp counts whole seconds; rutaLibre tells apart two reports made within the same
    // one.
    return MotorReportes::rutaLibre(nombreArchivo(reporte) + QLatin1Char('_') +
                                        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                                    QStringLiteral("pdf"));
}

} // namespace

QString MotorReportes::rutaLibre(const QString& base, const QString& extension) {
    const QDir dir(carpetaSalida());
    QString ruta = dir.filePath(base + QLatin1Char('.') + extension);
    // Tries X.pdf, then X-2.pdf, X-3.pdf and so on. Nothing is created here, so a path stays free
    // just until someone writes it.
    for (int n = 2; QFileInfo::exists(ruta); ++n)
        ruta = dir.filePath(base + QStringLiteral("-%1.").arg(n) + extension);
    return ruta;
}

void MotorReportes::setModoPrueba(bool prueba) { enPrueba = prueba; }

void MotorReportes::setVisorReportes(VisorReportes visor) { visorInstalado() = std::move(visor); }

bool MotorReportes::modoPrueba() { return enPrueba; }

QString MotorReportes::carpetaSalida() {
    const QString carpeta = carpetaDatos() + QStringLiteral("/Reportes");
    QDir().mkpath(carpeta);
    return carpeta;
}

QString MotorReportes::MuestraReporte(const QString& reporte, const QStringList& subreportes,
                                      const QString& formulaSeleccion, const QString& conexion,
                                      const QStringList& formulas, const QStringList& textos) {
    const std::shared_ptr<ReportDefinition> definicion = buscaReporte(reporte);
    if (!definicion)
        throw core::VbError(core::err::FileNotFound, QStringLiteral("No se encuentra el reporte \"%1\".").arg(reporte),
                            QStringLiteral("MotorReportes"));
    ContextoReporte ctx;
    ctx.nombre = definicion->name();
    ctx.formulaSeleccion = formulaSeleccion;
    ctx.seleccion = Seleccion::lee(formulaSeleccion);
    ctx.conexion = conexion;
    // Done before the rows are requested, so a malformed assignment stops the report before a file
    // is written.
    for (const QString& f : formulas)
        if (!f.trimmed().isEmpty())
            ctx.formulas.push_back(leeFormula(f));
    ctx.subreportes = subreportes;
    ctx.textos = textos;
    ctx.opcionVisor1 = OpcionVisor1;
    ctx.opcionVisor2 = OpcionVisor2;
    ctx.opcionVisor3 = OpcionVisor3;

    const ResultadoConsulta datos = definicion->rows(ctx);
    const ReporteCompuesto compuesto = componeReporte(*definicion, ctx, datos, QDateTime::currentDateTime());
    const QString ruta = rutaNueva(definicion->name());
    escribePdf(compuesto, ruta);

    // The PDF is complete by now; an error while printing still leaves it in the folder.
    if (!modoPrueba()) {
        if (OpcionVisor3 != 0) {
            QPrinter impresora(QPrinter::HighResolution);
            impresora.setDocName(compuesto.titulo);
            preparaPaginas(impresora, compuesto);
            pintaReporte(compuesto, impresora);
        }
        if (OpcionVisor1 != 0) {
            if (visorInstalado())
                visorInstalado()(compuesto, ruta);
            else
                shellBackend().openUrl(QUrl::fromLocalFile(ruta));
        }
    }
    return ruta;
}

} // namespace vexalon2
