/*
 * Checks the list lookup without opening its window: ListaConsulta loads rows through a callback
 * that receives the statement, then derives captions, widths and stock colours from the
 * DatosVentanaLista request. Further tests sort by header click, change quantities and ticks, and
 * pin the exact text of the SQL built by the free functions. Rows, ticks and colours are parallel
 * lists joined by position, so sorting a list or dropping a row has to keep them aligned. The
 * filter tests feed one result into the next call, as repeated F5 presses do.
 */
#include "lookup/listaconsulta.h"

#include "platform/controls/errors.h"
#include "support/scripted_ui.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using lookup::DatosVentanaLista;
using lookup::FilasConsulta;
using lookup::ListaConsulta;

// An article result: code, description, price 3, reorder point and stock.
FilasConsulta articulosLista(std::vector<QStringList> filas) {
    FilasConsulta f;
    f.columnas = {QStringLiteral("IDARTICULO"), QStringLiteral("DESCRIPCION"), QStringLiteral("precio3"),
                  QStringLiteral("PUNTOPEDIDO"), QStringLiteral("Stock")};
    // Types and sizes run parallel to the columns, one entry for each of the five. The widths
    // expected further down start from these sizes.
    f.tipos = {202, 202, 6, 131, 5};
    f.tamanos = {25, 200, 8, 19, 8};
    f.filas = std::move(filas);
    return f;
}

DatosVentanaLista datosArticulos() {
    DatosVentanaLista d;
    // "ARTICULOS" in the statement is what makes this an article lookup, with price captions and
    // stock colours.
    d.sql = QStringLiteral("SELECT * FROM V_MA_ARTICULOS WHERE SUSPENDIDO = 0");
    d.MuestraStock = QStringLiteral("si");
    d.StkNivel1 = QStringLiteral("255");
    d.StkNivel2 = QStringLiteral("65280");
    d.StkNivel3 = vb::Value::integer(0);   // stored empty: black
    d.StkNivel4 = QStringLiteral(" ");     // missing: no colour
    // Only the name of price 3 is set; a single blank stands for a setting that is missing.
    d.LeeCfg = [](const QString& clave) {
        return clave == QLatin1String("NOM_PCLASE3") ? QStringLiteral("Mayorista") : QStringLiteral(" ");
    };
    return d;
}

TEST(ListaConsultaCarga, CaptionsAndWidthsInLetters) {
    ListaConsulta l;
    DatosVentanaLista d = datosArticulos();
    d.ValoresDefault = QStringLiteral("@10");
    // No rows are needed here, since captions and widths come from the columns alone.
    l.carga(d, [](const QString&) { return articulosLista({}); });
    // Article lookups: price columns named by the settings, never widened.
    EXPECT_EQ(l.columnas, (QStringList{"IDARTICULO", "DESCRIPCION", "Mayorista", "PUNTOPEDIDO", "Stock"}));
    // The field keeps its database name beside the caption, so position 2 is "Mayorista" on screen
    // and precio3 in the data.
    EXPECT_EQ(l.campos.value(2), QStringLiteral("precio3"));
    // The description, 200 characters in the data, is held to 60 letters, and the code keeps its
    // 25.
    EXPECT_EQ(l.letras, (std::vector<int>{25, 60, 12, 12, 8}));

    d.sql = QStringLiteral("SELECT * FROM V_TA_RUBROS");
    l.carga(d, [](const QString&) { return articulosLista({}); });
    EXPECT_EQ(l.columnas.value(2), QStringLiteral("precio3"));
    // The same widths with the 10 of "@10" added to each: 25 becomes 35, 60 becomes 70, 12 becomes
    // 22 and 8 becomes 18. The article lookup above ignored that default.
    EXPECT_EQ(l.letras, (std::vector<int>{35, 70, 22, 22, 18}));
}

