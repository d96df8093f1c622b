/*
 * Follows a report from its selection formula to the finished PDF. The formula is read into an SQL
 * condition, the rows of the query are composed into pages of placed texts, and the engine joins
 * both: it runs the query, writes the file and opens it if asked. Composition is tested on rows
 * built in memory; the engine tests use a prepared query runner, a recording desktop and a test
 * data folder. Those hooks, the report registry and the test mode are shared by the whole process,
 * so the fixture has to put them back.
 */
#include "platform/companion/entorno.h"
#include "support/helpers.h"
#include "platform/companion/motorreportes.h"
#include "platform/companion/reportepdf.h"
#include "platform/companion/reportes.h"
#include "platform/core/vberror.h"

#include "carpetas_prueba.h"
#include "runner_falso.h"
#include "support/disco_chico.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vexalon2;

namespace {

using testsupport::errorOf;

// An empty formula becomes a condition that is true for any row. The last case shows the
// precedence: "and" binds tighter than "or", so the first two comparisons share a bracket. Its
// double-quoted "x'y" comes out in single quotes with the inner quote doubled, 'x''y', so the
// value cannot end the SQL text early.
TEST(Seleccion, ReadsComparisonsIntoSafeSql) {
    const struct {
        const char* formula;
        const char* sql;
    } casos[] = {
        {"", "1=1"},
        {"{pl_contarios.IDINVENTARIO} = 42", "(pl_contarios.IDINVENTARIO = 42)"},
        {"{pl_contarios.IDINVENTARIO} = 7 or {pl_contarios.IDINVENTARIO} = 9 OR {pl_contarios.IDINVENTARIO} = 12",
         "((pl_contarios.IDINVENTARIO = 7) OR (pl_contarios.IDINVENTARIO = 9) OR (pl_contarios.IDINVENTARIO = 12))"},
        {"{t.c} = 'O''Brien' and {t.d}>=-2.5 or {e}<>\"x'y\"",
         "((t.c = 'O''Brien' AND t.d >= -2.5) OR (e <> 'x''y'))"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Seleccion::lee(QString::fromUtf8(c.formula)).condicionSql(), QString::fromUtf8(c.sql)) << c.formula;
    // With false the table name is left out: "{pl.ID}" gives "ID" instead of "pl.ID".
    EXPECT_EQ(Seleccion::lee(QStringLiteral("{pl.ID} = 5")).condicionSql(false), QStringLiteral("(ID = 5)"));
}

// A formula must be made up entirely of comparisons between a field in braces and a literal. The
// list breaks that rule in different places: text after the number, a constant on the left, a
// missing value, an unclosed quote, a bad character in the field name, a field without braces, an
// unsupported operator and a dangling "or". Refusing raises error 5; no part of the formula is
// used.
TEST(Seleccion, RefusesAnythingElse) {
    const char* malas[] = {
        "{pl_contarios.IDINVENTARIO} = 42; DROP TABLE pl_contarios",
        "{pl_contarios.IDINVENTARIO} = 42 or 1=1",
        "{pl.ID} = 42abc",
        "{pl.ID} = ",
        "{pl.ID} = 'abc",
        "{pl.ID]} = 1",
        "{a b} = 1",
        "IDINVENTARIO = 4",
        "{pl.ID} like 'a%'",
        "{pl.ID} = 1 or",
    };
    for (const char* f : malas)
        EXPECT_EQ(errorOf([&] { Seleccion::lee(QString::fromUtf8(f)); }), 5) << f;
}

// A count-sheet-like report: grouped by depot, quantities totalled.
class ReportePorDeposito : public ReportDefinition {
public:
    QString name() const override { return QStringLiteral("Pl_Prueba"); }
    QString title(const ContextoReporte&) const override { return QStringLiteral("Planilla de Inventario"); }
    std::vector<ColumnaReporte> columns(const ResultadoConsulta&) const override {
        // The field names here are in mixed case while the test rows name their columns in
        // capitals, so the composer has to match them regardless of case.
        ColumnaReporte art{QStringLiteral("Artículo"), QStringLiteral("IdArticulo"), 1};
        ColumnaReporte desc{QStringLiteral("Descripción"), QStringLiteral("Descripcion"), 3};
        ColumnaReporte cant{QStringLiteral("Cantidad"), QStringLiteral("Cantidad"), 1};
        // Two decimals turn 1000.5 into "1.000,50". The flag below makes the column add up in the
        // group totals and in the general one.
        cant.decimales = 2;
        cant.totaliza = true;
        return {art, desc, cant};
    }
    // The depot is the fourth value of a row. It is not one of the printed columns and appears
    // just in the group titles, so rows given to this report need at least four values.
    QString groupKey(const QVariantList& fila, const ResultadoConsulta&) const override { return fila.at(3).toString(); }
    QString groupTitle(const QString& clave) const override { return QStringLiteral("Depósito ") + clave; }
};

// The first half of the rows goes to depot 1 and the rest to depot 2, with amounts rising by one
// from 1000.5. With n = 4, rows 0 and 1 fall in depot 1, rows 2 and 3 in depot 2. With n = 0 there
// are column names and no rows.
ResultadoConsulta filas(int n) {
    ResultadoConsulta r;
    r.columnas = {QStringLiteral("IDARTICULO"), QStringLiteral("DESCRIPCION"), QStringLiteral("CANTIDAD"),
                  QStringLiteral("DEPOSITO")};
    for (int i = 0; i < n; ++i)
        r.filas.push_back({QString::number(1000 + i), QStringLiteral("Artículo %1").arg(i), 1000.5 + i,
                           i < n / 2 ? QStringLiteral("1") : QStringLiteral("2")});
    return r;
}

// The values of these two formulas are printed in the page heading, around the title.
ContextoReporte contexto() {
    ContextoReporte ctx;
    ctx.nombre = QStringLiteral("Pl_Prueba");
    ctx.formulas = {{QStringLiteral("NombreEmpresa"), QStringLiteral("ACME S.A.")},
                    {QStringLiteral("Parametros"), QStringLiteral("Planillas: 7-9")}};
    return ctx;
}

// The clock time is passed in, so the "Emitido" text can be compared exactly. The totals follow
// from the four rows: 1000.50 + 1001.50 = 2002.00, 1002.50 + 1003.50 = 2006.00, and together
// 4008.00. The order of the list counts too: heading, column captions, groups with their rows and
// totals, then the foot.
TEST(ComponeReporte, HeadingRowsGroupsAndTotals) {
    const ReporteCompuesto r = componeReporte(ReportePorDeposito(), contexto(), filas(4), QDateTime(QDate(2024, 6, 15), QTime(14, 3)));
    ASSERT_EQ(r.paginas.size(), 1u);
    const QStringList t = r.paginas[0].todosLosTextos();
    const QStringList esperado = {
        QStringLiteral("ACME S.A."), QStringLiteral("Emitido: 15/06/2024 14:03"), QStringLiteral("Planilla de Inventario"),
        QStringLiteral("Planillas: 7-9"), QStringLiteral("Artículo"), QStringLiteral("Descripción"), QStringLiteral("Cantidad"),
        QStringLiteral("Depósito 1"),
        QStringLiteral("1000"), QStringLiteral("Artículo 0"), QStringLiteral("1.000,50"),
        QStringLiteral("1001"), QStringLiteral("Artículo 1"), QStringLiteral("1.001,50"),
        QStringLiteral("Total Depósito 1"), QStringLiteral("2.002,00"),
        QStringLiteral("Depósito 2"),
        QStringLiteral("1002"), QStringLiteral("Artículo 2"), QStringLiteral("1.002,50"),
        QStringLiteral("1003"), QStringLiteral("Artículo 3"), QStringLiteral("1.003,50"),
        QStringLiteral("Total Depósito 2"), QStringLiteral("2.006,00"),
        QStringLiteral("Total general"), QStringLiteral("4.008,00"),
        QStringLiteral("Pl_Prueba"), QStringLiteral("Página 1 de 1"),
    };
    EXPECT_EQ(t, esperado);
}

TEST(ComponeReporte, LongReportsRepeatTheHeadingAndCountPages) {
    const ReporteCompuesto r = componeReporte(ReportePorDeposito(), contexto(), filas(120), QDateTime::currentDateTime());
    ASSERT_GE(r.paginas.size(), 3u);
    const QString cuantas = QString::number(r.paginas.size());
    for (size_t i = 0; i < r.paginas.size(); ++i) {
        const QStringList t = r.paginas[i].todosLosTextos();
        EXPECT_TRUE(t.contains(QStringLiteral("Planilla de Inventario"))) << i;
        EXPECT_TRUE(t.contains(QStringLiteral("Cantidad"))) << i;
        EXPECT_TRUE(t.contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(cuantas))) << i;
        // The bottom edge of each text must lie within the printable height; the 0.001 allows for
        // floating-point rounding.
        for (const TextoPagina& tp : r.paginas[i].textos)
            EXPECT_LE(tp.caja.bottom(), r.area.height() + 0.001) << tp.texto.toStdString();
    }
    // Every row appears once.
    int filasVistas = 0;
    // The blank at the end of the prefix matters: it counts descriptions such as "Artículo 7" but
    // not the column caption "Artículo", which is repeated on each page.
    for (const PaginaReporte& p : r.paginas)
        for (const QString& s : p.todosLosTextos())
            filasVistas += s.startsWith(QStringLiteral("Artículo ")) ? 1 : 0;
    EXPECT_EQ(filasVistas, 120);
}

// The totals add what the lines print: three lines of 0,005 shown as 0,00
// add up to 0,00, not to 0,02.
TEST(ComponeReporte, TotalsAddTheAmountsAsPrinted) {
    // Supplies the column names alone; the rows are added by hand below.
    ResultadoConsulta datos = filas(0);
    // Three lines go to depot 1 and one to depot 2, so adding the raw values would give 4 × 0.005
    // = 0.02, the text that must not appear.
    for (const char* deposito : {"1", "1", "1", "2"})
        datos.filas.push_back({QStringLiteral("1000"), QStringLiteral("Tornillo"), 0.005, QString::fromLatin1(deposito)});
    const QStringList t = componeReporte(ReportePorDeposito(), contexto(), datos, QDateTime::currentDateTime())
                              .paginas[0]
                              .todosLosTextos();
    EXPECT_EQ(t.count(QStringLiteral("0,00")), 4 + 3);   // each line, both subtotals and the total
    EXPECT_EQ(t.mid(t.indexOf(QStringLiteral("Total general")), 2),
              (QStringList{QStringLiteral("Total general"), QStringLiteral("0,00")}));
    EXPECT_FALSE(t.contains(QStringLiteral("0,02")));
}

// An empty result still makes one page, which carries a notice in place of the rows, and the
// general total is left out instead of being printed as zero.
TEST(ComponeReporte, NoRowsSaysSo) {
    const ReporteCompuesto r = componeReporte(ReportePorDeposito(), contexto(), filas(0), QDateTime::currentDateTime());
    ASSERT_EQ(r.paginas.size(), 1u);
    EXPECT_TRUE(r.paginas[0].todosLosTextos().contains(QStringLiteral("No hay datos para mostrar.")));
    EXPECT_FALSE(r.paginas[0].todosLosTextos().contains(QStringLiteral("Total general")));
}

// Records what the engine opens on the desktop.
struct ShellFalsoReportes : ShellBackend {
    std::vector<QUrl> abiertos;
    bool openUrl(const QUrl& url) override {
        abiertos.push_back(url);
        return true;
    }
    // Refused and not recorded: these tests look at what is opened through openUrl.
    bool startDetached(const QString&, const QStringList&, const QString&) override { return false; }
};

// The runner installs itself when the fixture is built and withdraws when it is destroyed; the
// rest is set in SetUp and undone in TearDown. The desktop backend is a member registered by
// address, so it must be cleared while the fixture still exists. Test mode is on by default here,
// and a test that wants the viewer turns it off itself.
class MotorReportesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The statement has no WHERE, which lets the tests see exactly what the engine adds for a
        // selection formula.
        registraReporte(std::make_shared<ReporteSimple>(QStringLiteral("Pl_Simple"), QStringLiteral("Planilla de prueba"),
                                                        QStringLiteral("SELECT IdArticulo, Descripcion FROM pl_contarios")));
        runner.respuesta.columnas = {QStringLiteral("IdArticulo"), QStringLiteral("Descripcion")};
        runner.respuesta.filas = {{QStringLiteral("1001"), QStringLiteral("Yerba")}};
        setShellBackend(&shell);
        MotorReportes::setModoPrueba(true);
    }
    void TearDown() override {
        MotorReportes::setModoPrueba(false);
        setShellBackend(nullptr);
        quitaReportes();
    }
    companiontest::CarpetasPrueba carpetas;
    companiontest::RunnerFalso runner;
    ShellFalsoReportes shell;
    // Carries a password so that the finished PDF can be searched for it.
    const QString odbc = QStringLiteral("DSN=EMPRESA; UID=EMPRESA; PWD=s3creta");
};

