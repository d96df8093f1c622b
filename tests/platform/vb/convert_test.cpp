/*
 * Pins down the Visual Basic conversion, date and rounding functions with tables of inputs and
 * expected results. Failures are compared by error number: 5 for a bad argument, 6 for overflow,
 * 13 for text or a value of the wrong type, 94 for Null. The locale is shared by all these
 * functions, so the fixture sets it before each test and resets it afterwards; expected texts with
 * commas and day-first dates depend on it.
 */
#include "platform/vb/convert.h"

#include "vb_test_util.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace vb;
using vbtest::errorOf;

namespace {

// Every test here reads and writes in es_AR, as the program's users do.
class Convert : public ::testing::Test {
protected:
    void SetUp() override { vb::setLocale(QLocale(QLocale::Spanish, QLocale::Argentina)); }
    void TearDown() override { vb::resetLocale(); }
};

// Without a time it gives midnight, which the date functions treat as a date alone.
QDateTime dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Val ignores the locale: only a point is decimal, so "1,5" stops at the comma and gives 1.
// Blanks, tabs and line feeds are skipped even between digits, and reading ends at the first
// character that cannot continue the number. An exponent without digits is dropped. Hexadecimal
// that fits 16 bits is signed, so &HFFFF is -1 while &H10000 is 65536; &17 is octal, 1 * 8 + 7 =
// 15.
TEST_F(Convert, Val) {
    const struct { const char* in; double out; } cases[] = {
        {"", 0}, {"abc", 0}, {"  123", 123}, {"1 2 3", 123}, {" 1 2.5", 12.5}, {"\t7\n8", 78},
        {"12abc", 12}, {"1,5", 1}, {"1.2.3", 1.2}, {"-.5", -0.5}, {"+5", 5}, {"- 5", -5}, {"--5", 0},
        {"1e3", 1000}, {"1.5E-2", 0.015}, {"1e", 1}, {"2e+", 2}, {"1d2", 100},
        {"&HFF", 255}, {"&hff", 255}, {"&HFFFF", -1}, {"&H10000", 65536}, {"&HFFFFFFFF", -1},
        {"&O17", 15}, {"&17", 15}, {"&H", 0}, {"&HFG", 15}, {"1e-400", 0}, {"-0.000", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.in)), c.out) << c.in;
    // Too large is an error, though too small (1e-400 above) quietly becomes 0.
    EXPECT_EQ(errorOf([] { Val(QStringLiteral("1e400")); }), 6);
    EXPECT_EQ(errorOf([] { Val(QStringLiteral("&H100000000")); }), 6);
}

TEST_F(Convert, CIntAndCLngRoundHalfToEven) {
    const struct { double in; int out; } cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.51, 3},
        {32767.4, 32767}, {-32768.5, -32768},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CInt(c.in), c.out) << c.in;
        EXPECT_EQ(CLng(c.in), c.out) << c.in;
    }
    // The range is checked after rounding: 32767.4 becomes 32767 and fits, 32767.5 goes to the
    // even 32768 and does not.
    EXPECT_EQ(errorOf([] { CInt(32767.5); }), 6);
    EXPECT_EQ(errorOf([] { CInt(Value(40000)); }), 6);
    EXPECT_EQ(CLng(2147483647.4), 2147483647);
    EXPECT_EQ(errorOf([] { CLng(2147483647.5); }), 6);
    // True converts to -1, not 1.
    EXPECT_EQ(CInt(true), -1);
    EXPECT_EQ(CInt(Currency::fromText(QStringLiteral("2.5"))), 2);
    EXPECT_EQ(CInt(Currency::fromText(QStringLiteral("-3.5"))), -4);
    // A date converts to its count of days from 30 December 1899.
    EXPECT_EQ(CLng(Date(QDate(2024, 1, 1))), 45292);
}