TEST(ListaConsultaCarga, StockColoursByReorderPoint) {
    struct Caso {
        const char* puntoPedido;
        const char* stock;
        // Colour 0 is a real colour, black, so an empty optional is needed to say that the row has
        // none.
        std::optional<qint32> color;
    };
    // A reorder point of 0 with stock 5 takes StkNivel1, 255. Stock 12 over a point of 10 takes
    // StkNivel2, 65280, and 3 under it takes StkNivel3, 0. Stock equal to its point, such as 10
    // and 10, gets no colour with these settings, and neither do two empty fields.
    const Caso casos[] = {
        {"0", "5", 255},           {"10", "12", 65280}, {"10", "3", 0},
        {"10", "10", std::nullopt}, {"0", "0", std::nullopt}, {"", "", std::nullopt},
    };
    std::vector<QStringList> filas;
    for (const Caso& c : casos)
        filas.push_back({"1", "A", "0", QString::fromLatin1(c.puntoPedido), QString::fromLatin1(c.stock)});
    ListaConsulta l;
    DatosVentanaLista d = datosArticulos();
    l.carga(d, [&](const QString&) { return articulosLista(filas); });
    // The loop indexes both lists by position, so a different count has to stop the test first.
    ASSERT_EQ(l.colores.size(), std::size(casos));
    for (size_t i = 0; i < std::size(casos); ++i)
        EXPECT_EQ(l.colores[i], casos[i].color) << i;

    // "S" is not "SI"; a statement without "articulos" is no article lookup.
    d.MuestraStock = QStringLiteral("S");
    l.carga(d, [&](const QString&) { return articulosLista(filas); });
    EXPECT_FALSE(l.colores[0]);
    // A fresh request puts MuestraStock back to "si", so only the statement can account for the
    // missing colour.
    d = datosArticulos();
    d.sql = QStringLiteral("SELECT * FROM V_TA_RUBROS");
    l.carga(d, [&](const QString&) { return articulosLista(filas); });
    EXPECT_FALSE(l.colores[0]);
}

TEST(ListaConsultaCarga, ARowThatFailsIsLeftOutAloneOrEndsTheList) {
    // A stock too large for an amount fails while its row is coloured.
    const std::vector<QStringList> filas = {{"1", "A", "0", "0", "5"},
                                            {"2", "B", "0", "0", "99999999999999999999"},
                                            {"3", "C", "0", "10", "3"}};
    ListaConsulta l;
    const DatosVentanaLista d = datosArticulos();
    std::vector<long> errores;
    l.carga(d, [&](const QString&) { return articulosLista(filas); },
            [&](const core::VbError& e) {
                errores.push_back(e.number());
                return core::AnswerIgnore;
            });
    // The oversized stock of row 2 is the only error; rows 1 and 3 are coloured without trouble.
    EXPECT_EQ(errores, std::vector<long>{6});
    ASSERT_EQ(l.filas.size(), 2u);
    EXPECT_EQ(l.filas[1].value(0), QStringLiteral("3"));
    // Row 3 has moved up to index 1 and its colour with it: stock 3 under a reorder point of 10
    // gives 0. A colour kept for the dropped row would shift this.
    EXPECT_EQ(l.colores[1], 0);

    l.carga(d, [&](const QString&) { return articulosLista(filas); },
            [](const core::VbError&) { return core::AnswerAbort; });
    // Abort keeps what was loaded before the failure, which is row 1, and row 3 is not read.
    EXPECT_EQ(l.filas.size(), 1u);

    // Without a trap of the caller the program's error dialog asks.
    testsupport::ScriptedUi ui;
    // The answer is queued before the load, because the dialog is shown from inside it. Ignore
    // gives the same two rows as the trap that ignored the error.
    ui->answer(ui::Ignore);
    l.carga(d, [&](const QString&) { return articulosLista(filas); });
    EXPECT_EQ(l.filas.size(), 2u);
    ASSERT_EQ(ui->messages().size(), 1u);
    EXPECT_TRUE(ui->messages()[0].title.contains(QStringLiteral("FORM_LOAD")));
}

