/*
 * Checks the SQL text builders by comparing what they return, character for character, with the
 * expected statements. Most of them work on a shared list of column and value pairs, gCamposSQL:
 * the AgregaCampo functions put pairs in, and ArmaSentenciaSQL or ArmaListaValues turns them into
 * text and normally clears them. That list outlives a test, so a test that uses it starts with the
 * restart flag or a ReDim and does not rely on what ran before. Formatting by column type, list
 * conditions and the Oracle rewriting take their input as arguments. One test opens a SQLite
 * database in a temporary folder to read real column types.
 */
#include "db/builder.h"

#include "platform/ado/connection.h"
#include "platform/ado/engine_settings.h"
#include "support/helpers.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace db;

namespace {

// Builds a single statement from the pairs now in the list. The script starts as one empty element
// and must end with three: that one, the statement at index 1 and a new empty one. The condition
// comes by reference because the builder may rewrite it, and callers check the result.
QString sentenciaUnica(const QString& tabla, bool esUpdate, QString& condicion) {
    QStringList script{QString()};
    ArmaSentenciaSQL(gCamposSQL, script, tabla, esUpdate, condicion);
    EXPECT_EQ(script.size(), 3);
    return script.value(1);
}

// Runs a callable and gives the number of the error it raised, so that a failure can be compared
// like any other value.
constexpr auto numeroDeError = &testsupport::errorOf;

} // namespace

// Two builds on one script show its growth: a build appends the statement and an empty element, so
// the size goes from 1 to 3 to 5 and statements stay at the odd indexes.
TEST(StatementBuilder, InsertAndUpdateTextsAndTheScriptLayout) {
    // The restart flag drops pairs left by an earlier test; the pair after it passes false to be
    // added behind.
    AgregaCampoSQL(QStringLiteral("Maquina"), QStringLiteral("PC1"), QStringLiteral("'"), true);
    AgregaCampoSQL(QStringLiteral("Usuario"), QStringLiteral("ANA"), QStringLiteral("'"), false);
    QStringList script{QString()};
    ArmaSentenciaSQL(gCamposSQL, script, QStringLiteral("Control_Acceso"), false);
    // The pairs were reset to one empty element.
    ASSERT_EQ(gCamposSQL.UBound(), 0);
    EXPECT_EQ(gCamposSQL[0], CampoValor{});

    // The flag is needed again here: the build left one empty element, and a pair added without it
    // would go after that element.
    AgregaCampoSQL(QStringLiteral("Descripcion"), QStringLiteral("X"), QStringLiteral("'"), true);
    // The mark "@" writes the value bare, while the apostrophe wraps it, hence Cantidad = 2 beside
    // Descripcion = 'X'.
    AgregaCampoSQL(QStringLiteral("Cantidad"), QStringLiteral("2"), QStringLiteral("@"), false);
    QString condicion = QStringLiteral("IdArticulo = 'A1'");
    ArmaSentenciaSQL(gCamposSQL, script, QStringLiteral("MA_ARTICULOS"), true, condicion);

    EXPECT_EQ(script, QStringList({QString(), QStringLiteral("INSERT INTO Control_Acceso (Maquina,Usuario) VALUES ('PC1','ANA')"),
                                   QString(), QStringLiteral("UPDATE MA_ARTICULOS SET Descripcion = 'X',Cantidad = 2  WHERE IdArticulo = 'A1'"),
                                   QString()}));
    // The builder puts " WHERE " into the caller's own variable. Its leading blank follows the one
    // that ends the SET list, which is why the statement has two blanks before WHERE.
    EXPECT_EQ(condicion, QStringLiteral(" WHERE IdArticulo = 'A1'"));
}

TEST(StatementBuilder, PairsKeptOrContinuedAfterAStatement) {
    AgregaCampoSQL(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("@"), true);
    QStringList script{QString()};
    QString sinCondicion;
    // The last argument keeps the pairs after the build, so A is still at index 0. The later build
    // without it clears them to one empty element.
    ArmaSentenciaSQL(gCamposSQL, script, QStringLiteral("T"), false, sinCondicion, true);
    EXPECT_EQ(gCamposSQL.UBound(), 0);
    EXPECT_EQ(gCamposSQL[0].Campo, QStringLiteral("A"));   // kept for the caller

    // A first pair without the restart flag after a build keeps the empty element 0.
    ArmaSentenciaSQL(gCamposSQL, script, QStringLiteral("T"), false, sinCondicion);
    AgregaCampoSQL(QStringLiteral("Maquina"), QStringLiteral("PC1"), QStringLiteral("'"), false);
    EXPECT_EQ(sentenciaUnica(QStringLiteral("T"), false, sinCondicion), QStringLiteral("INSERT INTO T (,Maquina) VALUES (,'PC1')"));
}

