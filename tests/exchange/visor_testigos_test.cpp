// The import archive tab: listing the archived collector files, reading one
// back with its articles, and the witness page.
#include "counts/planilla_fixture.h"
#include "exchange/visor_testigos.h"
#include "lookup/balanza.h"
#include "platform/vb/codec.h"

#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates the folder if needed and writes one archived file in Windows-1252. With no texto the
// file stays empty, which is enough where only names are looked at. A failing ASSERT inside a
// helper returns from the helper alone, so the calling test goes on with the file absent. The
// QFile closes as it leaves scope, so the text is on disk when the caller goes to read it.
void escribeTestigo(const QString& carpeta, const QString& nombre, const QString& texto = QString()) {
    ASSERT_TRUE(QDir().mkpath(carpeta));
    QFile f(QDir(carpeta).filePath(nombre));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vb::toCp1252(texto));
}

TEST(ArchivoTestigos, FilesAreListedByDeviceAndShownByTheirStamp) {
    QTemporaryDir tmp;
    // A sheet id that would climb out of the base folder yields an empty path instead of a folder.
    EXPECT_TRUE(exchange::carpetaTestigosPlanilla(tmp.path(), QStringLiteral("../12")).isEmpty());
    const QString carpeta = exchange::carpetaTestigosPlanilla(tmp.path(), QStringLiteral("12"));
    EXPECT_TRUE(carpeta.endsWith(QStringLiteral("TESTIGO/INVENTARIO/Planilla_12")));
    // Nothing has been archived for the sheet yet, so each column must come back empty.
    for (const auto& c : exchange::ListaArchivosTestigo(carpeta))
        EXPECT_TRUE(c.empty());

    // The later Symbol stamp is written before the earlier one, so creation order cannot pass for
    // sorting. Six of the eight names must be listed; the unknown label "otro" and the .csv
    // extension must not.
    for (const char* n : {"Symbol_12032024140510.txt", "Symbol_12032024140509.txt", "Symbol_12032024140509_2.txt",
                          "PSion_01012025093000.txt", "UnitechBASICO_02022025101010.txt", "UnitechGENERAL_03032025.txt",
                          "otro_12032024140509.txt", "Unitech_12032024140509.csv"})
        escribeTestigo(carpeta, QString::fromLatin1(n));
    const auto columnas = exchange::ListaArchivosTestigo(carpeta);
    // Reduces a column to its shown texts, so one comparison checks content, order and count
    // together.
    const auto textos = [](const std::vector<exchange::ArchivoTestigo>& c) {
        QStringList t;
        for (const auto& a : c)
            t << a.texto;
        return t;
    };
    // The shown text is padded with fixed runs of blanks: twelve between name and date, three
    // between date and time.
    const QString doce = QString(12, QLatin1Char(' '));
    const QString tres = QString(3, QLatin1Char(' '));
    // Within the column the order is by stamp, then by repeat number. The digits 12032024140509
    // show as 12/03/2024 and 14:05:09, and the suffix "_2" of the file name becomes " (2)" after
    // the time.
    EXPECT_EQ(textos(columnas[0]),
              (QStringList{QStringLiteral("Symbol.txt") + doce + QStringLiteral("12/03/2024") + tres + QStringLiteral("14:05:09"),
                           QStringLiteral("Symbol.txt") + doce + QStringLiteral("12/03/2024") + tres +
                               QStringLiteral("14:05:09 (2)"),
                           QStringLiteral("Symbol.txt") + doce + QStringLiteral("12/03/2024") + tres + QStringLiteral("14:05:10")}));
    EXPECT_EQ(textos(columnas[1]).size(), 1);
    // Both Unitech labels share the third column. The size is asserted because the lines below
    // index into it.
    ASSERT_EQ(columnas[2].size(), 2u);
    EXPECT_EQ(columnas[2][0].texto, QStringLiteral("UnitechBASICO.txt") + doce + QStringLiteral("02/02/2025") + tres +
                                        QStringLiteral("10:10:10"));
    EXPECT_EQ(columnas[2][1].etiqueta, QStringLiteral("UnitechGENERAL"));
    // A stamp of eight digits has a date and no time, so 03032025 is shown at 00:00:00 and not
    // left out of the list.
    EXPECT_EQ(columnas[2][1].texto, QStringLiteral("UnitechGENERAL.txt") + doce + QStringLiteral("03/03/2025") + tres +
                                        QStringLiteral("00:00:00"));
    // Every listed file is its own path.
    for (const auto& c : columnas)
        for (const auto& a : c)
            EXPECT_TRUE(QFile::exists(a.ruta)) << a.ruta.toStdString();
}

