/*
 * Exercises the helpers that deal with files, the shell and the progress bar: existence checks,
 * copying, name lookup, quoting, opening addresses and the bar's drawing. Tests that touch the
 * disk or the shell build a CarpetasPrueba first, which gives them their own folders and a shell
 * that only records requests. Where a message is expected, an answer is queued in the scripted
 * interface before the call, and the recorded messages are read afterwards.
 */
#include "app/archivos.h"

#include "carpetas_prueba.h"
#include "support/scripted_ui.h"
#include "support/helpers.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
using testsupport::leeArchivo;
using testsupport::escribeArchivo;

} // namespace

TEST(Archivos, ExistenceTellsFilesFromFoldersAndQuotedPaths) {
    apptest::CarpetasPrueba c;
    const QString archivo = c.ruta(QStringLiteral("con blanco.txt"));
    escribeArchivo(archivo, "x");
    const QString entreComillas = QLatin1Char('"') + archivo + QLatin1Char('"');

    EXPECT_TRUE(app::ExisteArchivo(archivo));
    EXPECT_TRUE(app::ExisteArchivoSinComillas(entreComillas));
    // The plain check takes the quotes as part of the name, so the same file is not found.
    EXPECT_FALSE(app::ExisteArchivo(entreComillas));
    EXPECT_FALSE(app::ExisteArchivo(c.datos()));   // a folder is no file
    EXPECT_FALSE(app::ExisteArchivoSinComillas(c.ruta(QStringLiteral("falta.txt"))));
}

