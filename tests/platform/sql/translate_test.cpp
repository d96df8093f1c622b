// Text in, units out: the translations whose exact form matters.
#include "platform/sql/dialect.h"

#include <gtest/gtest.h>

using sql::Engine;
using sql::Unit;

namespace {

// The two engines whose text gets rewritten, so the tables below hold one expected text for each.
// SqlServer has no short name because its text passes through as it is.
const Engine kLite = Engine::SQLite;
const Engine kPg = Engine::PostgreSQL;

// One statement in, one statement out.
QString one(const QString& tsql, Engine e) {
    // The size is tested before units[0] is read, so an empty result is reported and not indexed.
    // Callers may only pass text that yields a single Statement; transactions, IF and EXEC go
    // through pic() instead.
    const auto units = sql::translate(tsql, e);
    if (units.size() != 1 || units[0].kind != Unit::Kind::Statement) {
        // ADD_FAILURE does not stop the test. The null string returned next makes the caller's
        // comparison fail as well, and the remaining rows of a table still run.
        ADD_FAILURE() << "not one statement: " << tsql.toStdString() << " (" << units.size() << " units)";
        return {};
    }
    return units[0].text;
}

// A short picture of the units: S<text> B C R P<name>(args) ?<cond>{then}{else}
QString picture(const std::vector<Unit>& units) {
    // Units are drawn in order with nothing between them, so an expected text fixes both the
    // number of units and their sequence. A kind without a case here would leave no mark, so a new
    // one needs its own letter.
    QString out;
    for (const Unit& u : units) {
        switch (u.kind) {
        case Unit::Kind::Statement:
            out += QStringLiteral("S<%1>").arg(u.text);
            break;
        case Unit::Kind::Begin:
            out += u'B';
            break;
        case Unit::Kind::Commit:
            out += u'C';
            break;
        case Unit::Kind::Rollback:
            out += u'R';
            break;
        // The braces give the argument list its own scope; without them the later case label would
        // jump over its initialisation, which C++ rejects.
        case Unit::Kind::Procedure: {
            QStringList a;
            // args and argNames run in parallel: entry i of one belongs to entry i of the other,
            // and a positional argument has an empty name.
            for (int i = 0; i < u.args.size(); ++i) {
                const QVariant& v = u.args[i];
                // Three forms keep the argument types apart. An invalid QVariant stands for SQL
                // NULL and must be tested first, or it would fall into the last form. A string
                // gets quotes, and other values show their Qt type, so the text '12' prints as
                // '12' but the number 12 as 12:qlonglong.
                QString t = !v.isValid() ? QStringLiteral("NULL")
                    : v.typeId() == QMetaType::QString ? u'\'' + v.toString() + u'\''
                                                       : v.toString() + u':' + QString::fromLatin1(v.typeName());
                if (!u.argNames[i].isEmpty())
                    t = u.argNames[i] + u'=' + t;
                a << t;
            }
            // Both values go into one arg() call, which replaces the places in a single pass. With
            // chained calls, a percent sign and digit inside an argument could be taken for a
            // place marker.
            out += QStringLiteral("P%1(%2)").arg(u.procedure, a.join(u','));
            break;
        }
        case Unit::Kind::Conditional:
            // The text of a conditional is the SELECT inside its EXISTS, and negate marks NOT
            // EXISTS. Both branches are drawn by recursion, so nested IFs appear as nested braces,
            // and a missing ELSE leaves an empty {} at the end.
            out += QStringLiteral("?%1<%2>{%3}{%4}")
                       .arg(u.negate ? QStringLiteral("!") : QString(), u.text, picture(u.then), picture(u.otherwise));
            break;
        }
    }
    return out;
}

// Converts to std::string so that a failed comparison prints readable text and the expected side
// can be a plain literal.
std::string pic(const QString& tsql, Engine e) { return picture(sql::translate(tsql, e)).toStdString(); }

// One input with the exact text expected from each engine. The strings are UTF-8 literals, as some
// names and texts have accented letters, and spacing counts because they are compared character by
// character.
struct Case {
    const char* in;
    const char* sqlite;
    const char* pg;
};

// Each row is translated twice, once per engine, and a mismatch does not keep the later rows from
// being checked.
void checkTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const QString in = QString::fromUtf8(c.in);
        // All rows fail at the same two source lines, so the trace adds the input text to tell
        // which row it was.
        SCOPED_TRACE(c.in);
        EXPECT_EQ(one(in, kLite).toStdString(), c.sqlite);
        EXPECT_EQ(one(in, kPg).toStdString(), c.pg);
    }
}

} // namespace

// The input has a hint, a TOP, an IF and a CR between two statements. Each of these is rewritten
// or split for the other engines; here the whole batch has to come back as one Statement, equal to
// the input.
TEST(Translate, SqlServerTextPassesUnchanged) {
    const QString text = QStringLiteral("IF EXISTS(select 1 from T with(nolock)) DELETE T\rSELECT TOP 1 * FROM T");
    const auto units = sql::translate(text, Engine::SqlServer);
    // ASSERT and not EXPECT: the next lines read units[0], so the test must stop if there is none.
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].kind, Unit::Kind::Statement);
    EXPECT_EQ(units[0].text, text);
}

TEST(Translate, EngineNames) {
    EXPECT_EQ(sql::engineName(Engine::SQLite), "sqlite");
    EXPECT_EQ(sql::engineName(Engine::PostgreSQL), "postgresql");
    EXPECT_EQ(sql::engineName(Engine::SqlServer), "sqlserver");
    // Surrounding blanks and letter case do not matter when a name is read.
    EXPECT_EQ(sql::engineFromName(QStringLiteral(" PostgreSQL ")), Engine::PostgreSQL);
    EXPECT_EQ(sql::engineFromName(QStringLiteral("sqlserver")), Engine::SqlServer);
    // A null name and an unknown one both give SQLite, so a misspelt engine name raises no error
    // here.
    EXPECT_EQ(sql::engineFromName(QString()), Engine::SQLite);
    EXPECT_EQ(sql::engineFromName(QStringLiteral("oracle")), Engine::SQLite);
}

