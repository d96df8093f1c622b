/*
 * Exercises the saving of an article and the numbering of its codes against real databases, and
 * checks the stored rows as well as the returned values. Most tests follow one path: the fixture
 * opens an empty schema with one price list, a test fills a DatosArticulo or a lookup text, calls
 * GrabaArticulo, ElCodigo or siguienteCodigoArticulo, and reads the tables back with SQL. The
 * calls also write into the caller's objects, such as the assigned code or the cleaned text, so
 * those are checked too. Steps within a test build on the rows left by earlier steps, so their
 * order matters.
 */
#include "articles/artalta_codigos.h"
#include "articles/artalta_grabacion.h"
#include "articles/propagation.h"

#include "app/settings_fixture.h"
#include "db/quoting.h"
#include "platform/vb/vb.h"

#include <gtest/gtest.h>

namespace {

namespace alta = articles::alta;

// Right-aligns a code in 25 characters, the form in which article codes and barcodes are compared
// here: "1" becomes 24 blanks and a 1. A longer text would come back uncut.
QString codigo25(const char* c)
{
    return QString::fromLatin1(c).rightJustified(25, QLatin1Char(' '));
}

// Compares the generated SQL as text, so no database is needed. An apostrophe inside a value is
// doubled, and the word NULL is quoted like any other text instead of becoming a null.
TEST(FilasDeCodigo, StatementsQuoteTheirValues)
{
    EXPECT_EQ(alta::sqlInsertaSiFalta(QStringLiteral("v_ta_rubros"), QStringLiteral("idrubro"), QStringLiteral("   7"),
                                      QStringLiteral("D'Angelo")),
              QStringLiteral("if not exists(select idrubro from v_ta_rubros where idrubro = '   7') \r\n insert into "
                             "v_ta_rubros (idrubro, descripcion) values ('   7','D''Angelo')"));
    EXPECT_EQ(alta::sqlActualizaSiExiste(QStringLiteral("v_ta_unidad"), QStringLiteral("idunidad"), QStringLiteral("UD"),
                                         QStringLiteral("NULL")),
              QStringLiteral("if exists(select idunidad from v_ta_unidad where idunidad = 'UD') \r\n update v_ta_unidad "
                             "set descripcion = 'NULL' where idunidad = 'UD'"));
}

// The suite's schema with the main object open, on one engine.
class AltaArticuloEnMotores : public ::testing::TestWithParam<sql::Engine> {
protected:
    void SetUp() override
    {
        // PostgreSQL may be missing on a machine, so its tests are skipped then; for the other
        // engine a failed creation is an error. Both macros return from SetUp, and the test body
        // does not run after either.
        if (!bd_.crea(GetParam(), settingstest::nombreUnico("art"))) {
            if (GetParam() == sql::Engine::PostgreSQL)
                SKIP_WITHOUT_POSTGRES(bd_.why.toStdString());
            FAIL() << bd_.why.toStdString();
        }
        ASSERT_TRUE(bd_.abre());
        // The list code is stored as four characters while the rule below holds a bare "1", so a
        // save has to pad the setting to reach this row. The name ends up in the price row.
        bd_.exec(QStringLiteral("INSERT INTO V_MA_PRECIOSCAB (IDLISTA, TIPOLISTA, NOMBRE) VALUES ('   1', 'V', 'Lista uno')"));
        reglas_.idLista = QStringLiteral("1");
    }
    // Runs before the members are destroyed, so the release happens while bd_ still exists.
    void TearDown() override { articles::propagation::releaseBaseDestino(); }