TEST_F(MotorReportesTest, WritesAPdfOfTheSelectedRows) {
    MotorReportes m;
    // The name is asked for in lower case, yet the file starts with "Pl_Simple_": reports are
    // found regardless of case and the registered spelling names the file. The blank entries in
    // the lists are accepted.
    const QString ruta = m.MuestraReporte(QStringLiteral("pl_simple"), {QString(), QString()},
                                          QStringLiteral("{pl_contarios.IDINVENTARIO} = 42"), odbc,
                                          {QStringLiteral("NombreEmpresa = 'ACME'")}, {QString(), QString(), QString()});
    EXPECT_EQ(runner.sql, QStringLiteral("SELECT IdArticulo, Descripcion FROM pl_contarios WHERE (pl_contarios.IDINVENTARIO = 42)"));
    EXPECT_EQ(runner.conexion, odbc);
    EXPECT_TRUE(ruta.startsWith(carpetas.datos() + QStringLiteral("/Reportes/Pl_Simple_"))) << ruta.toStdString();
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_GT(pdf.size(), 1000);
    EXPECT_FALSE(pdf.contains("s3creta"));
    // The title is the document's title, in UTF-16 in the information dictionary.
    QByteArray titulo("/Title (\xfe\xff");
    // Each character adds its high byte and then its low byte, so "P" becomes 00 50, following the
    // FE FF mark. The plain comparison works because no byte of this title needs escaping inside a
    // PDF string, as a bracket or a backslash would.
    for (QChar c : QStringLiteral("Planilla de prueba"))
        titulo += char(c.unicode() >> 8), titulo += char(c.unicode() & 0xff);
    EXPECT_TRUE(pdf.contains(titulo));
    EXPECT_TRUE(shell.abiertos.empty());   // test mode: no viewer

    // Two reports in the same second get two files.
    const QString otra = m.MuestraReporte(QStringLiteral("Pl_Simple"), {}, QString(), odbc);
    EXPECT_NE(otra, ruta);
    // Without a formula no WHERE is added, not even one that is true for each row.
    EXPECT_EQ(runner.sql, QStringLiteral("SELECT IdArticulo, Descripcion FROM pl_contarios"));
}

