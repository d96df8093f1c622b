/*
 * Tests the report viewer: the pages it shows, its PDF button, and printing with the choices made
 * in the print dialog. A small report composed from fixed data feeds the tests, and what they
 * print goes to PDF files that are read back with the pdftotext and pdfinfo programs, which the
 * machine must have. Dialogs and messages are answered by a ScriptedUi, whose answers have to be
 * queued before the click that needs them. A backend or print queue installed by a test is a
 * shared pointer to a local object, so it has to be taken out before that object dies.
 */
#include "platform/report/visorreporte.h"

#include "platform/companion/entorno.h"
#include "platform/companion/motorreportes.h"
#include "platform/companion/reportes.h"
#include "platform/companion/runner_falso.h"
#include "platform/core/vberror.h"
#include "platform/report/colaimpresion.h"
#include "support/disco_chico.h"
#include "support/helpers.h"
#include "support/scripted_ui.h"

#include <QPrinter>
#include <QProcess>
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// 130 article lines with a totalled quantity: three pages.
class ReportePaginas : public vexalon2::ReportDefinition {
public:
    QString name() const override { return QStringLiteral("Pl_Paginas"); }
    QString title(const vexalon2::ContextoReporte&) const override { return QStringLiteral("Listado de prueba"); }
    vexalon2::ResultadoConsulta rows(const vexalon2::ContextoReporte&) const override {
        vexalon2::ResultadoConsulta r;
        r.columnas = {QStringLiteral("IDARTICULO"), QStringLiteral("CANTIDAD")};
        // The number is padded to three digits, so 1 gives ART001. Without the padding, "ART1"
        // would also be found inside "ART10" or "ART130", and the tests that count a line in the
        // printed text would count too many.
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
        // The total is what the tests look for at the end of the print: "Total general" with
        // 8.515, where the dot separates thousands and no decimals follow.
        c.totaliza = true;
        return {a, c};
    }
};

vexalon2::ReporteCompuesto componePaginas() {
    // The definition and the context are gone when this returns, while the composed report lives
    // on in the viewers. The fixed date and time keep the composition the same on each run.
    ReportePaginas def;
    vexalon2::ContextoReporte ctx;
    ctx.nombre = def.name();
    return vexalon2::componeReporte(def, ctx, def.rows(ctx), QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
}

QString textoDePdf(const QString& ruta) {
    QProcess p;
    // The -layout option keeps columns and lines where they stand on the page, and the final "-"
    // sends the text to standard output instead of a file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
    // A program that cannot be started, one that takes over 30 seconds and one that exits with an
    // error all end here. The text returned has none of the words the tests look for, so they fail
    // and show it in their message.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext falló>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What pdfinfo reads from a file: its page count and the size of its first
// page in points ("612 x 792"); no pages when the file is not a whole PDF.
struct InfoPdf {
    int paginas = 0;
    QString tamano;
};
InfoPdf infoPdf(const QString& ruta) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {ruta});
    // Returned as it is, with 0 pages and an empty size, when pdfinfo fails.
    InfoPdf r;
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return r;
    const QString salida = QString::fromUtf8(p.readAllStandardOutput());
    // If the line is not found, the capture is empty and toInt gives 0, the same as for an
    // unreadable file.
    r.paginas = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(salida).captured(1).toInt();
    // Only the two numbers are captured: "Page size: 612 x 792 pts (letter)" gives "612 x 792", so
    // the paper name that may follow does not matter to the comparison.
    r.tamano = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+ x [\\d.]+) pts")).match(salida).captured(1);
    return r;
}

// The "Página n de m" footers printed, in order.
QStringList piesDePagina(const QString& texto) {
    QStringList r;
    auto it = QRegularExpression(QStringLiteral("Página \\d+ de \\d+")).globalMatch(texto);
    while (it.hasNext())
        r << it.next().captured(0);
    return r;
}

