/*
 * Checks how a changed row is copied from the local database to the points of sale and the company
 * group. The first tests look at the value literals and statement texts alone. The others run on
 * real databases, once per engine: ActualizaGEmpresas reads the local row by its key and sends it
 * to each target through one shared connection. What arrived is then read back from the targets,
 * while the scripted interface holds the messages and the AUX_ERR table the statements that
 * failed. The seeded article is the common starting point, and each test alters the targets before
 * it propagates.
 */
#include "articles/propagation.h"

#include "app/settings_fixture.h"
#include "destinos_prueba.h"
#include "db/quoting.h"
#include "platform/vb/vb.h"

#include <gtest/gtest.h>

namespace {

namespace prop = articles::propagation;

// The statement forms and value literals, without a database.
TEST(PropagatedValues, LiteralsByColumnType)
{
    struct Case { vb::Value valor; long tipo; const char* esperado; };
    // The column type, not the value's own type, picks the form: "S" and true both become 1 for a
    // boolean column, while "FALSO", "n" and an empty text become 0. A null is the bare word NULL
    // for each type tried here, but the text "NULL" is quoted and stays text. Decimals are written
    // with a point, and dates as an ODBC escape.
    const Case cases[] = {
        {vb::Value::null(), ado::adVarChar, "NULL"},
        {vb::Value::null(), ado::adDouble, "NULL"},
        {vb::Value::null(), ado::adBoolean, "NULL"},
        {vb::Value("O'Brien"), ado::adVarChar, "'O''Brien'"},
        {vb::Value("NULL"), ado::adVarChar, "'NULL'"},
        {vb::Value(12.5), ado::adDouble, "12.5"},
        {vb::Value(0.123456), ado::adDouble, "0.123456"},
        {vb::Value(vb::Currency::fromText(QStringLiteral("1234.5"))), ado::adCurrency, "1234.5"},
        {vb::Value(7), ado::adInteger, "7"},
        {vb::Value("FALSO"), ado::adBoolean, "0"},
        {vb::Value("n"), ado::adBoolean, "0"},
        {vb::Value(""), ado::adBoolean, "0"},
        {vb::Value("S"), ado::adBoolean, "1"},
        {vb::Value(true), ado::adBoolean, "1"},
        {vb::Value(false), ado::adBoolean, "0"},
        {vb::Value(QDate(2026, 1, 2)), ado::adDBTimeStamp, "{d '2026-01-02'}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prop::valorPropagado(c.valor, c.tipo), QString::fromUtf8(c.esperado)) << c.esperado;
}

TEST(PropagatedValues, ChangesCompareWithLetterCase)
{
    EXPECT_FALSE(prop::mismoValor(vb::Value("Abc"), vb::Value("abc")));
    EXPECT_TRUE(prop::mismoValor(vb::Value("Abc"), vb::Value("Abc")));
    // Numbers are compared by value, so a double and a Currency of 12.5 count as unchanged.
    EXPECT_TRUE(prop::mismoValor(vb::Value(12.5), vb::Value(vb::Currency::fromText(QStringLiteral("12.5")))));
    // Null equals only another null; otherwise filling or blanking a column would go unnoticed as
    // a change.
    EXPECT_FALSE(prop::mismoValor(vb::Value::null(), vb::Value("x")));
    EXPECT_TRUE(prop::mismoValor(vb::Value::null(), vb::Value::null()));
}

TEST(PropagatedStatements, Texts)
{
    EXPECT_EQ(prop::sqlInsertPropagado(QStringLiteral("T"), QStringLiteral("A,B"), QStringLiteral("'x',1")),
              QStringLiteral("INSERT INTO T(A,B)  VALUES ('x',1)"));
    // The assignment list arrives with a separator after its last item. The final comma must be
    // cut, since B=1 , WHERE would be invalid SQL; the blanks before it stay, hence the three
    // spaces before WHERE.
    EXPECT_EQ(prop::sqlUpdatePropagado(QStringLiteral("T"), QStringLiteral("A='x'  , B=1  , "),
                                       QStringLiteral(" WHERE K = 'k'")),
              QStringLiteral("UPDATE T SET A='x'  , B=1   WHERE K = 'k'"));
    EXPECT_EQ(prop::sqlDeletePropagado(QStringLiteral("T"), QStringLiteral(" WHERE K = 'k'")),
              QStringLiteral("DELETE T WHERE K = 'k'"));
}

// Three databases of the suite's schema: the local one (main object open on
// it), one point of sale and the company group.
class PropagacionEnMotores : public ::testing::TestWithParam<sql::Engine> {
protected:
    void SetUp() override
    {
        // Generated names keep the databases of one test apart from those of another.
        tpv_ = settingstest::nombreUnico("pv");
        grp_ = settingstest::nombreUnico("gr");
        testsupport::creaInstalacion(bd_, GetParam(), tpv_, grp_);
        // A skip or fatal failure inside the helper only ends the helper, so it has to be checked
        // here before the databases are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The row exists only in the local database. Its apostrophe, accent, null bar code,
        // decimals, flag and date each exercise a different kind of literal.
        bd_.exec(QStringLiteral(
            "INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOBARRA, PRECIO, TASAIVA, PESABLE, FHALTA) "
            "VALUES ('A1', 'O''Brien Té', NULL, 12.5, 10.5, 1, {d '2026-03-04'})"));
    }
    // The target connection lives outside the fixture and would survive into the next test. It is
    // released here, before the fixture's members are destroyed.
    void TearDown() override { prop::releaseBaseDestino(); }

    // Codes are four characters wide and padded on the left, as in "   2"; the queries on CODIGO
    // rely on the same padding.
    void puntoDeVenta(const char* codigo, const char* descripcion, const QString& server, const QString& base)
    {
        testsupport::agregaPuntoDeVenta(bd_, QString::fromLatin1(codigo), QString::fromUtf8(descripcion), server, base);
    }
    // Takes the database first and the query second, the reverse of bd_.valor.
    vb::Value en(const QString& base, const QString& sql) const { return bd_.valor(sql, base); }
    // The action is 1 for an insert, 2 for an update and 3 for a delete.
    void propaga(long accion)
    {
        // The table name is passed by reference and comes back without its @ADMIN_ prefix, so it
        // must be a variable, not a literal.
        QString tabla = QStringLiteral("@ADMIN_V_MA_ARTICULOS");
        // The key value is a finished SQL literal, quotes included.
        prop::ActualizaGEmpresas(tabla, accion, {QStringLiteral("'A1'")});
        EXPECT_EQ(tabla, QStringLiteral("V_MA_ARTICULOS"));
    }

    testsupport::ScriptedUi ui_;
    settingstest::BaseDePrueba bd_;
    QString tpv_, grp_;
};

TEST_P(PropagacionEnMotores, InsertsThenUpdatesThenDeletesInEveryTarget)
{
    propaga(1);
    EXPECT_TRUE(ui_->messages().empty());
    for (const QString& b : {tpv_, grp_}) {
        EXPECT_EQ(en(b, QStringLiteral("SELECT DESCRIPCION FROM V_MA_ARTICULOS WHERE IDARTICULO = 'A1'")).text(),
                  QStringLiteral("O'Brien Té")) << b.toStdString();
        EXPECT_TRUE(en(b, QStringLiteral("SELECT CODIGOBARRA FROM V_MA_ARTICULOS WHERE IDARTICULO = 'A1'")).isNull());
        EXPECT_DOUBLE_EQ(en(b, QStringLiteral("SELECT PRECIO FROM V_MA_ARTICULOS WHERE IDARTICULO = 'A1'")).toDouble(), 12.5);
        EXPECT_DOUBLE_EQ(en(b, QStringLiteral("SELECT TASAIVA FROM V_MA_ARTICULOS WHERE IDARTICULO = 'A1'")).toDouble(), 10.5);
        EXPECT_TRUE(en(b, QStringLiteral("SELECT PESABLE FROM V_MA_ARTICULOS WHERE IDARTICULO = 'A1'")).toBool());
    }
    // A successful visit marks the point of sale as connected.
    EXPECT_TRUE(en(bd_.base, QStringLiteral("SELECT CONECTADO FROM V_TA_TPV WHERE CODIGO = '   1'")).toBool());

    // A change of letter case alone is a change; the price goes with it.
    bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET DESCRIPCION = 'o''brien té', PRECIO = 13.25, CODIGOBARRA = '779' "
                            "WHERE IDARTICULO = 'A1'"));
    // The targets already hold the row, so its new values must overwrite it and the bar code must
    // go from null to a value.
    propaga(2);
    EXPECT_TRUE(ui_->messages().empty());
    for (const QString& b : {tpv_, grp_}) {
        EXPECT_EQ(en(b, QStringLiteral("SELECT DESCRIPCION FROM V_MA_ARTICULOS WHERE IDARTICULO = 'A1'")).text(),
                  QStringLiteral("o'brien té"));
        EXPECT_DOUBLE_EQ(en(b, QStringLiteral("SELECT PRECIO FROM V_MA_ARTICULOS WHERE IDARTICULO = 'A1'")).toDouble(), 13.25);
        // Trimmed so that padding of the stored code does not matter.
        EXPECT_EQ(vb::Trim(en(b, QStringLiteral("SELECT CODIGOBARRA FROM V_MA_ARTICULOS WHERE IDARTICULO = 'A1'")).text()),
                  QStringLiteral("779"));
    }

    // The group's mask "110" lets no delete through; the point of sale's does.
    propaga(3);
    EXPECT_TRUE(ui_->messages().empty());
    EXPECT_EQ(en(tpv_, QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS WHERE IDARTICULO = 'A1'")).toInt(), 0);
    EXPECT_EQ(en(grp_, QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS WHERE IDARTICULO = 'A1'")).toInt(), 1);
}

// Follows one insert through three bad targets. The first point of sale rejects the INSERT because
// 12.5 breaks the check, the second cannot be reached, and the group already has A1, so the insert
// turns into an UPDATE that the same check rejects. Each failure must leave the remaining targets
// to be tried.
TEST_P(PropagacionEnMotores, EveryFailedTargetIsReportedAndRecordedAndTheOthersGoOn)
{
    // The point of sale refuses the price (a check of its own); the group
    // holds an older row whose update it refuses too.
    for (const QString& b : {tpv_, grp_}) {
        // PostgreSQL refuses to drop a table that other objects depend on unless CASCADE is given;
        // SQLite does not know the word.
        bd_.exec(bd_.sqlite() ? QStringLiteral("DROP TABLE V_MA_ARTICULOS") : QStringLiteral("DROP TABLE V_MA_ARTICULOS CASCADE"),
                 b);
        bd_.exec(QStringLiteral("CREATE TABLE V_MA_ARTICULOS (IDARTICULO varchar(25) NOT NULL PRIMARY KEY, "
                                "DESCRIPCION varchar(150), PRECIO float CHECK (PRECIO < 10))"), b);
    }
    // The price of 5 satisfies the check, so the older row can be stored.
    bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, PRECIO) VALUES ('A1', 'Viejo', 5)"), grp_);
    // The server is the working one but the database does not exist, so it is the connection that
    // fails.
    puntoDeVenta("   2", "Caja Sur", bd_.servidor, settingstest::nombreUnico("noexiste"));
    // One answer is queued for each of the three expected message boxes.
    ui_->answer(ui::OK).answer(ui::OK).answer(ui::OK);
    propaga(1);

    const auto m = ui_->messages();
    // The ASSERT guards the indexing below. The messages come in the order of the visits: both
    // points of sale first, the group last.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].title, QStringLiteral("Atencion"));
    EXPECT_TRUE(m[0].text.startsWith(QStringLiteral("Error en base de datos "))) << m[0].text.toStdString();
    EXPECT_EQ(m[1].text, QStringLiteral("No se pudo conectar al Punto de ventas Caja Sur"));
    EXPECT_EQ(m[1].title, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(m[2].title, QStringLiteral("Atención"));
    EXPECT_EQ(m[2].icon, ui::Icon::Critical);
    EXPECT_TRUE(m[2].text.endsWith(QStringLiteral("\r\nNo se pudo actualizar la base de datos ") + grp_
                                   + QStringLiteral(" Server: ") + bd_.servidor))
        << m[2].text.toStdString();

    // The rejected INSERT and UPDATE are recorded; the failed connection is not, as no statement
    // was run there.
    EXPECT_EQ(en(bd_.base, QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")).toInt(), 2);
    EXPECT_EQ(en(bd_.base, QStringLiteral("SELECT COUNT(*) FROM AUX_ERR WHERE SQL LIKE 'UPDATE V_MA_ARTICULOS SET %'")).toInt(), 1);
    EXPECT_EQ(en(bd_.base, QStringLiteral("SELECT COUNT(*) FROM AUX_ERR WHERE SQL LIKE 'INSERT INTO V_MA_ARTICULOS(%'")).toInt(), 1);
    EXPECT_FALSE(en(bd_.base, QStringLiteral("SELECT CONECTADO FROM V_TA_TPV WHERE CODIGO = '   2'")).toBool());
    // The rejected update must leave the old description untouched.
    EXPECT_EQ(en(grp_, QStringLiteral("SELECT DESCRIPCION FROM V_MA_ARTICULOS WHERE IDARTICULO = 'A1'")).text(),
              QStringLiteral("Viejo"));
}

TEST_P(PropagacionEnMotores, ExcludedPointsOfSaleAndUnkeyedCallsAreLeftAlone)
{
    // Without a WHERE this excludes every registered point of sale from article changes; the group
    // does not depend on the flag and still gets the row.
    bd_.exec(QStringLiteral("UPDATE V_TA_TPV SET OL_EXCEPTOARTICULOS = 1"));
    propaga(1);
    EXPECT_TRUE(ui_->messages().empty());
    EXPECT_EQ(en(tpv_, QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS")).toInt(), 0);
    EXPECT_EQ(en(grp_, QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS")).toInt(), 1);

    // Without a key the statement would reach every row of every target.
    ui_->answer(ui::OK);
    QString tabla = QStringLiteral("V_MA_ARTICULOS");
    // The empty list of key values makes the call stop with a message.
    prop::ActualizaGEmpresas(tabla, 3, {});
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text,
              QStringLiteral("No se actualizaron las otras bases de datos: la fila de V_MA_ARTICULOS no está "
                             "identificada por su clave."));
    EXPECT_EQ(en(grp_, QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS")).toInt(), 1);
}

// An article and its price row in one visit per target: an unreachable
// point of sale is told once, one that takes no prices gets the article
// alone, and a target that refuses the article gets nothing more of the
// change, recorded and told once.
TEST_P(PropagacionEnMotores, AnArticleAndItsPriceRowTravelTogether)
{
    // A price row is identified by list, list type and article together, so three key values are
    // passed below, in that order.
    bd_.exec(QStringLiteral("INSERT INTO V_MA_PRECIOS (IDLISTA, TIPOLISTA, IDARTICULO, PRECIO1, NOMBRE) "
                            "VALUES ('   1', 'V', 'A1', 12.5, 'Mostrador')"));
    bd_.exec(QStringLiteral("UPDATE V_TA_TPV SET OL_EXCEPTOPRECIOS = 1"));
    puntoDeVenta("   2", "Caja Sur", bd_.servidor, settingstest::nombreUnico("noexiste"));
    // The article stands before its price, because a target that rejects a row gets none of the
    // rows after it. The action is an update, yet the targets start without these rows, so it must
    // insert whatever it does not find.
    const auto propagaArticuloYPrecio = [] {
        prop::ActualizaGEmpresas({{QStringLiteral("V_MA_ARTICULOS"), {QStringLiteral("'A1'")}, {}},
                                  {QStringLiteral("@ADMIN_V_MA_PRECIOS"),
                                   {QStringLiteral("'   1'"), QStringLiteral("'V'"), QStringLiteral("'A1'")}, {}}},
                                 2);
    };
    // A single answer suffices, although two rows are sent: the unreachable point of sale is
    // reported per visit, not per row.
    ui_->answer(ui::OK);
    propagaArticuloYPrecio();
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("No se pudo conectar al Punto de ventas Caja Sur"));
    EXPECT_EQ(en(tpv_, QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS WHERE IDARTICULO = 'A1'")).toInt(), 1);
    // The flag set above holds back the prices but not the article.
    EXPECT_EQ(en(tpv_, QStringLiteral("SELECT COUNT(*) FROM V_MA_PRECIOS")).toInt(), 0);
    EXPECT_EQ(en(grp_, QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS WHERE IDARTICULO = 'A1'")).toInt(), 1);
    EXPECT_DOUBLE_EQ(en(grp_, QStringLiteral("SELECT PRECIO1 FROM V_MA_PRECIOS WHERE IDLISTA = '   1' AND "
                                             "TIPOLISTA = 'V' AND IDARTICULO = 'A1'"))
                         .toDouble(),
                     12.5);
    EXPECT_EQ(en(grp_, QStringLiteral("SELECT NOMBRE FROM V_MA_PRECIOS")).text(), QStringLiteral("Mostrador"));

    // The group now refuses the article (a check of its own): its price row
    // is not sent either.
    bd_.exec(QStringLiteral("DELETE FROM V_MA_PRECIOS"), grp_);
    // The recreated table is empty, so the article goes out as an INSERT again, and its price of
    // 12.5 breaks the check.
    bd_.exec(bd_.sqlite() ? QStringLiteral("DROP TABLE V_MA_ARTICULOS") : QStringLiteral("DROP TABLE V_MA_ARTICULOS CASCADE"),
             grp_);
    bd_.exec(QStringLiteral("CREATE TABLE V_MA_ARTICULOS (IDARTICULO varchar(25) NOT NULL PRIMARY KEY, "
                            "DESCRIPCION varchar(150), PRECIO float CHECK (PRECIO < 10))"), grp_);
    // Drops the messages of the first call so that the indexes below start at zero.
    ui_->clear();
    ui_->answer(ui::OK).answer(ui::OK);
    propagaArticuloYPrecio();
    const auto m = ui_->messages();
    // One message for the lost connection and one for the rejected article; the price row adds
    // none.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, QStringLiteral("No se pudo conectar al Punto de ventas Caja Sur"));
    EXPECT_TRUE(m[1].text.startsWith(QStringLiteral("Error en base de datos "))) << m[1].text.toStdString();
    EXPECT_EQ(en(grp_, QStringLiteral("SELECT COUNT(*) FROM V_MA_PRECIOS")).toInt(), 0);
    // The first call recorded nothing, so this single entry is the article's INSERT.
    EXPECT_EQ(en(bd_.base, QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")).toInt(), 1);
    EXPECT_EQ(en(bd_.base, QStringLiteral("SELECT COUNT(*) FROM AUX_ERR WHERE SQL LIKE 'INSERT INTO V_MA_ARTICULOS(%'")).toInt(), 1);
}

TEST_P(PropagacionEnMotores, TargetConnectionAndColumnList)
{
    // The server and user start empty and are filled in by the call; only the database name is
    // given.
    QString servidor, base = tpv_, usuario;
    prop::ConectarGrupoEmpresas(servidor, base, usuario);
    EXPECT_EQ(servidor, bd_.servidor);   // refilled from GRP_Server, in the caller's variable too
    EXPECT_EQ(usuario, QStringLiteral("grupo"));
    // This reference stays valid when the target changes, because the connection object is reused;
    // the end of the test relies on it.
    db::DB_Dll& destino = prop::gBaseDestino();
    ASSERT_TRUE(destino.gOpenFlag);
    EXPECT_EQ(destino.gDbName, tpv_);

    QString tipos;
    // The last argument leaves out DESCRIPCION whatever its letter case, which reduces this table
    // to one column.
    const QString columnas = prop::VerificaCampos(QStringLiteral("V_TA_RUBROS"), destino, QStringLiteral("ID"),
                                                  QStringLiteral("IMAGEN"), {}, {}, false, tipos,
                                                  QStringLiteral("descripcion"));
    // PostgreSQL folds unquoted names to lower case, so the result is raised to upper case before
    // comparing.
    EXPECT_EQ(columnas.toUpper(), QStringLiteral("IDRUBRO"));
    EXPECT_EQ(tipos.split(QLatin1Char(',')).size(), 1);
    // With the flag set to true the names come back in square brackets.
    EXPECT_EQ(prop::VerificaCampos(QStringLiteral("V_TA_RUBROS"), destino, {}, {}, {}, {}, true, tipos).toUpper(),
              QStringLiteral("[IDRUBRO],[DESCRIPCION]"));
    const QStringList articulos = prop::VerificaCampos(QStringLiteral("V_MA_ARTICULOS"), destino, QStringLiteral("ID"),
                                                       QStringLiteral("imagen"), {}, {}, false, tipos)
                                      .toUpper()
                                      .split(QLatin1Char(','));
    ASSERT_GT(articulos.size(), 2);
    EXPECT_EQ(articulos[0], QStringLiteral("IDARTICULO"));
    EXPECT_EQ(articulos[1], QStringLiteral("DESCRIPCION"));
    // Exclusion goes by the whole column name: "imagen" removes IMAGEN but must not take
    // RUTAIMAGEN with it.
    EXPECT_TRUE(articulos.contains(QStringLiteral("RUTAIMAGEN")));
    EXPECT_FALSE(articulos.contains(QStringLiteral("IMAGEN")));
    // The types form a list parallel to the columns, one entry for each.
    EXPECT_EQ(tipos.split(QLatin1Char(',')).size(), articulos.size());
    // An unknown table gives an empty list and also empties the types left over from the previous
    // call.
    EXPECT_EQ(prop::VerificaCampos(QStringLiteral("NO_EXISTE"), destino, {}, {}, {}, {}, false, tipos), QString());
    EXPECT_TRUE(tipos.isEmpty());

    // A second target closes the first connection.
    QString otra = grp_;
    prop::ConectarGrupoEmpresas(servidor, otra, usuario);
    EXPECT_TRUE(destino.gOpenFlag);
    EXPECT_EQ(destino.gDbName, grp_);
}

// Runs each TEST_P above once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, PropagacionEnMotores,
                         ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL), settingstest::nombreMotor);

} // namespace
