/*
 * Checks the report side of the count sheets, first as plain text and then as finished PDFs. The
 * text tests compare the selection formula, the sheet list, the typed-number filter and the
 * lookup's SQL with exact strings, without a database. The PDF tests store known sheets, call a
 * report function, turn the file it returns into text with pdftotext and look for the figures that
 * must or must not be printed. The fixture sets process-wide state before each of them (connection
 * string, query runner, test mode) and TearDown takes it back. Box answers have to be queued
 * before the call that opens the box.
 */
#include "counts/informes.h"
#include "counts/sentencias.h"

#include "app/globals.h"
#include "app/plataforma.h"
#include "app/startup.h"
#include "lookup/clscons3.h"
#include "planillas_fixture.h"
#include "platform/companion/consultas.h"
#include "platform/companion/globales.h"
#include "platform/companion/reportes.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

using planillastest::PlanillasEnMotores;

TEST(InformesPlanillaTextos, SelectionAndSheetListJoinTheNumbersTrimmed) {
    struct Caso {
        QStringList planillas;
        const char* seleccion;
        const char* lista;
    };
    // Blank entries are dropped before joining, so " " and "5" give a single condition with no
    // stray "or". An empty list gives two empty texts, not a bare "Planillas: ".
    const Caso casos[] = {
        {{QStringLiteral(" 7 ")}, "{pl_contarios.IDINVENTARIO} = 7", "Planillas: 7"},
        {{QStringLiteral("7"), QStringLiteral("9"), QStringLiteral("12")},
         "{pl_contarios.IDINVENTARIO} = 7 or {pl_contarios.IDINVENTARIO} = 9 or {pl_contarios.IDINVENTARIO} = 12",
         "Planillas: 7-9-12"},
        {{}, "", ""},
        {{QStringLiteral(" "), QStringLiteral("5")}, "{pl_contarios.IDINVENTARIO} = 5", "Planillas: 5"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(counts::formulaSeleccionPlanillas(c.planillas), QString::fromUtf8(c.seleccion));
        EXPECT_EQ(counts::listaPlanillas(c.planillas), QString::fromUtf8(c.lista));
    }
    // A blank company name stays as one space between the quotes; the formula is not trimmed down
    // to ''.
    EXPECT_EQ(counts::formulaEmpresa(QStringLiteral(" ")), QStringLiteral("NombreEmpresa = ' '"));
    EXPECT_EQ(counts::formulaParametros(QStringLiteral("Planillas: 7")), QStringLiteral("Parametros = 'Planillas: 7'"));
    // Only the outer blanks are forgiven. What remains must be digits alone: an inner space, a
    // sign or a decimal point turns the whole entry into an empty string.
    EXPECT_EQ(counts::numeroPlanillaTecleado(QStringLiteral("  42 ")), QStringLiteral("42"));
    for (const char* malo : {"", "4 2", "7 or 1=1", "-3", "1.5"})
        EXPECT_TRUE(counts::numeroPlanillaTecleado(QString::fromLatin1(malo)).isEmpty()) << malo;
}

// The SQL is compared as a whole, so the double space before with(nolock) and the mixed case of
// Consolidado count too. A change to the query needs the same change here.
TEST(InformesPlanillaTextos, TheValuedLookupLeavesOutMergedSheets) {
    EXPECT_EQ(counts::sqlPlanillasValorizables(),
              QStringLiteral("Select idInventario, IdDeposito, Fecha, Observaciones from PL_CONTARIOScab  with(nolock) "
                             "where (Consolidado = -1 or Consolidado = -2 or consolidado = 0) order by idInventario desc"));
}

// Three sheets back these tests: 7 with two lines, 9 with one, and 8, which no test asks for and
// which shows when a selection lets in too much.
class InformesPdf : public PlanillasEnMotores {
protected:
    void SetUp() override {
        PlanillasEnMotores::SetUp();
        // A return in the base SetUp ends only that function, so a failure or skip there has to be
        // asked for here before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The doubled quote is SQL's escape: the stored name is Ferretería O'Hara, whose
        // apostrophe also has to survive the quoted report formula.
        bd_.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'NOMBRE', "
                                "'Ferretería O''Hara')"));
        planilla(7, QDate(2026, 3, 2), QStringLiteral("Recuento anual"));
        // The numbers are stock, first count, second count and cost. A second count of 0 means the
        // first one stands: 101 differs by 11 - 12 = -1, while 102 uses its second count, 38 - 40
        // = -2.
        linea(7, QStringLiteral("101"), 12, 11, 0, 10);
        linea(7, QStringLiteral("102"), 40, 35, 38, 2.5);
        planilla(9, QDate(2026, 3, 5));
        linea(9, QStringLiteral("103"), 200, 180, 0, 0.75);
        planilla(8, QDate(2026, 3, 3));
        // Reuses article 101 with a stock of 999, a figure found on no other sheet, so its
        // presence in a report points to sheet 8.
        linea(8, QStringLiteral("101"), 999, 1, 0, 10);
        // The test server trusts its local logins: any password opens it.
        clave_ = bd_.password.isEmpty() ? QStringLiteral("Clave-Secreta-91") : bd_.password;
        // The password must not be empty here: contains() of an empty string is true, so the
        // checks that it is absent could not pass.
        app::gCadenaODBC = app::cadenaODBC(bd_.base, bd_.usuario, clave_);
        app::instalaConsultasCompanion(bd_.servidor);
        vexalon2::MotorReportes::setModoPrueba(true);
    }
    // These settings outlive the fixture object. The runner has to go in particular because a test
    // may install one that captures the fixture itself.
    void TearDown() override {
        vexalon2::MotorReportes::setModoPrueba(false);
        vexalon2::setQueryRunner({});
        vexalon2::quitaReportes();
        app::gCadenaODBC.clear();
    }

    // Runs pdftotext with -layout, which keeps the columns side by side, and "-" to write to
    // standard output. A failure or a 30 second timeout comes back as marker text, so the checks
    // for expected words fail and print the reason.
    static QString textoPdf(const QString& ruta) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QStringLiteral("<pdftotext falló: %1>").arg(p.errorString());
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QString clave_;

    static QByteArray bytes(const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_P(InformesPdf, TheSheetReportShowsHeaderLinesDifferencesAndTotals) {
    // The blanks around the number must not matter. The stock total expected below is 12 + 40 =
    // 52,00.
    const QString ruta = counts::ReporteConSaldos(QStringLiteral("  7 "));
    ASSERT_FALSE(ruta.isEmpty());
    EXPECT_TRUE(ui_->messages().empty());
    EXPECT_EQ(vexalon2::gMotorReportes().AjusteFinal, 10);
    const QString t = textoPdf(ruta);
    for (const char* esperado : {"Ferretería O'Hara", "Planilla de Inventario", "Planilla Nº 7", "02/03/2026", "Central",
                                 "Recuento anual", "Tornillo 3/8", "Tuerca hexagonal", "Stock", "Conteo 1", "Conteo 2",
                                 "Diferencia", "12,00", "-1,00", "38,00", "-2,00", "Total general", "52,00",
                                 "Página 1 de 1", "Pl_Contario"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    // Only the sheet asked for.
    EXPECT_FALSE(t.contains(QStringLiteral("Arandela"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("999"))) << t.toStdString();
    // The connection's password reaches neither the text nor the file.
    EXPECT_FALSE(t.contains(clave_));
    // Looks at the raw bytes as well, since pdftotext gives back only the page text and not the
    // file's other content.
    EXPECT_FALSE(bytes(ruta).contains(clave_.toUtf8()));
}

// The header the store writes keeps the depot trimmed, and the report
// names it; a header written right-aligned, as the depots keep their codes,
// is named too.
TEST_P(InformesPdf, TheReportNamesTheDepotOfAStoredHeaderAndOfAPaddedOne) {
    // Builds the header with the store's own statement, so the value read back next is what the
    // program keeps, while header 12 is inserted by hand to get the padded code.
    bd_.exec(counts::sqlEncabezado(QStringLiteral("V"), 11, QStringLiteral("20260310"), QStringLiteral("1"), QString(), false));
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT IDDEPOSITO FROM PL_CONTARIOScab WHERE IDINVENTARIO = 11")).text(),
              QStringLiteral("1"));
    linea(11, QStringLiteral("101"), 5, 4, 0, 10);
    bd_.exec(QStringLiteral("INSERT INTO PL_CONTARIOScab (IDINVENTARIO, FECHA, IDDEPOSITO, CONSOLIDADO) VALUES (12, %1, '   1', 0)")
                 .arg(db::sqlDateLiteral(vb::Date(QDate(2026, 3, 11)))));
    linea(12, QStringLiteral("102"), 5, 4, 0, 10);
    for (const char* n : {"11", "12"}) {
        const QString t = textoPdf(counts::ReporteConSaldos(QString::fromLatin1(n)));
        EXPECT_TRUE(t.contains(QStringLiteral("Depósito: 1 - Central"))) << n << "\n" << t.toStdString();
    }
}

// The blind sheet is for counting by hand: it shows what to count and
// empty boxes to write in, never the book stock nor counts typed before.
TEST_P(InformesPdf, TheBlindReportShowsNeitherStockNorCounts) {
    const QString ruta = counts::ReporteCiego(QStringLiteral("7"));
    ASSERT_FALSE(ruta.isEmpty());
    const QString t = textoPdf(ruta);
    for (const char* esperado : {"Conteo Ciego", "Tornillo 3/8", "101", "Conteo 1", "Conteo 2"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    for (const char* oculto : {"Stock", "Diferencia", "12,00", "40,00", "11,00", "35,00", "38,00", "0,00", "-1,00"})
        EXPECT_FALSE(t.contains(QString::fromUtf8(oculto))) << oculto << "\n" << t.toStdString();
}

// Every report prints each column's text whole: codes stored right-aligned
// in their 25 places, column titles, and amounts in the billions.
TEST_P(InformesPdf, EveryReportPrintsItsColumnsWhole) {
    planilla(10, QDate(2026, 3, 6));
    linea(10, QStringLiteral("102"), 123456, 120000, 0, 98765.43);
    struct Caso {
        QString ruta;
        std::vector<const char*> esperados;
    };
    const Caso casos[] = {
        {counts::ReporteConSaldos(QStringLiteral("7")),
         {"101", "102", "Tornillo 3/8", "Tuerca hexagonal", "Artículo", "Descripción", "Unidad", "Diferencia"}},
        {counts::ReporteCiego(QStringLiteral("7")), {"101", "102", "Artículo", "Unidad", "Conteo 1", "Conteo 2"}},
        {counts::ReporteValorizado({QStringLiteral("7"), QStringLiteral("9"), QStringLiteral("10")}),
         {"101", "102", "103", "Tornillo 3/8", "Artículo", "Unidad", "Diferencia", "Valor Conteo", "Valor Dif.",
          "12.193.184.926,08", "11.851.851.600,00", "-341.333.326,08"}},
    };
    for (const Caso& c : casos) {
        ASSERT_FALSE(c.ruta.isEmpty());
        // With the variable set to a folder, each PDF is copied there to be looked at. QFile::copy
        // does not replace an existing file, so an earlier copy of the same name stays.
        if (qEnvironmentVariableIsSet("CONTARIOS_GUARDA_CAPTURAS"))
            QFile::copy(c.ruta, qEnvironmentVariable("CONTARIOS_GUARDA_CAPTURAS") + QLatin1Char('/') +
                                    QFileInfo(c.ruta).fileName());
        const QString t = textoPdf(c.ruta);
        // U+2026 is the ellipsis that marks text shortened to fit its column; one anywhere on the
        // page means a column is too narrow.
        EXPECT_FALSE(t.contains(QChar(0x2026))) << t.toStdString();
        for (const char* esperado : c.esperados)
            EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    }
}

TEST_P(InformesPdf, TheValuedReportCoversTheChosenSheetsWithValuesAndTotals) {
    // Sheet 7 totals 110 + 95 = 205 with a difference of -10 - 5 = -15. Adding sheet 9 gives 205 +
    // 135 = 340 counted against 120 + 100 + 150 = 370 in stock, hence -30.
    const QString ruta = counts::ReporteValorizado({QStringLiteral("7"), QStringLiteral(" 9")});
    ASSERT_FALSE(ruta.isEmpty());
    const QString t = textoPdf(ruta);
    // Sheet 7: 101 counts 11 at 10 (110, stock 120, -10); 102 counts 38 at 2.5
    // (95, stock 100, -5). Sheet 9: 103 counts 180 at 0.75 (135, stock 150, -15).
    for (const char* esperado : {"Planillas: 7-9", "Planilla Nº 7", "Planilla Nº 9", "Valor Stock", "110,00", "95,00",
                                 "135,00", "Total Planilla Nº 7", "205,00", "-15,00", "Total general", "340,00", "370,00",
                                 "-30,00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    // Sheet 8 lies between the two chosen numbers, so a selection made as a range from 7 to 9
    // would let it in.
    EXPECT_FALSE(t.contains(QStringLiteral("Planilla Nº 8")));
}

TEST_P(InformesPdf, ABadSheetNumberIsRefusedWithoutAReport) {
    ui_->answer(ui::OK);
    // Placed in the selection formula as typed, "or 1=1" would hold for every sheet. The number is
    // refused first: one message quoting the entry, and an empty path.
    EXPECT_TRUE(counts::ReporteConSaldos(QStringLiteral("7 or 1=1")).isEmpty());
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("El número de planilla \"7 or 1=1\" no es válido."));
}

TEST_P(InformesPdf, AnEngineFailureIsToldWithoutThePassword) {
    // Replaces the runner SetUp installed with one that always fails, its error text carrying the
    // password as a connection error might. The box must name the report and leave the password
    // out.
    vexalon2::setQueryRunner([this](const QString&, const QString&) {
        vexalon2::ResultadoConsulta r;
        r.numeroError = 208;
        r.descripcionError = QStringLiteral("login PWD=%1 refused").arg(clave_);
        return r;
    });
    ui_->answer(ui::OK);
    EXPECT_TRUE(counts::ReporteCiego(QStringLiteral("7")).isEmpty());
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_TRUE(ui_->messages()[0].text.startsWith(QStringLiteral("No se pudo emitir el reporte \"Pl_ContCiego\".")));
    EXPECT_FALSE(ui_->messages()[0].text.contains(clave_));
    EXPECT_EQ(ui_->messages()[0].icon, ui::Icon::Critical);
}

TEST_P(InformesPdf, TheValuedLookupTicksSheetsAndAnEmptyChoiceStillMakesTheReport) {
    std::optional<lookup::DatosVentanaLista> vista;
    // The lambda holds this by reference, so resetting it later changes what the same window
    // answers. The trailing blank of "9 " must be trimmed and the order of ticking kept: 9 before
    // 7.
    std::optional<QList<vb::Value>> tildadas = QList<vb::Value>{vb::Value(QStringLiteral("9 ")), vb::Value(QStringLiteral("7"))};
    lookup::instalaVentanaLista([&](lookup::DatosVentanaLista& v) {
        // A copy is kept because the window's data belongs to the caller and is checked after the
        // call has returned.
        vista = v;
        v.Valores = tildadas;
        v.ValorDevuelto = tildadas ? QStringLiteral("9") : QString();
    });
    EXPECT_EQ(counts::EligePlanillasValorizado(), (QStringList{QStringLiteral("9"), QStringLiteral("7")}));
    ASSERT_TRUE(vista);
    EXPECT_TRUE(vista->sql.contains(QStringLiteral("(Consolidado = -1 or Consolidado = -2 or consolidado = 0)"))) << vista->sql.toStdString();
    EXPECT_EQ(vista->CampoDevuelto.toUpper(), QStringLiteral("IDINVENTARIO"));
    EXPECT_TRUE(vista->CheckBoxes);

    tildadas.reset();   // cancelled
    const QStringList ninguna = counts::EligePlanillasValorizado();
    EXPECT_TRUE(ninguna.isEmpty());
    // The installed lambda refers to locals of this test, so it has to be removed before they go
    // out of scope.
    lookup::instalaVentanaLista({});

    // Nothing chosen: the engine is still called, with no selection and an empty sheet list.
    const QString ruta = counts::ReporteValorizado(ninguna);
    ASSERT_FALSE(ruta.isEmpty());
    const QString t = textoPdf(ruta);
    EXPECT_TRUE(t.contains(QStringLiteral("Planilla de Inventario Valorizada"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Planillas:"))) << t.toStdString();
}

PLANILLAS_ON_ENGINES(InformesPdf);

} // namespace
