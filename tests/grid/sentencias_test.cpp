// The grid's statements as whole texts: page, WHERE part, ORDER BY, count
// and search clauses, with the blanks the system writes.
#include "grid/campos.h"
#include "support/helpers.h"
#include "grid/sentencias.h"

#include <QDate>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace grid;

namespace {

// Each run of blanks shown as one, ends trimmed.
QString colapsa(const QString& t) {
    // Works on a copy, since replace edits the string in place. The pattern matches spaces alone,
    // so tabs or line breaks would still show as differences.
    return QString(t).replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" ")).trimmed();
}

PaginaSql clientes(qint64 pagina, bool oracle) {
    PaginaSql p;
    p.sql = QStringLiteral("SELECT * FROM Clientes WHERE Activo = 1 ORDER BY Codigo");
    p.clave = QStringLiteral("ID");
    p.pageSize = 100;
    p.pagina = pagina;
    // The empty filter leaves just the condition the statement itself carries.
    p.sqlWhere = ArmarWhere(p.sql, QString());
    Orden o;
    // Direction 0 asks for the natural order, which ArmarOrden takes from the ORDER BY of the
    // statement in o.sql.
    o.ordenSent = 0;
    o.sql = p.sql;
    p.orderBy = ArmarOrden(o);
    p.oracle = oracle;
    return p;
}

} // namespace

// ArmarWhere adds the filter to the condition already in the statement with AND, or opens its own
// " where " when there is none. With neither a condition nor a filter the result is empty. The
// blanks at the ends matter because the parts are later joined as they stand.
TEST(PaginaSqlTest, WherePartAndNaturalOrderComeFromTheBaseStatement) {
    const PaginaSql p = clientes(3, false);
    EXPECT_EQ(p.sqlWhere, QStringLiteral("WHERE Activo = 1 "));
    EXPECT_EQ(p.orderBy, QStringLiteral(" ORDER BY Codigo"));
    EXPECT_EQ(ArmarWhere(QStringLiteral("SELECT * FROM T "), QStringLiteral("X")), QStringLiteral(" where X"));
    EXPECT_EQ(ArmarWhere(QStringLiteral("SELECT * FROM T "), QString()), QString());
    EXPECT_EQ(ArmarWhere(QStringLiteral("SELECT * FROM T where a=1"), QStringLiteral("X")),
              QStringLiteral("where a=1 AND X"));
}

// Compares the raw text, without colapsa. Page 3 takes the first 100 rows whose key is not among
// the first 200, so the inner and outer selects must share the same condition and the same order,
// key included. The Oracle form limits with ROWNUM instead of TOP and gives the derived table its
// alias without AS.
TEST(PaginaSqlTest, PageStatementsKeepEveryBlank) {
    EXPECT_EQ(ArmarSqlPagina(clientes(3, false)),
              QStringLiteral(" FROM (SELECT TOP 100 *  FROM Clientes WHERE ID NOT IN (SELECT TOP 200 ID FROM Clientes "
                             "WHERE Activo = 1   ORDER BY Codigo, ID )  and Activo = 1   ORDER BY Codigo, ID ) AS Paginacion "));
    EXPECT_EQ(ArmarSqlPagina(clientes(3, true)),
              QStringLiteral(" FROM (SELECT *  FROM Clientes WHERE ROWNUM<=100 AND ID NOT IN (SELECT ID FROM Clientes "
                             "WHERE Activo = 1  AND  ROWNUM<=200  ORDER BY Codigo, ID )  and Activo = 1   ORDER BY Codigo, "
                             "ID )  Paginacion "));
}

