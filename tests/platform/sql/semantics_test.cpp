// The server's comparison rules on each engine: text columns declared as the
// schema declares them, the translation's helper functions, the length check.
#include "engines.h"

#include "platform/sql/semantics.h"
#include "platform/sql/textrules.h"

#include "support/pg_server.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using sql::Engine;
using namespace Qt::StringLiterals;

// Only the sign of the result has a meaning: zero for texts the server holds equal, negative when
// the first sorts earlier. The checks move from equality, through what must still differ, to
// order.
TEST(TextRules, CompareIsCaseBlindAccentSensitiveAndIgnoresTrailingBlanks) {
    using sql::text::compare;
    EXPECT_EQ(compare(u"abc", u"ABC"), 0);
    EXPECT_EQ(compare(u"árbol", u"ÁRBOL"), 0);
    EXPECT_EQ(compare(u"Ñandú", u"ñANDÚ"), 0);
    // The shorter text counts as if filled with blanks, so a fixed-width value equals its trimmed
    // form.
    EXPECT_EQ(compare(u"abc", u"abc   "), 0);
    EXPECT_NE(compare(u"a", u"á"), 0);
    EXPECT_NE(compare(u"  42", u"42"), 0);     // leading blanks count
    EXPECT_NE(compare(u"a b", u"ab"), 0);      // inner blanks count
    // Letters first, accents second: á sorts with a, ñ after n.
    EXPECT_LT(compare(u"ab", u"ác"), 0);
    EXPECT_LT(compare(u"ác", u"ad"), 0);
    EXPECT_LT(compare(u"a", u"á"), 0);
    // ñ sorts after the whole run of n, so even "nz" comes before "ña".
    EXPECT_LT(compare(u"nz", u"ña"), 0);
    EXPECT_LT(compare(u"ñz", u"oa"), 0);
    // When one text begins the other and the rest is not blank, the shorter comes first.
    EXPECT_LT(compare(u"ab", u"abc"), 0);
    EXPECT_LT(compare(u"   1", u"  10"), 0);  // right-aligned codes keep numeric order
}

// SQLite hands the collation and the length check its own UTF-8 text: read
// in place it must order and measure every pair exactly as its UTF-16 form.
TEST(TextRules, Utf8TextComparesAndFitsAsItsUtf16Form) {
    // Chosen to reach different paths: plain ASCII, letters of two and three bytes, characters
    // outside the basic plane, ß beside ss, and long values that differ only near their end or in
    // a letter's case.
    const QString texts[] = {
        u""_s, u" "_s, u"a"_s, u"A"_s, u"á"_s, u"Á"_s, u"ab"_s, u"ác"_s, u"ad"_s, u"abc   "_s, u"ABC"_s,
        u"straße"_s, u"STRASSE"_s, u"strasse"_s, u"ß"_s, u"ss"_s, u"Ñandú"_s, u"ñANDÚ"_s, u"nz"_s, u"ña"_s,
        u"oa"_s, u"   1"_s, u"  10"_s, u"42"_s, u"  42"_s, u"a b"_s, u"Ärger"_s, u"ärger "_s, u"Ångström"_s,
        u"ÿ"_s, u"Ÿ"_s, u"œuvre"_s, u"ŒUVRE"_s, u"€ 5"_s, u"Ωmega"_s, u"ωmega"_s, u"😀"_s, u"😀a"_s, u"a😀"_s,
        u"\uFFFF"_s, u"Zoë  "_s, u"zoe"_s, u"ç"_s, u"Ç"_s, u"c"_s, u"\u00A0"_s, u"~"_s, u"\u007F"_s,
        // Codes as stored, right-aligned in 25, which share many first bytes.
        u"                        7"_s, u"                       10"_s, u"                       1O"_s,
        u"                  ñandú 7"_s, u"                  ÑANDU 7"_s, u"        abcdefgh"_s, u"        ABCDEFGH   "_s,
        u"12345678ñ"_s, u"12345678N"_s, u"12345678n"_s, u"1234567ñ8"_s, u"1234567N8"_s, u"12345678901234567"_s,
        u"1234567890123456"_s,
    };
    // Pairs are taken in both orders and each text also meets itself, so a comparison that is
    // right in one direction only would show.
    for (const QString& a : texts) {
        // Kept in a variable because the raw pointers below point into it; a temporary would be
        // gone before the call.
        const QByteArray ua = a.toUtf8();
        for (const QString& b : texts) {
            const QByteArray ub = b.toUtf8();
            const int slow = sql::text::compare(a, b);
            const int fast = sql::text::compareUtf8(ua.constData(), ua.size(), ub.constData(), ub.size());
            // The two functions may return different magnitudes, so both results are reduced to
            // -1, 0 or 1 before they are compared.
            EXPECT_EQ((fast > 0) - (fast < 0), (slow > 0) - (slow < 0)) << a.toStdString() << " / " << b.toStdString();
        }
        // Small limits lie around the lengths of the short texts. "Ñandú" has 5 characters but 7
        // bytes, so a check that counted bytes would disagree at limits 5 and 6.
        for (qint64 n = 0; n <= 8; ++n)
            EXPECT_EQ(sql::text::fitsUtf8(ua.constData(), ua.size(), n), sql::text::fits(a, n))
                << a.toStdString() << " in " << n;
    }
    // Malformed bytes are compared as their UTF-16 form.
    const char bad[] = "ab\xC3";
    // The final byte opens a two-byte sequence that never ends. The length 3 leaves out the
    // terminating NUL, and fromUtf8() turns the broken byte into a replacement character, which
    // gives the reference result.
    EXPECT_EQ(sql::text::compareUtf8(bad, 3, "AB\xC3", 3), sql::text::compare(QString::fromUtf8(bad, 3), QString::fromUtf8("AB\xC3", 3)));
}

