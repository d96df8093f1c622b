/*
 * Checks the article finder and the account and dispatch lookups through what they return and what
 * they leave in their by-reference arguments. Each database fixture inserts its rows in SetUp, and
 * its tests then search for texts that can match only through a particular column, prefix or
 * template. Article searches go through busca, which fills the arguments with marker values first,
 * so that an untouched argument can be told from a rewritten one. The finder takes its settings
 * from entorno_ by way of a function installed in SetUp, so a test changes that member before
 * searching. The first test needs no rows: it compares statement texts only.
 */
#include "lookup/existearticulo.h"

#include "base_fixture.h"
#include "db/quoting.h"
#include "platform/companion/utiles.h"

namespace {

using lookup::SentenciaArticulo;

// Codes and barcodes are stored completed to 25 characters, so a row inserted without this would
// not look like the ones the finder is meant to match.
QString cc(const QString& c) { return vexalon2::Utiles().CompletaCodigo(c, 25); }
// The result is a whole SQL literal, quotes included, which is why the INSERT templates below put
// no quotes of their own around these arguments.
QString q(const QString& t) { return db::quoteText(t); }

// Texts are compared character by character, double blanks included. The apostrophe in the code
// must come out doubled: O'X becomes 'O''X'.
TEST(SentenciasArticulo, TextsOfTheChain) {
    const QString c = QStringLiteral("O'X");
    using S = SentenciaArticulo;
    // Two statements use more than the code. The list " 1 " is trimmed and right-aligned to four
    // places, giving '   1', and the account " P'1 " is trimmed and quoted, giving 'P''1'.
    const std::pair<S, QString> casos[] = {
        {S::CodigoDirecto, "SELECT *,IDUNIDAD AS UDBASE FROM V_MA_ARTICULOS WHERE idarticulo =  'O''X'"},
        {S::BarraDirecta, "SELECT *,IDUNIDAD AS UDBASE FROM V_MA_ARTICULOS WHERE codigobarra =  'O''X'"},
        {S::Codigo, "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE IDARTICULO = 'O''X'"},
        {S::Barra, "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE codigobarra =  'O''X'"},
        {S::BarraDun, "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UD_TTE,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE "
                      "CODIGOBARRADUN = 'O''X'"},
        {S::Barra3, "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UMCB3,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE "
                    "CODIGOBARRA3 = 'O''X'"},
        {S::PrecioProveedor, "SELECT IDARTICULO,IDARTICULOPROVEEDOR,idunidad as UdBase FROM V_MA_PRECIOS WHERE "
                             "IDARTICULOPROVEEDOR = 'O''X' and IDLISTA = '   1' AND TIPOLISTA = 'C'"},
        {S::ArticuloDePrecio, "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE idarticulo = 'O''X'"},
        {S::CodigoProveedor, "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE CodigoArtProveedor = 'O''X' and "
                             "CuentaProveedor = 'P''1'"},
    };
    // List and account are passed for all the statements; those that don't use them must show no
    // trace of them in their text.
    for (const auto& [s, texto] : casos)
        EXPECT_EQ(lookup::sentenciaArticulo(s, c, QStringLiteral(" 1 "), QStringLiteral(" P'1 ")), texto)
            << texto.toStdString();
}

// Fixture whose articles are each reachable by different keys, so the article found also tells
// which search of the chain matched.
class Buscador : public lookuptest::ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the inserts would run on a fixture that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Inserts an article with unit UN. The optional columns and values get their leading comma
        // only when present, and both lists must have the same length and order. All the arguments
        // go into one arg call, so a percent sign inside a value is not taken for a placeholder.
        const auto art = [&](const QString& id, const QString& desc, const QString& columnas, const QString& valores) {
            exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD%1) VALUES (%2, %3, 'UN'%4)")
                     .arg(columnas.isEmpty() ? QString() : u',' + columnas, q(cc(id)), q(desc),
                          valores.isEmpty() ? QString() : u',' + valores));
        };
        // Article 123 has a main barcode and a DUN barcode. Its UD_TTE of CAJ differs from UN, so
        // a mix-up between transport unit and base unit would show in udBase.
        art(QStringLiteral("123"), QStringLiteral("Martillo"), QStringLiteral("CODIGOBARRA, CODIGOBARRADUN, UD_TTE"),
            q(cc(QStringLiteral("7791234567893"))) + u',' + q(cc(QStringLiteral("17791234567890"))) +
                QStringLiteral(", 'CAJ'"));
        // Reachable through the third barcode, whose own unit PAQ again differs from the base unit
        // UN.
        art(QStringLiteral("124"), QStringLiteral("Clavos"), QStringLiteral("CODIGOBARRA3, UMCB3"),
            q(cc(QStringLiteral("ALT-3"))) + QStringLiteral(", 'PAQ'"));
        // The supplier's code matches only together with the account P1, as the CodigoProveedor
        // statement filters on both columns.
        art(QStringLiteral("125"), QStringLiteral("Tornillo"), QStringLiteral("CODIGOARTPROVEEDOR, CUENTAPROVEEDOR"),
            q(cc(QStringLiteral("PRV.1"))) + QStringLiteral(", 'P1'"));
        art(QStringLiteral("O'HARA"), QStringLiteral("Con apóstrofo"), QString(), QString());
        art(QStringLiteral("01234"), QStringLiteral("Queso"), QString(), QString());
        // The helper inserts UN for all articles, so the unit is changed afterwards. The scale
        // tests need 01234 kept in kilos and 12345 kept in units.
        exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET IDUNIDAD = 'KG' WHERE IDARTICULO = %1").arg(q(cc("01234"))));
        art(QStringLiteral("12345"), QStringLiteral("Jamón"), QString(), QString());
        // A purchase price that leads from SUP9 to article 123. The list number is written four
        // places wide, the form in which the statement compares it.
        exec(QStringLiteral("INSERT INTO V_MA_PRECIOS (IDLISTA, TIPOLISTA, IDARTICULO, IDARTICULOPROVEEDOR, IDUNIDAD) "
                            "VALUES ('   1', 'C', %1, %2, 'DOC')")
                 .arg(q(cc(QStringLiteral("123"))), q(cc(QStringLiteral("SUP9")))));
        // No article 999 is inserted, so this price row matches while the article lookup that
        // follows it finds nothing.
        exec(QStringLiteral("INSERT INTO V_MA_PRECIOS (IDLISTA, TIPOLISTA, IDARTICULO, IDARTICULOPROVEEDOR, IDUNIDAD) "
                            "VALUES ('   1', 'C', %1, %2, 'BOL')")
                 .arg(q(cc(QStringLiteral("999"))), q(cc(QStringLiteral("HUERFANO")))));
        // The function returns entorno_ as it stands at each call, so a test can change a setting
        // between two searches without installing it again.
        lookup::instalaEntornoArticulo([this] { return entorno_; });
    }
    void TearDown() override {
        // The installed function holds a pointer to this fixture and must be removed before the
        // object goes away.
        lookup::instalaEntornoArticulo({});
        ConBase::TearDown();
    }

    // What the finder left in its arguments, gathered so that a test can check one search as a
    // single value.
    struct Salida {
        bool encontrado;
        QString codigo, descripcion, udBase, lote;
        double cantidad;
        double importe;
        bool directo;
    };
    // Runs one search with marker values in the arguments: description "previa", quantity 99,
    // amount 7 and so on. A marker still there afterwards means the finder did not write that
    // argument.
    Salida busca(const QString& texto, const QString& cuenta = {}, const QString& lista = {}, bool directo = false) {
        Salida s{};
        s.codigo = texto;
        s.descripcion = QStringLiteral("previa");
        s.udBase = QStringLiteral("ud previa");
        s.lote = QStringLiteral("lote previo");
        s.cantidad = 99;
        s.directo = directo;
        vb::Currency importe = vb::Currency::fromInt(7);
        qint16 modo = 0;
        ado::Recordset rs;
        s.encontrado = lookup::ExisteArticulo(s.codigo, rs, true, s.directo, s.descripcion, cuenta, s.udBase, lista,
                                              s.cantidad, importe, s.lote, QStringLiteral("FC"), modo);
        s.importe = importe.toDouble();
        // A found code may come back in its padded form. Trimming lets the tests compare short
        // codes, but it also means they do not check the padding.
        s.codigo = s.codigo.trimmed();
        return s;
    }

    // Settings the finder sees during a test. They start at their defaults, as GoogleTest builds a
    // new fixture object for each test.
    lookup::EntornoArticulo entorno_;
};