    vb::Value valor(const QString& sql) const { return bd_.valor(sql); }
    // Reads one value as an integer; it serves for counts and also for a plain numeric column such
    // as ID.
    int cuenta(const QString& sql) const { return valor(sql).toInt(); }
    // Stores the code and barcode exactly as given, without padding. Pass the code through
    // codigo25 when the test needs an aligned one.
    void articulo(const char* codigo, const char* barra = "")
    {
        bd_.exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, CODIGOBARRA) VALUES (%1, 'x', %2)")
                     .arg(db::quoteText(QString::fromLatin1(codigo)), db::quoteText(QString::fromLatin1(barra))));
    }
    // Base article for the saves: no article code, no unit, a barcode with blanks around it, a
    // rubro given only by its description and a type given by code and description. Tests change
    // single fields of the copy they get.
    alta::DatosArticulo leche() const
    {
        alta::DatosArticulo d;
        d.codigoBarra = QStringLiteral(" 7790001 ");
        d.descripcion = QStringLiteral("Leche O'Higgins");
        d.precio = QStringLiteral("150.5");
        d.costo = QStringLiteral("100");
        d.tasaIva = QStringLiteral("21");
        d.descRubro = QStringLiteral("Lácteos, frescos");
        d.idTipo = QStringLiteral("7");
        d.descTipo = QStringLiteral("La Vaca");
        return d;
    }

    // Records the messages shown and supplies queued answers. Members are destroyed in reverse
    // order, so the database goes before it.
    testsupport::ScriptedUi ui_;
    settingstest::BaseDePrueba bd_;
    // GoogleTest builds a new fixture for each test, so rules changed in one test do not reach the
    // next.
    alta::ReglasGrabacion reglas_;
};

TEST_P(AltaArticuloEnMotores, LookupCodesFoundOrNumbered)
{
    QString d = QStringLiteral("Bebidas, \"sin\" alcohol'");
    // ElCodigo takes the text by reference and leaves it cleaned: the comma, the double quotes and
    // the apostrophe are gone afterwards. The first code in an empty table is 1000.
    EXPECT_EQ(alta::ElCodigo(QStringLiteral("v_ta_rubros"), d), QStringLiteral("1000"));
    EXPECT_EQ(d, QStringLiteral("Bebidas sin alcohol"));
    // The cleaned text is what gets stored, which is why the second lookup with the same variable
    // finds the row.
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM V_TA_RUBROS WHERE IDRUBRO = '1000'")).text(), d);
    // Found: its stored code, nothing written.
    EXPECT_EQ(alta::ElCodigo(QStringLiteral("V_TA_RUBROS"), d), QStringLiteral("1000"));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_TA_RUBROS")), 1);

    bd_.exec(QStringLiteral("INSERT INTO V_TA_TIPOARTICULO (IDTIPO, DESCRIPCION) VALUES (' 12', 'Vieja')"));
    QString marca = QStringLiteral("Nueva");
    // The highest code is 12, so the next is 13, written as a blank followed by three digits.
    EXPECT_EQ(alta::ElCodigo(QStringLiteral("V_TA_TipoArticulo"), marca), QStringLiteral(" 013"));
    // A name that several rows have as the database compares it: the very
    // text first, then the lowest code, whatever order the rows are stored in.
    bd_.exec(QStringLiteral("INSERT INTO V_TA_UNIDAD (IDUNIDAD, DESCRIPCION) VALUES ('UD', 'Unidad')"));
    bd_.exec(QStringLiteral("INSERT INTO V_TA_UNIDAD (IDUNIDAD, DESCRIPCION) VALUES ('   1', 'UNIDAD')"));
    // "Unidad" and "UNIDAD" each match one row to the letter. "unidad" matches neither exactly, so
    // the lowest code wins: '   1' sorts before 'UD' because a blank comes before letters,
    // although UD was stored first.
    for (const auto& [nombre, codigo] : {std::pair{"Unidad", "UD"}, {"UNIDAD", "   1"}, {"unidad", "   1"}}) {
        QString n = QString::fromLatin1(nombre);
        EXPECT_EQ(alta::ElCodigo(QStringLiteral("v_ta_unidad"), n), QString::fromLatin1(codigo)) << nombre;
    }
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_TA_UNIDAD")), 2);
    // The table must be empty here, because the last count of this test expects exactly the rows
    // of the used-up list.
    bd_.exec(QStringLiteral("DELETE FROM V_TA_UNIDAD"));

    QString otra = QStringLiteral("Otra");
    // The trailing blank in the table name is not ignored: the result is empty, with no family
    // code assigned.
    EXPECT_EQ(alta::ElCodigo(QStringLiteral("v_ta_familias "), otra), QString());
    // The assignment inside the call yields otra itself, so ElCodigo receives a reference to the
    // variable with its new text.
    EXPECT_EQ(alta::ElCodigo(QStringLiteral("Sexo"), otra = QStringLiteral("masculino")), QStringLiteral("M"));
    EXPECT_EQ(alta::ElCodigo(QStringLiteral("Sexo"), otra = QString()), QStringLiteral("F"));

    // Every first character used up: refused, nothing inserted.
    QStringList llenos{QStringLiteral(" 999")};
    // Together with ' 999' the two loops give 1 + 9 + 26 = 36 codes. Each has its three digits at
    // 999, so no first character has a number left.
    for (char c = '1'; c <= '9'; ++c)
        llenos << QString(QLatin1Char(c)) + QStringLiteral("999");
    for (char c = 'A'; c <= 'Z'; ++c)
        llenos << QString(QLatin1Char(c)) + QStringLiteral("999");
    QStringList filas;
    for (const QString& c : llenos)
        filas << QStringLiteral("(%1, 'u')").arg(db::quoteText(c));
    // One INSERT with all 36 rows, each value quoted before the list is joined.
    bd_.exec(QStringLiteral("INSERT INTO V_TA_UNIDAD (IDUNIDAD, DESCRIPCION) VALUES ") + filas.join(QLatin1Char(',')));
    QString unidad = QStringLiteral("Bolsa");
    // A plain try block is used because the text of the error is checked as well. ADD_FAILURE does
    // not stop the test, so the row count below is still compared when nothing is thrown.
    try {
        alta::ElCodigo(QStringLiteral("v_ta_unidad"), unidad);
        ADD_FAILURE() << "no se rechazo";
    } catch (const core::VbError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("No quedan codigos libres en v_ta_unidad: \"Bolsa\" no se pudo dar de alta."));
    }
    // Still 36 rows: the refused unit left none behind.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_TA_UNIDAD")), llenos.size());
}

