// The player car's worked figures: start, band rate, reverse limit, handling helpers,
// collision reactions, sound request, cameras and the auto-pilot.
#include "DriveFixture.h"
#include "main/race/curve/Curve.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vorq;

namespace {

CIOBase Input(float accel = 0.0f, float brake = 0.0f, float handle = 0.0f) {
    CIOBase io;
    io.fAccel = accel;
    io.fBrake = brake;
    io.fHandle = handle;
    io.nGear = 3;
    return io;
}

void Step(CMachine& car, const CIOBase& io) {
    car.PreDrive(io);
    car.PrepHit();
    car.HitReaction();
    car.WallReaction();
    car.PostDrive();
    car.PrepBand();
}

} // namespace

TEST(Machine, StartSpeedAndSoundConfiguration) {
    drive::Run run(false, ECarType_BNR34);
    run.car.SetFirstPos(&run.course.a, 20000.0f, 0.0f, 27777.78f);
    EXPECT_FLOAT_EQ(run.car.fV, 27777.78f);
    EXPECT_FLOAT_EQ(run.car.fRatio65, 1.0f);
    EXPECT_FLOAT_EQ(run.car.vVelLocal.z, -27777.78f / run.car.Multi.fSpeedScale);

    struct Case {
        int power;
        int turboRow;
        int soundInt;
    } cases[] = {{8, 3, 24000}, {0, 0, 14000}, {2, 1, 18000}, {5, 2, 18000}};
    for (const Case& c : cases) {
        CSetting s;
        CSetting::Init();
        const SSettingSet* set = s.GetSettingPt(EStage_Free_Metro, ECarType_BNR34, true, c.power, 0,
                                                ETransmission_AT, drive::Dim());
        CMachine car;
        car.Init(0, *set, run.course.proc, EHitReaction_Normal, EWallReaction_Normal, false);
        EXPECT_EQ(car.Turbo.pBoost, CTurbo::fBoostTbl[c.turboRow]) << c.power;
        EXPECT_EQ(car.SE.nConfig, c.soundInt) << c.power;
    }
}

TEST(Machine, BandRateScalesTheWholeMotion) {
    drive::Run a(false, ECarType_BNR34), b(false, ECarType_BNR34);
    a.car.SetFirstPos(&a.course.a, 20000.0f, 0.0f, 20000.0f);
    b.car.SetFirstPos(&b.course.a, 20000.0f, 0.0f, 20000.0f);
    b.car.Band.fBoost = 1.1f;
    b.car.vVelLocal = a.car.vVelLocal; // the same velocity in integrator units
    b.car.vVel = a.car.vVel;
    const CIOBase io = Input();
    a.car.PreDrive(io);
    b.car.PreDrive(io);
    EXPECT_NEAR(b.car.EulerP.vDisp.x / a.car.EulerP.vDisp.x, 1.1f, 0.002f);
    EXPECT_NEAR(b.car.Trans.Wheel.fGain / a.car.Trans.Wheel.fGain, 1.1f, 1e-5);
}

TEST(Machine, TinyDisplacementsLeaveThePositionAndReverseIsHeld) {
    drive::Run run(false, ECarType_BNR34);
    const geo::CVector3 before = run.car.vPos;
    run.car.PreDrive(Input(0.0f, 1.0f));
    EXPECT_EQ(run.car.vPos.x, before.x);
    EXPECT_EQ(run.car.vPos.z, before.z);

    // reversing at 60 km/h: held at 30000 behind the furthest distance
    drive::Run rev(false, ECarType_BNR34);
    rev.car.SetFirstPos(&rev.course.a, 100000.0f, 0.0f, 0.0f);
    rev.car.vVelLocal = {0.0f, 0.0f, 16666.0f / rev.car.Multi.fSpeedScale};
    rev.car.vVel = rev.car.mFrame.GetMul(rev.car.vVelLocal);
    float furthest = rev.car.Slit.fOdoMax;
    for (int f = 0; f < 600; ++f) {
        CIOBase io = Input();
        io.nGear = 0;
        Step(rev.car, io);
        furthest = std::max(furthest, rev.car.Slit.fOdoMax);
        ASSERT_GE(rev.car.Slit.fOdo, furthest - 30000.0f - 300.0f) << f;
    }
}