// One row per shape of page statement. An empty expected text means that ArmarSqlPagina builds no
// page for that statement, as happens with the join and the group by.
TEST(PaginaSqlTest, PageStatementForms) {
    struct Caso {
        const char* nombre;
        PaginaSql p;
        QString esperado;   // blanks collapsed
    };
    // No key and no order are set, yet the expected text pages by ID. On page 1 the inner select
    // is TOP 0, so NOT IN excludes no row.
    PaginaSql busqueda;
    busqueda.sql = QStringLiteral("SELECT * FROM Articulos ");
    busqueda.pageSize = 50;
    busqueda.pagina = 1;
    busqueda.filtro = QStringLiteral(" CONVERT(NVARCHAR,[Nombre]) LIKE '%ab%'");
    busqueda.sqlWhere = ArmarWhere(busqueda.sql, busqueda.filtro);
    // The filter still stands in the inner select, through sqlWhere. What goes away with find = 1
    // is the condition of the outer one.
    PaginaSql actual = busqueda;   // the search of the current page adds no clause of its own
    actual.find = 1;
    PaginaSql union_;
    union_.sql = QStringLiteral("SELECT a.* FROM A a inner join B b on a.x = b.x ");
    union_.pageSize = 10;
    // A start condition takes the place of the NOT IN subselect, so the page number no longer
    // decides which rows are passed over. The condition gets brackets of its own because it
    // contains an OR, which would otherwise escape the "and Activo = 1" that follows.
    PaginaSql siguiente = clientes(3, false);   // after the last row of page 2 as it was shown
    siguiente.desde = QStringLiteral("(Codigo > 'B7') OR (Codigo = 'B7' AND ID > 12)");
    PaginaSql grupo;
    grupo.sql = QStringLiteral("SELECT x, count(*) FROM A group by x ");
    grupo.pageSize = 10;
    const Caso casos[] = {
        {"servidor", clientes(3, false),
         QStringLiteral("FROM (SELECT TOP 100 * FROM Clientes WHERE ID NOT IN (SELECT TOP 200 ID FROM Clientes WHERE "
                        "Activo = 1 ORDER BY Codigo, ID ) and Activo = 1 ORDER BY Codigo, ID ) AS Paginacion")},
        {"primera", clientes(1, false),
         QStringLiteral("FROM (SELECT TOP 100 * FROM Clientes WHERE ID NOT IN (SELECT TOP 0 ID FROM Clientes WHERE "
                        "Activo = 1 ORDER BY Codigo, ID ) and Activo = 1 ORDER BY Codigo, ID ) AS Paginacion")},
        {"oracle", clientes(3, true),
         QStringLiteral("FROM (SELECT * FROM Clientes WHERE ROWNUM<=100 AND ID NOT IN (SELECT ID FROM Clientes WHERE "
                        "Activo = 1 AND ROWNUM<=200 ORDER BY Codigo, ID ) and Activo = 1 ORDER BY Codigo, ID ) Paginacion")},
        {"busqueda", busqueda,
         QStringLiteral("FROM (SELECT TOP 50 * FROM Articulos WHERE ID NOT IN (SELECT TOP 0 ID FROM Articulos where "
                        "CONVERT(NVARCHAR,[Nombre]) LIKE '%ab%' Order by ID ) and CONVERT(NVARCHAR,[Nombre]) LIKE '%ab%' "
                        "Order by ID ) AS Paginacion")},
        {"pagina actual", actual,
         QStringLiteral("FROM (SELECT TOP 50 * FROM Articulos WHERE ID NOT IN (SELECT TOP 0 ID FROM Articulos where "
                        "CONVERT(NVARCHAR,[Nombre]) LIKE '%ab%' Order by ID ) Order by ID ) AS Paginacion")},
        {"siguiente", siguiente,
         QStringLiteral("FROM (SELECT TOP 100 * FROM Clientes WHERE ((Codigo > 'B7') OR (Codigo = 'B7' AND ID > 12)) and "
                        "Activo = 1 ORDER BY Codigo, ID ) AS Paginacion")},
        {"join", union_, QString()},
        {"group by", grupo, QString()},
    };
    // Blanks are collapsed in the result alone, so the expected texts must be written with single
    // blanks and trimmed ends.
    for (const Caso& c : casos)
        EXPECT_EQ(colapsa(ArmarSqlPagina(c.p)), c.esperado) << c.nombre;
}

