#include "main/race/band/CBandDriver.h"

#include <gtest/gtest.h>

using namespace Vorq;

namespace {

// Bands whose output shows the gap they were handed: a waiting line of 1 - gap / 1e6.
SBandData GapProbe(int behaviors) {
    const SBandDiff flat{1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    const SBandDiff line{0.0f, 10.0f, 0.0f, 0.0f, 1e-6f};
    const SBandDiff none{0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    SBandData d{};
    d.fBaseBoost = 1.0f;
    for (SBandBehavior& b : d.aBehavior)
        b = {{2.0f, 6.0f}, line, line, flat, none};
    d.nBehaviorNum = behaviors;
    d.Progress = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    d.Time = {1.0f, 0.0f, 0.0f};
    return d;
}

struct Race {
    SBandData playerData = GapProbe(1);
    SBandData rivalData = GapProbe(1);
    CBand player, rival0, rival1;
    CBandDriver driver;

    Race() {
        player.Init(playerData, CBand::KIND_PERSON);
        rival0.Init(rivalData, CBand::KIND_RIVAL);
        rival1.Init(rivalData, CBand::KIND_RIVAL);
        driver.Init(0.0f, 1000000.0f, 4);
        driver.Regist(&player);
        driver.Regist(&rival0);
        driver.Regist(&rival1);
    }
};

TEST(BandDriver, GapsArePositiveWhenAhead) {
    Race r;
    r.rival0.fOdo = 130000.0f;
    r.player.fOdo = 100000.0f;
    r.rival1.fOdo = 90000.0f;
    r.driver.Drive();
    // The player's behaviour 0 reacts to rival car 0, 30 m ahead of it.
    EXPECT_NEAR(r.player.fBoost, 1.03f, 1e-5f);
    EXPECT_NEAR(r.rival0.fBoost, 0.97f, 1e-5f);
    EXPECT_NEAR(r.rival1.fBoost, 1.01f, 1e-5f);
    EXPECT_EQ(r.rival0.nRank, 0);
    EXPECT_EQ(r.player.nRank, 1);
    EXPECT_EQ(r.rival1.nRank, 2);
    EXPECT_EQ(r.driver.pSortedAry[0], &r.rival0);
}

TEST(BandDriver, EachPlayerBehaviourReactsToItsOwnCar) {
    Race r;
    r.playerData = GapProbe(2);
    r.player.Init(r.playerData, CBand::KIND_PERSON);
    // Behaviour 1 sees rival car 1 far ahead and chases hardest: the largest battle wins.
    r.player.fOdo = 100000.0f;
    r.rival0.fOdo = 100000.0f;
    r.rival1.fOdo = 400000.0f;
    r.driver.Drive();
    EXPECT_NEAR(r.player.fBattle, 1.3f, 1e-5f);
}

TEST(BandDriver, EqualOdometersKeepRegistrationOrder) {
    Race r;
    r.player.fOdo = r.rival0.fOdo = r.rival1.fOdo = 5000.0f;
    r.driver.Drive();
    EXPECT_EQ(r.player.nRank, 0);
    EXPECT_EQ(r.rival0.nRank, 1);
    EXPECT_EQ(r.rival1.nRank, 2);
}

TEST(BandDriver, ProgressFollowsTheLeadingPerson) {
    const struct {
        float start, goal, player, rival, progress;
    } cases[] = {
        {0.0f, 1000000.0f, 250000.0f, 900000.0f, 0.25f}, // rivals ahead do not count
        {100000.0f, 1100000.0f, 50000.0f, 0.0f, 0.0f},   // short of the start line
        {0.0f, 1000000.0f, 1200000.0f, 0.0f, 1.0f},      // past the goal
        {0.0f, 1e11f, 500000.0f, 0.0f, 5e-6f},           // no goal line
    };
    for (const auto& c : cases) {
        Race r;
        r.driver.Init(c.start, c.goal, 4);
        r.driver.Regist(&r.player);
        r.driver.Regist(&r.rival0);
        r.player.fOdo = c.player;
        r.rival0.fOdo = c.rival;
        r.driver.SetSorted();
        EXPECT_NEAR(r.driver.GetProgress(), c.progress, 1e-6f) << c.player;
    }
    // Without any person's car the leading rival sets the progress.
    SBandData d = GapProbe(0);
    CBand a, b;
    a.Init(d, CBand::KIND_RIVAL);
    b.Init(d, CBand::KIND_RIVAL);
    a.fOdo = 100.0f;
    b.fOdo = 600.0f;
    CBandDriver driver;
    driver.Init(0.0f, 1000.0f, 4);
    driver.Regist(&a);
    driver.Regist(&b);
    driver.SetSorted();
    EXPECT_FLOAT_EQ(driver.GetProgress(), 0.6f);
}

TEST(BandDriver, PlayerAloneStillGetsProgressTimeAndBase) {
    SBandData d = GapProbe(0);
    d.fBaseBoost = 1.2f;
    d.Progress.fShiftGoal = -0.1f;
    CBand player;
    player.Init(d, CBand::KIND_PERSON);
    CBandDriver driver;
    driver.Init(0.0f, 1000.0f, 4);
    driver.Regist(&player);
    player.fOdo = 1000.0f;
    driver.Drive();
    EXPECT_NEAR(player.fBoost, 0.9f * 1.2f, 1e-6f);
    EXPECT_FLOAT_EQ(player.fTime, 0.016666668f);
}

TEST(BandDriver, CapacityIsKeptAndEndFreesTheArrays) {
    SBandData d = GapProbe(0);
    CBand bands[6];
    for (CBand& b : bands)
        b.Init(d, CBand::KIND_RIVAL);
    CBandDriver driver;
    driver.Drive(); // nothing registered: nothing happens
    driver.Init(0.0f, 1000.0f, 2);
    EXPECT_TRUE(driver.Regist(&bands[0]));
    EXPECT_TRUE(driver.Regist(&bands[1]));
    EXPECT_FALSE(driver.Regist(&bands[2]));
    EXPECT_EQ(driver.nBandNum, 2);
    // A second race with more cars gets arrays that hold them.
    driver.Init(0.0f, 1000.0f, 4);
    EXPECT_EQ(driver.nBandNum, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(driver.Regist(&bands[i]));
    bands[3].fOdo = 10.0f;
    driver.Drive();
    EXPECT_EQ(bands[3].nRank, 0);
    driver.End();
    EXPECT_EQ(driver.pBandAry, nullptr);
    EXPECT_EQ(driver.pSortedAry, nullptr);
    EXPECT_FALSE(driver.Regist(&bands[0]));
}

} // namespace