// The word null, in any of the spellings listed and even inside apostrophes, becomes the SQL null
// under either mark. Apostrophes within a text are doubled, and a decimal comma becomes a point:
// 1234,50 is stored as 1234.5. An empty text stays '' here, whereas valorSegunTipo turns blank
// text into Null.
TEST(StatementBuilder, ValuesQuotedNullsAndApostrophes) {
    struct Caso {
        QString valor, tipo, esperado;
    };
    const Caso casos[] = {
        {QStringLiteral("null"), QStringLiteral("'"), QStringLiteral("Null")},
        {QStringLiteral("Null"), QStringLiteral("@"), QStringLiteral("Null")},
        {QStringLiteral("'NULL'"), QStringLiteral("'"), QStringLiteral("Null")},
        {QStringLiteral("D'Angelo"), QStringLiteral("'"), QStringLiteral("'D''Angelo'")},
        {QStringLiteral("x' OR '1'='1"), QStringLiteral("'"), QStringLiteral("'x'' OR ''1''=''1'")},
        {QStringLiteral("1234,50"), QStringLiteral("@"), QStringLiteral("1234.5")},
        {QString(), QStringLiteral("'"), QStringLiteral("''")},
    };
    for (const Caso& c : casos) {
        // Restarting on every round puts the value at index 0, so no build is needed between
        // cases. The value is already in its SQL form when it enters the list.
        AgregaCampoSQL(QStringLiteral("C"), c.valor, c.tipo, true);
        EXPECT_EQ(gCamposSQL[0].Valor, c.esperado) << c.valor.toStdString();
    }
}

TEST(StatementBuilder, UpdateConditionGetsWhereOnlyWhenItHasNone) {
    AgregaCampoSQL(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("@"), true);
    QString condicion = QStringLiteral("Nota = 'somewhere'");   // "where" inside a value counts
    EXPECT_EQ(sentenciaUnica(QStringLiteral("T"), true, condicion), QStringLiteral("UPDATE T SET A = 1 Nota = 'somewhere'"));

    // The pair is added again because the build inside sentenciaUnica cleared the list.
    AgregaCampoSQL(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("@"), true);
    QString vacia;
    EXPECT_EQ(sentenciaUnica(QStringLiteral("T"), true, vacia), QStringLiteral("UPDATE T SET A = 1  WHERE "));
    EXPECT_EQ(vacia, QStringLiteral(" WHERE "));
}

