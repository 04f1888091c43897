#include "main/race/band/CAntiStall.h"
#include "main/race/band/CBand.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vorq;

namespace {

constexpr SBandDiff kFlat{1.0f, 1.0f, 0.0f, 0.0f, 0.0f};

SBandData Neutral() {
    SBandData d{};
    d.fBaseBoost = 1.0f;
    for (SBandBehavior& b : d.aBehavior)
        b = {{2.0f, 6.0f}, kFlat, kFlat, kFlat, kFlat};
    d.nBehaviorNum = 0;
    d.Progress = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    d.Time = {1.0f, 0.0f, 0.0f};
    return d;
}

// One behaviour whose chase and wait lines are far apart, so the blend shows in fBattle.
SBandData OneBehavior() {
    SBandData d = Neutral();
    d.nBehaviorNum = 1;
    d.aBehavior[0].Chase = {1.2f, 1.2f, 0.0f, 0.0f, 0.0f};
    d.aBehavior[0].Wait = {0.8f, 0.8f, 0.0f, 0.0f, 0.0f};
    d.aBehavior[0].Help = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    return d;
}

TEST(Band, WithoutBehavioursTheBaseIsTheOutput) {
    SBandData d = Neutral();
    d.fBaseBoost = 1.3f;
    CBand band;
    band.Init(d, CBand::KIND_PERSON);
    EXPECT_FLOAT_EQ(band.fBoost, 1.0f);
    EXPECT_EQ(band.nKind, CBand::KIND_PERSON);
    for (int f = 0; f < 600; ++f) {
        band.Drive(nullptr, static_cast<float>(f) / 600.0f);
        ASSERT_FLOAT_EQ(band.fBoost, 1.3f) << "frame " << f;
    }
}

// Hold 2 s, switch 6 s, the car behind from the start.
TEST(Band, WaitThenRampThenChaseTimeline) {
    const SBandData d = OneBehavior();
    CBand band;
    band.Init(d, CBand::KIND_RIVAL);
    const float behind = -1000.0f;
    const CBandSwitching& sw = band.aSwitching[0];
    EXPECT_EQ(sw.eState, CBandSwitching::WAITING);

    for (int f = 1; f <= 120; ++f) {
        band.Drive(&behind, 0.0f);
        ASSERT_EQ(sw.eState, CBandSwitching::WAITING) << "frame " << f;
        ASSERT_FLOAT_EQ(band.fBattle, 0.8f);
    }
    // Sixty-times 1/60 summed in single precision falls just short of 2 s.
    band.Drive(&behind, 0.0f);
    EXPECT_EQ(sw.eState, CBandSwitching::WAITtoCHASE);
    EXPECT_FLOAT_EQ(sw.fTime, 0.0f);

    float lastRate = 0.0f;
    int ramp = 0;
    while (sw.eState == CBandSwitching::WAITtoCHASE && ramp < 1000) {
        band.Drive(&behind, 0.0f);
        ++ramp;
        ASSERT_GE(sw.fRateofChase, lastRate);
        lastRate = sw.fRateofChase;
        EXPECT_NEAR(band.fBattle, 0.8f + 0.4f * sw.fRateofChase, 1e-5f);
    }
    EXPECT_EQ(sw.eState, CBandSwitching::CHASING);
    EXPECT_NEAR(ramp, 360, 1);
    EXPECT_GE(lastRate, 1.0f);
    EXPECT_LT(lastRate, 1.01f);

    for (int f = 0; f < 1200; ++f) {
        band.Drive(&behind, 0.0f);
        ASSERT_EQ(sw.eState, CBandSwitching::CHASING);
        ASSERT_FLOAT_EQ(sw.fRateofChase, 1.0f);
        ASSERT_FLOAT_EQ(band.fBoost, 1.2f);
    }
}

TEST(Band, RampFinishesBeforeHoldingAndSwitchingBack) {
    const SBandData d = OneBehavior();
    CBand band;
    band.Init(d, CBand::KIND_RIVAL);
    const CBandSwitching& sw = band.aSwitching[0];
    const float behind = -1.0f;
    const float ahead = 0.0f; // level counts as ahead
    while (sw.eState != CBandSwitching::WAITtoCHASE)
        band.Drive(&behind, 0.0f);
    band.Drive(&behind, 0.0f);
    // The car gets level mid-ramp: the ramp still runs to its end.
    int frames = 0;
    while (sw.eState == CBandSwitching::WAITtoCHASE) {
        band.Drive(&ahead, 0.0f);
        ++frames;
    }
    EXPECT_EQ(sw.eState, CBandSwitching::CHASING);
    EXPECT_NEAR(frames, 359, 1);
    // Then it holds "CHASING" for the hold time before it starts back.
    int held = 0;
    while (sw.eState == CBandSwitching::CHASING && held < 1000) {
        band.Drive(&ahead, 0.0f);
        ++held;
    }
    EXPECT_EQ(sw.eState, CBandSwitching::CHASEtoWAIT);
    EXPECT_EQ(held, 121);
    band.Drive(&ahead, 0.0f);
    EXPECT_LT(sw.fRateofChase, 1.0f);
    EXPECT_GT(sw.fRateofChase, 0.99f);
}

TEST(Band, ResetKeepsTheSwitchingMachines) {
    const SBandData d = OneBehavior();
    CBand band;
    band.Init(d, CBand::KIND_RIVAL);
    const float behind = -1.0f;
    for (int f = 0; f < 200; ++f)
        band.Drive(&behind, 0.3f);
    const CBandSwitching before = band.aSwitching[0];
    band.fOdo = 1234.0f;
    band.nRank = 2;
    band.Reset();
    EXPECT_FLOAT_EQ(band.fTime, 0.0f);
    EXPECT_FLOAT_EQ(band.fBoost, 1.0f);
    EXPECT_FLOAT_EQ(band.fBattle, 1.0f);
    EXPECT_FLOAT_EQ(band.fOdo, 0.0f);
    EXPECT_EQ(band.nRank, 0);
    EXPECT_EQ(band.aSwitching[0].eState, before.eState);
    EXPECT_FLOAT_EQ(band.aSwitching[0].fTime, before.fTime);
    EXPECT_FLOAT_EQ(band.aSwitching[0].fRateofChase, before.fRateofChase);
}

TEST(Band, ProgressTimeAndBaseShapeTheResult) {
    SBandData d = Neutral();
    d.Progress = {1.0f, 1.0f, 0.0f, 0.0f, -0.09f};
    d.Time = {0.8f, 0.01f, 0.0f};
    d.fBaseBoost = 1.1f;
    CBand band;
    band.Init(d, CBand::KIND_PERSON);
    band.Drive(nullptr, 1.0f);
    const float timeFactor = 1.0f - 0.016666668f * 0.01f;
    EXPECT_NEAR(band.fBoost, 0.91f * timeFactor * 1.1f, 1e-6f);

    const struct { float shiftStart, boost; } clamps[] = {{4.0f, 2.0f}, {-0.9f, 0.35f}, {0.5f, 1.5f}};
    for (const auto& c : clamps) {
        SBandData e = Neutral();
        e.Progress.fShiftStart = c.shiftStart;
        CBand b;
        b.Init(e, CBand::KIND_PERSON);
        b.Drive(nullptr, 0.0f);
        EXPECT_FLOAT_EQ(b.fBoost, c.boost) << "shift " << c.shiftStart;
    }
}

TEST(Band, BarrierPullsDownAndHelpHoldsUp) {
    SBandData d = Neutral();
    d.nBehaviorNum = 2;
    // Behaviour 0 chases hard, behaviour 1 barely; the largest battle wins.
    d.aBehavior[0].Wait = {1.1f, 1.1f, 0.0f, 0.0f, 0.0f};
    d.aBehavior[1].Wait = {1.05f, 1.05f, 0.0f, 0.0f, 0.0f};
    d.aBehavior[1].Barrier = {0.9f, 0.9f, 0.0f, 0.0f, 0.0f};
    d.aBehavior[0].Help = {0.5f, 0.5f, 0.0f, 0.0f, 0.0f};
    d.aBehavior[1].Help = {1.5f, 1.5f, 0.0f, 0.0f, 0.0f};
    const float gaps[2] = {0.0f, 0.0f};
    CBand band;
    band.Init(d, CBand::KIND_RIVAL);
    band.Drive(gaps, 0.0f);
    EXPECT_FLOAT_EQ(band.fBattle, 1.1f);
    EXPECT_FLOAT_EQ(band.fBarrier, 0.9f);
    EXPECT_FLOAT_EQ(band.fHelp, 0.5f);
    EXPECT_NEAR(band.fBoost, 1.0f, 1e-6f);

    d.aBehavior[0].Help = {1.3f, 1.3f, 0.0f, 0.0f, 0.0f};
    CBand floored;
    floored.Init(d, CBand::KIND_RIVAL);
    floored.Drive(gaps, 0.0f);
    EXPECT_FLOAT_EQ(floored.fHelp, 1.3f);
    EXPECT_FLOAT_EQ(floored.fBoost, 1.3f);
}

TEST(Band, OversizedBehaviourCountUsesTheThreeSlots) {
    SBandData d = OneBehavior();
    d.nBehaviorNum = 7;
    CBand band;
    band.Init(d, CBand::KIND_RIVAL);
    const float gaps[3] = {-1.0f, -1.0f, -1.0f};
    band.Drive(gaps, 0.0f);
    EXPECT_EQ(band.BehaviorNum(), 3);
    EXPECT_TRUE(std::isfinite(band.fBoost));
}

TEST(AntiStall, ForceFollowsSpeedAndSlope) {
    const CAntiStall::SParam param{2000.0f, 1000.0f, 4000.0f, 2000.0f, 500.0f, 0.5f};
    const CAntiStall stall(&param);
    const geo::CAngle slope = geo::CAngle::FromRad(0.2f);
    const float s = std::sin(slope.Rad());
    const float c = std::cos(slope.Rad());
    // Rate 1: full force below 1000 mm/s, none above 2000, linear between.
    EXPECT_NEAR(stall.GetForce(slope, 1.0f, 1.0f, 500.0f).x, -s * 500.0f * c, 1e-3f);
    EXPECT_FLOAT_EQ(stall.GetForce(slope, 1.0f, 1.0f, 2500.0f).x, 0.0f);
    EXPECT_NEAR(stall.GetForce(slope, 1.0f, 2.0f, 1500.0f).x, -s * 250.0f * 2.0f * c, 1e-3f);
    // Rate clamped: -3 acts as 0, so the rate-0 speeds apply.
    EXPECT_NEAR(stall.GetForce(slope, -3.0f, 1.0f, 3000.0f).x, -s * 250.0f * c, 1e-3f);
    // A steep slope is limited to the largest angle's sine, and the result never points forward.
    const geo::CAngle steep = geo::CAngle::FromRad(-1.2f);
    const float limit = std::sin(geo::CAngle::FromRad(0.5f).Rad());
    const geo::CVector2 f = stall.GetForce(steep, 1.0f, 1.0f, 0.0f);
    EXPECT_NEAR(f.x, -limit * 500.0f * std::cos(steep.Rad()), 1e-3f);
    EXPECT_FLOAT_EQ(f.y, 0.0f);
}

} // namespace
