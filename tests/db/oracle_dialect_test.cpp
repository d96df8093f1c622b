/*
 * Pins the rewriting of SQL Server statements into Oracle's dialect. ORACLE_Dicc takes a statement
 * with its connection text and changes it only for Oracle's provider; splitOracleScript cuts a
 * script into begin, commit, rollback and statement units and rewrites each statement on the way,
 * with no connection text to consult. The tables compare whole texts, blanks included, so a change
 * of spacing alone fails a case. Input that cannot be handled raises a VbError, whose number is
 * compared.
 */
#include "db/oracle_dialect.h"
#include "support/helpers.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace db;

namespace {

struct Case {
    const char* sql;
    const char* expected;
};

// The provider's name is what turns the rewriting on.
const QString kOracle = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;");

void checkRewrite(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(ORACLE_Dicc(QString::fromUtf8(c.sql), kOracle), QString::fromUtf8(c.expected));
    }
}

// Runs a callable and gives the number of the error it raised.
constexpr auto errorNumber = &testsupport::errorOf;

} // namespace

TEST(OracleDialect, OtherConnectionsKeepTheText) {
    // Whatever their server, database and login are called.
    const QString sql = QStringLiteral("SELECT TOP 1 ISNULL(A,0) FROM [T] WHERE F = '2024-03-05' AND G = ''");
    // The second text has "oracle" in its server, database and login, so searching the whole text
    // for the word would be wrong: only the provider decides. The statement mixes several
    // constructs that would be rewritten, so that any change shows.
    for (const char* texto : {"PROVIDER=SQLOLEDB;Server=S;Database =D;",
                              "PROVIDER=SQLOLEDB;Server=oracle-srv;Database =ventas_oracle_01;UId=oracle;Pwd=p;"}) {
        SCOPED_TRACE(texto);
        EXPECT_EQ(ORACLE_Dicc(sql, texto), sql);
    }
}

// TOP n becomes a ROWNUM condition, joined with AND where the statement has a WHERE and opening
// one where it has none, and always placed ahead of ORDER BY or GROUP BY. LEN changes only as a
// whole, unqualified word: LENTO and X.LEN stay as they are.
TEST(OracleDialect, RewritesOfTheDialect) {
    // InStr takes the searched text first, so CHARINDEX's two arguments change places and a start
    // position stays third. Oracle treats '' as null and a comparison with it is never true, hence
    // IS NULL for = '' in a WHERE; the same signs after SET are an assignment and stay. The style
    // 103 turns into a mask only as CONVERT's last argument, even past a nested call, so A + 103
    // and 1030 are untouched.
    checkRewrite({
        {"len", "LENGTH"},
        {"ISNULL(A)", "ISNULL(A)"},
        {"SELECT TOP 1 * FROM T", "SELECT  * FROM T  WHERE ROWNUM <= 1  "},
        {"SELECT TOP 3 * FROM T WHERE A = 1", "SELECT  * FROM T WHERE A = 1  AND ROWNUM <= 3  "},
        {"SELECT TOP 10 A, B FROM T WHERE X = 1 ORDER BY A",
         "SELECT  A, B FROM T WHERE X = 1    AND ROWNUM <= 10  ORDER BY A"},
        {"SELECT TOP 5 A FROM T GROUP BY A", "SELECT  A FROM T    WHERE ROWNUM <= 5  GROUP BY A "},
        {"SELECT X, LEN(A) FROM T", "SELECT X, LENGTH(A) FROM T"},
        {"SELECT X, LEN    (A) FROM T", "SELECT X, LENGTH(A) FROM T"},
        {"SELECT X,LEN(A) FROM T", "SELECT X,LENGTH(A) FROM T"},
        {"SELECT LENTO, X.LEN(A) FROM T", "SELECT LENTO, X.LEN(A) FROM T"},
        {"SELECT [Codigo] FROM [Mi Tabla]", "SELECT \"Codigo\" FROM \"Mi Tabla\""},
        {"SELECT ISNULL(A,0), SUBSTRING(B,1,3), CHARINDEX('x',C) FROM T",
         "SELECT NVL(A,0), SUBSTR(B,1,3), InStr(C,'x') FROM T"},
        {"SELECT CHARINDEX('-', CODIGO, 2) FROM T", "SELECT InStr(CODIGO, '-', 2) FROM T"},
        {"SELECT * FROM T WHERE A = '' AND B=''", "SELECT * FROM T WHERE A  IS NULL  AND B IS NULL "},
        {"UPDATE T SET A = '' WHERE B = ''", "UPDATE T SET A = '' WHERE B  IS NULL "},
        {"SELECT * FROM T WHERE A >= '' OR B <> ''", "SELECT * FROM T WHERE A >= '' OR B <> ''"},
        {"SELECT CONVERT(NVARCHAR, FECHA, 103) FROM T", "SELECT TO_CHAR( FECHA, 'DD/MM/YYYY') FROM T"},
        {"SELECT CONVERT(INT, A) FROM T", "SELECT TO_NUMBER( A) FROM T"},
        {"SELECT CONVERT(NVARCHAR, ISNULL(F, 0), 103), A + 103, 1030 FROM T",
         "SELECT TO_CHAR( NVL(F, 0), 'DD/MM/YYYY'), A + 103, 1030 FROM T"},
    });
}

