#include "main/race/band/CBandSetting.h"

#include "BandCompare.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Vorq;

namespace {

void ExpectNone(const SBandData& d) {
    const SBandData none = CBandSetting::GetNone();
    EXPECT_FLOAT_EQ(d.fBaseBoost, 1.0f);
    EXPECT_EQ(d.nBehaviorNum, 0);
    for (int i = 0; i < 3; ++i)
        bandtest::ExpectBehaviorNear(d.aBehavior[i], none.aBehavior[i]);
    EXPECT_EQ(std::memcmp(&d.Progress, &none.Progress, sizeof d.Progress), 0);
    EXPECT_EQ(std::memcmp(&d.Time, &none.Time, sizeof d.Time), 0);
}

TEST(BandSetting, NeutralRecords) {
    const SBandData none = CBandSetting::GetNone();
    EXPECT_FLOAT_EQ(none.fBaseBoost, 1.0f);
    EXPECT_EQ(none.nBehaviorNum, 0);
    bandtest::ExpectBehaviorNear(none.aBehavior[2], {{2.0f, 6.0f},
                                                     {1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
                                                     {1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
                                                     {1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
                                                     {1.0f, 1.0f, 0.0f, 0.0f, 0.0f}});
    const SBandDiff diff = CBandSetting::GetNoneDiff();
    EXPECT_FLOAT_EQ(diff.fGradient, 1e-9f);
    EXPECT_FLOAT_EQ(diff.fBoostMin, 1.0f);
    EXPECT_FLOAT_EQ(CBandSetting::GetNoneProgress().fVariantStart, 1.0f);
    EXPECT_FLOAT_EQ(CBandSetting::GetNoneTime().fBoostMin, 1.0f);
    EXPECT_FLOAT_EQ(CBandSetting::GetNoneBoost(), 1.0f);
}

TEST(BandSetting, PowerAndLevelOnHakone) {
    const struct {
        int p, h;
        float power, level;
    } cases[] = {
        {0, 0, 1.0f, 0.0f},
        {10, 0, 1.1426452f, -1.0f},
        {0, 10, 1.0807854f, -1.0f},
        {10, 10, 1.239704f, 0.6913238f},
        {12, 12, 1.282515f, 0.8147943f},
        {15, 15, 1.3467319f, 1.0f},
        {30, 30, 1.3467319f, 1.0f},
        {20, 0, 1.28529f, -1.0f}, // sum 20 stays bilinear
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(CBandSetting::Sub_GetPower(ECourse_Hakone, c.p, c.h), c.power, 2e-6f)
            << c.p << "/" << c.h;
        if (c.level >= 0.0f) {
            EXPECT_NEAR(CBandSetting::GetLevel_FromTune(ECourse_Hakone, c.p, c.h), c.level, 2e-6f)
                << c.p << "/" << c.h;
        }
    }
    // Mid levels: the level of each course's 10/10 power.
    EXPECT_NEAR(CBandSetting::GetLevel_FromTune(ECourse_Metro, 10, 10), 0.8307583f, 2e-6f);
    EXPECT_NEAR(CBandSetting::GetLevel_FromTune(ECourse_Osaka, 10, 10), 0.7838099f, 2e-6f);
    // Every power is 1 without a course: level 0, never a division by zero.
    EXPECT_FLOAT_EQ(CBandSetting::Sub_GetPower(ECourse_NONE, 15, 15), 1.0f);
    EXPECT_FLOAT_EQ(CBandSetting::GetLevel_FromTune(ECourse_NONE, 15, 15), 0.0f);
    EXPECT_FLOAT_EQ(CBandSetting::Sub_Power2RateLev(ECourse_Hakone, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(CBandSetting::Sub_Power2RateLev(ECourse_Hakone, 2.0f), 1.0f);
}

TEST(BandSetting, BattleBoost) {
    const float same[] = {1.0f};
    const float stronger[] = {1.2f};
    EXPECT_FLOAT_EQ(CBandSetting::GetBattleBoost(1.0f, nullptr, 0), 1.0f);
    EXPECT_FLOAT_EQ(CBandSetting::GetBattleBoost(1.0f, same, 1), 1.0f);
    EXPECT_NEAR(CBandSetting::GetBattleBoost(1.0f, stronger, 1), 1.2f / 1.1f, 1e-6f);
    const float three[] = {1.1f, 1.2f, 1.3f};
    const float mean = (1.0f + 1.1f + 1.2f + 1.3f) / 4.0f;
    EXPECT_NEAR(CBandSetting::GetBattleBoost(1.0f, three, 3), (1.1f / mean) * (1.2f / mean) * (1.3f / mean),
                1e-6f);
}

TEST(BandSetting, VersusBands) {
    ExpectNone(CBandSetting::GetBattle_Mc(ECourse_Hakone, 10, 10, nullptr, nullptr, 0));

    // Equal tunes at the mid level: base 1 and the mid-level versus record itself.
    const int p10[] = {10}, h10[] = {10};
    const SBandData even = CBandSetting::GetBattle_Mc(ECourse_Hakone, 10, 10, p10, h10, 1);
    EXPECT_FLOAT_EQ(even.fBaseBoost, 1.0f);
    EXPECT_EQ(even.nBehaviorNum, 1);
    bandtest::ExpectBehaviorNear(even.aBehavior[0], {{3.0f, 6.0f},
                                                     {1.0f, 1.07f, 0.035f, 0.0f, 5.555556e-07f},
                                                     {1.0f, 1.07f, -0.035f, 0.0f, 5.555556e-07f},
                                                     {1.0f, 1.0f, 0.0f, -5.0f, 8.3333333e-07f},
                                                     {0.5f, 1.0f, 0.0f, -100000.0f, 2e-06f}});
    bandtest::ExpectBehaviorNear(even.aBehavior[1], CBandSetting::GetNoneBehavior());

    // A bare car against a full one: level 0, bent all the way to the weaker record.
    const int p15[] = {15, 0}, h15[] = {15, 0};
    const SBandData weak = CBandSetting::GetBattle_Mc(ECourse_Hakone, 0, 0, p15, h15, 2);
    EXPECT_EQ(weak.nBehaviorNum, 2);
    EXPECT_NEAR(weak.fBaseBoost, (1.3467319f / (3.3467319f / 3.0f)) * (1.0f / (3.3467319f / 3.0f)), 1e-5f);
    bandtest::ExpectBehaviorNear(weak.aBehavior[0], {{2.0f, 6.0f},
                                                     {1.0f, 1.0f, 0.0f, -50000.0f, 0.0f},
                                                     {1.0f, 1.0f, 0.0f, -50000.0f, 0.0f},
                                                     {0.75f, 1.0f, 0.0f, -120000.0f, 2e-06f},
                                                     {0.5f, 1.3f, 0.0f, -100000.0f, 2e-06f}});
    // Behaviour 1: two bare cars, the level-0 record alone.
    bandtest::ExpectBehaviorNear(weak.aBehavior[1], {{3.0f, 6.0f},
                                                     {1.0f, 1.2f, 0.08f, 0.0f, 2e-06f},
                                                     {1.0f, 1.2f, -0.08f, 0.0f, 2e-06f},
                                                     {1.0f, 1.0f, 0.0f, -5.0f, 8.3333333e-07f},
                                                     {0.5f, 1.0f, 0.0f, -100000.0f, 2e-06f}});

    // A full car against a bare one: level 1, bent all the way to the stronger record.
    const int p0[] = {0}, h0[] = {0};
    const SBandData strong = CBandSetting::GetBattle_Mc(ECourse_Hakone, 15, 15, p0, h0, 1);
    bandtest::ExpectBehaviorNear(strong.aBehavior[0], {{2.0f, 6.0f},
                                                       {1.0f, 1.0f, 0.0f, 50000.0f, 0.0f},
                                                       {1.0f, 1.0f, 0.0f, 50000.0f, 0.0f},
                                                       {1.0f, 1.0f, 0.0f, -5.0f, 8.3333333e-07f},
                                                       {0.5f, 1.0f, 0.0f, 0.0f, 2e-06f}});

    // More opponents than behaviour slots never write past the three.
    const int p4[] = {1, 2, 3, 4}, h4[] = {1, 2, 3, 4};
    EXPECT_EQ(CBandSetting::GetBattle_Mc(ECourse_Metro, 5, 5, p4, h4, 4).nBehaviorNum, 3);
}

TEST(BandSetting, TargetAgeing) {
    const struct {
        int age;
        float rate;
    } cases[] = {{-10, 0.0f}, {0, 0.0f}, {48, 0.0f}, {144, 0.5f}, {240, 1.0f}, {1000, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(CBandSetting::GetTarget_TgFallRate(c.age), c.rate) << c.age;

    const SBandData crown = CBandSetting::GetTarget_Trail(ECourse_Hakone, 3, 3, 12, 12, 240, true);
    EXPECT_FLOAT_EQ(crown.fBaseBoost, 1.0f);
    EXPECT_EQ(crown.nBehaviorNum, 0);
    EXPECT_FLOAT_EQ(crown.Progress.fShiftStart, 0.017f);
    EXPECT_FLOAT_EQ(crown.Progress.fShiftBase, 0.0f);
    EXPECT_FLOAT_EQ(crown.Progress.fShiftGoal, 0.0f);
    EXPECT_FLOAT_EQ(crown.Progress.GetBoostShift(0.0f), 0.017f);
    EXPECT_FLOAT_EQ(crown.Progress.GetBoostShift(1.0f), 0.0f);

    const SBandProgress half = CBandSetting::GetTargetProgress_NormalTg(144);
    EXPECT_FLOAT_EQ(half.fShiftBase, -0.0075f);
    EXPECT_FLOAT_EQ(half.fShiftGoal, -0.0125f);
    EXPECT_FLOAT_EQ(CBandSetting::GetTargetBehavior_CrownMc(0).Chase.fDiff, -6000.0005f);
    EXPECT_FLOAT_EQ(CBandSetting::GetTargetBehavior_CrownMc(300).Chase.fBoostMax, 1.024f);
}

TEST(BandSetting, TargetBands) {
    const SBandData hakone = CBandSetting::GetTarget_Bare(ECourse_Hakone, 5, 5, 5, 5, false);
    EXPECT_NEAR(hakone.fBaseBoost, 0.93f, 1e-6f);
    EXPECT_FLOAT_EQ(hakone.Progress.fShiftGoal, -0.09f);
    EXPECT_FLOAT_EQ(CBandSetting::GetTarget_Bare(ECourse_Metro, 5, 5, 5, 5, false).fBaseBoost, 1.0f);
    ExpectNone(CBandSetting::GetTarget_Bare(ECourse_Metro, 0, 0, 15, 15, true));
    const struct {
        float x, y, boost;
    } bare[] = {{1.0f, 10.0f, 1.8181818f}, {0.0f, 1.0f, 2.0f}, {10.0f, 1.0f, 0.4f}};
    for (const auto& c : bare)
        EXPECT_NEAR(CBandSetting::GetTargetBoost_Bare(ECourse_Metro, c.x, c.y), c.boost, 1e-5f);
    EXPECT_NEAR(CBandSetting::GetTargetBoost_Bare(ECourse_Hakone, 1.0f, 10.0f), 1.7481818f, 1e-5f);
    EXPECT_FLOAT_EQ(CBandSetting::GetTargetBoost_McAndTg(1.0f, 3.0f), 1.5f);

    // A recorded target against a stronger player replays faster; the player's band pulls the other way.
    const float p = CBandSetting::Sub_GetPower(ECourse_Osaka, 15, 15);
    const float t = CBandSetting::Sub_GetPower(ECourse_Osaka, 0, 0);
    const SBandData trail = CBandSetting::GetTarget_Trail(ECourse_Osaka, 15, 15, 0, 0, 0, false);
    const SBandData mc = CBandSetting::GetTarget_Mc(ECourse_Osaka, 15, 15, 0, 0, 0, false);
    EXPECT_FLOAT_EQ(trail.fBaseBoost, p / ((t + p) * 0.5f));
    EXPECT_FLOAT_EQ(mc.fBaseBoost, t / ((p + t) * 0.5f));
    EXPECT_GT(trail.fBaseBoost, 1.0f);
    EXPECT_LT(mc.fBaseBoost, 1.0f);
    EXPECT_EQ(mc.nBehaviorNum, 1);
    EXPECT_FLOAT_EQ(trail.Progress.fShiftBase, 0.0f); // a fresh record is not aged
    bandtest::ExpectBehaviorNear(mc.aBehavior[0], {{5.0f, 5.0f},
                                                   {0.93f, 1.2f, 0.0f, 150000.0f, 1e-06f},
                                                   {0.93f, 1.2f, 0.0f, 150000.0f, 1e-06f},
                                                   {1.0f, 1.0f, 0.0f, -5.0f, 8.3333333e-07f},
                                                   {0.5f, 1.0f, 0.0f, -100000.0f, 1e-06f}});

    const SBandData crown = CBandSetting::GetTarget_Mc(ECourse_Hakone, 15, 15, 0, 0, 0, true);
    EXPECT_FLOAT_EQ(crown.fBaseBoost, 1.0f);
    EXPECT_EQ(crown.nBehaviorNum, 1);
    bandtest::ExpectBehaviorNear(crown.aBehavior[0], CBandSetting::GetTargetBehavior_CrownMc(0));
}

} // namespace