TEST_P(AltaArticuloEnMotores, NextArticleCode)
{
    // With no articles the numbering starts at 1.
    EXPECT_EQ(alta::siguienteCodigoArticulo(), codigo25("1"));
    articulo("0099");
    // Replaces the unpadded code with its 25-character form, so that the numbering sees an aligned
    // code.
    bd_.exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET IDARTICULO = %1").arg(db::quoteText(codigo25("0099"))));
    // The width of the digits is kept: 0099 is followed by 0100, not by 100.
    EXPECT_EQ(alta::siguienteCodigoArticulo(), codigo25("0100"));
    bd_.exec(QStringLiteral("DELETE FROM V_MA_ARTICULOS"));
    // The candidate 8 is taken by a code without leading blanks: the first
    // gap of the right-aligned codes.
    for (const char* c : {"2", "3", "4", "7"})
        articulo(codigo25(c).toLatin1().constData());
    articulo("8");
    // The greatest aligned code is 7, so 8 is tried first and found taken. Code 1 is free too, but
    // the expected answer is 5, the first free number after a stored code.
    EXPECT_EQ(alta::siguienteCodigoArticulo(), codigo25("5"));
}

TEST_P(AltaArticuloEnMotores, CreatesThenUpdatesWithTheirRowsInOneGo)
{
    alta::DatosArticulo d = leche();
    const alta::ResultadoGrabacion r = alta::GrabaArticulo(d, reglas_);
    EXPECT_TRUE(ui_->messages().empty());
    // Fatal on purpose of the code below: the queries that follow are built from r.codigo.
    ASSERT_EQ(r.resultado, alta::Grabacion::Creado);
    // The result carries the aligned code as stored, while the caller's article gets the bare "1".
    EXPECT_EQ(r.codigo, codigo25("1"));
    EXPECT_EQ(d.idArticulo, QStringLiteral("1"));
    const QString donde = QStringLiteral(" FROM V_MA_ARTICULOS WHERE IDARTICULO = %1").arg(db::quoteText(r.codigo));
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION") + donde).text(), QStringLiteral("Leche O'Higgins"));
    // The column holds the barcode padded, so it is trimmed before the comparison; the blanks
    // typed around it are gone as well.
    EXPECT_EQ(vb::Trim(valor(QStringLiteral("SELECT CODIGOBARRA") + donde).text()), QStringLiteral("7790001"));
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT PRECIO1") + donde).toDouble(), 150.5);
    // The article named no unit: it gets UD, and the save also adds that unit's row, checked
    // further down.
    EXPECT_EQ(valor(QStringLiteral("SELECT IDUNIDAD") + donde).text(), QStringLiteral("UD"));
    // The type came as "7" and is stored right-aligned in four characters. The rubro came without
    // a code, so it is numbered like any new lookup text.
    EXPECT_EQ(valor(QStringLiteral("SELECT IDTIPO") + donde).text(), QStringLiteral("   7"));
    EXPECT_EQ(valor(QStringLiteral("SELECT IDRUBRO") + donde).text(), QStringLiteral("1000"));
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM V_TA_RUBROS WHERE IDRUBRO = '1000'")).text(),
              QStringLiteral("Lácteos frescos"));
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM V_TA_TIPOARTICULO WHERE IDTIPO = '   7'")).text(),
              QStringLiteral("La Vaca"));
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM V_TA_UNIDAD WHERE IDUNIDAD = 'UD'")).text(),
              QStringLiteral("UNIDAD"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMBRE FROM V_MA_PRECIOS WHERE IDLISTA = '   1' AND TIPOLISTA = 'V'")).text(),
              QStringLiteral("Lista uno"));
    // (150.5 - 100) / 100 gives 50.5 percent. The 21 percent VAT is not taken out first; that
    // would leave about 124.38 and a margin near 24.38. No WHERE is needed, since there is a
    // single price row.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT UTILIDAD FROM V_MA_PRECIOS")).toDouble(), 50.5);

    // The same barcode again: the article is rewritten, not doubled.
    alta::DatosArticulo otra = leche();
    otra.precio = QStringLiteral("175");
    otra.descTipo = QStringLiteral("La Vaca Feliz");
    // This copy carries no article code, so the match with the stored article comes from the
    // barcode.
    const alta::ResultadoGrabacion r2 = alta::GrabaArticulo(otra, reglas_);
    EXPECT_TRUE(ui_->messages().empty());
    EXPECT_EQ(r2.resultado, alta::Grabacion::Actualizado);
    EXPECT_EQ(r2.codigo, r.codigo);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS")), 1);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MA_PRECIOS")), 1);
    // The new price must reach both places, the price row and the article itself.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT PRECIO1 FROM V_MA_PRECIOS")).toDouble(), 175.0);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT PRECIO1") + donde).toDouble(), 175.0);
}