TEST(Archivos, CopyIsWholeOrNothing) {
    apptest::CarpetasPrueba c;
    QByteArray grande(40000, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256
    // is 1792 + 1, which wraps to 1. A block copied twice or out of place therefore shows up in
    // the comparison.
    for (int i = 0; i < grande.size(); ++i)
        grande[i] = char(i * 7 + i / 251);
    escribeArchivo(c.ruta(QStringLiteral("grande.bin")), grande);
    ASSERT_TRUE(app::CopiaArchivo(c.ruta(QStringLiteral("grande.bin")), c.ruta(QStringLiteral("copia.bin"))));
    EXPECT_EQ(leeArchivo(c.ruta(QStringLiteral("copia.bin"))), grande);

    escribeArchivo(c.ruta(QStringLiteral("vacio.bin")), QByteArray());
    escribeArchivo(c.ruta(QStringLiteral("destino.bin")), "contenido anterior");
    // An empty source is still a valid copy: it succeeds and must wipe the longer text already in
    // the destination.
    ASSERT_TRUE(app::CopiaArchivo(c.ruta(QStringLiteral("vacio.bin")), c.ruta(QStringLiteral("destino.bin"))));
    EXPECT_TRUE(QFile::exists(c.ruta(QStringLiteral("destino.bin"))));
    EXPECT_TRUE(leeArchivo(c.ruta(QStringLiteral("destino.bin"))).isEmpty());

    // A missing source leaves the destination as it was; a destination that
    // cannot be created is no copy.
    escribeArchivo(c.ruta(QStringLiteral("destino.bin")), "se queda");
    EXPECT_FALSE(app::CopiaArchivo(c.ruta(QStringLiteral("falta.bin")), c.ruta(QStringLiteral("destino.bin"))));
    EXPECT_EQ(leeArchivo(c.ruta(QStringLiteral("destino.bin"))), QByteArray("se queda"));
    // destino.bin is a regular file, so no path can be created beneath it, whatever rights the
    // test runs with.
    EXPECT_FALSE(app::CopiaArchivo(c.ruta(QStringLiteral("grande.bin")),
                                   c.ruta(QStringLiteral("destino.bin/dentro.bin"))));
}

TEST(Archivos, FilesAreFoundWithoutRegardToCase) {
    apptest::CarpetasPrueba c;
    QDir().mkpath(c.datos());
    escribeArchivo(c.datos() + QStringLiteral("/Bases.txt"), "x");
    // A match comes back with the spelling on disk; without one, the requested name is joined to
    // the folder unchanged.
    EXPECT_EQ(app::rutaEnCarpeta(c.datos(), QStringLiteral("BASES.TXT")), c.datos() + QStringLiteral("/Bases.txt"));
    EXPECT_EQ(app::rutaEnCarpeta(c.datos(), QStringLiteral("OTRO.TXT")), c.datos() + QStringLiteral("/OTRO.TXT"));
}

TEST(Archivos, ShellGetsPathsWithBlanksQuotedOnce) {
    const struct {
        const char* ruta;
        const char* esperado;
    } casos[] = {
        {"C:\\Mis Documentos\\a.pdf", "\"C:\\Mis Documentos\\a.pdf\""},
        {"\"C:\\Mis Documentos\\a.pdf\"", "\"C:\\Mis Documentos\\a.pdf\""},
        {"/tmp/sinblancos.pdf", "/tmp/sinblancos.pdf"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(app::rutaParaShell(QString::fromUtf8(c.ruta)), QString::fromUtf8(c.esperado)) << c.ruta;
}

TEST(Archivos, OpeningAnAddressTellsWhenItCannot) {
    apptest::CarpetasPrueba c;
    testsupport::ScriptedUi ui;
    apptest::TituloPrueba titulo(QStringLiteral("Contarios"));

    ui->answer(ui::OK);
    app::AbrirURL(QStringLiteral("   "));
    ui->answer(ui::OK);
    app::AbrirURL(QStringLiteral("gopher://viejo"));   // the shell has no program for it
    app::AbrirURL(QStringLiteral(" https://ejemplo.test/a "));

    const auto m = ui->messages();
    // Two messages for three calls: the https address opens silently. The sizes are asserted
    // because the lines below index into the lists.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, QStringLiteral("URL vacía"));
    EXPECT_EQ(m[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(m[0].title, QStringLiteral("Contarios"));
    EXPECT_EQ(m[1].text, QStringLiteral("No se pudo abrir la URL: gopher://viejo\r\nCódigo: 31"));
    EXPECT_EQ(m[1].icon, ui::Icon::Critical);
    // The recording shell accepts and lists every address it is given, so a single entry shows
    // that gopher was refused before reaching it. The entry has also lost its outer blanks.
    ASSERT_EQ(c.shell.abiertas.size(), 1u);
    EXPECT_EQ(c.shell.abiertas[0].toString(), QStringLiteral("https://ejemplo.test/a"));
}

TEST(Archivos, PercentageBarCaptionAndFill) {
    // At zero the number is left out and only the sign remains.
    EXPECT_EQ(app::textoProgreso(0, QStringLiteral("Exportando")), QStringLiteral("Exportando %"));
    EXPECT_EQ(app::textoProgreso(45, QStringLiteral("Exportando")), QStringLiteral("Exportando 45%"));

    const QFont f;
    const QSize tam(200, 20);
    // Counts pure red pixels over the full height, from column desde up to but not including
    // hasta; blended pixels at the edge of a letter do not count.
    auto rojos = [&](const QImage& img, int desde, int hasta) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = desde; x < hasta; ++x)
                n += img.pixelColor(x, y) == QColor(Qt::red);
        return n;
    };
    // Without a caption the bar is all there is: red up to the percentage.
    const QImage lleno = app::imagenProgreso(tam, 100, 255, QString(), f);
    const QImage mitad = app::imagenProgreso(tam, 50, 255, QString(), f);
    const QImage nada = app::imagenProgreso(tam, 0, 255, QString(), f);
    const int area = tam.width() * tam.height();
    // The bare "%" of the caption stays in the middle; everything else is red.
    EXPECT_GT(rojos(lleno, 0, 200), area * 9 / 10);
    // Half of 200 columns puts the edge at 100. Columns 80 to 119 are left unchecked because the
    // caption is drawn there.
    EXPECT_EQ(rojos(mitad, 0, 80), 80 * 20);
    EXPECT_EQ(rojos(mitad, 120, 200), 0);
    EXPECT_EQ(rojos(nada, 0, 200), 0);
}
