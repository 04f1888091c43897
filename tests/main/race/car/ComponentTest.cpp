// Integrators, body, handling curves and the small companions of the car.
#include "main/race/car/CBody.h"
#include "main/race/car/CEulerGeo.h"
#include "main/race/car/CHandling.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vorq;
using geo::CAngle;
using geo::CMatrix;
using geo::CVector2;
using geo::CVector3;

namespace {

template <class T> T Unit(float dt = 1.0f / 60.0f) {
    T e;
    e.SetHead(dt, 1.0f, 1.0f, 1.0f);
    return e;
}

CPlain Level(float y = 0.0f) {
    CPlain p;
    p.vNormal = {0, 1, 0};
    p.vPos = {0, y, 0};
    return p;
}

} // namespace

TEST(Integrator, ZeroForceMovesByVelocityTimesStepAndScale) {
    CEulerGeo1D g = Unit<CEulerGeo1D>();
    g.fDistScale = 2.0f;
    g.Drive(600.0f, 0.0f);
    EXPECT_FLOAT_EQ(g.fVel, 600.0f);
    EXPECT_FLOAT_EQ(g.fDisp, 600.0f / 60.0f * 2.0f);

    CEulerHelio1D h = Unit<CEulerHelio1D>();
    h.fVel = 60.0f;
    h.Drive(0.0f);
    EXPECT_FLOAT_EQ(h.fPos, 1.0f);
}

TEST(Integrator, TrapezoidStepUsesBothEndVelocities) {
    CEulerGeoAngle a = Unit<CEulerGeoAngle>();
    a.fInvMass = 0.5f;
    a.fTimeScale = 2.0f; // h = 1/30
    a.Drive(60.0f);      // alpha 30, omega 1
    EXPECT_FLOAT_EQ(a.fAlpha, 30.0f);
    EXPECT_FLOAT_EQ(a.fOmega, 1.0f);
    EXPECT_FLOAT_EQ(a.fDTh, 0.5f / 30.0f);
}

TEST(Integrator, HelioAngleTruncatesTheStepToWholeUnits) {
    CEulerHelioAngle a = Unit<CEulerHelioAngle>();
    a.Drive(60.0f);
    EXPECT_FLOAT_EQ(a.fOmega, 1.0f);
    EXPECT_EQ(a.aTh.Units(), 86); // 0.5/60 rad = 86.9 units

    // a step below one unit never moves the angle while the velocity keeps its value
    CEulerHelioAngle slow = Unit<CEulerHelioAngle>();
    slow.fOmega = 0.005f; // 0.87 units per frame
    for (int i = 0; i < 1000; ++i)
        slow.Drive(0.0f);
    EXPECT_EQ(slow.aTh.Units(), 0);
    EXPECT_FLOAT_EQ(slow.fOmega, 0.005f);
}

TEST(Integrator, Limiters) {
    CEulerHelioAngle a = Unit<CEulerHelioAngle>();
    a.aTh = CAngle::FromUnits(-12000);
    a.LimitTh(CAngle::FromUnits(11832));
    EXPECT_EQ(a.aTh.Units(), -11832);
    a.aTh = CAngle::FromUnits(11832); // equal to the bound stays
    a.LimitTh(CAngle::FromUnits(11832));
    EXPECT_EQ(a.aTh.Units(), 11832);

    CEulerGeo2D g = Unit<CEulerGeo2D>();
    g.Drive({3000, 4000}, {60, 0});
    const CVector2 disp = g.vDisp;
    g.LimitSpeed(0.0f);
    EXPECT_EQ(g.fSpeed, 0.0f);
    EXPECT_EQ(g.vVel.Length(), 0.0f);
    EXPECT_EQ(g.vAcc.Length(), 0.0f);
    EXPECT_EQ(g.vDisp.x, disp.x); // the step already taken stays

    CEulerGeo2D h = Unit<CEulerGeo2D>();
    h.Drive({3000, 4000}, {});
    h.LimitSpeed(5000.0f); // max >= speed changes nothing
    EXPECT_FLOAT_EQ(h.vVel.x, 3000.0f);
    h.LimitSpeed(2500.0f);
    EXPECT_FLOAT_EQ(h.vVel.x, 1500.0f);
    EXPECT_FLOAT_EQ(h.fSpeed, 2500.0f);
}