TEST(Machine, HandlingHelpers) {
    EXPECT_FLOAT_EQ(GetArrangedSteer(0.5f, 1.2f, 1.0f), 0.6f);
    EXPECT_FLOAT_EQ(GetArrangedSteer(-0.5f, 1.2f, 1.0f), -0.6f);
    EXPECT_FLOAT_EQ(GetArrangedSteer(1.0f, 1.2f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(GetArrangedSteer(2.0f, 2.0f, 1.0f), 1.0f); // k < 2/3 above 1.5 k: the limit

    drive::Run run(false, ECarType_BNR34);
    run.car.SetFirstPos(&run.course.a, 200000.0f, 0.0f, 20000.0f);
    fRateMuRate = 0.25f;
    EXPECT_EQ(run.car.GetMuRate(run.car.Slit), 1.0f); // a straight
    EXPECT_EQ(fRateMuRate, 0.25f);
    fRateMuRate = 1.0f;

    // the stop flag: below 1388.9 mm/s plus the step the velocity shrinks by 4 % a frame
    run.car.SetFirstPos(&run.course.a, 20000.0f, 0.0f, 1000.0f);
    CIOBase io = Input();
    io.bStop = true;
    const float u0 = run.car.vVelLocal.z;
    run.car.PreDrive(io);
    EXPECT_NEAR(run.car.EulerP.vVel.x / u0, 0.96f, 0.03f);
}

TEST(Machine, WallReactionTargetsThePaceSpeed) {
    // a glancing contact at 90 km/h: pushed off the wall, no loss of speed
    {
        drive::Run run(false, ECarType_BNR34);
        CMachine& car = run.car;
        car.SetFirstPos(&run.course.a, 20000.0f, 5300.0f, 25000.0f);
        car.PrepHit();
        const geo::CVector3 v0 = car.vVel, p0 = car.vPos;
        car.WallReaction();
        ASSERT_TRUE(car.Hit.Wall.bHit);
        EXPECT_NEAR(car.Hit.Wall.fDSpeed, 0.0f, 1.0f);
        EXPECT_GT(car.vPos.x, p0.x); // right of travel toward +Z is -X: pushed back toward +X
        EXPECT_NEAR(car.vVel.z, v0.z, std::fabs(v0.z) * 1e-4f);
        EXPECT_EQ(car.SE.nWallScrape, 0);
    }
    // a hard impact at speed: the speed drops to about 5 km/h, apart from the bounce
    {
        drive::Run run(false, ECarType_BNR34);
        CMachine& car = run.car;
        car.SetFirstPos(&run.course.a, 20000.0f, 5300.0f, 40000.0f);
        const float S = car.Multi.fSpeedScale;
        car.vVelLocal.x = 60000.0f / S; // sideways, to the right: into the wall
        car.vVel = car.mFrame.GetMul(car.vVelLocal);
        car.fV = std::sqrt(40000.0f * 40000.0f + 60000.0f * 60000.0f);
        car.PrepHit();
        car.WallReaction();
        ASSERT_TRUE(car.Hit.Wall.bHit);
        const float I = car.Hit.Wall.fDSpeed;
        EXPECT_NEAR(I, 60000.0f, 50.0f);
        const float after = std::hypot(car.vVel.x, car.vVel.z) * S;
        const float P = car.pPower->fPower[0] * car.pPower->fPower[1];
        EXPECT_LT(after, 1388.8889f + 0.18f * I * S / P + 1.0f);
        EXPECT_GT(car.vVel.y, 0.0f); // thrown upward
    }
}

TEST(Machine, HitReactionInTheTargetModeNeverPushesForward) {
    for (EHitReaction kind : {EHitReaction_Normal, EHitReaction_Target}) {
        drive::Run run(false, ECarType_BNR34);
        CMachine& car = run.car;
        car.eHitReaction = kind;
        car.SetFirstPos(&run.course.a, 20000.0f, 0.0f, 30000.0f);
        car.fRatio65 = 1.0f;
        const geo::CVector3 p0 = car.vPos;
        car.Hit.Car.bHit = true;
        car.Hit.Car.nKind = 1;
        car.Hit.Car.vPushBack = {10.0f, 0.0f, 100.0f}; // forward along +Z and a little sideways
        car.HitReaction();
        const float forward = car.vPos.z - p0.z;
        EXPECT_NEAR(forward, kind == EHitReaction_Target ? 0.0f : 210.0f, 1e-3);
        EXPECT_NEAR(car.vPos.x - p0.x, 21.0f, 1e-3);
    }
}

TEST(Machine, SoundRequestFigures) {
    drive::Run run(false, ECarType_BNR34);
    CMachine& car = run.car;
    // accelerator switch: on above 0.5, stays on down to 0.3
    struct {
        float a;
        bool sw, on, off;
    } steps[] = {{0.6f, true, false, false},
                 {0.4f, true, false, false},
                 {0.25f, false, false, true},
                 {0.4f, false, false, false},
                 {0.6f, true, true, false}};
    car.SE.bAccelSw = false;
    for (auto s : steps) {
        car.IO.fAccel = s.a;
        car.Set_SE_Effect_Reactive();
        EXPECT_EQ(car.SE.bAccelSw, s.sw) << s.a;
        EXPECT_EQ(car.SE.bAccelOff, s.off) << s.a;
    }
    // the slip frequency moves a tenth of the way each frame
    CMachine fresh;
    fresh.Init(0, *run.set, run.course.proc, EHitReaction_Normal, EWallReaction_Normal, false);
    fresh.SetFirstPos(&run.course.a, 20000.0f, 0.0f, 0.0f);
    fresh.SE.nSlipFreq = 0;
    fresh.TireIn.aSlip = geo::CAngle::FromUnits(int(0.21f * 16384) + 60); // w2 = 1, m x 1500 ~ 320
    fresh.IO.fAccel = 0.0f;
    fresh.Set_SE_Effect_Reactive();
    const int target = fresh.SE.nSlipTarget;
    EXPECT_EQ(fresh.SE.nSlipFreq, int(float(target) * 0.1f));
    // a hard wall contact asks for the crash sound and no scrape
    fresh.Hit.Wall.bHit = true;
    fresh.Hit.Wall.fDSpeed = 20001.0f;
    fresh.Set_SE_Effect_Reactive();
    EXPECT_TRUE(fresh.SE.bCrashReq);
    EXPECT_FALSE(fresh.SE.bScrapeReq);
    // a car contact held for 27 frames reaches the floor of its volume
    fresh.Hit.Wall = SHitPushBack();
    fresh.Hit.Car.bHit = true;
    fresh.Hit.Car.nKind = 1;
    fresh.Hit.Car.fDSpeed = 13000.0f;
    for (int i = 0; i < 28; ++i)
        fresh.Set_SE_Effect_Reactive();
    EXPECT_NEAR(fresh.SE.fScrapeVol, 0.4f * (0.65f + 0.45f), 1e-4);
}

TEST(Machine, CameraFigures) {
    drive::Run run(false, ECarType_BNR34);
    CMachine& car = run.car;
    SInfoCarCamera cam;
    struct {
        float kmh, effect;
    } speeds[] = {{250, 0.0f}, {270, 0.48f}, {280, 0.96f}, {320, 0.96f}};
    for (auto s : speeds) {
        car.fV = s.kmh / 0.0036f;
        car.GetInfoCarCamera(&cam, EPlayView_3rd, true);
        EXPECT_NEAR(cam.fSpeedEffect1, s.effect, 0.002f) << s.kmh;
        EXPECT_EQ(cam.fNear, 5.0f); // straight along the road
    }
    car.GetInfoCarCamera(&cam, EPlayView_etc, false);
    EXPECT_EQ(cam.fSpeedEffect2, 0.0f);
    EXPECT_FLOAT_EQ(cam.fFovY, 1.3089975f);
    car.GetInfoCarMirror(&cam);
    EXPECT_FLOAT_EQ(cam.fFovY, 1.0821042f);
    // the view matrix is the inverse of a camera placed behind and above the car
    car.GetInfoCarCamera(&cam, EPlayView_3rd, false);
    Zuz::Math::kvMatrix44f pose = cam.mView;
    pose.invert(pose);
    EXPECT_LT(pose[14], car.Body.vPos.z * 0.01f); // behind: the car travels toward +Z
    EXPECT_GT(pose[13], car.Body.vPos.y * 0.01f);
}

TEST(Machine, AutoPilotFigures) {
    drive::Run run(false, ECarType_BNR34);
    CMachine& car = run.car;
    car.SetFirstPos(&run.course.a, 20000.0f, 0.0f, 27777.777f);
    CMcPilot p;
    p.SetFirst(car);
    EXPECT_EQ(p.nGear, 2);
    EXPECT_FLOAT_EQ(p.fTargetSpeed, 27777.777f);
    p.Drive(car);
    EXPECT_NEAR(p.fAccel, 0.4f, 1e-3);
    EXPECT_EQ(p.fBrake, 0.0f);
    EXPECT_NEAR(p.fHandle, 0.0f, 0.01f); // on the centre line of a straight
    // far from the target offset: full correction toward it
    p.fTargetPX = -5000.0f;
    p.Drive(car);
    EXPECT_GT(p.fHandle, 0.4f);
}
