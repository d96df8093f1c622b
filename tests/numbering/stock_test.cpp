// Stock document numbers, inputs and lots, unit equivalences, stock
// balances and the measure columns of an article line.
#include "numeracion_fixture.h"

#include "app/globals.h"
#include "numbering/stock.h"
#include "platform/controls/flexgrid.h"
#include "support/helpers.h"

#include <algorithm>

namespace {

using numbering::RegInsumo;

// Adds rows for articles, equivalences and stock movements, and protects the unit settings. Those
// are globals that the tests overwrite, so they are saved after the base set-up and put back
// before the base tear-down.
class DatosStock : public numeraciontest::EnMotores {
protected:
    void SetUp() override {
        numeraciontest::EnMotores::SetUp();
        // TearDown reads these back by position, so the order BL, M3, KG must be the same in both
        // places. A skip or failure in the base set-up only leaves that function, so the three
        // entries exist even then.
        guardados_ = {app::gUnidadBL, app::gUnidadM3, app::gUnidadKG};
        udKg_ = app::gUsaStockUdKg;
    }
    void TearDown() override {
        app::gUnidadBL = guardados_[0];
        app::gUnidadM3 = guardados_[1];
        app::gUnidadKG = guardados_[2];
        app::gUsaStockUdKg = udKg_;
        numeraciontest::EnMotores::TearDown();
    }

public:
    void articulo(const QString& id, const QString& unidad) {
        fila(QStringLiteral("V_MA_ARTICULOS"), {{"IDARTICULO", q(id)}, {"IDUNIDAD", q(unidad)}});
    }
    // One `unidad` is worth `coeficiente` of `equivalente`: ("CJ", "UN", "3") means 1 CJ = 3 UN.
    // The coefficient goes in as a bare number, without quotes.
    void equivalencia(const QString& art, const QString& unidad, const QString& equivalente, const QString& coeficiente) {
        fila(QStringLiteral("S_TA_EQUIV"), {{"IDARTICULO", q(art)},
                                            {"IDUNIDAD", q(unidad)},
                                            {"IDUNIDAD_EQUIV", q(equivalente)},
                                            {"COEFICIENTE", coeficiente}});
    }
    // A stock row of an article in a depot, in its base unit, with a lot.
    void movimiento(const QString& art, const QString& deposito, double cantidad, const QString& lote = QStringLiteral("NULL"),
                    const QString& unidad = QStringLiteral("UN")) {
        // The type and document number are the same in every row, so the tests can tell movements
        // apart only by article, depot, unit, quantity and lot.
        fila(QStringLiteral("V_MV_STOCK"), {{"TC", q(QStringLiteral("SI"))},
                                            {"IDCOMPROBANTE", q(QStringLiteral("000100000001X"))},
                                            {"IDARTICULO", q(art)},
                                            {"IDDEPOSITO", q(deposito)},
                                            {"IDUNIDADBASE", q(unidad)},
                                            {"CANTIDADUD", QString::number(cantidad)},
                                            {"NROLOTE", lote}});
    }

private:
    QStringList guardados_;
    bool udKg_ = false;
};

// Pads to the 25 places at which article and lot codes are expected back: "H1" gains 23 blanks.
QString en25(const char* s) { return QString::fromLatin1(s).leftJustified(25, QLatin1Char(' ')); }
// The unit expected in an entry that has none: four blanks, not an empty string.
const QString k4 = QStringLiteral("    ");

} // namespace

