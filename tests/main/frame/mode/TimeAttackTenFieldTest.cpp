// The time-attack and Ten values that come from the race configuration and
// from the play's workspace (through the application object).
#include "main/car/TimeAttackTenData.h"
#include "main/workspace/clWorkSpace.h"
#include "tests/main/frame/FrameFixture.h"

#include <gtest/gtest.h>

namespace {

// Start position and length of the time-attack courses' race fields: the start
// ramps' distances and the fixed course lengths.
struct TaCase {
    int course;
    float start;
    float dist;
};
const TaCase kTaCases[] = {
    {0, 8900000.0f, 13771708.0f}, // C1 inner loop from Shibakouen
    {8, 5000.0f, 18659480.0f},    // Osaka from Tonbori
    {9, 380000.0f, 8450000.0f},   // Hakone outward
    {10, 390000.0f, 8300000.0f},  // Hakone homeward
};

TEST(TimeAttackField, GoalStartAndDistance) {
    for (const TaCase& c : kTaCases) {
        const clEffTaCourseType course(c.course);
        EXPECT_FLOAT_EQ(c.start, course.getStartAz()) << c.course;
        EXPECT_FLOAT_EQ(c.start + c.dist, course.getGoalOdo()) << c.course;
        EXPECT_FLOAT_EQ(c.dist, course.getTaDist()) << c.course;
    }
}

// Ten start by course and level; the 31-round mode starts where level index 10 does.
struct TenCase {
    int course;
    int level;
    bool is31;
    EAreaId area;
    float start;
};
const TenCase kTenCases[] = {
    {7, 0, false, EAreaId_HkBackToFor, 380000.0f}, // Hakone levels alternate direction
    {7, 1, false, EAreaId_HkForToBack, 390000.0f},
    {7, 1, true, EAreaId_HkBackToFor, 380000.0f},
    {6, 3, false, EAreaId_OsTonbori, 5000.0f},
    {0, 4, false, EAreaId_TkC1_In, 8900000.0f}, // C1 inner from Shibakouen
    {0, 4, true, EAreaId_TkC1_In, 1535000.0f},  // 31 rounds: from Kandabashi
};

TEST(TenField, StartAreaAndPosition) {
    for (const TenCase& c : kTenCases) {
        const clEffTenCourseType course(c.course);
        EXPECT_EQ(c.area, course.getStartAreaId(c.level, c.is31)) << c.course << "/" << c.level;
        EXPECT_FLOAT_EQ(c.start, course.getStartAz(c.level, c.is31)) << c.course << "/" << c.level;
    }
}

class TenWorkTest : public FrameTest {
protected:
    clWorkSpace& work() { return *app().getWorkSpace(); }
};

TEST_F(TenWorkTest, Round31MusicFollowsTheCardsChoice) {
    struct {
        int choice;
        int round;
        int bgm;
    } const cases[] = {{0, 8, 38}, {1, 8, 14}, {2, 8, 26}, {2, 30, 27}, {0, 1, -1}, {1, 31, -1}, {2, -1, -1}};
    for (const auto& c : cases) {
        work().getPlayerWork().getCard().disc_ = c.choice;
        EXPECT_EQ(c.bgm, getTenRoundBgm31(c.round)) << c.choice << "/" << c.round;
    }
    work().getPlayerWork().getCard().disc_ = 1;
    for (int i = 0; i < 8; ++i) {
        const int bgm = getTenRoundBgm31(0);
        EXPECT_TRUE(bgm == 17 || bgm == 8) << bgm;
    }
}

TEST_F(TenWorkTest, ResultByEndAndRoundReached) {
    struct {
        bool is31;
        bool retire;
        bool timeUp;
        int round;
        int result;
        int expected;
    } const cases[] = {
        // a run that ended normally: the workspace's result plus 2
        {false, false, false, 9, 1, 3},
        {true, false, false, 30, 0, 2},
        // retire or time-up in the 10-round mode
        {false, true, false, 6, 1, 0},
        {false, true, false, 7, 1, 1},
        {false, false, true, 8, 1, 1},
        {false, true, false, 9, 1, 2},
        {false, true, false, 10, 1, 0},
        // and in the 31-round mode
        {true, true, false, 24, 0, 0},
        {true, false, true, 25, 0, 1},
        {true, true, false, 29, 0, 1},
        {true, true, false, 30, 0, 2},
        {true, true, true, 31, 0, 0},
    };
    for (const auto& c : cases) {
        work().setTen31Mode(c.is31);
        work().setRetire(c.retire);
        work().setTimeUp(c.timeUp);
        work().tenFight().nSection = c.round;
        work().playResult().nTenFightResult = c.result;
        EXPECT_EQ(c.expected, getTenResult())
            << c.is31 << " " << c.retire << " " << c.timeUp << " " << c.round;
    }
}

} // namespace