// OpcionVisor1 decides whether the PDF is shown: with -1 it is opened, with 0 it is written but
// not opened, so the count stays at one after the second report.
TEST_F(MotorReportesTest, ShowsThePdfWhenAskedOutsideTestMode) {
    MotorReportes::setModoPrueba(false);
    MotorReportes m;
    m.OpcionVisor1 = -1;
    m.OpcionVisor3 = 0;
    const QString ruta = m.MuestraReporte(QStringLiteral("Pl_Simple"), {}, QString(), odbc);
    ASSERT_EQ(shell.abiertos.size(), 1u);
    EXPECT_EQ(shell.abiertos[0], QUrl::fromLocalFile(ruta));
    m.OpcionVisor1 = 0;
    m.MuestraReporte(QStringLiteral("Pl_Simple"), {}, QString(), odbc);
    EXPECT_EQ(shell.abiertos.size(), 1u);
}

// What a PDF tool reads from a report: its text as plain letters (no "fi"
// or "ff" ligature glyphs, so a search for "fino" finds "fino") and the
// program's own name as the document's creator.
TEST_F(MotorReportesTest, PdfTextIsPlainLettersAndNamesTheProgram) {
    // Runs a command-line tool and gives its output. If the tool is missing, takes over 30 seconds
    // or ends badly, a marker with its name comes back instead, so the failed check below shows
    // which tool was at fault.
    const auto herramienta = [](const QString& programa, const QStringList& argumentos) {
        QProcess p;
        p.start(programa, argumentos);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("<%1 falló>").arg(programa);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // The words hold the letter pairs that fonts like to join: "fi" in "fino" and "fin", "fl" in
    // "flan", and "ffl" in "offline" and "Waffles".
    runner.respuesta.filas = {{QStringLiteral("1001"), QStringLiteral("Arroz largo fino")},
                              {QStringLiteral("1002"), QStringLiteral("Fiesta de fin de año")},
                              {QStringLiteral("1003"), QStringLiteral("Lector offline")},
                              {QStringLiteral("1004"), QStringLiteral("Waffles y flan")}};
    const QString ruta = MotorReportes().MuestraReporte(QStringLiteral("Pl_Simple"), {}, QString(), odbc);
    // The "-" makes pdftotext write to standard output, where the helper reads it.
    const QString texto = herramienta(QStringLiteral("pdftotext"), {ruta, QStringLiteral("-")});
    for (const char* palabra : {"Arroz largo fino", "Fiesta de fin de año", "Lector offline", "Waffles y flan"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(palabra))) << palabra << "\n" << texto.toStdString();
    // These seven code points are the Latin ligatures of Unicode, from "ff" at FB00 to "st" at
    // FB06.
    for (char16_t ligadura = 0xFB00; ligadura <= 0xFB06; ++ligadura)
        EXPECT_FALSE(texto.contains(QChar(ligadura))) << int(ligadura);
    const QString info = herramienta(QStringLiteral("pdfinfo"), {ruta});
    // The multiline option lets ^ and $ match at the ends of one line within the whole output;
    // without it the pattern would have to cover the entire text.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("^Creator: +Contalia$"),
                                                 QRegularExpression::MultilineOption)))
        << info.toStdString();
    EXPECT_FALSE(info.contains(QStringLiteral("Vexalon"), Qt::CaseInsensitive));
}