TEST(TextRules, LikeAsTheServerMatches) {
    using sql::text::like;
    // Value first, pattern second, as in the call. Among the less obvious rows, "a_" does not
    // match "abc" because the pattern has to cover the whole value, an empty pattern matches no
    // "x", and a backslash has no special meaning.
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
    // The third argument names the escape character. Without it the ! would have to appear in the
    // value itself.
    EXPECT_TRUE(like(u"50%", u"50!%", u'!'));
    EXPECT_FALSE(like(u"500", u"50!%", u'!'));
}

namespace {

// Runs the same tests on both engines. SetUp() leaves e_ open on an empty database, and text()
// gives the column definition for the engine in use, so a test body needs to know the engine only
// where error codes or stored functions differ.
class Semantics : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        QString why;
        if (GetParam() == Engine::SQLite) {
            ASSERT_TRUE(e_.openSqlite(&why)) << why.toStdString();
            // SQLite is ready at this point; the rest of the function concerns PostgreSQL alone.
            return;
        }
        // The macro also declares pg, the connection data used below.
        REQUIRE_POSTGRES(pg);
        const QString name = sqltest::databaseForThisTest("semantics");
        // The database is created afresh before it is opened, so tables left by an earlier run
        // cannot clash with the names that the tests reuse, such as t.
        ASSERT_TRUE(testsupport::createFreshDatabase(pg, name, &why)) << why.toStdString();
        ASSERT_TRUE(e_.openPostgres(pg.host, pg.port, pg.user, pg.password, name, &why))
            << why.toStdString();
    }
    QString text(const QString& column, int length) { return sql::textColumnDefinition(GetParam(), column, length); }
    sqltest::EngineDb e_;
};

// GoogleTest appends this to the test name and accepts only letters, digits and underscores, with
// no two labels alike; the engine names have to keep to that.
std::string semanticsEngineLabel(const ::testing::TestParamInfo<Engine>& info) {
    return sql::engineName(info.param).toStdString();
}

} // namespace

