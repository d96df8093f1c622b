/*
 * Exercises the route from stored settings to a bar's look: the environment, the command line and
 * "zt417mx.ini" give a user, a database and a number, and the number ends as one of five colour
 * styles. The tests hold one convention throughout: the ini file counts styles from 0 while the
 * bar counts from 1, so a stored 4 is style 5. An EntornoBarra is created first in each test,
 * before any bar or lookup, so that values of the machine running the tests cannot leak in.
 * Settings are then written before the call that is expected to read them.
 */
#include "app/look.h"
#include "cmdbar/estilos.h"
#include "cmdbar/utilqv.h"
#include "entorno_barra.h"
#include "platform/companion/archivoini.h"
#include "platform/companion/entorno.h"

#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

using cmdbar::UtilQv;
using ctl::rgb;

// Styles 1 to 5 pass through unchanged and anything else becomes 2, so the rows for 0, 6 and -1
// expect the colours of row 2. A new style needs a row here and moves the upper limit that the 6
// tests.
TEST(UtilQvStyles, ColourStylesAndNormalisation) {
    testsupport::EntornoBarra entorno;
    UtilQv barra;
    const struct {
        int pedido;
        qint16 estilo;
        ctl::VbColor normal, activo, barraActiva;
    } casos[] = {
        {1, 1, rgb(96, 138, 204), rgb(20, 78, 170), rgb(170, 205, 245)},
        {2, 2, rgb(42, 42, 42), rgb(59, 59, 59), rgb(204, 204, 204)},
        {3, 3, rgb(160, 155, 135), rgb(130, 125, 105), rgb(70, 70, 70)},
        {4, 4, rgb(135, 133, 150), rgb(105, 103, 125), rgb(35, 75, 150)},
        {5, 5, rgb(122, 122, 122), rgb(88, 88, 88), rgb(212, 212, 212)},
        {0, 2, rgb(42, 42, 42), rgb(59, 59, 59), rgb(204, 204, 204)},
        {6, 2, rgb(42, 42, 42), rgb(59, 59, 59), rgb(204, 204, 204)},
        {-1, 2, rgb(42, 42, 42), rgb(59, 59, 59), rgb(204, 204, 204)},
    };
    // One bar serves all the rows, so each call must also replace the colours left by the row
    // before.
    for (const auto& c : casos) {
        barra.ApplyColorStyle(c.pedido);
        EXPECT_EQ(barra.Estilo(), c.estilo) << c.pedido;
        EXPECT_EQ(barra.NormalBackColor(), c.normal) << c.pedido;
        EXPECT_EQ(barra.ActiveBackColor(), c.activo) << c.pedido;
        EXPECT_EQ(barra.ActiveBarColor(), c.barraActiva) << c.pedido;
    }
    // The plain setter normalises as well: 9 is stored as 2, not kept for later.
    barra.setEstilo(9);
    EXPECT_EQ(barra.Estilo(), 2);
}

