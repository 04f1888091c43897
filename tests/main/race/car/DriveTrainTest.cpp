// Tyre, suspension, power train, pass flash, steering force and tyre dimensions.
#include "main/race/car/CSus.h"
#include "main/race/car/CTire.h"
#include "main/race/car/CTransmission.h"
#include "main/race/car/STireDimension.h"
#include "main/race/control/CPassing.h"
#include "main/race/control/CReactive.h"
#include "main/race/control/clCarDispManager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vorq;
using geo::CAngle;

TEST(Tire, InputFromRimAndGroundSpeed) {
    CTire t;
    t.Init(TireDataAry[1]);
    struct Case {
        float rim, ground;
        bool forward;
        float ratio;
    } cases[] = {
        {0, 0, true, 0.0f},           {750, 0, true, -0.5f}, // spinning on the spot, faded by 750 / 1500
        {3000, 0, true, -1.0f},       {0, 3000, true, 1.0f}, // locked
        {0, -3000, false, 1.0f},      {-3000, -2000, false, -1.0f / 3}, // rolling backward, mirrored
        {2000, 3000, true, 1.0f / 3},
    };
    for (const Case& c : cases) {
        const STireInput in = t.GetTireInput(CAngle(), 5000, c.rim, c.ground, 4900);
        EXPECT_EQ(in.bForward, c.forward) << c.rim << " " << c.ground;
        EXPECT_NEAR(in.fSlipRatio, c.ratio, 1e-6) << c.rim << " " << c.ground;
    }
}

TEST(Tire, SlipAngleFoldsAndFadesAtLowSpeed) {
    CTire t;
    t.Init(TireDataAry[0]);
    EXPECT_EQ(t.GetTireInput(CAngle::FromUnits(18204), 5000, 1, 1, 1).aSlip.Units(), 32768 - 18204);
    EXPECT_EQ(t.GetTireInput(CAngle::FromUnits(-18204), 5000, 1, 1, 1).aSlip.Units(), -32768 + 18204);
    EXPECT_EQ(t.GetTireInput(CAngle::FromUnits(1001), 750, 1, 1, 1).aSlip.Units(), 500);
    EXPECT_EQ(t.GetTireInput(CAngle::FromUnits(-1001), -750, 1, 1, 1).aSlip.Units(), -500);
}

TEST(Tire, ForceFromTheGripTables) {
    CTire t;
    t.Init(TireDataAry[1]);
    STireInput locked;
    locked.fSlipRatio = 1.0f;
    locked.fLoad = 1000.0f;
    geo::CVector3 f = t.GetForce(locked);
    EXPECT_NEAR(f.z, 1.484616f * 1000.0f, 0.01f);
    EXPECT_EQ(f.x, 0.0f); // zero slip angle: no side force
    EXPECT_EQ(f.y, 1000.0f);
    locked.bForward = false;
    EXPECT_NEAR(t.GetForce(locked).z, -1484.616f, 0.01f);

    STireInput side;
    side.aSlip = CAngle::FromUnits(16384 / 2); // 45 degrees, a = 0.5
    side.fLoad = 1000.0f;
    f = t.GetForce(side);
    EXPECT_NEAR(f.x, -1.0f * 1.833f * 1000.0f, 0.5f);
    side.aSlip = CAngle::FromUnits(-8192);
    EXPECT_GT(t.GetForce(side).x, 0.0f);

    STireDiver one = {{0, 1}, 1, 0, 0};
    EXPECT_EQ(t.GetTargetCur(one, -5.0f), 1);
    EXPECT_EQ(t.GetTargetCur(one, 5.0f), 1);
    EXPECT_EQ(t.GetSoundAngle(CAngle()), 0.0f);
    EXPECT_NEAR(t.GetSoundSlip(1.0f), 1.0f, 1e-6);
}