TEST_P(AltaArticuloEnMotores, RefusedRowUndoesTheWholeSave)
{
    alta::DatosArticulo d = leche();
    d.codigoArtProveedor = QString(40, QLatin1Char('x'));   // longer than its column
    // The answer is queued before the save, because the message appears while GrabaArticulo is
    // running.
    ui_->answer(ui::OK);
    const alta::ResultadoGrabacion r = alta::GrabaArticulo(d, reglas_);
    EXPECT_EQ(r.resultado, alta::Grabacion::Rechazado);
    EXPECT_TRUE(r.codigo.isEmpty());
    ASSERT_FALSE(ui_->messages().empty());
    // Just the ending is compared, since the text before it can differ between engines.
    EXPECT_TRUE(ui_->messages().back().text.endsWith(QStringLiteral("\r\nEl articulo no se grabo.")));
    EXPECT_EQ(ui_->messages().back().title, QStringLiteral("Atención"));
    // The rubro, type and unit rows belong to the same save, so they have to disappear with the
    // article.
    for (const char* tabla : {"V_MA_ARTICULOS", "V_MA_PRECIOS", "V_TA_RUBROS", "V_TA_TIPOARTICULO", "V_TA_UNIDAD"})
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(tabla)), 0) << tabla;

    // Drops the recorded messages so that the count below covers the second save alone, then
    // queues an answer for its message.
    ui_->clear();
    ui_->answer(ui::OK);
    alta::DatosArticulo vacio = leche();
    // Blanks do not count as a description; the save is refused with one message.
    vacio.descripcion = QStringLiteral("   ");
    EXPECT_EQ(alta::GrabaArticulo(vacio, reglas_).resultado, alta::Grabacion::Rechazado);
    ASSERT_EQ(ui_->messages().size(), 1u);
    EXPECT_EQ(ui_->messages()[0].text, QStringLiteral("Complete la descripcion del articulo para grabarlo."));
}