// The click is handled before this returns, including the dialogs it opens. Answers must therefore
// be queued first, and messages can be read right after.
void clic(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

// The print dialog as a user answers it: `elige` sets the choices on the
// printer, then the dialog is accepted.
void respondeDialogo(testsupport::ScriptedUi& ui, std::function<void(QPrinter&)> elige) {
    // The choices are captured by value because the dialog opens after this function has returned.
    // If the window is of another type, the cast to a reference throws instead of going on with a
    // wrong object.
    ui->answerModal(QStringLiteral("DialogoImprimir"), [elige](ui::ModalWindow& w) {
        elige(dynamic_cast<report::DialogoImprimir&>(w).impresora());
        return 1;
    });
}

// Keeps the URLs it is asked to open and claims success, so a test can show that nothing was sent
// to the desktop.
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
    // The buttons are found by object name, which the other tests also rely on to click them.
    for (const char* boton : {"cmdImprimir", "cmdAbrirPdf", "cmdAnterior", "cmdSiguiente", "cmdCerrar"})
        EXPECT_NE(w->findChild<QPushButton*>(QString::fromLatin1(boton)), nullptr) << boton;

    QTemporaryDir dir;
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(dir.filePath(QStringLiteral("impreso.pdf")));
    // The output format and file name are set before this call, since the viewer prints to the
    // printer as it receives it.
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
    // The engine finds the backend, the report definition and the viewer through these
    // registrations, so all three come before MuestraReporte.
    vexalon2::setShellBackend(&shell);
    vexalon2::registraReporte(std::make_shared<ReportePaginas>());
    report::instalaVisorReportes();
    testsupport::ScriptedUi ui;
    QString titulo, ruta;
    int paginas = 0;
    // Runs while MuestraReporte is showing the window. The viewer is only looked at here, and what
    // the checks need is copied to locals of the test, so they do not touch it after the call.
    ui->answerModal(QStringLiteral("VisorReporte"), [&](ui::ModalWindow& w) {
        auto& visor = dynamic_cast<report::VisorReporte&>(w);
        titulo = visor.reporte().titulo;
        ruta = visor.rutaPdf();
        // The widget itself is not needed, but the call comes before paginasVista, as in the test
        // above.
        visor.widget();
        paginas = visor.paginasVista();
        return 0;
    });
    vexalon2::MotorReportes motor;
    motor.OpcionVisor1 = -1;
    motor.OpcionVisor3 = 0;
    // The name is given in lower case although the report is registered as Pl_Paginas; the title
    // checked next shows that it was found all the same.
    const QString hecho = motor.MuestraReporte(QStringLiteral("pl_paginas"), {}, QString(),
                                               QStringLiteral("DSN=EMPRESA; UID=EMPRESA; PWD=s3creta"));
    EXPECT_EQ(titulo, QStringLiteral("Listado de prueba"));
    // The viewer must be given the same path that the caller gets back.
    EXPECT_EQ(ruta, hecho);
    EXPECT_EQ(paginas, 3);
    EXPECT_TRUE(shell.abiertos.empty());
    EXPECT_TRUE(ui->allAnswered());

    // The registrations outlive the test, and the backend points to a local, so they are undone
    // before the function ends.
    vexalon2::MotorReportes::setVisorReportes({});
    vexalon2::setShellBackend(nullptr);
    vexalon2::quitaReportes();
}