TEST_P(Buscador, FindsByEveryKindOfCode) {
    struct Caso {
        const char* texto;
        const char* cuenta;
        const char* lista;
        const char* codigo;
        const char* descripcion;
        const char* udBase;
    };
    // SUP9 takes two steps: the price row of list '   1' gives article 123, then the article is
    // read. The base unit expected is the article's UN, not the price row's DOC, just as the DUN
    // row does not yield CAJ.
    const Caso casos[] = {
        {"123", "", "", "123", "Martillo", "UN"},
        {"7791234567893", "", "", "123", "Martillo", "UN"},            // main barcode
        {"17791234567890", "", "", "123", "Martillo", "UN"},           // DUN
        {"alt-3", "", "", "124", "Clavos", "UN"},                       // alternate 3, case ignored
        {"O'HARA", "", "", "O'HARA", "Con apóstrofo", "UN"},            // apostrophe stays inside its literal
        {"SUP9", "P1", "1", "123", "Martillo", "UN"},                   // supplier code in a purchase list
        {"PRV.1", "P1", "", "125", "Tornillo", "UN"},                   // supplier's code of the article
    };
    for (const Caso& c : casos) {
        const Salida s = busca(QString::fromUtf8(c.texto), QString::fromLatin1(c.cuenta), QString::fromLatin1(c.lista));
        EXPECT_TRUE(s.encontrado) << c.texto;
        EXPECT_EQ(s.codigo, QString::fromUtf8(c.codigo)) << c.texto;
        EXPECT_EQ(s.descripcion, QString::fromUtf8(c.descripcion)) << c.texto;
        EXPECT_EQ(s.udBase.trimmed(), QString::fromLatin1(c.udBase)) << c.texto;
        // None of these texts has a quantity prefix, so the quantity passed in must survive.
        EXPECT_DOUBLE_EQ(s.cantidad, 99) << c.texto;
    }
}

