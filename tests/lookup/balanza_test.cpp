/*
 * Exercises the decoding of scale barcodes, where a template says which characters are the article
 * code and which are a price, weight or quantity. The decoder changes the reading it is given,
 * after which a separate step adapts the quantity to the article's unit. A table of cases covers
 * the templates, and single tests cover the divisor, the unit step, the error path and the check
 * digit. The notice about bad decimals is remembered between calls, so the test that provokes it
 * resets that memory before and after.
 */
#include "lookup/balanza.h"

#include "support/scripted_ui.h"

#include <gtest/gtest.h>

namespace {

using lookup::LecturaBalanza;

// For cases that must decode without errors: any error fails the test, and the abort answer ends
// the decoding.
const core::ErrorAnswer kSinErrores = [](const core::VbError& e) -> int {
    ADD_FAILURE() << "error inesperado: " << e.description().toStdString();
    return core::AnswerAbort;
};

// The incoming 99 and 7 are results that no case decodes to, so finding them afterwards proves the
// field was left alone.
struct CasoBalanza {
    const char* nombre;
    const char* plantilla;
    const char* decimales;
    const char* texto;
    const char* codigo;     // Codigo afterwards
    double cantidad;        // Cantidad afterwards (incoming 99)
    double importe;         // Importe afterwards (incoming 7)
    bool escala;            // still a scale barcode
};

// Two traces: 2CCCCCTTTTTT0 cuts 2012340012507 into 2, 01234, 001250 and 7, and 1250 over 100 is
// 12.5. 0CCCCCPPPPPP cuts 0123450015007 into 0, 12345, 001500 and 7, and a weight in thousandths
// gives 1.5.
class Plantillas : public ::testing::TestWithParam<CasoBalanza> {};

// A leading minus is taken off before the cut and returns as the sign, so -2012340012507 gives
// quantity -1 and amount -12.5. A minus or dot further in, a 779 prefix or a short text clears
// escala and leaves the rest as it was. An unknown template also changes nothing, but escala stays
// true.
TEST_P(Plantillas, CutTheCodeAndTheValue) {
    testsupport::ScriptedUi ui;
    const CasoBalanza& c = GetParam();
    LecturaBalanza l;
    l.Codigo = QString::fromLatin1(c.texto);
    l.Cantidad = 99;
    l.Importe = vb::Currency::fromInt(7);
    // Success does not mean that something was cut: texts that are no scale code return true as
    // well.
    ASSERT_TRUE(lookup::decodificaBalanza(l, QString::fromLatin1(c.plantilla), QString::fromLatin1(c.decimales),
                                          kSinErrores));
    EXPECT_EQ(l.Codigo, QString::fromLatin1(c.codigo));
    EXPECT_DOUBLE_EQ(l.Cantidad, c.cantidad);
    EXPECT_DOUBLE_EQ(l.Importe.toDouble(), c.importe);
    EXPECT_EQ(l.escala, c.escala);
}

// Texts are the published layouts: prefix, code, value and a check digit.
INSTANTIATE_TEST_SUITE_P(
    Lookup, Plantillas,
    ::testing::Values(
        CasoBalanza{"NoTemplateLeavesThe13Digits", "", "2", "2012340012507", "2012340012507", 99, 7, true},
        CasoBalanza{"Code779IsNeverDecoded", "2CCCCCTTTTTT0", "2", "7790001234567", "7790001234567", 99, 7, false},
        CasoBalanza{"DotIsNoScaleCode", "2CCCCCTTTTTT0", "2", "20123.0012507", "20123.0012507", 99, 7, false},
        CasoBalanza{"InnerMinusIsNoScaleCode", "2CCCCCTTTTTT0", "2", "2012-40012507", "2012-40012507", 99, 7, false},
        CasoBalanza{"ShortTextIsNoScaleCode", "2CCCCCTTTTTT0", "2", "12345", "12345", 99, 7, false},
        CasoBalanza{"PriceTwoDecimals", "2CCCCCTTTTTT0", "2", "2012340012507", "01234", 1, 12.5, true},
        CasoBalanza{"PriceNegative", "2CCCCCTTTTTT0", "2", "-2012340012507", "01234", -1, -12.5, true},
        CasoBalanza{"WeightThousandths", "0CCCCCPPPPPP", "0", "0123450015007", "12345", 1.5, 7, true},
        CasoBalanza{"QuantityCodeWithoutZeros", "CCCCCCQQQQQ", "0", "2001234000037", "1234", 3, 7, true},
        CasoBalanza{"QuantityNegative", "CCCCCCQQQQQ", "0", "-2001234000037", "1234", -3, 7, true},
        CasoBalanza{"TwelveLettersAreCutToo", "CCCC0TTTTTT", "0", "ABCDEFGHIJKL", "ABCD", 1, 7, true},
        CasoBalanza{"PriceOf13ReadsFiveFromS6", "CCCCCTTTTTT", "1", "2123450001257", "12345", 1, 12.5, true},
        CasoBalanza{"PriceOf12ReadsSixFromS5", "CCCCCTTTTTT", "1", "012340012500", "01234", 1, 125, true},
        CasoBalanza{"PriceNotSigned", "CCCCCCTTTTT", "2", "2123456012507", "123456", 1, 12.5, true},
        CasoBalanza{"CodeOnlyKeepsQuantity", "CCCCC0PPPPP", "0", "2123406000017", "1234", 99, 7, true},
        CasoBalanza{"TwoZerosWeight", "00CCCCPPPPP", "0", "2001234025007", "1234", 2.5, 7, true},
        CasoBalanza{"TwoZerosQuantityDivided", "00CCCCQQQQQ", "1", "2001234000257", "1234", 2.5, 7, true},
        CasoBalanza{"SevenWeight", "7CCCPPPPPP", "0", "2712300150007", "123", 15, 7, true},
        CasoBalanza{"TemplateCaseIgnored", "0ccccc pppppp", "0", "0123450015007", "0123450015007", 99, 7, true},
        CasoBalanza{"UnknownTemplateChangesNothing", "XYZ", "0", "2012340012507", "2012340012507", 99, 7, true}),
    [](const ::testing::TestParamInfo<CasoBalanza>& i) { return std::string(i.param.nombre); });

TEST(Balanza, UnitAdjustmentOnlyWhenTheArticleIsNotKeptInKilos) {
    LecturaBalanza l;
    l.Cantidad = 1.5;
    // Units are compared without regard to case or trailing blanks, so these two are the same and
    // 1.5 stays.
    lookup::ajustaUnidadBalanza(l, QStringLiteral("0CCCCCPPPPPP"), QStringLiteral("KG  "), QStringLiteral("kg"));
    EXPECT_DOUBLE_EQ(l.Cantidad, 1.5);
    // The article is kept in units and the template carries a weight, so 1.5 is multiplied by
    // 1000.
    lookup::ajustaUnidadBalanza(l, QStringLiteral("0CCCCCPPPPPP"), QStringLiteral("UN"), QStringLiteral("KG"));
    EXPECT_DOUBLE_EQ(l.Cantidad, 1500);
    // With a quantity template the result is one unit carrying the sign, and the earlier 1500 is
    // discarded.
    l.signo = -1;
    lookup::ajustaUnidadBalanza(l, QStringLiteral("0CCCCCQQQQQ"), QStringLiteral("UN"), QStringLiteral("KG"));
    EXPECT_DOUBLE_EQ(l.Cantidad, -1);
    // A reading that is no scale barcode is left as it is, whatever the template and units say.
    l.escala = false;
    l.Cantidad = 2;
    lookup::ajustaUnidadBalanza(l, QStringLiteral("0CCCCCPPPPPP"), QStringLiteral("UN"), QStringLiteral("KG"));
    EXPECT_DOUBLE_EQ(l.Cantidad, 2);
}

TEST(Balanza, DecimalsOutOfRangeAreToldOnceAndTheValueIsKept) {
    testsupport::ScriptedUi ui;
    // Without this reset, a notice already given earlier in the process would keep the expected
    // message from showing.
    lookup::reiniciaAvisoDecimalesEAN();
    // One answer is queued for two passes, since the second pass must not ask again.
    ui->answer(ui::OK);
    for (int vez = 0; vez < 2; ++vez) {
        LecturaBalanza l;
        l.Codigo = QStringLiteral("2012340012507");
        l.Importe = vb::Currency::fromInt(7);
        // Five decimals have no divisor, so the code is still cut to 01234 but the price digits
        // are not applied and the amount stays 7.
        ASSERT_TRUE(lookup::decodificaBalanza(l, QStringLiteral("2CCCCCTTTTTT0"), QStringLiteral("5"), kSinErrores));
        EXPECT_EQ(l.Codigo, QStringLiteral("01234"));
        EXPECT_DOUBLE_EQ(l.Importe.toDouble(), 7);
    }
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_TRUE(ui->messages()[0].text.contains(QStringLiteral("DECIMALESEAN")));
    lookup::reiniciaAvisoDecimalesEAN();
}

TEST(Balanza, DivisorByDecimals) {
    // The divisor is ten to the number of decimals, from 0 to 4. Blank or non-numeric text counts
    // as 0, while 5 and -1 give no divisor at all.
    const std::pair<const char*, double> casos[] = {{"", 1}, {"0", 1}, {" 1 ", 10}, {"2", 100}, {"3", 1000},
                                                    {"4", 10000}, {"x", 1}};
    for (const auto& [texto, divisor] : casos)
        EXPECT_EQ(lookup::divisorEAN(QString::fromLatin1(texto)), divisor) << texto;
    EXPECT_FALSE(lookup::divisorEAN(QStringLiteral("5")));
    EXPECT_FALSE(lookup::divisorEAN(QStringLiteral("-1")));
}

TEST(Balanza, NonNumericCodePartIsReportedThroughTheDialog) {
    // This template turns the code part into a number, which drops leading zeros elsewhere (001234
    // becomes 1234), so letters raise an error. CCCC0TTTTTT cuts the same text without one.
    LecturaBalanza l;
    l.Codigo = QStringLiteral("ABCDEFGHIJKL");
    int preguntas = 0;
    EXPECT_FALSE(lookup::decodificaBalanza(l, QStringLiteral("CCCCCCQQQQQ"), QStringLiteral("0"),
                                           [&](const core::VbError& e) {
                                               ++preguntas;
                                               // 13 is Visual Basic's type mismatch.
                                               EXPECT_EQ(e.number(), 13);
                                               return core::AnswerAbort;
                                           }));
    EXPECT_EQ(preguntas, 1);
}

TEST(DigitoVerificador, Gs1CheckDigit) {
    // Digits are weighted 3, 1, 3 and so on from the right, and the check digit completes the sum
    // to a multiple of ten: 400638133393 sums to 89, so it gives 1. Counting from the right is why
    // a leading 0 changes nothing. Lengths other than 8, 12 and 13 give an empty text here.
    const std::pair<const char*, const char*> casos[] = {
        {"123456789012", "8"},    // twelve digits
        {"0123456789012", "8"},   // the same after a leading 0
        {"01234567", "0"},        // eight digits
        {"400638133393", "1"},    // EAN-13 4006381333931
        {"590123412345", "7"},    // EAN-13 5901234123457
        {"003600029145", "2"},    // UPC-A 036000291452 written as EAN-13
        {"07351353", "7"},        // EAN-8 73513537, data after a leading 0
        {"0012345", ""},          // seven characters
        {"01234567890123", ""},   // fourteen
        {"", ""},
        {"12345678901A", "4"},    // a foreign character counts as 0
    };
    for (const auto& [codigo, digito] : casos)
        EXPECT_EQ(lookup::DigitoVerificador(QString::fromLatin1(codigo)), QString::fromLatin1(digito)) << codigo;
}

} // namespace
