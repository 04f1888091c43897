// The shared menu checks: coins, the look-up tables (clamped at both ends),
// texts and the aura.
#include "main/card/clK3V9Card.h"
#include "main/io/clCoin.h"
#include "main/sprite/menu/nsMenuCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuCheck, Coins) {
    clCoin* coin = clCoin::getInstance();
    ASSERT_NE(coin, nullptr);
    coin->clear();
    coin->setCost(clCoin::BUY_CARD, 3);
    coin->setCost(clCoin::CONTINUE, 2);
    coin->setFreePlay(false);
    coin->addCoin(0, 1);
    int missing = -1;
    EXPECT_FALSE(nsMenuCheck::checkCoinCardBuy(&missing));
    EXPECT_EQ(missing, 2);
    coin->addCoin(0, 4);
    EXPECT_TRUE(nsMenuCheck::checkCoinCardBuy(&missing));
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(nsMenuCheck::getCostContinue(), 2);
    coin->setFreePlay(true);
    missing = -1;
    EXPECT_TRUE(nsMenuCheck::checkCoinContinue(&missing));
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(nsMenuCheck::getCostContinue(), 0);
    EXPECT_TRUE(nsMenuCheck::checkCoinPlay(nullptr));
}

TEST(MenuCheck, LookupsStayInsideTheirTables) {
    struct Case {
        const char* what;
        int got, want;
    };
    const Case cases[] = {
        {"crown -1", nsMenuCheck::getCrownSpriteM(-1), 1},
        {"crown 2", nsMenuCheck::getCrownSpriteM(2), 1526},
        {"crown 9 as the last area", nsMenuCheck::getCrownSpriteM(9), 1523},
        {"ta course 4", nsMenuCheck::getCourseImageTaIdx(4), 5},
        {"ta course 5", nsMenuCheck::getCourseImageTaIdx(5), 4},
        {"ta course 99", nsMenuCheck::getCourseImageTaIdx(99), 0},
        {"ta row 40 as the last", nsMenuCheck::getCourseImageTaCourseName(40), 3164},
        {"ramp 23", nsMenuCheck::getRampImageIdx(23), 0},
        {"ramp row 99 night", nsMenuCheck::getRampImageBg(99, 1), 3144},
        {"decide -5", nsMenuCheck::getCourseNameSprite4CourseDecide(-5), 3152},
        {"decide 17 night", nsMenuCheck::getBgSprite4CourseDecide(17, 1), 3144},
        {"time 2", nsMenuCheck::getTimeSprite4CourseDecide(2), 2723},
        {"story row 200", nsMenuCheck::getStoryImageScenario(200), 3166 + 79},
        {"story character car 200", nsMenuCheck::getStCharCarImage(nsCarParts::emCarModelID(200)), 1},
        {"story character car 243", nsMenuCheck::getStCharCarImage(nsCarParts::emCarModelID(243)), 4679},
        {"bgm next wraps", nsMenuCheck::getBgmSelectNext(1, 24), 0},
        {"bgm group 7 icon", nsMenuCheck::getBgmSelectIcon(7, 0), 5208},
        {"bgm entry past the end", nsMenuCheck::getBgmSelectId(0, 40), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    for (int i = 0; i < 50; ++i) {
        const int id = nsMenuCheck::getBgmSelectId(2, 0);
        EXPECT_TRUE(id >= 23 && id <= 34) << id;
    }
    EXPECT_EQ(nsMenuCheck::getBgmSelectName(0, 16), L"NO BGM");
    EXPECT_EQ(nsMenuCheck::getBgmSelectName(0, 0), L"RANDOM");
    EXPECT_EQ(nsMenuCheck::getHandleName(7), L"ＨＧ");
    EXPECT_EQ(nsMenuCheck::getAreaName(-1), L"");
}

TEST(MenuCheck, PowerNames) {
    EXPECT_EQ(nsMenuCheck::getPowerName(560), L"５６０");
    EXPECT_EQ(nsMenuCheck::getPowerName(85), L"\u3000８５");
    EXPECT_EQ(nsMenuCheck::getPowerName(5), L"\u3000０５");
    EXPECT_EQ(nsMenuCheck::getPowerName(100), L"１００");
    EXPECT_EQ(nsMenuCheck::getPowerName(1200), L"９９９") << "clamped, not a fourth digit";
    EXPECT_EQ(nsMenuCheck::getPowerName(-1), L"");
}

TEST(MenuCheck, Aura) {
    clK3V9Card card;
    card.cool_wild_ = 3;
    card.smooth_rough_ = 2;
    struct Case {
        int odo, type;
        float scale;
        bool aura;
    };
    const Case cases[] = {
        {5000, 3, 0.6f, true}, {4999, -1, 0.0f, false}, {500001, 3, 1.4f, true}, {500000, 3, 1.2f, true}};
    for (const Case& c : cases) {
        card.setOdoCount(c.odo);
        int type = 9;
        float scale = 9;
        EXPECT_EQ(nsMenuCheck::checkAura(card, &type, &scale), c.aura) << c.odo;
        EXPECT_EQ(type, c.type) << c.odo;
        EXPECT_FLOAT_EQ(scale, c.scale) << c.odo;
    }
}

} // namespace
