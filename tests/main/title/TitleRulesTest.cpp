#include "main/title/TitleRules.h"
#include "main/title/WixTitle.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace {

using namespace WixTitle;
using Ids = std::array<int, 3>;

// Play data of a race that earns nothing by itself: no dated or distance title,
// no course-word time, opponents in other colours.
_TitleData_ quiet(int mode) {
    _TitleData_ d;
    d.gameMode = mode;
    d.year = 2007;
    d.month = 6;
    d.day = 10;
    d.hour = 20;
    d.taMilliseconds = 123;
    d.titleColor = 1;
    for (int i = 0; i < 3; ++i)
        d.opponentColor[i] = 2 + i;
    for (auto& level : d.tenResult)
        for (auto& r : level)
            r = -1;
    for (auto& level : d.tenResultBefore)
        for (auto& r : level)
            r = -1;
    return d;
}

Ids judge(_TitleData_ d) {
    _TITLEDATALIST_ out;
    EXPECT_TRUE(GetTitleList(d, out));
    return {out.id[0], out.id[1], out.id[2]};
}

void clearStages(_TitleData_& d, int from, int to) {
    for (int s = from; s <= to; ++s)
        d.storyCleared[s] = 1;
}

struct Case {
    const char* what;
    int mode;
    std::function<void(_TitleData_&)> set;
    Ids expected;
};