// The page comes back as a list of lines checked by fixed index, so a line added to or taken from
// the top of the page shifts every expectation after it.
TEST(ArchivoTestigos, TheWitnessPageEscapesEveryText) {
    // The input covers a title with angle brackets, an empty heading, a value with blanks at both
    // ends, an empty cell, and a letter that Windows-1252 cannot hold.
    const QStringList h = exchange::GrillaAHtml(QStringLiteral("Symbol.txt <1>"), {QString(), QStringLiteral("IdArticulo")},
                                                {{QStringLiteral(" 77 "), QStringLiteral("Te <verde> & \"limon\"")},
                                                 {QString(), QStringLiteral("Ω")}},
                                                QStringLiteral("/datos"));
    const QString blancos = QStringLiteral("&nbsp;").repeated(6);
    EXPECT_EQ(h.mid(0, 4), (QStringList{QStringLiteral("<html>"), QString(), QStringLiteral("</head>"), QString()}));
    EXPECT_EQ(h[4], QStringLiteral("<body background=\"") + QDir::toNativeSeparators(QStringLiteral("/datos/stone.jpg")) +
                        QStringLiteral("\" text=\"navy\">"));
    // The Ó stays a plain letter because Windows-1252 has it; the Ω further down has to become a
    // numeric reference.
    EXPECT_EQ(h[6], QStringLiteral("<H1 ALIGN = CENTER>TESTIGO DE IMPORTACIÓN</H1>"));
    EXPECT_EQ(h[9], QStringLiteral("<H2 ALIGN = CENTER>Symbol.txt &lt;1&gt;</H2>"));
    // Six hard blanks go on each side of a heading, so an empty heading leaves twelve in a row.
    EXPECT_EQ(h[13], QStringLiteral("<TH bgcolor = \"yellow\">") + blancos + blancos);
    EXPECT_EQ(h[14], QStringLiteral("<TH bgcolor = \"yellow\">") + blancos + QStringLiteral("IdArticulo") + blancos);
    // The cell's own blanks are trimmed and a "&nbsp " is put in front. The ampersand has to be
    // escaped before the other characters: the other way round, "<" would end up as "&amp;lt;".
    EXPECT_EQ(h[15], QStringLiteral("<TR> <TD>&nbsp 77<TD>&nbsp Te &lt;verde&gt; &amp; &quot;limon&quot;"));
    // An empty cell is filled with a second "&nbsp", so it is never written bare. The Ω is code
    // point 937.
    EXPECT_EQ(h[16], QStringLiteral("<TR> <TD>&nbsp &nbsp<TD>&nbsp &#937;"));
    // Taking everything from index 17 also proves that the two data rows used one line each and
    // that nothing follows the closing tag.
    EXPECT_EQ(h.mid(17), (QStringList{QStringLiteral("</TABLE>"), QStringLiteral("</BODY>"), QStringLiteral("</HTML>")}));

    // The page goes under the name chosen, ".xls" added only where it lacks it.
    EXPECT_EQ(exchange::nombrePaginaTestigo(QStringLiteral("/tmp/a.b/testigo.v1.xls")), QStringLiteral("/tmp/a.b/testigo.v1.xls"));
    // The extension is recognised in either case and kept as typed.
    EXPECT_EQ(exchange::nombrePaginaTestigo(QStringLiteral("/tmp/testigo.XLS")), QStringLiteral("/tmp/testigo.XLS"));
    EXPECT_EQ(exchange::nombrePaginaTestigo(QStringLiteral("/tmp/testigo")), QStringLiteral("/tmp/testigo.xls"));
    // What follows the last dot is not taken for an extension to replace; doing so would give
    // /tmp/resumen.xls, which may be another file.
    EXPECT_EQ(exchange::nombrePaginaTestigo(QStringLiteral("/tmp/resumen.v2")), QStringLiteral("/tmp/resumen.v2.xls"));
}