// The field list arrives separated by "|" and is sent with commas. The terms of the total order,
// here Codigo and ID, are added as QvPagina1 and QvPagina2, so each row brings back the values
// that place it in that order.
TEST(PaginaSqlTest, StatementSentJoinsListPageWhereAndOrder) {
    PaginaSql p = clientes(3, false);
    p.sql = QStringLiteral("SELECT * FROM Clientes WHERE Activo = 1 AND Nota <> 'a|b' ORDER BY Codigo");
    // Derived again because clientes() built it from the former statement. Its ORDER BY is the
    // same in both, so orderBy still fits.
    p.sqlWhere = ArmarWhere(p.sql, QString());
    const QString s = sentenciaPagina(QStringLiteral("[Codigo]| [Nombre]"), p);
    EXPECT_EQ(s, QStringLiteral("SELECT  [Codigo], [Nombre], Codigo AS QvPagina1, ID AS QvPagina2 ") +
                     ArmarSqlPagina(p).replace(QLatin1Char('|'), QLatin1Char(',')) +
                     QStringLiteral(" WHERE Activo = 1 AND Nota <> 'a,b'   ORDER BY Codigo, ID "));
    // A statement that is not a SELECT is sent as it is: the field list and the page are ignored,
    // and even the trailing blank stays.
    p.sql = QStringLiteral("exec sp_Lista 1 ");
    EXPECT_EQ(sentenciaPagina(QStringLiteral("[a]"), p), p.sql);
}

