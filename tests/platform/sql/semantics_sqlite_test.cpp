// The server's comparison rules on SQLite: the collation, LIKE, the helper
// functions the translation emits, and the length check of text columns.
#include "platform/sql/dialect.h"
#include "platform/sql/semantics.h"
#include "platform/sql/textrules.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

using sql::Engine;

namespace {

// Gives each test its own in-memory database with the server's rules installed. value() sends
// T-SQL through the translation, while exec() hands its text to SQLite as it stands, so tables and
// rows are written in SQLite's own dialect.
class SqliteSemantics : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt replaces a connection when another is added under the same name, so the name has to
        // be unique.
        name_ = QStringLiteral("sem-") + QUuid::createUuid().toString(QUuid::Id128);
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db_.open());
        QString why;
        // SQLite keeps added collations and functions per connection, so they are installed after
        // open() and before a test declares a column that names the collation.
        ASSERT_TRUE(sql::installSemantics(db_, Engine::SQLite, &why)) << why.toStdString();
    }
    void TearDown() override {
        db_.close();
        // The member must let go of the connection first: removeDatabase() expects that no
        // QSqlDatabase still refers to it.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    // Runs T-SQL through the translation; the single value of the single row.
    QVariant value(const QString& tsql) {
        const auto units = sql::translate(tsql, Engine::SQLite);
        // ASSERT_ macros return without a value and cannot stand in a function that returns one,
        // hence EXPECT_ here and the explicit return below.
        EXPECT_EQ(units.size(), 1u);
        QSqlQuery q(db_);
        if (!q.exec(units.at(0).text)) {
            ADD_FAILURE() << units.at(0).text.toStdString() << ": " << q.lastError().text().toStdString();
            return {};
        }
        // Without a row the result is an invalid QVariant, which toInt() reads as 0 and toString()
        // as an empty text.
        return q.next() ? q.value(0) : QVariant();
    }
    bool exec(const QString& sql, QSqlError* err = nullptr) {
        QSqlQuery q(db_);
        const bool ok = q.exec(sql);
        // Filled on success too, so a caller that reuses its variable does not see the error of an
        // earlier statement.
        if (err)
            *err = q.lastError();
        return ok;
    }
    QString name_;
    QSqlDatabase db_;
};

} // namespace

TEST(TextRules, CompareIsCaseBlindAccentSensitiveAndIgnoresTrailingBlanks) {
    using sql::text::compare;
    EXPECT_EQ(compare(u"abc", u"ABC"), 0);
    EXPECT_EQ(compare(u"árbol", u"ÁRBOL"), 0);
    EXPECT_EQ(compare(u"Ñandú", u"ñANDÚ"), 0);
    EXPECT_EQ(compare(u"abc", u"abc   "), 0);
    EXPECT_NE(compare(u"a", u"á"), 0);
    EXPECT_NE(compare(u"  42", u"42"), 0);     // leading blanks count
    EXPECT_NE(compare(u"a b", u"ab"), 0);      // inner blanks count
    // Letters first, accents second: á sorts with a, ñ after n.
    EXPECT_LT(compare(u"ab", u"ác"), 0);
    // The letters c and d decide before the accent on the first c is looked at.
    EXPECT_LT(compare(u"ác", u"ad"), 0);
    EXPECT_LT(compare(u"a", u"á"), 0);
    EXPECT_LT(compare(u"nz", u"ña"), 0);
    // ñ is a letter of its own between n and o, not an accented n: it follows "nz" above and
    // precedes "oa" here.
    EXPECT_LT(compare(u"ñz", u"oa"), 0);
    EXPECT_LT(compare(u"ab", u"abc"), 0);
    // The third characters decide, a blank against '1', and the blank sorts first.
    EXPECT_LT(compare(u"   1", u"  10"), 0);  // right-aligned codes keep numeric order
}

