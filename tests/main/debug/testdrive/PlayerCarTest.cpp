// The test car's construction, small operations, tyres, posture and roll on a flat fixture grid.
#include "GroundFixture.h"

#include "main/debug/testdrive/clGroundColl.h"
#include "main/debug/testdrive/clPlayerCar.h"

#include <gtest/gtest.h>

#include <cmath>

using zz::test::flatSquare;
using zz::test::GroundFixture;

namespace {

// A flat road at height 0 from -200 to 200 in x and z.
struct CarTest : testing::Test {
    GroundFixture grid{flatSquare(-200, -200, 200, 200, 0), 100, 100};
    void SetUp() override { clGroundColl::setGround(grid.header(), nullptr); }
    void TearDown() override { clGroundColl::setGround(nullptr, nullptr); }
};

} // namespace

TEST_F(CarTest, ConstructionAndSmallOperations) {
    clPlayerCar car(0, &nsCarData::CarStatusCarData, 10, 20, 90);
    EXPECT_NEAR(car.m_posture.m[8], 1.0f, 1e-6f); // forward (1, 0, 0)
    EXPECT_NEAR(car.m_posture.m[10], 0.0f, 1e-6f);
    EXPECT_NEAR(car.m_posture.m[2], -1.0f, 1e-6f); // side (0, 0, -1)
    EXPECT_EQ(car.m_pos.y, 0.0f);
    EXPECT_EQ(car.m_posture.m[12], 0.0f); // translation left for the first step
    EXPECT_EQ(car.m_drawPosture.m[0], 1.0f);

    const stVector3 push{6, 0, 8};
    car.addForce(&push);
    EXPECT_FLOAT_EQ(car.getSpeedKM(false), 36.0f);
    car.setRPM(9000);
    EXPECT_EQ(car.m_rpm, 5000.0f);
    car.setRPM(-5);
    EXPECT_EQ(car.m_rpm, -5.0f);
    const clVector3 p(1, 2, 3);
    car.setTranslate(&p, false);
    EXPECT_EQ(car.m_pos.z, 3.0f);
    EXPECT_EQ(car.m_posture.m[13], 2.0f);
    EXPECT_EQ(car.m_prevPos.z, 20.0f);
    car.setReverse(true);
    EXPECT_TRUE(car.m_reverse && car.m_steerReverse);
    car.setReverse(false);
    EXPECT_FALSE(car.m_reverse || car.m_steerReverse);
}

TEST_F(CarTest, StartsOnTheGroundOrAtZeroWithout) {
    GroundFixture raised(flatSquare(-50, -50, 50, 50, 7), 100, 100);
    clGroundColl::setGround(raised.header(), nullptr);
    clPlayerCar on(0, &nsCarData::CarStatusCarData, 0, 0, 0);
    EXPECT_FLOAT_EQ(on.m_pos.y, 7.0f);
    EXPECT_FLOAT_EQ(on.m_prevPos.y, 7.0f);
    testing::internal::CaptureStdout();
    clPlayerCar off(0, &nsCarData::CarStatusCarData, 500, 0, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(off.m_pos.y, 0.0f);
}

TEST_F(CarTest, TyreStrokesAgainstTheGround) {
    clPlayerCar car(0, &nsCarData::CarStatusCarData, 0, 0, 0);
    struct Case {
        float height; // translation y; contacts lie there
        float stroke;
        bool ground;
    } const cases[] = {{3.14f + 0.5f, 0.5f, true}, {3.14f + 1.5f, 1.0f, false}, {2.0f, 0.0f, true}};
    for (const Case& c : cases) {
        car.m_pos = {0, c.height, 0};
        car.calcPosture();
        car.m_fallVel.y = -3.0f;
        car.execTireAction();
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(car.getSuspension(i), c.stroke, 1e-5f) << c.height;
            EXPECT_EQ(car.m_tireGround[i], c.ground) << c.height;
        }
        // Three or more contacts slow a fall by 1 per call.
        EXPECT_FLOAT_EQ(car.m_fallVel.y, c.ground ? -2.0f : -3.0f) << c.height;
    }
    car.m_pos = {0, 2, 0};
    car.m_fallVel.y = -0.5f;
    car.execTireAction();
    EXPECT_EQ(car.m_fallVel.y, 0.0f);
    EXPECT_FLOAT_EQ(car.m_groundNormal.y, 1.0f);
}