// ArmaListaValues appends to the text it is given and takes the values as they stand, so 'FAC '
// must already carry its apostrophes. With true as last argument the list ends unassigned, not
// with one empty element as after ArmaSentenciaSQL, and the error checks below depend on that
// difference.
TEST(StatementBuilder, ValuesListEmptiesThePairsCompletely) {
    // ReDim takes the upper bound, not the size: 1 gives the two elements filled below.
    gCamposSQL.ReDim(1);
    gCamposSQL[0] = {QStringLiteral("TC"), QStringLiteral("'FAC '")};
    gCamposSQL[1] = {QStringLiteral("IdComplemento"), QStringLiteral("0")};
    QString texto = QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES ");
    ArmaListaValues(texto, gCamposSQL, true);
    EXPECT_EQ(texto, QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES (TC,IdComplemento) VALUES ('FAC ',0)"));
    EXPECT_FALSE(gCamposSQL.asignado());

    // An emptied list takes no pair without the restart flag and builds nothing.
    EXPECT_EQ(numeroDeError([] { AgregaCampoSQL(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("@"), false); }),
              core::err::SubscriptOutOfRange);
    QStringList script{QString()};
    EXPECT_EQ(numeroDeError([&] { ArmaSentenciaSQL(gCamposSQL, script, QStringLiteral("T"), false); }),
              core::err::SubscriptOutOfRange);
    // The error comes before the script is touched, so a failed build leaves its single element
    // alone.
    EXPECT_EQ(script.size(), 1);
}

// The column's type number chooses the form of the value, and for text the size matters too: in a
// column of 4, "7" is right-aligned to '   7', while in one of 50 the outer blanks are cut. Yes/no
// values become '1' or '0', with empty read as no. A day that does not exist, such as 31/02/2020,
// gives Null and does not roll over into March.
TEST(StatementBuilder, ValueByColumnType) {
    struct Caso {
        int tipoAdo;
        long tamano;
        QString valor;
        QString esperado;
    };
    const Caso casos[] = {
        {200, 50, QStringLiteral("  "), QStringLiteral("Null")},          // blank text: the SQL null
        {129, 4, QStringLiteral("7"), QStringLiteral("'   7'")},          // short text: the code's stored form
        {202, 50, QStringLiteral("  Tornillo  "), QStringLiteral("'Tornillo'")},
        {200, 50, QStringLiteral("D'Angelo"), QStringLiteral("'D''Angelo'")},
        {3, 4, QStringLiteral("12"), QStringLiteral("12")},
        {6, 8, QStringLiteral("12,5"), QStringLiteral("12.5")},
        {11, 2, QStringLiteral("S"), QStringLiteral("'1'")},
        {11, 2, QString(), QStringLiteral("'0'")},
        {11, 2, QStringLiteral("no"), QStringLiteral("'0'")},
        {135, 16, QStringLiteral("31/02/2020"), QStringLiteral("Null")},
        {135, 16, QStringLiteral("15/02/2020"), QStringLiteral("{d '2020-02-15'}")},   // never the user's format
        {135, 16, QStringLiteral("15/02/2020 10:30"), QStringLiteral("{ts '2020-02-15 10:30:00'}")},
        {72, 16, QStringLiteral("{abc}"), QStringLiteral("'{abc}'")},   // any other type: as given, quoted
    };
    for (const Caso& c : casos)
        EXPECT_EQ(valorSegunTipo(c.tipoAdo, c.tamano, c.valor), c.esperado) << c.tipoAdo << " " << c.valor.toStdString();
}

// Here the caller gives no mark: the type and size of each value come from the recordset's column
// of that name. The table stays empty while the pairs are made, as the column definitions are
// enough.
TEST(StatementBuilder, PairsByTheColumnsOfARecordset) {
    QTemporaryDir dir;
    // The settings go in before the database is created, since they name the folder for its file.
    // The temporary folder is declared first and therefore removed last, after the recordset and
    // connection are destroyed.
    ado::EngineSettings s;
    s.dataFolder = dir.path();
    ado::setEngineSettings(s);
    ado::createSqliteDatabase(QStringLiteral("builder"));
    ado::Connection cn;
    cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =builder;UId=builder;Pwd=builder;"));
    {
        QSqlDatabase db = cn.database();
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (codigo varchar(4), nombre varchar(50), cantidad int, "
                                          "activo bit, alta datetime)"));
    }
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM t"), cn);

    QString campo = QStringLiteral("[codigo]");
    AgregaCampoSegunTipo(rs, campo, QStringLiteral("7"), true);
    EXPECT_EQ(campo, QStringLiteral("codigo"));   // brackets gone in the caller's variable
    // The empty name and the impossible date both reach the statement as Null, and "S" as '1'.
    for (const auto& [c, v] : {std::pair{"nombre", ""}, {"cantidad", "3"}, {"activo", "S"}, {"alta", "31/02/2020"}}) {
        QString nombre = QString::fromLatin1(c);
        AgregaCampoSegunTipo(rs, nombre, QString::fromLatin1(v), false);
    }
    QStringList script{QString()};
    ArmaSentenciaSQL(gCamposSQL, script, QStringLiteral("t"), false);
    EXPECT_EQ(script[1], QStringLiteral("INSERT INTO t (codigo,nombre,cantidad,activo,alta) VALUES ('   7',Null,3,'1',Null)"));
    // The statement also runs against the real table, beyond the comparison of its text.
    cn.Execute(script[1]);

    // A column the recordset lacks raises an error, as there is no type to format its value by.
    QString ausente = QStringLiteral("no_existe");
    EXPECT_EQ(numeroDeError([&] { AgregaCampoSegunTipo(rs, ausente, QStringLiteral("1"), true); }), 3265);
    rs.Close();
    cn.Close();
}

// Each value becomes column, operator and quoted value, joined by the given connector. The column
// text is used untouched, so the blanks around idarticulo survive in the result.
TEST(StatementBuilder, ConditionFromAListOfValues) {
    const QString c = QStringLiteral("c"), igual = QStringLiteral("="), o = QStringLiteral(" OR "), q = QStringLiteral("'");
    EXPECT_EQ(ArmaCondicionLista(QStringLiteral(" idarticulo "), igual, {QStringLiteral("A"), QStringLiteral("B")}, o, q),
              QStringLiteral(" idarticulo ='A' OR  idarticulo ='B'"));
    EXPECT_EQ(ArmaCondicionLista(c, igual, {QStringLiteral("A")}, o, q), QStringLiteral("c='A'"));
    // The true flag adds the null test, and the last argument skips blank values: " " gives no c='
    // ' term, and "c is null" takes its place.
    EXPECT_EQ(ArmaCondicionLista(c, igual, {QStringLiteral("A"), QStringLiteral(" ")}, o, q, vb::Value(true), true),
              QStringLiteral("c='A' OR c is null "));
    // Blanks kept without the skip flag; a missing or null flag adds no null test.
    EXPECT_EQ(ArmaCondicionLista(c, igual, {QStringLiteral("A"), QString()}, o, q, vb::Value::null()),
              QStringLiteral("c='A' OR c=''"));
    // An empty list gives a condition that holds for every row, even with the null flag set, so
    // the caller can place it after WHERE unchanged.
    EXPECT_EQ(ArmaCondicionLista(c, igual, {}, o, q, vb::Value(true)), QStringLiteral("1=1"));
    EXPECT_EQ(ArmaCondicionLista(c, igual, {QStringLiteral("A")}, o, q, vb::Value(QStringLiteral("quizas"))),
              QStringLiteral("1=1"));
}

