#pragma once
// Laying a report out on pages, and painting the pages on a PDF or a
// printer. The layout is computed first, in millimetres, so that it can be
// checked without painting and so that every page knows the page count.
#include "platform/companion/reportes.h"

#include <QDateTime>
#include <QHash>
#include <QLineF>
#include <QPageLayout>
#include <QPageRanges>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <vector>

class QPagedPaintDevice;

namespace vexalon2 {

struct TextoPagina {
    enum Estilo { Normal, Negrita, Titulo, Chico };
    QRectF caja;   // millimetres from the top left of the printable area
    QString texto;
    Estilo estilo = Normal;
    Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter;
};

struct PaginaReporte {
    std::vector<TextoPagina> textos;
    std::vector<QLineF> lineas;   // millimetres

    // The texts of the page, in the order laid out (for checks).
    QStringList todosLosTextos() const;
};

// What a report is laid out from: the definition's answers for one call,
// taken once, so that the same report can be laid out again on another
// paper after its definition and rows are gone.
struct FuenteReporte {
    QString nombre, titulo, subtitulo, encabezado;
    bool apaisado = false;
    double altoFila = 5.0;
    std::vector<ColumnaReporte> columnas;
    ResultadoConsulta datos;
    std::vector<QString> claves;   // the group key of each row
    QHash<QString, std::pair<QString, QString>> grupos;   // key -> heading, subtotal label
    QDateTime emitido;
};

struct ReporteCompuesto {
    QString titulo;
    bool apaisado = false;
    QSizeF area;   // printable area in millimetres
    std::vector<PaginaReporte> paginas;
    // Shared by every layout of the same report; empty for pages made by hand.
    std::shared_ptr<const FuenteReporte> fuente;
};

// Lays the report out: on every page the heading and the emission date, the
// title, the subtitle, the column titles and, at the foot, the report name
// and "Página n de m"; then the rows, group headings, subtotals and the
// final total. A report without rows says so on its single page.
ReporteCompuesto componeReporte(const ReportDefinition& definicion, const ContextoReporte& ctx,
                                const ResultadoConsulta& datos, const QDateTime& emitido);

// The same report laid out again for the printable area of `hoja` (its
// paper, orientation and margins). The report itself when it already fits
// that area, or when it was not made by componeReporte.
ReporteCompuesto recomponeReporte(const ReporteCompuesto& reporte, const QPageLayout& hoja);

// Sets A4, the report's orientation and the engine's margins on a PDF
// writer or a printer, so that the laid-out pages fit it.
void preparaPaginas(QPagedPaintDevice& dispositivo, const ReporteCompuesto& reporte);

// Paints the pages (one device page each) on a PDF writer or a printer:
// those in `paginas` (numbered from 1), or every page when it is empty.
// Raises core::VbError 75 when the device refuses a page or the end of the
// job.
void pintaReporte(const ReporteCompuesto& reporte, QPagedPaintDevice& dispositivo, const QPageRanges& paginas = {});

// Writes the report as a PDF file, whole or not at all: on A4 as laid out,
// or on the page layout `hoja` with only `paginas` (every page when empty).
// Raises core::VbError when the file cannot be written (61 a full disk, 70
// no permission, 75 any other failure), saying why.
void escribePdf(const ReporteCompuesto& reporte, const QString& ruta);
void escribePdf(const ReporteCompuesto& reporte, const QString& ruta, const QPageLayout& hoja,
                const QPageRanges& paginas);

} // namespace vexalon2