TEST_P(Semantics, TextColumnsCompareAsTheServer) {
    // Names are created in lower case and queried in upper case further down. Both engines treat
    // unquoted names without regard to case, so these queries also rely on the translation not
    // quoting them.
    ASSERT_TRUE(e_.exec(QStringLiteral("CREATE TABLE t (id integer PRIMARY KEY, %1, n numeric(18,4))").arg(text("c", 10))));
    ASSERT_TRUE(e_.exec(QStringLiteral("CREATE INDEX ix_t_c ON t (c)")));
    // Ids are given by hand because PostgreSQL does not number a plain integer key by itself. They
    // run from 1 to 5, which the ID LIKE cases count on.
    int id = 0;
    for (const char* v : {"abc", "Árbol", "  42", "x  ", "a_b"})
        ASSERT_TRUE(e_.exec(QStringLiteral("INSERT INTO t (id, c, n) VALUES (%1, '%2', 42)").arg(++id).arg(QString::fromUtf8(v))));
    // Counts are over the five rows above. LEFT(C, 1) = 'A' finds "abc" and "a_b" but not "Árbol",
    // while [a-b] takes all three because a range follows the sort order. N LIKE '42%' needs its %
    // since numeric(18,4) may read as 42.0000.
    struct Q {
        const char* where;
        int count;
    } cases[] = {
        {"C = 'ABC'", 1},          {"C = 'abc   '", 1},        {"C = 'árbol'", 1},      {"C = 'arbol'", 0},
        {"C = '42'", 0},           {"C = '  42'", 1},          {"C = 'x'", 1},          {"c <> 'X'", 4},
        {"C IN ('ABC', 'X')", 2},  {"C > 'abc' AND C < 'b'", 1},
        {"C LIKE 'ÁR%'", 1},       {"C LIKE '%B%'", 3},        {"C NOT LIKE '%B%'", 2}, {"C LIKE 'a[_]%'", 1},
        {"C LIKE '[a-b]%'", 3},    {"C LIKE 'x'", 1},
        // Expressions: the literal brings the rule.
        {"LTRIM(RTRIM(C)) = '42'", 1}, {"UPPER(C) = 'abc'", 1}, {"SUBSTRING(C, 1, 1) = ' '", 1},
        {"LEFT(C, 1) = 'A'", 2},   {"RTRIM(C) + '.' = 'X.'", 1},
        // A number column against a text: compared as numbers.
        {"N = '   42'", 5},         {"N = 42.0", 5},
        // A number column LIKE a text (a lookup's filter on a code): its digits are matched.
        {"ID LIKE '3%'", 1},       {"ID NOT LIKE '3'", 4},     {"N LIKE '42%'", 5},     {"N LIKE '5%'", 0},
    };
    for (const Q& c : cases) {
        SCOPED_TRACE(c.where);
        // WITH (NOLOCK) is T-SQL that neither engine accepts, so a count comes back only if the
        // hint is removed on the way.
        EXPECT_EQ(e_.value(QStringLiteral("SELECT COUNT(*) FROM T WITH (NOLOCK) WHERE ") + QString::fromUtf8(c.where)).toInt(),
                  c.count);
    }
    // Ordering: letters first, accent second.
    EXPECT_EQ(e_.value(QStringLiteral("SELECT TOP 1 C FROM T WHERE C > 'abc' ORDER BY C")).toString(), "Árbol");
    // Duplicates by the server's rule collide in a unique index.
    ASSERT_TRUE(e_.exec(QStringLiteral("CREATE TABLE u (%1 PRIMARY KEY)").arg(text("k", 5))));
    // The next two inserts are judged against this key: 'aB  ' equals it apart from case and
    // trailing blanks and is refused, while the leading blank of ' ab' makes another key.
    ASSERT_TRUE(e_.exec(QStringLiteral("INSERT INTO u VALUES ('Ab')")));
    EXPECT_FALSE(e_.exec(QStringLiteral("INSERT INTO u VALUES ('aB  ')")));
    EXPECT_TRUE(e_.exec(QStringLiteral("INSERT INTO u VALUES (' ab')")));
}

// Left to itself PostgreSQL treats NULL as larger than any value and would give the ids 3, 1, 2
// for the ascending query. The server's order is 2, 3, 1, so the null order has to be changed
// before the statement reaches it.
TEST_P(Semantics, NullsSortFirstAscendingAndLastDescending) {
    ASSERT_TRUE(e_.exec(QStringLiteral("CREATE TABLE t (id integer PRIMARY KEY, v integer)")));
    ASSERT_TRUE(e_.exec(QStringLiteral("INSERT INTO t VALUES (1, 5), (2, NULL), (3, 1)")));
    std::vector<QVariantList> rows;
    QString err;
    ASSERT_TRUE(e_.run(QStringLiteral("SELECT id FROM t ORDER BY v"), &rows, &err)) << err.toStdString();
    // Fatal, because the rows are indexed right after.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0].toInt(), 2);
    EXPECT_EQ(rows[2][0].toInt(), 1);
    // The exact reverse of the first order: 5, then 1, then NULL, which is ids 1, 3, 2.
    ASSERT_TRUE(e_.run(QStringLiteral("SELECT id FROM t ORDER BY v DESC, id"), &rows, &err)) << err.toStdString();
    EXPECT_EQ(rows[0][0].toInt(), 1);
    EXPECT_EQ(rows[2][0].toInt(), 2);
}