TEST_P(AltaArticuloEnMotores, ScaleArticleWithoutBarcodeGetsOneFromItsCode)
{
    alta::DatosArticulo d = leche();
    d.codigoBarra.clear();
    d.pesable = true;
    // The barcode is the new article code filled with zeros to this length: code 1 with length 6
    // gives 000001.
    reglas_.largoCodigoBalanza = 6;
    const alta::ResultadoGrabacion r = alta::GrabaArticulo(d, reglas_);
    ASSERT_EQ(r.resultado, alta::Grabacion::Creado);
    // The generated barcode is also written back into the caller's article.
    EXPECT_EQ(d.codigoBarra, QStringLiteral("000001"));
    EXPECT_EQ(vb::Trim(valor(QStringLiteral("SELECT CODIGOBARRA FROM V_MA_ARTICULOS")).text()), QStringLiteral("000001"));
    EXPECT_TRUE(valor(QStringLiteral("SELECT PESABLE FROM V_MA_ARTICULOS")).toBool());
}

TEST_P(AltaArticuloEnMotores, FamilyColourSizeAndSexCodes)
{
    // Two new levels on an empty table; the caller's text ends as the last level.
    QString familia = QStringLiteral("Bebidas\u00ffGaseosas, light");
    // The character U+00FF separates the levels and each level takes two digits: Bebidas becomes
    // 01 and Gaseosas, below it, 0101.
    EXPECT_EQ(alta::ElCodigo(QStringLiteral("V_TA_FAMILIAS"), familia), QStringLiteral("0101"));
    EXPECT_EQ(familia, QStringLiteral("Gaseosas light"));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_TA_FAMILIAS")), 2);
    // A known level is found among all of its level; the next is numbered under it.
    familia = QStringLiteral("Bebidas\u00ffAguas");
    EXPECT_EQ(alta::ElCodigo(QStringLiteral("v_ta_familias"), familia), QStringLiteral("0102"));
    familia = QStringLiteral("Almacen");
    // A single level is numbered among the two-digit codes, where 01 is the greatest.
    EXPECT_EQ(alta::ElCodigo(QStringLiteral("v_ta_familias"), familia), QStringLiteral("02"));
    // A description starting with the separator is numbered at level 2
    // without a parent: after the greatest 4-character code, whatever its parent.
    familia = QStringLiteral("\u00ffSueltos");
    // The greatest four-character code is 0102, hence 0103.
    EXPECT_EQ(alta::ElCodigo(QStringLiteral("v_ta_familias"), familia), QStringLiteral("0103"));

    QString color = QStringLiteral(" Rojo ");
    const QString primero = QStringLiteral("1").rightJustified(25);
    // The blanks around the name are dropped, since the later lookup of "Rojo" finds this same
    // entry.
    EXPECT_EQ(alta::ElCodigo(QStringLiteral("Color"), color), primero);
    color = QStringLiteral("Azul");
    // The kind is recognised whatever its letter case, and the count goes on from the colour
    // stored before.
    EXPECT_EQ(alta::ElCodigo(QStringLiteral("COLOR"), color), QStringLiteral("2").rightJustified(25));
    color = QStringLiteral("Rojo");
    EXPECT_EQ(alta::ElCodigo(QStringLiteral("Color"), color), primero);   // found, nothing written
    QString talle = QStringLiteral("XL");
    EXPECT_EQ(alta::ElCodigo(QStringLiteral("Talle"), talle), primero);   // sizes count apart
    QString blanco = QStringLiteral("  ");
    // A blank name gets an empty code instead of a new number.
    EXPECT_TRUE(alta::ElCodigo(QStringLiteral("Talle"), blanco).isEmpty());
    // Rojo and Azul only: the repeated lookup added no row. An underscore in LIKE matches any one
    // character, itself included.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE LIKE 'COLOR_ART_%'")), 2);
    // The key ends with the name of the size and the value repeats it.
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'TALLE_ART_XL'")).text(),
              QStringLiteral("XL"));

    struct Caso { const char* palabra; const char* letra; };
    // An empty word gives F and an unknown one gives U, so a letter comes back even for text that
    // matches nothing.
    for (const Caso& c : {Caso{"masculino", "M"}, Caso{"", "F"}, Caso{"Derecha", "D"}, Caso{"izquierdo", "I"},
                          Caso{"otro", "U"}}) {
        QString v = QString::fromLatin1(c.palabra);
        EXPECT_EQ(alta::ElCodigo(QStringLiteral("Sexo"), v), QString::fromLatin1(c.letra)) << c.palabra;
    }
}