// The worked values of the judgement, mode by mode; the list comes out by kind.
TEST(TitleJudgement, WorkedValues) {
    const Case cases[] = {
        // story
        {"story race earning nothing", 4, [](_TitleData_&) {}, {0, 0, 0}},
        {"retired story race",
         4,
         [](_TitleData_& d) {
             d.runningLog.retired = 1;
             d.runningLog.timeUp = 1;
             d.tunePower = 10;
         },
         {0, 0, 0}},
        {"stage 69 won on a first run: row 12 names the word car block of its car",
         4,
         [](_TitleData_& d) {
             d.storyStage = 69;
             d.storyCleared[69] = 1;
             d.won = 1;
             d.carType = 5;
         },
         {7967 + 5, 0, 0}},
        {"stage 69 lost on a first run",
         4,
         [](_TitleData_& d) {
             d.storyStage = 69;
             d.storyCleared[69] = 1;
         },
         {0, 0, 0}},
        {"second run won at stage 10",
         4,
         [](_TitleData_& d) {
             d.storyLoop = 1;
             d.storyStage = 10;
             d.won = 1;
         },
         {27, 0, 0}},
        {"second run lost at stage 10",
         4,
         [](_TitleData_& d) {
             d.storyLoop = 1;
             d.storyStage = 10;
         },
         {109, 0, 0}},
        {"third run won at stage 10",
         4,
         [](_TitleData_& d) {
             d.storyLoop = 2;
             d.storyStage = 10;
             d.won = 1;
         },
         {191, 0, 0}},
        {"whole story cleared on the second run: car title, no pass title",
         4,
         [](_TitleData_& d) {
             clearStages(d, 0, 79);
             d.storyLoop = 1;
             d.storyStage = 79;
             d.won = 1;
             d.carType = 33;
             d.titleColor = 5;
         },
         {608, 96 /* resolves below */, 0}},
        {"tuning 10/10 with nothing cleared",
         4,
         [](_TitleData_& d) {
             d.tunePower = 10;
             d.tuneHandling = 10;
         },
         {623, 0, 0}},
        {"tuning 10/0 at any progress",
         4,
         [](_TitleData_& d) {
             clearStages(d, 0, 40);
             d.tunePower = 10;
         },
         {615, 0, 0}},
        {"summer: car type 26 at the end of August",
         4,
         [](_TitleData_& d) {
             d.storyCleared[4] = 1;
             d.storyStage = 2;
             d.won = 1;
             d.month = 8;
             d.day = 28;
             d.carType = 26;
             d.storyCleared[0] = 1;
         },
         {4, 649, 645}},
        // versus
        {"lost race against three cars of the same type",
         5,
         [](_TitleData_& d) {
             d.opponentCount = 3;
             d.carType = 5;
             for (int& c : d.opponentCarType)
                 c = 5;
             for (int& c : d.opponentColor)
                 c = 1;
         },
         {0, 0, 0}},
        {"cars 1, 1, 2, 3",
         5,
         [](_TitleData_& d) {
             d.won = 1;
             d.opponentCount = 3;
             d.carType = 1;
             d.opponentCarType[0] = 1;
             d.opponentCarType[1] = 2;
             d.opponentCarType[2] = 3;
         },
         {1023, 0, 0}},
        {"cars 1, 2, 3, 26",
         5,
         [](_TitleData_& d) {
             d.won = 1;
             d.opponentCount = 3;
             d.carType = 1;
             d.opponentCarType[0] = 2;
             d.opponentCarType[1] = 3;
             d.opponentCarType[2] = 26;
         },
         {1024, 0, 0}},
        {"cars 13, 9, 10, 14",
         5,
         [](_TitleData_& d) {
             d.won = 1;
             d.opponentCount = 3;
             d.carType = 13;
             d.opponentCarType[0] = 9;
             d.opponentCarType[1] = 10;
             d.opponentCarType[2] = 14;
         },
         {1032, 0, 0}},
        {"cars 13, 13, 9, 10",
         5,
         [](_TitleData_& d) {
             d.won = 1;
             d.opponentCount = 3;
             d.carType = 13;
             d.opponentCarType[0] = 13;
             d.opponentCarType[1] = 9;
             d.opponentCarType[2] = 10;
         },
         {0, 0, 0}},
        {"all four in one colour",
         5,
         [](_TitleData_& d) {
             d.won = 1;
             d.opponentCount = 2;
             d.titleColor = 11;
             d.opponentColor[0] = d.opponentColor[1] = 11;
         },
         {1052, 0, 0}},
        {"100 wins after 99",
         5,
         [](_TitleData_& d) {
             d.versusWins = 100;
             d.winsGained = 1;
         },
         {1102, 0, 0}},
        {"100 wins after 99, positive style",
         5,
         [](_TitleData_& d) {
             d.versusWins = 100;
             d.winsGained = 1;
             d.style1 = 0.5f;
         },
         {1203, 0, 0}},
        {"65535 wins after 65534",
         5,
         [](_TitleData_& d) {
             d.versusWins = 65535;
             d.winsGained = 1;
         },
         {1197, 0, 0}},
        {"first win",
         5,
         [](_TitleData_& d) {
             d.versusWins = 1;
             d.winsGained = 1;
         },
         {1003, 0, 0}},
        {"one make for all: car type 26",
         5,
         [](_TitleData_& d) {
             d.won = 1;
             d.opponentCount = 3;
             d.carType = 26;
             for (int& c : d.opponentCarType)
                 c = 26;
         },
         {1087, 1027, 0}},
        // Ten mode
        {"lost Ten race",
         7,
         [](_TitleData_& d) {
             d.tenCourse = 2;
             for (auto& level : d.tenResult)
                 level[2] = 3;
         },
         {0, 0, 0}},
        {"course 2 to grade 3 from one level at grade 1",
         7,
         [](_TitleData_& d) {
             d.won = 1;
             d.tenCourse = 2;
             for (int l = 0; l < 10; ++l) {
                 d.tenResult[l][2] = 3;
                 d.tenResultBefore[l][2] = 3;
             }
             d.tenResultBefore[4][2] = 1;
         },
         {940, 0, 0}},
        {"course 4 at grade 1 before and after",
         7,
         [](_TitleData_& d) {
             d.won = 1;
             d.tenCourse = 4;
             for (int l = 0; l < 10; ++l)
                 d.tenResult[l][4] = d.tenResultBefore[l][4] = 1;
         },
         {0, 0, 0}},
        {"last missing level of the last course",
         7,
         [](_TitleData_& d) {
             d.won = 1;
             d.tenCourse = 7;
             for (int l = 0; l < 10; ++l)
                 for (int c = 0; c < 8; ++c)
                     d.tenResult[l][c] = d.tenResultBefore[l][c] = 1;
             d.tenResultBefore[9][7] = 0;
         },
         {928, 927, 0}},
        // target mode
        {"card count from 45 to 46",
         8,
         [](_TitleData_& d) {
             d.cardPointsBefore = 45;
             d.cardPoints = 46;
         },
         {966, 0, 0}},
        {"card count to 47",
         8,
         [](_TitleData_& d) {
             d.cardPointsBefore = 46;
             d.cardPoints = 47;
         },
         {0, 0, 0}},
        {"card count staying at 5",
         8,
         [](_TitleData_& d) {
             d.cardPointsBefore = 5;
             d.cardPoints = 5;
         },
         {0, 0, 0}},
        {"won by exactly 2",
         8,
         [](_TitleData_& d) {
             d.won = 1;
             d.targetAdvantage = 2.0f;
         },
         {992, 0, 0}},
        {"won by 2.001",
         8,
         [](_TitleData_& d) {
             d.won = 1;
             d.targetAdvantage = 2.001f;
         },
         {0, 0, 0}},
        {"crown challenge lost",
         8,
         [](_TitleData_& d) {
             d.challengeCrown = 1;
             d.targetArea = 2;
             d.crown[2] = 1;
         },
         {0, 0, 0}},
        {"crown challenge won in area 2",
         8,
         [](_TitleData_& d) {
             d.won = 1;
             d.targetAdvantage = -1;
             d.challengeCrown = 1;
             d.targetArea = 2;
             d.crown[2] = 1;
         },
         {997, 0, 0}},
        {"same target 7 times", 8, [](_TitleData_& d) { d.targetIdSameCount = 7; }, {0, 0, 0}},
        // time attack
        {"1:23.000 on course 4",
         6,
         [](_TitleData_& d) {
             d.taCourse = 4;
             d.taMilliseconds = 0;
         },
         {8395, 0, 0}},
        {"1:23.111 on course 4",
         6,
         [](_TitleData_& d) {
             d.taCourse = 4;
             d.taMilliseconds = 111;
         },
         {8396, 0, 0}},
        {"first run on course 9, all awake, by day",
         6,
         [](_TitleData_& d) {
             d.taCourse = 9;
             d.taFirstRun[9] = 1;
             d.taOrvisAllAwake = 1;
             d.dayTimeFirst = 1;
             d.carType = 12;
         },
         {6926, 701, 0}},
        {"given up 5880 into area 58 by day",
         6,
         [](_TitleData_& d) {
             d.taRetired = 1;
             d.dayTimeFirst = 1;
             d.runningLog.lastArea = 58;
             d.runningLog.logDistance = 5880;
         },
         {766, 0, 0}},
        {"given up 5880 into area 58 by night",
         6,
         [](_TitleData_& d) {
             d.taRetired = 1;
             d.runningLog.lastArea = 58;
             d.runningLog.logDistance = 5880;
         },
         {767, 0, 0}},
        {"works zone in a car of type 14",
         6,
         [](_TitleData_& d) {
             d.taRetired = 1;
             d.carType = 14;
             d.runningLog.lastArea = 10;
             d.runningLog.logDistance = 2100;
         },
         {0, 0, 0}},
        {"works zone in a car of type 15",
         6,
         [](_TitleData_& d) {
             d.taRetired = 1;
             d.carType = 15;
             d.runningLog.lastArea = 10;
             d.runningLog.logDistance = 2100;
         },
         {868, 0, 0}},
        {"24 December in a car of type 23",
         6,
         [](_TitleData_& d) {
             d.month = 12;
             d.day = 24;
             d.carType = 23;
         },
         {674, 0, 0}},
        {"retired in the log: only the morning title of the mountain",
         6,
         [](_TitleData_& d) {
             d.runningLog.retired = 1;
             d.hour = 8;
             d.taRankTop[9] = 1;
             d.taCourse = 9;
             d.taFirstRun[9] = 1;
             d.taManyRounds = 1;
         },
         {759, 0, 0}},
        // dated and distance titles
        {"5 March of an odd year, second loop",
         4,
         [](_TitleData_& d) {
             d.month = 3;
             d.day = 5;
             d.playLoopCount = 2;
         },
         {1373, 0, 0}},
        {"5 March of an even year, second loop",
         4,
         [](_TitleData_& d) {
             d.year = 2008;
             d.month = 3;
             d.day = 5;
             d.playLoopCount = 2;
         },
         {2550, 0, 0}},
        {"seventh loop counts as the fourth",
         4,
         [](_TitleData_& d) {
             d.month = 1;
             d.day = 1;
             d.playLoopCount = 7;
         },
         {2089, 0, 0}},
        {"first loop: no dated title", 4, [](_TitleData_& d) { d.playLoopCount = 1; }, {0, 0, 0}},
        {"odometer through 42 km, retired",
         4,
         [](_TitleData_& d) {
             d.runningLog.retired = 1;
             d.playLoopCount = 2;
             d.odoCount = 42.1f;
             d.raceDistance = 200.0f;
         },
         {3666, 0, 0}},
        {"a race that starts at 42 km",
         4,
         [](_TitleData_& d) {
             d.odoCount = 43.0f;
             d.raceDistance = 1000.0f;
         },
         {0, 0, 0}},
        {"two milestones at once",
         4,
         [](_TitleData_& d) {
             d.odoCount = 2500.0f;
             d.raceDistance = 2460000.0f;
         },
         {3667, 3666, 0}},
    };
    for (const Case& c : cases) {
        _TitleData_ d = quiet(c.mode);
        c.set(d);
        Ids expected = c.expected;
        if (expected[1] == 96) // a composite row: its block row for the car
            expected[1] = 8045 + 33;
        EXPECT_EQ(expected, judge(d)) << c.what;
    }
}