// Adds one known article and the archive folder of sheet 12 to the engine fixture, so the tests
// can write collector files and know which article they lead to.
class VisorEnMotores : public planillatest::PlanillaEnMotores {
protected:
    // The base set-up has to come first, since the insert and the archive path rely on the
    // database it prepares.
    void SetUp() override {
        planillatest::PlanillaEnMotores::SetUp();
        // Leaving early does not fail the test by itself and leaves barra_ and carpeta_ empty,
        // which is why each test begins by asserting listo().
        if (!listo())
            return;
        const QString doce = QStringLiteral("779000200001");
        // The check digit is computed, not typed in, so the stored barcode equals the one the
        // reader builds from a twelve-digit code.
        barra_ = doce + lookup::DigitoVerificador(doce);
        // TE1 carries two barcodes, the unit one and the box one 00123456789012, so a file can
        // reach the same article by either.
        sql(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOBARRA, CODIGOBARRADUN, IDUNIDAD, "
                           "IDTIPO, PRESENTACION) VALUES ('TE1', 'Te <verde> & limon', %1, %2, 'UN', '   5', '1kg')")
                .arg(planillatest::q(planillatest::cod25(barra_)),
                     planillatest::q(planillatest::cod25(QStringLiteral("00123456789012")))));
        // The folder and the sheet object must name the same sheet, or the viewer would not find
        // the files the tests write.
        carpeta_ = exchange::carpetaTestigosPlanilla(bd_.carpeta(), QStringLiteral("12"));
        p_->IdInventario = QStringLiteral("12");
    }
    QString barra_, carpeta_;
};

// LeeTestigo receives just the listed entry and the database, so the layout has to follow from the
// entry.
TEST_P(VisorEnMotores, ArchivedFilesOfEveryLayoutAreReadWithTheirArticles) {
    ASSERT_TRUE(listo());
    // Symbol: "00" and twelve digits (the check digit added), sign, quantity 0000012,500.
    escribeTestigo(carpeta_, QStringLiteral("Symbol_12032024140509.txt"),
                   QStringLiteral("00779000200001+ 0000012500  \r\n\r\n00999999999999+ 0000001000  \r\n"));
    // Unitech: a twelve-digit code found only with two zeros in front (the box barcode), negative.
    escribeTestigo(carpeta_, QStringLiteral("Unitech_12032024140509.txt"),
                   QStringLiteral("123456789012  -00000012500\r\n"));
    // Unitech basic: quantity "+" code.
    escribeTestigo(carpeta_, QStringLiteral("UnitechBASICO_12032024000000.txt"), QStringLiteral("3+") + barra_ + QStringLiteral("\r\n"));

    const auto columnas = exchange::ListaArchivosTestigo(carpeta_);
    ASSERT_EQ(columnas[0].size(), 1u);
    // The basic file is stamped 00:00:00 and the Unitech one 14:05:09 of the same day, so the
    // basic file is entry 0 and the Unitech one entry 1. The reads below depend on that order.
    ASSERT_EQ(columnas[2].size(), 2u);

    auto filas = exchange::LeeTestigo(columnas[0][0], db::gBaseDatos());
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_EQ(filas[0].codigo, barra_);
    EXPECT_EQ(filas[0].idArticulo, QStringLiteral("TE1"));
    // The description is followed by the PRESENTACION inserted in SetUp, "1kg".
    EXPECT_EQ(filas[0].descripcion, QStringLiteral("Te <verde> & limon 1kg Marca"));
    EXPECT_EQ(filas[0].unidad, QStringLiteral("UN"));
    // The last three digits are decimals: 0000012500 is 12500 thousandths, or 12.5.
    EXPECT_EQ(planillatest::num(filas[0].cantidad), 12.5);
    // A code without an article keeps its row, marked INEXISTENTE and with no unit, so the count
    // in the file stays visible.
    EXPECT_EQ(filas[1].descripcion, QStringLiteral("INEXISTENTE"));
    EXPECT_EQ(filas[1].unidad, QString());

    filas = exchange::LeeTestigo(columnas[2][1], db::gBaseDatos());   // Unitech_...
    ASSERT_EQ(filas.size(), 1u);
    // The code returned is the barcode that matched, with its two zeros, and not the twelve digits
    // in the file.
    EXPECT_EQ(filas[0].codigo, QStringLiteral("00123456789012"));
    EXPECT_EQ(filas[0].idArticulo, QStringLiteral("TE1"));
    // The unit depends on which barcode matched: BL through the box barcode, UN for the same
    // article through its unit barcode.
    EXPECT_EQ(filas[0].unidad, QStringLiteral("BL"));
    EXPECT_EQ(planillatest::num(filas[0].cantidad), -12.5);

    filas = exchange::LeeTestigo(columnas[2][0], db::gBaseDatos());   // UnitechBASICO_...
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0].idArticulo, QStringLiteral("TE1"));
    // The basic layout has no implied decimals: "3" is three units, not three thousandths.
    EXPECT_EQ(planillatest::num(filas[0].cantidad), 3);
}