TEST_P(AltaArticuloEnMotores, NewArticleModeCopiesGeneralEquivalences)
{
    // Four rows for two articles: KG to GR is general and appears under both, LT to KG is general,
    // and KG to TN is private because PARATODOS is 0. Both %1 and %2 are replaced in a single
    // pass.
    bd_.exec(QStringLiteral("INSERT INTO S_TA_EQUIV (IDARTICULO, IDUNIDAD, IDUNIDAD_EQUIV, COEFICIENTE, PARATODOS) VALUES "
                            "(%1, 'KG', 'GR', 1000, 1), (%2, 'KG', 'GR', 1000, 1), (%1, 'LT', 'KG', 0.5, 1), "
                            "(%1, 'KG', 'TN', 0.001, 0)")
                 .arg(db::quoteText(codigo25("90")), db::quoteText(codigo25("91"))));
    alta::DatosArticulo d = leche();
    d.idUnidad = QStringLiteral("KG");
    // The window's own save copies nothing.
    ASSERT_EQ(alta::GrabaArticulo(d, reglas_).resultado, alta::Grabacion::Creado);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM S_TA_EQUIV WHERE IDARTICULO = ") + db::quoteText(codigo25("1"))), 0);

    // The different barcode below matters as much as this switch: with the first one the save
    // would update article 1 instead of creating article 2.
    reglas_.copiaEquivalencias = true;
    alta::DatosArticulo otra = leche();
    otra.codigoBarra = QStringLiteral("7790002");
    otra.idUnidad = QStringLiteral("KG");
    ASSERT_EQ(alta::GrabaArticulo(otra, reglas_).resultado, alta::Grabacion::Creado);
    const QString nueva = db::quoteText(codigo25("2"));
    // Both sides of the unit, each distinct pair once; the private one stays behind.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM S_TA_EQUIV WHERE PARATODOS = 1 AND IDARTICULO = ") + nueva), 2);
    // The coefficient is copied as it stands, also when the article's unit is on the right-hand
    // side of the pair.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT COEFICIENTE FROM S_TA_EQUIV WHERE IDUNIDAD = 'LT' AND IDARTICULO = ")
                           + nueva)
                         .toDouble(),
                     0.5);
}