TEST_P(Semantics, TextColumnsRefuseValuesLongerThanTheirLength) {
    ASSERT_TRUE(e_.exec(QStringLiteral("CREATE TABLE t (%1)").arg(text("c", 3))));
    EXPECT_TRUE(e_.exec(QStringLiteral("INSERT INTO t VALUES ('abc')")));
    EXPECT_TRUE(e_.exec(QStringLiteral("INSERT INTO t VALUES ('abc   ')")));  // the excess is blanks
    EXPECT_TRUE(e_.exec(QStringLiteral("INSERT INTO t VALUES (NULL)")));
    // The UPDATE needs the rows stored above, as the check runs only for rows it changes.
    for (const char* bad : {"INSERT INTO t VALUES ('abcd')", "UPDATE t SET c = 'abcd'"}) {
        SCOPED_TRACE(bad);
        // A query of its own, since the driver's code and text are read from it after the failure.
        QSqlQuery q(e_.db());
        // 275 is SQLite's extended code for a failed CHECK, 19 + 1 * 256; 22001 is the SQLSTATE
        // for text that is too long.
        EXPECT_FALSE(q.exec(QString::fromUtf8(bad)));
        // What the ADO substitute turns into the server's "would be truncated".
        EXPECT_EQ(q.lastError().nativeErrorCode(), GetParam() == Engine::SQLite ? QStringLiteral("275") : QStringLiteral("22001"));
        // Searched for rather than compared whole, because a driver may add words of its own
        // around the message.
        EXPECT_TRUE(q.lastError().databaseText().contains(QStringLiteral("String or binary data would be truncated.")))
            << q.lastError().databaseText().toStdString();
    }
}