TEST(ListaConsultaOrden, HeaderClicksToggleAndDatesGoToTheDatabase) {
    FilasConsulta f;
    f.columnas = {QStringLiteral("CODIGO"), QStringLiteral("FechaAlta")};
    f.filas = {{"b", "31/01/2024"}, {"a", "01/02/2024"}, {"C", "15/01/2024"}};
    ListaConsulta l;
    DatosVentanaLista d;
    d.sql = QStringLiteral("SELECT CODIGO, FechaAlta FROM T");
    d.CheckBoxes = true;
    l.carga(d, [&](const QString&) { return f; });
    // Ticks are set after the load and by position, so this one belongs to row "b" only as long as
    // sorting moves it along.
    l.tildes = {true, false, false};   // row b
    // An empty result means that the rows were sorted in memory. The first click sorts downwards
    // and ignores case, giving C, b, a; the tick of "b" is then at index 1.
    EXPECT_FALSE(l.clickColumna(0));
    EXPECT_EQ(l.filas[0].value(0), QStringLiteral("C"));
    EXPECT_EQ(l.tildes, (std::vector<bool>{false, true, false}));
    // A second click on the same column turns the order round, so "a" comes first.
    EXPECT_FALSE(l.clickColumna(0));
    EXPECT_EQ(l.filas[0].value(0), QStringLiteral("a"));
    // A date column returns its name instead of sorting, and the caller has to ask the database
    // for that order. As text, "31/01/2024" would come after "01/02/2024".
    EXPECT_EQ(l.clickColumna(1), QStringLiteral("FechaAlta"));

    // An ORDER BY already in the statement is replaced, not extended, so a second click on a date
    // cannot leave two of them.
    const std::pair<const char*, const char*> casos[] = {
        {"SELECT * FROM T ", "SELECT * FROM T  order by FechaAlta"},
        {"SELECT * FROM T ORDER BY CODIGO", "SELECT * FROM T  order by FechaAlta"},
        {"SELECT BORDER FROM T", "SELECT BORDER FROM T"},
    };
    for (const auto& [antes, despues] : casos)
        EXPECT_EQ(lookup::ordenPorFecha(QString::fromLatin1(antes), QStringLiteral("FechaAlta")),
                  QString::fromLatin1(despues));
    // This one column is ordered with the latest date first, while FechaAlta above gets no
    // direction.
    EXPECT_EQ(lookup::ordenPorFecha(QStringLiteral("SELECT * FROM R"), QStringLiteral("FECHAHORAFINROMANEO")),
              QStringLiteral("SELECT * FROM R order by FECHAHORAFINROMANEO desc "));
}

TEST(ListaConsultaCantidades, InsertDeleteAndTypedQuantities) {
    // Quantities are read and written through the locale. Fixing it to C keeps the decimal point a
    // dot on whatever machine runs the test.
    QLocale::setDefault(QLocale::c());
    FilasConsulta f;
    f.columnas = {QStringLiteral("IDARTICULO"), QStringLiteral("Cantidad")};
    f.filas = {{"1", "2.00"}, {"2", "1.0"}};
    ListaConsulta l;
    DatosVentanaLista d;
    d.sql = QStringLiteral("SELECT IDARTICULO, 0 AS Cantidad FROM V_MA_ARTICULOS");
    l.carga(d, [&](const QString&) { return f; });
    // Adding 1 to "2.00" writes "3.0", with one decimal, and ticks the row.
    l.sumaCantidad(0, 1);
    EXPECT_EQ(l.filas[0][1], QStringLiteral("3.0"));
    EXPECT_TRUE(l.tildes[0]);
    // Ticked by hand first, so that the next call has something to clear.
    l.tildes[1] = true;
    // 1.0 less 1 reaches zero: the quantity becomes "0.00" and the row loses its tick.
    l.sumaCantidad(1, -1);
    EXPECT_EQ(l.filas[1][1], QStringLiteral("0.00"));
    EXPECT_FALSE(l.tildes[1]);
    // An empty typed quantity is stored as "0.00" yet ticks the row, unlike the zero reached by
    // subtracting.
    l.fijaCantidad(1, QString());
    EXPECT_EQ(l.filas[1][1], QStringLiteral("0.00"));
    EXPECT_TRUE(l.tildes[1]);
    l.fijaCantidad(1, QStringLiteral("12.5"));
    EXPECT_EQ(l.filas[1][1], QStringLiteral("12.50"));

    // The quantity column is found by its name. Once it is renamed there is nothing to change, and
    // the call raises IndexOutOfBounds instead of writing elsewhere.
    f.columnas[1] = QStringLiteral("OTRA");
    l.carga(d, [&](const QString&) { return f; });
    try {
        l.sumaCantidad(0, 1);
        ADD_FAILURE() << "sin columna Cantidad";
    } catch (const core::VbError& e) {
        EXPECT_EQ(e.number(), ctl::err::IndexOutOfBounds);
    }
}