TEST_P(Buscador, NotFoundLeavesTheReducedTextAndTheDescription) {
    // The apostrophes and the OR are part of one searched literal, so no row matches and the text
    // comes back whole.
    Salida s = busca(QStringLiteral("NADA' OR '1'='1"));
    EXPECT_FALSE(s.encontrado);
    EXPECT_EQ(s.codigo, QStringLiteral("NADA' OR '1'='1"));
    EXPECT_EQ(s.descripcion, QStringLiteral("previa"));
    // A failed search empties the base unit but keeps the description, unlike a blank text, which
    // leaves both alone.
    EXPECT_EQ(s.udBase, QString());
    // The price row matched, its article did not: its code and unit stay.
    s = busca(QStringLiteral("HUERFANO"), QStringLiteral("P1"), QStringLiteral("1"));
    EXPECT_FALSE(s.encontrado);
    EXPECT_EQ(s.codigo, QStringLiteral("999"));
    EXPECT_EQ(s.udBase.trimmed(), QStringLiteral("BOL"));
}

// A blank text returns before the base unit is cleared, so even "ud previa" is still there.
TEST_P(Buscador, BlankTextChangesNothing) {
    const Salida s = busca(QStringLiteral("   "));
    EXPECT_FALSE(s.encontrado);
    EXPECT_EQ(s.udBase, QStringLiteral("ud previa"));
    EXPECT_EQ(s.descripcion, QStringLiteral("previa"));
}

