#include "main/app/clCoinBookKeeping.h"

#include "main/bookkeeping/clBookKeeping.h"
#include "main/io/clCoin.h"

namespace {

void countCoins(int n) {
    if (clBookKeeping* book = clBookKeeping::getInstance())
        book->addTotalCoin(n);
}

void countServices(int n) {
    if (clBookKeeping* book = clBookKeeping::getInstance())
        book->addTotalService(n);
}

void countSpent(clCoin::COIN_COST kind) {
    clBookKeeping* book = clBookKeeping::getInstance();
    if (!book)
        return;
    switch (kind) {
    case clCoin::GAME_START:
        book->addGamePlayCount();
        break;
    case clCoin::CONTINUE:
        book->addGamePlayCount();
        book->addContinueCount();
        break;
    case clCoin::BUY_CARD:
    case clCoin::RENEW_CARD:
    case clCoin::TRANSFER_CARD:
        book->addCardOutCount();
        break;
    default:
        break;
    }
}

} // namespace

void clCoinBookKeeping::install() {
    clCoin::stEvents events;
    events.m_coins = countCoins;
    events.m_services = countServices;
    events.m_spent = countSpent;
    clCoin::setEvents(events);
}

void clCoinBookKeeping::uninstall() {
    clCoin::setEvents(clCoin::stEvents{});
}