TEST(ListaConsultaSentencias, ShortageRowAndMaintenancePrograms) {
    // The time is passed in, so the expected statement can be written out in full.
    const QDateTime momento(QDate(2024, 2, 5), QTime(14, 30, 0));
    // The article code is trimmed and then padded with blanks on the left, while the description
    // is only trimmed. Apostrophes are doubled in the description and in the user name, and the
    // time is written as an ODBC timestamp literal.
    EXPECT_EQ(lookup::sentenciaFaltante(QStringLiteral("  12"), QStringLiteral(" Tuerca 1/2' "), QStringLiteral("O'Neil"),
                                        momento),
              QStringLiteral("INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) values({ts "
                             "'2024-02-05 14:30:00'},'                       12','Tuerca 1/2''','O''Neil')"));
    // Customers and suppliers share one program and differ by the parameter, 1 or 0. Tablas.exe
    // receives the table name as it was written, so the lower case of v_ta_unidad is kept. The
    // remaining programs get no parameter.
    const std::tuple<const char*, const char*, const char*> casos[] = {
        {"V_TA_RUBROS", "Tablas.exe", "V_TA_RUBROS"}, {"v_ta_unidad", "Tablas.exe", "v_ta_unidad"},
        {"VT_CLIENTES", "Clientes.exe", "1"},         {"VT_PROVEEDORES", "Clientes.exe", "0"},
        {"V_TA_TECNICOS", "Tecnicos.exe", ""},        {"V_TA_VENDEDORES", "Vendedores.exe", ""},
        {"VT_MA_ARTICULOS", "Articulos.exe", ""},     {"V_MA_ARTICULOS", "Articulos.exe", ""},
        {"MA_POSICIONES", "Tablas.exe", "MA_POSICIONES"},
    };
    for (const auto& [tabla, programa, parametro] : casos) {
        const lookup::ProgramaMantenimiento p = lookup::programaMantenimiento(QString::fromLatin1(tabla));
        EXPECT_EQ(p.programa, QString::fromLatin1(programa)) << tabla;
        EXPECT_EQ(p.parametro, QString::fromLatin1(parametro)) << tabla;
    }
}

// What the clerk typed stays inside its quotes, whatever words it holds:
// the filter goes before the statement's own ORDER BY or GROUP BY, and after
// its own WHERE, never at one inside a text or a sub-select.
TEST(ListaConsultaSentencias, F5SplitsAtTheStatementsOwnClauses) {
    QString t = QStringLiteral("caja order by x");
    // With false as the last argument the match is anchored at the start: the text has a % only
    // after it, and its blanks are kept.
    QString sql = lookup::filtroF5(QStringLiteral("SELECT a FROM t ORDER BY a"), QStringLiteral("a"), t, false);
    EXPECT_EQ(sql, QStringLiteral("SELECT a FROM t  where a like 'caja order by x%' ORDER BY a"));
    t = QStringLiteral("grande");
    // The statement now holds "order by" twice, once inside a literal. The new condition goes
    // before the second one, and joins with "and" because the first press added a WHERE.
    sql = lookup::filtroF5(sql, QStringLiteral("b"), t, false);
    EXPECT_EQ(sql, QStringLiteral("SELECT a FROM t  where a like 'caja order by x%'  and b like 'grande%' ORDER BY a"));

    // The WHERE and ORDER BY of the sub-select do not count, so the first case opens its own
    // "where". The quoted 'group by', the bracketed [order by] and the -- comment are passed over
    // as well; the filter lands after the line break that ends the comment, since before it the
    // filter would be part of the comment. Keywords are recognised in mixed case and with a line
    // break and a tab between them.
    const struct {
        const char* antes;
        const char* despues;
    } casos[] = {
        {"SELECT a, (SELECT TOP 1 b FROM u WHERE u.k = t.k ORDER BY b) AS c FROM t ORDER BY a",
         "SELECT a, (SELECT TOP 1 b FROM u WHERE u.k = t.k ORDER BY b) AS c FROM t  where a like 'z%' ORDER BY a"},
        {"SELECT a FROM t WHERE a <> 'group by' GROUP BY a",
         "SELECT a FROM t WHERE a <> 'group by'  and a like 'z%' GROUP BY a"},
        {"SELECT [order by] FROM t -- order by\n", "SELECT [order by] FROM t -- order by\n where a like 'z%' "},
        {"SELECT a FROM t Order\n\tBy a", "SELECT a FROM t  where a like 'z%' Order\n\tBy a"},
    };
    for (const auto& c : casos) {
        t = QStringLiteral("z");
        EXPECT_EQ(lookup::filtroF5(QString::fromLatin1(c.antes), QStringLiteral("a"), t, false),
                  QString::fromLatin1(c.despues))
            << c.antes;
    }
}