TEST(Translate, HintsAreDroppedButNeverInsideStringsOrComments) {
    // A hint goes together with the blanks on one side of it: of the two pairs around WITH
    // (NOLOCK) in the second row, one pair stays. A bare (NOLOCK) after a table counts as a hint
    // too. A comment in the middle of a statement is kept, while one at its end is dropped.
    // PostgreSQL names are folded to lower case, but keywords keep their spelling.
    checkTable({
        {"SELECT * FROM T with(nolock)", "SELECT * FROM T", "SELECT * FROM t"},
        {"SELECT * FROM T  WITH (NOLOCK)  WHERE A = 1", "SELECT * FROM T  WHERE A = 1", "SELECT * FROM t  WHERE a = 1"},
        {"SELECT * FROM T with   ( nolock )", "SELECT * FROM T", "SELECT * FROM t"},
        {"SELECT * FROM T (NOLOCK), U WITH (ROWLOCK, UPDLOCK)", "SELECT * FROM T, U", "SELECT * FROM t, u"},
        {"SELECT * FROM T WHERE A = 'x with(nolock) y'", "SELECT * FROM T WHERE A = 'x with(nolock) y'",
         "SELECT * FROM t WHERE a = 'x with(nolock) y'"},
        {"SELECT * FROM T /* with(nolock) */ WHERE A = 1 -- with(nolock)\n",
         "SELECT * FROM T /* with(nolock) */ WHERE A = 1", "SELECT * FROM t /* with(nolock) */ WHERE a = 1"},
    });
}

// HOLDLOCK keeps the rows a SELECT reads until the transaction ends, which
// also waits for a writer that holds them: PostgreSQL's FOR SHARE, at the
// end of that SELECT's own level. SQLite writes one at a time and needs none.
TEST(Translate, HoldlockHoldsTheRowsOfItsOwnSelect) {
    // ROWLOCK in the same list adds nothing; only HOLDLOCK brings FOR SHARE. In the UPDATE row the
    // lock has to come after IN (0, -1) and before the parenthesis that closes the sub-select, so
    // the inner pair must not be taken for its end. Where there is a TOP, FOR SHARE follows the
    // LIMIT.
    checkTable({
        {"SELECT A FROM T c WITH (HOLDLOCK) WHERE c.A = 1", "SELECT A AS \"A\" FROM T c WHERE c.A = 1",
         "SELECT a AS \"A\" FROM t c WHERE c.a = 1 FOR SHARE"},
        {"UPDATE T SET A = 2 WHERE ID = 5 AND EXISTS (SELECT 1 FROM U u WITH (ROWLOCK, HOLDLOCK) WHERE u.ID = T.ID "
         "AND u.B IN (0, -1))",
         "UPDATE T SET A = 2 WHERE ID = 5 AND EXISTS (SELECT 1 FROM U u WHERE u.ID = T.ID AND u.B IN (0, -1))",
         "UPDATE t SET a = 2 WHERE id = 5 AND EXISTS (SELECT 1 FROM u u WHERE u.id = t.id AND u.b IN (0, -1) FOR SHARE)"},
        {"SELECT TOP 1 A FROM T (HOLDLOCK) ORDER BY A", "SELECT A AS \"A\" FROM T ORDER BY A LIMIT 1",
         "SELECT a AS \"A\" FROM t ORDER BY \"A\" NULLS FIRST LIMIT 1 FOR SHARE"},
        // The outer SELECT reads without holding; only the sub-select holds.
        {"SELECT A FROM T WHERE B IN (SELECT B FROM U WITH (HOLDLOCK))",
         "SELECT A AS \"A\" FROM T WHERE B IN (SELECT B FROM U)",
         "SELECT a AS \"A\" FROM t WHERE b IN (SELECT b FROM u FOR SHARE)"},
    });
}