TEST_F(CarTest, StrokesReturnTowardRest) {
    clPlayerCar car(0, &nsCarData::CarStatusCarData, 0, 0, 0);
    car.m_suspension[0] = 0.5f;  // front
    car.m_suspension[1] = 0.11f; // front: 0.0935 is below 0.1
    car.m_suspension[2] = 0.5f;  // rear
    car.m_tireGround[3] = false;
    car.m_suspension[3] = 0.5f;
    car.execTireAction2();
    EXPECT_FLOAT_EQ(car.getSuspension(0), 0.425f);
    EXPECT_EQ(car.getSuspension(1), 0.0f);
    EXPECT_FLOAT_EQ(car.getSuspension(2), 0.495f);
    EXPECT_EQ(car.getSuspension(3), 0.5f);
}

TEST_F(CarTest, RollLoad) {
    clPlayerCar car(0, &nsCarData::CarStatusCarData, 0, 0, 0);
    const clVector3 vertical(0, 5, 0), side(2, 0, 3), huge(5000, 0, 0);
    car.addRoll(&vertical);
    EXPECT_EQ(car.m_roll.x, 0.0f);
    car.addRoll(&side);
    EXPECT_FLOAT_EQ(car.m_roll.x, 2.02f);
    EXPECT_FLOAT_EQ(car.m_roll.z, 3.0f);
    car.addRoll(&huge);
    EXPECT_NEAR(std::sqrt(car.m_roll.x * car.m_roll.x + car.m_roll.z * car.m_roll.z), 1000.0f, 1e-2f);
    // The built-in roll gains are 0: the reaction, and so the roll, ends at zero.
    car.calcPosture();
    car.execTireAction();
    car.calcRoll();
    EXPECT_EQ(car.m_roll.x, 0.0f);
}

TEST_F(CarTest, PostureToHeadingAndToTheTyres) {
    clPlayerCar car(0, &nsCarData::CarStatusCarData, 0, 0, 0);
    car.m_pos = {1, 3.14f, 2};
    car.calcPosture(); // heading 0, forward (0, 0, 1): only the translation
    EXPECT_EQ(car.m_posture.m[10], 1.0f);
    EXPECT_EQ(car.m_posture.m[12], 1.0f);
    // The turn is the sine of the heading error taken as radians: a 90 degree error turns the car by
    // 1 radian, and the posture closes in on the heading over the following calls.
    car.m_dir = 90;
    car.calcPosture();
    EXPECT_NEAR(car.m_posture.m[8], std::sin(1.0f), 1e-5f);
    EXPECT_NEAR(car.m_posture.m[10], std::cos(1.0f), 1e-5f);
    EXPECT_NEAR(car.m_posture.m[5], 1.0f, 1e-5f);
    for (int i = 0; i < 20; ++i)
        car.calcPosture();
    EXPECT_NEAR(car.m_posture.m[8], 1.0f, 1e-5f);
    EXPECT_NEAR(car.m_posture.m[2], -1.0f, 1e-5f);
    // On flat ground the contacts lie at the tyre radius: the fitted height is 3.14, the axes stay.
    car.execTireAction();
    car.calcPostureTire();
    EXPECT_NEAR(car.m_pos.y, 3.14f, 1e-5f);
    EXPECT_NEAR(car.m_posture.m[8], 1.0f, 1e-5f);
    EXPECT_NEAR(car.m_posture.m[0], 0.0f, 1e-5f);
    EXPECT_NEAR(car.m_posture.m[2], -1.0f, 1e-5f);

    clMatrix m;
    m.m[8] = 1;
    m.m[10] = 0;
    m.m[12] = 9;
    car.setPosture(&m);
    EXPECT_FLOAT_EQ(car.m_dir, 90.0f);
    EXPECT_NE(car.m_posture.m[12], 9.0f);
    m.m[8] = 0;
    m.m[9] = 1;
    car.setPostureWithTranslate(&m);
    EXPECT_EQ(car.m_dir, 0.0f);
    EXPECT_EQ(car.m_pos.x, 9.0f);
}