TEST(OracleDialect, DateLiterals) {
    checkRewrite({
        {"SELECT * FROM T WHERE F >= '2024-03-05'",
         "SELECT * FROM T WHERE F >= TO_DATE('05/03/2024','DD/MM/YYYY')"},
        {"SELECT * FROM T WHERE F = '05/03/2024' OR G = N'5-3-24'",
         "SELECT * FROM T WHERE F = TO_DATE('05/03/2024','DD/MM/YYYY') OR G = "
         "TO_DATE('05/03/2024','DD/MM/YYYY')"},
        {"SELECT * FROM T WHERE F = '2024-03-05 10:20:30'",
         "SELECT * FROM T WHERE F = TO_DATE('05/03/2024 10:20:30','DD/MM/YYYY HH24:MI:SS')"},
        {"SELECT * FROM T WHERE F = {d '2024-03-05'} AND G < {ts '2024-03-05 10:20:30.250'}",
         "SELECT * FROM T WHERE F = TO_DATE('05/03/2024','DD/MM/YYYY') AND G < "
         "TO_DATE('05/03/2024 10:20:30','DD/MM/YYYY HH24:MI:SS')"},
        {"SELECT * FROM T WHERE F = TO_DATE('05/03/2024','DD/MM/YYYY')",
         "SELECT * FROM T WHERE F = TO_DATE('05/03/2024','DD/MM/YYYY')"},
        // Not dates: a version number, a time, an impossible day, a date inside a longer text.
        {"SELECT * FROM T WHERE V = '1.2.10' OR H = '10:30' OR D = '31/02/2024' OR X = 'el 05/03/2024'",
         "SELECT * FROM T WHERE V = '1.2.10' OR H = '10:30' OR D = '31/02/2024' OR X = 'el 05/03/2024'"},
    });
}

// The scan must know where it stands at each character. The apostrophes in "don't" and in the
// block comment open no literal, and a doubled quote does not close one. A bracketed name gets
// Oracle's double quotes, but ISNULL( within it stays.
TEST(OracleDialect, NothingInsideLiteralsNamesOrCommentsChanges) {
    checkRewrite({
        {"SELECT * FROM T WHERE D = 'LEN(x) [a] ISNULL( CHARINDEX( TOP 5 CONVERT(INT, 103'",
         "SELECT * FROM T WHERE D = 'LEN(x) [a] ISNULL( CHARINDEX( TOP 5 CONVERT(INT, 103'"},
        {"SELECT * FROM T WHERE A = '''x' AND B = 'It''s'", "SELECT * FROM T WHERE A = '''x' AND B = 'It''s'"},
        {"SELECT [ISNULL(] FROM T -- don't touch LEN(\n", "SELECT \"ISNULL(\" FROM T -- don't touch LEN(\n"},
        {"SELECT A /* TOP 'x */ FROM T", "SELECT A /* TOP 'x */ FROM T"},
    });
}

// Raising an error keeps a half-rewritten statement from being returned and run.
TEST(OracleDialect, StatementsThatCannotBeRewritten) {
    EXPECT_EQ(errorNumber([] { ORACLE_Dicc("SELECT * FROM T WHERE A = 'x", kOracle); }),
              core::err::InvalidProcedureCall);
    EXPECT_EQ(errorNumber([] { ORACLE_Dicc("SELECT A, TOP 5", kOracle); }),
              core::err::InvalidProcedureCall);
}