// Each row writes a few sections and expects the style from the first one that answers. The user's
// section comes before the computer's, and the stored number gains 1: "2" is style 3. A 7 would be
// style 8, outside 1 to 5, so it ends as 2.
TEST(UtilQvStyles, StyleSectionsAreTriedInOrder) {
    testsupport::EntornoBarra e;
    // Set in lower case while the sections below spell CAJA1, so the lookup has to work whatever
    // the case of the variable.
    e.pon("COMPUTERNAME", QStringLiteral("caja1"));
    // Built from the Windows user at run time, because that name differs between machines and
    // cannot be a literal in the table.
    const QString libreria = vexalon2::Entorno().UsuarioWindows().toUpper() + QStringLiteral("Styles");
    using Ini = std::vector<std::array<const char*, 3>>;
    // Two kinds of bad number behave differently. 99999 and 1D999 overflow and end the search at
    // 0, style 1, though the computer's section holds a 2 that would give style 3. 150 fits in 16
    // bits but is no style, so it is passed over and that same 2 is used.
    const struct {
        const char* caso;
        Ini ini;
        qint16 estilo;
    } casos[] = {
        {"user section 4", {{"JUAN_Styles", "Styles", "x"}, {"JUANStyles", "Styles", "4"}}, 5},
        {"user section 7", {{"JUANStyles", "Styles", "7"}}, 2},
        {"a value past 16 bits stops the search", {{"JUANStyles", "Styles", "99999"}, {"CAJA1|JUANStyles", "Styles", "2"}}, 1},
        {"so does one past any number", {{"JUANStyles", "Styles", "1D999"}, {"CAJA1|JUANStyles", "Styles", "2"}}, 1},
        {"150 skipped for the computer's", {{"JUANStyles", "Styles", "150"}, {"CAJA1|JUANStyles", "Styles", "2"}}, 3},
        {"computer section alone", {{"CAJA1|JUANStyles", "Styles", "3"}}, 4},
        {"user beats computer", {{"CAJA1|JUANStyles", "Styles", "3"}, {"JUANStyles", "Styles", "0"}}, 1},
        {"user and database", {{"JUAN_STOCKStyles", "Styles", "2"}}, 3},
        {"database twice", {{"STOCK_STOCKStyles", "Styles", "1"}}, 2},
        {"text without a number counts as 0", {{"JUANStyles", "Styles", "azul"}}, 1},
        {"first STYLES section, unchecked", {{"OtroStyles", "Styles", "4"}}, 5},
        {"library default 0 before UtilQvBar_<DB>", {{"UtilQvBar_STOCK", "Estilo", "2"}}, 1},
    };
    for (const auto& c : casos) {
        // Sections add up in the file, and a leftover one ending in "Styles" could answer for a
        // later row, so each row starts without the file.
        QFile::remove(vexalon2::ArchivoIni::Ruta(QStringLiteral("zt417mx.ini")));
        for (const auto& [s, k, v] : c.ini)
            e.ini(QString::fromLatin1(s), QString::fromLatin1(k), QString::fromLatin1(v));
        // The blanks and lower case are deliberate: " juan " must still reach JUANStyles, and
        // "stock" must reach STOCK.
        EXPECT_EQ(cmdbar::ThemeFromIni(QStringLiteral(" juan "), QStringLiteral("stock")), c.estilo) << c.caso;
    }
    // The library's own section, read by the Windows user's name.
    QFile::remove(vexalon2::ArchivoIni::Ruta(QStringLiteral("zt417mx.ini")));
    e.ini(libreria, QStringLiteral("Styles"), QStringLiteral("3"));
    EXPECT_EQ(cmdbar::ThemeFromIni(QStringLiteral("juan"), QStringLiteral("stock")), 4);
    // An empty answer of the library falls to "UtilQvBar_<DB>".
    e.ini(libreria, QStringLiteral("Styles"), QString());
    e.ini(QStringLiteral("UtilQvBar_STOCK"), QStringLiteral("Estilo"), QStringLiteral("2"));
    // The 2 gives style 3. Had the empty text been read as the number 0, the answer would be style
    // 1.
    EXPECT_EQ(cmdbar::ThemeFromIni(QStringLiteral("juan"), QStringLiteral("stock")), 3);
}