TEST_F(Convert, NumbersFromTextUseTheLocale) {
    // In this locale the comma is decimal and the point groups thousands, so "1.234" is 1234, and
    // "3,5" rounds to the even 4.
    const struct { const char* in; int out; } ints[] = {
        {"2,5", 2}, {"3,5", 4}, {"1.234", 1234}, {" 12 ", 12}, {"-7", -7}, {"&HFFFF", -1}, {"1e2", 100},
    };
    for (const auto& c : ints) EXPECT_EQ(CInt(c.in), c.out) << c.in;
    // Unlike Val, the whole text must be a number; "12abc" is refused instead of read as 12.
    for (const char* bad : {"", " ", "abc", "12abc", "1,2,3", "--1"})
        EXPECT_EQ(errorOf([&] { CInt(bad); }), 13) << bad;
    // The text is a valid number, so it fails by range with 6, not by type with 13.
    EXPECT_EQ(errorOf([] { CInt("40000"); }), 6);

    EXPECT_DOUBLE_EQ(CDbl("1.234,5"), 1234.5);
    EXPECT_DOUBLE_EQ(CDbl("-0,25"), -0.25);
    EXPECT_DOUBLE_EQ(CDbl("1E3"), 1000);
    EXPECT_EQ(errorOf([] { CDbl("1.5.x"); }), 13);
    EXPECT_EQ(errorOf([] { CDbl("99e307"); }), 6);
    EXPECT_DOUBLE_EQ(CDbl("1e-400"), 0);
    // raw() counts ten-thousandths: 1,23456 is 12345.6 of them, rounded to 12346.
    EXPECT_EQ(CCur("1,23456").raw(), 12346);
    EXPECT_EQ(CCur(0.1).raw(), 1000);

    // A trailing minus and a currency sign count as numeric. An empty Value does too, but Null, a
    // date and a number too large for a double do not.
    const struct { Value in; bool numeric; } isNum[] = {
        {"12,5", true}, {"1.234,5", true}, {"-5", true}, {"5-", true}, {"$5", true}, {"1e3", true},
        {"&HFF", true}, {" 7 ", true}, {"", false}, {" ", false}, {"abc", false}, {"1e400", false},
        {"12.5.x", false}, {Value::null(), false}, {Value(), true}, {true, true}, {3.5, true},
        {Date(QDate(2024, 1, 1)), false},
    };
    for (const auto& c : isNum) EXPECT_EQ(IsNumeric(c.in), c.numeric) << c.in.text().toStdString();
}