TEST(TitleJudgement, ModesWithoutJudgementAndTheRunningLog) {
    _TitleData_ d = quiet(3);
    d.playLoopCount = 2;
    _TITLEDATALIST_ out;
    out.id[0] = 77;
    EXPECT_FALSE(GetTitleList(d, out));
    EXPECT_EQ((Ids{0, 0, 0}), (Ids{out.id[0], out.id[1], out.id[2]})); // the dated titles never ran

    // A running log from the simulation replaces the caller's.
    SetPlayLogSource([](_TitleRunningLog_* log) {
        log->timeUp = 1;
        return true;
    });
    _TitleData_ s = quiet(4);
    s.runningLog.heavyHit = 1;
    EXPECT_EQ((Ids{618, 0, 0}), judge(s));
    SetPlayLogSource([](_TitleRunningLog_*) { return false; });
    EXPECT_EQ((Ids{628, 0, 0}), judge(s));
    SetPlayLogSource(nullptr);
}

TEST(TitleList, InsertionByKind) {
    stTitleList list;
    const _TitleData_ d = quiet(4);
    AddTitle(list.entry, 3666, d); // kind 4
    AddTitle(list.entry, 606, d);  // kind 1
    AddTitle(list.entry, 607, d);  // kind 1
    AddTitle(list.entry, 614, d);  // kind 3
    AddTitle(list.entry, 606, d);  // again: kept once
    EXPECT_EQ(606, list.entry[0].id);
    EXPECT_EQ(607, list.entry[1].id);
    EXPECT_EQ(614, list.entry[2].id);
    EXPECT_EQ(3666, list.entry[3].id);
    EXPECT_EQ(255, list.entry[4].kind);

    stTitleList full;
    for (int i = 0; i < 11; ++i)
        AddTitle(full.entry, 1305 + i, d); // kind 5
    EXPECT_EQ(1314, full.entry[9].id);
    EXPECT_EQ(1315, full.entry[10].id); // the eleventh only reaches the overflow slot
    AddTitle(full.entry, 606, d);
    EXPECT_EQ(606, full.entry[0].id);
    EXPECT_EQ(1313, full.entry[9].id);
    EXPECT_EQ(1314, full.entry[10].id);

    _TitleData_ c = quiet(6);
    c.carType = 39;
    c.titleColor = 2;
    stTitleList family;
    AddTitle(family.entry, 7, c);
    EXPECT_EQ(7535, family.entry[0].id);
    EXPECT_EQ(2, family.entry[0].kind);
    for (int course : {9, 10, 11}) {
        c.taCourse = course;
        stTitleList words;
        AddTitle(words.entry, 742, c);
        EXPECT_EQ(course == 11 ? 8323 : 8437, words.entry[0].id);
    }
    c.taCourse = 13; // no course group: nothing
    stTitleList none;
    AddTitle(none.entry, 742, c);
    EXPECT_EQ(0, none.entry[0].id);
    c.titleColor = 40; // a colour outside the families names no row
    AddTitle(none.entry, 7, c);
    EXPECT_EQ(0, none.entry[0].id);
}