TEST(Body, LevelRoadAtNeutralHeightTouchesEverywhereWithoutAlignment) {
    CBodyBasic b;
    b.Init(normalBody, -120.0f, 120.0f, 300.0f);
    b.SetFirst(CMatrix::Identity(), {0, 890, 0});
    const CVector3 push = b.PostDrive_Basic(Level());
    EXPECT_EQ(push.Length(), 0.0f);
    EXPECT_FALSE(b.bAirborne);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(b.fHeightAry[i], 890.0f);
        EXPECT_TRUE(b.bTouchAry[i]);
        EXPECT_NEAR(b.vContactAry[i].y, 0.0f, 1e-3);
        EXPECT_NEAR(b.vWheelAry[i].y, 300.0f, 1e-3); // wheel centre one radius up
    }
    EXPECT_NEAR(b.vWheelAry[0].x, -730.0f, 0.05f);
    EXPECT_FLOAT_EQ(b.vWheelAry[3].z, 1170.0f);
    float scrub;
    CAngle camber;
    Stroke2WheelAlignment(&scrub, &camber, 0.0f);
    EXPECT_EQ(camber.Units(), 0);
    EXPECT_NEAR(scrub, 0.0f, 0.05f);
}

TEST(Body, HighAboveTheRoadIsAirborneAndSinkingIsPushedOut) {
    CBodyBasic b;
    b.Init(normalBody, -120.0f, 120.0f, 300.0f);
    b.SetFirst(CMatrix::Identity(), {0, 2000, 0});
    b.PostDrive_Basic(Level());
    EXPECT_TRUE(b.bAirborne);
    for (float h : b.fHeightAry)
        EXPECT_FLOAT_EQ(h, 1010.0f);

    b.SetFirst(CMatrix::Identity(), {0, 670, 0}); // 100 below the bump limit
    const CVector3 push = b.PostDrive_Basic(Level());
    EXPECT_FLOAT_EQ(push.y, 100.0f);
    EXPECT_FLOAT_EQ(b.vPos.y, 770.0f);
    EXPECT_FLOAT_EQ(b.fHeightAry[0], 770.0f);
}

TEST(Body, WheelSpinFilterKeepsTheDisplayFromStrobing) {
    SBodyData data = normalBody;
    data.nPattern = 4; // period a quarter turn = 16384 units
    CBodyBasic b;
    b.Init(data, -120.0f, 120.0f, 300.0f);
    b.SetFirst(CMatrix::Identity(), {});
    struct Case {
        int step;
        int shown;
    } cases[] = {
        {1000, 1000},        // slow: as it is
        {12000, 12000},      // past half a period: the remainder inside 0.15..0.85 of a period
        {14746, -6144},      // 0.9 of a period shows as a slow backward turn
        {16384 + 800, 6144}, // just over a period shows 0.375 of a period forward
        {-12000, -12000},
    };
    int rot = 0;
    for (const Case& c : cases) {
        const int before = b.aSpinAry[0].Units();
        rot += c.step;
        b.DriveWheel(CAngle(), CAngle::FromUnits(rot));
        EXPECT_NEAR(int16_t(b.aSpinAry[0].Units() - before), c.shown, 1) << c.step;
        EXPECT_EQ(b.aSpinAry[3].Units(), b.aSpinAry[0].Units());
    }
}

TEST(Body, SwayLeansTowardTheDemandAndOnlyDampsInTheAir) {
    CBody b;
    b.Init(normalBody, -120, 120, 300, normalBodySway, normalBodySway, 1.0f / 60, 1, 1);
    b.SetFirst(CMatrix::Identity(), {0, 890, 0});
    // a full lateral demand: the roll spring rests at the maximum lean
    for (int i = 0; i < 600; ++i)
        b.PreDrive(CMatrix::Identity(), {0, 890, 0}, Level(), {0.0f, -40000.0f});
    EXPECT_NEAR(b.Roll.Euler.aTh.Rad(), -normalBodySway.fMaxAngle, 0.002f);
    EXPECT_NEAR(b.Roll.fRatio, -1.0f, 0.01f);
    EXPECT_NEAR(b.Pitch.Euler.aTh.Units(), 0, 1);

    b.Roll.Euler.fOmega = 1.0f;
    b.bAirborne = true;
    const CAngle th = b.Roll.Euler.aTh;
    b.PreDrive(CMatrix::Identity(), {0, 890, 0}, Level(), {0.0f, 0.0f});
    // free: torque -0.1 w torqueGain only
    EXPECT_FLOAT_EQ(b.Roll.Euler.fAlpha, -0.1f * 1.0f * normalBodySway.fTorqueGain);
    EXPECT_NE(b.Roll.Euler.aTh.Units(), th.Units());
}

