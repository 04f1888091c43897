#include "RivalFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vorq;
using rivaltest::Field;

namespace {

// A field whose rival has the given events; the rival stands at `own`, the player at `player`.
struct EventField : Field {
    EventField(int first, float firstOdo, int last, float lastOdo) {
        set.nEventFirst = first;
        set.fEventFirstOdo = firstOdo;
        set.nEventLast = last;
        set.fEventLastOdo = lastOdo;
        Place(100000.0f, -1800.0f, 20000.0f);
        ai.Init(set);
    }
    void At(float own, float playerOdo, float ownAdvance = 0.0f, float playerAdvance = 0.0f) {
        car.Slit.fOdoPrev = own - ownAdvance;
        car.Slit.fOdo = own;
        PlayerAt(playerOdo, playerAdvance);
        ai.Drive(&car, nullptr, &player.car, rivals);
    }
};

TEST(RivalAI, InitialStateFromTheFirstEvent) {
    const struct {
        int kind;
        int32_t state;
        bool hold;
        float speedMax;
    } cases[] = {{0, CRivalAI::Race, false, 1.2f},
                 {1, CRivalAI::Ambush, true, 1.2f},
                 {2, CRivalAI::Chase, false, 1.7f},
                 {3, CRivalAI::Wait, false, 1.2f},
                 {9, CRivalAI::Race, false, 1.2f}};
    for (const auto& c : cases) {
        EventField f(c.kind, 1e6f, 0, 3e38f);
        EXPECT_EQ(f.ai.eState, c.state) << c.kind;
        EXPECT_EQ(f.ai.IO.bHold, c.hold) << c.kind;
        EXPECT_FLOAT_EQ(f.ai.ExtBand.fSpeedRatioMax, c.speedMax) << c.kind;
        EXPECT_EQ(f.ai.eStatePrev, CRivalAI::NONE);
        EXPECT_FLOAT_EQ(f.ai.IO.fTimeScale, 1.0f);
    }
}

TEST(RivalAI, WaitNeverLeaves) {
    EventField f(3, 200000.0f, 2, 900000.0f);
    for (float p : {100000.0f, 250000.0f, 800000.0f, 950000.0f, 2e6f}) {
        f.At(p + 1000.0f, p);
        EXPECT_EQ(f.ai.eState, CRivalAI::Wait);
        EXPECT_FLOAT_EQ(f.ai.IO.fTimeScale, 1.0f);
    }
}

TEST(RivalAI, AmbushWaitsForThePlayer) {
    EventField f(1, 500000.0f, 0, 3e38f);
    f.At(510000.0f, 500000.0f); // exactly at the distance: no change
    EXPECT_EQ(f.ai.eState, CRivalAI::Ambush);
    EXPECT_TRUE(f.ai.IO.bHold);
    EXPECT_FALSE(f.ai.PictureIsOn());
    f.At(510000.0f, 500000.5f);
    EXPECT_EQ(f.ai.eState, CRivalAI::Race);
    EXPECT_FALSE(f.ai.IO.bHold);
    EXPECT_TRUE(f.ai.PictureIsOn());
    // Without a last event it races to the end.
    f.At(5e6f, 5e6f);
    EXPECT_EQ(f.ai.eState, CRivalAI::Race);
}

TEST(RivalAI, ChaseFromBehind) {
    EventField f(2, 3000000.0f, 0, 3e38f);
    // Far before the chase and less than 300 m behind: frozen.
    f.At(900000.0f, 1000000.0f, 0.0f, 500.0f);
    EXPECT_TRUE(f.ai.IO.bHold);
    // 300 m behind or more: runs, pulled toward 300 m behind.
    f.At(650000.0f, 1000000.0f, 500.0f, 500.0f);
    EXPECT_FALSE(f.ai.IO.bHold);
    EXPECT_FLOAT_EQ(f.ai.ExtBand.fGapRatio, 1.0f + 50000.0f * 2.5e-06f);
    // From 1.4 km before the chase start it runs up to 24 m ahead of the player.
    f.At(1500000.0f, 1700000.0f, 500.0f, 500.0f);
    EXPECT_FALSE(f.ai.IO.bHold);
    EXPECT_FLOAT_EQ(f.ai.ExtBand.fGapRatio, 1.5f) << "far behind its reference: the limit";
    f.At(1724000.0f, 1700000.0f);
    EXPECT_EQ(f.ai.eState, CRivalAI::Chase) << "exactly 24 m ahead: no change";
    f.At(1724001.0f, 1700000.0f);
    EXPECT_EQ(f.ai.eState, CRivalAI::Race);

    EventField g(2, 3000000.0f, 0, 3e38f);
    g.At(2900000.0f, 3000001.0f);
    EXPECT_EQ(g.ai.eState, CRivalAI::Race) << "the player passed the chase start";
}

TEST(RivalAI, LastEventsFromAhead) {
    const struct {
        int kind;
        int32_t event, stop;
        bool blow;
    } cases[] = {{1, CRivalAI::Dropout, CRivalAI::StopOff, false},
                 {2, CRivalAI::Blow, CRivalAI::Stop, true},
                 {3, CRivalAI::Spin, CRivalAI::Stop, false},
                 {4, CRivalAI::HalfSpin, CRivalAI::StopOff, false}};
    for (const auto& c : cases) {
        EventField f(0, 0.0f, c.kind, 5000000.0f);
        f.At(3000000.0f, 3750000.0f); // exactly 1.25 km before: still racing
        EXPECT_EQ(f.ai.eState, CRivalAI::Race) << c.kind;
        f.At(3000000.0f, 3750001.0f);
        EXPECT_EQ(f.ai.eState, CRivalAI::Ahead) << c.kind;
        f.At(4750000.0f, 4700000.0f);
        EXPECT_EQ(f.ai.eState, CRivalAI::Ahead) << c.kind;
        f.At(4750001.0f, 4700000.0f);
        EXPECT_EQ(f.ai.eState, c.event) << c.kind;
        EXPECT_EQ(f.ai.IO.bBlow, c.blow) << c.kind;
        EXPECT_TRUE(f.ai.PictureIsOn());
        f.At(4900000.0f, 4700000.0f);
        EXPECT_NEAR(f.ai.fProgress, 0.6f, 1e-3f);
        f.At(5000000.0f, 4700000.0f);
        EXPECT_EQ(f.ai.eState, c.event) << "exactly at the last distance";
        f.At(5000001.0f, 4700000.0f);
        EXPECT_EQ(f.ai.eState, c.stop) << c.kind;
        EXPECT_TRUE(f.ai.IO.bHold);
        EXPECT_EQ(f.ai.PictureIsOn(), c.stop == CRivalAI::Stop);
    }
}

TEST(RivalAI, EventSideAndSpinYaw) {
    EventField left(0, 0.0f, 1, 5000000.0f);
    left.car.Slit.fPX = -500.0f;
    left.ai.eState = CRivalAI::Ahead;
    left.At(4750001.0f, 4700000.0f);
    EXPECT_TRUE(left.ai.bSide);
    EventField right(0, 0.0f, 2, 5000000.0f);
    right.car.Slit.fPX = 500.0f;
    right.ai.eState = CRivalAI::Ahead;
    right.At(4750001.0f, 4700000.0f);
    EXPECT_FALSE(right.ai.bSide);

    // A straight road has no curvature ahead: the spin turns the unsided way.
    EventField spin(0, 0.0f, 3, 5000000.0f);
    spin.ai.eState = CRivalAI::Ahead;
    spin.At(4750001.0f, 4700000.0f);
    ASSERT_EQ(spin.ai.eState, CRivalAI::Spin);
    EXPECT_FALSE(spin.ai.bSide);
    spin.At(4750000.0f + 250000.0f * 0.55f, 4700000.0f);
    EXPECT_GE(std::abs(int(spin.ai.IO.aYaw.Units())), 32700) << "half a turn at progress 0.55";
    spin.At(4750000.0f + 250000.0f * 0.275f, 4700000.0f);
    EXPECT_NEAR(spin.ai.IO.aYaw.Units(), 16384, 200);
    const float cellSpeed = spin.car.Slit.GetArea()->GetSpeedCell(spin.car.Slit.GetAZ()).fSpeed[0];
    EXPECT_LT(spin.ai.IO.fTargetSpeed, cellSpeed);

    EventField half(0, 0.0f, 4, 5000000.0f);
    half.ai.eState = CRivalAI::Ahead;
    half.At(4750001.0f, 4700000.0f);
    half.At(4750000.0f + 250000.0f / 12.0f, 4700000.0f); // a quarter swing: 6 pi p = pi/2
    EXPECT_NEAR(half.ai.IO.aYaw.Units(), (1.0f - 2.0f / 12.0f) * 40.0f * 182.04445f, 30.0f);
    half.At(4750000.0f + 125000.0f, 4700000.0f); // progress 0.5: settled
    EXPECT_EQ(half.ai.IO.aYaw.Units(), 0);
}

TEST(RivalAI, SituationRelativeToThePlayer) {
    const struct {
        float d, r;
        CRivalAI::ESituation s;
    } cases[] = {
        {-10000.0f, 100.0f, CRivalAI::LEADING},      {0.0f, 1.0f, CRivalAI::LEADING},
        {-10000.0f, -100.0f, CRivalAI::APART},       {-20000.0f, 100.0f, CRivalAI::APART},
        {10000.0f, -5000.0f, CRivalAI::APPROACHING}, {3000.0f, -2000.0f, CRivalAI::APPROACHING},
        {3000.0f, -1000.0f, CRivalAI::TAILING},      {8000.0f, -100.0f, CRivalAI::APPROACHING},
        {25000.0f, -100000.0f, CRivalAI::APART},     {5000.0f, 100.0f, CRivalAI::APART},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRivalAI::Situation(c.d, c.r), c.s) << c.d << " " << c.r;
}

TEST(RivalAI, RollingStartOverridesSpeedAndSteering) {
    EventField f(0, 0.0f, 0, 3e38f);
    f.At(100000.0f, 90000.0f);
    const float scale = f.ai.IO.fTimeScale;
    f.car.Slit.fPX = 400.0f;
    f.ai.Rolling(&f.car, 0.0f, 12345.0f);
    EXPECT_FLOAT_EQ(f.ai.IO.fTargetSpeed, 12345.0f);
    EXPECT_FLOAT_EQ(f.ai.IO.fSteer, -0.25f);
    f.car.Slit.fPX = -2000.0f;
    f.ai.Rolling(&f.car, 0.0f, 12345.0f);
    EXPECT_FLOAT_EQ(f.ai.IO.fSteer, 1.0f);
    EXPECT_FLOAT_EQ(f.ai.IO.fTimeScale, scale);
}

TEST(RivalAI, RacesWithTheFieldWithoutLeavingTheRoad) {
    EventField f(0, 0.0f, 0, 3e38f);
    f.car.SetFirst(&f.player.course.a, 60000.0f, 1800.0f, 20000.0f);
    for (int i = 0; i < 60 * 30; ++i) {
        f.player.Frame(22000.0f);
        f.Frame();
        ASSERT_TRUE(std::isfinite(f.car.Slit.fOdo) && std::isfinite(f.ai.IO.fSteer)) << i;
        ASSERT_LT(std::fabs(f.car.Slit.fPX), 6000.0f) << i;
        ASSERT_GE(f.ai.IO.fTimeScale, 0.001f);
    }
    EXPECT_GT(f.car.Slit.fOdo, 60000.0f + 30.0f * 15000.0f);
}

} // namespace
