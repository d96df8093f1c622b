#pragma once
// Laying a report out on pages, and painting the pages on a PDF or a
// printer. The layout is computed first, in millimetres, so that it can be
// checked without painting and so that every page knows the page count.
#include "platform/companion/reportes.h"

#include <QDateTime>
#include <QLineF>
#include <QRectF>
#include <QSizeF>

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

struct ReporteCompuesto {
    QString titulo;
    bool apaisado = false;
    QSizeF area;   // printable area in millimetres
    std::vector<PaginaReporte> paginas;
};

// Lays the report out: on every page the heading and the emission date, the
// title, the subtitle, the column titles and, at the foot, the report name
// and "Página n de m"; then the rows, group headings, subtotals and the
// final total. A report without rows says so on its single page.
ReporteCompuesto componeReporte(const ReportDefinition& definicion, const ContextoReporte& ctx,
                                const ResultadoConsulta& datos, const QDateTime& emitido);

// Sets A4, the report's orientation and the engine's margins on a PDF
// writer or a printer, so that the laid-out pages fit it.
void preparaPaginas(QPagedPaintDevice& dispositivo, const ReporteCompuesto& reporte);

// Paints the pages (one device page each) on a PDF writer or a printer.
void pintaReporte(const ReporteCompuesto& reporte, QPagedPaintDevice& dispositivo);

// Writes the report as a PDF file. Raises core::VbError 75 when the file
// cannot be written.
void escribePdf(const ReporteCompuesto& reporte, const QString& ruta);

} // namespace vexalon2