TEST(TextRules, LikeAsTheServerMatches) {
    using sql::text::like;
    // The table shows that blanks at the end of the value are ignored but those of the pattern
    // count, that a bracket left open stands for itself, and that a range follows the collation: á
    // falls within [a-c].
    struct L {
        const char16_t* value;
        const char16_t* pattern;
        bool match;
    } cases[] = {
        {u"Tornillo", u"tor%", true},     {u"TORNILLO", u"%NILL%", true},   {u"árbol", u"ÁR%", true},
        {u"arbol", u"ár%", false},        {u"abc", u"a_c", true},           {u"abc", u"a_", false},
        {u"abc  ", u"abc", true},         {u"abc", u"abc ", false},         {u"b1", u"[a-c]1", true},
        {u"d1", u"[a-c]1", false},        {u"d1", u"[^a-c]1", true},        {u"á1", u"[a-c]1", true},
        {u"50%", u"50[%]", true},         {u"a[b", u"a[b", true},           {u"c:\\x", u"c:\\%", true},
        {u"", u"%", true},                {u"x", u"", false},               {u"aXbXc", u"%x%x%", true},
    };
    for (const L& c : cases)
        EXPECT_EQ(like(c.value, c.pattern), c.match) << QString::fromUtf16(c.value).toStdString() << " LIKE "
                                                     << QString::fromUtf16(c.pattern).toStdString();
    // After the escape character the % is an ordinary character, so "50!%" matches "50%" and
    // nothing longer or different, such as "500".
    EXPECT_TRUE(like(u"50%", u"50!%", u'!'));
    EXPECT_FALSE(like(u"500", u"50!%", u'!'));
}

TEST_F(SqliteSemantics, ColumnsDeclaredWithTheCollationCompareAsTheServer) {
    // The definition comes from the function under test, so the column carries the collation and
    // the length check. ID is left out of the inserts because SQLite numbers an INTEGER PRIMARY
    // KEY by itself.
    ASSERT_TRUE(exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, %1, N NUMERIC)")
                         .arg(sql::textColumnDefinition(Engine::SQLite, QStringLiteral("C"), 10))));
    ASSERT_TRUE(exec(QStringLiteral("CREATE INDEX IX ON T (C)")));
    for (const char* v : {"abc", "Árbol", "  42", "x  "})
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO T (C, N) VALUES ('%1', 42)").arg(QString::fromUtf8(v))));
    // Counts are over the four rows inserted above. '%B%' finds "abc" and "Árbol", hence 2; N
    // holds 42 in each row, hence 4 for the number compared with '   42'.
    struct Q {
        const char* where;
        int count;
    } cases[] = {
        {"C = 'ABC'", 1},       {"C = 'abc   '", 1},  {"C = 'árbol'", 1},  {"C = 'arbol'", 0},
        {"C = '42'", 0},        {"C = '  42'", 1},    {"C = 'x'", 1},      {"C LIKE 'ÁR%'", 1},
        {"C LIKE '%B%'", 2},    {"C IN ('ABC', 'X')", 2},
        {"LTRIM(RTRIM(C)) = '42'", 1},  // an expression: the literal brings the rule
        {"UPPER(C) = 'abc'", 1},
        {"SUBSTRING(C, 1, 1) = ' '", 1},
        {"N = '   42'", 4},     // a number column against a text: compared as numbers
    };
    for (const Q& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T WHERE ") + QString::fromUtf8(c.where)).toInt(), c.count);
    }
    // Ordering: letters first, accent second.
    EXPECT_EQ(value(QStringLiteral("SELECT TOP 1 C FROM T WHERE C <> '  42' ORDER BY C")).toString(), "abc");
    // "  42" sorts before the letters and "x  " after them. "Árbol" follows "abc" because r comes
    // after b, whatever the accent.
    EXPECT_EQ(value(QStringLiteral("SELECT TOP 1 C FROM T WHERE C > 'abc' ORDER BY C")).toString(), "Árbol");
}

TEST_F(SqliteSemantics, TextColumnsRefuseValuesLongerThanTheirLength) {
    // The limit is three characters, so 'abcd' is the shortest kind of text that must be refused.
    ASSERT_TRUE(exec(QStringLiteral("CREATE TABLE T (%1)").arg(sql::textColumnDefinition(Engine::SQLite, QStringLiteral("C"), 3))));
    EXPECT_TRUE(exec(QStringLiteral("INSERT INTO T VALUES ('abc')")));
    EXPECT_TRUE(exec(QStringLiteral("INSERT INTO T VALUES ('abc   ')")));  // the excess is blanks
    EXPECT_TRUE(exec(QStringLiteral("INSERT INTO T VALUES (NULL)")));
    QSqlError err;
    EXPECT_FALSE(exec(QStringLiteral("INSERT INTO T VALUES ('abcd')"), &err));
    EXPECT_EQ(err.nativeErrorCode(), QStringLiteral("18"));
    EXPECT_TRUE(err.databaseText().contains(QStringLiteral("String or binary data would be truncated.")))
        << err.databaseText().toStdString();
    // The check also guards changes to stored rows. The rows inserted above matter: an UPDATE of
    // an empty table would succeed.
    EXPECT_FALSE(exec(QStringLiteral("UPDATE T SET C = 'abcd'"), &err));
    EXPECT_EQ(err.nativeErrorCode(), QStringLiteral("18"));
}

