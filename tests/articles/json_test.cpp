/*
 * Feeds JSON texts to read() and compares the two halves of its Result: the value tree and the
 * recorded faults as text. Both come back together, so a text with a fault still gives what was
 * read before it, and the tests check the kept part as well as the message. Elements and the
 * positions in messages count from 1. LeerJson and ErrorJson work as a pair: the first returns the
 * value, the second then tells the error of that reading.
 */
#include "articles/json.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace articles::json;

namespace {
// Example texts are written with apostrophes; the reader takes both quotes.
QString q(const char* s)
{
    return QString::fromUtf8(s);
}
const QString CrLf = QStringLiteral("\r\n");
} // namespace

TEST(JsonReader, LenientFormsReadAlike)
{
    const char* texts[] = {
        "{'a':1}",
        "{a:1}",
        "{\"a\":1}",
        "({'a':1})",
        "// before\n{ /* inside */ 'a' /* x */ : // tail\n 1 } /* after */ trailing words",
        "{,'a':1}",
    };
    for (const char* t : texts) {
        const Result r = read(q(t));
        SCOPED_TRACE(t);
        EXPECT_EQ(r.errors, QString());
        ASSERT_TRUE(r.value.isObject());
        EXPECT_EQ(r.value.keys(), QStringList{QStringLiteral("a")});
        EXPECT_EQ(r.value.member(QStringLiteral("a")).numberValue().toText(), QStringLiteral("1"));
    }
    // The blank inside the quoted key is dropped, so the key becomes firstname, and the comma left
    // out between true and 'y' counts as no fault.
    const Result blank = read(q("{'first name':'Ana', \"x\" : true 'y':null}"));
    EXPECT_EQ(blank.errors, QString());
    EXPECT_EQ(blank.value.keys(), (QStringList{QStringLiteral("firstname"), QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_TRUE(blank.value.member(QStringLiteral("x")).boolValue());
    EXPECT_TRUE(blank.value.member(QStringLiteral("y")).isNull());
    EXPECT_TRUE(blank.value.member(QStringLiteral("missing")).isEmpty());
}

TEST(JsonReader, NumbersAreExactDecimalsWithAPoint)
{
    // This locale writes a decimal comma, so a conversion that followed it would misread 12.50.
    // The default is process-wide, hence the change to the C locale after the checks.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    struct Case { const char* text; const char* expected; };
    // Zeros written after the point are kept, 1e-30 is too small and becomes 0, and the last
    // number is 2^96 - 1; one more, among the bad texts below, is refused.
    const Case cases[] = {
        {"[12.50]", "12.50"}, {"[-0.5e2]", "-50"}, {"[1E3]", "1000"}, {"[.5]", "0.5"},
        {"[5.]", "5"}, {"[+7]", "7"}, {"[-0]", "0"}, {"[1e-30]", "0"},
        {"[79228162514264337593543950335]", "79228162514264337593543950335"},
    };
    for (const auto& c : cases) {
        const Result r = read(q(c.text));
        SCOPED_TRACE(c.text);
        EXPECT_EQ(r.errors, QString());
        ASSERT_EQ(r.value.count(), 1);
        EXPECT_EQ(r.value.at(1).numberValue().toText(), q(c.expected));
    }
    EXPECT_DOUBLE_EQ(read(q("[12.50]")).value.at(1).numberValue().toDouble(), 12.5);
    QLocale::setDefault(QLocale::c());

    // Texts that are no number fail with a conversion line for the element.
    for (const char* bad : {"[1.2.3]", "[e5]", "[.]", "[1e]", "[79228162514264337593543950336]", "[--1]"}) {
        const Result r = read(q(bad));
        SCOPED_TRACE(bad);
        // An element that fails to convert is left out of the array, not stored as an empty value.
        EXPECT_EQ(r.value.count(), 0);
        EXPECT_TRUE(r.errors.startsWith(QStringLiteral("Type mismatch: "))) << r.errors.toStdString();
    }
}

TEST(JsonReader, NumbersConvertHalfToEven)
{
    // currencyRaw is the amount times 10000, rounded to a whole number: 1.00005 gives 10000.5, a
    // tie that goes to the even 10000; 1.00015 gives 10001.5 and goes to 10002; 1.000051 gives
    // 10000.51, past the tie, and goes up to 10001.
    struct Case { const char* text; qint64 currencyRaw; qint32 whole; };
    const Case cases[] = {
        {"[2.5]", 25000, 2}, {"[3.5]", 35000, 4}, {"[-2.5]", -25000, -2},
        {"[1.00005]", 10000, 1}, {"[1.00015]", 10002, 1}, {"[1.000051]", 10001, 1},
    };
    for (const auto& c : cases) {
        const Decimal d = read(q(c.text)).value.at(1).numberValue();
        EXPECT_EQ(d.toCurrency().raw(), c.currencyRaw) << c.text;
        EXPECT_EQ(d.toLong(), c.whole) << c.text;
    }
    // The text reads as a number, but 3000000000 is above 2147483647, the largest 32-bit signed
    // value, so toLong throws instead of wrapping round.
    EXPECT_THROW(read(q("[3000000000]")).value.at(1).numberValue().toLong(), std::exception);
}

TEST(JsonReader, StringsAndEscapes)
{
    struct Case { const char* text; QString expected; };
    const Case cases[] = {
        {"['\\u00e9']", QString(QChar(0xE9))},
        {"['\\x41']", QStringLiteral("x41")},
        {"[\"a\\\"b\\\\c\\/d\\'e\"]", QStringLiteral("a\"b\\c/d'e")},
        {"['\\b\\f\\n\\r\\t']", QString::fromUtf16(u"\b\f\n\r\t")},
        {"['it\"s']", QStringLiteral("it\"s")},
        {"[\"it's\"]", QStringLiteral("it's")},
        {"['\\uZZ12x']", QStringLiteral("x")},
        {"[\"ñandú\"]", QString::fromUtf8("ñandú")},
    };
    for (const auto& c : cases) {
        const Result r = read(q(c.text));
        SCOPED_TRACE(c.text);
        EXPECT_EQ(r.errors, QString());
        EXPECT_EQ(r.value.at(1).textValue(), c.expected);
    }
    const Result open = read(q("['abc"));
    EXPECT_EQ(open.value.at(1).textValue(), QStringLiteral("abc"));
}

TEST(JsonReader, FaultsAreRecordedAsText)
{
    {
        // The first value of a repeated key stays and the reading stops there, so b is not stored
        // and the count is 1.
        const Result r = read(q("{'a':1,'a':2,'b':3}"));
        EXPECT_EQ(r.value.count(), 1);
        EXPECT_EQ(r.value.member(QStringLiteral("a")).numberValue().toText(), QStringLiteral("1"));
        EXPECT_EQ(r.errors, QStringLiteral("This key is already associated with an element of this collection: a") + CrLf);
    }
    {
        // After the comma another element is expected, so the bracket itself is taken for one and
        // fails to convert.
        const Result r = read(q("[1,2,]"));
        EXPECT_EQ(r.value.count(), 2);
        EXPECT_EQ(r.errors, QStringLiteral("Type mismatch: ]") + CrLf);
    }
    {
        const Result r = read(q("{'a':'abc"));
        EXPECT_EQ(r.value.member(QStringLiteral("a")).textValue(), QStringLiteral("abc"));
        EXPECT_EQ(r.errors, QStringLiteral("Missing '}': {'a':'abc") + CrLf);
    }
    {
        const Result r = read(q("{'a':tru}"));
        EXPECT_FALSE(r.value.member(QStringLiteral("a")).boolValue());
        EXPECT_TRUE(r.value.member(QStringLiteral("a")).isBoolean());
        EXPECT_TRUE(r.errors.startsWith(QStringLiteral("Invalid Boolean at position 6 : tru}") + CrLf)) << r.errors.toStdString();
    }
    {
        // The number runs into the end of the text, so an empty value takes its place in the
        // array.
        const Result r = read(q("[1"));
        ASSERT_EQ(r.value.count(), 1);
        EXPECT_TRUE(r.value.at(1).isEmpty());
        EXPECT_EQ(r.errors, QStringLiteral("Missing ']': [1") + CrLf);
    }
    {
        // A faulty literal in an array ends the array; the reading ends.
        const Result r = read(q("[nul, 1]"));
        EXPECT_EQ(r.value.count(), 1);
        EXPECT_TRUE(r.value.at(1).isEmpty());
        EXPECT_EQ(r.errors, QStringLiteral("Invalid null value at position 2 : nul, 1]") + CrLf);
    }
    {
        const Result r = read(q("{'a' 'b':1}"));
        EXPECT_TRUE(r.errors.startsWith(QStringLiteral("Invalid Key at position 6 : a") + CrLf)) << r.errors.toStdString();
    }
    {
        // The message quotes at most the last 20 characters: of these 33, the bracket and the
        // first 12 digits are cut, so the quote starts at a 2.
        const Result r = read(q("[" "0123456789012345678901234567890" "1"));
        EXPECT_EQ(r.errors, QStringLiteral("Missing ']': 23456789012345678901") + CrLf);
    }
    for (const char* t : {"tru", "", "   ", "\"a\"", "42"}) {
        const Value v = LeerJson(q(t));
        EXPECT_TRUE(v.isEmpty()) << t;
        EXPECT_EQ(ErrorJson(), QStringLiteral("Invalid JSON")) << t;
    }
    // The error text belongs to the latest reading: this good one clears the message left by the
    // loop.
    LeerJson(q("{}"));
    EXPECT_EQ(ErrorJson(), QString());
}

TEST(JsonReader, StandardDocumentsReadWhole)
{
    // A handful of standard documents, as a conformance check of the plain path.
    const Result r = read(q(R"({
        "data": {"description": "Leche entera 1 l", "prices": [
            {"commerce": "Tienda A", "currentPrice": 1234.5, "isAvailable": true, "url": null},
            {"commerce": "Tienda B", "currentPrice": 1e2, "isAvailable": false, "availableQuantity": -3}
        ], "nested": [[[]], {}, [{"k": []}]], "unicode": "\u00e1\u00e9\ud83d\ude00"}
    })"));
    EXPECT_EQ(r.errors, QString());
    const Value& data = r.value.member(QStringLiteral("data"));
    EXPECT_EQ(data.member(QStringLiteral("description")).textValue(), QStringLiteral("Leche entera 1 l"));
    const Value& prices = data.member(QStringLiteral("prices"));
    ASSERT_EQ(prices.count(), 2);
    EXPECT_EQ(prices.at(1).member(QStringLiteral("currentPrice")).numberValue().toText(), QStringLiteral("1234.5"));
    EXPECT_TRUE(prices.at(1).member(QStringLiteral("url")).isNull());
    EXPECT_EQ(prices.at(2).member(QStringLiteral("availableQuantity")).numberValue().toLong(), -3);
    EXPECT_EQ(data.member(QStringLiteral("nested")).count(), 3);
    EXPECT_EQ(data.member(QStringLiteral("unicode")).textValue(), QString::fromUtf8("áé😀"));
}

TEST(JsonReader, DeepNestingStopsWithAFault)
{
    // With one call per level and no limit, 100000 open brackets could exhaust the stack. The 50
    // levels below must still be read without a fault.
    const QString deep = QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'));
    const Result r = read(deep);
    EXPECT_TRUE(r.value.isArray());
    EXPECT_TRUE(r.errors.contains(QStringLiteral("Nesting too deep at position ")));
    const QString fine = QString(50, QLatin1Char('[')) + QString(50, QLatin1Char(']'));
    EXPECT_EQ(read(fine).errors, QString());
}

TEST(JsonReader, FuzzEntryTakesAnyBytes)
{
    const unsigned char samples[][8] = {
        {'[', 0xFF, 0xFE, '"', '\\', 'u', 0, 0}, {'{', '{', '{', ':', ':', ']', '[', 0},
        {'[', 't', 'r', 'u', 'e', 'x', ',', 'n'}, {'/', '*', '[', '*', '/', '[', '1', '.'},
    };
    // s is a reference to the array, so sizeof gives its 8 bytes, not the size of a pointer; the
    // samples have no terminating zero to mark their end.
    for (const auto& s : samples)
        EXPECT_EQ(fuzzRead(s, sizeof s), 0);
}