TEST_P(Buscador, QuantityAndLotPrefixes) {
    // The number before the asterisk becomes the quantity and the rest is searched: 3*123 gives
    // quantity 3 and article 123.
    Salida s = busca(QStringLiteral("3*123"));
    EXPECT_TRUE(s.encontrado);
    EXPECT_DOUBLE_EQ(s.cantidad, 3);
    // A zero quantity makes the search fail although article 123 exists. The text keeps its
    // prefix, yet the quantity argument does become 0.
    s = busca(QStringLiteral("0*123"));
    EXPECT_FALSE(s.encontrado);
    EXPECT_EQ(s.codigo, QStringLiteral("0*123"));
    EXPECT_DOUBLE_EQ(s.cantidad, 0);

    // With this setting on, the digits before an A are the lot and those after it the code:
    // 1520A123 gives lot 1520 and article 123.
    entorno_.asignaLoteIng = true;
    s = busca(QStringLiteral("1520A123"));
    EXPECT_TRUE(s.encontrado);
    EXPECT_EQ(s.lote, QStringLiteral("1520"));
    EXPECT_EQ(s.codigo, QStringLiteral("123"));
    // The letter may be lower case. With nothing before it the lot is emptied, not left at its
    // previous value.
    s = busca(QStringLiteral("a123"));
    EXPECT_TRUE(s.encontrado);
    EXPECT_EQ(s.lote, QString());
    // Both texts have another letter after the A, so they are not split: the lot keeps its marker
    // and the whole text stays as the code.
    for (const char* entero : {"AB1", "12A3B"}) {
        s = busca(QString::fromLatin1(entero));
        EXPECT_EQ(s.lote, QStringLiteral("lote previo")) << entero;
        EXPECT_EQ(s.codigo, QString::fromLatin1(entero)) << entero;
    }
}

TEST_P(Buscador, ScaleBarcodesFindTheShortCode) {
    // C marks the code digits and T the amount. In 2012340012507 the cut is 2, 01234, 001250, 7;
    // with two decimals the amount is 12.50, and the quantity becomes 1.
    entorno_.tipoEAN = QStringLiteral("2CCCCCTTTTTT0");
    entorno_.decimalesEAN = QStringLiteral("2");
    Salida s = busca(QStringLiteral("2012340012507"));
    EXPECT_TRUE(s.encontrado);
    EXPECT_EQ(s.codigo, QStringLiteral("01234"));
    EXPECT_DOUBLE_EQ(s.importe, 12.5);
    EXPECT_DOUBLE_EQ(s.cantidad, 1);

    // P marks the weight in grams. 0123450015007 splits into 0, 12345, 001500, 7. Article 12345 is
    // kept in UN and gets 1500, while 01234 is kept in KG and gets 1.5.
    entorno_.tipoEAN = QStringLiteral("0CCCCCPPPPPP");
    entorno_.unidadKG = QStringLiteral("KG");
    s = busca(QStringLiteral("0123450015007"));   // kept in units: the weight becomes grams
    EXPECT_TRUE(s.encontrado);
    EXPECT_EQ(s.codigo, QStringLiteral("12345"));
    EXPECT_DOUBLE_EQ(s.cantidad, 1500);
    s = busca(QStringLiteral("0012340015007"));   // kept in kilos
    EXPECT_EQ(s.codigo, QStringLiteral("01234"));
    EXPECT_DOUBLE_EQ(s.cantidad, 1.5);
}

// Every template the scales may print.
const char* const kPlantillas[] = {"2CCCCCTTTTTT0", "0CCCCCPPPPPP", "0CCCCCTTTTT", "CCCCCTTTTTT", "CCCC0TTTTTT",
                                   "CCCCCCTTTTT",   "CCCCC0PPPPP",  "CCCCC0QQQQQ", "CCCCCCPPPPP", "CCCCCTTTTT",
                                   "CCCCTTTTT",     "CCCCCCQQQQQ",  "00CCCCPPPPP", "00CCCCQQQQQ", "0CCCCCPPPPP",
                                   "0CCCCCQQQQQ",   "7CCCPPPPPP",   "CCCCCPPPPPP"};