TEST(Translate, TopBecomesLimitAtItsOwnLevel) {
    // LIMIT belongs after ORDER BY, so the count moves from the front of its SELECT to the end of
    // that same level. In the page statement 200 lands inside the NOT IN parenthesis and 100 just
    // before AS Paginacion, while the outer SELECT gets none. TOP 0 must stay as LIMIT 0, since
    // dropping it would return every row. Plain result columns get a quoted alias with their
    // original spelling, as PostgreSQL would otherwise report them in lower case; its ORDER BY
    // then uses that alias.
    checkTable({
        {"select  top 1 * from AUX_ERR  with(nolock) ", "select * from AUX_ERR LIMIT 1", "select * from aux_err LIMIT 1"},
        {"SELECT TOP (5) A FROM T ORDER BY A DESC", "SELECT A AS \"A\" FROM T ORDER BY A DESC LIMIT 5",
         "SELECT a AS \"A\" FROM t ORDER BY \"A\" DESC NULLS LAST LIMIT 5"},
        {"SELECT TOP 0 ID FROM T", "SELECT ID AS \"ID\" FROM T LIMIT 0", "SELECT id AS \"ID\" FROM t LIMIT 0"},
        {"SELECT DISTINCT TOP 2 A FROM T", "SELECT DISTINCT A AS \"A\" FROM T LIMIT 2", "SELECT DISTINCT a AS \"A\" FROM t LIMIT 2"},
        // The grid's page statement: TOP inside sub-selects, ORDER BY inside a derived table.
        {"SELECT  * FROM (SELECT TOP 100 *  FROM Clientes WHERE ID NOT IN (SELECT TOP 200 ID FROM Clientes "
         "WHERE Activo = 1 ORDER BY Codigo) and Activo = 1 ORDER BY Codigo) AS Paginacion  WHERE Activo = 1  ORDER BY Codigo",
         "SELECT  * FROM (SELECT *  FROM Clientes WHERE ID NOT IN (SELECT ID FROM Clientes WHERE Activo = 1 ORDER BY "
         "Codigo LIMIT 200) and Activo = 1 ORDER BY Codigo LIMIT 100) AS Paginacion  WHERE Activo = 1  ORDER BY Codigo",
         "SELECT  * FROM (SELECT *  FROM clientes WHERE id NOT IN (SELECT id FROM clientes WHERE activo = 1 ORDER BY "
         "codigo NULLS FIRST LIMIT 200) and activo = 1 ORDER BY codigo NULLS FIRST LIMIT 100) AS paginacion  WHERE "
         "activo = 1  ORDER BY codigo NULLS FIRST"},
        // TOP 100 PERCENT is every row; the sub-select keeps its own TOP 1.
        {"SELECT     TOP 100 PERCENT IdFamilia, Descripcion, (SELECT     TOP 1 idfamilia FROM v_ta_familias a   Where "
         "a.IdFamilia < b.IdFamilia ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>'' "
         "ORDER BY IdFamilia",
         "SELECT IdFamilia AS \"IdFamilia\", Descripcion AS \"Descripcion\", (SELECT idfamilia FROM v_ta_familias a   Where a.IdFamilia < "
         "b.IdFamilia ORDER BY idfamilia DESC LIMIT 1) AS \"relative\" FROM V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY "
         "IdFamilia",
         "SELECT idfamilia AS \"IdFamilia\", descripcion AS \"Descripcion\", (SELECT idfamilia FROM v_ta_familias a "
         "  Where a.idfamilia < b.idfamilia ORDER BY idfamilia DESC NULLS LAST LIMIT 1) AS \"relative\" FROM "
         "v_ta_familias b Where idfamilia<>'' ORDER BY \"IdFamilia\" NULLS FIRST"},
        // A member of a UNION takes its limit as a sub-select.
        {"SELECT TOP 1 A FROM T UNION SELECT B FROM U", "SELECT * FROM (SELECT A AS \"A\" FROM T LIMIT 1) AS _top1 UNION SELECT B FROM U",
         "SELECT * FROM (SELECT a AS \"A\" FROM t LIMIT 1) AS _top1 UNION SELECT b FROM u"},
        // The output names are the first member's; ORDER BY names them as given.
        {"SELECT A FROM T UNION ALL SELECT B FROM U ORDER BY a", "SELECT A AS \"A\" FROM T UNION ALL SELECT B FROM U ORDER BY a",
         "SELECT a AS \"A\" FROM t UNION ALL SELECT b FROM u ORDER BY \"A\" NULLS FIRST"},
    });
}

TEST(Translate, TopPercentCountsTheRows) {
    // The limit is a sub-select that counts the same rows, with the WHERE but without the ORDER
    // BY, and rounds up. Dividing by 100.0 avoids integer division. With 15 rows x is 1.5: the
    // cast gives 1, the comparison x > 1 adds 1, and the limit is 2. With 20 rows x is 2.0, the
    // comparison adds 0, and the limit is 2 again.
    const QString lite = one(QStringLiteral("SELECT TOP 10 PERCENT A FROM T WHERE B = 1 ORDER BY A"), kLite);
    EXPECT_EQ(lite.toStdString(),
              "SELECT A AS \"A\" FROM T WHERE B = 1 ORDER BY A LIMIT (SELECT CAST(x AS INTEGER) + (x > CAST(x AS INTEGER)) "
              "FROM (SELECT count(*) * 10 / 100.0 AS x FROM (SELECT A AS \"A\" FROM T WHERE B = 1) AS _top_rows) AS _top_count)");
    // PostgreSQL rounds up with ceil, so 15 rows give ceil(1.5), which is 2. NULLS FIRST shows
    // only in the outer ordering, because the counting sub-select has none.
    const QString pg = one(QStringLiteral("SELECT TOP 10 PERCENT A FROM T WHERE B = 1 ORDER BY A"), kPg);
    EXPECT_EQ(pg.toStdString(),
              "SELECT a AS \"A\" FROM t WHERE b = 1 ORDER BY \"A\" NULLS FIRST LIMIT (SELECT CAST(ceil(count(*) * 10 / "
              "100.0) AS bigint) FROM (SELECT a AS \"A\" FROM t WHERE b = 1) AS _top_rows)");
}

TEST(Translate, NamesAndPrefixes) {
    // Database and owner prefixes are dropped, also when the owner is left empty as in base..U,
    // but a table name before a column stays. SQLite keeps a bracketed name as a quoted one.
    // PostgreSQL folds it and quotes it only where needed, as for a blank inside the name or a
    // reserved word such as limit. The doubled ]] stands for a single bracket in the name, and the
    // N before a string goes.
    checkTable({
        {"SELECT [Codigo], [Desc ripción] FROM [base].dbo.[MA_X] m, dbo.T, base..U",
         "SELECT \"Codigo\" AS \"Codigo\", \"Desc ripción\" AS \"Desc ripción\" FROM \"MA_X\" m, T, U",
         "SELECT codigo AS \"Codigo\", \"desc ripción\" AS \"Desc ripción\" FROM ma_x m, t, u"},
        {"SELECT dbo.V_MV_Stock.TC FROM dbo.V_MV_Stock", "SELECT V_MV_Stock.TC AS \"TC\" FROM V_MV_Stock",
         "SELECT v_mv_stock.tc AS \"TC\" FROM v_mv_stock"},
        {"SELECT [a]]b] FROM T", "SELECT \"a]b\" AS \"a]b\" FROM T", "SELECT \"a]b\" AS \"a]b\" FROM t"},
        {"SELECT N'Ñandú', 'it''s' FROM T", "SELECT 'Ñandú', 'it''s' FROM T", "SELECT 'Ñandú', 'it''s' FROM t"},
        {"SELECT x.Nombre as [Nombre Completo], y.Limit FROM T x", "SELECT x.Nombre as \"Nombre Completo\", y.Limit AS \"Limit\" FROM T x",
         "SELECT x.nombre as \"Nombre Completo\", y.\"limit\" AS \"Limit\" FROM t x"},
    });
}