// With no variable and no command line both names are "DEFAULT", which callers then use as a real
// name in section names.
TEST(UtilQvStyles, NamesFromTheEnvironmentAndTheCommandLine) {
    testsupport::EntornoBarra e;
    EXPECT_EQ(cmdbar::BarUserName(), QStringLiteral("DEFAULT"));
    EXPECT_EQ(cmdbar::BarDbName(), QStringLiteral("DEFAULT"));
    e.pon("GDBNAME", QStringLiteral(" gestion "));
    e.pon("DBNAME", QStringLiteral("otra"));
    // GDBNAME wins over DBNAME. Its outer blanks are dropped but its case is kept; upper case is
    // applied only where section names are built.
    EXPECT_EQ(cmdbar::BarDbName(), QStringLiteral("gestion"));
    // Entries are parted by ";" and the key matches without regard to case. Blanks around the
    // value and its quotes are removed, while the blank inside "Mi Base" stays. A key with no "="
    // after it gives an empty value, never the text that follows.
    const struct {
        const char* linea;
        const char* valor;
    } casos[] = {
        {"@server=srv;@dbname=stock;@usuario=juan", "stock"},
        {"@SERVER=srv; @DBNAME = \"Mi Base\" ;@Menu", "Mi Base"},
        {"@dbname stock", ""},
        {"@dbnamestock;", ""},
        {"", ""},
    };
    for (const auto& c : casos) {
        cmdbar::setLineaComandos(QString::fromLatin1(c.linea));
        EXPECT_EQ(cmdbar::CommandLineValue(QStringLiteral("@dbname")), QString::fromLatin1(c.valor)) << c.linea;
    }
    cmdbar::setLineaComandos(QStringLiteral("@dbname=stock;"));
    // GDBNAME still holds "gestion" here, so this shows the command line winning over the
    // environment.
    EXPECT_EQ(cmdbar::BarDbName(), QStringLiteral("stock"));
}

// The section name is user, underscore, database and "Font". A new bar is built after each change
// to the file, so nothing here promises that a living bar notices a changed font.
TEST(UtilQvStyles, CaptionFontFromTheUserAndDatabaseSection) {
    testsupport::EntornoBarra e;
    {
        UtilQv barra;
        EXPECT_EQ(barra.captionFont(), QStringLiteral("Segoe UI"));
    }
    e.ini(QStringLiteral("DEFAULT_DEFAULTFont"), QStringLiteral("Font"), QStringLiteral("DejaVu Sans"));
    {
        UtilQv barra;
        EXPECT_EQ(barra.captionFont(), QStringLiteral("DejaVu Sans"));
    }
    e.pon("USERNAME", QStringLiteral("ana"));
    e.pon("TQL_DBNAME", QStringLiteral("stock"));
    e.ini(QStringLiteral("ANA_STOCKFont"), QStringLiteral("Font"), QStringLiteral("  "));
    UtilQv barra;
    // A blank font counts as none and gives the built-in one. The search does not go back to
    // DEFAULT_DEFAULTFont, which still holds DejaVu Sans.
    EXPECT_EQ(barra.captionFont(), QStringLiteral("Segoe UI"));
}

TEST(UtilQvStyles, ThemeComesFromTheSettingsAndTheIconBarLookKeepsTheStyle) {
    testsupport::EntornoBarra e;
    e.pon("USERNAME", QStringLiteral("juan"));
    e.ini(QStringLiteral("JUANStyles"), QStringLiteral("Styles"), QStringLiteral("3"));   // style 4
    UtilQv barra;
    barra.setTheme(3);
    // The 3 passed in is not taken as the style; the user's stored 3 gives 4.
    EXPECT_EQ(barra.Theme(), 4);
    e.ini(QStringLiteral("PEDROStyles"), QStringLiteral("Styles"), QStringLiteral("0"));
    barra.setContextUserName(QStringLiteral(" pedro "));
    EXPECT_EQ(barra.ContextUserName(), QStringLiteral("pedro"));
    // Changing the user is enough to change the style, with no further setTheme call: PEDRO's 0
    // gives style 1.
    EXPECT_EQ(barra.Estilo(), 1);

    barra.AplicarEstiloVSCode(false, 32);
    // The 32 passed does not become the icon size: it stays 42 pixels, which at 15 twips a pixel
    // is the 630 below.
    EXPECT_EQ(barra.IconPx(), 42);
    EXPECT_EQ(barra.IconSize(), 630);
    EXPECT_EQ(barra.ItemHeight(), 600);
    EXPECT_EQ(barra.ItemGap(), 0);
    EXPECT_FALSE(barra.ShowCaptions());
    EXPECT_FALSE(barra.Horizontal());
    EXPECT_EQ(barra.NormalBackColor(), rgb(52, 52, 52));
    // The icon bar look replaces the background but not the style number, so after it the colours
    // can no longer be deduced from Estilo().
    EXPECT_EQ(barra.Estilo(), 1);
    barra.AplicarEstiloVSCode();
    EXPECT_EQ(barra.ItemHeight(), 520);
}