TEST(Suspension, SpringStopsAndDamperTables) {
    CSus n, h;
    n.Init(normalSus);
    h.Init(hardSus);
    EXPECT_NEAR(n.GetForce(0, 0), 4900.0f, 0.1f);
    EXPECT_NEAR(n.GetForce(120.0f, 0), 0.080006f * 127.478f * 127.478f, 0.1f);
    EXPECT_EQ(n.GetForce(120.1f, 0), 0.0f);
    EXPECT_NEAR(h.GetForce(-100.0f, 0), 11236.0f, 0.1f);
    EXPECT_TRUE(h.Spring.bBottom);
    EXPECT_FALSE(h.Spring.bBottomPrev);
    h.GetForce(0, 0);
    EXPECT_TRUE(h.Spring.bBottomPrev);
    EXPECT_FLOAT_EQ(n.Dumper.GetForce(3000.0f), -3694.58f);
    EXPECT_FLOAT_EQ(n.Dumper.GetForce(1e9f), -3694.58f);
    EXPECT_EQ(n.GetForce(120.0f, 5000.0f), 0.0f); // never pulls
    EXPECT_FLOAT_EQ(n.Dumper.GetForce(-93.75f), 200.908f);
    EXPECT_FLOAT_EQ(h.Dumper.GetForce(-93.75f), 270.129f);
}

namespace {

struct Train {
    CTransmission t;
    explicit Train(int gearRow, bool automatic = true) {
        t.Engine.pData = &EngineDataAry[0];
        t.Wheel.pData = &normalWheel;
        t.Wheel.fDT = t.fDT = 1.0f / 60;
        t.pGearData = &GearDataAry[gearRow];
        t.bAutomatic = automatic;
        t.InitATSpeed(EngineDataAry[0], normalWheel, GearDataAry[gearRow]);
    }
};

float OmegaAtRpm(float rpm) {
    return rpm / 9.549296f;
}

} // namespace

TEST(PowerTrain, RevLimiterHysteresis) {
    CEngine e;
    e.pData = &EngineDataAry[0];
    const float F = 4900.0f + 56.152f * OmegaAtRpm(9901);
    e.fOmega = OmegaAtRpm(9901);
    EXPECT_NEAR(e.GetTorque(1.0f), -F, 0.5f); // cut
    e.fOmega = OmegaAtRpm(9700);
    EXPECT_LT(e.GetTorque(1.0f), 0.0f); // still cut above 9650
    e.fOmega = OmegaAtRpm(9600);
    EXPECT_GT(e.GetTorque(1.0f), 0.0f);
    EXPECT_FALSE(e.bRevCut);
    e.fOmega = OmegaAtRpm(9890); // below the cut point: full torque
    EXPECT_GT(e.GetTorque(1.0f), 0.0f);

    e.fOmega = 0.0f;
    EXPECT_FLOAT_EQ(e.GetTorque(0.0f), 4900.0f);
    e.fOmega = 1.0f;
    EXPECT_FLOAT_EQ(e.GetTorque(0.0f), -(4900.0f + 56.152f));
}

TEST(PowerTrain, AutomaticShiftSpeeds) {
    Train tr(3);
    EXPECT_EQ(tr.t.fUpSpeed[4], 277777760.0f);
    EXPECT_EQ(tr.t.fUpSpeed[1], -277777760.0f);
    for (int k = 1; k < 4; ++k)
        EXPECT_LT(tr.t.fDownSpeed[k], k > 1 ? tr.t.fUpSpeed[k] : 1e9f);
    tr.t.nGear = 4;
    tr.t.ATShift(1e8f, false);
    EXPECT_EQ(tr.t.nGear, 4);
    EXPECT_EQ(tr.t.SearchGearPos(0.0f), 2); // a standing car is placed in second
    tr.t.nGear = 2;
    tr.t.ATShift(0.0f, false);
    EXPECT_EQ(tr.t.nGear, 1);
    tr.t.ATShift(0.0f, true);
    EXPECT_EQ(tr.t.nGear, -1);
    EXPECT_FLOAT_EQ(tr.t.GetGearRatio(), -7.11f * 2.5f);
}

