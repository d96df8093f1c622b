/*
 * Checks string functions that follow Visual Basic: positions count from 1, reaching past the end
 * is cut short rather than refused, and a bad argument raises an error whose number errorOf hands
 * back. Bin and Txt choose between exact and case-blind comparison in searching, replacing,
 * splitting and pattern matching. Tables hold the ordinary cases, while single assertions cover
 * default arguments and errors.
 */
#include "platform/vb/text.h"

#include "vb_test_util.h"

#include <gtest/gtest.h>

using namespace vb;
using vbtest::errorOf;
constexpr auto Bin = CompareMethod::Binary;
constexpr auto Txt = CompareMethod::Text;

namespace {

TEST(Text, TrimRemovesOnlyBlanks) {
    EXPECT_EQ(Trim(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    // Tabs, carriage returns and line feeds count as text, so here and in the next line they stay;
    // just the blank before the a goes.
    EXPECT_EQ(Trim(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
    EXPECT_EQ(Trim(QStringLiteral(" a\r\n")), QStringLiteral("a\r\n"));
    EXPECT_EQ(LTrim(QStringLiteral("  a ")), QStringLiteral("a "));
    EXPECT_EQ(RTrim(QStringLiteral("  a ")), QStringLiteral("  a"));
    EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
}

TEST(Text, LeftRightMidClampAndRefuseBadArguments) {
    const QString s = QStringLiteral("abcdef");
    EXPECT_EQ(Left(s, 2), QStringLiteral("ab"));
    EXPECT_EQ(Left(s, 99), s);
    EXPECT_EQ(Left(s, 0), QString());
    EXPECT_EQ(Right(s, 2), QStringLiteral("ef"));
    EXPECT_EQ(Right(s, 99), s);
    EXPECT_EQ(Mid(s, 2, 3), QStringLiteral("bcd"));
    EXPECT_EQ(Mid(s, 5), QStringLiteral("ef"));
    EXPECT_EQ(Mid(s, 5, 99), QStringLiteral("ef"));
    EXPECT_EQ(Mid(s, 6, 1), QStringLiteral("f"));
    // Position 7 is just past the six characters: starting beyond the end gives empty text, while
    // starting at 0 or below raises error 5.
    EXPECT_EQ(Mid(s, 7), QString());
    EXPECT_EQ(Mid(s, 99, 2), QString());
    EXPECT_EQ(Mid(s, 1, 0), QString());
    EXPECT_EQ(Len(QStringLiteral(u"año")), 3);
    // String(2, QString()) fails because there is no first character to repeat.
    for (auto f : std::initializer_list<std::function<void()>>{
             [&] { Mid(s, 0); }, [&] { Mid(s, -1, 2); }, [&] { Mid(s, 1, -1); }, [&] { Left(s, -1); },
             [&] { Right(s, -1); }, [] { Space(-1); }, [] { String(-1, u'x'); }, [] { String(2, QString()); }})
        EXPECT_EQ(errorOf(f), 5);
}

TEST(Text, InStrAndInStrRev) {
    const QString s = QStringLiteral("abcABCabc");
    // The result counts from the beginning of s and not from start: "bc" sought from 3 is found at
    // 8. Empty text is found at start itself as far as 10, one past the nine characters; from 11
    // the answer is 0.
    const struct { qsizetype start; const char* find; CompareMethod cmp; qsizetype out; } cases[] = {
        {1, "bc", Bin, 2}, {3, "bc", Bin, 8}, {1, "BC", Bin, 5}, {1, "x", Bin, 0},
        {6, "BC", Txt, 8}, {1, "Bc", Txt, 2}, {1, "", Bin, 1}, {4, "", Bin, 4}, {10, "", Bin, 10},
        {11, "", Bin, 0}, {20, "a", Bin, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(InStr(c.start, s, QString::fromUtf8(c.find), c.cmp), c.out) << c.start << c.find;
    EXPECT_EQ(InStr(s, QStringLiteral("C")), 6);
    EXPECT_EQ(InStr(QString(), QString()), 0);
    EXPECT_EQ(errorOf([&] { InStr(0, s, QStringLiteral("a")); }), 5);

    EXPECT_EQ(InStrRev(s, QStringLiteral("bc")), 8);
    EXPECT_EQ(InStrRev(s, QStringLiteral("bc"), 8), 2);     // must end by position 8
    EXPECT_EQ(InStrRev(s, QStringLiteral("bc"), 9), 8);
    EXPECT_EQ(InStrRev(s, QStringLiteral("BC"), -1, Txt), 8);
    EXPECT_EQ(InStrRev(s, QStringLiteral("x")), 0);
    EXPECT_EQ(InStrRev(s, QString(), 4), 4);
    EXPECT_EQ(InStrRev(s, QStringLiteral("a"), 20), 0);
    EXPECT_EQ(errorOf([&] { InStrRev(s, QStringLiteral("a"), 0); }), 5);
}

TEST(Text, ReplaceWithVbArguments) {
    // From start 3 "abcabc" is "cabc", which gives "caxc"; from 7 nothing is left. The count -1
    // means no limit and 0 replaces nothing. The search goes on after the replaced part, so "aaa"
    // holds one "aa" and gives "ba".
    const struct { const char* s; const char* find; const char* with; qsizetype start, count; CompareMethod cmp; const char* out; } cases[] = {
        {"abcabc", "b", "x", 1, -1, Bin, "axcaxc"},
        {"abcabc", "b", "x", 3, -1, Bin, "caxc"},          // the text before start is dropped
        {"abcabc", "b", "x", 1, 1, Bin, "axcabc"},
        {"abcabc", "B", "x", 1, -1, Bin, "abcabc"},
        {"abcabc", "B", "x", 1, -1, Txt, "axcaxc"},
        {"abcabc", "", "x", 1, -1, Bin, "abcabc"},
        {"abcabc", "b", "x", 7, -1, Bin, ""},
        {"abcabc", "b", "", 1, 0, Bin, "abcabc"},
        {"aaa", "aa", "b", 1, -1, Bin, "ba"},
        {"O'Brien", "'", "''", 1, -1, Bin, "O''Brien"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Replace(QString::fromUtf8(c.s), QString::fromUtf8(c.find), QString::fromUtf8(c.with), c.start,
                          c.count, c.cmp),
                  QString::fromUtf8(c.out)) << c.s << " " << c.find << " " << c.start;
    EXPECT_EQ(errorOf([] { Replace(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b"), 0); }), 5);
    EXPECT_EQ(errorOf([] { Replace(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b"), 1, -2); }), 5);
}

TEST(Text, CaseFillCompare) {
    EXPECT_EQ(UCase(QStringLiteral(u"año ñ")), QStringLiteral(u"AÑO Ñ"));
    EXPECT_EQ(LCase(QStringLiteral(u"ÁB")), QStringLiteral(u"áb"));
    EXPECT_EQ(Space(3), QStringLiteral("   "));
    EXPECT_EQ(String(3, u'0'), QStringLiteral("000"));
    EXPECT_EQ(String(2, QStringLiteral("xy")), QStringLiteral("xx"));
    EXPECT_EQ(StrReverse(QStringLiteral("abc")), QStringLiteral("cba"));
    EXPECT_EQ(StrComp(QStringLiteral("a"), QStringLiteral("B")), 1);    // binary: 'a' > 'B'
    EXPECT_EQ(StrComp(QStringLiteral("a"), QStringLiteral("B"), Txt), -1);
    EXPECT_EQ(StrComp(QStringLiteral(u"ÑU"), QStringLiteral(u"ñu"), Txt), 0);
    // Text comparison ignores case but still tells accents apart.
    EXPECT_NE(StrComp(QStringLiteral(u"á"), QStringLiteral("a"), Txt), 0);
}

TEST(Text, SplitAndJoin) {
    // A limit of 2 leaves the rest unsplit in the last piece, "b,c", and 0 gives no pieces. Empty
    // input gives an empty list, not a list with one empty string; an empty delimiter gives the
    // whole text as one piece.
    const struct { const char* s; const char* delim; qsizetype limit; QStringList out; } cases[] = {
        {"", ",", -1, {}},
        {"a", ",", -1, {"a"}},
        {"a,b,,c", ",", -1, {"a", "b", "", "c"}},
        {",", ",", -1, {"", ""}},
        {"a,b,c", ",", 2, {"a", "b,c"}},
        {"a,b,c", ",", 0, {}},
        {"a,b", "", -1, {"a,b"}},
        {"a b", " ", -1, {"a", "b"}},
        {"1||2", "||", -1, {"1", "2"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(QString::fromUtf8(c.s), QString::fromUtf8(c.delim), c.limit), c.out) << c.s;
    EXPECT_EQ(Split(QStringLiteral("aXbxc"), QStringLiteral("x"), -1, Txt), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(Join({"a", "", "b"}, QStringLiteral(",")), QStringLiteral("a,,b"));
    EXPECT_EQ(Join({"a", "b"}), QStringLiteral("a b"));
}

TEST(Text, Like) {
    // Inside brackets * and ? stand for themselves, and so does a hyphen at the end, as in "[a-]".
    // Empty brackets match no characters at all, so "a[]b" fits "ab". The last row has no c to
    // find: a matcher that tried every way of sharing the text among the stars would do a vast
    // amount of work before saying no.
    const struct { const char* s; const char* p; CompareMethod cmp; bool out; } cases[] = {
        {"abc", "abc", Bin, true}, {"abc", "ABC", Bin, false}, {"abc", "ABC", Txt, true},
        {"abc", "a*", Bin, true}, {"abc", "*c", Bin, true}, {"abc", "*b*", Bin, true}, {"", "*", Bin, true},
        {"abc", "a?c", Bin, true}, {"ac", "a?c", Bin, false}, {"a1c", "a#c", Bin, true}, {"abc", "a#c", Bin, false},
        {"b", "[a-c]", Bin, true}, {"d", "[a-c]", Bin, false}, {"d", "[!a-c]", Bin, true}, {"B", "[a-c]", Txt, true},
        {"B", "[a-c]", Bin, false}, {"*", "[*]", Bin, true}, {"a*", "a[*]", Bin, true}, {"ab", "a[*]", Bin, false},
        {"-", "[a-]", Bin, true}, {"?", "[?]", Bin, true}, {"ab", "a[]b", Bin, true},
        {"F123", "[A-Z]###", Bin, true}, {"F12", "[A-Z]###", Bin, false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", Bin, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Like(QString::fromUtf8(c.s), QString::fromUtf8(c.p), c.cmp), c.out) << c.s << " Like " << c.p;
    EXPECT_EQ(errorOf([] { Like(QStringLiteral("a"), QStringLiteral("[a")); }), 93);
}

TEST(Text, ChrAndAscInWindows1252) {
    EXPECT_EQ(Chr(65), QStringLiteral("A"));
    EXPECT_EQ(Chr(128), QStringLiteral(u"€"));
    EXPECT_EQ(Chr(241), QStringLiteral(u"ñ"));
    EXPECT_EQ(Chr(9), QStringLiteral("\t"));
    EXPECT_EQ(Asc(QStringLiteral(u"€uro")), 128);
    EXPECT_EQ(Asc(QStringLiteral(u"ñ")), 241);
    // A character outside Windows-1252 yields 63, the code of the question mark.
    EXPECT_EQ(Asc(QStringLiteral(u"日")), 63);
    EXPECT_EQ(AscW(QStringLiteral(u"€")), 0x20AC);
    // AscW gives a signed 16-bit number, so codes from 0x8000 up come out negative: 0xFFFF is
    // 65535 - 65536 = -1.
    EXPECT_EQ(AscW(ChrW(0xFFFF)), -1);
    EXPECT_EQ(errorOf([] { Chr(256); }), 5);
    EXPECT_EQ(errorOf([] { Chr(-1); }), 5);
    EXPECT_EQ(errorOf([] { Asc(QString()); }), 5);
}

} // namespace