// Whatever the template, a text an article has as its code or barcode is
// that article, with no quantity or amount read from it, also when the text
// comes in its stored form padded to 25; a scale barcode no article has is
// still cut, on the trimmed text.
TEST_P(Buscador, ATextAnArticleHasIsThatArticleBeforeAnyScaleCut) {
    // Twelve digits long, this code could also be cut as a scale barcode, which is the clash under
    // test.
    exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD) VALUES (%1, 'Largo', 'UN')")
             .arg(q(cc(QStringLiteral("123456789012")))));
    exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, CODIGOBARRA) VALUES (%1, "
                        "'Galletas', 'UN', %2)")
             .arg(q(cc(QStringLiteral("104"))), q(cc(QStringLiteral("036000291452")))));
    entorno_.unidadKG = QStringLiteral("KG");
    entorno_.decimalesEAN = QStringLiteral("2");
    struct Caso {
        QString texto;
        const char* codigo;
    };
    const Caso casos[] = {
        {QStringLiteral("123456789012"), "123456789012"},
        {QStringLiteral("036000291452"), "104"},
        {cc(QStringLiteral("123456789012")), "123456789012"},
        {cc(QStringLiteral("036000291452")), "104"},
    };
    // Eighteen templates by four texts. Each template is set before its searches, as the finder
    // reads it from entorno_.
    for (const char* plantilla : kPlantillas) {
        entorno_.tipoEAN = QLatin1String(plantilla);
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(plantilla) + " '" + c.texto.toStdString() + "'");
            const Salida s = busca(c.texto);
            EXPECT_TRUE(s.encontrado);
            EXPECT_EQ(s.codigo, QLatin1String(c.codigo));
            // The markers 99 and 7 must survive: a cut would have replaced the quantity or the
            // amount.
            EXPECT_DOUBLE_EQ(s.cantidad, 99);
            EXPECT_DOUBLE_EQ(s.importe, 7);
        }
    }

    // Scale barcodes of weighed articles, plain and padded to 25.
    exec(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD) VALUES (%1, 'Salame', 'KG')")
             .arg(q(cc(QStringLiteral("543210")))));
    struct Balanza {
        const char* plantilla;
        const char* texto;
        const char* codigo;
        double cantidad;
        double importe;
    };
    // The first two texts lack the leading 0 of their template and are still cut correctly:
    // 123450015000 reads as 12345, 001500, 0, and 012340025000 as 01234, 002500, 0. In the third,
    // 543210 is followed by 02500 grams, which is 2.5 kilos.
    const Balanza balanzas[] = {
        {"0CCCCCPPPPPP", "123450015000", "12345", 1500, 7},   // kept in units: grams
        {"0CCCCCPPPPPP", "012340025000", "01234", 2.5, 7},
        {"CCCCCCPPPPP", "543210025000", "543210", 2.5, 7},
        {"2CCCCCTTTTTT0", "2012340012507", "01234", 1, 12.5},
    };
    for (const Balanza& b : balanzas) {
        entorno_.tipoEAN = QLatin1String(b.plantilla);
        for (const QString& texto : {QString::fromLatin1(b.texto), cc(QString::fromLatin1(b.texto))}) {
            SCOPED_TRACE(std::string(b.plantilla) + " '" + texto.toStdString() + "'");
            const Salida s = busca(texto);
            EXPECT_TRUE(s.encontrado);
            EXPECT_EQ(s.codigo, QLatin1String(b.codigo));
            EXPECT_DOUBLE_EQ(s.cantidad, b.cantidad);
            EXPECT_DOUBLE_EQ(s.importe, b.importe);
        }
    }
}

// The direct flag goes in as true and comes back false for the short code 123, but stays true for
// a thirteen-digit barcode. Both searches still find their article.
TEST_P(Buscador, ShortCodeNeverSearchesDirectly) {
    const Salida s = busca(QStringLiteral("123"), {}, {}, true);
    EXPECT_TRUE(s.encontrado);
    EXPECT_FALSE(s.directo);
    const Salida d = busca(QStringLiteral("7791234567893"), {}, {}, true);
    EXPECT_TRUE(d.encontrado);
    EXPECT_TRUE(d.directo);
}