TEST(Translate, StatementForms) {
    // T-SQL allows DELETE and INSERT without FROM and INTO, so the missing word is added. The
    // parentheses around the SELECT of an INSERT are removed. That SELECT gets no quoted aliases,
    // even on PostgreSQL, because its columns are matched to the target by position and not by
    // name.
    checkTable({
        {"DELETE TA_CONFIG_FORM WHERE FORMULARIO = 'F'", "DELETE FROM TA_CONFIG_FORM WHERE FORMULARIO = 'F'",
         "DELETE FROM ta_config_form WHERE formulario = 'F'"},
        {"DELETE FROM T", "DELETE FROM T", "DELETE FROM t"},
        {"INSERT T (A) VALUES (1)", "INSERT INTO T (A) VALUES (1)", "INSERT INTO t (a) VALUES (1)"},
        {"insert into pl_contarios (idinventario, Costo) (SELECT 7, max(Costo) as Costo from dbo.vt_pl_contarios GROUP BY Fecha)",
         "insert into pl_contarios (idinventario, Costo) SELECT 7, max(Costo) as Costo from vt_pl_contarios GROUP BY Fecha",
         "insert into pl_contarios (idinventario, costo) SELECT 7, max(costo) as costo from vt_pl_contarios GROUP BY fecha"},
        {"insert into T(idfamilia,descripcion) values('01','X')", "insert into T(idfamilia,descripcion) values('01','X')",
         "insert into t(idfamilia,descripcion) values('01','X')"},
        {"UPDATE v_mv_ctrol_cpte SET usuario=NULL WHERE TC='INVE'", "UPDATE v_mv_ctrol_cpte SET usuario=NULL WHERE TC='INVE'",
         "UPDATE v_mv_ctrol_cpte SET usuario=NULL WHERE tc='INVE'"},
    });
}

TEST(Translate, FunctionsAndConversions) {
    // Each form keeps a rule of the server. LEN does not count trailing blanks, hence the rtrim
    // inside length. Converting to int cuts the fraction, but PostgreSQL's cast rounds, so trunc
    // comes first: 2.7 gives 2 and not 3. Its two-argument round takes only numeric, hence the
    // extra cast. In SQLite money and decimal become REAL rounded to 4 and to the declared
    // decimals, and varchar(4) becomes a cut with substr. The sqlserver_ functions are built into
    // neither engine, so such text runs only where they have been added.
    checkTable({
        {"select  getDate() as fecha", "select  datetime('now','localtime') as fecha",
         "select  LOCALTIMESTAMP(0) as \"fecha\""},
        {"SELECT ISNULL(A,0), SUBSTRING(B,1,3), CHARINDEX('x',C) FROM T",
         "SELECT COALESCE(A,0), substr(B,1,3), sqlserver_charindex('x',C) FROM T",
         "SELECT COALESCE(a,0), substr(b,1,3), sqlserver_charindex('x',c) FROM t"},
        {"SELECT LEN(LTRIM(RTRIM(C))), LEFT(C,1), RIGHT(C,2), SPACE(3), STR(N,5,1) FROM T",
         "SELECT length(rtrim(LTRIM(RTRIM(C)))), substr(C, 1, 1), sqlserver_right(C,2), sqlserver_space(3), "
         "sqlserver_str(N,5,1) FROM T",
         "SELECT length(rtrim(CAST(LTRIM(RTRIM(c)) AS text))), left(CAST(c AS text), 1), right(CAST(c AS text), 2), "
         "repeat(' ', 3), sqlserver_str(n,5,1) FROM t"},
        {"SELECT convert(money,Stock) AS Stock, convert(decimal(10,2),Conteo1) as Conteo1, round(convert(money,Stock),3) as S FROM T",
         "SELECT round(CAST(Stock AS REAL), 4) AS Stock, round(CAST(Conteo1 AS REAL), 2) as Conteo1, "
         "round(round(CAST(Stock AS REAL), 4),3) as S FROM T",
         "SELECT CAST(stock AS numeric(19,4)) AS \"Stock\", CAST(conteo1 AS numeric(10,2)) as \"Conteo1\", "
         "round(CAST(CAST(stock AS numeric(19,4)) AS numeric), 3) as \"S\" FROM t"},
        {"SELECT CONVERT(NVARCHAR,[Fecha],103) AS [Fecha], CONVERT(int, X), CAST(Y AS varchar(4)) FROM T",
         "SELECT strftime('%d/%m/%Y', \"Fecha\") AS \"Fecha\", CAST(X AS INTEGER), substr(CAST(Y AS TEXT), 1, 4) FROM T",
         "SELECT to_char(fecha, 'DD/MM/YYYY') AS \"Fecha\", CAST(trunc(CAST(x AS numeric)) AS integer), "
         "substr(CAST(y AS text), 1, 4) FROM t"},
        {"SELECT * FROM T WHERE F >= {d '2024-01-31'} AND G < {ts '2024-02-01 10:20:30.000'}",
         "SELECT * FROM T WHERE F >= '2024-01-31 00:00:00' AND G < '2024-02-01 10:20:30'",
         "SELECT * FROM t WHERE f >= TIMESTAMP '2024-01-31 00:00:00' AND g < TIMESTAMP '2024-02-01 10:20:30'"},
    });
}