TEST_F(SqliteSemantics, HelperFunctionsGiveTheServersResults) {
    // STR shows the width rules. 12.345 in width 8 is "12.35" after three blanks; 123.45 in width
    // 5 loses a decimal to fit; 123456 in width 3 cannot fit and gives asterisks. CHARINDEX counts
    // from the start of the text even when the search begins later: from 6, the second e is still
    // at 10.
    struct V {
        const char* tsql;
        QVariant expected;
    } cases[] = {
        {"SELECT 'a' + 'b'", QStringLiteral("ab")},
        {"SELECT CHARINDEX('E', 'abcdeabcde')", 5},
        {"SELECT CHARINDEX('e', 'abcdeabcde', 6)", 10},
        {"SELECT CHARINDEX('z', 'abc')", 0},
        {"SELECT STR(12.345, 8, 2)", QStringLiteral("   12.35")},
        {"SELECT STR(-3)", QStringLiteral("        -3")},
        {"SELECT STR(123.45, 5, 2)", QStringLiteral("123.5")},
        {"SELECT STR(123456, 3)", QStringLiteral("***")},
        {"SELECT LEN('ab  ')", 2},
        {"SELECT LEN('  ab')", 4},
        {"SELECT RIGHT('abcdef', 2)", QStringLiteral("ef")},
        {"SELECT RIGHT('ab', 0)", QString()},
        {"SELECT LEFT('abcdef', 2)", QStringLiteral("ab")},
        {"SELECT SPACE(3) + 'x'", QStringLiteral("   x")},
        {"SELECT UPPER('ñandú')", QStringLiteral("ÑANDÚ")},
        {"SELECT ISNULL(NULL, 'z')", QStringLiteral("z")},
        {"SELECT CONVERT(int, 2.7)", 2},
        {"SELECT CONVERT(int, '  42')", 42},
        {"SELECT CONVERT(decimal(10,2), 2.345)", 2.35},
        {"SELECT CONVERT(money, 1.23456)", 1.2346},
        {"SELECT CONVERT(NVARCHAR, {d '2024-01-31'}, 103)", QStringLiteral("31/01/2024")},
        {"SELECT CONVERT(varchar(3), 'abcdef')", QStringLiteral("abc")},
        {"SELECT YEAR({ts '2024-03-05 10:00:00'}) * 100 + MONTH({d '2024-03-05'})", 202403},
    };
    for (const V& c : cases) {
        SCOPED_TRACE(c.tsql);
        const QVariant v = value(QString::fromUtf8(c.tsql));
        // The type of the expected value picks the comparison. Doubles allow for rounding in the
        // last digits; the rest compare as text, so it does not matter which integer type the
        // driver returns.
        if (c.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble());
        else
            EXPECT_EQ(v.toString(), c.expected.toString());
    }
}

TEST_F(SqliteSemantics, PlusDecidesOnTheValuesWhenTheTextDoesNotShowTheType) {
    // Both columns take the same definition, since one arg() fills both marks. It has the
    // collation but no length check.
    ASSERT_TRUE(exec(QStringLiteral("CREATE TABLE T (A %1, B %1, X INTEGER, Y NUMERIC)")
                         .arg(QStringLiteral("TEXT COLLATE ") + sql::textCollation(Engine::SQLite))));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO T VALUES ('12', 'ab', 3, 1.5)")));
    // '12' looks like a number, yet two stored texts are joined.
    EXPECT_EQ(value(QStringLiteral("SELECT A + B FROM T")).toString(), "12ab");
    EXPECT_EQ(value(QStringLiteral("SELECT X + Y FROM T")).toDouble(), 4.5);
    EXPECT_EQ(value(QStringLiteral("SELECT X + X FROM T")).toLongLong(), 6);
    EXPECT_EQ(value(QStringLiteral("SELECT A + X FROM T")).toLongLong(), 15);  // the text converts, as the server does
    // Accepts a null or an invalid value and fails on anything else.
    EXPECT_FALSE(value(QStringLiteral("SELECT A + NULL FROM T")).isValid() && !value(QStringLiteral("SELECT A + NULL FROM T")).isNull());
    // Run directly because value() would report the expected failure as an error of the test.
    QSqlQuery q(db_);
    // 'ab' cannot become a number. The error may come from exec() or only when the row is fetched,
    // so the test just demands that no row is obtained.
    EXPECT_FALSE(q.exec(sql::translate(QStringLiteral("SELECT B + X FROM T"), Engine::SQLite).at(0).text) && q.next());
}
