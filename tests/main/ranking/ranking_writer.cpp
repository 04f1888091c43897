// Writes ranking files without end, for the power-cut test: turn n files a run
// of owner n mod 4 on course n mod 13 with a time of n milliseconds, then
// prints "<n>" once the file is on disk.
#include "main/ranking/clRankingDataManager.h"

#include <cstdio>

int main() {
    clRankingDataManager& store = *clRankingDataManager::getInstance();
    for (int n = 1;; ++n) {
        clRankingData e;
        e.course_ = static_cast<signed char>(n % 13);
        e.id_ = clEffIdType();
        e.id_.id1_ = static_cast<unsigned long>(n % 4 + 1);
        e.id_.id2_ = 9;
        e.time_ = n;
        e.section_[0] = n;
        if (!store.save(e))
            return 1;
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}