// Without a PDF viewer on the desktop, "Abrir PDF" says where the written
// report is, instead of reporting the written file as a failure.
TEST(VisorReporte, WithoutAViewerOpenPdfSaysWhereTheFileWasWritten) {
    // Both ways of reaching a desktop program fail, so the viewer is left with nothing that can
    // open the file.
    struct SinVisor : vexalon2::ShellBackend {
        bool openUrl(const QUrl&) override { return false; }
        bool startDetached(const QString&, const QStringList&, const QString&) override { return false; }
    } shell;
    vexalon2::setShellBackend(&shell);
    testsupport::ScriptedUi ui;
    // Answers the message that the click brings up; it has to be waiting before the click.
    ui->answer(ui::OK);
    const QString ruta = QStringLiteral("/tmp/datos/Reportes/Pl_Contario_20260302_100000.pdf");
    report::VisorReporte visor(componePaginas(), ruta);
    auto* pdf = visor.widget()->findChild<QPushButton*>(QStringLiteral("cmdAbrirPdf"));
    ASSERT_NE(pdf, nullptr);
    // A click as the mouse gives it.
    const QPointF centro = QRectF(pdf->rect()).center();
    // In a press the left button is both the one that changed and one that is held. In the release
    // below it has changed but is no longer held, hence NoButton there.
    QMouseEvent baja(QEvent::MouseButtonPress, centro, pdf->mapToGlobal(centro), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(pdf, &baja);
    // A button counts a click on release, and only if the pointer is still over it, so the release
    // uses the same centre point as the press.
    QMouseEvent sube(QEvent::MouseButtonRelease, centro, pdf->mapToGlobal(centro), Qt::LeftButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(pdf, &sube);
    // Taken out before the assertion that follows: a failed ASSERT leaves the test at once, and
    // the backend would still point to the local shell.
    vexalon2::setShellBackend(nullptr);
    ASSERT_EQ(ui->messages().size(), 1u);
    const QString texto = ui->messages()[0].text;
    EXPECT_TRUE(texto.startsWith(QStringLiteral("El reporte se guardó en el archivo:"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(ruta)) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("No se pudo abrir"))) << texto.toStdString();
    EXPECT_EQ(ui->messages()[0].icon, ui::Icon::Information);
}

// The printer's paper, orientation and page range are what is printed: the
// report is laid out again for a paper other than A4, every page of it says
// "Página n de m" of that layout, and only the pages asked for are printed.
TEST(VisorReporte, PrintsThePagesAskedForOnThePaperChosen) {
    // One viewer serves all the cases, so a print on one paper must not disturb the next one on
    // another.
    report::VisorReporte visor(componePaginas(), QStringLiteral("/tmp/no-importa.pdf"));
    struct Caso {
        const char* nombre;
        QPageSize::PageSizeId papel;
        QPageLayout::Orientation orientacion;
        QString rango;        // as the dialog gives it; empty: all pages
        QString tamano;       // points
        QStringList pies;     // empty: every page of the layout, in order
    };
    // Sizes are in points, 72 to the inch: Letter is 8.5 by 11 inches, so 612 x 792, and Legal, 14
    // inches long, gives 612 x 1008. Landscape swaps the two numbers. In "3-9" only page 3 exists,
    // and the pages past the end are left out without an error.
    const std::vector<Caso> casos = {
        {"A4, page 2", QPageSize::A4, QPageLayout::Portrait, QStringLiteral("2"), QStringLiteral("595 x 842"),
         {QStringLiteral("Página 2 de 3")}},
        {"A4, pages 1 and 3", QPageSize::A4, QPageLayout::Portrait, QStringLiteral("1,3"),
         QStringLiteral("595 x 842"), {QStringLiteral("Página 1 de 3"), QStringLiteral("Página 3 de 3")}},
        {"A4, pages 3 to 9", QPageSize::A4, QPageLayout::Portrait, QStringLiteral("3-9"),
         QStringLiteral("595 x 842"), {QStringLiteral("Página 3 de 3")}},
        {"Letter, all", QPageSize::Letter, QPageLayout::Portrait, QString(), QStringLiteral("612 x 792"), {}},
        {"Letter landscape, all", QPageSize::Letter, QPageLayout::Landscape, QString(), QStringLiteral("792 x 612"), {}},
        {"Legal, page 1", QPageSize::Legal, QPageLayout::Portrait, QStringLiteral("1"), QStringLiteral("612 x 1008"),
         {QStringLiteral("Página 1 de 3")}},
    };
    QTemporaryDir dir;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case writes a file of its own, so no check can read the output of an earlier one.
        const QString ruta = dir.filePath(QString::fromLatin1(c.nombre) + QStringLiteral(".pdf"));
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(ruta);
        impresora.setPageLayout(QPageLayout(QPageSize(c.papel), c.orientacion, QMarginsF(12, 12, 12, 12),
                                            QPageLayout::Millimeter));
        // With no range the printer keeps its default, which is to print all pages.
        if (!c.rango.isEmpty()) {
            impresora.setPrintRange(QPrinter::PageRange);
            impresora.setPageRanges(QPageRanges::fromString(c.rango));
        }
        visor.imprimeEn(impresora);

        const InfoPdf info = infoPdf(ruta);
        EXPECT_EQ(info.tamano, c.tamano);
        const QString texto = textoDePdf(ruta);
        const QStringList pies = piesDePagina(texto);
        // Two independent counts of the same print: the pages in the file and the footers in its
        // text. A page without a footer, or with two, makes them differ.
        EXPECT_EQ(info.paginas, pies.size()) << texto.toStdString();
        // Cases that name their footers print only part of the report or a known page of it, so
        // the checks on the whole report do not apply to them.
        if (!c.pies.isEmpty()) {
            EXPECT_EQ(pies, c.pies);
            continue;
        }
        // The whole report, laid out for this paper: its own page count on
        // every page, and every line and the total printed once.
        for (int n = 1; n <= pies.size(); ++n)
            EXPECT_EQ(pies.value(n - 1), QStringLiteral("Página %1 de %2").arg(n).arg(pies.size()));
        // The first line, one from the middle and the last. A count of 1 rules out both a line
        // lost at a page break and one repeated on the next page.
        for (const char* linea : {"ART001", "ART077", "ART130", "Total general"})
            EXPECT_EQ(texto.count(QString::fromLatin1(linea)), 1) << linea;
        EXPECT_TRUE(texto.contains(QStringLiteral("8.515")));
    }
}

// "Imprimir..." to a file on a disk without room: the clerk reads why, in
// the words the program's own PDF uses, and no file (whole or cut) is left;
// with room, the same print writes the pages and paper chosen in the dialog.
TEST(VisorReporte, APrintToAFileThatDoesNotFitIsToldAndLeavesNoFile) {
    testsupport::DiscoChico disco(256);
    // The test needs a small disk of its own; where that cannot be mounted it is skipped with the
    // reason, not failed.
    if (!disco.montado())
        GTEST_SKIP() << disco.motivo().toStdString();
    const QString ruta = disco.ruta(QStringLiteral("impreso.pdf"));
    report::VisorReporte visor(componePaginas(), QStringLiteral("/tmp/no-importa.pdf"));
    auto* imprimir = visor.widget()->findChild<QPushButton*>(QStringLiteral("cmdImprimir"));
    ASSERT_NE(imprimir, nullptr);
    // Both prints use the same choices, so the room on the disk is the only difference between
    // them. Pages 2-3 of the three make a file of two pages.
    auto eligeCarta = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(ruta);
        p.setPageSize(QPageSize(QPageSize::Letter));
        p.setPrintRange(QPrinter::PageRange);
        p.setPageRanges(QPageRanges::fromString(QStringLiteral("2-3")));
    };

    // The disk is filled before the click, so that the print runs out of room while writing.
    disco.llena(8 * 1024);
    {
        // Each half has its own scripted interface, so the messages counted are those of its own
        // print.
        testsupport::ScriptedUi ui;
        respondeDialogo(ui, eligeCarta);
        // The second answer is for the error message that follows the dialog. allAnswered then
        // shows that both the dialog and the message came up.
        ui->answer(ui::OK);
        clic(imprimir);
        EXPECT_TRUE(ui->allAnswered());
        ASSERT_EQ(ui->messages().size(), 1u);
        const auto m = ui->messages()[0];
        // The viewer's sentence names the report, and the cause inside it names the file. The path
        // comes in through arg, since it depends on where the disk was mounted.
        EXPECT_EQ(m.text, QStringLiteral("No se pudo escribir el reporte \"Listado de prueba\": No se pudo grabar el archivo "
                                         "«%1»: no queda espacio en el disco.")
                              .arg(ruta));
        EXPECT_EQ(m.icon, ui::Icon::Critical);
        EXPECT_EQ(m.title, QStringLiteral("Aviso al operador!!!"));
        // The folder must be empty: a file cut short would look like a finished report.
        EXPECT_EQ(disco.archivos(), QStringList());
    }

    // Makes room again, so the same button and the same choices can now succeed.
    disco.vacia();
    {
        testsupport::ScriptedUi ui;
        // No answer is queued for a message, as a print that succeeds shows none.
        respondeDialogo(ui, eligeCarta);
        clic(imprimir);
        EXPECT_TRUE(ui->messages().empty());
        const InfoPdf info = infoPdf(ruta);
        // Two pages on Letter paper show that both the range and the paper chosen in the dialog
        // reached the file.
        EXPECT_EQ(info.paginas, 2);
        EXPECT_EQ(info.tamano, QStringLiteral("612 x 792"));
        EXPECT_EQ(disco.archivos(), QStringList{QStringLiteral("impreso.pdf")});
    }
}