TEST(PowerTrain, GearChangeSlipsTheClutchAndIgnoresTheAccelerator) {
    Train tr(2, false);
    tr.t.SetFirst(20000.0f);
    tr.t.nGear = tr.t.nGearPrev = 2;
    tr.t.Engine.fOmega = tr.t.GetGearRatio() * tr.t.Wheel.fOmega;
    CIOBase io;
    io.fAccel = 1.0f;
    io.nGear = 3;
    const float we = tr.t.Engine.fOmega;
    tr.t.Drive(0, 0, io, 20000.0f, false);
    EXPECT_EQ(tr.t.nGear, 3);
    EXPECT_TRUE(tr.t.nClutch == 2 || tr.t.nClutch == 4);
    EXPECT_LT(tr.t.Engine.fOmega, we); // no drive from the pedal while the clutch slips

    Train off(2, false);
    off.t.SetFirst(20000.0f);
    off.t.TransOff();
    io.nGear = 5;
    off.t.Drive(0, 0, io, 20000.0f, false);
    EXPECT_EQ(off.t.nClutch, 0);
    off.t.TransOn();
    EXPECT_EQ(off.t.nClutch, 2);
    io.nGear = -1; // the manual shifter selects reverse
    off.t.MTShift(io);
    EXPECT_FLOAT_EQ(off.t.GetGearRatio(), -7.7f * 2.2f);
}

TEST(PowerTrain, BrakeHoldsALockedWheel) {
    CWheel w;
    w.pData = &normalWheel;
    w.fDT = 1.0f / 60;
    w.Drive(3000, 100.0f, 10.0f, 0.0f); // |drive| 100 < brake torque 3000
    EXPECT_EQ(w.fOmega, 0.0f);
    EXPECT_EQ(w.aRot.Units(), 0);
    w.fOmega = 0.01f; // slowing to a stop does not reverse it
    w.Drive(3000, 0.0f, 10.0f, 0.0f);
    EXPECT_EQ(w.fOmega, 0.0f);
}

TEST(PowerTrain, TurboRowsAndBackfireOncePerTrigger) {
    CTurbo t;
    t.Init(7);
    EXPECT_EQ(t.pBoost, CTurbo::fBoostTbl[3]);
    t.Init(-1);
    EXPECT_EQ(t.pBoost, CTurbo::fBoostTbl[0]);
    for (int i = 0; i < 100; ++i)
        t.Drive(1.0f, 1.0f, false);
    EXPECT_NEAR(t.fBoost, 0.6f, 1e-3);
    bool blew = false;
    for (int i = 0; i < 20; ++i) {
        t.Drive(0.2f, 0.0f, false);
        blew |= t.bBlowOff && !t.bBlowOffPrev;
    }
    EXPECT_TRUE(blew);

    CFire f;
    f.Init();
    std::vector<int> fired;
    for (int i = 0; i < 200; ++i) {
        const float accel = (i / 20) % 2 == 0 ? 1.0f : 0.0f;
        f.Drive(0.9f, accel, false);
        if (f.GetFire())
            fired.push_back(i);
    }
    ASSERT_FALSE(fired.empty());
    for (size_t k = 1; k < fired.size(); ++k)
        EXPECT_GT(fired[k] - fired[k - 1], 1);
}

TEST(PassFlash, ThreeFlashesThenANewTriggerAfterTheLength) {
    CPassing p;
    p.Init(60);
    std::string lit;
    for (int i = 0; i < 130; ++i)
        lit += p.Drive(i == 0 || i == 30 || i == 61) ? '1' : '0';
    const std::string one = "0" + std::string(8, '1') + std::string(12, '0') + std::string(8, '1') +
                            std::string(12, '0') + std::string(8, '1') + std::string(12, '0');
    EXPECT_EQ(lit.substr(0, 61), one);
    EXPECT_EQ(lit.substr(61, 61), one); // taken from the 61st frame after the first
    EXPECT_EQ(p.nCount, 2);
}

