// Makes and releases card backups without end (the store root from
// ARCADE_STORE_ROOT), for the test that kills it at random moments.
#include "main/card/device/clCardBackup.h"

#include <cstdio>

int main() {
    clCardBackup::create();
    clCardBackup* b = clCardBackup::getInstance();
    std::printf("ready\n");
    std::fflush(stdout);
    for (unsigned n = 0;; ++n) {
        clK3V9Card card;
        card.odo_count_ = static_cast<int>(n % 100000);
        const int slot = b->createData(card);
        if (n % 3 == 0 && slot >= 0)
            b->destroyData(slot);
    }
}