// Transaction units carry no text, only their kind. SELECT and SET NOCOUNT ON yield no unit, so a
// script made only of them comes out empty. Lone carriage returns separate statements just as CRLF
// does.
TEST(OracleDialect, ScriptUnits) {
    using K = OracleUnit::Kind;
    struct ScriptCase {
        const char* script;
        std::vector<std::pair<K, QString>> units;
    } cases[] = {
        {"BEGIN TRANSACTION \r\r\rINSERT INTO T VALUES (1)\r",
         {{K::Begin, ""}, {K::Statement, "INSERT INTO T VALUES (1)"}}},
        {"COMMIT TRANSACTION", {{K::Commit, ""}}},
        {"ROLLBACK TRANSACTION", {{K::Rollback, ""}}},
        {"begin tran\r\nDELETE FROM T\r\ncommit tran", {{K::Begin, ""}, {K::Statement, "DELETE FROM T"}, {K::Commit, ""}}},
        {"SELECT * FROM T", {}},
        {"SET NOCOUNT ON\r\nSELECT 1", {}},
        // Keywords inside values and referential actions do not cut a statement.
        {"INSERT INTO T VALUES ('UPDATE ', 'DROP it')", {{K::Statement, "INSERT INTO T VALUES ('UPDATE ', 'DROP it')"}}},
        {"CREATE TABLE X (A INT REFERENCES Y ON DELETE CASCADE ON UPDATE SET NULL)",
         {{K::Statement, "CREATE TABLE X (A INT REFERENCES Y ON DELETE CASCADE ON UPDATE SET NULL)"}}},
        // GO and ';' end statements; what stands between statements is not run.
        {"INSERT INTO T VALUES (1)\r\nGO\r\nUPDATE T SET A = 2\r\nGO\r\n",
         {{K::Statement, "INSERT INTO T VALUES (1)"}, {K::Statement, "UPDATE T SET A = 2"}}},
        {"INSERT INTO T VALUES (1); SELECT * FROM T; DELETE FROM T WHERE A = ''",
         {{K::Statement, "INSERT INTO T VALUES (1)"}, {K::Statement, "DELETE FROM T WHERE A  IS NULL "}}},
        // Each statement goes through the dialect; literals keep their line breaks.
        {"UPDATE T SET F = '2024-03-05', N = 'a\r\nb' WHERE [Cod] = 1",
         {{K::Statement, "UPDATE T SET F = TO_DATE('05/03/2024','DD/MM/YYYY'), N = 'a\r\nb' WHERE \"Cod\" = 1"}}},
        {"INSERT INTO LOG VALUES ('SET NOCOUNT ON')", {{K::Statement, "INSERT INTO LOG VALUES ('SET NOCOUNT ON')"}}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.script);
        const OracleScript s = splitOracleScript(QString::fromUtf8(c.script));
        // Must stop the test on a mismatch, because the loop below indexes both lists by the same
        // count.
        ASSERT_EQ(s.units.size(), c.units.size());
        for (size_t i = 0; i < c.units.size(); ++i) {
            EXPECT_EQ(s.units[i].kind, c.units[i].first);
            EXPECT_EQ(s.units[i].text, c.units[i].second);
        }
    }
}

// Each unit's start is an offset into the normalised script, so the text from there on is the
// failing statement with all that follows it.
TEST(OracleDialect, RemainderFromAFailingStatement) {
    const OracleScript s = splitOracleScript(
        "SET NOCOUNT ON\r\nBEGIN TRANSACTION\r\nINSERT INTO T VALUES ('x')\r\nUPDATE T SET A = 1\r\n");
    // BEGIN, INSERT and UPDATE; SET NOCOUNT ON leaves no unit.
    ASSERT_EQ(s.units.size(), 3u);
    // In the normalised text BEGIN TRANSACTION reads SET TRANSACTION, and each line break becomes
    // a blank and a newline.
    EXPECT_EQ(s.normalised.mid(s.units[0].start), "SET TRANSACTION \nINSERT INTO T VALUES ('x') \nUPDATE T SET A = 1 \n");
    EXPECT_EQ(s.normalised.mid(s.units[2].start), "UPDATE T SET A = 1 \n");
}

// One guarded statement refuses the whole script, even when a plain INSERT comes before it: the
// error is raised while cutting, so the caller receives no units and cannot run the first half.
TEST(OracleDialect, GuardedStatementsAreRefusedWhole) {
    for (const char* script : {
             "IF NOT EXISTS (SELECT * FROM T WHERE A = 1) INSERT INTO T VALUES (1)",
             "INSERT INTO L VALUES (1)\r\nif exists(select * from sysobjects where name = 'V') drop view V",
         }) {
        SCOPED_TRACE(script);
        EXPECT_EQ(errorNumber([&] { splitOracleScript(QString::fromUtf8(script)); }),
                  kGuardedStatementOnOracle);
    }
    try {
        splitOracleScript("IF EXISTS (SELECT 1) DROP TABLE T");
        FAIL();
    } catch (const core::VbError& e) {
        // The text promises that nothing was run, which holds only while the check comes before
        // any unit is handed out.
        EXPECT_EQ(e.description(),
                  "El script tiene sentencias condicionales (IF EXISTS / IF NOT EXISTS), que no "
                  "pueden ejecutarse en una base Oracle. No se ejecutó ninguna sentencia.");
    }
    // Inside a literal the same words are a value, and the INSERT is accepted as one unit.
    EXPECT_EQ(splitOracleScript("INSERT INTO T VALUES ('IF NOT EXISTS')").units.size(), 1u);
    EXPECT_EQ(errorNumber([] { splitOracleScript("INSERT INTO T VALUES ('x)"); }),
              core::err::InvalidProcedureCall);
}
