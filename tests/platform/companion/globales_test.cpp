/*
 * Checks that a global object is made when first asked for, stays the same one between calls, and
 * starts blank again after release.
 */
#include "platform/companion/globales.h"

#include <gtest/gtest.h>

namespace {

TEST(Globales, MadeOnFirstUseAndFreshAfterRelease) {
    using namespace vexalon2;
    EXPECT_EQ(&gUtiles(), &gUtiles());
    gMotorReportes().OpcionVisor3 = 5;
    gMotorReportes().CarpetaReportes(QStringLiteral("/opt/contarios/"));
    EXPECT_EQ(gMotorReportes().OpcionVisor3, 5);
    releaseGlobals();
    EXPECT_EQ(gMotorReportes().OpcionVisor3, 0);
    EXPECT_EQ(gMotorReportes().CarpetaReportes(), QString());
}

} // namespace