// The engine errors the ADO substitute turns into the server's numbers:
// duplicate key 2627, constraint 547, NULL 515 (truncation above).
TEST_P(Semantics, ConstraintsFailWithTheirOwnCodes) {
    // Parent and child use the same text definition, so a key is compared by the server's rule in
    // the primary key and in the reference alike.
    ASSERT_TRUE(e_.exec(QStringLiteral("CREATE TABLE p (%1 PRIMARY KEY)").arg(text("k", 4))));
    ASSERT_TRUE(e_.exec(QStringLiteral("CREATE TABLE c (id integer PRIMARY KEY, %1 NOT NULL REFERENCES p (k))").arg(text("k", 4))));
    ASSERT_TRUE(e_.exec(QStringLiteral("INSERT INTO p VALUES ('A')")));
    const bool lite = GetParam() == Engine::SQLite;
    // One row per kind of failure: 'a ' repeats the key 'A', 'B' has no parent, and NULL meets NOT
    // NULL. The SQLite codes are extended ones, 19 plus a multiple of 256: 1555 is 19 + 6 * 256,
    // 787 is 19 + 3 * 256 and 1299 is 19 + 5 * 256. SQLite checks references only on connections
    // where that is switched on, so the second case depends on how the database was opened.
    const struct {
        const char* sql;
        const char* sqlite;
        const char* pg;
    } cases[] = {
        {"INSERT INTO p VALUES ('a ')", "1555", "23505"},
        {"INSERT INTO c VALUES (1, 'B')", "787", "23503"},
        {"INSERT INTO c VALUES (2, NULL)", "1299", "23502"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        QSqlQuery q(e_.db());
        EXPECT_FALSE(q.exec(QString::fromUtf8(c.sql)));
        // Compared as std::string so that the contents are compared and not the pointers.
        EXPECT_EQ(q.lastError().nativeErrorCode().toStdString(), lite ? c.sqlite : c.pg);
    }
    EXPECT_TRUE(e_.exec(QStringLiteral("INSERT INTO c VALUES (3, 'a')")));  // the key as the server compares it
}

TEST_P(Semantics, FunctionsGiveTheServersResults) {
    // Conversion to int drops the fraction toward zero, so -2.7 gives -2 and not -3. Money keeps
    // four decimals: 2.71828 becomes 2.7183, and ROUND to three gives 2.718. The accented É counts
    // as one character, so it is found at 4 and not at a byte offset.
    struct V {
        const char* tsql;
        QVariant expected;
    } cases[] = {
        {"SELECT 'a' + 'b'", QStringLiteral("ab")},
        {"SELECT CHARINDEX('E', 'abcdeabcde')", 5},
        {"SELECT CHARINDEX('e', 'abcdeabcde', 6)", 10},
        {"SELECT CHARINDEX('z', 'abc')", 0},
        {"SELECT CHARINDEX('É', 'cafÉ')", 4},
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
        {"SELECT CONVERT(int, -2.7)", -2},
        {"SELECT CONVERT(int, '  42')", 42},
        {"SELECT CONVERT(decimal(10,2), 2.345)", 2.35},
        {"SELECT CONVERT(money, 1.23456)", 1.2346},
        {"SELECT ROUND(CONVERT(money, 2.71828), 3)", 2.718},
        {"SELECT CONVERT(NVARCHAR, {d '2024-01-31'}, 103)", QStringLiteral("31/01/2024")},
        {"SELECT CONVERT(varchar(3), 'abcdef')", QStringLiteral("abc")},
        {"SELECT YEAR({ts '2024-03-05 10:00:00'}) * 100 + MONTH({d '2024-03-05'})", 202403},
        {"SELECT CASE WHEN N'ab' LIKE 'A%' THEN 1 ELSE 0 END", 1},
    };
    for (const V& c : cases) {
        SCOPED_TRACE(c.tsql);
        // The statements use T-SQL functions and ODBC date escapes, so one expected value serves
        // both engines only through the translation.
        const QVariant v = e_.value(QString::fromUtf8(c.tsql));
        // Decimals may come back with tiny binary differences and are compared as doubles. The
        // others are compared as text, where an empty and a null QString are equal, as RIGHT('ab',
        // 0) needs.
        if (c.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble());
        else
            EXPECT_EQ(v.toString(), c.expected.toString());
    }
}

TEST_P(Semantics, PlusJoinsTextsAndAddsNumbers) {
    // The column types are declared in the table and not visible in the queries below, so the
    // meaning of + cannot be read from the statement alone.
    ASSERT_TRUE(e_.exec(QStringLiteral("CREATE TABLE t (%1, %2, x integer, y numeric(18,4))").arg(text("a", 10), text("b", 10))));
    ASSERT_TRUE(e_.exec(QStringLiteral("INSERT INTO t VALUES ('12', 'ab', 3, 1.5)")));
    EXPECT_EQ(e_.value(QStringLiteral("SELECT A + B FROM T")).toString(), "12ab");
    // The literal in the middle shows that text is meant, and the chain is joined from left to
    // right.
    EXPECT_EQ(e_.value(QStringLiteral("SELECT A + '-' + B FROM T")).toString(), "12-ab");
    EXPECT_DOUBLE_EQ(e_.value(QStringLiteral("SELECT X + Y FROM T")).toDouble(), 4.5);
    EXPECT_EQ(e_.value(QStringLiteral("SELECT X + X FROM T")).toLongLong(), 6);
    // A missing operand makes the whole result NULL instead of leaving A as it was.
    EXPECT_TRUE(e_.value(QStringLiteral("SELECT A + NULL FROM T")).isNull());
}

namespace {

// The server's whole text of the error a statement fails with.
QString failure(QSqlDatabase& db, const QString& sql) {
    // Records a failure if the statement succeeds or fails with another SQLSTATE, but still
    // returns the text, so the caller can compare it word for word.
    QSqlQuery q(db);
    EXPECT_FALSE(q.exec(sql)) << sql.toStdString();
    EXPECT_EQ(q.lastError().nativeErrorCode(), QStringLiteral("22001")) << sql.toStdString();
    return q.lastError().databaseText();
}

// The bodies of the functions the table's check constraints call.
QStringList checkBodies(sqltest::EngineDb& e) {
    // pg_depend leads from each check constraint of t to the function it calls. The result has one
    // body per constraint and function, in no fixed order, so callers may only count, search or
    // compare lists of equal entries.
    QSqlQuery q(e.db());
    QStringList bodies;
    EXPECT_TRUE(q.exec(QStringLiteral(
        "SELECT p.prosrc FROM pg_constraint c JOIN pg_depend d ON d.classid = 'pg_constraint'::regclass "
        "AND d.objid = c.oid AND d.refclassid = 'pg_proc'::regclass JOIN pg_proc p ON p.oid = d.refobjid "
        "WHERE c.conrelid = 't'::regclass AND c.contype = 'c'")))
        << q.lastError().text().toStdString();
    while (q.next())
        bodies << q.value(0).toString();
    return bodies;
}

} // namespace

// A database whose functions an older program installed gets the current
// ones when the program next connects; the constraints already written
// (which name the function by its identity) run the current body, and
// refuse and accept the same values with the same error, word for word.
TEST_P(Semantics, AnOlderDatabaseGetsTheCurrentLengthCheck) {
    // SQLite holds its functions on the connection, so a database file cannot bring old ones
    // along.
    if (GetParam() != Engine::PostgreSQL)
        GTEST_SKIP() << "the server keeps the functions in the database";
    QSqlDatabase& db = e_.db();
    // Reads the body afresh at each call. The cast to regprocedure fails when the function does
    // not exist, and the answer is then an empty text.
    const auto fitsBody = [&db] {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SELECT prosrc FROM pg_proc WHERE oid = 'public.sqlserver_fits(text, integer)'::regprocedure"))
                   && q.next()
                   ? q.value(0).toString()
                   : QString();
    };
    const QString current = fitsBody();
    // Without this, two empty answers would compare equal later and the test would prove nothing.
    ASSERT_FALSE(current.isEmpty());
    // As an older version could have left it: another body, an older number.
    for (const char* old : {
             R"SQL(CREATE OR REPLACE FUNCTION public.sqlserver_fits(v text, n integer) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $f$
BEGIN
  IF char_length(rtrim(v)) > n THEN
    RAISE EXCEPTION 'String or binary data would be truncated.' USING ERRCODE = 'string_data_right_truncation';
  END IF;
  RETURN true;
END
$f$)SQL",
             "CREATE OR REPLACE FUNCTION public.sqlserver_semantics_version() RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT 1'",
             "CREATE TABLE t (id integer PRIMARY KEY, f bpchar COLLATE ci_as CHECK (sqlserver_fits(f, 4)), "
             "v varchar COLLATE ci_as CHECK (sqlserver_fits(v, 4)))"}) {
        QString err;
        // The order matters: the old body and old version number go in first, then the table, so
        // its constraints are created against the old function. CREATE OR REPLACE keeps the
        // function's identity, which is what the constraints hold on to.
        ASSERT_TRUE(e_.exec(QString::fromUtf8(old), &err)) << err.toStdString();
    }
    // One text per column type, each over the limit of 4. The second ends in blanks that do not
    // count, but 'ñáéü x' still has 6 characters.
    const QStringList tooLong = {QStringLiteral("INSERT INTO t (id, f) VALUES (1, 'abcde')"),
                                 QStringLiteral("INSERT INTO t (id, v) VALUES (1, 'ñáéü x  ')")};
    QStringList before;
    // Taken while the old body is in force, as the reference for the messages after the upgrade.
    for (const QString& sql : tooLong)
        before << failure(db, sql);
    // Two constraints, one on f and one on v. Together with the next check this proves that the
    // old body is really in use before the upgrade.
    ASSERT_EQ(checkBodies(e_).size(), 2);
    EXPECT_FALSE(checkBodies(e_).contains(current));

    QString why;
    // Stands for the next connection of a newer program: the stored version 1 is older, so the
    // functions have to be replaced under the existing table.
    ASSERT_TRUE(sql::installSemantics(db, Engine::PostgreSQL, &why)) << why.toStdString();
    EXPECT_GT(e_.value(QStringLiteral("SELECT sqlserver_semantics_version()")).toInt(), 1);
    EXPECT_EQ(fitsBody(), current);
    // The table was not touched, yet both constraints now reach the new body.
    EXPECT_EQ(checkBodies(e_), QStringList({current, current}));
    for (qsizetype i = 0; i < tooLong.size(); ++i)
        EXPECT_EQ(failure(db, tooLong[i]), before[i]);
    // Values the old body accepted as well: excess made of blanks, four accented letters that take
    // eight bytes, and NULL in both columns.
    for (const char* fits : {"INSERT INTO t (id, f, v) VALUES (1, 'abcd   ', 'abcd   ')",
                             "INSERT INTO t (id, f, v) VALUES (2, 'ñáéü', 'ñáéü  ')", "INSERT INTO t (id) VALUES (3)"})
        EXPECT_TRUE(e_.exec(QString::fromUtf8(fits))) << fits;
}

// Runs each TEST_P above once per engine, with the label as the last part of the test name.
INSTANTIATE_TEST_SUITE_P(Engines, Semantics, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), semanticsEngineLabel);