// Follows the tab as a clerk would: list, choose a cell, load, save the page. Answers are queued
// before each call because the dialogs open inside it and take them in order.
TEST_P(VisorEnMotores, TheTabListsReadsAndSavesTheWitness) {
    ASSERT_TRUE(listo());
    escribeTestigo(carpeta_, QStringLiteral("PSion_12032024140509.txt"), QStringLiteral(" 779000200001  0000000004\r\n"));
    escribeTestigo(carpeta_, QStringLiteral("Symbol_12032024140509.txt"), QStringLiteral("00779000200001+ 0000002000\r\n"));
    escribeTestigo(carpeta_, QStringLiteral("Symbol_13032024140509.txt"), QStringLiteral("00779000200001+ 0000003000\r\n"));
    exchange::VisorTestigos visor(nullptr, *p_, bd_.carpeta());
    visor.ListaTestigos();
    QTableWidget* lista = visor.lista();
    // The table is as long as its longest column, here the two Symbol files.
    ASSERT_EQ(lista->rowCount(), 2);
    EXPECT_TRUE(lista->item(0, 1)->text().startsWith(QStringLiteral("PSion.txt")));
    // Cells past the end of a column still hold an item, empty and grey. The shade differs between
    // the PSion and Unitech columns.
    EXPECT_TRUE(lista->item(1, 1)->text().isEmpty());
    EXPECT_EQ(lista->item(1, 1)->background().color(), QColor(225, 225, 225));
    EXPECT_EQ(lista->item(1, 2)->background().color(), QColor(213, 213, 213));

    // An empty cell reads nothing.
    lista->setCurrentCell(1, 1);
    ui_->answer(ui::OK);
    visor.Cargar();
    // Message 0 is a new one at each step, so mensajes() hands over what came since its previous
    // call. Call it once per step and keep the result when several checks need it.
    EXPECT_EQ(mensajes().at(0).text, QStringLiteral("Elija un archivo de la lista."));

    lista->setCurrentCell(1, 0);
    ui_->answer(ui::OK);
    visor.Cargar();
    EXPECT_EQ(mensajes().at(0).text, QStringLiteral("Proceso finalizado"));
    ASSERT_EQ(visor.testigo()->rowCount(), 1);
    EXPECT_EQ(visor.testigo()->item(0, 2)->text(), QStringLiteral("Te <verde> & limon 1kg Marca"));
    // The two Symbol files differ in quantity, 2 on the 12th and 3 on the 13th, so a 3 proves that
    // the chosen cell's file was read.
    EXPECT_EQ(planillatest::num(visor.testigo()->item(0, 4)->text()), 3);
    EXPECT_EQ(visor.tituloTestigo(), lista->item(1, 0)->text());

    // "resumen.v2.xls" chosen beside a "resumen.xls" of the clerk's: the page
    // is written under the name chosen, and the other file is not touched.
    const QString otro = bd_.carpeta() + QStringLiteral("/resumen.xls");
    escribeTestigo(bd_.carpeta(), QStringLiteral("resumen.xls"), QStringLiteral("del contador"));
    const QString pagina = bd_.carpeta() + QStringLiteral("/resumen.v2.xls");
    // The first answer goes to the file dialog; the No declines to open the page, so no other
    // program is started.
    ui_->answerFile(pagina).answer(ui::No);
    visor.Excel();
    EXPECT_EQ(mensajes().at(0).text, QStringLiteral("Se ha creado la planilla: ") + pagina +
                                         QStringLiteral("\r\n-Desea abrirla ahora?"));
    const QStringList lineas = vb::readTextLines(pagina);
    EXPECT_TRUE(lineas.contains(QStringLiteral("<H2 ALIGN = CENTER>") + visor.tituloTestigo() + QStringLiteral("</H2>")));
    EXPECT_TRUE(lineas.join(QLatin1Char('\n')).contains(QStringLiteral("Te &lt;verde&gt; &amp; limon 1kg Marca")));
    EXPECT_EQ(vb::readTextLines(otro), QStringList{QStringLiteral("del contador")});

    // "resumen" chosen: the page would be "resumen.xls", which the dialog did
    // not ask about; the clerk is asked, and No keeps it.
    ui_->answerFile(bd_.carpeta() + QStringLiteral("/resumen")).answer(ui::No);
    visor.Excel();
    auto m = mensajes();
    // A single message shows that No ends the export before the page is announced.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("El archivo ") + otro + QStringLiteral(" ya existe.\r\n¿Desea reemplazarlo?"));
    EXPECT_EQ(m[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(m[0].defaultButton, 1);
    EXPECT_EQ(vb::readTextLines(otro), QStringList{QStringLiteral("del contador")});
    // Yes replaces it.
    ui_->answerFile(bd_.carpeta() + QStringLiteral("/resumen")).answer(ui::Yes).answer(ui::No);
    visor.Excel();
    m = mensajes();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].text, QStringLiteral("Se ha creado la planilla: ") + otro + QStringLiteral("\r\n-Desea abrirla ahora?"));
    EXPECT_EQ(vb::readTextLines(otro).value(0), QStringLiteral("<html>"));
}

