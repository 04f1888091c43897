// The choices of the play screens frame by frame: the spin box's countdown and
// its inputs, the continue question's ticks, coins and grace frames, and the
// tuning split's moves and gauges.
#include "main/screens/play/PlayChoices.h"

#include <gtest/gtest.h>

namespace {

stMenuSwitches press(bool back, bool on, bool decide) {
    stMenuSwitches sw;
    sw.back = back;
    sw.on = on;
    sw.decide = decide;
    return sw;
}

TEST(SpinChoice, TimesOutOnTheFrameItsLimitRunsOut) {
    struct {
        float limit;
        int frame;
    } const cases[] = {{15.0f, 901}, {10.0f, 600}};
    for (const auto& c : cases) {
        clSpinChoice choice(4, 2, c.limit, true);
        int frames = 0;
        while (!choice.step(stMenuSwitches()))
            ++frames;
        EXPECT_EQ(frames + 1, c.frame) << c.limit;
        EXPECT_EQ(choice.index(), 2);
        EXPECT_FLOAT_EQ(choice.remaining(), 0.0f);
    }
    clSpinChoice noTimeOut(3, 0, 1.0f, false);
    for (int i = 0; i < 200; ++i)
        EXPECT_FALSE(noTimeOut.step(stMenuSwitches()));
}

TEST(SpinChoice, CursorStopsAtTheEndsAndComesBeforeTheButton) {
    clSpinChoice choice(3, 0, 15.0f, true);
    EXPECT_FALSE(choice.step(press(true, false, false)));
    EXPECT_EQ(choice.index(), 0);
    for (int i = 0; i < 5; ++i)
        choice.step(press(false, true, false));
    EXPECT_EQ(choice.index(), 2);
    // A press with a cursor move only moves the cursor.
    EXPECT_FALSE(choice.step(press(true, false, true)));
    EXPECT_EQ(choice.index(), 1);
    EXPECT_TRUE(choice.step(press(false, false, true)));
    EXPECT_EQ(choice.index(), 1);
    EXPECT_EQ(choice.frames(), 8);
}

struct stRun {
    int ticks = 0;
    int frames = 0;
    int item = -1;
};

// Runs a continue question; `at` gives each frame's input.
template <class F> stRun runContinue(clContinueChoice& choice, F at, int cap = 2000) {
    stRun r;
    for (int f = 0; f < cap; ++f) {
        ++r.frames;
        if (choice.step(at(f)))
            break;
    }
    r.ticks = choice.ticks();
    r.item = choice.decided() ? choice.item() : -1;
    return r;
}

TEST(ContinueChoice, WithoutInputItTicksElevenTimesAndEndsOnNo) {
    clContinueChoice choice(10.0f, true, 0, 0);
    const stRun r = runContinue(choice, [](int) { return clContinueChoice::stFrame(); });
    EXPECT_EQ(r.ticks, 11);
    EXPECT_EQ(r.item, clContinueChoice::kNo);
    // Ten seconds of frames, then 31 grace frames.
    EXPECT_NEAR(r.frames, 600 + 31, 1);
}

TEST(ContinueChoice, FreePlayTakesYesAtOnce) {
    clContinueChoice choice(10.0f, true, 0, 0);
    const stRun r = runContinue(choice, [](int f) {
        clContinueChoice::stFrame in;
        in.sw.decide = f == 20;
        return in;
    });
    EXPECT_EQ(r.item, clContinueChoice::kYes);
    EXPECT_EQ(r.frames, 21);
    EXPECT_FALSE(choice.coinMessage());
}

TEST(ContinueChoice, MissingCreditsAskForCoinsAndTheirArrivalDecidesYes) {
    clContinueChoice choice(10.0f, true, 2, 0);
    clContinueChoice::stFrame in;
    in.missing = 2;
    for (int f = 0; f < 120; ++f)
        ASSERT_FALSE(choice.step(in));
    in.sw.decide = true;
    ASSERT_FALSE(choice.step(in));
    EXPECT_TRUE(choice.coinMessageOpened());
    EXPECT_EQ(choice.coinMessageCount(), 2);
    EXPECT_NEAR(choice.remaining(), 10.0f - 1.0f / 60.0f, 1e-4);
    in.sw.decide = false;
    for (int f = 0; f < 120; ++f)
        ASSERT_FALSE(choice.step(in));
    // One credit in: the count and the countdown start again.
    in.missing = 1;
    in.coinIn = 1;
    ASSERT_FALSE(choice.step(in));
    EXPECT_EQ(choice.coinMessageCount(), 1);
    EXPECT_NEAR(choice.remaining(), 10.0f - 1.0f / 60.0f, 1e-4);
    // The second decides yes without a press.
    in.missing = 0;
    in.coinIn = 2;
    EXPECT_TRUE(choice.step(in));
    EXPECT_EQ(choice.item(), clContinueChoice::kYes);
}

TEST(ContinueChoice, ACoinWhileOnNoRestartsTheCountdownOnly) {
    clContinueChoice choice(10.0f, true, 0, 0);
    clContinueChoice::stFrame in;
    in.sw.on = true;
    choice.step(in);
    in.sw.on = false;
    for (int f = 0; f < 300; ++f)
        ASSERT_FALSE(choice.step(in));
    in.coinIn = 1;
    EXPECT_FALSE(choice.step(in));
    EXPECT_NEAR(choice.remaining(), 10.0f - 1.0f / 60.0f, 1e-4);
    EXPECT_EQ(choice.item(), clContinueChoice::kNo);
}

TEST(TuneSplit, MovesKeepTheSumAndNeitherSideBelowTen) {
    clTuneSplit full(23, 10);
    EXPECT_EQ(full.count(), 23);
    EXPECT_EQ(full.shift(), 30);
    EXPECT_FALSE(full.toPower()); // handling is at 10
    int moves = 0;
    while (full.toHandling()) {
        full.settle();
        ++moves;
    }
    EXPECT_EQ(moves, 13);
    EXPECT_EQ(full.power(), 10);
    EXPECT_EQ(full.handling(), 23);

    clTuneSplit small(11, 10);
    EXPECT_EQ(small.count(), 20);
    EXPECT_EQ(small.shift(), 0);
    ASSERT_TRUE(small.toHandling());
    EXPECT_EQ(small.powerRow()[10], 2);
    EXPECT_EQ(small.handlingRow()[10], 3);
    small.settle();
    EXPECT_EQ(small.powerRow()[10], 0);
    EXPECT_EQ(small.handlingRow()[10], 1);
    EXPECT_FALSE(small.toHandling());
    EXPECT_EQ(small.power(), 10);
    EXPECT_EQ(small.handling(), 11);
}

TEST(TuneSplit, KindFollowsTheDifference) {
    clTuneSplit even(16, 16);
    EXPECT_EQ(even.kind(), 2);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(even.toHandling());
        even.settle();
    }
    EXPECT_EQ(even.power(), 12);
    EXPECT_EQ(even.handling(), 20);
    EXPECT_EQ(even.kind(), 4);
    const struct {
        int d, kind;
    } bands[] = {{-9, 0}, {-8, 0}, {-7, 1}, {-3, 1}, {-2, 2}, {2, 2}, {3, 3}, {7, 3}, {8, 4}};
    for (const auto& b : bands)
        EXPECT_EQ(clTuneSplit::kindOf(12, 12 + b.d), b.kind) << b.d;
}

} // namespace
