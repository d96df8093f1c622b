#include "platform/report/visorreporte.h"

#include "platform/companion/entorno.h"
#include "platform/companion/motorreportes.h"
#include "platform/companion/reportes.h"
#include "platform/companion/runner_falso.h"
#include "support/helpers.h"
#include "support/scripted_ui.h"

#include <QPrinter>
#include <QProcess>
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// 130 article lines with a totalled quantity: three pages.
class ReportePaginas : public vexalon2::ReportDefinition {
public:
    QString name() const override { return QStringLiteral("Pl_Paginas"); }
    QString title(const vexalon2::ContextoReporte&) const override { return QStringLiteral("Listado de prueba"); }
    vexalon2::ResultadoConsulta rows(const vexalon2::ContextoReporte&) const override {
        vexalon2::ResultadoConsulta r;
        r.columnas = {QStringLiteral("IDARTICULO"), QStringLiteral("CANTIDAD")};
        for (int i = 1; i <= 130; ++i)
            r.filas.push_back({QStringLiteral("ART%1").arg(i, 3, 10, QLatin1Char('0')), i});
        return r;
    }
    std::vector<vexalon2::ColumnaReporte> columns(const vexalon2::ResultadoConsulta&) const override {
        vexalon2::ColumnaReporte a, c;
        a.titulo = QStringLiteral("Artículo");
        a.campo = QStringLiteral("IDARTICULO");
        c.titulo = QStringLiteral("Cantidad");
        c.campo = QStringLiteral("CANTIDAD");
        c.decimales = 0;
        c.totaliza = true;
        return {a, c};
    }
};

vexalon2::ReporteCompuesto componePaginas() {
    ReportePaginas def;
    vexalon2::ContextoReporte ctx;
    ctx.nombre = def.name();
    return vexalon2::componeReporte(def, ctx, def.rows(ctx), QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
}

QString textoDePdf(const QString& ruta) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext falló>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct ShellAnotador : vexalon2::ShellBackend {
    std::vector<QUrl> abiertos;
    bool openUrl(const QUrl& url) override {
        abiertos.push_back(url);
        return true;
    }
    bool startDetached(const QString&, const QStringList&, const QString&) override { return false; }
};

TEST(VisorReporte, ShowsEveryPageAndPrintsThemAsLaidOut) {
    const vexalon2::ReporteCompuesto compuesto = componePaginas();
    ASSERT_EQ(compuesto.paginas.size(), 3u);
    report::VisorReporte visor(compuesto, QStringLiteral("/tmp/no-importa.pdf"));
    QWidget* w = visor.widget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Listado de prueba"));
    EXPECT_EQ(visor.paginasVista(), 3);
    for (const char* boton : {"cmdImprimir", "cmdAbrirPdf", "cmdAnterior", "cmdSiguiente", "cmdCerrar"})
        EXPECT_NE(w->findChild<QPushButton*>(QString::fromLatin1(boton)), nullptr) << boton;

    QTemporaryDir dir;
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(dir.filePath(QStringLiteral("impreso.pdf")));
    visor.imprimeEn(impresora);
    const QString t = textoDePdf(dir.filePath(QStringLiteral("impreso.pdf")));
    for (const char* esperado : {"Listado de prueba", "ART001", "ART130", "Página 1 de 3", "Página 3 de 3", "Total general"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    // 1 + 2 + ... + 130
    EXPECT_TRUE(t.contains(QStringLiteral("8.515"))) << t.toStdString();
}

TEST(VisorReporte, TheEngineShowsReportsInTheInstalledWindowInsteadOfTheDesktopViewer) {
    testsupport::CarpetasPrueba carpetas;
    companiontest::RunnerFalso runner;
    ShellAnotador shell;
    vexalon2::setShellBackend(&shell);
    vexalon2::registraReporte(std::make_shared<ReportePaginas>());
    report::instalaVisorReportes();
    testsupport::ScriptedUi ui;
    QString titulo, ruta;
    int paginas = 0;
    ui->answerModal(QStringLiteral("VisorReporte"), [&](ui::ModalWindow& w) {
        auto& visor = dynamic_cast<report::VisorReporte&>(w);
        titulo = visor.reporte().titulo;
        ruta = visor.rutaPdf();
        visor.widget();
        paginas = visor.paginasVista();
        return 0;
    });
    vexalon2::MotorReportes motor;
    motor.OpcionVisor1 = -1;
    motor.OpcionVisor3 = 0;
    const QString hecho = motor.MuestraReporte(QStringLiteral("pl_paginas"), {}, QString(),
                                               QStringLiteral("DSN=EMPRESA; UID=EMPRESA; PWD=s3creta"));
    EXPECT_EQ(titulo, QStringLiteral("Listado de prueba"));
    EXPECT_EQ(ruta, hecho);
    EXPECT_EQ(paginas, 3);
    EXPECT_TRUE(shell.abiertos.empty());
    EXPECT_TRUE(ui->allAnswered());

    vexalon2::MotorReportes::setVisorReportes({});
    vexalon2::setShellBackend(nullptr);
    vexalon2::quitaReportes();
}

// Without a PDF viewer on the desktop, "Abrir PDF" says where the written
// report is, instead of reporting the written file as a failure.
TEST(VisorReporte, WithoutAViewerOpenPdfSaysWhereTheFileWasWritten) {
    struct SinVisor : vexalon2::ShellBackend {
        bool openUrl(const QUrl&) override { return false; }
        bool startDetached(const QString&, const QStringList&, const QString&) override { return false; }
    } shell;
    vexalon2::setShellBackend(&shell);
    testsupport::ScriptedUi ui;
    ui->answer(ui::OK);
    const QString ruta = QStringLiteral("/tmp/datos/Reportes/Pl_Contario_20260302_100000.pdf");
    report::VisorReporte visor(componePaginas(), ruta);
    auto* pdf = visor.widget()->findChild<QPushButton*>(QStringLiteral("cmdAbrirPdf"));
    ASSERT_NE(pdf, nullptr);
    // A click as the mouse gives it.
    const QPointF centro = QRectF(pdf->rect()).center();
    QMouseEvent baja(QEvent::MouseButtonPress, centro, pdf->mapToGlobal(centro), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(pdf, &baja);
    QMouseEvent sube(QEvent::MouseButtonRelease, centro, pdf->mapToGlobal(centro), Qt::LeftButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(pdf, &sube);
    vexalon2::setShellBackend(nullptr);
    ASSERT_EQ(ui->messages().size(), 1u);
    const QString texto = ui->messages()[0].text;
    EXPECT_TRUE(texto.startsWith(QStringLiteral("El reporte se guardó en el archivo:"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(ruta)) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("No se pudo abrir"))) << texto.toStdString();
    EXPECT_EQ(ui->messages()[0].icon, ui::Icon::Information);
}

} // namespace
