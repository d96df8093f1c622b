/*
 * Pins down the text, number and path helpers of Utiles: padding codes and texts to a width,
 * reading amounts written in several notations, removing and replacing text, and splitting or
 * closing paths. The two table-driven tests run one input per row and print that input when it
 * fails, so a new case needs only a new row. Amounts are compared as scaled whole numbers, and
 * overflow is expected as a core::VbError. Each test makes its own Utiles and relies on no other
 * test.
 */
#include "platform/companion/utiles.h"

#include <gtest/gtest.h>

using vexalon2::Utiles;

namespace {

struct CasoCodigo {
    const char* codigo;
    int ancho;
    const char* esperado;
};

TEST(CompletaCodigo, NumericCodesAreRightAlignedOthersUntouched) {
    // Only codes made of digits are padded: "123" at width 25 gets 22 blanks in front. The others
    // come back with their own blanks, so " A7" keeps its leading one, while "  12 " loses its
    // blanks on both sides before aligning.
    const CasoCodigo casos[] = {
        {"1", 4, "   1"},
        {"  12 ", 4, "  12"},                          // trimmed before aligning
        {"   1", 4, "   1"},                           // completing twice changes nothing
        {"123", 25, "                      123"},
        {"42", 15, "             42"},
        {"0012", 25, "                     0012"},     // leading zeros are part of the code
        {"12345", 4, "12345"},                         // too long: whole, never cut
        {"AJP", 4, "AJP"},                             // non-numeric: as given
        {"'OC'", 4, "'OC'"},
        {"NULL", 4, "NULL"},
        {" A7", 25, " A7"},
        {"1E5", 25, "1E5"},                            // not digits only
        {"-5", 4, "-5"},
        {"", 4, ""},                                   // empty stays empty (the "UD" default relies on it)
        {" ", 4, " "},
    };
    Utiles u;
    for (const CasoCodigo& c : casos)
        EXPECT_EQ(u.CompletaCodigo(QString::fromUtf8(c.codigo), c.ancho), QString::fromUtf8(c.esperado))
            << "codigo «" << c.codigo << "» ancho " << c.ancho;
    EXPECT_EQ(u.CompletaCodigo(QStringLiteral("7")), QStringLiteral("   7"));   // default width 4
}

// The expected amount is a count of ten-thousandths, as raw() gives it, so 12.5 is written 125000
// and rows compare without floating point.
struct CasoNumero {
    const char* texto;
    qint64 diezmilesimos;
};

TEST(TextoANumero, ReadsTheAmountTheTextShows) {
    // When both marks appear, the last one is the decimal mark: the comma in "1.234,56", the full
    // stop in "1,234.56". A mark that appears once and alone is decimal too, so "1529.188" is not
    // read as 1529188. Past four decimals, ties go to the even neighbour: 0,00005 is half a unit
    // and gives 0, 0,00015 is one and a half units and gives 2.
    const CasoNumero casos[] = {
        {"", 0},
        {"   ", 0},
        {"12", 120000},
        {" 12", 120000},                 // leading blank
        {"12,5", 125000},                // collector files: decimal comma
        {"12.5", 125000},
        {"1529.188", 15291880},          // widths written with a full stop
        {"1.234,56", 12345600},          // es_AR formatted amount
        {"1,234.56", 12345600},
        {"1.234.567", 12345670000},      // repeated mark groups thousands
        {"-3,25", -32500},
        {"3,25-", -32500},
        {"(3,25)", -32500},
        {"$ 1.234,50", 12345000},
        {"0,00005", 0},                  // below four decimals: half to even
        {"0,00015", 2},
        {",5", 5000},
        {"abc", 0},                      // not a number reads as zero
        {"12abc", 0},
        {"1,2,3.4,5", 0},
        {"+", 0},
    };
    Utiles u;
    for (const CasoNumero& c : casos)
        EXPECT_EQ(u.TextoANumero(QString::fromUtf8(c.texto)).raw(), c.diezmilesimos) << "texto «" << c.texto << "»";
}

TEST(TextoANumero, IntegerAndDoubleFollowTheSameReading) {
    Utiles u;
    // Rounding half up would give 3 here; the even neighbour of 2.5 is 2, and that of 3.5 is 4.
    EXPECT_EQ(u.TextoAEntero(QStringLiteral("2,5")), 2);   // ties to even
    EXPECT_EQ(u.TextoAEntero(QStringLiteral("3,5")), 4);
    EXPECT_EQ(u.TextoAEntero(QStringLiteral("")), 0);
    EXPECT_DOUBLE_EQ(u.TextoADoble(QStringLiteral("1.234,125")), 1234.125);
    EXPECT_DOUBLE_EQ(u.TextoADoble(QStringLiteral("")), 0.0);
    EXPECT_DOUBLE_EQ(u.TextoADoble(QStringLiteral("x")), 0.0);
}

TEST(TextoANumero, TooLargeRaisesOverflow) {
    Utiles u;
    try {
        // 3000000000 is above 2147483647, the largest signed 32-bit value, so it must raise and
        // not wrap to a negative number.
        u.TextoAEntero(QStringLiteral("3000000000"));
        // FAIL also returns from the test, so when nothing is thrown the second check below does
        // not run.
        FAIL() << "no error";
    } catch (const core::VbError& e) {
        EXPECT_EQ(e.number(), core::err::Overflow);
    }
    // Twenty nines are about 1e20, beyond the qint64 limit of about 9.2e18 even before scaling by
    // 10000.
    EXPECT_THROW(u.TextoANumero(QStringLiteral("99999999999999999999")), core::VbError);
}

TEST(TextosDeAncho, AlignAndFit) {
    Utiles u;
    EXPECT_EQ(u.AlineaDerecha(QStringLiteral("1234567"), 14), QStringLiteral("       1234567"));
    EXPECT_EQ(u.AlineaDerecha(QStringLiteral("123456789012345"), 14), QStringLiteral("123456789012345"));
    // CompletaTexto gives exactly the width asked for, padding on the right or cutting the tail,
    // whereas AlineaDerecha lets a longer text through whole.
    EXPECT_EQ(u.CompletaTexto(QStringLiteral("abc"), 5), QStringLiteral("abc  "));
    EXPECT_EQ(u.CompletaTexto(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(u.CompletaTexto(QString(300, QLatin1Char('x')), 250).size(), 250);
    EXPECT_EQ(u.CompletaTexto(QStringLiteral("abc"), 0), QString());
}

TEST(TextosDeReemplazo, RemoveAndReplace) {
    Utiles u;
    // The zero character sits in the middle, so a helper that took it for the end of the text
    // would return only "ART".
    const QString registro = QStringLiteral("ART") + QChar(0) + QStringLiteral("ICULOS") + QChar(0xFF) + QChar(0xFF);
    EXPECT_EQ(u.QuitaCaracteres(registro, QString(QChar(0)), QString(QChar(0xFF))), QStringLiteral("ARTICULOS"));
    EXPECT_EQ(u.QuitaCaracteres(QStringLiteral("a'b\"c,d"), QStringLiteral("'"), QStringLiteral("\""),
                                QStringLiteral(",")),
              QStringLiteral("abcd"));
    EXPECT_EQ(u.QuitaCaracteres(QStringLiteral("@Password= x=y"), QStringLiteral("=")), QStringLiteral("@Password xy"));
    EXPECT_EQ(u.Reemplaza(QStringLiteral("|a|b|"), QStringLiteral("|"), QStringLiteral(",")), QStringLiteral(",a,b,"));
    // An empty search text would match at every position in a plain QString replace, so it has to
    // leave the text alone.
    EXPECT_EQ(u.Reemplaza(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));

    // A table name as a whole word only, case ignored.
    EXPECT_EQ(u.ReemplazaPalabra(QStringLiteral("SELECT v_ma_articulos.id FROM V_MA_ARTICULOS, STK_V_MA_ARTICULOS"),
                                 QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("VT_MA_ARTICULOS")),
              QStringLiteral("SELECT VT_MA_ARTICULOS.id FROM VT_MA_ARTICULOS, STK_V_MA_ARTICULOS"));
    // Text that already holds the new name stays as it is, so replacing twice does no harm. An
    // underscore counts as part of a word, which is why STK_V_MA_ARTICULOS kept its name above.
    EXPECT_EQ(u.ReemplazaPalabra(QStringLiteral("FROM VT_MA_ARTICULOS"), QStringLiteral("V_MA_ARTICULOS"),
                                 QStringLiteral("VT_MA_ARTICULOS")),
              QStringLiteral("FROM VT_MA_ARTICULOS"));
}

TEST(TextosVarios, WordsCleaningListsAndValues) {
    Utiles u;
    EXPECT_EQ(u.CuentaPalabras(QStringLiteral("LEN")), 1);
    EXPECT_EQ(u.CuentaPalabras(QStringLiteral("  LEN (x)  ")), 2);
    EXPECT_EQ(u.CuentaPalabras(QString()), 0);
    EXPECT_EQ(u.DepuraTexto(QStringLiteral("'OC'")), QStringLiteral("OC"));
    // Quotes and the tab are removed, but ordinary blanks stay, the outer ones included.
    EXPECT_EQ(u.DepuraTexto(QStringLiteral(" 12\t\"3\" ")), QStringLiteral(" 123 "));
    EXPECT_TRUE(u.EstaEnLista(QStringLiteral("fc"), {QStringLiteral("FC"), QStringLiteral("TK")}));
    // Entries must match whole: "FCC" begins with "FC" and is still not in the list.
    EXPECT_FALSE(u.EstaEnLista(QStringLiteral("FCC"), {QStringLiteral("FC"), QStringLiteral("TK")}));
    EXPECT_EQ(u.ValorCampo(vb::Value::null()).text(), QString());
    EXPECT_EQ(u.ValorCampo(vb::Value(QStringLiteral(" x "))).text(), QStringLiteral(" x "));
    EXPECT_EQ(u.ValorCampo(vb::Value(5)).type(), vb::Value::Type::Long);   // the value itself, not its text
    // ValorATexto trims, unlike ValorCampo, which kept both blanks of " x " above.
    EXPECT_EQ(u.ValorATexto(vb::Value(QStringLiteral("  lote 7 "))), QStringLiteral("lote 7"));
    EXPECT_EQ(u.ValorATexto(vb::Value::null()), QString());
}

TEST(Rutas, AgregaBarraEndsInExactlyOneSeparator) {
    Utiles u;
    EXPECT_EQ(u.AgregaBarra(QStringLiteral("/opt/contarios")), QStringLiteral("/opt/contarios/"));
    EXPECT_EQ(u.AgregaBarra(QStringLiteral("/opt/contarios//")), QStringLiteral("/opt/contarios/"));
    // The separator follows the kind of path and not its last mark: a path starting with a slash
    // ends in one even if a backslash was there.
    EXPECT_EQ(u.AgregaBarra(QStringLiteral("/opt/contarios\\")), QStringLiteral("/opt/contarios/"));
    EXPECT_EQ(u.AgregaBarra(QStringLiteral("C:\\Suite")), QStringLiteral("C:\\Suite\\"));
    EXPECT_EQ(u.AgregaBarra(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(u.AgregaBarra(QString()), QString());   // never the root folder by accident
}

TEST(Rutas, SeparaRutaGivesDriveFolderNameAndExtension) {
    Utiles u;
    QString unidad, carpeta, nombre, extension;
    // Only the last dot splits off the extension, which comes without it. The folder keeps its
    // separators at both ends, so drive, folder and name can be joined again as they are.
    u.SeparaRuta(QStringLiteral("C:\\Fotos\\Art\\1001.foto.JPG"), unidad, carpeta, nombre, extension);
    EXPECT_EQ(unidad, QStringLiteral("C:"));
    EXPECT_EQ(carpeta, QStringLiteral("\\Fotos\\Art\\"));
    EXPECT_EQ(nombre, QStringLiteral("1001.foto"));
    EXPECT_EQ(extension, QStringLiteral("JPG"));
    // The same variables are passed again, so the empty drive and extension also prove that the
    // earlier "C:" and "JPG" are overwritten. A dot that starts the name begins no extension.
    u.SeparaRuta(QStringLiteral("/home/ana/.perfil"), unidad, carpeta, nombre, extension);
    EXPECT_EQ(unidad, QString());
    EXPECT_EQ(carpeta, QStringLiteral("/home/ana/"));
    EXPECT_EQ(nombre, QStringLiteral(".perfil"));
    EXPECT_EQ(extension, QString());
}

} // namespace
