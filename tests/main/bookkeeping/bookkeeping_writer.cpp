// Writes the bookkeeping store without end, for the power-cut test: each turn
// takes the next card id (written at once, as a new card does) and counts a
// coin (written by a save), then prints "<card id> <coins>" once both are on
// disk.
#include "main/bookkeeping/clBookKeeping.h"

#include <cstdio>

int main() {
    clBookKeeping::create();
    clBookKeeping& books = *clBookKeeping::getInstance();
    for (;;) {
        books.setCardIdCount(books.getCardIdCount() + 1);
        books.addTotalCoin(1);
        books.save();
        std::printf("%d %lld\n", books.getCardIdCount(),
                    static_cast<long long>(*books.getCounter("TotalCoin")));
        std::fflush(stdout);
    }
}