TEST(UtilQvStyles, TheWindowLookReachesEveryBarOfTheWindow) {
    testsupport::EntornoBarra e;
    e.pon("USERNAME", QStringLiteral("juan"));
    e.ini(QStringLiteral("JUANStyles"), QStringLiteral("Styles"), QStringLiteral("2"));
    QWidget ventana;
    // The window owns both bars as their Qt parent and deletes them. Only one gets an object name,
    // so the look must find bars without relying on it.
    auto* uno = new UtilQv(&ventana);
    auto* dos = new UtilQv(&ventana);
    uno->setObjectName(QStringLiteral("UtilQv1"));
    app::Apariencia a;
    // JUAN's stored 2 would give style 3, so a 5 can only come from the window's look.
    a.estilo = 4;   // the look's own theme: 5
    app::AplicarEstiloFormulario(&ventana, false, a);
    EXPECT_EQ(uno->Estilo(), 5);
    EXPECT_EQ(dos->Estilo(), 5);
    EXPECT_EQ(uno->NormalBackColor(), rgb(122, 122, 122));
}

// The first "…Styles" section is found as the settings reader reads the
// file: the same settings give the same look whether the file was saved in
// the code page, as UTF-8 with its mark or as UTF-16, and a section name the
// code page cannot hold (written by the program itself) is found too.
TEST(UtilQvStyles, TheFirstStylesSectionReadsAsTheSettingsReaderReadsIt) {
    testsupport::EntornoBarra e;
    const QString ruta = vexalon2::ArchivoIni::Ruta(QStringLiteral("zt417mx.ini"));
    // [Otra] also has a Styles key but its name does not end in "Styles". Taking it by mistake
    // would give style 2 instead of 5.
    const QString texto = QStringLiteral("[Otra]\r\nStyles=1\r\n[OtroStyles]\r\nStyles=4\r\n");
    // The text is plain ASCII, so the first two files differ only in the mark. QStringEncoder adds
    // no mark by default, hence the bytes put in front.
    const struct {
        const char* nombre;
        QByteArray bytes;
    } casos[] = {
        {"Windows-1252", texto.toLatin1()},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + texto.toUtf8()},
        {"UTF-16 LE", QByteArray("\xFF\xFE") + QStringEncoder(QStringConverter::Utf16LE).encode(texto)},
        {"UTF-16 BE", QByteArray("\xFE\xFF") + QStringEncoder(QStringConverter::Utf16BE).encode(texto)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        testsupport::escribeArchivo(ruta, c.bytes);
        EXPECT_EQ(cmdbar::FirstStylesSection(QStringLiteral("zt417mx.ini")), QStringLiteral("OtroStyles"));
        EXPECT_EQ(cmdbar::ThemeFromIni(QStringLiteral("juan"), QStringLiteral("stock")), 5);
    }
    QFile::remove(ruta);
    // The first letter does not exist in Windows-1252, which forces the writer to use its "{utf8}"
    // form. JUAN has no section, so the style can only come through the first "Styles" section.
    const QString lukasz = QString::fromUtf8("ŁUKASZStyles");
    e.ini(lukasz, QStringLiteral("Styles"), QStringLiteral("4"));
    EXPECT_TRUE(testsupport::leeArchivo(ruta).contains("{utf8}"));
    EXPECT_EQ(cmdbar::FirstStylesSection(QStringLiteral("zt417mx.ini")), lukasz);
    EXPECT_EQ(cmdbar::ThemeFromIni(QStringLiteral("juan"), QStringLiteral("stock")), 5);
}