// + between texts joins them; the type shows from literals and functions,
// and otherwise SQLite decides on the values.
TEST(Translate, PlusOnTexts) {
    // PostgreSQL keeps the + as written, so only the SQLite text changes. The chain is read from
    // the left: in A + B + 'x' neither A nor B shows a type, so they go to sqlserver_add, and the
    // literal then makes the second + a join. A numeric literal keeps the plain +, and so does a
    // product, as in 'x' + A * 2. For LIKE on PostgreSQL, the parentheses keep the joined pattern
    // together as one operand of ~~~.
    checkTable({
        {"SELECT 'A' + B + 'C' FROM T", "SELECT 'A' || B || 'C' FROM T", "SELECT 'A' + b + 'C' FROM t"},
        {"SELECT LTRIM(A) + '-' + RTRIM(B) FROM T", "SELECT LTRIM(A) || '-' || RTRIM(B) FROM T",
         "SELECT LTRIM(a) + '-' + RTRIM(b) FROM t"},
        {"SELECT Conteo1 + Conteo2, A + 1, 2 * A + 1 FROM T",
         "SELECT sqlserver_add(Conteo1, Conteo2), A + 1, 2 * A + 1 FROM T",
         "SELECT conteo1 + conteo2, a + 1, 2 * a + 1 FROM t"},
        {"SELECT 'x' + A * 2 FROM T", "SELECT 'x' + A * 2 FROM T", "SELECT 'x' + a * 2 FROM t"},
        {"SELECT A + B + 'x' FROM T", "SELECT sqlserver_add(A, B) || 'x' FROM T", "SELECT a + b + 'x' FROM t"},
        {"SELECT * FROM T WHERE A LIKE '%' + B + '%'", "SELECT * FROM T WHERE A LIKE '%' || B || '%'",
         "SELECT * FROM t WHERE a ~~~ ('%' + b + '%')"},
        {"SELECT CONVERT(NVARCHAR, N) + ' u.' FROM T", "SELECT CAST(N AS TEXT) || ' u.' FROM T",
         "SELECT CAST(n AS text) + ' u.' FROM t"},
        {"SELECT 'a' + (B + 'c') FROM T", "SELECT 'a' || (B || 'c') FROM T", "SELECT 'a' + (b + 'c') FROM t"},
    });
}

// Comparisons of an expression (not a plain column) with a text literal carry
// the server's text comparison; plain columns have it from their declaration.
TEST(Translate, ComparisonsWithTextLiterals) {
    // On PostgreSQL trailing blanks must not count either, so the expression is wrapped in rtrim
    // and the literal loses its own: ' ' becomes '', which a one-blank substr also gives after
    // trimming. Leading blanks matter and stay, as in '  1 '. CHARINDEX compared with 0 gets no
    // collation because the other side is a number.
    checkTable({
        {"SELECT * FROM T WHERE LTRIM(RTRIM(codigo)) ='1'", "SELECT * FROM T WHERE LTRIM(RTRIM(codigo)) ='1' COLLATE ci_as",
         "SELECT * FROM t WHERE rtrim(LTRIM(RTRIM(codigo))) ='1' COLLATE ci_as"},
        {"SELECT * FROM T WHERE (SUBSTRING(NroLote, 1, 1) = ' ') ",
         "SELECT * FROM T WHERE (substr(NroLote, 1, 1) = ' ' COLLATE ci_as)",
         "SELECT * FROM t WHERE (rtrim(substr(nrolote, 1, 1)) = '' COLLATE ci_as)"},
        {"SELECT * FROM T WHERE codigo = '  1 ' AND CHARINDEX('e',IDARTIculo,1) = 0",
         "SELECT * FROM T WHERE codigo = '  1 ' AND sqlserver_charindex('e',IDARTIculo,1) = 0",
         "SELECT * FROM t WHERE codigo = '  1 ' AND sqlserver_charindex('e',idarticulo,1) = 0"},
    });
}

TEST(Translate, NullsSortAsTheServerSortsThem) {
    // SQL Server and SQLite treat NULL as the lowest value and PostgreSQL as the highest. Only
    // PostgreSQL therefore needs NULLS FIRST for ascending and NULLS LAST for descending order,
    // inside sub-selects and OVER as well. With A AS X the output name is X, so ORDER BY A still
    // means the column and stays as a.
    checkTable({
        {"SELECT A, B FROM T ORDER BY A, B DESC, 1 ASC", "SELECT A AS \"A\", B AS \"B\" FROM T ORDER BY A, B DESC, 1 ASC",
         "SELECT a AS \"A\", b AS \"B\" FROM t ORDER BY \"A\" NULLS FIRST, \"B\" DESC NULLS LAST, 1 ASC NULLS FIRST"},
        {"SELECT A AS X FROM T Order by A", "SELECT A AS X FROM T Order by A",
         "SELECT a AS \"X\" FROM t Order by a NULLS FIRST"},
        {"SELECT A FROM T WHERE B IN (SELECT TOP 3 B FROM U ORDER BY C) ORDER BY ROW_NUMBER() OVER (ORDER BY D DESC)",
         "SELECT A AS \"A\" FROM T WHERE B IN (SELECT B FROM U ORDER BY C LIMIT 3) ORDER BY ROW_NUMBER() OVER (ORDER BY D DESC)",
         "SELECT a AS \"A\" FROM t WHERE b IN (SELECT b FROM u ORDER BY c NULLS FIRST LIMIT 3) ORDER BY row_number() OVER "
         "(ORDER BY d DESC NULLS LAST) NULLS FIRST"},
    });
    // Columns that are never NULL keep the plain ordering (and their index).
    sql::setNotNullColumns({QStringLiteral("id")});
    // Names match without regard to case or a table prefix: id covers both Id and t.ID. A is not
    // in the list and keeps its NULLS LAST.
    EXPECT_EQ(one(QStringLiteral("SELECT A FROM T ORDER BY Id, A DESC, t.ID DESC"), kPg).toStdString(),
              "SELECT a AS \"A\" FROM t ORDER BY id, \"A\" DESC NULLS LAST, t.id DESC");
    // The list is shared by later translate calls, so it is emptied here; otherwise other tests
    // that order by such a column would lose their NULLS part. The check above is an EXPECT, so
    // this line is reached even when it fails.
    sql::setNotNullColumns({});
}