TEST_F(CarTest, FullThrottleOnTheFlatForSixtyFrames) {
    clPlayerCar car(0, &nsCarData::CarStatusCarData, 0, 0, 0);
    car.exec(0, 0, 0, true);
    EXPECT_EQ(car.m_rpm, 0.0f);
    for (int i = 0; i < 60; ++i)
        car.exec(0, 1, 0, true);
    EXPECT_FLOAT_EQ(car.m_rpm, 1260.0f);
    EXPECT_NEAR(car.m_driveSpeed, 19.5305f, 1e-3f);
    EXPECT_GT(car.m_pos.z, 0.0f); // drove ahead along +z
    EXPECT_NEAR(car.m_pos.x, 0.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(car.m_pos.y));
    for (bool g : car.m_tireGround)
        EXPECT_TRUE(g);
}

TEST_F(CarTest, SteeringIsQuantisedWithADeadZone) {
    struct Case {
        float steer;
        bool reverse;
        float want;
    } const cases[] = {
        {0.09f, false, 0.0f},      {0.1249f, false, 0.0f}, {0.5f, false, -0.44444448f},
        {0.5f, true, 0.44444448f}, {-1.0f, false, 1.0f},
    };
    for (const Case& c : cases) {
        clPlayerCar car(0, &nsCarData::CarStatusCarData, 0, 0, 0);
        car.m_steerReverse = c.reverse;
        car.exec(c.steer, 0, 0, true);
        EXPECT_FLOAT_EQ(car.m_steer, c.want) << c.steer;
    }
}

TEST_F(CarTest, CurveReadsTheBuiltInGear) {
    const stCarGear& gear = nsCarData::CarStatusCarData.gearTable[0];
    EXPECT_FLOAT_EQ(gearSpeedAtRpm(gear, 500), 8.6388893f);
    EXPECT_FLOAT_EQ(gearSpeedAtRpm(gear, 4000), 43.1944466f); // last but one point: no read past the end
    EXPECT_FLOAT_EQ(gearSpeedAtRpm(gear, 9000), 55.5555573f);
    EXPECT_NEAR(gearRpmAtSpeed(gear, 17.2777786f), 1000.0f, 1e-2f);
}

TEST_F(CarTest, FastHardTurnStaysANumber) {
    // At a speed where the turn's sine would exceed 1 the heading still changes by a finite angle.
    clPlayerCar car(0, &nsCarData::CarStatusCarData, 0, 0, 0);
    car.exec(0, 0, 0, true);
    car.m_vel = {0, 0, 3000};
    car.exec(1, 1, 0, true);
    EXPECT_TRUE(std::isfinite(car.m_dir));
    EXPECT_TRUE(std::isfinite(car.m_pos.x));
}