// The number in the book is kept while no stock row has it. Once it is taken, the result is the
// highest number of the same branch and letter plus one, and the book is left one past the number
// given.
TEST_P(DatosStock, StockDocumentNumberIsReservedPastTheStockRows) {
    if (!listo())
        return;
    libroX(QStringLiteral("PE"), 1, QStringLiteral("10"));
    struct Caso {
        const char* nombre;
        // An id is four digits of branch, eight of number and the letter. In the second case 900
        // belongs to branch 0002 and 990 to letter A, so 41 is the highest that counts and 42 is
        // expected. In the last case the highest id has no digits to read, and the result is still
        // 11, never below the book's 10.
        std::vector<const char*> filas;
        const char* id;
    } casos[] = {
        {"libre", {"000100000011X", "000200000500X"}, "000100000010X"},
        {"tomado: el mayor mas uno", {"000100000010X", "000100000041X", "000200000900X", "000100000990A"}, "000100000042X"},
        {"el mayor aunque este lejos", {"000100000010X", "000100000500X"}, "000100000501X"},
        {"el mayor sin cifras no vuelve atras", {"000100000010X", "0001ABCDEFGHX"}, "000100000011X"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The previous case left its rows behind and the book moved on, so both go back to the
        // same starting point.
        sql(QStringLiteral("DELETE FROM V_MV_STOCK"));
        sql(QStringLiteral("UPDATE V_TA_CPTE SET X_ULTIMO_NRO = 10"));
        for (const char* f : c.filas)
            stock(QStringLiteral("PE"), QString::fromLatin1(f));
        QString suc = QStringLiteral("0001"), letra = QStringLiteral("X");
        numbering::Eleccion e{};
        EXPECT_EQ(numbering::AsignarNumeroComprobante(QStringLiteral("PE"), suc, letra, db::gBaseDatos(), &e),
                  QString::fromLatin1(c.id));
        EXPECT_EQ(e, numbering::Eleccion::Elegido);
        // mid(4, 8) cuts the number out of the id: "000100000042X" gives 42, so the book has to
        // stand at 43.
        EXPECT_EQ(numero(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'PE'")),
                  QString::fromLatin1(c.id).mid(4, 8).toInt() + 1)
            << "el libro queda pasado el numero dado";
    }
    QString suc = QStringLiteral("0001"), letra = QStringLiteral("X");
    numbering::Eleccion e{};
    // A type with no book gives an empty id and says why through the last argument, instead of
    // starting a numbering of its own.
    EXPECT_EQ(numbering::AsignarNumeroComprobante(QStringLiteral("ZZ"), suc, letra, db::gBaseDatos(), &e), QString());
    EXPECT_EQ(e, numbering::Eleccion::SinTalonario);
}

TEST_P(DatosStock, InputsOfAProducedArticle) {
    if (!listo())
        return;
    fila(QStringLiteral("V_MA_INSUMOS"), {{"IDARTICULO", q(QStringLiteral("P1"))}, {"IDARTICULOINSUMO", q(QStringLiteral("H1"))},
                                          {"IDUNIDADINSUMO", q(QStringLiteral("KG"))}, {"CANTIDAD", QStringLiteral("2.5")}});
    fila(QStringLiteral("V_MA_INSUMOS"), {{"IDARTICULO", q(QStringLiteral("P1"))}, {"IDARTICULOINSUMO", q(QStringLiteral("H2"))},
                                          {"IDUNIDADINSUMO", QStringLiteral("NULL")}, {"CANTIDAD", QStringLiteral("NULL")}});
    // The leftover entry shows that the list is emptied even when the third argument is true and
    // the call only answers whether there are inputs.
    std::vector<RegInsumo> lista{{QStringLiteral("x"), QStringLiteral("y"), 9}};
    EXPECT_TRUE(numbering::IdArticuloTieneInsumos(QStringLiteral("P1"), lista, true));
    EXPECT_TRUE(lista.empty());
    // The blanks around the code must not keep the article from being found.
    ASSERT_TRUE(numbering::IdArticuloTieneInsumos(QStringLiteral(" P1 "), lista, false));
    ASSERT_EQ(lista.size(), 2u);
    // The order in which the inputs come back is not part of what is tested, so they are sorted
    // before being checked by position.
    std::sort(lista.begin(), lista.end(), [](const RegInsumo& a, const RegInsumo& b) { return a.Codigo < b.Codigo; });
    EXPECT_EQ(lista[0].Codigo, en25("H1"));
    EXPECT_EQ(lista[0].IdUnidad, QStringLiteral("KG  "));
    EXPECT_EQ(lista[0].Cantidad, 2.5);
    // The second input was stored with a NULL unit and a NULL quantity; they come back as four
    // blanks and zero.
    EXPECT_EQ(lista[1].IdUnidad, k4);
    EXPECT_EQ(lista[1].Cantidad, 0);
    EXPECT_FALSE(numbering::IdArticuloTieneInsumos(QStringLiteral("P2"), lista, false));
    EXPECT_TRUE(lista.empty());
}

TEST_P(DatosStock, AQuantityIsSpreadOverTheLotsWithStockInLotOrder) {
    if (!listo())
        return;
    // L2 is stored before L1, so the order expected below can only come from the lot code and not
    // from insertion.
    movimiento(QStringLiteral("A1"), QStringLiteral("   1"), 3, QStringLiteral("'L2'"));
    movimiento(QStringLiteral("A1"), QStringLiteral("   1"), 5, QStringLiteral("'L1'"));
    // L0 is empty and L00 is negative. Both codes sort before L1, so they would come first in
    // every result if lots without stock were counted.
    movimiento(QStringLiteral("A1"), QStringLiteral("   1"), 0, QStringLiteral("'L0'"));
    movimiento(QStringLiteral("A1"), QStringLiteral("   1"), -2, QStringLiteral("'L00'"));
    // Stock without a lot, and below it a lot in another depot: neither may show up among the lots
    // of depot 1.
    movimiento(QStringLiteral("A1"), QStringLiteral("   1"), 7);
    movimiento(QStringLiteral("A1"), QStringLiteral("   2"), 9, QStringLiteral("'L9'"));
    const RegInsumo sinLote{en25(""), k4, 0};
    // Each lot gives what it has until the quantity is covered. For 10, L1 gives 5, L2 gives 3 and
    // the remaining 2 go to an entry with a blank lot; for 8 nothing remains and no such entry is
    // added. Zero and negative quantities go whole to the first lot.
    struct Caso {
        double pedido;
        std::vector<std::pair<QString, double>> lotes;
    } casos[] = {
        {5, {{en25("L1"), 5}}},
        {6, {{en25("L1"), 5}, {en25("L2"), 1}}},
        {10, {{en25("L1"), 5}, {en25("L2"), 3}, {sinLote.Codigo, 2}}},
        {8, {{en25("L1"), 5}, {en25("L2"), 3}}},
        {0, {{en25("L1"), 0}}},
        {-1, {{en25("L1"), -1}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pedido);
        std::vector<RegInsumo> lista;
        // The depot is asked for as "1" but stored as "   1", so the call has to bring both to the
        // same form.
        EXPECT_TRUE(numbering::ArticuloTieneLotes(QStringLiteral("A1"), QStringLiteral("1"), lista, c.pedido));
        ASSERT_EQ(lista.size(), c.lotes.size());
        for (size_t i = 0; i < lista.size(); ++i) {
            EXPECT_EQ(lista[i].Codigo, c.lotes[i].first);
            EXPECT_EQ(lista[i].IdUnidad, k4);
            EXPECT_EQ(lista[i].Cantidad, c.lotes[i].second);
        }
    }
    std::vector<RegInsumo> lista;
    // With no lots the answer is false, yet the list still receives the whole quantity in one
    // entry with a blank lot.
    EXPECT_FALSE(numbering::ArticuloTieneLotes(QStringLiteral("A2"), QStringLiteral("1"), lista, 4));
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].Codigo, sinLote.Codigo);
    EXPECT_EQ(lista[0].Cantidad, 4);
    lista = {sinLote};
    // With a text that is no depot number the call returns false and leaves the list alone, unlike
    // the case above, where the list is filled.
    EXPECT_FALSE(numbering::ArticuloTieneLotes(QStringLiteral("A1"), QStringLiteral("elDelGrid"), lista, 4));
    EXPECT_EQ(lista.size(), 1u) << "la lista queda como estaba";
}

TEST_P(DatosStock, UnitEquivalencesInBothDirections) {
    if (!listo())
        return;
    // With no kilogram unit set, the indirect route through the article's own unit stays closed
    // and only stored rows count here.
    app::gUnidadKG = QString();
    articulo(QStringLiteral("ART1"), QStringLiteral("UN"));
    articulo(QStringLiteral("ART0"), QStringLiteral("  "));
    equivalencia(QStringLiteral("ART1"), QStringLiteral("CJ"), QStringLiteral("UN"), QStringLiteral("3"));   // 1 CJ = 3 UN
    equivalencia(QStringLiteral("ART1"), QStringLiteral("UN"), QStringLiteral("DOC"), QStringLiteral("0.5"));
    // PQ is stored in both directions, so a case below can tell which of the two rows is
    // preferred.
    equivalencia(QStringLiteral("ART1"), QStringLiteral("PQ"), QStringLiteral("UN"), QStringLiteral("4"));
    equivalencia(QStringLiteral("ART1"), QStringLiteral("UN"), QStringLiteral("PQ"), QStringLiteral("0.25"));
    // A coefficient of 1 leaves the quantity as it is, so only the rounding shows in the GR
    // checks.
    equivalencia(QStringLiteral("ART1"), QStringLiteral("UN"), QStringLiteral("GR"), QStringLiteral("1"));
    // CERO and NADA both have a zero coefficient, but in opposite directions: from UN the first is
    // multiplied by it and the second divided.
    equivalencia(QStringLiteral("ART1"), QStringLiteral("UN"), QStringLiteral("CERO"), QStringLiteral("0"));
    equivalencia(QStringLiteral("ART1"), QStringLiteral("NADA"), QStringLiteral("UN"), QStringLiteral("0"));

    EXPECT_EQ(numbering::ObtieneUnidadBase(QStringLiteral("ART1")), QStringLiteral("UN"));
    // The operator and coefficient lead from the asked unit to the base: 1 CJ * 3 = 3 UN, and 1
    // DOC / 0.5 = 2 UN. An empty base comes back filled with the article's unit. When nothing is
    // found the operator keeps its "?", while the coefficient is set to 0.
    struct Caso {
        const char* pedida;
        const char* base;
        bool hallada;
        const char* operador;
        double coeficiente;
        const char* baseSale;
    } casos[] = {
        {"CJ", "", true, "*", 3, "UN"},      // stored (asked, base)
        {"DOC", "", true, "/", 0.5, "UN"},   // stored (base, asked)
        {"PQ", "UN", true, "/", 0.25, "UN"}, // both stored: the direct row
        {"XX", "UN", false, "?", 0, "UN"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pedida);
        // Starting values that no case expects from a successful search, so an output left
        // unwritten shows up.
        QString operador = QStringLiteral("?"), base = QString::fromLatin1(c.base);
        double k = -1;
        bool blanco = true;
        EXPECT_EQ(numbering::IdArticuloTieneEquivalencias(QStringLiteral("ART1"), QString::fromLatin1(c.pedida), operador,
                                                          base, k, blanco),
                  c.hallada);
        EXPECT_EQ(operador, QString::fromLatin1(c.operador));
        EXPECT_EQ(k, c.coeficiente);
        EXPECT_EQ(base, QString::fromLatin1(c.baseSale));
        EXPECT_FALSE(blanco);
    }
    // ART0 has a blank unit, so no base can be derived. The last output turns true to tell this
    // apart from a missing equivalence, and the base text stays as it was given.
    for (const char* base : {"", "   "}) {
        QString operador, b = QString::fromLatin1(base);
        double k = -1;
        bool blanco = false;
        EXPECT_FALSE(numbering::IdArticuloTieneEquivalencias(QStringLiteral("ART0"), QStringLiteral("CJ"), operador, b, k, blanco));
        EXPECT_TRUE(blanco);
        EXPECT_EQ(b, QString::fromLatin1(base));
    }

    // Conversions: rounded to four decimals (halves to even) or not at all.
    QString un = QStringLiteral("UN"), vacia;
    // One CJ is 3 UN, so 1 UN is a third of a CJ. The first routine rounds it to 0.3333 and the
    // second returns the full quotient.
    EXPECT_EQ(numbering::ConvierteCantidadxEquiv(QStringLiteral("ART1"), un, 1, QStringLiteral("CJ")), 0.3333);
    EXPECT_DOUBLE_EQ(numbering::RevierteCantidadxEquiv(QStringLiteral("ART1"), un, 1, QStringLiteral("CJ")), 1.0 / 3);
    QString cj = QStringLiteral("CJ");
    EXPECT_EQ(numbering::ConvierteCantidadxEquiv(QStringLiteral("ART1"), cj, 1, QStringLiteral("UN")), 3);
    EXPECT_EQ(numbering::RevierteCantidadxEquiv(QStringLiteral("ART1"), cj, 1, QStringLiteral("UN")), 3);
    // Both quantities have an exact binary form, so these are true ties: 312.5 ten-thousandths go
    // down to the even 312, and 937.5 go up to the even 938.
    EXPECT_EQ(numbering::ConvierteCantidadxEquiv(QStringLiteral("ART1"), un, 0.03125, QStringLiteral("GR")), 0.0312);
    EXPECT_EQ(numbering::ConvierteCantidadxEquiv(QStringLiteral("ART1"), un, 0.09375, QStringLiteral("GR")), 0.0938);
    EXPECT_EQ(numbering::ConvierteCantidadxEquiv(QStringLiteral("ART1"), vacia, 6, QStringLiteral("CJ")), 2);
    EXPECT_EQ(vacia, QStringLiteral("UN")) << "la unidad vacia es la del articulo";
    // Equal units (case ignored) and a zero quantity read nothing: the
    // article does not even exist.
    QString kg = QStringLiteral("kg");
    EXPECT_EQ(numbering::ConvierteCantidadxEquiv(QStringLiteral("NOEXISTE"), kg, 7, QStringLiteral("KG")), 7);
    EXPECT_EQ(numbering::RevierteCantidadxEquiv(QStringLiteral("NOEXISTE"), kg, 0, QStringLiteral("UN")), 0);
    // XX has no equivalence at all. The first routine answers 0 and the second gives the quantity
    // back unchanged.
    EXPECT_EQ(numbering::ConvierteCantidadxEquiv(QStringLiteral("ART1"), un, 5, QStringLiteral("XX")), 0);
    EXPECT_EQ(numbering::RevierteCantidadxEquiv(QStringLiteral("ART1"), un, 5, QStringLiteral("XX")), 5);
    EXPECT_EQ(numbering::ConvierteCantidadxEquiv(QStringLiteral("ART1"), un, 5, QStringLiteral("CERO")), 0);
    // The stored row goes from NADA to UN, so converting from UN divides by its zero coefficient
    // and the error reaches the caller.
    EXPECT_EQ(testsupport::errorOf([&] {
                  numbering::ConvierteCantidadxEquiv(QStringLiteral("ART1"), un, 5, QStringLiteral("NADA"));
              }),
              core::err::DivisionByZero);
    // None of the calls above may show a message, not even the one that raised an error.
    EXPECT_TRUE(ui_->messages().empty());
}

TEST_P(DatosStock, KilogramsThroughTheArticlesOwnUnit) {
    if (!listo())
        return;
    // No row joins CJ and KG directly; both are tied only to UN, the article's own unit.
    articulo(QStringLiteral("ART2"), QStringLiteral("UN"));
    equivalencia(QStringLiteral("ART2"), QStringLiteral("CJ"), QStringLiteral("UN"), QStringLiteral("12"));   // 1 CJ = 12 UN
    equivalencia(QStringLiteral("ART2"), QStringLiteral("KG"), QStringLiteral("UN"), QStringLiteral("4"));    // 1 KG = 4 UN
    app::gUnidadKG = QStringLiteral("KG");
    QString operador, base = QStringLiteral("CJ");
    double k = 0;
    bool blanco = false;
    // The route runs through UN: 12 UN in a CJ over 4 UN in a KG makes 3 KG in a CJ. The operator
    // is "/" because it leads from KG to the base CJ.
    ASSERT_TRUE(numbering::IdArticuloTieneEquivalencias(QStringLiteral("ART2"), QStringLiteral("KG"), operador, base, k, blanco));
    EXPECT_EQ(operador, QStringLiteral("/"));
    EXPECT_EQ(k, 3) << "una caja pesa 12 / 4 kilos";
    EXPECT_EQ(numbering::ConvierteCantidadxEquiv(QStringLiteral("ART2"), base, 2, QStringLiteral("KG")), 6);
    // The article's unit as base, or a missing row: no path.
    base = QStringLiteral("UN");
    EXPECT_TRUE(numbering::IdArticuloTieneEquivalencias(QStringLiteral("ART2"), QStringLiteral("KG"), operador, base, k, blanco))
        << "fila directa KG-UN";
    // PQ has no row to UN, so the first half of the route is missing.
    base = QStringLiteral("PQ");
    EXPECT_FALSE(numbering::IdArticuloTieneEquivalencias(QStringLiteral("ART2"), QStringLiteral("KG"), operador, base, k, blanco));
    // Without the kilogram setting the path is not taken for "KG".
    app::gUnidadKG = QString();
    base = QStringLiteral("CJ");
    EXPECT_FALSE(numbering::IdArticuloTieneEquivalencias(QStringLiteral("ART2"), QStringLiteral("KG"), operador, base, k, blanco));
}

TEST_P(DatosStock, StockBalanceByDepotAndUnit) {
    if (!listo())
        return;
    // With the flag off the balance is kept per unit; the end of the test turns it on.
    app::gUsaStockUdKg = false;
    movimiento(QStringLiteral("A1"), QStringLiteral("   1"), 5);
    movimiento(QStringLiteral("A1"), QStringLiteral("   1"), 2.5);
    movimiento(QStringLiteral("A1"), QStringLiteral("   2"), 3);
    movimiento(QStringLiteral("A1"), QStringLiteral("   2"), 1, QStringLiteral("NULL"), QStringLiteral("CJ"));
    // Starts from -99, a balance the rows cannot give, so an untouched result can be told from a
    // computed zero.
    const auto saldo = [](const char* dep, const char* art, const char* ud) {
        double s = -99;
        numbering::ControlStock(QString::fromLatin1(dep), QString::fromLatin1(art), QString::fromLatin1(ud), s);
        return s;
    };
    EXPECT_EQ(saldo("1", "A1", "UN"), 7.5);
    // An empty depot adds up all depots, still for one unit: 5 + 2.5 + 3 = 10.5, without the CJ
    // row.
    EXPECT_EQ(saldo("", "A1", "UN"), 10.5);
    EXPECT_EQ(saldo("2", "A1", "CJ"), 1);
    EXPECT_EQ(saldo("1", "B9", "UN"), 0);
    EXPECT_EQ(saldo("", "B9", "UN"), 0) << "la suma sin filas es nula";
    EXPECT_EQ(saldo("1", "  ", "UN"), -99) << "sin articulo no se toca el saldo";
    // The quote belongs to the article code; no row has that code, so the balance is 0 and not an
    // error.
    EXPECT_EQ(saldo("1", "A1'--", "UN"), 0);
    app::gUsaStockUdKg = true;
    // With the flag on, depot 2 adds its 3 UN and 1 CJ to 4, even when asked for a unit that does
    // not exist.
    EXPECT_EQ(saldo("2", "A1", "XX"), 4) << "en unidades la unidad no cuenta";
    // In this mode an empty depot no longer means all of them and gives 0.
    EXPECT_EQ(saldo("", "A1", "UN"), 0);
}

TEST_P(DatosStock, MeasureColumnsOfTheCurrentLine) {
    if (!listo())
        return;
    app::gUnidadBL = QStringLiteral("BL");
    app::gUnidadM3 = QStringLiteral("M3");
    app::gUnidadKG = QStringLiteral("KG");
    articulo(QStringLiteral("ART3"), QStringLiteral("UN"));
    // The rows make 1 BL = 10 UN, 1 UN = 0.5 M3 and 1 UN = 2 KG, so a line of 20 UN is 2 BL, 10 M3
    // and 40 KG.
    equivalencia(QStringLiteral("ART3"), QStringLiteral("BL"), QStringLiteral("UN"), QStringLiteral("10"));
    equivalencia(QStringLiteral("ART3"), QStringLiteral("UN"), QStringLiteral("M3"), QStringLiteral("0.5"));
    equivalencia(QStringLiteral("ART3"), QStringLiteral("UN"), QStringLiteral("KG"), QStringLiteral("2"));
    // The line has quantity 20 and equivalent quantity 7. When the equivalent unit is the package
    // or kilogram unit, that 7 is taken as it stands, whatever the case of the unit. If the line
    // itself is in kilograms, its own 20 is used. A unit with no path gives 0.
    struct Caso {
        const char* nombre;
        const char* unidad;
        const char* unidadEquiv;
        const char* pide;
        const char* m3;
        const char* bultos;
        const char* kg;
    } casos[] = {
        {"todas convertidas", "UN", "", "", "10", "2", "40"},
        {"pide equivalencia: los bultos quedan", "UN", "", "-1", "10", "antes", "40"},
        {"equivalencia en bultos", "UN", "bl", "", "10", "7", "40"},
        {"unidad y equivalencia en kilos", "KG", "KG", "", "0", "0", "20"},
        {"equivalencia en kilos con otra unidad", "UN", "KG", "", "10", "2", "7"},
        {"unidad sin equivalencias", "ZZ", "", "", "0", "0", "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ctl::FlexGrid grid;
        grid.setCols(120);
        grid.setRows(3);
        // The routine gets no row number and works on the current row; row 1 stays empty to show
        // that no other is written.
        grid.setRow(2);
        grid.setTextMatrix(2, numbering::col::IdArticulo, QStringLiteral("ART3"));
        grid.setTextMatrix(2, numbering::col::IdUnidad, QString::fromLatin1(c.unidad));
        grid.setTextMatrix(2, numbering::col::Cantidad, QStringLiteral("20"));
        grid.setTextMatrix(2, numbering::col::IdUnidadEquiv, QString::fromLatin1(c.unidadEquiv));
        grid.setTextMatrix(2, numbering::col::CantidadEquiv, QStringLiteral("7"));
        grid.setTextMatrix(2, numbering::col::PideEquivalencia, QString::fromLatin1(c.pide));
        // A text no calculation could give, so a package column left alone can be told from one
        // that was recalculated.
        grid.setTextMatrix(2, numbering::col::Bultos, QStringLiteral("antes"));
        numbering::CalculaCantidadesBlKgM3(grid);
        EXPECT_EQ(grid.TextMatrix(2, numbering::col::M3), QString::fromLatin1(c.m3));
        EXPECT_EQ(grid.TextMatrix(2, numbering::col::Bultos), QString::fromLatin1(c.bultos));
        EXPECT_EQ(grid.TextMatrix(2, numbering::col::Kg), QString::fromLatin1(c.kg));
        EXPECT_EQ(grid.TextMatrix(1, numbering::col::Kg), QString()) << "solo la fila actual";
    }
}
NUMERACION_ON_ENGINES(DatosStock);

// A balance that cannot be read is reported under the routine's name, and
// leaving keeps the balance the caller had.
TEST_P(DatosStock, AFailedBalanceReadIsReportedAndLeavesTheBalance) {
    if (!listo())
        return;
    app::gUsaStockUdKg = false;
    // Without these views the balance query fails, which is the error the test needs.
    sql(QStringLiteral("DROP VIEW STK_MA_ARTICULOS"));
    sql(QStringLiteral("DROP VIEW STK_SALDOS_UNIDADES"));
    // One answer for each of the two messages expected; only the second is checked for the
    // routine's name.
    ui_->answer(ui::Abort).answer(ui::Abort);
    double saldo = -99;
    numbering::ControlStock(QStringLiteral("1"), QStringLiteral("A1"), QStringLiteral("UN"), saldo);
    EXPECT_EQ(saldo, -99);
    const auto mensajes = ui_->messages();
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_TRUE(mensajes[1].title.contains(QStringLiteral("ControlStock"))) << mensajes[1].title.toStdString();
    EXPECT_TRUE(mensajes[1].text.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error ("))) << mensajes[1].text.toStdString();
}