// A column the statement shows as an expression under its own name is
// filtered by that expression: a WHERE cannot name the alias, and the stored
// column under the same name holds the untrimmed code.
TEST(ListaConsultaSentencias, F5FiltersAnAliasedExpressionByTheExpression) {
    // The field matches its alias whatever the case, so IDDEPOSITO finds idDeposito, and [b] finds
    // b. DISTINCT and TOP 5 stand before the first column and must not become part of its
    // expression.
    const struct {
        const char* antes;
        const char* campo;
        const char* despues;
    } casos[] = {
        {"Select LTRIM(RTRIM(idDeposito)) AS idDeposito , Fecha from c where f = 0 group by LTRIM(RTRIM(idDeposito)),Fecha",
         "IDDEPOSITO",
         "Select LTRIM(RTRIM(idDeposito)) AS idDeposito , Fecha from c where f = 0  and LTRIM(RTRIM(idDeposito)) like "
         "'1%' group by LTRIM(RTRIM(idDeposito)),Fecha"},
        {"SELECT DISTINCT TOP 5 a, UPPER(b) AS [b] FROM t", "b", "SELECT DISTINCT TOP 5 a, UPPER(b) AS [b] FROM t where UPPER(b) like '1%' "},
        {"SELECT TOP 5 UPPER(b) AS b FROM t", "b", "SELECT TOP 5 UPPER(b) AS b FROM t where UPPER(b) like '1%' "},
        // A plain column renamed, an alias of another column, and a name
        // only a sub-select gives: filtered by the name, as before.
        {"SELECT a AS b FROM t", "b", "SELECT a AS b FROM t where b like '1%' "},
        {"SELECT UPPER(a) AS c, b FROM t", "b", "SELECT UPPER(a) AS c, b FROM t where b like '1%' "},
        {"SELECT a FROM (SELECT UPPER(b) AS a FROM u) x", "a", "SELECT a FROM (SELECT UPPER(b) AS a FROM u) x where a like '1%' "},
    };
    for (const auto& c : casos) {
        QString t = QStringLiteral("1");
        EXPECT_EQ(lookup::filtroF5(QString::fromLatin1(c.antes), QString::fromLatin1(c.campo), t, false),
                  QString::fromLatin1(c.despues))
            << c.antes;
    }
}

TEST(ListaConsultaSentencias, F5KeepsTheUsersWildcardsAndDoublesApostrophes) {
    // With true as the last argument the text may match anywhere: a % goes on both sides and the
    // blank between words turns into one, so "50% o'_x" becomes '%50%%o''_x%'.
    QString t = QStringLiteral("50% o'_x");
    EXPECT_EQ(lookup::filtroF5(QStringLiteral("SELECT a FROM t"), QStringLiteral("a"), t, true),
              QStringLiteral("SELECT a FROM t where a like '%50%%o''_x%' "));
}

} // namespace
