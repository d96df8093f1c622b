#include "platform/report/visorreporte.h"

#include "platform/companion/entorno.h"
#include "platform/companion/motorreportes.h"
#include "platform/core/vberror.h"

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

VisorReporte::VisorReporte(vexalon2::ReporteCompuesto reporte, QString rutaPdf)
    : reporte_(std::move(reporte)), rutaPdf_(std::move(rutaPdf)) {}

VisorReporte::~VisorReporte() = default;

QWidget* VisorReporte::widget() {
    if (!ventana_)
        construye();
    return ventana_.get();
}

int VisorReporte::paginasVista() const { return vista_ ? vista_->pageCount() : 0; }

void VisorReporte::imprimeEn(QPrinter& impresora) const {
    impresora.setDocName(reporte_.titulo);
    vexalon2::preparaPaginas(impresora, reporte_);
    vexalon2::pintaReporte(reporte_, impresora);
}

void VisorReporte::imprimir() {
    QPrinter impresora(QPrinter::HighResolution);
    vexalon2::preparaPaginas(impresora, reporte_);
    QPrintDialog dialogo(&impresora, ventana_.get());
    dialogo.setWindowTitle(QStringLiteral("Imprimir ") + reporte_.titulo);
    if (dialogo.exec() != QDialog::Accepted)
        return;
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
    if (vista_ && pagina_)
        pagina_->setText(QStringLiteral("Página %1 de %2").arg(vista_->currentPage()).arg(vista_->pageCount()));
}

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
    QObject::connect(vista_, &QPrintPreviewWidget::paintRequested, vista_, [this](QPrinter* p) {
        try {
            vexalon2::pintaReporte(reporte_, *p);
        } catch (const core::VbError&) {
            // The preview stays empty; printing says why.
        }
    });
    QObject::connect(vista_, &QPrintPreviewWidget::previewChanged, vista_, [this] { actualizaPagina(); });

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
    for (QWidget* w : {static_cast<QWidget*>(cmdImprimir), static_cast<QWidget*>(pdf), static_cast<QWidget*>(anterior),
                       static_cast<QWidget*>(siguiente), static_cast<QWidget*>(pagina_), static_cast<QWidget*>(acercar),
                       static_cast<QWidget*>(alejar), static_cast<QWidget*>(ancho)})
        barra->addWidget(w);
    barra->addStretch();
    barra->addWidget(cerrar);
    auto* cuerpo = new QVBoxLayout(ventana_.get());
    cuerpo->addLayout(barra);
    cuerpo->addWidget(vista_, 1);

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

void muestraVisorReporte(const vexalon2::ReporteCompuesto& reporte, const QString& rutaPdf) {
    VisorReporte visor(reporte, rutaPdf);
    ui::port().runModal(visor);
}

void instalaVisorReportes() { vexalon2::MotorReportes::setVisorReportes(&muestraVisorReporte); }

} // namespace report
