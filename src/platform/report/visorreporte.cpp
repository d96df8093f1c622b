/*
 * Shows a composed report in a preview dialog, prints it and hands its PDF to the desktop. The
 * dialog is built on the first call to widget(), and its buttons run the same public commands a
 * caller can use. Printing goes from imprimir() through the print dialog to imprimeEn(), which
 * lays the report out again for the chosen paper, checks the page range, and then either writes a
 * file or paints, asking the installed queue before and after. Failures travel as core::VbError:
 * imprimir() shows them in a message box, while the preview drops them.
 */
#include "platform/report/visorreporte.h"

#include "platform/companion/entorno.h"
#include "platform/companion/motorreportes.h"
#include "platform/core/vberror.h"
#include "platform/report/colaimpresion.h"

#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

namespace report {

// Both arguments are taken by value and moved in, so the window keeps its own report whatever the
// caller does with the one it passed.
VisorReporte::VisorReporte(vexalon2::ReporteCompuesto reporte, QString rutaPdf)
    : reporte_(std::move(reporte)), rutaPdf_(std::move(rutaPdf)) {}

// Defined here because the header only forward-declares QDialog and QPrinter, which unique_ptr
// must see whole to delete. Members die in reverse order: the dialog, with the preview inside it,
// goes before the printer that the preview points to.
VisorReporte::~VisorReporte() = default;

QWidget* VisorReporte::widget() {
    if (!ventana_)
        construye();
    return ventana_.get();
}

int VisorReporte::paginasVista() const { return vista_ ? vista_->pageCount() : 0; }

namespace {

// The pages of a report of `total` pages that `impresora` asks for: none
// named means all of them. Raises an error when the range names pages but
// none of the report's.
QPageRanges paginasElegidas(const QPrinter& impresora, int total) {
    const QPageRanges pedidas = impresora.pageRanges();
    if (pedidas.isEmpty())
        return {};
    // One range that touches the report is enough, and the request is returned unclipped. With 3
    // pages, "2-5" passes (2 <= 3 and 5 >= 1), while "5-7" matches nothing and raises the error.
    for (const QPageRanges::Range& r : pedidas.toRangeList())
        if (r.from <= total && r.to >= 1)
            return pedidas;
    throw core::VbError(core::err::InvalidProcedureCall,
                        QStringLiteral("Las páginas elegidas (%1) no están en el reporte, que tiene %2 página(s).")
                            .arg(pedidas.toString())
                            .arg(total),
                        QStringLiteral("MotorReportes"));
}

// Only builds the error; the caller throws it. Both texts go in through a single arg() call, so a
// "%2" inside a printer name is not taken for a placeholder.
core::VbError rechazada(const QString& impresora, const QString& motivo) {
    return core::VbError(75, QStringLiteral("La impresora «%1» no aceptó el trabajo: %2.\n\nEl reporte no se imprimió.")
                                 .arg(impresora, motivo),
                         QStringLiteral("MotorReportes"));
}

} // namespace

void VisorReporte::imprimeEn(QPrinter& impresora) const {
    // Set before painting starts, since QPrinter does not let the name change while a job is
    // active.
    impresora.setDocName(reporte_.titulo);
    // Laid out for the paper in the printer, which the dialog may have
    // changed from the A4 the report was first laid out on.
    const QPageLayout hoja = impresora.pageLayout();
    const vexalon2::ReporteCompuesto impreso = vexalon2::recomponeReporte(reporte_, hoja);
    // Counted on the new layout, not on reporte_: other paper can change the number of pages, and
    // the user's range applies to what will be printed.
    const QPageRanges paginas = paginasElegidas(impresora, static_cast<int>(impreso.paginas.size()));
    // An output file name means no queue is involved, so this branch returns before the queue is
    // asked anything.
    if (!impresora.outputFileName().isEmpty()) {
        // As the program's own PDF: whole or not at all, and a failure says why.
        vexalon2::escribePdf(impreso, impresora.outputFileName(), hoja, paginas);
        return;
    }
    const ColaImpresion& cola = colaImpresion();
    const QString nombre = impresora.printerName();
    // Asked before any painting, so a queue known to refuse jobs stops the report before one is
    // created.
    if (const QString motivo = cola.rechazo(nombre); !motivo.isEmpty())
        throw rechazada(nombre, motivo);
    vexalon2::pintaReporte(impreso, impresora, paginas);
    if (impresora.printerState() == QPrinter::Error || impresora.printerState() == QPrinter::Aborted)
        throw rechazada(nombre, QStringLiteral("la impresora informó un error"));
    // Must follow the painting directly: the system's answer is the last status the CUPS library
    // recorded, and another CUPS call in between could replace it.
    if (const QString motivo = cola.rechazoDelTrabajo(); !motivo.isEmpty())
        throw rechazada(nombre, motivo);
}

// Keeps a reference to the printer, which must outlive this object. A null parent is allowed and
// gives a dialog without an owner window.
DialogoImprimir::DialogoImprimir(QPrinter& impresora, QString titulo, QWidget* padre)
    : impresora_(impresora), titulo_(std::move(titulo)), padre_(padre) {}

DialogoImprimir::~DialogoImprimir() = default;

QWidget* DialogoImprimir::widget() {
    if (!dialogo_) {
        auto d = std::make_unique<QPrintDialog>(&impresora_, padre_);
        d->setObjectName(QStringLiteral("DialogoImprimir"));
        d->setWindowTitle(titulo_);
        // Offers the page range in the dialog; paginasElegidas() later reads that choice back from
        // the printer.
        d->setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialogo_ = std::move(d);
    }
    return dialogo_.get();
}

// Uses a printer of its own, apart from the preview's impresora_, so the paper and pages chosen
// here do not alter the preview.
void VisorReporte::imprimir() {
    QPrinter impresora(QPrinter::HighResolution);
    // The dialog opens on the paper the report was laid out for; what the
    // user chooses there is what is printed on.
    vexalon2::preparaPaginas(impresora, reporte_);
    DialogoImprimir dialogo(impresora, QStringLiteral("Imprimir ") + reporte_.titulo, ventana_.get());
    if (ui::port().runModal(dialogo) != QDialog::Accepted)
        return;
    // Runs as a button's slot, and Qt does not support exceptions leaving a slot, so the error
    // ends here as a message.
    try {
        imprimeEn(impresora);
    } catch (const core::VbError& e) {
        ui::msgBox(e.description(), ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al operador!!!"));
    }
}

void VisorReporte::abrirPdf() {
    if (vexalon2::shellBackend().openUrl(QUrl::fromLocalFile(rutaPdf_)))
        return;
    // The PDF is written before it is opened: without a viewer the clerk is
    // told where it is, so that it can be opened, mailed or printed from there.
    ui::msgBox(QStringLiteral("El reporte se guardó en el archivo:\n%1\n\n"
                              "No hay un programa para ver archivos PDF en este equipo: ábralo desde esa carpeta.")
                   .arg(QDir::toNativeSeparators(rutaPdf_)),
               ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Aviso al Usuario"));
}

void VisorReporte::actualizaPagina() {
    // Both pointers are null until construye() sets them, and previewChanged is connected before
    // the label exists.
    if (vista_ && pagina_)
        pagina_->setText(QStringLiteral("Página %1 de %2").arg(vista_->currentPage()).arg(vista_->pageCount()));
}

// The order matters: dialog, printer, preview, then the buttons that act on the preview. The
// dialog owns the widgets as their parent, so vista_ and pagina_ are plain pointers valid only
// while ventana_ lives.
void VisorReporte::construye() {
    ventana_ = std::make_unique<QDialog>();
    ventana_->setObjectName(QStringLiteral("VisorReporte"));
    ventana_->setWindowTitle(reporte_.titulo);
    ventana_->resize(900, 700);

    // The preview paints the same pages as the PDF, on a printer set up as
    // the PDF writer was.
    impresora_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    impresora_->setOutputFormat(QPrinter::PdfFormat);
    vexalon2::preparaPaginas(*impresora_, reporte_);
    vista_ = new QPrintPreviewWidget(impresora_.get(), ventana_.get());
    // Runs each time the preview asks for its pages. The error is caught inside so that it does
    // not cross Qt's signal code.
    QObject::connect(vista_, &QPrintPreviewWidget::paintRequested, vista_, [this](QPrinter* p) {
        try {
            vexalon2::pintaReporte(reporte_, *p);
        } catch (const core::VbError&) {
            // The preview stays empty; printing says why.
        }
    });
    QObject::connect(vista_, &QPrintPreviewWidget::previewChanged, vista_, [this] { actualizaPagina(); });

    // The shortcut clicks the button instead of calling the command, so key and mouse take the
    // same path. An empty key sequence gives a button without shortcut or tooltip.
    auto boton = [this](const QString& texto, const QString& nombre, const QKeySequence& tecla) {
        auto* b = new QPushButton(texto, ventana_.get());
        b->setObjectName(nombre);
        if (!tecla.isEmpty()) {
            auto* atajo = new QShortcut(tecla, ventana_.get());
            QObject::connect(atajo, &QShortcut::activated, b, &QPushButton::click);
            b->setToolTip(tecla.toString(QKeySequence::NativeText));
        }
        return b;
    };
    QPushButton* cmdImprimir = boton(QStringLiteral("&Imprimir..."), QStringLiteral("cmdImprimir"), QKeySequence::Print);
    QPushButton* pdf = boton(QStringLiteral("Abrir &PDF"), QStringLiteral("cmdAbrirPdf"), {});
    QPushButton* anterior = boton(QStringLiteral("< &Anterior"), QStringLiteral("cmdAnterior"), QKeySequence(Qt::Key_PageUp));
    QPushButton* siguiente = boton(QStringLiteral("&Siguiente >"), QStringLiteral("cmdSiguiente"),
                                   QKeySequence(Qt::Key_PageDown));
    QPushButton* acercar = boton(QStringLiteral("Acercar (+)"), QStringLiteral("cmdAcercar"), QKeySequence(Qt::Key_Plus));
    QPushButton* alejar = boton(QStringLiteral("Alejar (-)"), QStringLiteral("cmdAlejar"), QKeySequence(Qt::Key_Minus));
    QPushButton* ancho = boton(QStringLiteral("Ajustar &ancho"), QStringLiteral("cmdAjustarAncho"), {});
    QPushButton* cerrar = boton(QStringLiteral("&Cerrar"), QStringLiteral("cmdCerrar"), {});
    pagina_ = new QLabel(ventana_.get());

    QObject::connect(cmdImprimir, &QPushButton::clicked, ventana_.get(), [this] { imprimir(); });
    QObject::connect(pdf, &QPushButton::clicked, ventana_.get(), [this] { abrirPdf(); });
    // Clamped at both ends by this button and the next: from page 1 it stays at max(1, 0) = 1, and
    // on page 3 of 3 the other gives min(3, 4) = 3.
    QObject::connect(anterior, &QPushButton::clicked, vista_,
                     [this] { vista_->setCurrentPage(std::max(1, vista_->currentPage() - 1)); actualizaPagina(); });
    QObject::connect(siguiente, &QPushButton::clicked, vista_, [this] {
        vista_->setCurrentPage(std::min(vista_->pageCount(), vista_->currentPage() + 1));
        actualizaPagina();
    });
    QObject::connect(acercar, &QPushButton::clicked, vista_, [this] { vista_->zoomIn(); });
    QObject::connect(alejar, &QPushButton::clicked, vista_, [this] { vista_->zoomOut(); });
    QObject::connect(ancho, &QPushButton::clicked, vista_, [this] { vista_->fitToWidth(); });
    QObject::connect(cerrar, &QPushButton::clicked, ventana_.get(), &QDialog::reject);

    auto* barra = new QHBoxLayout;
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QWidget* w : {static_cast<QWidget*>(cmdImprimir), static_cast<QWidget*>(pdf), static_cast<QWidget*>(anterior),
                       static_cast<QWidget*>(siguiente), static_cast<QWidget*>(pagina_), static_cast<QWidget*>(acercar),
                       static_cast<QWidget*>(alejar), static_cast<QWidget*>(ancho)})
        barra->addWidget(w);
    barra->addStretch();
    barra->addWidget(cerrar);
    auto* cuerpo = new QVBoxLayout(ventana_.get());
    cuerpo->addLayout(barra);
    cuerpo->addWidget(vista_, 1);

    // Each call places the second widget right after the first, so the chain is built from left to
    // right.
    QWidget::setTabOrder(cmdImprimir, pdf);
    QWidget::setTabOrder(pdf, anterior);
    QWidget::setTabOrder(anterior, siguiente);
    QWidget::setTabOrder(siguiente, acercar);
    QWidget::setTabOrder(acercar, alejar);
    QWidget::setTabOrder(alejar, ancho);
    QWidget::setTabOrder(ancho, cerrar);
    cmdImprimir->setDefault(true);
    cmdImprimir->setFocus();

    vista_->fitToWidth();
    vista_->updatePreview();
    actualizaPagina();
}

// Returns once the modal window closes; the window and its copy of the report are destroyed then.
void muestraVisorReporte(const vexalon2::ReporteCompuesto& reporte, const QString& rutaPdf) {
    VisorReporte visor(reporte, rutaPdf);
    ui::port().runModal(visor);
}

// Registers a plain function, so no window object has to stay alive between reports.
void instalaVisorReportes() { vexalon2::MotorReportes::setVisorReportes(&muestraVisorReporte); }

} // namespace report
