#include "main/race/pace/CExtBand.h"
#include "main/race/pace/SRivalAccData.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vorq;

namespace {

constexpr SRivalAccData kStoryLow{6860.0f, 122500000.0f, 66666.664f, 0.0f, 7840.0f};

TEST(RivalAcc, DriveAndDecelerationCurve) {
    CRivalAcc acc;
    acc.Init(kStoryLow);
    const struct {
        float target, speed, force;
    } cases[] = {
        {20000.0f, 20000.0f, 0.0f},                      // at the target: converged, no force
        {20000.0f, 0.0f, -6860.0f},                      // standstill: coefficient over 1, capped
        {20000.0f, 10000.0f, -6860.0f},                  // far below
        {20000.0f, 19000.0f, -6447.3684f * 0.71428573f}, // within 7 %: fades
        {70000.0f, 65000.0f, -(122500000.0f / 65000.0f) * (1.0f - 65000.0f / 66666.664f) * 14.285716f},
        {80000.0f, 70000.0f, 0.0f},    // beyond the top speed: no drive
        {20000.0f, 21400.0f, 7840.0f}, // 7 % above: full deceleration
        {20000.0f, 20700.0f, 3920.0f}, // 3.5 % above: half
        {0.0f, 0.0f, 0.0f},            // a zero target at a standstill
        {0.0f, 100.0f, 7840.0f},       // a zero target while moving: brake
    };
    for (const auto& c : cases) {
        const float f = acc.GetAcc(c.target, c.speed);
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_NEAR(f, c.force, std::fabs(c.force) * 1e-4f + 1e-3f) << c.target << " " << c.speed;
    }
    EXPECT_NEAR(CRivalAcc::GetConvergedRate(20000.0f, 19300.0f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(CRivalAcc::GetConvergedRate(20000.0f, 20700.0f), 0.0f);
    EXPECT_NEAR(CRivalAcc::GetConvergedAbsRate(20000.0f, 20700.0f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(CRivalAcc::GetConvergedAbsRate(20000.0f, -30000.0f), 1.0f);
}

TEST(RivalAcc, BridgeBlendsEveryField) {
    const SRivalAccData high{6860.0f, 168777776.0f, 94444.445f, 0.0f, 11760.0f};
    const SRivalAccData mid = kStoryLow.Bridge(high, 0.5f);
    EXPECT_FLOAT_EQ(mid.fAccMax, 6860.0f);
    EXPECT_FLOAT_EQ(mid.fSpeedCoef, 145638888.0f);
    EXPECT_FLOAT_EQ(mid.fTopSpeed, 80555.555f);
    EXPECT_FLOAT_EQ(mid.fDecel, 9800.0f);
    const SRivalAccData ext = kStoryLow.Bridge({0.0f, 0.0f, 0.0f, 10.0f, 0.0f}, -1.0f);
    EXPECT_FLOAT_EQ(ext.fAccMax, 13720.0f);
    EXPECT_FLOAT_EQ(ext.fOffset, -10.0f);
}

TEST(ExtBand, LimitsAndGapRatio) {
    CExtBand b;
    b.Init();
    b.Config(0.0f, 3.0f, -1.0f, 2.5f);
    EXPECT_FLOAT_EQ(b.fSpeedRatioMin, 0.001f);
    EXPECT_FLOAT_EQ(b.fSpeedRatioMax, 2.5f);
    EXPECT_FLOAT_EQ(b.fGapRatioMin, 0.001f);
    EXPECT_FLOAT_EQ(b.fGapRatioMax, 2.5f);

    b.Init();
    const struct {
        float own, ref, gap;
    } gaps[] = {{100000.0f, 100000.0f, 1.0f},
                {96000.0f, 100000.0f, 1.01f},
                {140000.0f, 100000.0f, 0.9f},
                {0.0f, 100000.0f, 1.15f},
                {300000.0f, 0.0f, 0.85f}};
    for (const auto& g : gaps) {
        b.Drive(g.own, 400.0f, g.ref, 400.0f);
        EXPECT_NEAR(b.fGapRatio, g.gap, 1e-6f) << g.own;
        EXPECT_FALSE(b.bConverged);
    }
}

TEST(ExtBand, SpeedRatioFollowsThePace) {
    CExtBand b;
    b.Init();
    b.Drive(0.0f, 400.0f, 0.0f, 410.0f); // 10 mm per frame slower: +1 step
    EXPECT_FLOAT_EQ(b.fSpeedRatio, 1.0013334f);
    b.Drive(0.0f, 400.0f, 0.0f, 402.0f); // within 1 km/h: stays
    EXPECT_FLOAT_EQ(b.fSpeedRatio, 1.0013334f);
    for (int i = 0; i < 1000; ++i)
        b.Drive(0.0f, 400.0f, 0.0f, 300.0f);
    EXPECT_FLOAT_EQ(b.fSpeedRatio, 0.8f);
}

TEST(ExtBand, ConvergeSpeedFirstThenGap) {
    CExtBand b;
    b.Init();
    b.fSpeedRatio = 1.0013f;
    b.fGapRatio = 1.5f;
    EXPECT_FALSE(b.DriveConverge());
    EXPECT_FLOAT_EQ(b.fSpeedRatio, 1.0f);
    EXPECT_FLOAT_EQ(b.fGapRatio, 1.5f - 0.0013333333f);
    int calls = 1;
    while (!b.DriveConverge() && calls < 1000)
        ++calls;
    EXPECT_NEAR(calls, 375, 1); // 0.5 in steps of 1/750
    EXPECT_TRUE(b.DriveConverge());
    EXPECT_TRUE(b.bConverged);

    b.fSpeedRatio = 0.9f;
    EXPECT_FALSE(b.DriveConverge());
    EXPECT_FLOAT_EQ(b.fSpeedRatio, 0.9013333f);
    EXPECT_FLOAT_EQ(b.fGapRatio, 1.0f);

    float v = 5.0f;
    EXPECT_FALSE(CExtBand::ConvergeValue(&v, 0.0f, 2.0f));
    EXPECT_FLOAT_EQ(v, 3.0f);
    EXPECT_FALSE(CExtBand::ConvergeValue(&v, 0.0f, 2.0f));
    EXPECT_TRUE(CExtBand::ConvergeValue(&v, 0.0f, 2.0f));
    EXPECT_FLOAT_EQ(v, 0.0f);
    v = -5.0f;
    EXPECT_FALSE(CExtBand::ConvergeValue(&v, 0.0f, 2.0f));
    EXPECT_FLOAT_EQ(v, -3.0f);
}

} // namespace