// The s.o.s and the general imports file under one label: an s.o.s file is
// shown as the s.o.s import read it (its article by internal id, its count
// with its decimal comma), a general one by the general layout.
TEST_P(VisorEnMotores, AnSosFileIsShownAsItWasRead) {
    ASSERT_TRUE(listo());
    // The s.o.s line is a blank, the id, 38 more blanks and a quantity right-aligned in eight
    // characters, so the quantity starts after 42 characters.
    escribeTestigo(carpeta_, QStringLiteral("UnitechGENERAL_12032024140509.txt"),
                   QStringLiteral(" TE1") + QString(38, QLatin1Char(' ')) + QStringLiteral("   12,50\r\n") +
                       QStringLiteral(" XX9") + QString(38, QLatin1Char(' ')) + QStringLiteral("       2\r\n"));
    // The general line is separated by tabs: barcode, a text, quantity.
    escribeTestigo(carpeta_, QStringLiteral("UnitechGENERAL_13032024140509.txt"),
                   barra_ + QStringLiteral("\tTE\t4\r\n"));
    const auto columnas = exchange::ListaArchivosTestigo(carpeta_);
    ASSERT_EQ(columnas[2].size(), 2u);
    // Both entries carry the same label, so the name cannot tell the layouts apart. The earlier
    // stamp puts the s.o.s file first.
    auto filas = exchange::LeeTestigo(columnas[2][0], db::gBaseDatos());
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_EQ(filas[0].codigo, QStringLiteral("TE1"));
    EXPECT_EQ(filas[0].idArticulo, QStringLiteral("TE1"));
    EXPECT_EQ(filas[0].descripcion, QStringLiteral("Te <verde> & limon 1kg Marca"));
    // Here the comma is written in the file, so "12,50" is 12.5 with no division by a thousand.
    EXPECT_EQ(planillatest::num(filas[0].cantidad), 12.5);
    EXPECT_EQ(filas[1].descripcion, QStringLiteral("INEXISTENTE"));
    EXPECT_EQ(planillatest::num(filas[1].cantidad), 2);
    filas = exchange::LeeTestigo(columnas[2][1], db::gBaseDatos());
    ASSERT_EQ(filas.size(), 1u);
    // The second field says TE, which is no article inserted here, so TE1 was found through the
    // barcode.
    EXPECT_EQ(filas[0].idArticulo, QStringLiteral("TE1"));
    EXPECT_EQ(planillatest::num(filas[0].cantidad), 4);
}

// A TEST_P body runs only for the parameters its fixture is instantiated with, so the tests above
// depend on this line.
PLANILLA_ON_ENGINES(VisorEnMotores);

} // namespace