// A print that cannot be made is told and prints nothing: pages the report
// does not have, and a printer queue that does not take jobs.
TEST(VisorReporte, APrintThatCannotBeMadeIsToldAndPrintsNothing) {
    // A print queue that refuses: rechazo returns the reason, which the viewer puts into its
    // message, and notes the printer it was asked about.
    struct ColaDetenida : report::ColaImpresion {
        // Mutable because rechazo is const and still has to record the question.
        mutable QStringList preguntas;
        QString rechazo(const QString& impresora) const override {
            preguntas << impresora;
            return QStringLiteral("la cola está detenida por el administrador");
        }
        QString rechazoDelTrabajo() const override { return {}; }
    } cola;
    report::setColaImpresion(&cola);
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("impreso.pdf"));
    report::VisorReporte visor(componePaginas(), QStringLiteral("/tmp/no-importa.pdf"));
    auto* imprimir = visor.widget()->findChild<QPushButton*>(QStringLiteral("cmdImprimir"));
    ASSERT_NE(imprimir, nullptr);

    struct Caso {
        const char* nombre;
        std::function<void(QPrinter&)> elige;
        QString mensaje;
    };
    // The first case asks for 4-6 of a report with three pages, so no page is left to print,
    // unlike "3-9" above, which still has page 3. The second clears the output file name, so the
    // job goes to a printer and not to a file; the printer has no name here, which leaves the
    // quotes in the message empty.
    const std::vector<Caso> casos = {
        {"pages past the end",
         [&](QPrinter& p) {
             p.setOutputFormat(QPrinter::PdfFormat);
             p.setOutputFileName(ruta);
             p.setPrintRange(QPrinter::PageRange);
             p.setPageRanges(QPageRanges::fromString(QStringLiteral("4-6")));
         },
         QStringLiteral("Las páginas elegidas (4-6) no están en el reporte, que tiene 3 página(s).")},
        {"a queue that takes no jobs", [](QPrinter& p) { p.setOutputFileName(QString()); },
         QStringLiteral("La impresora «» no aceptó el trabajo: la cola está detenida por el administrador.\n\n"
                        "El reporte no se imprimió.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        testsupport::ScriptedUi ui;
        respondeDialogo(ui, c.elige);
        ui->answer(ui::OK);
        clic(imprimir);
        EXPECT_TRUE(ui->allAnswered());
        ASSERT_EQ(ui->messages().size(), 1u);
        EXPECT_EQ(ui->messages()[0].text, c.mensaje);
        EXPECT_EQ(ui->messages()[0].icon, ui::Icon::Critical);
        // Checked after both cases: the first names this file but must stop before creating it,
        // and the second has no file at all.
        EXPECT_FALSE(QFileInfo::exists(ruta));
    }
    // Only the second case gets as far as asking the queue. The first prints to a file and is
    // refused for its page range.
    EXPECT_EQ(cola.preguntas.size(), 1);
    report::setColaImpresion(nullptr);
}

} // namespace