TEST(Body, BrakeFeelAndCameraJolt) {
    const SBrakeData d = {22222.22f, 38888.89f, 0.3f, 0.35f};
    CBrake br;
    br.Init(d);
    EXPECT_EQ(br.GetG(22222.22f), 0.3f);
    EXPECT_EQ(br.GetG(38888.89f), 0.35f);
    EXPECT_EQ(br.GetG(0.0f), 0.3f);
    EXPECT_EQ(br.GetG(100000.0f), 0.35f);

    CCamEff e;
    e.SetFirst();
    e.Request(1.0f, 0.5f, 0.9f);
    e.Request(0.5f, 0.5f, 0.5f); // smaller than the running one: nothing
    EXPECT_EQ(e.fAmp1, 1.0f);
    EXPECT_EQ(e.fDecay, 0.9f);
    e.Drive();
    EXPECT_NEAR(e.fOut1, 0.25f, 1e-3); // sin^2(30 deg)
    EXPECT_FLOAT_EQ(e.fAmp1, 0.9f);
}

TEST(Handling, FoldedDriftAngle) {
    struct {
        int units;
        float folded;
    } cases[] = {{0, 0.0f}, {-32768, 0.0f}, {16384, 1.0f}, {24576, 0.5f}, {-16384, -1.0f}, {-24576, -0.5f}};
    for (auto c : cases)
        EXPECT_FLOAT_EQ(FoldBeta(CAngle::FromUnits(c.units)), c.folded) << c.units;
}

TEST(Handling, SteerRampAndWedges) {
    const SSteerData s = {{1.2f, 19444.44f, 0.9f, 66666.66f}, 0.15f, 1.0466667f};
    EXPECT_EQ(CHandling::GetSteer(s, 1.0f, 150.0f, 0.0f), 0.0f);
    EXPECT_EQ(CHandling::GetSteer(s, 1.0f, -3000.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(CHandling::GetSteer(s, 1.0f, 6150.0f, 0.0f), 1.2f * 1.0466667f);
    EXPECT_FLOAT_EQ(CHandling::GetSteer(s, 1.0f, 70000.0f, 0.0f), 0.9f * 1.0466667f);

    const SWedgeData down = {5.0f, 0.0f, 1.0f, 10.0f}; // y0 > y1 clamps to [y1, y0]
    EXPECT_EQ(Wedge(down, -20.0f), 1.0f);
    EXPECT_EQ(Wedge(down, 5.0f), 3.0f);
    const SWedgeData up = {1.0f, 10.0f, 2.0f, 20.0f};
    EXPECT_EQ(Wedge(up, 0.0f), 1.0f);
}

TEST(Handling, CounterTermsAreOddInTheDriftAngleAndN2DampsYawRate) {
    static const float v[33] = {0, 0.25f, 0.5f, 0.75f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                1, 1,     1,    1,     1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    static const STableData table = {32, v};
    const SCounterBrakingData cb = {&table, 0.1f};
    const float plus = CHandling::GetCounterBrakingRate(cb, CAngle::FromUnits(8192), 1.0f);
    EXPECT_GT(plus, 0.0f);
    EXPECT_EQ(CHandling::GetCounterBrakingRate(cb, CAngle::FromUnits(-8192), 1.0f), -plus);

    const SCounterDriftData cd = {{0, 36111.11f, 1, 47222.22f}, {1, 69444.45f, 0, 83333.33f}};
    const SCounterPowerData cp = {&table, 0.2f};
    const SMomentData m = {{18.0f, 0.1f, 24.0f, 0.6666667f}, {0, 0}};
    const SSteerData s = {{1.2f, 19444.44f, 0.9f, 66666.66f}, 0.15f, 1.0466667f};
    CHandling h;
    h.Init(cd, cp, cb, m, s);
    EXPECT_FLOAT_EQ(h.GetN2(0, 0.3f, CAngle(), 0, 0, 0, 0, 0, 0), -0.3f * 18.0f);

    const SYawLimit a = {20833.33f, 3.7017393f, 1.29f, 2777.78f, 0};
    const SYawLimit b = {20833.33f, 3.2f, 1.29f, 138.88889f, 0};
    const SYawLimit mid = a.Bridge(b, 0.5f);
    EXPECT_FLOAT_EQ(mid.fLatAcc, (3.7017393f + 3.2f) * 0.5f);
    EXPECT_FLOAT_EQ(a.Bridge(b, 1.0f).fConst, b.fConst);
}