TEST(Translate, BatchesSplitWhereAStatementEnds) {
    // The script runner's batch: CR line breaks, blank lines.
    EXPECT_EQ(pic(QStringLiteral("BEGIN TRANSACTION \r\r\rINSERT INTO T VALUES (1)\rUPDATE T SET A = 2\r"), kLite),
              "BS<INSERT INTO T VALUES (1)>S<UPDATE T SET A = 2>");
    // A line break inside a statement does not split it.
    EXPECT_EQ(pic(QStringLiteral("INSERT INTO T (A)\r\nSELECT B\r\nFROM U\r\nWHERE C = 1\r\nSELECT 2"), kLite),
              "S<INSERT INTO T (A)\r\nSELECT B\r\nFROM U\r\nWHERE C = 1>S<SELECT 2>");
    // A statement word starts a new statement only where the current one cannot continue. SET on
    // its own line still belongs to the UPDATE, and a SELECT after UNION to the first SELECT,
    // while DELETE on a new line splits. A semicolon splits as well, and is not part of either
    // text.
    EXPECT_EQ(pic(QStringLiteral("UPDATE T\nSET A = 1\nDELETE T\nWHERE A = 2;SELECT A FROM T\nUNION\nSELECT B FROM U"), kLite),
              "S<UPDATE T\nSET A = 1>S<DELETE FROM T\nWHERE A = 2>S<SELECT A AS \"A\" FROM T\nUNION\nSELECT B FROM U>");
    // Transaction words become units of their own kind, with or without TRAN or TRANSACTION after
    // them, so they do not appear as statement text.
    EXPECT_EQ(pic(QStringLiteral("COMMIT TRANSACTION"), kLite), "C");
    EXPECT_EQ(pic(QStringLiteral("ROLLBACK TRAN"), kLite), "R");
    // No line break or semicolon is needed between them: BEGIN TRANSACTION ROLLBACK on one line
    // gives two units.
    EXPECT_EQ(pic(QStringLiteral("BEGIN TRAN\nCOMMIT\nBEGIN TRANSACTION ROLLBACK"), kPg), "BCBR");
    // SET NOCOUNT ON gives no unit at all, and neither do the empty statements between semicolons.
    EXPECT_EQ(pic(QStringLiteral("SET NOCOUNT ON\r\nSELECT 1;;  "), kLite), "S<SELECT 1>");
    // The semicolon, line break and SELECT inside the string do not split it, and the semicolon in
    // the closing comment goes away with that comment.
    EXPECT_EQ(pic(QStringLiteral("SELECT 'a;\nSELECT b' AS X -- c;\n"), kLite), "S<SELECT 'a;\nSELECT b' AS X>");
}

TEST(Translate, ConditionalsAndBlocks) {
    // The condition is kept as a plain query without quoted aliases, and NOT is held in the negate
    // flag instead of the text. A line break between the condition and its statement does not end
    // the IF.
    EXPECT_EQ(pic(QStringLiteral("if not exists(select idrubro from v_ta_rubros where idrubro = 'R1') \r\n insert into "
                                 "v_ta_rubros (idrubro, descripcion) values ('R1','X')"),
                  kLite),
              "?!<select idrubro from v_ta_rubros where idrubro = 'R1'>{S<insert into v_ta_rubros (idrubro, descripcion) "
              "values ('R1','X')>}{}");
    // The condition is translated like any other query: the hint goes and the names are folded for
    // PostgreSQL.
    EXPECT_EQ(pic(QStringLiteral("if exists(select * from c_mv_cpte  with(nolock)  where TC='FC' and fecharecepcion is "
                                 "null)  UPDATE c_mv_cpte set FechaRecepcion='2024-01-31' where TC='FC'"),
                  kPg),
              "?<select * from c_mv_cpte  where tc='FC' and fecharecepcion is null>{S<UPDATE c_mv_cpte set "
              "fecharecepcion='2024-01-31' where tc='FC'>}{}");
    // The ELSE and END of a CASE must not be taken for those of the IF, neither in the condition
    // nor in the UPDATE. A BEGIN without TRAN opens a block and gives no B unit; its two
    // statements go into the else branch. SELECT 9 follows the END, so it is a unit of its own and
    // runs whichever branch is taken.
    EXPECT_EQ(pic(QStringLiteral("IF EXISTS (SELECT 1 FROM T WHERE A = CASE WHEN B = 1 THEN 1 ELSE 2 END)\n"
                                 "  UPDATE T SET A = CASE WHEN A = 1 THEN 0 ELSE 1 END\nELSE\n  BEGIN\n"
                                 "    INSERT INTO T (A) VALUES (1)\n    DELETE U\n  END\nSELECT 9"),
                  kLite),
              "?<SELECT 1 FROM T WHERE A = CASE WHEN B = 1 THEN 1 ELSE 2 END>{S<UPDATE T SET A = CASE WHEN A = 1 THEN 0 "
              "ELSE 1 END>}{S<INSERT INTO T (A) VALUES (1)>S<DELETE FROM U>}S<SELECT 9>");
    // The ELSE belongs to the nearest IF.
    EXPECT_EQ(pic(QStringLiteral("IF EXISTS(SELECT 1 FROM A) IF NOT EXISTS(SELECT 1 FROM B) DELETE C ELSE DELETE D"), kLite),
              "?<SELECT 1 FROM A>{?!<SELECT 1 FROM B>{S<DELETE FROM C>}{S<DELETE FROM D>}}{}");
}

