#include "main/race/band/SBandData.h"

#include "BandCompare.h"

#include <gtest/gtest.h>

using namespace Vorq;

namespace {

struct DiffCase {
    SBandDiff diff;
    float gap;
    float boost;
};

TEST(BandRecords, DiffClampsItsLine) {
    const SBandDiff flat{1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    const SBandDiff chase{1.0f, 1.2f, 0.08f, 0.0f, 0.000002f};
    const SBandDiff crossed{1.2f, 1.0f, 0.0f, 0.0f, 0.000002f}; // minimum above maximum
    const DiffCase cases[] = {
        {flat, -1e6f, 1.0f},     {flat, 0.0f, 1.0f},       {flat, 1e6f, 1.0f},
        {chase, 0.0f, 1.08f},    {chase, -60000.0f, 1.2f}, {chase, -500000.0f, 1.2f},
        {chase, 40000.0f, 1.0f}, {chase, 90000.0f, 1.0f},  {chase, -20000.0f, 1.12f},
        {crossed, -1e6f, 1.0f},  {crossed, 0.0f, 1.2f},    {crossed, 1e6f, 1.2f},
    };
    for (const DiffCase& c : cases)
        EXPECT_NEAR(c.diff.GetBoost(c.gap), c.boost, 1e-6f) << "gap " << c.gap;
}

TEST(BandRecords, ProgressCurves) {
    const SBandProgress none{1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    for (float p : {0.0f, 0.3f, 0.5f, 1.0f}) {
        EXPECT_FLOAT_EQ(none.GetVariantRate(p), 1.0f);
        EXPECT_FLOAT_EQ(none.GetBoostShift(p), 0.0f);
    }
    const SBandProgress bent{0.5f, 1.0f, 0.1f, -0.02f, -0.09f};
    EXPECT_FLOAT_EQ(bent.GetVariantRate(0.0f), 0.5f);
    EXPECT_FLOAT_EQ(bent.GetVariantRate(0.5f), 0.625f);
    EXPECT_FLOAT_EQ(bent.GetVariantRate(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(bent.GetBoostShift(0.0f), 0.1f);
    EXPECT_FLOAT_EQ(bent.GetBoostShift(1.0f), -0.09f);
    // Mid-race the shift sags toward the base by a quarter of each difference.
    EXPECT_NEAR(bent.GetBoostShift(0.5f), -0.02f + 0.25f * -0.07f + 0.25f * 0.12f, 1e-7f);
}

TEST(BandRecords, TimeFall) {
    const SBandTime none{1.0f, 0.0f, 0.0f};
    const SBandTime fall{0.8f, 0.01f, 30.0f};
    const struct {
        float sec, none, fall;
    } cases[] = {{0.0f, 1.0f, 1.0f},  {30.0f, 1.0f, 1.0f},  {40.0f, 1.0f, 0.9f},
                 {50.0f, 1.0f, 0.8f}, {600.0f, 1.0f, 0.8f}, {35.0f, 1.0f, 0.95f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(none.GetTimeBoost(c.sec), c.none) << c.sec;
        EXPECT_NEAR(fall.GetTimeBoost(c.sec), c.fall, 1e-6f) << c.sec;
    }
}

TEST(BandRecords, BridgeBlendsEveryFieldUnclamped) {
    const SBandBehavior a{{2.0f, 6.0f},
                          {0.9f, 1.1f, 0.035f, 0.0f, 1.25e-06f},
                          {0.85f, 1.1f, -0.02f, 0.0f, 1.25e-06f},
                          {1.0f, 1.0f, 0.0f, -5.0f, 8.3e-07f},
                          {0.5f, 1.3f, 0.0f, -70000.0f, 1.6e-06f}};
    SBandBehavior b{};
    const auto fa = bandtest::Floats(a);
    {
        // Every field different from its partner, so a field left out shows.
        std::array<float, 22> fb{};
        for (size_t i = 0; i < fb.size(); ++i)
            fb[i] = fa[i] * 3.0f + static_cast<float>(i + 1);
        std::memcpy(&b, fb.data(), sizeof b);
    }
    const auto fb = bandtest::Floats(b);

    bandtest::ExpectBehaviorNear(a.Bridge(a, 0.5f), a);
    bandtest::ExpectBehaviorNear(a.Bridge(b, 0.0f), a);
    bandtest::ExpectBehaviorNear(a.Bridge(b, 1.0f), b);
    const auto ext = bandtest::Floats(a.Bridge(b, 1.5f));
    for (size_t i = 0; i < ext.size(); ++i)
        EXPECT_FLOAT_EQ(ext[i], fa[i] + (fb[i] - fa[i]) * 1.5f) << "float " << i;

    const SBandTime t0{1.0f, 0.0f, 0.0f};
    const SBandTime t1{0.8f, 0.01f, 30.0f};
    const SBandTime tm = t0.Bridge(t1, -1.0f);
    EXPECT_FLOAT_EQ(tm.fBoostMin, 1.2f);
    EXPECT_FLOAT_EQ(tm.fGradient, -0.01f);
    EXPECT_FLOAT_EQ(tm.fSecOfs, -30.0f);
    const SBandProgress p = SBandProgress{1, 1, 0, 0, 0}.Bridge({0, 2, 1, -1, 4}, 0.25f);
    EXPECT_FLOAT_EQ(p.fVariantStart, 0.75f);
    EXPECT_FLOAT_EQ(p.fVariantGoal, 1.25f);
    EXPECT_FLOAT_EQ(p.fShiftStart, 0.25f);
    EXPECT_FLOAT_EQ(p.fShiftBase, -0.25f);
    EXPECT_FLOAT_EQ(p.fShiftGoal, 1.0f);
}

} // namespace
