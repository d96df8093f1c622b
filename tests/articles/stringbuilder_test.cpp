/*
 * Checks a text builder whose capacity grows and shrinks in whole chunks. Its content and its
 * capacity are separate: shortening the text leaves the room in place, while HeapMinimize, Clear
 * and assigning an empty text give it back. Calls with a bad position must raise an error and
 * leave the content as it was. Searching must see the content only, not the spare room behind it.
 */
#include "articles/stringbuilder.h"
#include "platform/core/vberror.h"
#include "support/helpers.h"

#include <gtest/gtest.h>

using articles::StringBuilder;
using testsupport::errorOf;

TEST(StringBuilder, GrowsByWholeChunks)
{
    StringBuilder sb;
    EXPECT_EQ(sb.Length(), 0);
    EXPECT_EQ(sb.Capacity(), 0);
    EXPECT_EQ(sb.ChunkSize(), 8192);
    EXPECT_EQ(sb.toString(), QString());

    sb.Append(QStringLiteral("x"));
    EXPECT_EQ(sb.Capacity(), 8192);

    StringBuilder big;
    // One character more than a chunk takes two chunks: 2 x 8192 = 16384.
    big.Append(QString(8193, QLatin1Char('a')));
    EXPECT_EQ(big.Capacity(), 16384);
    EXPECT_EQ(big.Length(), 8193);

    StringBuilder small;
    small.setChunkSize(10);
    // 25 characters need three chunks of 10, hence a capacity of 30.
    small.Append(QString(25, QLatin1Char('b')));
    EXPECT_EQ(small.Capacity(), 30);
    EXPECT_EQ(small.toString(), QString(25, QLatin1Char('b')));

    StringBuilder nl;
    nl.AppendNL(QStringLiteral("x"));
    EXPECT_EQ(nl.toString(), QStringLiteral("x\r\n"));

    // A chunk size of zero could not hold any text and is refused.
    EXPECT_EQ(errorOf([&] { small.setChunkSize(0); }), core::err::InvalidProcedureCall);
}

TEST(StringBuilder, InsertAndRemoveKeepTheContentOnBadPositions)
{
    StringBuilder sb;
    sb.Append(QStringLiteral("abc"));
    // Positions count from 0, and one equal to the length is allowed and appends.
    sb.Insert(3, QStringLiteral("d"));
    EXPECT_EQ(sb.toString(), QStringLiteral("abcd"));
    sb.Insert(0, QStringLiteral(">"));
    sb.Insert(2, QStringLiteral("-"));
    EXPECT_EQ(sb.toString(), QStringLiteral(">a-bcd"));
    EXPECT_EQ(errorOf([&] { sb.Insert(sb.Length() + 1, QStringLiteral("z")); }), core::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { sb.Insert(-1, QStringLiteral("z")); }), core::err::SubscriptOutOfRange);
    EXPECT_EQ(sb.toString(), QStringLiteral(">a-bcd"));

    sb.Remove(1, 2);
    EXPECT_EQ(sb.toString(), QStringLiteral(">bcd"));
    // Start 2 plus count 3 is 5, past the 4 characters of ">bcd"; the whole call is refused, not
    // shortened.
    EXPECT_EQ(errorOf([&] { sb.Remove(2, 3); }), core::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { sb.Remove(-1, 1); }), core::err::SubscriptOutOfRange);
    EXPECT_EQ(sb.toString(), QStringLiteral(">bcd"));
    sb.Remove(0, sb.Length());
    EXPECT_EQ(sb.Length(), 0);
    // Removing everything keeps the chunk, unlike Clear.
    EXPECT_EQ(sb.Capacity(), 8192);

    // A long insert into a nearly full builder grows by as many chunks as needed.
    StringBuilder full;
    full.setChunkSize(10);
    full.Append(QString(9, QLatin1Char('a')));
    full.Insert(4, QString(25, QLatin1Char('b')));
    // 9 + 25 = 34 characters, rounded up to four chunks of 10.
    EXPECT_EQ(full.Capacity(), 40);
    EXPECT_EQ(full.toString(), QString(4, QLatin1Char('a')) + QString(25, QLatin1Char('b')) + QString(5, QLatin1Char('a')));
}

TEST(StringBuilder, TheStringClearAndHeapMinimize)
{
    StringBuilder sb;
    sb.Append(QString(20000, QLatin1Char('x')));
    // 20000 characters need three chunks of 8192.
    EXPECT_EQ(sb.Capacity(), 24576);
    sb.setTheString(QStringLiteral("short"));
    EXPECT_EQ(sb.Length(), 5);
    EXPECT_EQ(sb.Capacity(), 24576);
    EXPECT_EQ(sb.toString(), QStringLiteral("short"));

    sb.setTheString(QString(10, QLatin1Char('y')));
    sb.HeapMinimize();
    EXPECT_EQ(sb.Capacity(), 8192);
    EXPECT_EQ(sb.toString(), QString(10, QLatin1Char('y')));

    StringBuilder other;
    other.Append(QString(24576, QLatin1Char('z')));
    // Leaves 8200 characters, 8 more than one chunk, so HeapMinimize must keep two chunks.
    other.Remove(8200, 24576 - 8200);
    other.HeapMinimize();
    EXPECT_EQ(other.Capacity(), 16384);
    EXPECT_EQ(other.Length(), 8200);

    // An empty text releases the storage, whereas the short text above kept it.
    sb.setTheString(QString());
    EXPECT_EQ(sb.Capacity(), 0);
    other.Clear();
    EXPECT_EQ(other.Length(), 0);
    EXPECT_EQ(other.Capacity(), 0);
}

TEST(StringBuilder, FindStaysInsideTheContent)
{
    StringBuilder sb;
    sb.Append(QStringLiteral("abcABC"));
    struct Case { QString what; int start; int compare; int expected; };
    // Results count from 1, and 0 means not found. The third number selects the comparison: 0 is
    // exact and 1 ignores case, so "ABC" is found at 4 or at 1. A negative start is accepted
    // without an error.
    const Case cases[] = {
        {QStringLiteral("abc"), 0, 0, 1},
        {QStringLiteral("ABC"), 0, 0, 4},      // ending at the last character
        {QStringLiteral("ABC"), 0, 1, 1},
        {QStringLiteral("abc"), 2, 1, 4},
        {QStringLiteral("abc"), 2, 0, 0},
        {QStringLiteral("C "), 0, 0, 0},       // would run into the spare blanks
        {QStringLiteral("x"), -3, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sb.Find(c.what, c.start, c.compare), c.expected) << c.what.toStdString() << " " << c.start;
}
