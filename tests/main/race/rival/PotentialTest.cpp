#include "main/race/other/COtherGen.h"
#include "main/race/rival/CPotential.h"

#include "tests/main/race/other/TrafficFixture.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace Vorq;

namespace {

SPotentialInfo Car(float odo, float speed, float px, ECarType type = ECarType_NONE, int id = 1) {
    return {id, type, odo, speed, px, 0.0f};
}

int Cell(float offset) {
    return int(offset / 200.0f) + 40;
}

TEST(Potential, EmptyChartSteersStraight) {
    CPotential p;
    p.Prep(Car(1000.0f, 20000.0f, 300.0f));
    EXPECT_FLOAT_EQ(p.GetSteer(), 0.0f);
    p.fChart[10] = 99.0f;
    p.Prep(Car(0, 0, 0));
    EXPECT_FLOAT_EQ(p.fChart[10], 0.0f);
}

TEST(Potential, WallsAndSteeringAwayFromThem) {
    CPotential p;
    p.Prep(Car(0, 20000.0f, 0.0f));
    p.AddChartLaneSide(-1000.0f, 1000.0f);
    EXPECT_FLOAT_EQ(p.fChart[40], 0.0f);
    EXPECT_FLOAT_EQ(p.fChart[45], 0.0f);
    EXPECT_FLOAT_EQ(p.fChart[46], 200.0f);
    EXPECT_FLOAT_EQ(p.fChart[34], 200.0f);
    EXPECT_FLOAT_EQ(p.fChart[0], 7000.0f);
    EXPECT_FLOAT_EQ(p.GetSteer(), 0.0f);
    // Near the right wall: steer left, down the slope.
    p.Prep(Car(0, 20000.0f, 900.0f));
    p.AddChartLaneSide(-1000.0f, 1000.0f);
    EXPECT_FLOAT_EQ(p.fChart[42], 300.0f);
    EXPECT_FLOAT_EQ(p.GetSteer(), -0.375f);
}

TEST(Potential, LaneValleysAndTracking) {
    traffictest::TwoAreas course(1000000.0f);
    CPotential p;
    p.Prep(Car(50000.0f, 20000.0f, 0.0f));
    p.AddChartLaneOn({&course.a1, 50000.0f}, 0.5f);
    EXPECT_FLOAT_EQ(p.fChart[Cell(-1800.0f)], 0.0f);
    EXPECT_FLOAT_EQ(p.fChart[Cell(1800.0f)], 0.0f);
    EXPECT_FLOAT_EQ(p.fChart[Cell(5400.0f)], 0.0f);
    EXPECT_FLOAT_EQ(p.fChart[40], 900.0f) << "halfway between two lanes, weight 0.5";
    EXPECT_FLOAT_EQ(p.fChart[Cell(-6000.0f)], 300.0f);
    p.Prep(Car(50000.0f, 20000.0f, 0.0f));
    p.AddChartLaneSide({&course.a1, 50000.0f});
    EXPECT_FLOAT_EQ(p.fChart[Cell(5400.0f)], 0.0f);
    EXPECT_FLOAT_EQ(p.fChart[Cell(6000.0f)], 600.0f);

    p.Prep(Car(0, 0, 1000.0f));
    p.AddChart_Tracking(3000.0f, 2.0f);
    EXPECT_FLOAT_EQ(p.fChart[Cell(2000.0f)], 0.0f);
    EXPECT_FLOAT_EQ(p.fChart[Cell(3000.0f)], 1000.0f);
    EXPECT_FLOAT_EQ(p.fChart[Cell(-1000.0f)], 5000.0f); // 3 m off the target: 500 x 2 x (2 x 3 - 1)
    EXPECT_FLOAT_EQ(p.fChart[Cell(2200.0f)], 1000.0f * 0.04f);
    EXPECT_GT(p.GetSteer(), 0.0f) << "toward the valley on the right";
}

TEST(Potential, HumpsAtCarsThatMatterNow) {
    const struct {
        const char* what;
        SPotentialInfo car;
        bool kind;
        float height; // at the car's cell
    } cases[] = {
        {"alongside at the same speed", Car(100000.0f, 20000.0f, 0.0f), false, 2100.0f},
        {"10 m ahead at the same speed: never reached", Car(110000.0f, 20000.0f, 0.0f), false, 0.0f},
        {"drawing away alongside", Car(101000.0f, 25000.0f, 0.0f), false, 2100.0f},
        {"drawing away ahead", Car(110000.0f, 25000.0f, 0.0f), false, 0.0f},
        {"reached in 2 s", Car(120000.0f, 10000.0f, 0.0f), false, 2100.0f * (0.3f / 1.3f)},
        {"reached just inside the far time: too weak", Car(122940.0f, 10000.0f, 0.0f), false, 0.0f},
        {"a truck alongside", Car(100000.0f, 20000.0f, 0.0f, ECarType_TRUCK), false, 2300.0f},
        {"a truck alongside, wide berth", Car(100000.0f, 20000.0f, 0.0f, ECarType_TRUCK), true, 2500.0f},
        {"a car 12 m behind a truck's tail window", Car(88000.0f, 20000.0f, 0.0f, ECarType_TRUCK), false,
         0.0f},
        {"a truck 15 m ahead, within its window", Car(115000.0f, 20000.0f, 0.0f, ECarType_TRUCK), false,
         2300.0f},
    };
    for (const auto& c : cases) {
        CPotential p;
        p.Prep(Car(100000.0f, 20000.0f, 0.0f));
        p.AddChart_Avoid(c.car, c.kind);
        EXPECT_NEAR(p.fChart[40], c.height, 0.5f) << c.what;
    }
    // The hump is a triangle at the car's lateral offset.
    CPotential p;
    p.Prep(Car(100000.0f, 20000.0f, -1000.0f));
    p.AddChart_Avoid(Car(100000.0f, 20000.0f, 1000.0f), false);
    EXPECT_FLOAT_EQ(p.fChart[Cell(2000.0f)], 2100.0f);
    EXPECT_FLOAT_EQ(p.fChart[Cell(3000.0f)], 1100.0f);
    EXPECT_FLOAT_EQ(p.fChart[Cell(4200.0f)], 0.0f);
    EXPECT_GT(p.GetSteer(), -1.0f);
    EXPECT_LT(p.GetSteer(), 0.0f) << "away from the car on its right";
}

TEST(Potential, TrafficHumpsFromLiveSlots) {
    COtherGen gen;
    for (int i : {2, 7}) {
        gen.abAlive[i] = true;
        gen.aCar[i].eCarType = ECarType_KZH100G;
        gen.aCar[i].Slit.fOdo = 100000.0f;
        gen.aCar[i].Slit.fPX = i == 2 ? -2000.0f : 2000.0f;
        gen.aCar[i].vVel = {-20000.0f, 0.0f};
    }
    gen.aCar[5].Slit.fOdo = 100000.0f; // not alive: no hump
    gen.aCar[5].Slit.fPX = 0.0f;
    gen.aCar[5].vVel = {-20000.0f, 0.0f};
    CPotential p;
    p.Prep(Car(100000.0f, 20000.0f, 0.0f));
    p.AddChartOtherGen(gen, false);
    EXPECT_FLOAT_EQ(p.fChart[40], 2.0f * 100.0f * 0.9f); // the edges of both humps
    EXPECT_FLOAT_EQ(p.fChart[Cell(-2000.0f)], 2100.0f * 0.9f);
    EXPECT_FLOAT_EQ(p.fChart[Cell(2000.0f)], 2100.0f * 0.9f);
}

TEST(Potential, PeakBetweenOwnerAndTarget) {
    CPotential p;
    p.Prep(Car(0, 0, 0));
    for (int i = 0; i < 81; ++i)
        p.fChart[i] = float(i);
    EXPECT_FLOAT_EQ(p.GetChartPeak(0.0f), -FLT_MAX);
    EXPECT_FLOAT_EQ(p.GetChartPeak(300.0f), -FLT_MAX) << "the next cell to the right";
    EXPECT_FLOAT_EQ(p.GetChartPeak(-1000.0f), 39.0f) << "a target on the left includes the own cell";
    EXPECT_FLOAT_EQ(p.GetChartPeak(1000.0f), 44.0f);
    EXPECT_FLOAT_EQ(p.GetChartPeak(1e9f), 79.0f);
    EXPECT_FLOAT_EQ(p.GetChartPeak(-1e9f), 39.0f);
}

TEST(Potential, ValleyLeadsToItsBottom) {
    CPotential p;
    p.Prep(Car(0, 0, 0));
    // A bumpy chart with a dip at cell 50.
    for (int i = 0; i < 81; ++i)
        p.fChart[i] = float((i * 37) % 11) * 10.0f;
    p.ValleyChart(2000.0f); // cell 50
    const float bottom = p.fChart[50];
    EXPECT_FLOAT_EQ(bottom, float((50 * 37) % 11) * 10.0f) << "unchanged at the bottom";
    for (int i = 51; i < 81; ++i)
        ASSERT_GE(p.fChart[i], p.fChart[i - 1]) << i;
    for (int i = 49; i >= 0; --i)
        ASSERT_GE(p.fChart[i], p.fChart[i + 1]) << i;
    // Far to the left the bottom is cell 2.
    CPotential q;
    q.Prep(Car(0, 0, 0));
    for (int i = 0; i < 81; ++i)
        q.fChart[i] = float(80 - i);
    q.ValleyChart(-7800.0f);
    EXPECT_FLOAT_EQ(q.fChart[2], 78.0f);
    EXPECT_GT(q.fChart[1], q.fChart[2]);
    EXPECT_FLOAT_EQ(q.fChart[3], 77.0f) << "no rise met on the right: unchanged";
}

TEST(Potential, SteerCellsAndRidges) {
    CPotential p;
    p.Prep(Car(0, 0, 0));
    p.fChart[40] = 1300.0f; // exactly at the limit: the narrow cells
    p.fChart[38] = 1000.0f;
    p.fChart[42] = 1300.0f;
    EXPECT_FLOAT_EQ(p.GetSteer(), -0.375f);
    p.fChart[40] = 1301.0f; // above: the wide cells at +-1200 mm, both 0: a ridge, the tie goes right
    EXPECT_FLOAT_EQ(p.GetSteer(), 1.0f);
    p.fChart[34] = 1000.0f;
    EXPECT_NEAR(p.GetSteer(), 1.0f, 1e-6f);
    p.fChart[46] = 1400.0f; // a slope down to the left
    EXPECT_NEAR(p.GetSteer(), -((1301.0f - 1000.0f) + (1400.0f - 1301.0f)) * 0.005f / 6.0f / 2.0f, 1e-6f);
    // On a ridge the steeper side wins; a tie goes right.
    CPotential r;
    r.Prep(Car(0, 0, 0));
    r.fChart[40] = 400.0f;
    EXPECT_FLOAT_EQ(r.GetSteer(), 1.0f);
    r.fChart[38] = 200.0f;
    EXPECT_FLOAT_EQ(r.GetSteer(), 1.0f);
    r.fChart[42] = 300.0f;
    EXPECT_FLOAT_EQ(r.GetSteer(), -0.5f);
    r.DispChart(0, 16);
}

TEST(Potential, RecordsByType) {
    EXPECT_EQ(ReferPotentialData(ECarType_BNR34, true), &Potential_Capital);
    EXPECT_FLOAT_EQ(ReferPotentialData(ECarType_RC2, false)->fHalfWidth, 1900.0f);
    EXPECT_FLOAT_EQ(ReferPotentialData(ECarType_NZE121, true)->fHalfWidth, 2300.0f);
    EXPECT_FLOAT_EQ(ReferPotentialData(ECarType_KZH100G, false)->fBehindLimit, -18000.0f);
    EXPECT_FLOAT_EQ(ReferPotentialData(ECarType_TRUCK, true)->fNearTime, 1.3f);
    const CPotentialData d(&Potential_Capital, 0.5f);
    EXPECT_FLOAT_EQ(d.GetPotential(100.0f), 1000.0f);
    EXPECT_FLOAT_EQ(d.GetPotential(-2100.0f), 0.0f);
    EXPECT_FLOAT_EQ(d.GetGrad(0.0f, FLT_MAX), 1.0f);
    EXPECT_FLOAT_EQ(d.GetGrad(-8000.0f, FLT_MAX), 0.0f);
    EXPECT_NEAR(d.GetGrad(-20000.0f, 1.65f), 0.5f, 1e-6f);
    const SPotentialData m = Potential_Capital.Bridge(*ReferPotentialData(ECarType_TRUCK, false), 0.5f);
    EXPECT_FLOAT_EQ(m.fHalfWidth, 2200.0f);
}

} // namespace