// Pages go by the chosen order and then by the key; the next page is told
// by where the last row shown stands in that order.
TEST(PaginaSqlTest, PagesGoByTheOrderThenTheKey) {
    // The key is added at the end unless the order already names it, compared without regard to
    // case or brackets: Id and [ID] both count as ID. Without it, rows equal in the chosen column
    // could change places between two pages and be repeated or lost.
    const std::pair<const char*, const char*> totales[] = {
        {"", " Order by ID "},
        {" Order by [CODIGO] Desc ", " Order by [CODIGO] Desc, ID "},
        {" Order by Id", " Order by Id"},               // the key already ends ties
        {" Order by [ID] Desc , [B] Asc ", " Order by [ID] Desc , [B] Asc "},
        {" ORDER BY convert(money,Conteo1) Asc ", " ORDER BY convert(money,Conteo1) Asc, ID "},
    };
    for (const auto& [orderBy, total] : totales)
        EXPECT_EQ(ordenTotal(QString::fromLatin1(orderBy), QStringLiteral("ID")), QString::fromLatin1(total)) << orderBy;

    // The comma inside convert(money,B) does not split the term, and asc or desc is read in any
    // case. ID closes the list because no two rows tie beyond the key, so C is dropped.
    PaginaSql p;
    p.sql = QStringLiteral("SELECT * FROM T ");
    p.clave = QStringLiteral("ID");
    p.orderBy = QStringLiteral(" Order by [A] Desc , convert(money,B) asc, ID Desc, C ");
    const std::vector<TerminoOrden> t = terminosPagina(p);
    ASSERT_EQ(t.size(), 3u) << "the terms after the key tell nothing";
    EXPECT_EQ(t[0].expresion, QStringLiteral("[A]"));
    EXPECT_TRUE(t[0].desc);
    EXPECT_EQ(t[1].expresion, QStringLiteral("convert(money,B)"));
    EXPECT_FALSE(t[1].desc);
    EXPECT_TRUE(t[2].desc);
    p.orderBy = QStringLiteral(" Order by 2 ");
    EXPECT_TRUE(terminosPagina(p).empty()) << "a position is no value to start after";
    p.sql = QStringLiteral("SELECT a.* FROM A a inner join B b on a.x = b.x ");
    EXPECT_TRUE(terminosPagina(p).empty()) << "loaded whole";

    // The condition: NULL is the lowest value, first ascending and last descending.
    const std::vector<TerminoOrden> dos = {{QStringLiteral("[I]"), false}, {QStringLiteral("ID"), false}};
    // Mixed directions: each term must take its comparison from its own flag, not from the first
    // one.
    const std::vector<TerminoOrden> dosDesc = {{QStringLiteral("[I]"), true}, {QStringLiteral("ID"), false}};
    const struct {
        const char* nombre;
        QString obtenido, esperado;
    } casos[] = {
        {"ascendente", condicionDesde(dos, {QStringLiteral("7"), QStringLiteral("12")}),
         QStringLiteral("([I] > 7) OR ([I] = 7 AND ID > 12)")},
        {"ascendente nulo", condicionDesde(dos, {QStringLiteral("NULL"), QStringLiteral("3")}),
         QStringLiteral("([I] IS NOT NULL) OR ([I] IS NULL AND ID > 3)")},
        {"descendente", condicionDesde(dosDesc, {QStringLiteral("7"), QStringLiteral("12")}),
         QStringLiteral("(([I] < 7 OR [I] IS NULL)) OR ([I] = 7 AND ID > 12)")},
        {"descendente nulo", condicionDesde(dosDesc, {QStringLiteral("NULL"), QStringLiteral("3")}),
         QStringLiteral("([I] IS NULL AND ID > 3)")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.obtenido, c.esperado) << c.nombre;
}

// The values of the last row become literals only where the engines compare
// them as they order them.
TEST(PaginaSqlTest, LiteralsOfTheLastRow) {
    // The same kind of value can be accepted for a plain column and refused for an expression, so
    // both forms are tried.
    const QString col = QStringLiteral("[Nombre]"), expr = QStringLiteral("ltrim(Nombre)");
    // nullopt means that no literal can be given, which differs from the text NULL, a valid
    // literal. The double is written with 17 significant digits: 0.1 + 0.2 shortened to 0.3 would
    // be a different value, and the equality with the last row would fail.
    const struct {
        const char* nombre;
        vb::Value valor;
        QString expresion;
        std::optional<QString> esperado;
    } casos[] = {
        {"nulo", vb::Value::null(), expr, QStringLiteral("NULL")},
        {"entero", vb::Value(42), expr, QStringLiteral("42")},
        {"doble", vb::Value(0.1 + 0.2), expr, QStringLiteral("0.30000000000000004")},
        {"moneda", vb::Value(vb::Currency::fromText(QStringLiteral("-12.3456"))), expr, QStringLiteral("-12.3456")},
        {"texto de columna", vb::Value(QStringLiteral("O'Hara | 2")), col, QStringLiteral("'O''Hara | 2'")},
        {"texto de expresion", vb::Value(QStringLiteral("a")), expr, std::nullopt},
        {"fecha de columna", vb::Value(QDate(2026, 1, 2)), col, QStringLiteral("{d '2026-01-02'}")},
        {"logico", vb::Value(true), col, std::nullopt},
    };
    for (const auto& c : casos)
        EXPECT_EQ(literalOrden(c.valor, c.expresion), c.esperado) << c.nombre;

    // A "|" of a value as read stays in the statement sent.
    PaginaSql p = clientes(2, false);
    // The condition holds a "|" inside its quoted values, while the field list below uses the same
    // character as its separator.
    p.desde = QStringLiteral("([Nombre] > 'a|b') OR ([Nombre] = 'a|b' AND ID > 3)");
    const QString s = sentenciaPagina(QStringLiteral("[Codigo]| [Nombre]"), p);
    EXPECT_TRUE(s.contains(QStringLiteral("WHERE (") + p.desde + QStringLiteral(")"))) << s.toStdString();
    EXPECT_FALSE(s.contains(QStringLiteral("NOT IN"))) << s.toStdString();
    EXPECT_TRUE(s.startsWith(QStringLiteral("SELECT  [Codigo], [Nombre], Codigo AS QvPagina1, ID AS QvPagina2 ")))
        << s.toStdString();
}

// ordenSent chooses the direction: 0 natural, 1 ascending, 2 descending, 3 leaves the order as it
// was. The natural order discards the text held in orderBy, so a statement without ORDER BY ends
// up with none.
TEST(OrdenTest, OrderByTexts) {
    Orden o;
    o.sql = QStringLiteral("SELECT * FROM T ");
    o.ordenSent = 0;
    o.orderBy = QStringLiteral(" Order by [X] Asc ");
    EXPECT_EQ(ArmarOrden(o), QString()) << "natural order without ORDER BY in the statement";
    o.ordenSent = 3;
    EXPECT_EQ(ArmarOrden(o), o.orderBy) << "none leaves the text";
    o.ordenSent = 1;
    o.expresion = QStringLiteral("[Codigo]");
    EXPECT_EQ(ArmarOrden(o), QStringLiteral(" Order by [Codigo] Asc "));
    o.ordenSent = 2;
    EXPECT_EQ(ArmarOrden(o), QStringLiteral(" Order by [Codigo] Desc ")) << "single column replaces";

    // Several columns: a column ordered again moves to the end with its new direction.
    o.order = 2;
    // Starts without the single-column order left by the checks above; otherwise [X] would stay as
    // the first term.
    o.orderBy.clear();
    // Feeds each result back as the current order, as successive choices of column would do.
    auto ordena = [&](const char* col, int sent) {
        o.expresion = QString::fromLatin1(col);
        o.ordenSent = sent;
        o.orderBy = ArmarOrden(o);
    };
    ordena("[A]", 1);
    ordena("[B]", 2);
    EXPECT_EQ(o.orderBy, QStringLiteral(" Order by [A] Asc , [B] Desc "));
    // Taking out "[A] Asc ," leaves its surrounding blanks behind, hence the two blanks before [B]
    // in the expected text.
    ordena("[A]", 2);
    EXPECT_EQ(o.orderBy, QStringLiteral(" Order by  [B] Desc , [A] Desc "));
}

TEST(BusquedaTest, ClausesQuoteTheUsersText) {
    // Unidad is an alias of the select list, which a WHERE cannot name, so the clauses must search
    // idunidad. A column without an equivalence keeps its own name.
    const std::vector<Equivalencia> eq = Equias(QStringLiteral("SELECT Codigo, idunidad as Unidad FROM T "));
    struct Caso {
        const char* nombre;
        QString obtenido;
        QString esperado;
    };
    // In a LIKE text the apostrophe is doubled and each wildcard goes in brackets, so that 50%_x[
    // is searched literally as 50[%][_]x[[]. Dates are read day first: 01/02/2026 is 1 February. A
    // text that is no date is compared as a quoted string. The search over several columns leaves
    // the date columns out when its flag is false, and gives an empty clause if no column remains.
    const Caso casos[] = {
        {"texto", clausulaCampo({QStringLiteral("Nombre"), false}, QStringLiteral("ab"), eq),
         QStringLiteral(" CONVERT(NVARCHAR,[Nombre]) LIKE '%ab%'")},
        {"alias", clausulaCampo({QStringLiteral("Unidad"), false}, QStringLiteral("kg"), eq),
         QStringLiteral(" CONVERT(NVARCHAR,[idunidad]) LIKE '%kg%'")},
        {"apostrofo y comodines", clausulaCampo({QStringLiteral("Nombre"), false}, QStringLiteral("O'Neil 50%_x["), eq),
         QStringLiteral(" CONVERT(NVARCHAR,[Nombre]) LIKE '%O''Neil 50[%][_]x[[]%'")},
        {"fecha", clausulaCampo({QStringLiteral("Fecha"), true}, QStringLiteral("01/02/2026"), eq),
         QStringLiteral(" [Fecha] = {d '2026-02-01'}")},
        {"fecha con apostrofo", clausulaCampo({QStringLiteral("Fecha"), true}, QStringLiteral("1'"), eq),
         QStringLiteral(" [Fecha] = '1'''")},
        {"todos sin fecha",
         clausulaTodos({{QStringLiteral("Codigo"), false}, {QStringLiteral("Fecha"), true}, {QStringLiteral("Unidad"), false}},
                       QStringLiteral("ab"), false, eq),
         QStringLiteral(" ( CONVERT(NVARCHAR,[Codigo]) LIKE '%ab%' or  CONVERT(NVARCHAR,[idunidad]) LIKE '%ab%') ")},
        {"todos con fecha",
         clausulaTodos({{QStringLiteral("Codigo"), false}, {QStringLiteral("Fecha"), true}}, QStringLiteral("01/02/2026"),
                       true, eq),
         QStringLiteral(" ( CONVERT(NVARCHAR,[Codigo]) LIKE '%01/02/2026%' or  [Fecha] = {d '2026-02-01'}) ")},
        {"solo fechas y texto", clausulaTodos({{QStringLiteral("Fecha"), true}}, QStringLiteral("ab"), false, eq), QString()},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(c.obtenido, c.esperado) << c.nombre;

    // The first clause joins an empty filter and gets no "and". The two blanks after the later
    // "and" come from the blank with which each clause starts.
    const QString f = sumaFiltro(sumaFiltro(QString(), clausulaCampo({QStringLiteral("Nombre"), false}, QStringLiteral("ab"), eq)),
                                 clausulaCampo({QStringLiteral("Nombre"), false}, QStringLiteral("cd"), eq));
    EXPECT_EQ(f, QStringLiteral(" CONVERT(NVARCHAR,[Nombre]) LIKE '%ab%' and  CONVERT(NVARCHAR,[Nombre]) LIKE '%cd%'"));
}

// Without a filter the statement comes back unchanged. With one, the ORDER BY is removed first,
// because the condition has to go at the end, joined by "and" or by "where" according to what the
// statement has. In these cases SELECT * keeps its star, while a named list is replaced by the
// field list with commas.
TEST(ConteoTest, CountStatements) {
    const QString f = QStringLiteral(" CONVERT(NVARCHAR,[N]) LIKE '%a%'");
    EXPECT_EQ(sqlConteo(QStringLiteral("SELECT * FROM T "), QStringLiteral("[N]"), QString()),
              QStringLiteral("SELECT * FROM T "));
    EXPECT_EQ(sqlConteo(QStringLiteral("SELECT * FROM T WHERE A=1 Order by N "), QStringLiteral("[N]"), f),
              QStringLiteral("SELECT * FROM T WHERE A=1  and ") + f);
    EXPECT_EQ(sqlConteo(QStringLiteral("SELECT x as N FROM T "), QStringLiteral("[x] as [N]| ID"), f),
              QStringLiteral("SELECT [x] as [N], ID FROM T  where ") + f);
    // The ORDER BY must go because SQL Server rejects it in a derived table without TOP. A
    // procedure call cannot be wrapped as a derived table, so it yields an empty text.
    EXPECT_EQ(sqlCuentaFilas(QStringLiteral("SELECT * FROM T WHERE A=1 Order by N ")),
              QStringLiteral("SELECT COUNT(*) AS Total FROM (SELECT * FROM T WHERE A=1 ) AS Conteo"));
    EXPECT_EQ(sqlCuentaFilas(QStringLiteral("exec sp_x")), QString());
}

// The division rounds up: 4001 rows at 2000 a page need a third page for the last row, while 4000
// fill exactly two. No rows still count as one page.
TEST(ConteoTest, PageCountsAre32Bit) {
    EXPECT_EQ(cantidadPaginas(4001, 2000), 3);
    EXPECT_EQ(cantidadPaginas(4000, 2000), 2);
    EXPECT_EQ(cantidadPaginas(0, 2000), 1);
    EXPECT_EQ(cantidadPaginas(100000, 1), 100000) << "more than 32,767 pages";
}

// The strip under the grid tells the order in words.
TEST(OrdenTest, TheOrderIsToldInWords) {
    // A term without a direction is told as ascending, the SQL default. Brackets and the table
    // prefix are dropped, but the column keeps its letter case. An empty order gives an empty
    // text.
    const std::pair<const char*, const char*> casos[] = {
        {" Order by Id", "Id ascendente"},
        {" Order by [CODIGO] Desc ", "CODIGO descendente"},
        {" Order by [Descripcion] Asc , Id Desc ", "Descripcion ascendente, Id descendente"},
        {" order by a.IDARTICULO", "IDARTICULO ascendente"},
        {"", ""},
    };
    for (const auto& [orderBy, texto] : casos)
        EXPECT_EQ(textoOrden(QString::fromLatin1(orderBy)), QString::fromLatin1(texto)) << orderBy;
}
