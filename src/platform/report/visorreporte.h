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

    // Prints on `impresora` the pages it asks for (every page when it names
    // none), laid out for its paper, orientation and margins. A printer that
    // writes to a file writes the whole PDF or none (the file as it was).
    // Raises core::VbError when nothing or not all was printed: the file's
    // error (61 a full disk, ...), 75 a queue that refused the job or a
    // printer that could not be used, 5 a range without pages of the report.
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

// The print dialog, run through the UI port as the modal window
// "DialogoImprimir": accepted (1) when the user chose to print, with the
// choices set on the printer.
class DialogoImprimir : public ui::ModalWindow {
public:
    DialogoImprimir(QPrinter& impresora, QString titulo, QWidget* padre);
    ~DialogoImprimir() override;
    QString windowName() const override { return QStringLiteral("DialogoImprimir"); }
    QWidget* widget() override;   // built on first use
    QPrinter& impresora() { return impresora_; }

private:
    QPrinter& impresora_;
    QString titulo_;
    QWidget* padre_;
    std::unique_ptr<QDialog> dialogo_;
};

// Shows the report in the window, modally, through the UI port.
void muestraVisorReporte(const vexalon2::ReporteCompuesto& reporte, const QString& rutaPdf);

// Makes the window the engine's viewer for reports asked to be shown.
void instalaVisorReportes();

} // namespace report
