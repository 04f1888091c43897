#pragma once
// The player class (0-46) a card's record earns, and its text.
#include "main/car/clEffTitleType.h"
#include "main/card/clK3V9Card.h"

namespace nsCarClass {

// 0 below the first row's count; otherwise the first class (1-46) whose count
// lies above it, 46 when none does.
template <class Column> int scoreOf(int count, Column column) {
    if (count < column(kClassTable[0]))
        return 0;
    for (int cls = 1; cls < kClassCount; ++cls)
        if (column(kClassTable[cls]) > count)
            return cls;
    return kClassCount - 1;
}

} // namespace nsCarClass

inline int GetClass(const clK3V9Card& card) {
    using namespace nsCarClass;
    int cls = scoreOf(card.target_win_count_, [](const stClassRow& r) { return r.targetWins; });
    cls += scoreOf(card.join_star_count_, [](const stClassRow& r) { return r.versusStars; });
    int story = scoreOf(card.getStoryClearTotal(), [](const stClassRow& r) { return r.storyClears; });
    if (story <= 1) {
        story += card.isStoryClear(4) && card.isStoryClear(9);
        story += card.isStoryClear(14);
    }
    cls += story;
    for (int course = 0; course < 8; ++course) {
        bool all = true;
        for (int level = 0; level < 10; ++level)
            all = all && card.getTenResult(course, level) >= 3;
        cls += all;
    }
    return cls > 45 ? 46 : cls;
}

inline const char* GetClassStr(const clK3V9Card& card) {
    return GetClassStr(GetClass(card));
}
