/*
 * Checks the lookup of a group name in the global array gTotales, first unallocated and then
 * filled one element at a time. The array outlives each test, so the fixture erases it.
 */
#include "app/totales.h"

#include "platform/core/vberror.h"
#include "support/helpers.h"

#include <gtest/gtest.h>

namespace {

class TotalesTest : public ::testing::Test {
protected:
    void TearDown() override { app::gTotales.Erase(); }
};

constexpr auto numeroDeError = &testsupport::errorOf;

TEST_F(TotalesTest, BeforeTheFirstCountALookupIsOutOfRange) {
    // Without any allocation the lookup throws; the -1 for an unknown name needs an existing
    // array.
    EXPECT_EQ(numeroDeError([] { app::IndiceEnTotales(QStringLiteral("RUBRO")); }), core::err::SubscriptOutOfRange);
    EXPECT_EQ(numeroDeError([] { (void)app::gTotales[0]; }), core::err::SubscriptOutOfRange);
}

TEST_F(TotalesTest, MatchesPaddedNamesIgnoringCaseAndBlanks) {
    // As the totaliser builds it: one empty element, then one per group found.
    app::gTotales.ReDim(0);
    const QString grupos[] = {
        QStringLiteral("RUBRO A") + QString(3, QChar(0)),
        QStringLiteral("Tipo B") + QString(2, QChar(0xFF)) + QStringLiteral("  "),
        QStringLiteral(" c "),
        QStringLiteral("RUBRO A"),
    };
    // ReDimPreserve keeps the earlier elements while adding one at the end. Index 0 stays empty,
    // so the four groups land at 1 to 4 and UBound ends at 4.
    for (const QString& g : grupos) {
        app::gTotales.ReDimPreserve(app::gTotales.UBound() + 1);
        app::gTotales[app::gTotales.UBound()] = {g, QStringLiteral("10")};
    }
    EXPECT_EQ(app::gTotales.UBound(), 4);
    EXPECT_EQ(app::IndiceEnTotales(QStringLiteral("rubro a")), 1);   // the first of two equal names
    EXPECT_EQ(app::IndiceEnTotales(QStringLiteral("  TIPO B ")), 2);
    EXPECT_EQ(app::IndiceEnTotales(QStringLiteral("C")), 3);
    EXPECT_EQ(app::IndiceEnTotales(QStringLiteral("zzz")), -1);
    EXPECT_EQ(app::IndiceEnTotales(QString()), 0);   // the empty starting element
    EXPECT_EQ(numeroDeError([] { (void)app::gTotales[5]; }), core::err::SubscriptOutOfRange);
}

} // namespace