TEST(Translate, ProcedureCalls) {
    // Unquoted whole numbers arrive as qlonglong. Quoted values stay text even when they look like
    // numbers or dates, with their leading blanks, and '' is an empty string and not NULL.
    EXPECT_EQ(pic(QStringLiteral("EXEC ABM_InventariosCab  'V', 12,'20240131','   1','obs',1,''"), kLite),
              "PABM_InventariosCab('V',12:qlonglong,'20240131','   1','obs',1:qlonglong,'')");
    // The minus sign becomes part of the value, and a number with a decimal point arrives as
    // double. The procedure name keeps its letter case, although names inside PostgreSQL
    // statements are folded.
    EXPECT_EQ(pic(QStringLiteral("EXEC ABM_Inventarios 'M',7,'A1','UN',-2.5,10,0,1.25"), kPg),
              "PABM_Inventarios('M',7:qlonglong,'A1','UN',-2.5:double,10:qlonglong,0:qlonglong,1.25:double)");
    // The owner, the brackets and the @ of the parameter names are removed. NULL becomes an
    // invalid QVariant, which differs from the empty string above.
    EXPECT_EQ(pic(QStringLiteral("EXECUTE dbo.[sp1_getCfg] @Clave = N'X', @Valor = NULL"), kLite),
              "Psp1_getCfg(Clave='X',Valor=NULL)");
    // The argument list ends where the next EXEC begins, with a lone CR between them.
    EXPECT_EQ(pic(QStringLiteral("EXEC ABM_Inventarios_Delete 15\rEXEC ABM_Inventarios_Delete 16"), kLite),
              "PABM_Inventarios_Delete(15:qlonglong)PABM_Inventarios_Delete(16:qlonglong)");
}

TEST(Translate, TokensKeepStringsNamesAndCommentsWhole) {
    checkTable({
        {"SELECT 'a -- b', 'c /* d */', 'e''f' FROM T -- x\n", "SELECT 'a -- b', 'c /* d */', 'e''f' FROM T",
         "SELECT 'a -- b', 'c /* d */', 'e''f' FROM t"},
        {"SELECT [Select], \"From\" FROM [Order] /* a /* nested */ comment */ WHERE [a]]b] = N'it''s'",
         "SELECT \"Select\" AS \"Select\", \"From\" AS \"From\" FROM \"Order\"   WHERE \"a]b\" = 'it''s'",
         "SELECT \"select\" AS \"Select\", \"from\" AS \"From\" FROM \"order\" /* a /* nested */ comment */ WHERE "
         "\"a]b\" = 'it''s'"},
        {"SELECT a FROM T WHERE b = 1 -- TOP 5 with(nolock)\nAND c = 2", "SELECT a AS \"a\" FROM T WHERE b = 1 -- TOP 5 with(nolock)\nAND c = 2",
         "SELECT a AS \"a\" FROM t WHERE b = 1 -- TOP 5 with(nolock)\nAND c = 2"},
        {"select x.[Año], Año FROM T x", "select x.\"Año\" AS \"Año\", Año AS \"Año\" FROM T x", "select x.\"año\" AS \"Año\", \"año\" AS \"Año\" FROM t x"},
    });
    // A statement word inside a string, a name or a comment does not split the batch.
    EXPECT_EQ(pic(QStringLiteral("UPDATE T SET A = 'x\nSELECT 1'\n/* DELETE T */ -- INSERT\nSELECT [Update] FROM T"), kLite),
              "S<UPDATE T SET A = 'x\nSELECT 1'>S<SELECT \"Update\" AS \"Update\" FROM T>");
}

TEST(Translate, DatesForDateColumnsReachTheEngineInIsoForm) {
    // Only literals that meet one of these columns are rewritten; their names match in any letter
    // case. The column may stand before the literal, after it, or before a BETWEEN with two of
    // them. In an INSERT the position in the column list decides, so the value for FechaHora
    // changes while the same kind of text under Descripcion stays. Day comes before month:
    // '1/2/2024' is the first of February.
    sql::setDateColumns({QStringLiteral("Fecha"), QStringLiteral("FECHAHORA")});
    checkTable({
        {"UPDATE PL_CONTARIOSCAB SET FECHA ='31/01/2024' WHERE IDINVENTARIO=2 AND Obs = '31/01/2024'",
         "UPDATE PL_CONTARIOSCAB SET FECHA ='2024-01-31 00:00:00' WHERE IDINVENTARIO=2 AND Obs = '31/01/2024'",
         "UPDATE pl_contarioscab SET fecha ='2024-01-31 00:00:00' WHERE idinventario=2 AND obs = '31/01/2024'"},
        {"INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion) values('05/02/24 14:30','A','01/01/2024')",
         "INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion) values('2024-02-05 14:30:00','A','01/01/2024')",
         "INSERT INTO v_mv_faltantes (fechahora,idarticulo,descripcion) values('2024-02-05 14:30:00','A','01/01/2024')"},
        {"SELECT 1 FROM T WHERE t.fecha BETWEEN '1/2/2024' AND '29/2/2024 23:59:59' AND '20240301' > Fecha",
         "SELECT 1 FROM T WHERE t.fecha BETWEEN '2024-02-01 00:00:00' AND '2024-02-29 23:59:59' AND '2024-03-01 00:00:00' > Fecha",
         "SELECT 1 FROM t WHERE t.fecha BETWEEN '2024-02-01 00:00:00' AND '2024-02-29 23:59:59' AND '2024-03-01 00:00:00' > fecha"},
        // What is no date is left for the engine to refuse, as the server would.
        {"UPDATE T SET Fecha = '31/02/2024'", "UPDATE T SET Fecha = '31/02/2024'", "UPDATE t SET fecha = '31/02/2024'"},
    });
    // Adding days is not what + does on either engine: refused rather than wrong.
    for (const char* t : {"SELECT * FROM T WHERE Fecha + 1 > GETDATE()", "SELECT GETDATE() - 30"})
        EXPECT_THROW(sql::translate(QString::fromUtf8(t), kLite), sql::TranslationError) << t;
    // Empties the shared list for the tests that follow. The next line then shows that without a
    // declared date column the same kind of literal passes unchanged.
    sql::setDateColumns({});
    EXPECT_EQ(one(QStringLiteral("UPDATE T SET Fecha = '31/01/2024'"), kLite), QStringLiteral("UPDATE T SET Fecha = '31/01/2024'"));
}

