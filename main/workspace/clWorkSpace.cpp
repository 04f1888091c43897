#include "main/workspace/clWorkSpace.h"

#include "main/bookkeeping/clBookKeeping.h"
#include "main/target_data/clTargetDataManager.h"

void clWorkSpace::initPlay() {
    const int prevCoin = m_prev_coin;
    *this = clWorkSpace();
    m_prev_coin = prevCoin;
}

std::vector<int> clWorkSpace::judgeTitle(const clK3V9Card*) {
    ++m_judged;
    return {};
}

void clPlayerWork::createCard(bool guest) {
    m_card = clK3V9Card();
    if (guest)
        return;
    // Each new card takes the next card id of the bookkeeping (0 after 999998).
    clBookKeeping* books = clBookKeeping::getInstance();
    int next = books ? books->getCardIdCount() + 1 : 1;
    if (next > 999998)
        next = 0;
    if (books)
        books->setCardIdCount(next);
    m_card.id_.id1_ = static_cast<unsigned long>(next);
    m_card.id_.id2_ = 1ul;
}

void clPlayerWork::createTarget() {
    m_target = (*clTargetDataManager::getInstance())[m_card.id_];
}
