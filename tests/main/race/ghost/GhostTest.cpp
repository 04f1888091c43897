#include "main/race/boundary/VorqConv.h"
#include "main/race/ghost/CGhost.h"

#include "RunFiles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vorq;
using namespace ghosttest;

namespace {

struct GhostRun {
    TempDir dir;
    std::string file = dir.File("ghost.trail");
    CGhostSetting setting;
    CGhost ghost;

    bool Make(const RunShape& shape = RunShape()) {
        STireDimension dim;
        dim.vFront = {750.0f, 310.0f, 1300.0f};
        dim.vRear = {740.0f, 310.0f, -1200.0f};
        dim.nPattern = 5;
        if (!WriteRun(file, shape))
            return false;
        return ghost.Init(0, *setting.GetSettingPt(ECarType_BNR34, dim), file.c_str());
    }
};

// Where a course position placed freshly at a sample's odometer and lateral offset lies.
geo::CVector3 CoursePoint(const CGhost& g, float odo, float px, float h) {
    CAreaProcessorStraight proc;
    proc.Init(g.Sampler.pAreaPtAry.get());
    CSlit slit;
    slit.Init(proc);
    slit.SetFirst(pAreaAry[g.Sampler.pSampleAry[0].eArea], g.Sampler.pSampleAry[0].fOdo, 0.0f,
                  g.Sampler.pSampleAry[0].fPX);
    // A course position moves a few sections per step: walk it there.
    for (float o = g.Sampler.pSampleAry[0].fOdo; o < odo; o += 1000.0f)
        slit.Consist(o, px);
    slit.Consist(odo, px);
    return {slit.vPos.y, slit.fY + h, slit.vPos.x};
}

TEST(Ghost, SettingTakesTheTyreDimensions) {
    CGhostSetting s;
    STireDimension dim;
    dim.vFront = {750.0f, 310.0f, 1300.0f};
    dim.vRear = {740.0f, 305.0f, -1200.0f};
    dim.nPattern = 7;
    const SGhostSettingSet* set = s.GetSettingPt(ECarType_FD3S, dim);
    EXPECT_EQ(set->eCarType, ECarType_FD3S);
    EXPECT_FLOAT_EQ(set->BodyData.fTrackF, 1500.0f);
    EXPECT_FLOAT_EQ(set->BodyData.fTrackR, 1480.0f);
    EXPECT_FLOAT_EQ(set->BodyData.fAxleF, 1300.0f);
    EXPECT_FLOAT_EQ(set->BodyData.fAxleR, 1200.0f);
    EXPECT_FLOAT_EQ(set->BodyData.fHeight, 310.0f);
    EXPECT_FLOAT_EQ(set->BodyData.fRadiusF, 310.0f);
    EXPECT_EQ(set->BodyData.nPattern, 7);
    // Unreadable dimensions keep the normal body.
    const SGhostSettingSet* none = s.GetSettingPt(ECarType_FD3S, {});
    EXPECT_FLOAT_EQ(none->BodyData.fTrackF, normalBody.fTrackF);
}

TEST(Ghost, UnreadableOrTooShortRunsAreRefused) {
    GhostRun missing;
    CGhostSetting s;
    EXPECT_FALSE(
        missing.ghost.Init(0, *s.GetSettingPt(ECarType_BNR34, {}), missing.dir.File("none").c_str()));
    RunShape two;
    two.samples = 2;
    GhostRun shortRun;
    EXPECT_FALSE(shortRun.Make(two));
    EXPECT_EQ(shortRun.ghost.Sampler.nSampleNum, 0);
}

TEST(Ghost, ReplaysTheRecordedPosesAtTheSampleFrames) {
    GhostRun r;
    RunShape shape;
    shape.heading = 1234;
    ASSERT_TRUE(r.Make(shape));
    r.ghost.SetFirst(0.0f);
    for (int k : {1, 5, 40, 120, 197}) {
        r.ghost.Drive(float(3 * k));
        const SSampleInfo070426& s = r.ghost.Sampler.pSampleAry[k];
        const geo::CVector3 want = CoursePoint(r.ghost, s.fOdo, s.fPX, s.fH);
        EXPECT_NEAR(r.ghost.vPos.x, want.x, 1.0f) << k;
        EXPECT_NEAR(r.ghost.vPos.y, want.y, 1.0f) << k;
        EXPECT_NEAR(r.ghost.vPos.z, want.z, 1.0f) << k;
        geo::CMatrix rot;
        rot.Set(s.Rot, {});
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(r.ghost.Matrix.Row(a).Dot(rot.Row(a)), 1.0f, 1e-5f) << k;
        EXPECT_NEAR(r.ghost.Slit.fOdo, s.fOdo, 1.0f) << k;
    }
    // The same time again: no motion, no slip, no wheel roll.
    const geo::CVector3 pos = r.ghost.vPos;
    const geo::CAngle wheel = r.ghost.aWheelRot;
    r.ghost.Drive(3.0f * 197.0f);
    EXPECT_EQ(r.ghost.vPos.x, pos.x);
    EXPECT_EQ(r.ghost.vPos.z, pos.z);
    EXPECT_EQ(r.ghost.aSlip.Units(), 0);
    EXPECT_EQ(r.ghost.aWheelRot.Units(), wheel.Units());
    // Beyond the end it stays on the last sample.
    r.ghost.Drive(100000.0f);
    EXPECT_NEAR(r.ghost.Slit.fOdo, r.ghost.Sampler.pSampleAry[199].fOdo, 1.0f);
    r.ghost.Drive(1e30f);
    EXPECT_NEAR(r.ghost.Slit.fOdo, r.ghost.Sampler.pSampleAry[199].fOdo, 1.0f);
    r.ghost.End();
    EXPECT_EQ(r.ghost.Sampler.nSampleNum, 0);
}

TEST(Ghost, JumpsFollowAreaChanges) {
    RunShape shape;
    shape.startOdo = FirstArea()->fLength - 60000.0f;
    shape.step = 1500.0f; // 30 m/s
    shape.samples = 100;  // 150 m: into the next area
    GhostRun a, b;
    ASSERT_TRUE(a.Make(shape));
    ASSERT_TRUE(b.Make(shape));
    ASSERT_EQ(a.ghost.Sampler.nAreaNum, 2);
    a.ghost.SetFirst(0.0f);
    b.ghost.SetFirst(0.0f);
    for (int f = 1; f <= 250; ++f)
        a.ghost.Drive(float(f));
    b.ghost.Drive(250.0f); // one jump of 250 frames
    EXPECT_EQ(b.ghost.Slit.GetArea(), FirstArea()->pNext[0]);
    EXPECT_EQ(a.ghost.Slit.GetArea(), b.ghost.Slit.GetArea());
    EXPECT_NEAR(a.ghost.vPos.x, b.ghost.vPos.x, 1.0f);
    EXPECT_NEAR(a.ghost.vPos.z, b.ghost.vPos.z, 1.0f);
}

// The heading (16-bit) whose x axis lies along or across a direction, found by search.
int16_t HeadingFor(const geo::CVector3& dir, bool across) {
    int16_t best = 0;
    float bestValue = -2.0f;
    for (int h = -32768; h < 32768; h += 16) {
        geo::CMatrix m;
        m.Set(geo::CEuler(geo::CAngle(), geo::CAngle(int16_t(h)), geo::CAngle(), geo::CEuler::ZXY), {});
        const float d = m.Row(0).Dot(dir.GetNormalize());
        const float v = across ? d : -std::fabs(d);
        if (v > bestValue) {
            bestValue = v;
            best = int16_t(h);
        }
    }
    return best;
}

TEST(Ghost, SlipAngleOfTheMotionAgainstTheBody) {
    GhostRun probe;
    ASSERT_TRUE(probe.Make());
    probe.ghost.SetFirst(30.0f);
    probe.ghost.Drive(33.0f);
    const geo::CVector3 dir = probe.ghost.vPos - probe.ghost.vPosPrev;

    RunShape along;
    along.heading = HeadingFor(dir, false);
    GhostRun a;
    ASSERT_TRUE(a.Make(along));
    a.ghost.SetFirst(30.0f);
    a.ghost.Drive(33.0f);
    EXPECT_LT(std::abs(a.ghost.aSlip.Units()), 200);

    RunShape across = along;
    across.heading = HeadingFor(dir, true);
    GhostRun c;
    ASSERT_TRUE(c.Make(across));
    c.ghost.SetFirst(30.0f);
    c.ghost.Drive(33.0f);
    EXPECT_NEAR(c.ghost.aSlip.Units(), 16384, 200) << "moving along its own x axis";

    // Too slow to slip: 3 mm per frame.
    RunShape crawl = across;
    crawl.step = 0.0f;
    GhostRun s;
    ASSERT_TRUE(s.Make(crawl));
    s.ghost.SetFirst(30.0f);
    s.ghost.Drive(33.0f);
    EXPECT_EQ(s.ghost.aSlip.Units(), 0);
}

TEST(Ghost, RollUpEffectFromTheSlip) {
    GhostRun r;
    ASSERT_TRUE(r.Make());
    r.ghost.SetFirst(0.0f);
    const struct {
        float deg, value;
    } cases[] = {{0.0f, 0.0f}, {8.0f, 0.0f}, {15.0f, 0.375f}, {22.0f, 0.75f}, {40.0f, 0.75f}, {-15.0f, 0.0f}};
    for (const auto& c : cases) {
        r.ghost.aSlip = geo::CAngle::FromDeg(c.deg);
        SInfoCarEffect e;
        e.fSpark = 5.0f;
        r.ghost.GetInfoCarEffect(&e);
        EXPECT_NEAR(e.fSpinSmokeAry[0], c.value, 0.002f) << c.deg;
        EXPECT_EQ(e.fSpinSmokeAry[0], e.fSpinSmokeAry[1]);
        EXPECT_FLOAT_EQ(e.fSpark, 0.0f);
        EXPECT_FLOAT_EQ(e.fSmokeAry[0], 0.0f);
    }
}

TEST(Ghost, DisplayAndCameraRecords) {
    GhostRun r;
    ASSERT_TRUE(r.Make());
    r.ghost.SetFirst(0.0f);
    for (int f = 1; f < 30; ++f)
        r.ghost.Drive(float(f));
    SInfoCarDisp d{};
    d.bBrakeLamp = true;
    r.ghost.GetInfoCarDisp(&d);
    EXPECT_TRUE(d.bDisp);
    EXPECT_FALSE(d.bBrakeLamp);
    const geo::CMatrix body = ConvMat(d.mBody);
    EXPECT_NEAR(body.m[3][0], r.ghost.vPos.x * 0.01f, 1e-3f);
    EXPECT_NEAR(body.m[3][2], r.ghost.vPos.z * 0.01f, 1e-3f);
    for (int s = 0; s < 4; ++s) {
        const geo::CMatrix tire = ConvMat(d.mTireAry[s]);
        EXPECT_NEAR(tire.m[3][0], r.ghost.Body.vWheelAry[s ^ 1].x * 0.01f, 1e-3f) << s;
        EXPECT_FLOAT_EQ(d.fTireSpinAry[s], float(r.ghost.Body.aSpinAry[s].Units()) * 9.58738e-05f);
    }
    SInfoCarCamera chase{}, roof{};
    r.ghost.GetInfoCarCamera(&chase, 0);
    r.ghost.GetInfoCarCamera(&roof, 1);
    EXPECT_FLOAT_EQ(chase.fFovY, 1.2740905f);
    EXPECT_FLOAT_EQ(roof.fFovY, 1.1519175f);
    // The view matrix takes the eye to the origin: the eye sits 50 m behind the car (x 0.01).
    const geo::CMatrix view = ConvMat(chase.mView);
    EXPECT_TRUE(std::isfinite(view.m[3][0]));
}

} // namespace
