// The stand-alone course runners and their free functions.
#include "main/race/course/StageData.h"
#include "main/race/runner/CSlitRunner.h"
#include "main/race/runner/CSlitRunner2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Vorq;

namespace {

geo::CVector3 WorldPoint(const CSlit& s) {
    return {s.vPos.y, s.fY, s.vPos.x};
}

// Forward in the world for a heading: 0 toward +Z, a quarter turn toward +X.
geo::CVector3 Forward(geo::CAngle h) {
    return {std::sin(h.Rad()), 0.0f, std::cos(h.Rad())};
}

void ExpectNear(const geo::CVector3& a, const geo::CVector3& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void ExpectRunnerCamera(const CCamera& cam, const geo::CVector3& roadPoint, geo::CAngle heading) {
    ExpectNear(cam.mPose.GetPos(), (roadPoint + geo::CVector3(0, 1000, 0)) * 0.01f, 1e-3f);
    ExpectNear(cam.mPose.Row(2), -Forward(heading), 1e-4f); // looks along -Z of its pose
    ExpectNear(cam.mPose.Row(1), {0, 1, 0}, 1e-4f);
    EXPECT_EQ(cam.aFov.Units(), 11832); // 65 degrees
}

SAreaData* FirstArea() {
    return StageAry[EStage_Dev_OsAround].ppArea[0];
}

} // namespace

TEST(SlitRunner, FreeFunctionsDoNothingBeforeInit) {
    EXPECT_EQ(VorqSlitRunnerGetInfoDummy(), nullptr);
    EXPECT_EQ(VorqSlitRunner2GetInfoDummy(), nullptr);
    CCamera cam{};
    VorqSlitRunnerSetIODummy(0, 1, 0);
    VorqSlitRunnerExec(&cam);
    VorqSlitRunner2SetIODummy(0, 1, 0);
    VorqSlitRunner2Exec(&cam);
    VorqSlitRunnerExit();
    VorqSlitRunner2Exit();
    EXPECT_EQ(cam.aFov.Units(), 0);
}

// The start distance lies far round the loop; the first steps must carry on from where the
// position landed instead of pulling it back toward the requested distance.
TEST(SlitRunner, StandAloneRunnerStepsOnFromAFarStart) {
    VorqSlitRunnerInit();
    const CSlit* slit = VorqSlitRunnerGetInfoDummy();
    ASSERT_NE(slit, nullptr);
    EXPECT_NEAR(slit->fPX, 100.0f, 1e-2f);
    float odo = slit->fOdo;
    geo::CVector2 last = slit->vPos;

    CCamera cam;
    VorqSlitRunnerSetIODummy(0.0f, 1.0f, 0.0f);
    for (int i = 0; i < 50; ++i) {
        VorqSlitRunnerExec(&cam);
        EXPECT_FLOAT_EQ(slit->fOdo, odo + 2200.0f);
        EXPECT_NEAR((slit->vPos - last).Length(), 2200.0f, 400.0f);
        odo = slit->fOdo;
        last = slit->vPos;
    }
    ExpectRunnerCamera(cam, WorldPoint(*slit), slit->aPhi);

    VorqSlitRunnerSetIODummy(0.5f, 0.0f, 0.0f); // conditioned steering: to the left
    VorqSlitRunnerExec(nullptr);
    EXPECT_FLOAT_EQ(slit->fOdo, odo);
    EXPECT_NEAR(slit->fPX, 0.0f, 1e-2f);

    VorqSlitRunnerExit();
    EXPECT_EQ(VorqSlitRunnerGetInfoDummy(), nullptr);
}

TEST(SlitRunner, StartDistanceIsASetting) {
    gSlitRunnerFirstOdo = 3000.0f;
    VorqSlitRunnerInit();
    const CSlit* slit = VorqSlitRunnerGetInfoDummy();
    ASSERT_NE(slit, nullptr);
    EXPECT_EQ(slit->GetArea(), FirstArea());
    EXPECT_FLOAT_EQ(slit->fOdo, 3000.0f);
    VorqSlitRunnerExit();
}

TEST(SlitRunner, OffsetIsHeldOnTheRoad) {
    CSlitRunner runner;
    runner.Init();
    EXPECT_EQ(runner.fOdo, 1000.0f);
    EXPECT_EQ(runner.fPX, 0.0f);
    runner.SetFirstPos(20000.0f, 0.0f);
    CIOBase io;
    io.fHandle = -1.0f; // full right: 200 mm a step
    float right = 0;
    for (int i = 0; i < 200; ++i) {
        runner.Drive(io);
        right = runner.Slit.fPXRight;
        ASSERT_LE(runner.fPX, right + 1e-3f);
    }
    EXPECT_NEAR(runner.fPX, right, 1.0f);
    EXPECT_NEAR(runner.Slit.fPX, runner.fPX, 1e-2f);
    EXPECT_FLOAT_EQ(runner.fOdo, 20000.0f);

    io.fHandle = 0.0f;
    io.fAccel = 0.25f;
    io.fBrake = 0.75f; // backward at 1100 mm a step
    runner.Drive(io);
    EXPECT_FLOAT_EQ(runner.fOdo, 18900.0f);
}

TEST(SlitRunner2, StandAloneStartTakesThePositionsPointAndHeading) {
    VorqSlitRunner2Init();
    const CSlit* slit = VorqSlitRunner2GetInfoDummy();
    ASSERT_NE(slit, nullptr);
    EXPECT_EQ(slit->GetArea(), FirstArea());
    EXPECT_FLOAT_EQ(slit->fOdo, 10000.0f);
    EXPECT_NEAR(slit->fPX, 100.0f, 1e-2f);
    const geo::CVector3 start = WorldPoint(*slit);
    const geo::CAngle heading = slit->aPhi;

    CCamera cam;
    VorqSlitRunner2SetIODummy(0.0f, 1.0f, 0.0f);
    VorqSlitRunner2Exec(&cam);
    const geo::CVector3 moved = start + Forward(heading) * 1200.0f;
    EXPECT_NEAR(slit->vPos.x, moved.z, 1e-1f);
    EXPECT_NEAR(slit->vPos.y, moved.x, 1e-1f);
    ExpectRunnerCamera(cam, {moved.x, slit->fY, moved.z}, heading);
    VorqSlitRunner2Exit();
}

TEST(SlitRunner2, StepsByHeadingInThePlane) {
    struct Case {
        float handle, accel, brake;
        int turnUnits; // heading change a step
        float stepMM;  // signed step along the new heading
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 0, 1200.0f},    {0.0f, 0.2f, 0.7f, 0, -600.0f}, {1.0f, 1.0f, 0.0f, 218, 1200.0f},
        {-1.0f, 0.5f, 0.0f, -218, 600.0f}, {0.5f, 0.0f, 0.0f, 109, 0.0f},
    };
    for (const Case& c : cases) {
        CSlitRunner2 runner;
        runner.Init();
        runner.SetFirstPos(20000.0f, 0.0f);
        CIOBase io;
        io.fHandle = c.handle;
        io.fAccel = c.accel;
        io.fBrake = c.brake;
        for (int i = 0; i < 5; ++i) {
            const geo::CAngle before = runner.aHeading;
            runner.Drive(io);
            EXPECT_EQ(int16_t(runner.aHeading.Units() - before.Units()), c.turnUnits);
            const geo::CVector3 d = runner.vPos - runner.vPosPrev;
            const geo::CVector3 want = Forward(runner.aHeading) * c.stepMM;
            // world points some km out carry about 0.01 mm of float rounding
            EXPECT_NEAR(d.x, want.x, 0.05f) << c.handle;
            EXPECT_NEAR(d.z, want.z, 0.05f) << c.handle;
            // the course position sits on the runner's point, on the road surface
            EXPECT_NEAR(runner.Slit.vPos.x, runner.vPos.z, 1e-2f);
            EXPECT_NEAR(runner.Slit.vPos.y, runner.vPos.x, 1e-2f);
            EXPECT_EQ(runner.vPos.y, runner.Slit.fY);
        }
    }
}