TEST_P(Buscador, LeavingFromTheErrorDialogKeepsEveryArgument) {
    // The price view reads the table: it goes first, or PostgreSQL refuses the drop.
    exec(QStringLiteral("DROP VIEW IF EXISTS VT_MA_PRECIOS_ARTICULOS"));
    exec(QStringLiteral("DROP TABLE V_MA_PRECIOS"));
    ui_->answer(ui::Abort);   // the database object's own report of the failed statement
    ui_->answer(ui::Abort);   // the finder's error dialog
    // Account and list are given so that the search reaches the dropped price table. The prefix 9*
    // would have set the quantity to 9, so 99 shows that the arguments are put back or never
    // written.
    const Salida s = busca(QStringLiteral("9*SUP9"), QStringLiteral("P1"), QStringLiteral("1"));
    EXPECT_FALSE(s.encontrado);
    EXPECT_EQ(s.codigo, QStringLiteral("9*SUP9"));
    EXPECT_DOUBLE_EQ(s.cantidad, 99);
    EXPECT_EQ(s.udBase, QStringLiteral("ud previa"));
}

LOOKUP_EN_MOTORES(Buscador);

class Cuentas : public lookuptest::ConBase {
protected:
    void SetUp() override {
        ConBase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, CODIGOOPCIONAL, RAZON_SOCIAL) VALUES ('C1', 'ALT''1', 'Uno')"));
        exec(QStringLiteral("INSERT INTO STK_DESPACHOS (NROLOTE, DESCRIPCION, CONTROLADOPOR, IDORIGEN) VALUES "
                            "('L1', 'Despacho', 'Aduana', 'AR')"));
        // Description and controller are blank but the origin is not, which lets a test see
        // whether the origin alone would be copied.
        exec(QStringLiteral("INSERT INTO STK_DESPACHOS (NROLOTE, DESCRIPCION, CONTROLADOPOR, IDORIGEN) VALUES "
                            "('L2', ' ', ' ', 'BR')"));
    }
};

TEST_P(Cuentas, FoundByCodeOrOptionalCode) {
    struct Caso {
        const char* tipeado;
        bool opcionalPrimero;
        bool encontrada;
        const char* codigo;
        bool opcionalDespues;
    };
    // The flag says which column is tried first and may change. It turns true when the optional
    // code matches on the second try, but stays true when the plain code does.
    const Caso casos[] = {
        {"ALT'1", false, true, "C1", true},   // optional code found on the second try
        {"C1", true, true, "C1", true},       // code found second: kept as typed
        {"C1", false, true, "C1", false},
        {" C1", false, false, " C1", false},  // not trimmed
        {"X' OR '1'='1", false, false, "X' OR '1'='1", false},
    };
    for (const Caso& c : casos) {
        QString codigo = QString::fromLatin1(c.tipeado);
        bool opcional = c.opcionalPrimero;
        ado::Recordset rs;
        EXPECT_EQ(lookup::ExisteCuenta(codigo, rs, true, opcional), c.encontrada) << c.tipeado;
        EXPECT_EQ(codigo.trimmed(), QString::fromLatin1(c.codigo).trimmed()) << c.tipeado;
        EXPECT_EQ(opcional, c.opcionalDespues) << c.tipeado;
    }
}

// The lot is trimmed before searching, so " L1 " finds L1. A lot with blank data, or no row at
// all, leaves both arguments as they were, even though L2 has the origin BR.
TEST_P(Cuentas, DispatchDataOfALot) {
    QString controlado = QStringLiteral("antes"), origen = QStringLiteral("antes");
    lookup::ObtieneDatosDespacho(QStringLiteral(" L1 "), controlado, origen);
    EXPECT_EQ(controlado, QStringLiteral("Aduana"));
    EXPECT_EQ(origen.trimmed(), QStringLiteral("AR"));
    controlado = origen = QStringLiteral("antes");
    lookup::ObtieneDatosDespacho(QStringLiteral("L2"), controlado, origen);
    EXPECT_EQ(controlado, QStringLiteral("antes"));
    EXPECT_EQ(origen, QStringLiteral("antes"));
    lookup::ObtieneDatosDespacho(QStringLiteral("L9'"), controlado, origen);
    EXPECT_EQ(controlado, QStringLiteral("antes"));
}

LOOKUP_EN_MOTORES(Cuentas);

} // namespace
