#include "main/race/ghost/CTarget.h"

#include "RunFiles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vorq;
using namespace ghosttest;

namespace {

struct TargetRun {
    TempDir dir;
    std::string file = dir.File("target.trail");
    CTargetSetting setting;
    CTarget target;

    bool Make(const RunShape& shape = RunShape()) {
        if (!WriteRun(file, shape))
            return false;
        STireDimension dim;
        dim.vFront = {750.0f, 310.0f, 1300.0f};
        dim.vRear = {740.0f, 310.0f, -1200.0f};
        dim.nPattern = 5;
        if (!target.Init(1, *setting.GetSettingPt(ECarType_FD3S, dim), file.c_str()))
            return false;
        target.SetFirst();
        return true;
    }

    void Frame(const COtherGen* traffic = nullptr) {
        target.PreDrive(traffic);
        target.PrepHit();
        target.HitReaction();
        target.WallReaction();
        target.PostDrive();
        target.PrepBand();
    }
};

TEST(Target, RefusesRunsItCannotRead) {
    TargetRun missing;
    CTargetSetting s;
    EXPECT_FALSE(missing.target.Init(1, *s.GetSettingPt(ECarType_FD3S, {}), missing.dir.File("no").c_str()));
    RunShape two;
    two.samples = 2;
    TargetRun shortRun;
    EXPECT_FALSE(shortRun.Make(two));
}

TEST(Target, FollowsItsRunAtTheRecordedPace) {
    TargetRun r;
    ASSERT_TRUE(r.Make());
    EXPECT_EQ(r.target.SamplerDual.nSampleNum, r.target.Sampler.nSampleNum);
    EXPECT_FLOAT_EQ(r.target.fDualRate, 1.0f);
    EXPECT_EQ(r.target.Band.nKind, CBand::KIND_PERSON);
    for (int f = 0; f < 300; ++f) {
        r.Frame();
        ASSERT_FLOAT_EQ(r.target.fInter, float(f + 1));
    }
    const SSampleInfo070426 s = r.target.GetSample_Dual(r.target.fInter, 1.0f);
    EXPECT_NEAR(r.target.Slit.fOdo, s.fOdo, 300.0f) << "on its run, one frame behind";
    EXPECT_NEAR(r.target.Slit.fPX, s.fPX, 100.0f);
    EXPECT_FLOAT_EQ(r.target.Band.fOdo, r.target.Slit.fOdo);
    const SPotentialInfo p = r.target.GetPotentialInfo();
    EXPECT_EQ(p.nIndex, 1);
    EXPECT_NEAR(p.fOdoSpeed, 600.0f * 20.0f, 1.0f) << "the run's speed";
    const SSampleInfo070426 mine = r.target.GetSampleInfo();
    EXPECT_FLOAT_EQ(mine.fOdo, r.target.Slit.fOdo);
    EXPECT_FLOAT_EQ(mine.fBoost, r.target.Band.fBoost);
    EXPECT_EQ(mine.nHitType, r.target.nKind);
    EXPECT_EQ(mine.Rot.order, geo::CEuler::ZXY);
}

TEST(Target, PlaybackRateCorrectsForTheRecordedBand) {
    const struct {
        float recorded, present, step;
    } cases[] = {
        {2.0f, 1.0f, 0.5f}, {0.1f, 1.0f, 4.0f}, {0.0f, 1.3f, 1.3f}, {1.0f, 0.8f, 0.8f}, {10.0f, 1.0f, 0.3f}};
    for (const auto& c : cases) {
        RunShape shape;
        shape.boost = c.recorded;
        TargetRun r;
        ASSERT_TRUE(r.Make(shape));
        r.target.Band.fBoost = c.present;
        r.Frame();
        EXPECT_NEAR(r.target.fInter, c.step, 1e-5f) << c.recorded << " " << c.present;
    }
}

TEST(Target, SteersBackToItsRunLine) {
    TargetRun r;
    ASSERT_TRUE(r.Make());
    r.Frame();
    const SSampleInfo070426 s = r.target.GetSample_Dual(r.target.fInter, 1.0f);
    // Close to the line with nothing around: the chart is the tracking valley.
    r.target.Slit.fPX = s.fPX + 1200.0f;
    const float steer = r.target.DrivePotential(nullptr, s);
    EXPECT_LT(steer, 0.0f);
    EXPECT_FLOAT_EQ(r.target.Potential.fChart[CPotential::OWN], 500.0f * 0.5f * 1.4f)
        << "500 x 0.5 x (2 x 1.2 - 1)";
    r.target.Slit.fPX = s.fPX;
    EXPECT_FLOAT_EQ(r.target.DrivePotential(nullptr, s), 0.0f);
}

TEST(Target, SideOffsetIsPulledBackBeyondTwoAndAHalfMetres) {
    const struct {
        float offset, stored, force;
    } cases[] = {{2800.0f, 2800.0f, -15910.0f},
                 {-2800.0f, -2800.0f, 15910.0f},
                 {2000.0f, 2000.0f, 0.0f},
                 {3500.0f, 3000.0f, -1000.0f * 53.033333f},
                 {1e6f, 3000.0f, -159100.0f}};
    for (const auto& c : cases) {
        TargetRun r;
        RunShape slow;
        slow.step = 0.0f; // a standing run: no steering authority
        ASSERT_TRUE(r.Make(slow));
        r.target.Side.fPos = c.offset;
        r.target.Side.fVel = 0.0f;
        r.target.DriveSideOfs(1.0f);
        EXPECT_NEAR(r.target.Side.fAcc, c.force, std::fabs(c.force) * 1e-5f + 0.01f) << c.offset;
        // One step from rest from the limited offset: half the step squared times the force, scaled 1.4.
        const float h = r.target.Side.dT;
        EXPECT_NEAR(r.target.Side.fPos, c.stored + 0.5f * h * h * r.target.Side.fAcc * 1.4f, 0.01f)
            << c.offset;
    }
}

TEST(Target, OnlyThePlayerPushingItBackCostsItGround) {
    const struct {
        const char* what;
        int other;
        float pushAlong; // + along the course, - against it
        bool loses;
    } cases[] = {{"the player pushes it back", 0, -800.0f, true},
                 {"the player pushes it on", 0, 800.0f, false},
                 {"a rival pushes it back", 2, -800.0f, false},
                 {"traffic pushes it back", 104, -800.0f, false}};
    for (const auto& c : cases) {
        TargetRun r;
        ASSERT_TRUE(r.Make());
        for (int f = 0; f < 120; ++f)
            r.Frame();
        r.target.PreDrive(nullptr);
        r.target.PrepHit();
        const float inter = r.target.fInter;
        const float tx = r.target.Slit.vTangent.y, tz = r.target.Slit.vTangent.x;
        r.target.Hit.Car.bHit = true;
        r.target.Hit.Car.nKind = c.other;
        r.target.Hit.Car.vPushBack = {tx * c.pushAlong, 0.0f, tz * c.pushAlong};
        const geo::CVector3 trail = r.target.vTrailPos;
        r.target.HitReaction();
        if (c.loses) {
            EXPECT_LT(r.target.fInter, inter - 2.0f) << c.what;
            EXPECT_NEAR(r.target.fInter, inter - 2.0f * 800.0f / 600.0f * 3.0f, 0.5f) << c.what;
        } else {
            EXPECT_FLOAT_EQ(r.target.fInter, inter) << c.what;
            EXPECT_EQ(r.target.vTrailPos.x, trail.x) << c.what;
            EXPECT_NEAR(r.target.Press.vPos.x, tz * c.pushAlong, 1e-3f) << c.what;
        }
    }
}

TEST(Target, StopsWhereItsRunEnds) {
    RunShape shape;
    shape.samples = 30;
    TargetRun r;
    ASSERT_TRUE(r.Make(shape));
    for (int f = 0; f < 87; ++f)
        r.Frame();
    EXPECT_FLOAT_EQ(r.target.fInter, 87.0f);
    EXPECT_FALSE(r.target.RunLasts());
    const float odo = r.target.Slit.fOdo;
    const float band = r.target.Band.fOdo;
    r.target.Band.fOdo = -5.0f;
    for (int f = 0; f < 60; ++f)
        r.Frame();
    EXPECT_FLOAT_EQ(r.target.fInter, 87.0f);
    EXPECT_FLOAT_EQ(r.target.Slit.fOdo, odo);
    EXPECT_FLOAT_EQ(r.target.Band.fOdo, -5.0f) << "its band no longer receives its odometer";
    (void)band;
    SInfoCarDisp d{};
    r.target.GetInfoCarDisp(&d);
    EXPECT_TRUE(d.bDisp) << "still drawn";
    r.target.End();
    EXPECT_EQ(r.target.SamplerDual.nSampleNum, 0);
}

TEST(Target, RollUpWhenMovingOffItsAxis) {
    TargetRun r;
    ASSERT_TRUE(r.Make());
    const geo::CVector3 back = r.target.Matrix.Row(2);
    const geo::CVector3 side = r.target.Matrix.Row(0);
    const struct {
        geo::CVector3 v;
        float value;
    } cases[] = {{back * 1000.0f, 0.0f},
                 {side * 1000.0f, 0.8f},
                 {(back * 0.9f + side * 0.43589f) * 1000.0f, 0.8f},
                 {geo::CVector3{}, 0.0f}};
    for (const auto& c : cases) {
        r.target.vVel = c.v;
        SInfoCarEffect e;
        r.target.GetInfoCarEffect(&e);
        EXPECT_NEAR(e.fSpinSmokeAry[0], c.value, 1e-3f);
    }
    SInfoCarCamera a{}, b{};
    r.target.GetInfoCarCamera(&a, 0);
    r.target.GetInfoCarCamera(&b, 3);
    EXPECT_FLOAT_EQ(a.fFovY, 1.2740905f);
    EXPECT_FLOAT_EQ(b.fFovY, 1.2740905f) << "mode not used";
}

} // namespace
