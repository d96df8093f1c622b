/*
 * Runs Format over tables of value, mask and expected text, with the locale fixed to es_AR so that
 * the point groups digits and the comma marks decimals. The fixture sets that locale before a test
 * and resets it afterwards, so that it does not leak into other tests; check then goes through the
 * rows. Numbers here round half away from zero, unlike CInt, which takes ties to even.
 */
#include "platform/vb/format.h"

#include "platform/vb/convert.h"
#include "vb_test_util.h"

#include <gtest/gtest.h>

using namespace vb;

namespace {

class FormatTest : public ::testing::Test {
protected:
    void SetUp() override { vb::setLocale(QLocale(QLocale::Spanish, QLocale::Argentina)); }
    void TearDown() override { vb::resetLocale(); }
};

struct Case {
    Value value;
    const char* mask;
    const char* out;
};

void check(const std::initializer_list<Case>& cases) {
    // EXPECT_EQ does not stop the loop, so a wrong row still lets the rest run; the streamed value
    // and mask tell which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value, QString::fromUtf8(c.mask)), QString::fromUtf8(c.out))
            << "value " << c.value.text().toStdString() << " mask " << c.mask;
}

TEST_F(FormatTest, NumericMasksUseTheLocaleSeparators) {
    check({
        {5, "0", "5"}, {1234.5, "0.00", "1234,50"}, {1234567.891, "#,##0.00", "1.234.567,89"},
        {0.0, "#,##0.00", "0,00"}, {-1234.5, "#,##0.00", "-1.234,50"}, {12.34567, "#0.0000", "12,3457"},
        {42, "00000000", "00000042"}, {123456789, "00000000", "123456789"}, {7, "0000", "0007"},
        {5, "00", "05"}, {45, "000000", "000045"}, {123.456, "000000.000", "000123,456"},
        {123.456, "000000.00", "000123,46"}, {-12.5, "00000.00", "-00012,50"},
        {5, "$ 0.00", "$ 5,00"}, {1e20, "0", "100000000000000000000"},
        {3, "", "3"}, {1.5, "", "1,5"},
    });
}

TEST_F(FormatTest, RoundsHalfAwayFromZeroOnTheDecimalDigits) {
    // The double nearest 1.005 lies slightly below it, so rounding the binary value would give
    // 1,00; working on the decimal digits gives 1,01. 2.675 is the same case.
    check({
        {2.5, "0", "3"}, {3.5, "0", "4"}, {-2.5, "0", "-3"}, {0.5, "0", "1"}, {0.125, "0.00", "0,13"},
        {1.005, "0.00", "1,01"}, {2.675, "0.00", "2,68"}, {1234.5, "###,###,###,###0.", "1.235,"},
        {Currency::fromText(QStringLiteral("2.5")), "0", "3"},
        {Currency::fromText(QStringLiteral("1234.5650")), "0.00", "1234,57"},
        {"12,345", "0.00", "12,35"},
        // VB keeps the sign of a negative number that rounds to zero
        {-0.001, "0.00", "-0,00"}, {-0.4, "0", "-0"},
    });
    // CInt on the same values rounds half to even.
    EXPECT_EQ(CInt(2.5), 2);
}

TEST_F(FormatTest, OptionalDigitsPointAndScaling) {
    // Digits fill the places from the right and those left over go in front of the first place, so
    // 1234567 in "##-##-##" is 123-45-67. A comma after the last digit place divides by a
    // thousand: 1234567 becomes 1234.567, then 1235. In 9.999 the mantissa rounds to 10.00, so it
    // is brought back to 1,00 and the exponent raised.
    check({
        {0, "###", ""}, {50, "###", "50"}, {49.5, "###", "50"}, {2, "#####00", "02"}, {130, "#####00", "130"},
        {0, "#####.00", ",00"}, {2.16666, "#####.00", "2,17"}, {5, "############0.", "5,"},
        {1234.5678, "###,###,###,###0.000", "1.234,568"}, {1234567, "###,###", "1.234.567"},
        {1234.5, "###,###.00", "1.234,50"}, {0.5, "###,###.00", ",50"},
        {1.5, "0.0#", "1,5"}, {1.25, "0.0#", "1,25"}, {1.256, "0.0#", "1,26"}, {5, "#.##", "5,"},
        {1234567, "##-##-##", "123-45-67"}, {1234567, "0,", "1235"}, {0.5, "0%", "50%"},
        {123456, "0.00E+00", "1,23E+05"}, {0.000123, "0.00E-00", "1,23E-04"}, {9.999, "0.00E+00", "1,00E+01"},
        {0.0, "0.00E+00", "0,00E+00"},
    });
}

TEST_F(FormatTest, SectionsNullAndNonNumbers) {
    // An empty second section falls back to the first with a minus sign, so -5 still shows as -5.
    // Null uses the fourth section and gives empty text without one; True counts as -1.
    check({
        {-5, "0;(0)", "(5)"}, {5, "0;(0)", "5"}, {0, "0;(0);\"cero\"", "cero"}, {-5, "0;;\"cero\"", "-5"},
        {Value::null(), "0", ""}, {Value::null(), "0;-0;0;\"nada\"", "nada"},
        {true, "0", "-1"}, {"abc", "0.00", "abc"}, {"12,5", "0.00", "12,50"},
        {Value(), "", ""},
    });
}

TEST_F(FormatTest, NamedFormats) {
    check({
        {1234.5, "Standard", "1.234,50"}, {1234.5, "Fixed", "1234,50"}, {0.123, "Percent", "12,30%"},
        {1234.5, "General Number", "1234,5"}, {1234.5, "Currency", "$ 1.234,50"},
        {-1234.5, "currency", "-$ 1.234,50"}, {1234.5, "Scientific", "1,23E+03"},
        {true, "True/False", "Verdadero"}, {0, "Yes/No", "No"},
    });
}

TEST_F(FormatTest, DateMasks) {
    const Value d = Date(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    // mm means minutes after an hour and months elsewhere. 5 March 2024 is day 31 + 29 + 5 = 65,
    // and a Tuesday, which is 3 with Sunday as 1.
    check({
        {d, "dd/mm/yyyy", "05/03/2024"}, {d, "yyyymmdd", "20240305"}, {d, "yyyy-mm-dd", "2024-03-05"},
        {d, "hh:mm:ss", "14:07:09"}, {d, "dd/mm/yyyy hh:mm:ss", "05/03/2024 14:07:09"},
        {d, "mm/dd/yyyy", "03/05/2024"}, {d, "dd/mm/yy hh:mm", "05/03/24 14:07"}, {d, "dd/MM/yy", "05/03/24"},
        {d, "DD/MM/YYYY", "05/03/2024"}, {d, "DD/MM", "05/03"}, {d, "yyyy/mm/dd", "2024/03/05"},
        {d, "d/m/yy", "5/3/24"}, {d, "hh:mm AM/PM", "02:07 PM"}, {d, "h:nn a/p", "2:07 p"},
        {d, "dddd d \"de\" mmmm", "martes 5 de marzo"}, {d, "ddd dd-mmm", "mar 05-mar"},
        {d, "q", "1"}, {d, "w", "3"}, {d, "y", "65"}, {d, "ww", "10"},
        {d, "Short Date", "05/03/2024"}, {d, "Long Time", "14:07:09"}, {d, "Short Time", "14:07"},
        {d, "General Date", "05/03/2024 14:07:09"}, {d, "", "05/03/2024 14:07:09"},
        {Date(QDate(2024, 1, 1)), "0", "45292"}, {45292, "dd/mm/yyyy", "01/01/2024"},
        {"05/03/2024", "yyyymmdd", "20240305"}, {"2024-03-05", "dd/mm/yyyy", "05/03/2024"},
        {"no es fecha", "dd/mm/yyyy", "no es fecha"},
    });
    // AMPM takes the locale's own text, and half past midnight reads 12:30, not 00:30.
    EXPECT_EQ(Format(Date(QDateTime(QDate(2024, 3, 5), QTime(0, 30))), QStringLiteral("hh:mm AMPM")),
              QStringLiteral("12:30 ") + vb::locale().amText());
}

TEST_F(FormatTest, TextMasks) {
    // @ turns a missing character into a blank and & into nothing; ! fills from the left. Text
    // longer than the mask is kept whole.
    check({
        {"ab", "@@@@", "  ab"}, {"abcdef", "@@", "abcdef"}, {"ab", "!@@@@", "ab  "}, {"ab", "&&&&", "ab"},
        {"abc", ">", "ABC"}, {"ABC", "<@@@@", " abc"}, {"12345678", "@@@@-@@@@", "1234-5678"},
        {5, "@@@@", "   5"}, {"", "@@", "  "},
    });
}

} // namespace