TEST_P(AltaArticuloEnMotores, AutomaticBarcodeIsTheRowNumberOnUpdate)
{
    // These two take row numbers 1 and 2, so the article saved next is row 3.
    articulo("90", "111");
    articulo("91", "222");
    alta::DatosArticulo d = leche();
    ASSERT_EQ(alta::GrabaArticulo(d, reglas_).resultado, alta::Grabacion::Creado);
    // Tail of a query, completed by the SELECT placed before it. It finds the article by its
    // original barcode, so it must be used before the update replaces that barcode.
    const QString laLeche = QStringLiteral(" FROM V_MA_ARTICULOS WHERE CODIGOBARRA = ") + db::quoteText(codigo25("7790001"));
    // The database numbered the rows: the third article is 3. A new article
    // keeps its barcode even with the setting on.
    reglas_.codigoBarraAutomatico = true;
    // Reads the ID itself, not a count.
    ASSERT_EQ(cuenta(QStringLiteral("SELECT ID") + laLeche), 3);
    alta::DatosArticulo otra = leche();
    otra.codigoBarra = QStringLiteral("7790002");
    ASSERT_EQ(alta::GrabaArticulo(otra, reglas_).resultado, alta::Grabacion::Creado);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS WHERE CODIGOBARRA = ")
                     + db::quoteText(codigo25("7790002"))),
              1);

    // The update writes the row number as the barcode, right-aligned in 25.
    alta::DatosArticulo tercera = leche();
    // The match is made with the old barcode 7790001; the row number replaces it afterwards.
    ASSERT_EQ(alta::GrabaArticulo(tercera, reglas_).resultado, alta::Grabacion::Actualizado);
    // The description ties the new barcode to the right article, because the barcode alone could
    // sit on another row.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS WHERE CODIGOBARRA = ") + db::quoteText(codigo25("3"))
                     + QStringLiteral(" AND DESCRIPCION = 'Leche O''Higgins'")),
              1);
    // The caller's article receives the number without padding.
    EXPECT_EQ(tercera.codigoBarra, QStringLiteral("3"));
    // Two prepared rows and two created ones make 4; the update neither added a row nor changed
    // the numbering.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM V_MA_ARTICULOS")), 4);
}

