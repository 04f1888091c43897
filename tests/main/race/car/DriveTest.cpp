// Every car kind driven by the auto-pilot on a straight and on a 200 m circle.
#include "DriveFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Vorq;

namespace {

bool Finite(const geo::CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

::testing::AssertionResult CarIsSound(const CMachine& car) {
    if (!Finite(car.vPos) || !Finite(car.vVel) || !Finite(car.Body.vPos) || !std::isfinite(car.fV) ||
        !std::isfinite(car.Trans.Engine.fOmega) || !std::isfinite(car.Slit.fOdo))
        return ::testing::AssertionFailure() << "a value is not finite";
    for (int i = 0; i < 4; ++i)
        if (!Finite(car.Body.vWheelAry[i]))
            return ::testing::AssertionFailure() << "wheel " << i;
    // the body keeps inside the road edges (-6000 .. 6000) with room for its half width
    if (std::fabs(car.Slit.fPX) > 5200.0f)
        return ::testing::AssertionFailure() << "off the road at px " << car.Slit.fPX;
    return ::testing::AssertionSuccess();
}

class EveryKind : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(EveryKind, StraightAccelerationTopSpeedAndGears) {
    drive::Run run(false, ECarType(GetParam()));
    int to100 = -1;
    // a standing car is placed in second and drops to first on its first step
    run.Frame(200000.0f);
    int lastGear = run.car.Trans.nGear;
    EXPECT_EQ(lastGear, 1);
    std::string gears = "1";
    float top = 0.0f;
    for (int f = 0; f < 60 * 90; ++f) {
        run.Frame(200000.0f);
        ASSERT_TRUE(CarIsSound(run.car)) << "frame " << f;
        if (to100 < 0 && run.car.fV >= 27777.78f)
            to100 = f;
        const int g = run.car.Trans.nGear;
        if (g != lastGear) {
            gears += std::to_string(g);
            EXPECT_EQ(g, lastGear + 1) << "gears rise in order at frame " << f;
            lastGear = g;
        }
        top = std::max(top, run.car.fV);
    }
    const float secs = to100 / 60.0f;
    RecordProperty("to100", std::to_string(secs));
    RecordProperty("top", std::to_string(top * 0.0036f));
    EXPECT_GT(to100, 0);
    EXPECT_GT(secs, 2.5f);
    EXPECT_LT(secs, 15.0f);
    EXPECT_GT(top * 0.0036f, 180.0f);
    EXPECT_LT(top * 0.0036f, 420.0f);
    EXPECT_EQ(run.car.Trans.nGear, run.set->Gear.nGear) << gears;
}

TEST_P(EveryKind, CircleOf200MetresAtTheTargetSpeed) {
    drive::Run run(true, ECarType(GetParam()));
    for (int f = 0; f < 60 * 60; ++f) {
        run.Frame(27777.777f);
        ASSERT_TRUE(CarIsSound(run.car)) << "frame " << f;
    }
    EXPECT_NEAR(run.car.fV, 27777.777f, 3000.0f);
    EXPECT_GT(run.car.Slit.fOdo, 20000.0f + 100000.0f); // well along the loop
}

INSTANTIATE_TEST_SUITE_P(Car, EveryKind, ::testing::Range(1, 42));