TEST_F(CarTest, WallHitAheadPushesBackAndSlows) {
    // The road ends at z = 200; the front probes (12.6 ahead) stand 3 units beyond it.
    const float z0 = 200 - 12.6f + 3;
    clPlayerCar car(0, &nsCarData::CarStatusCarData, 0, z0, 0);
    car.calcPosture();
    car.m_vel = {0, 0, 10};
    car.m_rpm = 3000;
    car.chkWallHit();
    EXPECT_TRUE(car.m_wallHitFront);
    EXPECT_FALSE(car.m_wallHitRear);
    EXPECT_TRUE(car.m_wallHit);
    // The probe's line runs from the car's centre to the front +x corner: the point lies 2 units
    // back along it from the crossing, and the car moves by what takes the probe there.
    const float back = 2 * 12.6f / std::hypot(7.21f, 12.6f);
    EXPECT_NEAR(car.m_wallPoint.z, 200 - back, 1e-3f);
    EXPECT_NEAR(car.m_pos.z, z0 - 3 - back, 1e-3f);
    EXPECT_NEAR(car.m_vel.z, 7.02f, 1e-4f); // kept 0.7, plus the normal, then reflected
    EXPECT_FLOAT_EQ(car.m_rpm, 2970.0f);
    EXPECT_EQ(car.m_wallHitWait, 15);
}

TEST_F(CarTest, JumpAndTurnAboutTheVertical) {
    clPlayerCar car(0, &nsCarData::CarStatusCarData, 0, 0, 0);
    car.exec(0, 0, 0, true);
    EXPECT_TRUE(car.goJump(1.0f));
    EXPECT_FLOAT_EQ(car.m_jumpVel.y, 12.5f);
    EXPECT_FALSE(car.goJump(1.0f));
    car.m_vel = {0, 0, 10};
    car.rotateDirection(90);
    EXPECT_FLOAT_EQ(car.m_dir, 90.0f);
    EXPECT_NEAR(car.m_vel.x, 10.0f, 1e-4f);
    EXPECT_NEAR(car.m_vel.z, 0.0f, 1e-4f);
    EXPECT_NEAR(car.m_posture.m[8], 1.0f, 1e-5f);
    const stVector3 pos = car.m_pos;
    const float ty = car.m_posture.m[13];
    car.hitRoll(0, 0, 0);
    EXPECT_FLOAT_EQ(car.m_posture.m[13], ty + 50.0f);
    EXPECT_EQ(car.m_pos.y, pos.y);
}

TEST_F(CarTest, FullLockBesideWallsStaysOnTheRoad) {
    // A 100 x 100 yard inside the grid's walls: full throttle and full lock for 600 frames keep
    // running into the walls. Every position is checked against the triangles independently of
    // the grid's own queries.
    GroundFixture yard(flatSquare(-50, -50, 50, 50, 0), 25, 25);
    clGroundColl::setGround(yard.header(), nullptr);
    const std::vector<zz::test::FixtureTriangle> tris = flatSquare(-50, -50, 50, 50, 0);
    auto onRoad = [&](float x, float z) {
        for (const auto& t : tris) {
            const stVector3 *a = &t.v[0], *b = &t.v[1], *c = &t.v[2];
            const float d1 = (b->x - a->x) * (z - a->z) - (b->z - a->z) * (x - a->x);
            const float d2 = (c->x - b->x) * (z - b->z) - (c->z - b->z) * (x - b->x);
            const float d3 = (a->x - c->x) * (z - c->z) - (a->z - c->z) * (x - c->x);
            if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0))
                return true;
        }
        return false;
    };
    for (float steer : {1.0f, -1.0f}) {
        clPlayerCar car(0, &nsCarData::CarStatusCarData, 0, 0, 0);
        testing::internal::CaptureStdout();
        car.exec(0, 0, 0, true);
        int wallFrames = 0;
        for (int frame = 0; frame < 600; ++frame) {
            car.exec(steer, 1, 0, true);
            wallFrames += car.m_wallHit ? 1 : 0;
            ASSERT_TRUE(onRoad(car.m_pos.x, car.m_pos.z))
                << "frame " << frame << " at " << car.m_pos.x << "," << car.m_pos.z;
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find("fall out"), std::string::npos) << printed.substr(0, 200);
        EXPECT_GT(wallFrames, 0);
    }
}
