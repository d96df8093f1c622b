/*
 * Checks the text helpers for yes/no words, amounts, cleaning, array search and server names,
 * largely through tables of input and expected result. The amount tests depend on two pieces of
 * global state, the configured decimal count and the vb locale, so they share a fixture that
 * restores both. Failing calls are checked by the error number they throw.
 */
#include "app/texto.h"

#include "platform/core/vberror.h"
#include "platform/vb/locale.h"

#include <gtest/gtest.h>

namespace {

// Strict mode takes only affirmative words as true; permissive mode takes only empty text and
// negative words as false. Neither trims, so " SI" is false in strict mode and "NO " is true in
// permissive mode.
TEST(TextoABooleano, WordsOfEachMode) {
    struct Caso { const char* texto; bool permisivo; bool esperado; };
    const Caso casos[] = {
        {"", true, false},       {"", false, false},     {"Si", false, true},   {"x", true, true},
        {"n", true, false},      {"Falso", true, false}, {"no", true, false},   {"0", true, false},
        {"false", true, false},  {"SI", true, true},     {"-1", false, true},   {"1", false, true},
        {"verdadero", false, true}, {"s", false, true},  {"x", false, false},   {"0", false, false},
        {" SI", false, false},   {"NO ", true, true},    {"2", false, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(app::TextoABooleano(QString::fromUtf8(c.texto), c.permisivo), c.esperado)
            << '"' << c.texto << "\" permisivo=" << c.permisivo;
}

class FmtMonedaTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a changed locale cannot reach the QuitaNulos test,
    // which expects a decimal comma.
    void TearDown() override {
        app::gCantidadDecimales.clear();
        vb::resetLocale();
    }
};

TEST_F(FmtMonedaTest, AmountsInTheUsersLocale) {
    struct Caso { const char* importe; int decimales; bool agrupar; const char* esperado; };
    // The decimal count doubles as a mode: 0 takes the locale's digits, -2 gives none and -3
    // returns the text as it came. Ties go to the even digit, so 0,125 gives 0,12 but 0,135 gives
    // 0,14.
    const Caso casos[] = {
        {"1234,5", 2, true, "1.234,50"},
        {"1234,5", -2, true, "1.234"},          // ties to even, no trailing separator
        {"1235,5", -2, true, "1.236"},
        {"0,125", 2, true, "0,12"},
        {"0,135", 2, true, "0,14"},
        {"-1234,567", 2, true, "-1.234,57"},
        {"1234567,5", 1, false, "1234567,5"},
        {"1234567891234", 2, true, "1.234.567.891.234,00"},
        {"1234,5", 0, true, "1.234,50"},        // the locale's two currency digits
        {"12,34567", 6, true, "12,345700"},   // amounts carry four decimals
        {"", 2, true, "0,00"},
        {"abc", 2, true, "0,00"},
        {"1.234,5 abc", -3, true, "1.234,5 abc"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(app::FmtMoneda(QString::fromUtf8(c.importe), c.decimales, c.agrupar), QString::fromUtf8(c.esperado))
            << c.importe << " decimales " << c.decimales;
}

TEST_F(FmtMonedaTest, ConfiguredDecimals) {
    // The number at the start of the setting counts; the words after it are ignored.
    app::gCantidadDecimales = QStringLiteral("3 decimales");
    EXPECT_EQ(app::FmtMoneda(QStringLiteral("1234,5"), app::kDecimalesConfigurados), QStringLiteral("1.234,500"));
    app::gCantidadDecimales = QStringLiteral("-2");
    EXPECT_EQ(app::FmtMoneda(QStringLiteral("1234,5"), app::kDecimalesConfigurados), QStringLiteral("1.234"));
    // Nothing configured: the locale's currency digits.
    app::gCantidadDecimales.clear();
    EXPECT_EQ(app::FmtMoneda(QStringLiteral("1234,5"), app::kDecimalesConfigurados), QStringLiteral("1.234,50"));
}

TEST_F(FmtMonedaTest, WidthIsCutTo25AndRightAligns) {
    // Passed by reference, so the call can lower it: 30 becomes 25, and the eight characters of
    // 1.234,50 get 17 blanks in front.
    int ancho = 30;
    const QString r = app::FmtMoneda(QStringLiteral("1234,5"), 2, true, ancho);
    EXPECT_EQ(ancho, 25);
    EXPECT_EQ(r, QString(17, QLatin1Char(' ')) + QStringLiteral("1.234,50"));
    ancho = 10;
    EXPECT_EQ(app::FmtMoneda(QStringLiteral("1234,5"), 2, true, ancho), QStringLiteral("  1.234,50"));
    ancho = 3;   // too narrow: the amount stays whole
    EXPECT_EQ(app::FmtMoneda(QStringLiteral("1234,5"), 2, true, ancho), QStringLiteral("1.234,50"));
    ancho = 30;  // an unformatted text is not aligned and the width is left alone
    EXPECT_EQ(app::FmtMoneda(QStringLiteral("12"), app::kSinFormato, true, ancho), QStringLiteral("12"));
    EXPECT_EQ(ancho, 30);
}

TEST_F(FmtMonedaTest, LocaleWithoutCurrencyDecimals) {
    EXPECT_EQ(app::DigitosMonedaLocale(), 2);
    // This locale also reads a point as the decimal mark, hence 1234.5 below; the tie goes to the
    // even 1234.
    vb::setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    EXPECT_EQ(app::DigitosMonedaLocale(), 0);
    // No decimals left: the decimal point the pattern ends with is dropped.
    EXPECT_EQ(app::FmtMoneda(QStringLiteral("1234.5"), 0, true), QStringLiteral("1,234"));
}

TEST_F(FmtMonedaTest, NegativeDecimalCountIsAnInvalidCall) {
    try {
        app::FmtMoneda(QStringLiteral("1"), -4, true);
        FAIL() << "no error";
    } catch (const core::VbError& e) {
        EXPECT_EQ(e.number(), core::err::InvalidProcedureCall);
    }
}

TEST(QuitaNulos, DropsNulsChar255AndLineFeedsThenTrims) {
    const QString sucio = QStringLiteral("  ab") + QChar(0) + QLatin1Char('c') + QChar(0xFF) + QStringLiteral("\n  ");
    EXPECT_EQ(app::QuitaNulos(sucio), QStringLiteral("abc"));
    EXPECT_EQ(app::QuitaNulos(QStringLiteral("a\r\nb")), QStringLiteral("a\rb"));   // only line feeds go
    EXPECT_EQ(app::QuitaNulos(vb::Value::null()), QString());
    EXPECT_EQ(app::QuitaNulos(vb::Value(12.5)), QStringLiteral("12,5"));
}

TEST(BuscaEnArreglo, FindsFromTheStartIndexIgnoringCase) {
    // The start index is inclusive and the result counts from the beginning of the list. A start
    // at or past the end finds nothing; a negative one is an error.
    const QStringList a = {QStringLiteral("x"), QStringLiteral("ABC"), QStringLiteral("abc")};
    EXPECT_EQ(app::BuscaEnArreglo(a, QStringLiteral("abc"), 0), 1);
    EXPECT_EQ(app::BuscaEnArreglo(a, QStringLiteral("abc"), 2), 2);
    EXPECT_EQ(app::BuscaEnArreglo(a, QStringLiteral("zz"), 0), -1);
    EXPECT_EQ(app::BuscaEnArreglo(a, QStringLiteral("x"), 3), -1);
    EXPECT_EQ(app::BuscaEnArreglo(a, QStringLiteral("x"), 50), -1);
    EXPECT_EQ(app::BuscaEnArreglo({}, QStringLiteral("x"), 0), -1);
    try {
        app::BuscaEnArreglo(a, QStringLiteral("x"), -1);
        FAIL() << "no error";
    } catch (const core::VbError& e) {
        EXPECT_EQ(e.number(), core::err::SubscriptOutOfRange);
    }
}

TEST(ServidorSinPuerto, KeepsTheBareServerName) {
    // The part up to the first slash goes before the colon is looked for: a:b/c:d becomes c:d,
    // then c. Cutting at the colon first would leave a.
    const std::pair<const char*, const char*> casos[] = {
        {"SRV:1433", "SRV"},   {"tcp/SRV:1433", "SRV"}, {"a/b/c", "b/c"},
        {"SRV\\INST", "SRV\\INST"}, {" SRV :1", " SRV "}, {"", ""},
        {"a:b/c:d", "c"},
    };
    for (const auto& [entrada, esperado] : casos)
        EXPECT_EQ(app::ServidorSinPuerto(QString::fromUtf8(entrada)), QString::fromUtf8(esperado)) << entrada;
}

} // namespace
