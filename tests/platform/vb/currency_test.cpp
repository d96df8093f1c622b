/*
 * Checks a money type kept as a qint64 count of ten-thousandths, so that 123.4567 is raw 1234567.
 * Values come in from text, doubles, integers or raw counts, pass through arithmetic and rounding,
 * and are compared by raw(), by operator or as written text. Where a digit must be dropped, ties
 * go to the even neighbour. Failures come back through errorOf as numbers: 13 for text that is no
 * number, 6 for overflow, 11 for division by zero and 5 for a bad argument.
 */
#include "platform/vb/currency.h"

#include "vb_test_util.h"

#include <gtest/gtest.h>

using vb::Currency;
using vbtest::errorOf;

namespace {

const QLocale esAR(QLocale::Spanish, QLocale::Argentina);

TEST(Currency, InvariantTextRoundsHalfToEvenAtTheFourthDecimal) {
    // Scaled by 10000, 1.23455 is 12345.5 and goes up to the even 12346, while 1.23445 is 12344.5
    // and goes down to 12344. One more digit breaks the tie: 1.234451 is 12344.51, so it becomes
    // 12345.
    const struct { const char* text; qint64 raw; } cases[] = {
        {"123.4567", 1234567}, {"-0.5", -5000}, {"  12 ", 120000}, {"0", 0}, {".5", 5000},
        {"1.23455", 12346}, {"1.23445", 12344}, {"1.234451", 12345}, {"-1.23455", -12346},
        {"0.00005", 0}, {"0.000051", 1},
        {"922337203685477.5807", std::numeric_limits<qint64>::max()},
        {"-922337203685477.5808", std::numeric_limits<qint64>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Currency::fromText(QString::fromUtf8(c.text)).raw(), c.raw) << c.text;
}

TEST(Currency, BadOrTooLargeTextRaisesErrors) {
    // 922337203685477.5808 is one raw unit above the maximum, so it is a number that overflows (6)
    // and not a type mismatch (13). Invariant text takes no comma, hence 13 for "1,5".
    const struct { const char* text; long err; } cases[] = {
        {"", 13}, {"abc", 13}, {"1,5", 13}, {"1.2.3", 13}, {"12x", 13},
        {"922337203685477.5808", 6}, {"99999999999999999999", 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { Currency::fromText(QString::fromUtf8(c.text)); }), c.err) << c.text;
    EXPECT_FALSE(Currency::tryText(QStringLiteral("x")).has_value());
}

TEST(Currency, LocaleTextUsesTheLocaleSeparators) {
    const struct { const char* text; qint64 raw; } cases[] = {
        {"1.234,56", 12345600}, {"$ 1.234,50", 12345000}, {"-3,25", -32500}, {"3,25-", -32500},
        {"(5)", -50000},
        // grouping separator in es_AR: "1.5" reads as fifteen, as in VB
        {"1.5", 150000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Currency::fromLocaleText(QString::fromUtf8(c.text), esAR).raw(), c.raw) << c.text;
    EXPECT_EQ(errorOf([] { Currency::fromLocaleText(QStringLiteral("1,2,3"), esAR); }), 13);
}

TEST(Currency, FromDoubleScalesThenRoundsHalfToEven) {
    EXPECT_EQ(Currency::fromDouble(0.1).raw(), 1000);
    EXPECT_EQ(Currency::fromDouble(-1234.56789).raw(), -12345679);
    // The scaled value decides the tie: 0.00025 becomes 2.5 and goes to 2, 0.00035 becomes 3.5 and
    // goes to 4.
    EXPECT_EQ(Currency::fromDouble(0.00025).raw(), 2);
    EXPECT_EQ(Currency::fromDouble(0.00035).raw(), 4);
    EXPECT_EQ(Currency::fromDouble(2.00005).raw(), 20000);
    EXPECT_DOUBLE_EQ(Currency::fromDouble(1234.5678).toDouble(), 1234.5678);
    // 1e15 scales to 1e19, past the qint64 maximum of about 9.22e18.
    EXPECT_EQ(errorOf([] { Currency::fromDouble(1e15); }), 6);
    EXPECT_EQ(errorOf([] { Currency::fromDouble(std::nan("")); }), 6);
}

TEST(Currency, ArithmeticIsExactAndChecked) {
    const Currency a = Currency::fromText(QStringLiteral("0.1"));
    const Currency b = Currency::fromText(QStringLiteral("0.2"));
    EXPECT_EQ(a + b, Currency::fromText(QStringLiteral("0.3")));
    EXPECT_EQ(a - b, Currency::fromText(QStringLiteral("-0.1")));
    // products and quotients round half to even at the fourth decimal
    EXPECT_EQ((Currency::fromText(QStringLiteral("1.2345")) * Currency::fromText(QStringLiteral("1.5"))).raw(), 18518);
    // 1.2345 * 0.5 is 6172.5 raw and goes down to the even 6172; the product above is 18517.5 and
    // goes up to 18518.
    EXPECT_EQ((Currency::fromText(QStringLiteral("1.2345")) * Currency::fromText(QStringLiteral("0.5"))).raw(), 6172);
    EXPECT_EQ((Currency::fromInt(2) / Currency::fromInt(3)).raw(), 6667);
    EXPECT_EQ((Currency::fromInt(-1) / Currency::fromInt(3)).raw(), -3333);
    EXPECT_EQ((Currency::fromRaw(1) / Currency::fromInt(2)).raw(), 0);   // 0.00005 -> even
    EXPECT_EQ((Currency::fromRaw(3) / Currency::fromInt(2)).raw(), 2);
    EXPECT_LT(Currency::fromInt(-1), Currency());
    EXPECT_GT(Currency::fromRaw(1), Currency());

    const Currency max = Currency::fromRaw(std::numeric_limits<qint64>::max());
    const Currency min = Currency::fromRaw(std::numeric_limits<qint64>::min());
    EXPECT_EQ(errorOf([&] { max + Currency::fromRaw(1); }), 6);
    EXPECT_EQ(errorOf([&] { min - Currency::fromRaw(1); }), 6);
    EXPECT_EQ(errorOf([&] { max * Currency::fromInt(2); }), 6);
    // The qint64 range has one more negative value than positive ones, so the minimum has no
    // counterpart to negate to.
    EXPECT_EQ(errorOf([&] { -min; }), 6);
    EXPECT_EQ(errorOf([&] { Currency::fromInt(1) / Currency(); }), 11);
    EXPECT_EQ(errorOf([&] { Currency::fromInt(1000000000000000LL); }), 6);
}

TEST(Currency, RoundsHalfToEvenAndWritesText) {
    // In 1.23456 the fifth decimal is already gone when fromText returns, so round(4) has nothing
    // left to do.
    const struct { const char* in; int decimals; const char* out; } cases[] = {
        {"2.5", 0, "2"}, {"3.5", 0, "4"}, {"-2.5", 0, "-2"}, {"-3.5", 0, "-4"},
        {"1.235", 2, "1.24"}, {"1.245", 2, "1.24"}, {"1.2451", 2, "1.25"}, {"1.23456", 4, "1.2346"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Currency::fromText(QString::fromUtf8(c.in)).round(c.decimals).toString(),
                  QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(errorOf([] { Currency().round(-1); }), 5);

    const Currency x = Currency::fromText(QStringLiteral("-1234.5"));
    EXPECT_EQ(x.toString(), QStringLiteral("-1234.5"));
    EXPECT_EQ(x.toFixed(2), QStringLiteral("-1234.50"));
    EXPECT_EQ(x.toFixed(0), QStringLiteral("-1234"));   // half to even
    EXPECT_EQ(x.toLocaleString(esAR), QStringLiteral("-1234,5"));
    EXPECT_EQ(Currency().toString(), QStringLiteral("0"));
    EXPECT_EQ(Currency::fromRaw(5).toFixed(4), QStringLiteral("0.0005"));
    EXPECT_EQ(x.fix().toString(), QStringLiteral("-1234"));
    // floor goes towards minus infinity and fix, above, towards zero, so they part on negative
    // values with a fraction.
    EXPECT_EQ(x.floor().toString(), QStringLiteral("-1235"));
}

} // namespace
