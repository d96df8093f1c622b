// The Oracle target on tokens: what lies inside values, names and comments
// never changes, whatever words it holds.
#include "platform/sql/oracle.h"
#include "support/helpers.h"

#include <gtest/gtest.h>

namespace {

// ISO dates only: enough for the rules, without the workstation's locale.
std::optional<sql::OracleDate> oracleTestDate(const QString& text) {
    const QDateTime d = QDateTime::fromString(text, Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return sql::OracleDate{d.date(), d.time(), d.time() != QTime(0, 0)};
}

QString oracleOf(const char* sql) { return sql::oracleRewrite(QString::fromUtf8(sql), oracleTestDate); }

} // namespace

TEST(OracleTarget, RulesKeepOffValuesNamesAndComments) {
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        // Keywords and calls inside a literal with doubled apostrophes.
        {"UPDATE T SET A = 'It''s ISNULL(x) WHERE TOP 5 = ''''' WHERE B = 'LEN('",
         "UPDATE T SET A = 'It''s ISNULL(x) WHERE TOP 5 = ''''' WHERE B = 'LEN('"},
        // A bracketed name holding a closing bracket and a double quote.
        {"SELECT [a]]b\"c], [ISNULL] FROM T", "SELECT \"a]b\"\"c\", \"ISNULL\" FROM T"},
        // Line and block comments, nested block comments included.
        {"SELECT ISNULL(A,0) -- ISNULL(B) '\r\nFROM T /* LEN( /* [x] */ CHARINDEX( */ WHERE C = ''",
         "SELECT NVL(A,0) -- ISNULL(B) '\r\nFROM T /* LEN( /* [x] */ CHARINDEX( */ WHERE C  IS NULL "},
        // A call inside an argument of another, and a literal with a comma.
        {"SELECT CHARINDEX(',', SUBSTRING(CHARINDEX('a', B), 1, 2)) FROM T",
         "SELECT InStr(SUBSTR(InStr(B, 'a'), 1, 2), ',') FROM T"},
        // Names after a dot are not the functions.
        {"SELECT U.ISNULL(A), U.LEN(B) FROM T", "SELECT U.ISNULL(A), U.LEN(B) FROM T"},
        // A date literal and an ODBC escape; TO_DATE's own argument stays.
        {"SELECT * FROM T WHERE F = {ts '2024-03-05T10:20:30'} OR G = TO_DATE('2024-03-05')",
         "SELECT * FROM T WHERE F = TO_DATE('05/03/2024 10:20:30','DD/MM/YYYY HH24:MI:SS') OR G = "
         "TO_DATE('2024-03-05')"},
        // TOP with an ORDER BY in a value: the clause of the statement is the one moved.
        {"SELECT TOP 2 A FROM T WHERE B = 'ORDER BY X' ORDER BY A",
         "SELECT  A FROM T WHERE B = 'ORDER BY X'    AND ROWNUM <= 2  ORDER BY A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(oracleOf(c.sql), QString::fromUtf8(c.expected));
    }
}

TEST(OracleTarget, UnclosedTextIsRefused) {
    for (const char* sql : {"SELECT [A FROM T", "SELECT A FROM T /* open", "SELECT 'a"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(testsupport::errorOf([&] { oracleOf(sql); }), core::err::InvalidProcedureCall);
    }
}

TEST(OracleTarget, ScriptWordsInsideValuesAndCommentsCutNothing) {
    const sql::OracleScript s = sql::splitOracleScript(
        QStringLiteral("-- DELETE FROM X; GO\r\nINSERT INTO T VALUES ('GO; COMMIT TRAN')\r\n"
                       "/* IF EXISTS ( */ UPDATE [T] SET A = 'BEGIN TRAN'\r\nGO"),
        oracleTestDate);
    ASSERT_EQ(s.units.size(), 2u);
    // What stands before the next statement belongs to this one, as the server would take it.
    EXPECT_EQ(s.units[0].text, "INSERT INTO T VALUES ('GO; COMMIT TRAN') \n/* IF EXISTS ( */");
    EXPECT_EQ(s.units[1].text, "UPDATE \"T\" SET A = 'BEGIN TRAN'");
    EXPECT_EQ(s.normalised.mid(s.units[1].start), "UPDATE [T] SET A = 'BEGIN TRAN' \n;");
}
