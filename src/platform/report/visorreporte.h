#pragma once
// The report window: shows the pages of a report the engine has just laid
// out and written as a PDF, zooms, prints them on a printer the user
// chooses, and opens the PDF in the desktop's viewer. The report engine
// calls it for reports asked to be shown (see instalaVisorReportes); it runs
// through the UI port as the modal window "VisorReporte".
#include "platform/companion/reportepdf.h"
#include "platform/ui/uiport.h"

#include <QString>

#include <memory>

class QDialog;
class QPrinter;
class QPrintPreviewWidget;
class QLabel;

namespace report {

class VisorReporte : public ui::ModalWindow {
public:
    VisorReporte(vexalon2::ReporteCompuesto reporte, QString rutaPdf);
    ~VisorReporte() override;
    VisorReporte(const VisorReporte&) = delete;
    VisorReporte& operator=(const VisorReporte&) = delete;

    QString windowName() const override { return QStringLiteral("VisorReporte"); }
    QWidget* widget() override;   // built on first use

    const vexalon2::ReporteCompuesto& reporte() const { return reporte_; }
    const QString& rutaPdf() const { return rutaPdf_; }
    // Pages in the preview (after the window is built).
    int paginasVista() const;

    // Prints every page on `impresora`, with the report's orientation and
    // margins. Raises core::VbError 75 when the printer cannot be used.
    void imprimeEn(QPrinter& impresora) const;

    // The window's commands, as its buttons run them.
    void imprimir();    // print dialog, then the chosen printer
    void abrirPdf();    // the PDF in the desktop's viewer

private:
    void construye();
    void actualizaPagina();

    vexalon2::ReporteCompuesto reporte_;
    QString rutaPdf_;
    std::unique_ptr<QPrinter> impresora_;
    std::unique_ptr<QDialog> ventana_;
    QPrintPreviewWidget* vista_ = nullptr;
    QLabel* pagina_ = nullptr;
};

// Shows the report in the window, modally, through the UI port.
void muestraVisorReporte(const vexalon2::ReporteCompuesto& reporte, const QString& rutaPdf);

// Makes the window the engine's viewer for reports asked to be shown.
void instalaVisorReportes();

} // namespace report