TEST(Translate, ServerDatesInIsoForm) {
    // A null iso marks text that must be refused. Two-digit years turn at 50: 49 gives 2049 and 50
    // gives 1950. An empty text is the server's zero date and not an error, while a time alone is
    // refused. Fractions of a second are cut, and PM adds twelve hours, so 03:04 PM gives 15:04.
    const struct {
        const char* in;
        const char* iso;
    } cases[] = {
        {"31/01/2024", "2024-01-31 00:00:00"},     {"5/2/24 14:30", "2024-02-05 14:30:00"},
        {"05/02/49", "2049-02-05 00:00:00"},       {"05/02/50", "1950-02-05 00:00:00"},
        {"31-01-2024 10:20:30", "2024-01-31 10:20:30"}, {"2024-01-31", "2024-01-31 00:00:00"},
        {"2024-01-31T10:20:30.123", "2024-01-31 10:20:30"}, {"20240131", "2024-01-31 00:00:00"},
        {"01/02/2024 03:04 PM", "2024-02-01 15:04:00"}, {"", "1900-01-01 00:00:00"},
        {"31/02/2024", nullptr},                   {"2024/13/01", nullptr},
        {"abc", nullptr},                          {"12:00", nullptr},
    };
    for (const auto& c : cases) {
        const QString iso = sql::isoDateTime(QString::fromUtf8(c.in));
        // Refusal is a null QString, and isNull is stricter than isEmpty: an empty but non-null
        // result would fail here.
        if (c.iso)
            EXPECT_EQ(iso.toStdString(), c.iso) << c.in;
        else
            EXPECT_TRUE(iso.isNull()) << c.in << " gave " << iso.toStdString();
    }
}

TEST(Translate, AddedColumnsTakeTheEnginesTypes) {
    // SQLite does not enforce a declared length, and bpchar without one has no limit, so
    // varchar(50) carries a CHECK with its length on both engines. The ci_as collation on the
    // column is what lets plain columns be compared without a COLLATE in each query. NULL, DEFAULT
    // and the constraint name follow the type as written.
    checkTable({
        {"ALTER TABLE dbo.MA_ARTICULOS ADD PESO numeric(18,4) Not Null  CONSTRAINT DF_MA_ARTICULOS_PESO DEFAULT (0)",
         "ALTER TABLE MA_ARTICULOS ADD COLUMN PESO numeric(18,4) Not Null  CONSTRAINT DF_MA_ARTICULOS_PESO DEFAULT (0)",
         "ALTER TABLE ma_articulos ADD peso numeric(18,4) Not Null  CONSTRAINT df_ma_articulos_peso DEFAULT (0)"},
        {"ALTER TABLE dbo.MA_ARTICULOS ADD OBS varchar(50) Null ",
         "ALTER TABLE MA_ARTICULOS ADD COLUMN OBS TEXT COLLATE ci_as CHECK (sqlserver_fits(OBS, 50)) Null",
         "ALTER TABLE ma_articulos ADD obs bpchar COLLATE ci_as CHECK (sqlserver_fits(obs, 50)) Null"},
        {"ALTER TABLE T ADD F datetime NULL", "ALTER TABLE T ADD COLUMN F DATETIME NULL", "ALTER TABLE t ADD f timestamp NULL"},
        {"ALTER TABLE T ADD M money", "ALTER TABLE T ADD COLUMN M MONEY", "ALTER TABLE t ADD m numeric(19,4)"},
    });
}

TEST(Translate, UntranslatableConstructsAreRefusedWhole) {
    const char* bad[] = {
        "SELECT @x",
        "DECLARE @x int",
        "IF @x = 1 SELECT 1",
        "SELECT * INTO #t FROM T",
        "SELECT TOP (@n) * FROM T",
        "SELECT DATEADD(d, 1, F) FROM T",
        "UPDATE T SET A = 1 FROM T INNER JOIN U ON T.ID = U.ID",
        "SELECT 'open",
        "SELECT [open",
        "SELECT (1",
        "SELECT CONVERT(decimal(14\u00e22),[Importe]) AS [Importe] FROM T",
        "EXEC P @x OUTPUT",
        "SELECT * FROM T WHERE F = {d '31/01/2024'}",
        "SELECT {fn UCASE(A)} FROM T",
        "ALTER TABLE T ADD A int, B int",
        "WHILE 1 = 1 SELECT 1",
        "SET DATEFORMAT dmy",
        "IF EXISTS (SELECT 1 FROM T) ELSE DELETE T",
    };
    for (const char* b : bad) {
        const QString text = QString::fromUtf8(b);
        for (Engine e : {kLite, kPg}) {
            SCOPED_TRACE(b);
            // A try block and not EXPECT_THROW, because the number and text of the error are
            // checked too.
            try {
                sql::translate(text, e);
                // Reached only when translate returns, which means that some text came out for a
                // construct that should have been refused.
                ADD_FAILURE() << "translated";
            } catch (const sql::TranslationError& err) {
                // Every refusal carries the same number, whatever the construct or the engine.
                EXPECT_EQ(err.number(), 102);
                // Only the start of the message is fixed, including the engine's display name,
                // which is spelt differently from engineName. What follows the colon is left open,
                // and the stream prints the whole message on failure.
                EXPECT_TRUE(err.description().startsWith(QStringLiteral("Construcción SQL no soportada en %1: ")
                                                             .arg(e == kLite ? "SQLite" : "PostgreSQL")))
                    << err.description().toStdString();
            }
        }
    }
}
