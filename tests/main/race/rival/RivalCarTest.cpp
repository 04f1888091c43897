#include "RivalFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Vorq;
using rivaltest::Field;

namespace {

SRivalIO Output(float target, float steer = 0.0f, float timeScale = 1.0f) {
    SRivalIO io;
    io.fTargetSpeed = target;
    io.fSteer = steer;
    io.fTimeScale = timeScale;
    return io;
}

void Step(CRivalCar& car, const SRivalIO& io) {
    car.PreDrive(io);
    car.PrepHit();
    car.HitReaction();
    car.WallReaction();
    car.PostDrive();
    car.PrepBand();
}

TEST(RivalCar, ReachesItsTargetSpeedAndHoldsItsLine) {
    Field f;
    f.Place(100000.0f, -1000.0f, 15000.0f);
    EXPECT_NEAR(-f.car.vVel.x * f.car.Multi.fSpeedScale, 15000.0f, 1.0f);
    EXPECT_FLOAT_EQ(f.car.Band.fOdo, 0.0f);
    for (int i = 0; i < 60 * 20; ++i) {
        Step(f.car, Output(25000.0f));
        ASSERT_TRUE(std::isfinite(f.car.vPos.x) && std::isfinite(f.car.fHeight)) << i;
    }
    EXPECT_NEAR(f.car.GetPotentialInfo().fOdoSpeed, 25000.0f, 25000.0f * 0.07f);
    EXPECT_NEAR(f.car.Slit.fPX, -1000.0f, 50.0f);
    EXPECT_NEAR(f.car.fHeight, f.car.pBodyData->fHeight, 60.0f) << "settled on its spring";
    EXPECT_FLOAT_EQ(f.car.Band.fOdo, f.car.Slit.fOdo);
    EXPECT_GE(f.car.Slit.fOdoMax, f.car.Slit.fOdo);
}

TEST(RivalCar, StandingStillItCannotSteer) {
    Field f;
    f.Place(100000.0f, 0.0f, 0.0f);
    Step(f.car, Output(1.0f, 1.0f));
    EXPECT_FLOAT_EQ(f.car.fSteerAuthority, 0.0f);
    EXPECT_NEAR(f.car.vVel.y, 0.0f, 1e-3f);
    // At speed the same demand turns it.
    Field g;
    g.Place(100000.0f, 0.0f, 25000.0f);
    for (int i = 0; i < 30; ++i)
        Step(g.car, Output(25000.0f, 1.0f));
    EXPECT_GT(std::fabs(g.car.Slit.fPX), 100.0f);
    EXPECT_FLOAT_EQ(g.car.fSteerAuthority, 1.0f) << "full from about 77 km/h";
    Field h;
    h.Place(100000.0f, 0.0f, 10000.0f);
    Step(h.car, Output(10000.0f));
    const float a = (h.car.fSpeed - 555.55554f) * 4.8e-05f;
    EXPECT_NEAR(h.car.fSteerAuthority, a * a, 1e-5f);
}

TEST(RivalCar, TimeScaleStretchesItsClock) {
    Field f;
    f.Place(100000.0f, 0.0f, 20000.0f);
    f.car.Band.fBoost = 1.5f;
    f.car.SetdT(0.016666668f, 2.0f);
    EXPECT_FLOAT_EQ(f.car.fTimeScale, 3.0f);
    EXPECT_FLOAT_EQ(f.car.EulerP.fTimeScale, 3.0f * f.car.Multi.fPlanarRate);
    EXPECT_FLOAT_EQ(f.car.EulerV.fTimeScale, 3.0f * f.car.Multi.fVerticalRate);
    EXPECT_FLOAT_EQ(f.car.Body.Roll.Euler.fTimeScale, 3.0f * f.car.Multi.fBodyRate);
    // Twice the time scale covers about twice the distance in a frame.
    Field a, b;
    a.Place(100000.0f, 0.0f, 20000.0f);
    b.Place(100000.0f, 0.0f, 20000.0f);
    Step(a.car, Output(20000.0f, 0.0f, 1.0f));
    Step(b.car, Output(20000.0f, 0.0f, 2.0f));
    EXPECT_NEAR(b.car.Slit.fOdo - 100000.0f, 2.0f * (a.car.Slit.fOdo - 100000.0f), 2.0f);
    EXPECT_FLOAT_EQ(b.car.GetPotentialInfo().fOdoSpeed, -b.car.vVel.x * 2.0f * b.car.Multi.fSpeedScale);
}

TEST(RivalCar, PushedByTrafficKeepsItsVelocity) {
    const struct {
        int kind;
        bool changes;
    } cases[] = {{0, true}, {2, true}, {3, true}, {4, false}, {104, false}};
    for (const auto& c : cases) {
        Field f;
        f.Place(100000.0f, 0.0f, 20000.0f);
        f.car.PreDrive(Output(20000.0f));
        f.car.PrepHit();
        const geo::CVector2 vel = f.car.vVel;
        const geo::CVector3 pos = f.car.vPos;
        f.car.Hit.Car.bHit = true;
        f.car.Hit.Car.nKind = c.kind;
        f.car.Hit.Car.vPushBack = {10.0f, 0.0f, 0.0f};
        f.car.Hit.Car.vDSpeed = {500.0f, 0.0f, 0.0f};
        f.car.HitReaction();
        EXPECT_NEAR(f.car.vPos.x, pos.x + 21.0f, 1e-3f) << c.kind;
        EXPECT_EQ(f.car.vVel.y != vel.y, c.changes) << c.kind;
        if (c.changes) {
            const float scale = f.car.fTimeScale * f.car.Multi.fSpeedScale;
            EXPECT_NEAR(std::fabs(f.car.vVel.y - vel.y), 550.0f / scale, 1.0f) << c.kind;
        }
    }
}

TEST(RivalCar, HeldCarStaysPut) {
    Field f;
    f.Place(100000.0f, 500.0f, 20000.0f);
    Step(f.car, Output(20000.0f));
    const float odo = f.car.Slit.fOdo;
    const float band = f.car.Band.fOdo;
    SRivalIO hold = Output(30000.0f, 1.0f);
    hold.bHold = true;
    hold.bBlow = true;
    for (int i = 0; i < 60; ++i)
        Step(f.car, hold);
    EXPECT_FLOAT_EQ(f.car.Slit.fOdo, odo);
    EXPECT_FLOAT_EQ(f.car.Band.fOdo, band) << "the band ranks it where it froze";
    EXPECT_TRUE(f.car.bBlow);
    f.car.ForceBindOdoPX(150000.0f, -300.0f);
    EXPECT_NEAR(f.car.Slit.fOdo, 150000.0f, 1.0f);
    EXPECT_NEAR(f.car.vPlanePos.x, -150000.0f, 1.0f);
    EXPECT_NEAR(f.car.vPlanePos.y, -300.0f, 1.0f);
}

TEST(RivalCar, Records) {
    Field f;
    f.Place(100000.0f, 0.0f, 20000.0f);
    Step(f.car, Output(20000.0f));
    f.car.EulerP.vAcc.x = 0.36f * 9800.0f;
    SInfoCarDisp d{};
    f.car.GetInfoCarDisp(&d);
    EXPECT_TRUE(d.bDisp);
    EXPECT_TRUE(d.bBrakeLamp);
    f.car.EulerP.vAcc.x = 0.34f * 9800.0f;
    f.car.GetInfoCarDisp(&d);
    EXPECT_FALSE(d.bBrakeLamp);
    for (int s = 0; s < 4; ++s)
        EXPECT_FLOAT_EQ(d.fTireSpinAry[s], float(f.car.Body.aSpinAry[s].Units()) * 9.58738e-05f);

    f.car.bBlow = true;
    SInfoCarEffect e;
    e.fSpark = 2.0f;
    f.car.GetInfoCarEffect(&e);
    EXPECT_TRUE(e.bFlag);
    EXPECT_FLOAT_EQ(e.fSpark, 0.0f);
    EXPECT_FLOAT_EQ(e.vVelocity.x, f.car.vWorldVel.x);

    SInfoCarCamera c0{}, c5{};
    f.car.GetInfoCarCamera(&c0, 0);
    f.car.GetInfoCarCamera(&c5, 5);
    EXPECT_EQ(std::memcmp(&c0, &c5, sizeof c0), 0);
    EXPECT_FLOAT_EQ(c0.fFovY, 0.7853982f);
    const SPotentialInfo p = f.car.GetPotentialInfo();
    EXPECT_EQ(p.nIndex, 1);
    EXPECT_EQ(p.eCarType, ECarType_FD3S);
}

} // namespace