TEST(TitleCheckers, SetTests) {
    std::int32_t s123[] = {1, 2, 3}, s12326[] = {1, 2, 3, 26}, s13[] = {13, 9, 10, 11, 14};
    struct SetCase {
        int test;
        std::int32_t own;
        std::array<std::int32_t, 3> others;
        std::int32_t* set;
        int size;
        bool result;
    };
    const SetCase cases[] = {{3, 1, {1, 2, 3}, s123, 3, true},    {3, 1, {1, 1, 2}, s123, 3, false},
                             {4, 26, {1, 2, 3}, s12326, 4, true}, {4, 26, {1, 2, 2}, s12326, 4, false},
                             {5, 13, {9, 10, 14}, s13, 5, true},  {5, 13, {9, 9, 14}, s13, 5, false},
                             {3, 1, {1, 2, 4}, s123, 3, false},   {5, 1, {2, 3, 99}, s123, 3, false},
                             {3, 1, {1, 2, 3}, s123, 0, false}};
    for (const SetCase& c : cases) {
        std::array<std::int32_t, 3> others = c.others;
        const bool got = c.test == 3   ? CarCheck3(c.own, others.data(), 3, c.size, c.set)
                         : c.test == 4 ? CarCheck4(c.own, others.data(), 3, c.size, c.set)
                                       : CarCheck5(c.own, others.data(), 3, c.size, c.set);
        EXPECT_EQ(c.result, got) << c.test << " " << c.own;
    }
    std::int32_t cars[] = {5};
    EXPECT_TRUE(CarALLChecker(cars, 0, 7));
    EXPECT_FALSE(CarChecker(cars, 0, 5));
    EXPECT_TRUE(CarChecker(cars, 1, 5));
    int colours[] = {3};
    EXPECT_FALSE(ColorChecker(colours, 0, 3, 4));
    EXPECT_TRUE(ColorChecker(colours, 0, 3, 3));
    EXPECT_FALSE(SpecialTitleCheck(606));
}

