#pragma once
// The player class (0-46) a card's record earns.
#include <algorithm>
#include <iterator>

#include "main/card/clK3V9Card.h"

namespace nsCarClass {

inline int levelOf(int value, const int* first, const int* last) {
    return static_cast<int>(std::upper_bound(first, last, value) - first);
}

inline constexpr int kTargetWinSteps[] = {20, 50, 100, 200, 300, 500, 800, 1000, 1500, 2000};
inline constexpr int kJoinStarSteps[] = {100, 500, 1000, 3000, 5000, 10000, 20000, 30000, 45000, 65535};

} // namespace nsCarClass

inline int GetClass(const clK3V9Card& card) {
    using namespace nsCarClass;
    int cls = levelOf(card.target_win_count_, std::begin(kTargetWinSteps), std::end(kTargetWinSteps));
    cls += levelOf(card.join_star_count_, std::begin(kJoinStarSteps), std::end(kJoinStarSteps));
    cls += std::min(10, card.getStoryClearTotal() / 8);
    cls += card.isStoryClear(4) + card.isStoryClear(9) + card.isStoryClear(14);
    for (int j = 0; j < 10; ++j) {
        bool all = true;
        for (int k = 0; k < 10; ++k)
            all = all && card.getTenResult(j, k) > 2;
        cls += all;
    }
    return std::min(cls, 46);
}