TEST(SteeringForce, FadesInKeepsKicksAndFadesOut) {
    CReactive r;
    r.Init();
    r.bEnable = true;
    r.Drive({0.5f, 1.5f, 0.9f, 0.0f});
    EXPECT_FLOAT_EQ(r.Out.fCenterOffset, 0.5f * 0.51f);
    EXPECT_FLOAT_EQ(r.Out.fSpring, (1.5f - 0.3f) * 0.51f + 0.3f);
    r.Drive({0, 0.3f, 0.5f, 0.8f}); // even: only the kick is kept
    EXPECT_FLOAT_EQ(r.Out.fReflect, 0.0f);
    r.Drive({0, 0.3f, 0.5f, 0.1f});
    EXPECT_FLOAT_EQ(r.Out.fReflect, 0.8f * 0.53f);
    for (int i = 0; i < 200; ++i)
        r.Drive({0, 1.5f, 0.5f, 0});
    EXPECT_EQ(r.Out.fSpring, 1.0f); // clamped
    r.bEnable = false;
    for (int i = 0; i < 101; ++i)
        r.Drive({1, 1, 1, 1});
    EXPECT_EQ(r.Out.fCenterOffset, 0.0f);
    EXPECT_FLOAT_EQ(r.Out.fSpring, 0.3f);
    EXPECT_FLOAT_EQ(r.Out.fViscosity, 0.5f);
    EXPECT_EQ(r.Out.fReflect, 0.0f);
}

TEST(TireDimension, ReadsTheShownCarsAndChecksTheBounds) {
    clCarDispManager::create(3, 12, 6);
    clCarDispManager& m = *clCarDispManager::getInstance();
    m.m_has_data[0] = true;
    m.setupMyCar();
    struct Case {
        nsCarDispManager::stTireDimension t;
        bool ok;
    } cases[] = {
        {{{7.3f, 12.3f, 3.0f, 6.95f, -11.7f, 3.0f}, 3, 0}, true},
        {{{7.3f, 12.3f, 1.0f, 6.95f, -11.7f, 3.0f}, 3, 0}, false}, // front y exactly 100
        {{{7.3f, 12.3f, 1.0001f, 6.95f, -11.7f, 3.0f}, 3, 0}, true},
        {{{7.3f, 12.3f, 3.0f, 6.95f, -4.0f, 3.0f}, 3, 0}, true}, // rear z -400
        {{{7.3f, 12.3f, 3.0f, 6.95f, -3.99f, 3.0f}, 3, 0}, false},
        {{{7.3f, 12.3f, 3.0f, 6.95f, -11.7f, 3.0f}, 0, 0}, false}, // no pattern
        {{{7.3f, 12.3f, 3.0f, 6.95f, -11.7f, 3.0f}, 101, 0}, false},
        {{{30.01f, 12.3f, 3.0f, 6.95f, -11.7f, 3.0f}, 3, 0}, false}, // front x 3001
    };
    for (const Case& c : cases) {
        m.m_tire[0] = c.t;
        STireDimension d;
        EXPECT_EQ(GetTireDimension(&d, 0), c.ok);
        EXPECT_FLOAT_EQ(d.vFront.z, c.t.m_value[1] * 100.0f); // read values are kept either way
        EXPECT_FLOAT_EQ(d.vFront.y, c.t.m_value[2] * 100.0f);
    }
    STireDimension d;
    d.nPattern = 42;
    EXPECT_FALSE(GetTireDimension(&d, 4));
    EXPECT_FALSE(GetTireDimension(&d, -1));
    EXPECT_EQ(d.nPattern, 42);             // untouched
    EXPECT_FALSE(GetTireDimension(&d, 2)); // a hidden rival reads zeros
    clCarDispManager::destroy();
}