// Steered back toward the road's heading, the plane runner follows the loop across its
// areas, and the course distance grows steadily with the steps.
TEST(SlitRunner2, FollowsTheLoopWhenSteeredAlongTheRoad) {
    CSlitRunner2 runner;
    runner.Init();
    runner.SetFirstPos(20000.0f, 0.0f);
    CIOBase io;
    io.fAccel = 1.0f;
    int areas = 0;
    const SAreaData* area = runner.Slit.GetArea();
    float odo = runner.Slit.fOdo;
    for (int i = 0; i < 8000; ++i) {
        const int err = int16_t(runner.Slit.aPhi.Units() - runner.aHeading.Units()) +
                        static_cast<int>(runner.Slit.fPX * 0.3f);
        io.fHandle = std::clamp(err / 218.0f, -1.0f, 1.0f);
        runner.Drive(io);
        ASSERT_GT(runner.Slit.fPX, runner.Slit.fPXLeft) << i;
        ASSERT_LT(runner.Slit.fPX, runner.Slit.fPXRight) << i;
        if (runner.Slit.GetArea() != area) {
            area = runner.Slit.GetArea();
            ++areas;
        }
        // centre-line distance: a little more than the step on the inside of a curve
        EXPECT_GT(runner.Slit.fOdo - odo, 1000.0f) << i;
        EXPECT_LT(runner.Slit.fOdo - odo, 1400.0f) << i;
        odo = runner.Slit.fOdo;
    }
    EXPECT_GE(areas, 2);
}