TEST_F(Convert, CStr) {
    // Doubles show at most 15 significant digits, which is why 0.1 + 0.2 prints as 0,3. Exponents
    // begin at 1E+15 and, for small values, are in use at 1E-05. A date leaves out a midnight
    // time, and a time on the zero date leaves out the day, so Date() prints 00:00:00.
    const struct { Value in; const char* out; } cases[] = {
        {Value(), ""}, {1.5, "1,5"}, {-1.5, "-1,5"}, {0.1 + 0.2, "0,3"}, {100.0, "100"},
        {123456789012345.0, "123456789012345"}, {1e15, "1E+15"}, {1.5e16, "1,5E+16"},
        {0.0001, "0,0001"}, {0.00001, "1E-05"}, {-0.0, "0"}, {1.0 / 3, "0,333333333333333"},
        {Value(42), "42"}, {Value::integer(-3), "-3"}, {Currency::fromText(QStringLiteral("1234.5")), "1234,5"},
        {true, "Verdadero"}, {false, "Falso"},
        {Date(QDate(2024, 1, 31)), "31/01/2024"}, {Date(dt(2024, 1, 31, 10, 5)), "31/01/2024 10:05:00"},
        {TimeSerial(10, 5, 0), "10:05:00"}, {Date(), "00:00:00"},
        {"texto", "texto"},
    };
    for (const auto& c : cases) EXPECT_EQ(CStr(c.in), QString::fromUtf8(c.out)) << c.out;
    EXPECT_EQ(errorOf([] { CStr(Value::null()); }), 94);

    // Changed in mid-test to show that the words, the decimal sign and the date order follow the
    // locale; TearDown undoes it.
    vb::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(CStr(true), QStringLiteral("True"));
    EXPECT_EQ(CStr(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(CStr(Date(QDate(2024, 1, 31))), QStringLiteral("01/31/2024"));
}

TEST_F(Convert, CBool) {
    // Text may be the word for true or false in Spanish or English, in either case; other text is
    // read as a number, and anything but zero is true.
    const struct { Value in; bool out; } cases[] = {
        {"Verdadero", true}, {"true", true}, {"FALSO", false}, {"False", false}, {"0", false},
        {"2,5", true}, {"-1", true}, {0.0, false}, {0.1, true}, {Value(), false},
        {Currency(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(CBool(c.in), c.out) << c.in.text().toStdString();
    EXPECT_EQ(errorOf([] { CBool("sí"); }), 13);
    EXPECT_EQ(errorOf([] { CBool(Value::null()); }), 94);
}

TEST_F(Convert, DatesFromTextInTheLocale) {
    // Day comes first, unless the text starts with a four-digit year. Short years up to 29 fall in
    // the 2000s, and from 30 in the 1900s.
    const struct { const char* in; QDateTime out; } good[] = {
        {"31/12/2024", dt(2024, 12, 31)},
        {"1/2/2024", dt(2024, 2, 1)},
        {"29/02/2024", dt(2024, 2, 29)},
        {" 05-03-2024 ", dt(2024, 3, 5)},
        {"05.03.2024", dt(2024, 3, 5)},
        {"1/1/00", dt(2000, 1, 1)},
        {"1/1/29", dt(2029, 1, 1)},
        {"1/1/30", dt(1930, 1, 1)},
        {"1/1/99", dt(1999, 1, 1)},
        {"1/1/5", dt(2005, 1, 1)},
        {"2024-03-05", dt(2024, 3, 5)},
        {"2024/03/05", dt(2024, 3, 5)},
        {"2024-03-05 14:30", dt(2024, 3, 5, 14, 30)},
        {"2024-03-05T14:30:15", dt(2024, 3, 5, 14, 30, 15)},
        {"05/03/2024 14:30", dt(2024, 3, 5, 14, 30)},
        {"05/03/2024 9:05:07", dt(2024, 3, 5, 9, 5, 7)},
        {"2/3/2024 2:05 pm", dt(2024, 3, 2, 14, 5)},
        {"2/3/2024 12:00 a.m.", dt(2024, 3, 2, 0, 0)},
        {"14:30:15", dt(1899, 12, 30, 14, 30, 15)},
    };
    for (const auto& c : good) {
        EXPECT_TRUE(IsDate(c.in)) << c.in;
        EXPECT_EQ(CDate(c.in).toDateTime(), c.out) << c.in;
    }
    // Day and month are not swapped to rescue "12/31/2024", separators may not be mixed, the year
    // is required, and a time needs a space before it and an hour below 24.
    for (const char* bad : {"31/02/2024", "29/02/2023", "15/13/2024", "0/1/2024", "12/31/2024",
                            "05/03-2024", "05/03/2024 24:00", "05/03/2024 10:60", "05/03/202410:00",
                            "5", "abc", "", "1/1/0099", "31/12"}) {
        EXPECT_FALSE(IsDate(bad)) << bad;
        EXPECT_EQ(errorOf([&] { CDate(bad); }), 13) << bad;
    }
    EXPECT_FALSE(IsDate(45292));   // numbers are not dates, though CDate converts them
    EXPECT_EQ(CDate(45292.5).toDateTime(), dt(2024, 1, 1, 12));
    EXPECT_EQ(errorOf([] { CDate(Value::null()); }), 94);
    EXPECT_EQ(shortDatePattern(vb::locale()), QStringLiteral("dd/MM/yyyy"));
}

TEST_F(Convert, DateSerialsAndTheZeroDate) {
    EXPECT_EQ(Date().toDateTime(), dt(1899, 12, 30));
    // Before the zero date the fraction still counts forward from midnight: -1.25 is day -1 plus a
    // quarter of a day, 29 December at 6:00, not 18:00 on the 28th.
    const struct { QDateTime d; double serial; } cases[] = {
        {dt(1899, 12, 30), 0}, {dt(1900, 1, 1), 2}, {dt(2024, 1, 1), 45292}, {dt(2024, 1, 1, 18), 45292.75},
        {dt(1899, 12, 29, 6), -1.25}, {dt(1899, 12, 30, 12), 0.5}, {dt(100, 1, 1), -657434},
        {dt(9999, 12, 31), 2958465},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Date(c.d).serial(), c.serial) << c.d.toString().toStdString();
        EXPECT_EQ(Date::fromSerial(c.serial).toDateTime(), c.d) << c.serial;
    }
    // One day beyond either end of the range, the years 100 to 9999 in the table above.
    EXPECT_EQ(errorOf([] { Date::fromSerial(2958466); }), 6);
    EXPECT_EQ(errorOf([] { Date::fromSerial(-657435); }), 6);
    // A time that rounds to the next second carries into the next day.
    EXPECT_EQ(Date::fromSerial(45292 + 86399.6 / 86400).toSecondDateTime(), dt(2024, 1, 2));
}

TEST_F(Convert, DateSerialRollsOver) {
    // Month and day may run past their limits and carry over: month 13 is January of the next
    // year, day 0 the last day of the month before. Here 24 is read as 2024 and 50 as 1950.
    const struct { int y, m, d; QDate out; } cases[] = {
        {2024, 13, 1, {2025, 1, 1}}, {2024, 3, 0, {2024, 2, 29}}, {2024, 0, 1, {2023, 12, 1}},
        {2024, -1, 1, {2023, 11, 1}}, {2024, 1, 32, {2024, 2, 1}}, {2024, 1, -1, {2023, 12, 30}},
        {24, 1, 1, {2024, 1, 1}}, {50, 1, 1, {1950, 1, 1}}, {0, 6, 15, {2000, 6, 15}},
    };
    for (const auto& c : cases) EXPECT_EQ(DateSerial(c.y, c.m, c.d).date(), c.out) << c.y << "/" << c.m << "/" << c.d;
    EXPECT_EQ(errorOf([] { DateSerial(10000, 1, 1); }), 6);
    // Times carry over too: 25 hours is one day and one hour after the zero date, and minus one
    // minute falls on the day before it.
    EXPECT_EQ(TimeSerial(25, 0, 0).toDateTime(), dt(1899, 12, 31, 1));
    EXPECT_EQ(TimeSerial(0, -1, 0).toDateTime(), dt(1899, 12, 29, 23, 59));
}

TEST_F(Convert, DateAdd) {
    // Adding months, quarters or years keeps the day when it exists and otherwise takes the last
    // of the month: 31 January plus one month is 29 February 2024. Minutes are "n", because "m"
    // means months. The last row crosses the zero date, where the serial's sign changes.
    const struct { const char* iv; double n; QDateTime from, to; } cases[] = {
        {"m", 1, dt(2024, 1, 31), dt(2024, 2, 29)},
        {"m", -1, dt(2024, 3, 31), dt(2024, 2, 29)},
        {"yyyy", 1, dt(2024, 2, 29), dt(2025, 2, 28)},
        {"q", 1, dt(2024, 11, 30), dt(2025, 2, 28)},
        {"d", -1, dt(2024, 3, 1, 8), dt(2024, 2, 29, 8)},
        {"D", 1.5, dt(2024, 1, 1), dt(2024, 1, 3)},      // count rounds half to even
        {"d", 2.5, dt(2024, 1, 1), dt(2024, 1, 3)},
        {"ww", 2, dt(2024, 1, 1), dt(2024, 1, 15)},
        {"h", 2, dt(2024, 12, 31, 23), dt(2025, 1, 1, 1)},
        {"n", 90, dt(2024, 1, 1, 10), dt(2024, 1, 1, 11, 30)},
        {"s", -1, dt(2024, 1, 1), dt(2023, 12, 31, 23, 59, 59)},
        {"h", -1, dt(1899, 12, 30, 0, 30), dt(1899, 12, 29, 23, 30)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateAdd(QString::fromUtf8(c.iv), c.n, c.from).toDateTime(), c.to) << c.iv << c.n;
    EXPECT_EQ(errorOf([] { DateAdd(QStringLiteral("x"), 1, Date()); }), 5);
    // 2024 + 9000 passes the year 9999, the last one a Date can hold.
    EXPECT_EQ(errorOf([] { DateAdd(QStringLiteral("yyyy"), 9000, Date(QDate(2024, 1, 1))); }), 6);
}

TEST_F(Convert, DateDiffCountsBoundaries) {
    // Counts the boundaries crossed, not the time elapsed: two minutes around midnight make one
    // day. "w" instead counts full spans of seven days, cut toward zero, so 13 days back is -1.
    // "ww" counts the week starts crossed, Sundays by default.
    const struct { const char* iv; QDateTime a, b; qint64 out; } cases[] = {
        {"d", dt(2024, 12, 31, 23, 59), dt(2025, 1, 1, 0, 1), 1},
        {"d", dt(2025, 1, 1, 0, 1), dt(2024, 12, 31, 23, 59), -1},
        {"d", dt(2024, 1, 1), dt(2024, 1, 1, 23, 59), 0},
        {"yyyy", dt(2024, 12, 31), dt(2025, 1, 1), 1},
        {"q", dt(2024, 3, 31), dt(2024, 4, 1), 1},
        {"m", dt(2024, 1, 31), dt(2024, 2, 1), 1},
        {"m", dt(2024, 3, 1), dt(2023, 12, 31), -3},
        {"h", dt(2024, 1, 1, 10, 59), dt(2024, 1, 1, 11, 0), 1},
        {"n", dt(2024, 1, 1, 10, 0, 59), dt(2024, 1, 1, 10, 1, 0), 1},
        {"s", dt(2024, 1, 1, 23, 59, 59), dt(2024, 1, 2), 1},
        {"h", dt(1899, 12, 29, 23), dt(1899, 12, 30, 1), 2},
        {"w", dt(2024, 1, 1), dt(2024, 1, 7), 0},
        {"w", dt(2024, 1, 1), dt(2024, 1, 8), 1},
        {"w", dt(2024, 1, 14), dt(2024, 1, 1), -1},
        {"ww", dt(2024, 6, 1), dt(2024, 6, 2), 1},    // Saturday to Sunday
        {"ww", dt(2024, 6, 2), dt(2024, 6, 8), 0},    // Sunday to Saturday
        {"ww", dt(2024, 6, 8), dt(2024, 5, 25), -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateDiff(QString::fromUtf8(c.iv), c.a, c.b), c.out)
            << c.iv << " " << c.a.toString().toStdString() << " " << c.b.toString().toStdString();
    // With weeks starting on Monday, going from Sunday to Monday crosses one; with the default
    // Sunday start it would be 0.
    EXPECT_EQ(DateDiff(QStringLiteral("ww"), dt(2024, 6, 2), dt(2024, 6, 3), 2), 1);   // weeks from Monday
    EXPECT_EQ(errorOf([] { DateDiff(QStringLiteral("x"), Date(), Date()); }), 5);
}

TEST_F(Convert, DateParts) {
    const Date sunday(dt(2024, 6, 2, 13, 45, 30));
    EXPECT_EQ(Weekday(sunday), 1);
    EXPECT_EQ(Weekday(Date(QDate(2024, 6, 8))), 7);
    // The second argument names the first day of the week, 1 being Sunday. With Monday first, a
    // Sunday is day 7.
    EXPECT_EQ(Weekday(sunday, 2), 7);
    EXPECT_EQ(Weekday(Date(), 1), 7);   // the zero date was a Saturday
    EXPECT_EQ(errorOf([&] { Weekday(sunday, 8); }), 5);
    EXPECT_EQ(Year(sunday), 2024);
    EXPECT_EQ(Month(sunday), 6);
    EXPECT_EQ(Day(sunday), 2);
    EXPECT_EQ(Hour(sunday), 13);
    EXPECT_EQ(Minute(sunday), 45);
    EXPECT_EQ(Second(sunday), 30);
    EXPECT_EQ(DateValue(sunday).toDateTime(), dt(2024, 6, 2));
    // The time is placed on the zero date, just as DateValue above drops the time to midnight.
    EXPECT_EQ(TimeValue(sunday).toDateTime(), dt(1899, 12, 30, 13, 45, 30));
}

TEST_F(Convert, RoundFixInt) {
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    // Ties go to the even digit at the given decimal place as well: 1.2345 keeps its 4, while
    // 1.2355 moves up to 6.
    EXPECT_DOUBLE_EQ(Round(1.2345, 3), 1.234);
    EXPECT_DOUBLE_EQ(Round(1.2355, 3), 1.236);
    // Fix cuts toward zero and Int goes down to the next whole number, so they differ on negative
    // fractions.
    EXPECT_EQ(Fix(-2.7), -2);
    EXPECT_EQ(Int(-2.7), -3);
    EXPECT_EQ(errorOf([] { Round(1, -1); }), 5);
}

} // namespace