// An existing article's price row keeps how its price is stated (CONIVA)
// and its other prices, and takes the currency and the rubro; the cost goes
// into a supplier price column only in retail mode.
TEST_P(AltaArticuloEnMotores, ExistingPriceRowKeepsItsVatAndPrices)
{
    alta::DatosArticulo d = leche();
    ASSERT_EQ(alta::GrabaArticulo(d, reglas_).resultado, alta::Grabacion::Creado);
    const QString fila = QStringLiteral(" FROM V_MA_PRECIOS WHERE IDLISTA = '   1'");
    // Touches the one price row there is, giving it values that the next saves must leave in
    // place.
    bd_.exec(QStringLiteral("UPDATE V_MA_PRECIOS SET CONIVA = 0, PRECIO = 7, PRECIO2 = 8"));
    struct Caso {
        bool retail;
        double precio, precio2;
    };
    // Both rounds work on the same row. The first, without retail mode, keeps 7 and 8; the second
    // starts from those and puts the cost, 100, into PRECIO2.
    for (const Caso& c : {Caso{false, 7, 8}, Caso{true, 7, 100}}) {
        reglas_.modoRetail = c.retail;
        // The supplier class picks the column: "2" means PRECIO2, so PRECIO stays at 7.
        reglas_.claseProveedor = c.retail ? QStringLiteral("2") : QString();
        alta::DatosArticulo otra = leche();
        otra.precio = QStringLiteral("175");
        ASSERT_EQ(alta::GrabaArticulo(otra, reglas_).resultado, alta::Grabacion::Actualizado);
        EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*)") + fila), 1);
        EXPECT_FALSE(valor(QStringLiteral("SELECT CONIVA") + fila).toBool()) << c.retail;
        EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT PRECIO1") + fila).toDouble(), 175.0);
        EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT PRECIO") + fila).toDouble(), c.precio) << c.retail;
        EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT PRECIO2") + fila).toDouble(), c.precio2) << c.retail;
        EXPECT_EQ(valor(QStringLiteral("SELECT IDMONEDA") + fila).text(), QStringLiteral("   1"));
        EXPECT_EQ(valor(QStringLiteral("SELECT RUBRO") + fila).text(), QStringLiteral("1000"));
    }
    // A row the update inserts for an existing article carries them too.
    bd_.exec(QStringLiteral("DELETE FROM V_MA_PRECIOS"));
    // Only the mode is switched off; the class still holds "2" from the last round.
    reglas_.modoRetail = false;
    alta::DatosArticulo tercera = leche();
    ASSERT_EQ(alta::GrabaArticulo(tercera, reglas_).resultado, alta::Grabacion::Actualizado);
    EXPECT_EQ(valor(QStringLiteral("SELECT IDMONEDA") + fila).text(), QStringLiteral("   1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT RUBRO") + fila).text(), QStringLiteral("1000"));
    // A row inserted by an update has CONIVA off, unlike the row a creation writes in the
    // blank-list test, where it is 1.
    EXPECT_FALSE(valor(QStringLiteral("SELECT CONIVA") + fila).toBool());
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT PRECIO") + fila).toDouble(), 0.0);
}

// A blank price-list setting (a missing one reads as one blank): a new
// article still gets its price row, under the blank list; an existing one
// gets none.
TEST_P(AltaArticuloEnMotores, BlankPriceListSetting)
{
    reglas_.idLista = QStringLiteral(" ");
    alta::DatosArticulo d = leche();
    ASSERT_EQ(alta::GrabaArticulo(d, reglas_).resultado, alta::Grabacion::Creado);
    EXPECT_TRUE(ui_->messages().empty());
    // Trimming both sides makes the comparison independent of how many blanks the column holds.
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MA_PRECIOS WHERE LTRIM(RTRIM(IDLISTA)) = '' AND CONIVA = 1")), 1);
    // Without this the row from the creation would still be there and hide whether the update adds
    // one.
    bd_.exec(QStringLiteral("DELETE FROM V_MA_PRECIOS"));
    alta::DatosArticulo otra = leche();
    ASSERT_EQ(alta::GrabaArticulo(otra, reglas_).resultado, alta::Grabacion::Actualizado);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM V_MA_PRECIOS")), 0);
}

// The search past taken codes tells each code it tries.
TEST_P(AltaArticuloEnMotores, CodeSearchReportsEachCodeTried)
{
    // The temporary byte array lives until the whole statement ends, so the pointer stays valid
    // during the call.
    articulo(codigo25("1").toLatin1().constData());
    articulo(codigo25("2").toLatin1().constData());
    articulo("Z9", "3");   // the next code, taken as a barcode
    QStringList avisos;
    // The lambda keeps a reference to avisos, which outlives the call.
    const QString codigo = alta::siguienteCodigoArticulo([&](const QString& t) { avisos << t; });
    // Number 3 is tried once and refused because another article has it as a barcode. The search
    // then returns an empty code, which a caller must check before using it.
    EXPECT_TRUE(codigo.isEmpty());
    EXPECT_EQ(avisos, QStringList{QStringLiteral("Buscando Codigo ") + codigo25("3")});
}

// Runs each parameterised test once per engine, so an expectation has to hold on both.
// FilasDeCodigo is a plain test and runs once.
INSTANTIATE_TEST_SUITE_P(Engines, AltaArticuloEnMotores,
                         ::testing::Values(sql::Engine::SQLite, sql::Engine::PostgreSQL), settingstest::nombreMotor);

} // namespace