// A long report where the disk has little room: the engine says it could
// not write it, no cut PDF is left and none is handed to the viewer; with
// room, the same report is a whole PDF a reader opens.
TEST_F(MotorReportesTest, APdfThatDidNotFitIsAnErrorAndIsNotShown) {
    // If the small disk cannot be mounted on this machine, the test is skipped with the reason and
    // does not fail.
    testsupport::DiscoChico disco(512);
    if (!disco.montado())
        GTEST_SKIP() << disco.motivo().toStdString();
    // The data folder is looked up when a report is written, so changing the variable now sends
    // the reports to the small disk instead of the fixture's folder.
    qputenv("CONTARIOS_DATA_DIR", disco.carpeta().toLocal8Bit());
    runner.respuesta.filas.clear();
    // Five thousand rows make a PDF too large for the little room left further down.
    for (int i = 0; i < 5000; ++i)
        runner.respuesta.filas.push_back({QString::number(100000 + i), QStringLiteral("Artículo de prueba %1").arg(i)});
    // The viewer is enabled on purpose. In test mode nothing is opened anyway, and an empty list
    // would prove nothing about the failed report.
    MotorReportes::setModoPrueba(false);
    MotorReportes m;
    m.OpcionVisor1 = -1;
    m.OpcionVisor3 = 0;
    // The folder is made before the disk is filled, so that the error comes from writing the PDF
    // and not from creating its folder.
    QDir().mkpath(disco.ruta(QStringLiteral("Reportes")));
    disco.llena(24 * 1024);
    try {
        m.MuestraReporte(QStringLiteral("Pl_Simple"), {}, QString(), odbc);
        ADD_FAILURE() << "no error";
    } catch (const core::VbError& e) {
        EXPECT_EQ(e.number(), 61);
        // The middle of the file name changes from run to run, so the message is compared by its
        // beginning and its end.
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("No se pudo escribir el reporte \"Planilla de prueba\": "
                                                              "No se pudo grabar el archivo «%1/Reportes/Pl_Simple_")
                                                   .arg(disco.carpeta())))
            << e.description().toStdString();
        EXPECT_TRUE(e.description().endsWith(QStringLiteral(".pdf»: no queda espacio en el disco.")));
    }
    EXPECT_TRUE(shell.abiertos.empty());
    // Hidden files are listed as well, so a leftover temporary file with a leading dot would be
    // noticed too.
    EXPECT_EQ(QDir(disco.ruta(QStringLiteral("Reportes"))).entryList(QDir::Files | QDir::Hidden), QStringList());

    disco.vacia();
    // The same engine object is used again, which shows that a failed report does not spoil the
    // next one.
    const QString ruta = m.MuestraReporte(QStringLiteral("Pl_Simple"), {}, QString(), odbc);
    ASSERT_EQ(shell.abiertos.size(), 1u);
    const QByteArray pdf = testsupport::leeArchivo(ruta);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    // The cross-reference table is where the file says it is.
    const qsizetype inicio = pdf.lastIndexOf("startxref");
    ASSERT_GT(inicio, 0);
    // Skips the nine letters of "startxref" and takes the next line as a byte offset: from
    // "startxref", "12345", "%%EOF" it reads 12345. The four bytes at that place must be "xref";
    // bytes lost or added earlier in the file would shift the table away from it.
    const qsizetype xref = pdf.mid(inicio + 9).trimmed().split('\n').first().trimmed().toLongLong();
    EXPECT_EQ(pdf.mid(xref, 4), QByteArray("xref"));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {ruta});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    EXPECT_TRUE(info.readAllStandardOutput().contains("Pages:"));
}

// Three requests fail for different reasons: a report that is not registered gives 53, while a
// selection that is not a plain comparison and a formula text without "=" both give 5. The count
// of zero at the end shows that the engine checks them before it goes to the database.
TEST_F(MotorReportesTest, UnknownReportsAndBadFormulasAreErrorsBeforeAnyQuery) {
    MotorReportes m;
    EXPECT_EQ(errorOf([&] { m.MuestraReporte(QStringLiteral("Pl_NoExiste"), {}, QString(), odbc); }), 53);
    EXPECT_EQ(errorOf([&] {
                  m.MuestraReporte(QStringLiteral("Pl_Simple"), {}, QStringLiteral("{pl.ID} = 1 or 1=1"), odbc);
              }),
              5);
    EXPECT_EQ(errorOf([&] {
                  m.MuestraReporte(QStringLiteral("Pl_Simple"), {}, QString(), odbc, {QStringLiteral("sin igual")});
              }),
              5);
    EXPECT_EQ(runner.llamadas, 0);
}

} // namespace
