/*
 * Checks the arithmetic that links cost, margin, VAT and price when one of those fields is edited.
 * Each call to RecalculaPrecio gets the edited field's name, the current texts and the VAT
 * settings, and returns optional values: an empty one means the field is left alone. Cost or
 * margin edits produce a price, and a price edit produces a margin. The fixture fixes the locale
 * and the number of decimals, since both shape the texts compared.
 */
#include "articles/artalta_precios.h"

#include "app/texto.h"
#include "platform/vb/locale.h"

#include <gtest/gtest.h>

namespace {

namespace alta = articles::alta;

class PrecioArticulo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The Argentine locale has a decimal comma, so "33,333" is read as a fraction and prices
        // come out as "157,30".
        vb::setLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
        // The number of decimals is a global shared with other tests, so the old value is kept for
        // TearDown.
        decimales_ = app::gCantidadDecimales;
        app::gCantidadDecimales = QStringLiteral("2");
    }
    void TearDown() override
    {
        app::gCantidadDecimales = decimales_;
        vb::resetLocale();
    }
    // Reads amounts written with a decimal point, such as 157.3, although the field texts use a
    // comma.
    static vb::Currency importe(const char* t) { return vb::Currency::fromText(QString::fromLatin1(t)); }
    QString decimales_;
};

TEST_F(PrecioArticulo, PriceFromCostAndMargin)
{
    struct Case {
        const char* costo; const char* utilidad; const char* tasa; bool exento; bool conIva; const char* piva;
        const char* campo; bool desdeUtilidad; const char* precio; const char* anterior;
    };
    // First row: 100 plus 30 percent is 130, and 21 percent VAT makes 157.30. VAT is left out when
    // the list excludes it or the article is exempt. A blank or zero rate falls back to the last
    // setting, 21 in rows four and five. In the last row, 33.333 percent of 30 is 9.9999.
    const Case cases[] = {
        {"100", "30", "21", false, true, "0", "Utl_P1", true, "157,30", "157.3"},
        {"100", "30", "21", false, false, "0", "Utl_P1", true, "130,00", "130"},
        {"100", "30", "21", true, true, "0", "Utl_P1", true, "130,00", "130"},
        {"100", "30", "", false, true, "21", "costo", false, "157,30", "157.3"},
        {"100", "30", "0", false, true, "21", "Costo", false, "157,30", "157.3"},
        // The shown price is rounded; the one kept for the next check is not.
        {"30", "33,333", "21", false, false, "0", "Utl_P1", true, "40,00", "39.9999"},
    };
    for (const auto& c : cases) {
        // The old price, 999, has no influence on the result. The field name matches in any letter
        // case, as "costo" and "Costo" show.
        const alta::CambioPrecio r = alta::RecalculaPrecio(
            QString::fromLatin1(c.campo), c.desdeUtilidad,
            {QString::fromLatin1(c.costo), QStringLiteral("999"), QString::fromLatin1(c.tasa),
             QString::fromLatin1(c.utilidad), c.exento},
            {c.conIva, importe(c.piva)});
        ASSERT_TRUE(r.precio.has_value()) << c.costo << " " << c.utilidad;
        EXPECT_EQ(*r.precio, QString::fromLatin1(c.precio));
        EXPECT_EQ(*r.precioAnterior, importe(c.anterior));
        EXPECT_FALSE(r.utilidad.has_value());
    }
}

TEST_F(PrecioArticulo, NoMarginLeavesThePriceAlone)
{
    // A zero, negative or blank margin must not overwrite a price typed by hand.
    for (const char* utilidad : {"0", "-5", ""}) {
        const alta::CambioPrecio r = alta::RecalculaPrecio(
            QStringLiteral("Utl_P1"), true, {QStringLiteral("100"), QStringLiteral("150"), QStringLiteral("21"),
                                             QString::fromLatin1(utilidad), false},
            {true, {}});
        // The test is whether a value is present, so even a returned zero would fail it.
        EXPECT_FALSE(r.precio || r.precioAnterior || r.utilidad) << utilidad;
    }
    // Fields that start no recalculation.
    const alta::CambioPrecio r = alta::RecalculaPrecio(QStringLiteral("TasaIVA"), false,
                                                       {QStringLiteral("100"), QStringLiteral("150")}, {});
    EXPECT_FALSE(r.precio || r.precioAnterior || r.utilidad);
}

// Amounts beyond the range of an amount are passed over without an error:
// the fields keep their values.
TEST_F(PrecioArticulo, OverflowLeavesTheFieldsAlone)
{
    struct Case { const char* campo; bool desdeUtilidad; const char* costo; const char* precio; const char* utilidad; };
    // A currency amount ends a little above 922,337,203,685,477. The first row needs
    // 920,000,000,000,000 x 1.01 = 929,200,000,000,000; the second multiplies 900,000,000,000,000
    // by 50.
    const Case cases[] = {
        {"Utl_P1", true, "920000000000000", "1", "1"},            // cost + margin beyond the range
        {"Costo", false, "900000000000000", "1", "50"},           // margin x cost beyond the range
        {"Precio", false, "1", "99999999999999999999", "10"},     // a price beyond any amount
    };
    for (const auto& c : cases) {
        alta::CambioPrecio r;
        // The result is assigned to a variable declared outside the macro so that it can be
        // inspected afterwards. The commas inside the braces are protected by the parentheses of
        // the call.
        EXPECT_NO_THROW(r = alta::RecalculaPrecio(QString::fromLatin1(c.campo), c.desdeUtilidad,
                                                  {QString::fromLatin1(c.costo), QString::fromLatin1(c.precio),
                                                   QStringLiteral("21"), QString::fromLatin1(c.utilidad), false},
                                                  {true, importe("21")}))
            << c.costo;
        EXPECT_FALSE(r.precio || r.precioAnterior) << c.costo;
    }
}

TEST_F(PrecioArticulo, MarginFromPrice)
{
    struct Case { const char* precio; const char* costo; const char* tasa; bool conIva; const char* utilidad; };
    // With VAT included the price is first divided by 1.21: 121 gives 100 and no margin, while
    // 181.5 gives 150 and a margin of 50 over a cost of 100. Without VAT, 150 is used directly. A
    // zero cost gives "0" instead of a division by zero.
    const Case cases[] = {
        {"121", "100", "21", true, "0"},     // net 100 is not above the cost
        {"150", "100", "21", false, "50"},
        {"150", "0", "21", false, "0"},      // no cost: no margin, no message
        {"181,5", "100", "21", true, "50"},
        {"133,33", "100", "", false, "33,33"},
    };
    for (const auto& c : cases) {
        // The margin passed in, 77, is replaced and plays no part in the result.
        const alta::CambioPrecio r = alta::RecalculaPrecio(
            QStringLiteral("PRECIO"), false,
            {QString::fromLatin1(c.costo), QString::fromLatin1(c.precio), QString::fromLatin1(c.tasa),
             QStringLiteral("77"), false},
            {c.conIva, importe("21")});
        ASSERT_TRUE(r.utilidad.has_value()) << c.precio;
        // Margins are written without filling decimals, "50" and not "50,00", unlike the prices.
        EXPECT_EQ(*r.utilidad, QString::fromLatin1(c.utilidad)) << c.precio << " / " << c.costo;
        EXPECT_FALSE(r.precio || r.precioAnterior);
    }
}

} // namespace