TEST(TitleService, TextsPresentsAndPreviousEdition) {
    std::wstring text = L"kept";
    EXPECT_FALSE(GetTitleString(8520, text));
    EXPECT_FALSE(GetTitleString(-1, text));
    EXPECT_EQ(L"kept", text);
    EXPECT_TRUE(GetTitleString(1, text));
    EXPECT_EQ(L"Kessunの新人", text);
    EXPECT_EQ(8451, ChengeTitle_Present(0));
    EXPECT_EQ(8517, ChengeTitle_Present(66));
    EXPECT_EQ(8452, ChengeTitle_Present(67));
    EXPECT_EQ(8452, ChengeTitle_Present(255));
    EXPECT_EQ(-1, ChengeTitle_Vexa2toVexa3(3677));
    EXPECT_EQ(7356, ChengeTitle_Vexa2toVexa3(3678));
    EXPECT_EQ(10356, ChengeTitle_Vexa2toVexa3(6678));
    EXPECT_FALSE(GetTitleString(10356, text));
    EXPECT_EQ(-1, ChengeTitle_Vexa2toVexa3(6679));

    _TitleData_ d;
    d.hasVexa2NoLose = 1;
    d.playerClass = 60;
    d.carType = 33;
    d.titleColor = 5;
    _TITLEDATALIST_ out;
    EXPECT_TRUE(GetVexa2TitleList(d, out));
    EXPECT_EQ((Ids{608, 3676, 0}), (Ids{out.id[0], out.id[1], out.id[2]}));
    d.playerClass = 59;
    EXPECT_TRUE(GetVexa2TitleList(d, out));
    EXPECT_EQ((Ids{0, 0, 0}), (Ids{out.id[0], out.id[1], out.id[2]}));
}

} // namespace
