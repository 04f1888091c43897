// The rules of each game mode, the dated titles and the distance titles.
#include <initializer_list>

#include "main/title/TitleRules.h"

namespace WixTitle {
namespace {

bool cleared(const _TitleData_& d, int stage) {
    return d.storyCleared[stage] != 0;
}

bool allCleared(const _TitleData_& d, int from, int to) {
    for (int s = from; s <= to; ++s)
        if (!cleared(d, s))
            return false;
    return true;
}

bool noneCleared(const _TitleData_& d, int from, int to) {
    for (int s = from; s <= to; ++s)
        if (cleared(d, s))
            return false;
    return true;
}

bool in(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

bool oneOf(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (x == v)
            return true;
    return false;
}

// The car title of a completed story (and of the previous edition's carry-over).
int storyCarTitle(const _TitleData_& d) {
    switch (d.carType) {
    case 32:
        return d.specialModel == 1 ? 613 : 606;
    case 33:
        return d.titleColor == 5 ? 608 : 607;
    case 34:
        return 609;
    case 38:
        return 612;
    case 39:
        return 610;
    case 40:
        return 611;
    default:
        return 606;
    }
}

struct stSummerRow {
    int month, firstDay, lastDay;
    std::initializer_list<int> cars;
    int id;
};

void summerTitles(_STITLE_DATA_* list, const _TitleData_& d) {
    static const stSummerRow rows[] = {
        {7, 21, 27, {1, 2, 3}, 634},
        {7, 28, 31, {4, 5, 6, 7}, 635},
        {7, 28, 31, {8}, 636},
        {8, 1, 3, {4, 5, 6, 7}, 635},
        {8, 1, 3, {8}, 636},
        {8, 4, 10, {9, 10, 11, 13, 14}, 637},
        {8, 4, 10, {12}, 638},
        {8, 11, 17, {18, 19, 20}, 639},
        {8, 11, 17, {15, 16, 17}, 640},
        {8, 11, 17, {21}, 641},
        {8, 11, 17, {22}, 642},
        {8, 18, 24, {38}, 644},
        {8, 18, 24, {23, 24, 25, 26, 27}, 643},
        {8, 25, 31, {39}, 647},
        {8, 25, 31, {30}, 646},
        {8, 25, 31, {40}, 648},
        {8, 25, 31, {23, 24, 25, 26, 27}, 649},
        {8, 25, 31, {26, 28, 29}, 645},
    };
    for (const stSummerRow& r : rows)
        if (d.month == r.month && in(d.day, r.firstDay, r.lastDay) && oneOf(d.carType, r.cars))
            AddTitle(list, r.id, d);
}

// Index of each beat-count threshold; a race that passes T(k) earns title k.
int beatStep(int before, int now) {
    int step = 0;
    int k = 0;
    auto threshold = [&](int t) {
        ++k;
        if (before < t && t <= now)
            step += k;
    };
    for (int t : {10, 20, 50, 100})
        threshold(t);
    for (int t = 200; t <= 1000; t += 100)
        threshold(t);
    for (int t = 1200; t <= 5000; t += 200)
        threshold(t);
    for (int t = 5500; t <= 10000; t += 500)
        threshold(t);
    for (int t = 11000; t <= 65000; t += 1000)
        threshold(t);
    threshold(65535);
    return step;
}

} // namespace

void JudgeStoryTitles(_STITLE_DATA_* list, _TitleData_& d) {
    const _TitleRunningLog_& log = d.runningLog;
    if (log.retired == 1)
        return;
    const bool won = d.won == 1;
    const bool all = allCleared(d, 0, 79);
    const int stage = d.storyStage;
    if (d.storyLoop == 0) {
        if (all)
            AddTitle(list, 13, d);
        if (won) {
            struct {
                int cleared, from, to, id;
            } ends[] = {{69, 69, 69, 12}, {59, 59, 59, 11}, {49, 49, 49, 10},
                        {39, 39, 39, 9},  {29, 29, 29, 8},  {19, 15, 19, 7},
                        {14, 10, 14, 6},  {9, 5, 9, 5},     {4, 0, 4, 4}};
            for (const auto& e : ends)
                if (cleared(d, e.cleared) && in(stage, e.from, e.to))
                    AddTitle(list, e.id, d);
        }
    } else if (d.storyLoop > 0 && in(stage, 0, 79)) {
        const bool odd = d.storyLoop % 2 == 1;
        AddTitle(list, stage + (odd ? (won ? 17 : 99) : (won ? 181 : 263)), d);
    }
    if (all) {
        if (in(d.storyLoop, 2, 254))
            AddTitle(list, 349 + d.storyLoop, d);
        else if (d.storyLoop >= 255)
            AddTitle(list, 603, d);
        else if (d.storyLoop == 0)
            AddTitle(list, 345, d);
        if (d.storyLose == 0 && won) {
            AddTitle(list, storyCarTitle(d), d);
            if (d.normalCar == 1)
                AddTitle(list, 629, d);
            if (d.playerName == kSpecialName1)
                AddTitle(list, 630, d);
            if (d.playerName == kSpecialName2)
                AddTitle(list, 631, d);
        }
    }
    if (stage == 0 && d.storyUpset == 1 && d.storyLoop == 0)
        AddTitle(list, 614, d);
    if (d.tunePower == 10 && d.tuneHandling == 0)
        AddTitle(list, 615, d);
    if (d.tunePower == 0 && d.tuneHandling == 10)
        AddTitle(list, 616, d);
    if (stage == 8 && d.tunePower == 0 && d.tuneHandling == 0 && won)
        AddTitle(list, 617, d);
    if (log.timeUp)
        AddTitle(list, 618, d);
    if (allCleared(d, 0, 3) && allCleared(d, 5, 18) && !cleared(d, 4))
        AddTitle(list, 619, d);
    if (log.hardContact)
        AddTitle(list, 620, d);
    if (log.manyPushes)
        AddTitle(list, 621, d);
    if (d.storyFirstLoss)
        AddTitle(list, 622, d);
    if (noneCleared(d, 0, 79) && d.tunePower == 10 && d.tuneHandling == 10)
        AddTitle(list, 623, d);
    if (cleared(d, 0)) {
        if (noneCleared(d, 1, 14) && in(stage, 15, 18))
            AddTitle(list, 624, d);
        if (allCleared(d, 1, 3) && allCleared(d, 5, 8) && allCleared(d, 10, 13) && allCleared(d, 15, 18) &&
            !cleared(d, 4) && !cleared(d, 9) && !cleared(d, 14) && !cleared(d, 19))
            AddTitle(list, 625, d);
    }
    if (cleared(d, 3) && noneCleared(d, 0, 2) && noneCleared(d, 4, 19))
        AddTitle(list, 626, d);
    if (stage == 3 && !(d.storyAdvantage > -50.0f))
        AddTitle(list, 627, d);
    if (log.heavyHit)
        AddTitle(list, 628, d);
    if (cleared(d, 4) && in(stage, 0, 4) && won && !log.retired && !log.timeUp)
        summerTitles(list, d);
}

void JudgeVersusTitles(_STITLE_DATA_* list, _TitleData_& d) {
    const _TitleRunningLog_& log = d.runningLog;
    const bool won = d.won == 1;
    const int opponents = d.opponentCount < 0 ? 0 : d.opponentCount > 3 ? 3 : d.opponentCount;
    if (won && log.anyContact == 0)
        for (int i = 0; i < 3; ++i)
            if (d.opponentStyle1[i] >= 0.1f)
                AddTitle(list, 1009, d);
    if (d.manyPasses == 1)
        AddTitle(list, 1014, d);
    if (log.manyContacts == 1)
        AddTitle(list, 1015, d);

    if (won && d.opponentCount == 3) {
        enum { atLeast, exactly, noRepeat };
        struct stSetRule {
            int id;
            std::initializer_list<std::int32_t> set;
            int test;
        };
        static const stSetRule rules[] = {
            {1023, {1, 2, 3}, atLeast},
            {1024, {1, 2, 3, 26}, exactly},
            {1025, {23, 27, 24, 25}, exactly},
            {1026, {23, 27, 24}, atLeast},
            {1028, {4, 5, 6, 7}, exactly},
            {1029, {5, 6}, atLeast},
            {1030, {14, 10}, atLeast},
            {1031, {9, 13}, atLeast},
            {1032, {13, 9, 10, 11, 14}, noRepeat},
            {1033, {15, 16, 17}, atLeast},
            {1034, {18, 19, 20, 34}, exactly},
            {1035, {18, 19, 12, 34}, exactly},
            {1036, {21, 22}, atLeast},
            {1037, {28, 29}, atLeast},
        };
        for (const stSetRule& r : rules) {
            std::int32_t set[8];
            int n = 0;
            for (std::int32_t c : r.set)
                set[n++] = c;
            const bool ok = r.test == atLeast   ? CarCheck3(d.carType, d.opponentCarType, 3, n, set)
                            : r.test == exactly ? CarCheck4(d.carType, d.opponentCarType, 3, n, set)
                                                : CarCheck5(d.carType, d.opponentCarType, 3, n, set);
            if (ok)
                AddTitle(list, r.id, d);
            if (r.id == 1037) {
                if (d.carType == 32 && CarALLChecker(d.opponentCarType, 3, 32) && d.specialModel == 1 &&
                    d.opponentSpecialModel[0] == 1 && d.opponentSpecialModel[1] == 1 &&
                    d.opponentSpecialModel[2] == 1)
                    AddTitle(list, 1038, d);
                if (d.carType == 33 && CarALLChecker(d.opponentCarType, 3, 33) &&
                    ColorChecker(d.opponentColor, 3, 5, d.titleColor))
                    AddTitle(list, 1039, d);
            }
        }
        std::int32_t set[] = {17, 16, 15, 20, 28, 29, 31};
        if (CarCheck5(d.carType, d.opponentCarType, 3, 7, set))
            AddTitle(list, 1040, d);
    }

    if (won && in(d.titleColor, 0, 11) &&
        ColorChecker(d.opponentColor, opponents, d.titleColor, d.titleColor))
        AddTitle(list, 1041 + d.titleColor, d);
    if (d.cardMark == 1 && won) {
        bool all = true;
        for (int i = 0; i < opponents; ++i)
            all = all && d.opponentMark[i] == 1;
        if (all)
            AddTitle(list, 1053, d);
    }
    if (d.opponentCount == 3 && won) {
        struct {
            int lo, hi, id;
        } bands[] = {{5000, 9999, 1054},   {10000, 19999, 1055}, {20000, 29999, 1056},
                     {30000, 44999, 1057}, {45000, 65534, 1058}, {65535, 0x7FFFFFFF, 1059}};
        for (const auto& b : bands)
            if (in(d.versusWins, b.lo, b.hi) && in(d.opponentWins[0], b.lo, b.hi) &&
                in(d.opponentWins[1], b.lo, b.hi) && in(d.opponentWins[2], b.lo, b.hi))
                AddTitle(list, b.id, d);
    }
    if (won && d.carType == d.opponentCarType[0] && d.carType == d.opponentCarType[1] &&
        d.carType == d.opponentCarType[2]) {
        static const int kings[41] = {0,    1060, 1061, 1062, 1065, 1063, 1064, 1067, 1066, 1069, 1070,
                                      1072, 1073, 1068, 1071, 1074, 1075, 1076, 1077, 1078, 1080, 1081,
                                      1082, 1084, 1085, 1086, 1087, 1083, 1089, 1090, 1091, 1092, 1094,
                                      1093, 1079, 0,    0,    0,    1088, 1095, 1096};
        if (in(d.carType, 0, 40) && kings[d.carType] != 0) {
            AddTitle(list, kings[d.carType], d);
            if (d.carType == 26)
                AddTitle(list, 1027, d);
        }
    }
    if (d.reachedTiger)
        AddTitle(list, 1017, d);
    if (d.reachedHorse)
        AddTitle(list, 1018, d);
    if (d.reachedDragon)
        AddTitle(list, 1019, d);
    if (d.reachedPhoenix)
        AddTitle(list, 1020, d);
    const int now = d.versusWins;
    const int before = d.versusWins - d.winsGained;
    if (before < 1 && now > 0)
        AddTitle(list, 1003, d);
    if (const int step = beatStep(before, now); step != 0)
        AddTitle(list, d.style1 > 0 ? 1199 + step : 1098 + step, d);
}

void JudgeTenTitles(_STITLE_DATA_* list, _TitleData_& d) {
    const _TitleRunningLog_& log = d.runningLog;
    if (log.retired == 1 || log.timeUp == 1 || d.won == 0)
        return;
    static const int grade[3][8] = {{920, 920, 922, 922, 925, 924, 926, 927},
                                    {929, 929, 931, 931, 934, 933, 935, 936},
                                    {938, 938, 940, 940, 943, 942, 944, 945}};
    const int c = d.tenCourse;
    if (in(c, 0, 7)) {
        int g = 0;
        for (int k = 1; k <= 3; ++k) {
            bool allNow = true, someBefore = false;
            for (int level = 0; level < 10; ++level) {
                allNow = allNow && d.tenResult[level][c] >= k;
                someBefore = someBefore || d.tenResultBefore[level][c] < k;
            }
            if (allNow && someBefore)
                g = k;
        }
        if (g)
            AddTitle(list, grade[g - 1][c], d);
    }
    static const int allCourses[3] = {928, 937, 946};
    for (int k = 1; k <= 3; ++k) {
        bool allNow = true, someBefore = false;
        for (int level = 0; level < 10; ++level)
            for (int course = 0; course < 8; ++course) {
                allNow = allNow && d.tenResult[level][course] >= k;
                someBefore = someBefore || d.tenResultBefore[level][course] < k;
            }
        if (allNow && someBefore)
            AddTitle(list, allCourses[k - 1], d);
    }
    static const int quick[8] = {947, 948, 949, 950, 952, 951, 953, 954};
    for (int course = 0; course < 8; ++course)
        if (d.tenResultThisRace[course] == 3)
            AddTitle(list, quick[course], d);
}

void JudgeTargetTitles(_STITLE_DATA_* list, _TitleData_& d) {
    if (d.runningLog.retired == 1)
        return;
    if (d.cardPoints != d.cardPointsBefore) {
        static const int points[31][2] = {
            {5, 957},     {10, 958},    {15, 959},    {20, 960},    {25, 961},    {30, 962},    {35, 963},
            {40, 964},    {45, 965},    {46, 966},    {50, 967},    {100, 968},   {150, 969},   {200, 970},
            {250, 971},   {300, 972},   {400, 973},   {500, 974},   {1000, 975},  {2000, 976},  {3000, 977},
            {5000, 978},  {10000, 979}, {15000, 980}, {20000, 981}, {25000, 982}, {30000, 983}, {40000, 984},
            {50000, 985}, {60000, 986}, {99999, 987}};
        for (const auto& p : points)
            if (d.cardPoints == p[0])
                AddTitle(list, p[1], d);
    }
    if (d.firstTargetWin == 1)
        AddTitle(list, 988, d);
    if (d.won == 1 && d.targetAdvantage >= 0.0f && d.targetAdvantage <= 2.0f)
        AddTitle(list, 992, d);
    if (d.challengeCrown == 1 && d.won == 1 && in(d.targetArea, 0, 5) && d.crown[d.targetArea] == 1) {
        static const int areas[6] = {994, 995, 997, 996, 998, 999};
        AddTitle(list, areas[d.targetArea], d);
    }
    bool allCrowns = true;
    for (std::uint8_t c : d.crown)
        allCrowns = allCrowns && c == 1;
    if (allCrowns)
        AddTitle(list, 993, d);
    if (d.targetIdSameCount == 6)
        AddTitle(list, 989, d);
    if (d.targetIdSameCount == 11)
        AddTitle(list, 990, d);
    if (d.targetAreaSameCount == 6)
        AddTitle(list, 991, d);
}

void JudgeTimeAttackTitles(_STITLE_DATA_* list, _TitleData_& d) {
    const _TitleRunningLog_& log = d.runningLog;
    const int c = d.taCourse;
    const bool course = in(c, 0, 12);
    if (log.retired != 1 && course) {
        static const int training[13] = {692, 693, 694, 695, 698, 699, 697, 696, 700, 701, 702, 703, 704};
        static const int attacker[13] = {723, 724, 725, 726, 729, 730, 727, 728, 731, 732, 733, 734, 735};
        if (d.taFirstRun[c] == 1)
            AddTitle(list, training[c], d);
        if (d.taOrvisAllAwake == 1 && d.targetLevel == 0) {
            static const int cars[13] = {707, 708, 709, 710, 713, 713, 711, 712, 714, 715, 717, 719, 720};
            int id = cars[c];
            if ((c == 9 || c == 10) && !d.dayTimeFirst)
                ++id;
            AddTitle(list, id, d);
        }
        if (d.taFirstRun[c] == 0 && d.taRankTop[c] == 1)
            AddTitle(list, attacker[c], d);
        static const int thousandths[17] = {0,   111, 222, 333, 444, 555, 666, 777, 888,
                                            999, 765, 490, 456, 256, 728, 7,   9};
        for (int i = 0; i < 17; ++i)
            if (d.taMilliseconds == thousandths[i])
                AddTitle(list, 738 + i, d);
    }
    if (d.taRetired != 0) {
        const int m = d.dayTimeFirst ? 1 : 2;
        auto award = [&](const stZoneRow& z) {
            if (z.id != 868 || in(d.carType, 15, 22) || d.carType == 34)
                AddTitle(list, z.id, d);
        };
        for (int i = 0; i < 152; ++i) {
            const stZoneRow& z = kZoneTable[i];
            if (z.mode != m && z.mode != 0)
                continue;
            if (z.areaA == log.lastArea && z.fromA <= log.logDistance && log.logDistance <= z.toA)
                award(z);
            if (z.areaB == log.lastArea && z.fromB <= log.logDistance && log.logDistance <= z.toB)
                award(z);
        }
    }
    if (in(d.hour, 7, 12) && (d.taRankTop[9] || d.taRankTop[10]))
        AddTitle(list, 759, d);
    if (log.retired == 1)
        return;
    if (d.taManyRounds)
        AddTitle(list, 760, d);
    if (log.watchPassFast)
        AddTitle(list, 761, d);
    if (log.longSurface)
        AddTitle(list, 762, d);
    if (log.unused10)
        AddTitle(list, 763, d);
    if ((d.month == 12 || d.month == 1) && (in(d.day, 21, 31) || in(d.day, 1, 7))) {
        static const int legends[41] = {0,   671, 672, 673, 653, 652, 651, 654, 655, 656, 657, 658, 659, 660,
                                        661, 662, 663, 664, 665, 666, 667, 669, 670, 674, 675, 676, 677, 678,
                                        680, 681, 682, 683, 687, 684, 668, 0,   0,   0,   679, 685, 686};
        if (in(d.carType, 0, 40) && legends[d.carType] != 0)
            AddTitle(list, d.carType == 32 && d.specialModel == 1 ? 688 : legends[d.carType], d);
    }
}

void DailyFunction(_STITLE_DATA_* list, _TitleData_& d) {
    if (d.runningLog.retired == 1 || d.playLoopCount < 2 || !in(d.month, 1, 12))
        return;
    static const int bases[6][12] = {
        {1304, 1337, 1368, 1401, 1433, 1466, 1498, 1531, 1564, 1596, 1629, 1661},
        {1696, 1729, 1760, 1793, 1825, 1858, 1890, 1923, 1956, 1988, 2021, 2053},
        {2088, 2121, 2152, 2185, 2217, 2250, 2282, 2315, 2348, 2380, 2413, 2445},
        {2481, 2514, 2545, 2578, 2610, 2643, 2675, 2708, 2741, 2773, 2806, 2838},
        {2873, 2906, 2937, 2970, 3002, 3035, 3067, 3100, 3133, 3165, 3198, 3230},
        {3265, 3298, 3329, 3362, 3394, 3427, 3459, 3492, 3525, 3557, 3590, 3622},
    };
    const int set = (d.year % 2 == 1 ? 0 : 3) + (d.playLoopCount >= 4 ? 2 : d.playLoopCount - 2);
    AddTitle(list, bases[set][d.month - 1] + d.day, d);
}

void JudgeDistanceTitles(_STITLE_DATA_* list, _TitleData_& d) {
    const float total = d.odoCount * 1000.0f;
    const float before = total - d.raceDistance;
    static const struct {
        float metres;
        int id;
    } milestones[] = {{380000000.0f, 3675}, {100000000.0f, 3674}, {40000000.0f, 3673}, {12756000.0f, 3672},
                      {9297000.0f, 3671},   {6695000.0f, 3670},   {6516000.0f, 3669},  {3755000.0f, 3668},
                      {2400000.0f, 3667},   {42000.0f, 3666}};
    for (const auto& m : milestones)
        if (before < m.metres && m.metres <= total)
            AddTitle(list, m.id, d);
}

} // namespace WixTitle
