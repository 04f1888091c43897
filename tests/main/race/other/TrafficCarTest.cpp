#include "main/race/boundary/VorqConv.h"
#include "main/race/other/COtherAI.h"
#include "main/race/other/COtherCar.h"

#include "TrafficFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Vorq;
using traffictest::TwoAreas;

namespace {

struct CarOnCourse {
    TwoAreas course{2000000.0f};
    COtherCar car;

    void Place(float distance, float lateral, float speed, ECarType type = ECarType_NZE121) {
        car.Init(4, 100, *COtherSetting::GetSettingPtPt(type), course.proc, 0.5f);
        car.SetFirst(&course.a1, distance, 0.0f, lateral, speed);
    }
};

TEST(TrafficCar, DriveForces) {
    const float g = 9800.0f;
    const struct {
        const char* what;
        float speed, lateralSpeed, target, steer;
        float lon, lat;
    } cases[] = {
        {"at its target", 20000, 0, 20000, 0, 0.0f, 0.0f},
        {"1000 slow: half drive", 19000, 0, 20000, 0, -0.8f * g * 11111.111f / (11111.111f + 19000.0f) * 0.5f,
         0.0f},
        {"3000 fast: full slowing", 23000, 0, 20000, 0, 0.8f * g, 0.0f},
        {"sliding sideways", 20000, 8000, 20000, 0, 0.0f, -g},
        {"full steering", 20000, 0, 20000, 1, 0.0f, g},
    };
    for (const auto& c : cases) {
        CarOnCourse t;
        t.Place(100000.0f, -1800.0f, c.speed);
        t.car.vVel = {-c.speed, c.lateralSpeed};
        t.car.DriveBelt(c.target, c.steer);
        const float speed = std::sqrt(c.speed * c.speed + c.lateralSpeed * c.lateralSpeed);
        EXPECT_NEAR(t.car.EulerP.vAcc.x, c.lon, 0.5f) << c.what;
        EXPECT_NEAR(t.car.EulerP.vAcc.y, c.lat, 0.5f) << c.what;
        EXPECT_NEAR(t.car.fSpeed, speed, 0.01f) << c.what;
    }
}

TEST(TrafficCar, BrakeLampAboveFourFortyOneZero) {
    const struct {
        float excess;
        bool lamp;
    } cases[] = {{1125.0f, false}, {1200.0f, true}, {3000.0f, true}, {0.0f, false}, {-3000.0f, false}};
    for (const auto& c : cases) {
        CarOnCourse t;
        t.Place(100000.0f, -1800.0f, 20000.0f + c.excess);
        t.car.PreDrive(20000.0f, 0.0f);
        SInfoCarDisp disp{};
        t.car.GetInfoCarDisp(&disp);
        EXPECT_EQ(disp.bBrakeLamp, c.lamp) << c.excess;
        EXPECT_TRUE(disp.bDisp);
        EXPECT_FALSE(disp.bLampSub);
    }
}

TEST(TrafficCar, DriverSteersBackToItsLane) {
    const struct {
        float offset, steer;
    } cases[] = {{0.0f, 0.0f},     {750.0f, -0.25f}, {-750.0f, 0.25f},
                 {3000.0f, -1.0f}, {-3000.0f, 1.0f}, {1500.0f, -1.0f}};
    for (const auto& c : cases) {
        CarOnCourse t;
        t.Place(100000.0f, -1800.0f + c.offset, 20000.0f);
        COtherAI ai;
        ai.Init(20000.0f, 1);
        ai.Drive(t.car);
        EXPECT_NEAR(ai.fSteer, c.steer, 1e-5f) << c.offset;
    }
}

TEST(TrafficCar, KeepsLaneAndSpeedOverTime) {
    CarOnCourse t;
    t.Place(100000.0f, -1800.0f + 900.0f, 15000.0f, ECarType_TRUCK);
    COtherAI ai;
    ai.Init(20000.0f, 1);
    for (int f = 0; f < 900; ++f) {
        ai.Drive(t.car);
        t.car.PreDrive(ai.fTargetSpeed, ai.fSteer);
        t.car.PrepHit();
        t.car.HitReaction();
        t.car.WallReaction();
        t.car.PostDrive();
        ASSERT_TRUE(std::isfinite(t.car.Slit.fOdo) && std::isfinite(t.car.Slit.fPX)) << f;
    }
    EXPECT_NEAR(t.car.Slit.fPX, -1800.0f, 100.0f);
    EXPECT_NEAR(-t.car.vVel.x, 20000.0f, 50.0f);
    EXPECT_GT(t.car.Slit.fOdo, 100000.0f + 15000.0f * 14.0f);
    EXPECT_NEAR(t.car.vBodyPos.y - t.car.vPos.y, 375.0f, 1e-3f) << "ride height of a truck";
    const SPotentialInfo p = t.car.GetPotentialInfo();
    EXPECT_EQ(p.nIndex, 100);
    EXPECT_EQ(p.eCarType, ECarType_TRUCK);
    EXPECT_FLOAT_EQ(p.fOdoSpeed, -t.car.vVel.x);
    EXPECT_FLOAT_EQ(p.fPX, t.car.Slit.fPX);
}

TEST(TrafficCar, CollisionPushesAndWallsKeepSpeed) {
    CarOnCourse t;
    t.Place(100000.0f, -1800.0f, 20000.0f);
    t.car.PreDrive(20000.0f, 0.0f);
    t.car.PrepHit();
    const geo::CVector3 pos = t.car.vPos;
    const geo::CVector3 vel = t.car.vWorldVel;
    t.car.Hit.Car.vPushBack = {10.0f, 0.0f, -4.0f};
    t.car.Hit.Car.vDSpeed = {300.0f, 0.0f, 100.0f};
    t.car.HitReaction();
    EXPECT_NEAR(t.car.vPos.x, pos.x + 21.0f, 1e-3f);
    EXPECT_NEAR(t.car.vPos.z, pos.z - 8.4f, 1e-3f);
    EXPECT_NEAR(t.car.vWorldVel.x, vel.x + 330.0f, 1e-2f);
    EXPECT_NEAR(t.car.vWorldVel.z, vel.z + 110.0f, 1e-2f);
    // The planar velocity is the world velocity seen in the car's frame.
    const geo::CVector3 back = t.car.mFrame.GetMul(geo::CVector3{t.car.vVel.y, 0.0f, t.car.vVel.x});
    EXPECT_NEAR(back.x, t.car.vWorldVel.x, 0.05f);
    EXPECT_NEAR(back.z, t.car.vWorldVel.z, 0.05f);

    // Up against the road edge: the wall moves the car and leaves its velocity.
    CarOnCourse w;
    w.Place(100000.0f, 5900.0f, 20000.0f);
    w.car.PreDrive(20000.0f, 0.0f);
    w.car.PrepHit();
    const geo::CVector2 v = w.car.vVel;
    const geo::CVector3 before = w.car.vPos;
    w.car.WallReaction();
    EXPECT_TRUE(w.car.Hit.Wall.bHit);
    EXPECT_LT(std::fabs(w.car.vPos.x), std::fabs(before.x)) << "pushed back toward the road";
    EXPECT_EQ(w.car.vVel.x, v.x);
    EXPECT_EQ(w.car.vVel.y, v.y);
}

TEST(TrafficCar, KindCodes) {
    const struct {
        int type;
        const char* code;
    } cases[] = {{38, "r"}, {39, "c"}, {40, "h"}, {41, "t"}, {0, "_"}, {37, "_"}, {42, "_"}};
    for (const auto& c : cases)
        EXPECT_STREQ(COtherCar::GetTypeStr(ECarType(c.type)), c.code) << c.type;
}

TEST(TrafficCar, LinkRecordLayout) {
    CarOnCourse t;
    t.Place(100000.0f, -1800.0f, 20000.0f, ECarType_KZH100G);
    t.car.PreDrive(20000.0f, 0.0f);
    t.car.PostDrive();
    SLxPacketOther rec{};
    rec.nReserved = 0x5555;
    t.car.GetLxPacket(&rec);
    uint8_t b[68];
    std::memset(b, 0xCD, sizeof b);
    rec.Encode(b);
    const auto f32 = [&](int at) {
        float f;
        uint32_t v = uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                     uint32_t(b[at + 3]) << 24;
        std::memcpy(&f, &v, 4);
        return f;
    };
    const auto s32 = [&](int at) {
        return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                       uint32_t(b[at + 3]) << 24);
    };
    EXPECT_EQ(s32(8), 4) << "rotation order";
    EXPECT_EQ(b[6] | b[7], 0) << "padding written as zero";
    EXPECT_EQ(f32(12), t.car.vBodyPos.x);
    EXPECT_EQ(f32(16), t.car.vBodyPos.y);
    EXPECT_EQ(f32(20), t.car.vBodyPos.z);
    EXPECT_EQ(int16_t(b[24] | b[25] << 8), t.car.aSpin.Units());
    EXPECT_EQ(b[26] | b[27], 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(f32(28 + 4 * k), t.car.fSusAry[k]);
    EXPECT_EQ(s32(44), 40);
    EXPECT_EQ(s32(48), 100);
    EXPECT_FLOAT_EQ(f32(52), 42000.0f - 6500.0f * 0.5f);
    EXPECT_EQ(f32(56), t.car.vWorldVel.x);
    EXPECT_EQ(f32(64), t.car.vWorldVel.z);

    SLxPacketOther back{};
    ASSERT_TRUE(SLxPacketOther::Decode(b, &back));
    EXPECT_EQ(back.nSerial, 100);
    EXPECT_EQ(back.eCarType, ECarType_KZH100G);
    const struct {
        int at;
        uint8_t value;
    } bad[] = {{8, 6}, {44, 7}, {51, 0x80}, {15, 0x7F}};
    for (const auto& x : bad) {
        uint8_t c[68];
        std::memcpy(c, b, 68);
        c[x.at] = x.value;
        if (x.at == 15)
            c[14] = 0xC0; // NaN body position
        SLxPacketOther out{};
        out.nSerial = 77;
        EXPECT_FALSE(SLxPacketOther::Decode(c, &out)) << "byte " << x.at;
        EXPECT_EQ(out.nSerial, 77);
    }
}

TEST(TrafficCar, DisplayRecordWheels) {
    CarOnCourse t;
    t.Place(100000.0f, -1800.0f, 20000.0f);
    t.car.PreDrive(20000.0f, 0.0f);
    t.car.PostDrive();
    SInfoCarDisp d{};
    t.car.GetInfoCarDisp(&d);
    for (int s = 0; s < 4; ++s) {
        const geo::CVector3 o = t.car.WheelOffset(s ^ 1);
        const geo::CMatrix local = ConvMat(d.mTireLocalAry[s]);
        EXPECT_NEAR(local.m[3][0], o.x * 0.01f, 1e-5f) << s;
        EXPECT_NEAR(local.m[3][1], t.car.fSusAry[s ^ 1] * 0.01f, 1e-5f) << s;
        EXPECT_NEAR(local.m[3][2], o.z * 0.01f, 1e-5f) << s;
        const geo::CMatrix tire = ConvMat(d.mTireAry[s]);
        EXPECT_NEAR(tire.m[3][0], t.car.vWheelAry[s].x * 0.01f, 1e-3f) << s;
        EXPECT_FLOAT_EQ(d.fTireSpinAry[s], float(t.car.aSpin.Units()) * 9.58738e-05f);
    }
    EXPECT_LT(t.car.WheelOffset(0).x, 0.0f);
    EXPECT_LT(t.car.WheelOffset(1).z, 0.0f);
    EXPECT_GT(t.car.WheelOffset(3).z, 0.0f);
    const geo::CMatrix body = ConvMat(d.mBody);
    EXPECT_NEAR(body.m[3][1], t.car.vBodyPos.y * 0.01f, 1e-4f);

    SInfoCarCamera chase{}, roof{};
    t.car.GetInfoCarCamera(&chase, 0);
    t.car.GetInfoCarCamera(&roof, 3);
    EXPECT_FLOAT_EQ(chase.fFovY, 1.2740905f);
    EXPECT_FLOAT_EQ(roof.fFovY, 1.1519175f);
    EXPECT_FLOAT_EQ(chase.fNear, 5.0f);
}

} // namespace