TEST(StatementBuilder, ListValuesCannotLeaveTheirQuotes) {
    const QString c = QStringLiteral("c"), igual = QStringLiteral("="), o = QStringLiteral(" OR ");
    EXPECT_EQ(ArmaCondicionLista(c, igual, {QStringLiteral("O'Brien"), QStringLiteral("x' OR '1'='1")}, o,
                                 QStringLiteral("'")),
              QStringLiteral("c='O''Brien' OR c='x'' OR ''1''=''1'"));
    // Whatever quote the caller names is the one doubled.
    EXPECT_EQ(ArmaCondicionLista(c, igual, {QStringLiteral("a\"b")}, o, QStringLiteral("\"")),
              QStringLiteral("c=\"a\"\"b\""));
    // With no quote character the value goes in bare, as a number needs.
    EXPECT_EQ(ArmaCondicionLista(c, igual, {QStringLiteral("7")}, o, QString()), QStringLiteral("c=7"));
}

// For an Oracle connection TOP n is taken out and becomes a ROWNUM limit at the end of the
// statement; for others the text returns unchanged.
TEST(StatementBuilder, OracleAdaptation) {
    const QString oracle = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=x;");
    const QString sqlServer = QStringLiteral("PROVIDER=SQLOLEDB;Server=s;");
    EXPECT_EQ(AdaptaSQLPlataforma(QStringLiteral("SELECT TOP 1 * FROM T"), sqlServer), QStringLiteral("SELECT TOP 1 * FROM T"));
    // A name holding "oracle" does not make the connection an Oracle one.
    const QString nombrada = QStringLiteral("PROVIDER=SQLOLEDB;Server=oracle-srv;Database =ventas_oracle;UId=oracle;");
    EXPECT_EQ(AdaptaSQLPlataforma(QStringLiteral("SELECT TOP 1 * FROM T"), nombrada), QStringLiteral("SELECT TOP 1 * FROM T"));
    // A lone function name can be adapted too: len has another name in Oracle, LTRIM has the same
    // one.
    EXPECT_EQ(AdaptaSQLPlataforma(QStringLiteral("len"), oracle), QStringLiteral("LENGTH"));
    EXPECT_EQ(AdaptaSQLPlataforma(QStringLiteral("LTRIM"), oracle), QStringLiteral("LTRIM"));
    EXPECT_EQ(AdaptaSQLPlataforma(QStringLiteral("SELECT TOP 1 * FROM T"), oracle),
              QStringLiteral("SELECT  *  FROM T WHERE ROWNUM <=  1 "));
    // A statement with its own WHERE takes the limit with AND, so the text stays valid.
    EXPECT_EQ(AdaptaSQLPlataforma(QStringLiteral("SELECT TOP 3 * FROM T WHERE A = 1"), oracle),
              QStringLiteral("SELECT  *  FROM T WHERE A = 1 AND ROWNUM <=  3 "));
    // A WHERE inside a literal or a sub-select is not the statement's own.
    EXPECT_EQ(AdaptaSQLPlataforma(QStringLiteral("SELECT TOP 2 * FROM (SELECT * FROM T WHERE B = 'where') X"), oracle),
              QStringLiteral("SELECT  *  FROM (SELECT * FROM T WHERE B = 'where') X WHERE ROWNUM <=  2 "));
    EXPECT_EQ(AdaptaSQLPlataforma(QStringLiteral("SELECT A FROM T"), oracle), QStringLiteral("SELECT A FROM T"));
    // TOP before a named column raises an error; the statements converted above all select *.
    EXPECT_EQ(numeroDeError([&] { AdaptaSQLPlataforma(QStringLiteral("SELECT TOP 5 A FROM T"), oracle); }),
              core::err::InvalidProcedureCall);
}
