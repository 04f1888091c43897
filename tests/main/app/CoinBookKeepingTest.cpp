// The credits counted in the operator's bookkeeping through the forwarding the
// application installs: coins from the board's counter, and credits spent by kind.
#include "main/app/clCoinBookKeeping.h"
#include "main/bookkeeping/clBookKeeping.h"
#include "main/io/clCoin.h"
#include "main/io/clSystemZub.h"
#include "main/io/zubjvio.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <string>

namespace {

class CoinBookKeeping : public ::testing::Test {
protected:
    void SetUp() override {
        clSystemZub::sm_jamma_flag = true;
        zubjvio[1] = stZubJvioPublic{};
        clCoin::setSoundHook([] {});
        m_store = m_scratch.path();
        setenv("ARCADE_STORE_ROOT", m_store.c_str(), 1);
        clBookKeeping::create();
        clCoinBookKeeping::install();
    }
    void TearDown() override {
        clCoinBookKeeping::uninstall();
        delete teSingleton<clCoin>::sm_instance;
        clBookKeeping::destroy();
        clCoin::setSoundHook(nullptr);
        clSystemZub::sm_jamma_flag = false;
    }
    static int count(emBookKeepingCounter type) { return clBookKeeping::getInstance()->counter(type); }
    zz::test::TempFolder m_scratch{"coin-bookkeeping"};
    std::string m_store;
};

TEST_F(CoinBookKeeping, CoinsAndServiceFromTheBoard) {
    clCoin* c = clCoin::getInstance();
    c->update(); // first sight of the counters
    zubjvio[1].coin_ch[0].coin = 3;
    zubjvio[1].service_ch[0].service = 2;
    c->update();
    EXPECT_EQ(count(BK_TotalCoin), 3);
    EXPECT_EQ(count(BK_TotalService), 2);
    EXPECT_EQ(c->getCoin(0), 5);
}

TEST_F(CoinBookKeeping, SpendingCountsByKind) {
    struct Case {
        clCoin::COIN_COST kind;
        int plays, continues, cardsOut;
    };
    const Case cases[] = {
        {clCoin::GAME_START, 1, 0, 0}, {clCoin::CONTINUE, 1, 1, 0},   {clCoin::FULL_COURSE, 0, 0, 0},
        {clCoin::BUY_CARD, 0, 0, 1},   {clCoin::RENEW_CARD, 0, 0, 1}, {clCoin::TRANSFER_CARD, 0, 0, 1},
    };
    clCoin* c = clCoin::getInstance();
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.kind));
        const int plays = count(BK_PlayCount), continues = count(BK_ContinueCount),
                  cardsOut = count(BK_CardOutCount);
        c->addCoin(0, c->getCost(k.kind));
        ASSERT_TRUE(c->enoughCoin(0, k.kind));
        EXPECT_EQ(count(BK_PlayCount) - plays, k.plays);
        EXPECT_EQ(count(BK_ContinueCount) - continues, k.continues);
        EXPECT_EQ(count(BK_CardOutCount) - cardsOut, k.cardsOut);
    }
    // A start refused for want of credits counts nothing.
    const int plays = count(BK_PlayCount);
    EXPECT_FALSE(c->enoughCoin(0, clCoin::GAME_START));
    EXPECT_EQ(count(BK_PlayCount), plays);
}

TEST_F(CoinBookKeeping, NothingCountedOnceUninstalled) {
    clCoinBookKeeping::uninstall();
    clCoin* c = clCoin::getInstance();
    c->addCoin(0, 2);
    ASSERT_TRUE(c->enoughCoin(0, clCoin::GAME_START));
    EXPECT_EQ(count(BK_PlayCount), 0);
}

} // namespace
