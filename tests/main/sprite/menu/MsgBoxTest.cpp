// Message boxes: the shared timeline, the insert-coin layouts and the device error lines.
#include "engine/core/ark/kvArkCore.h"
#include "main/io/clInputDevice.h"
#include "main/sprite/menu/clMsgBox.h"
#include "tests/main/sprite/menu/MenuFixture.h"

#include <vector>

namespace {

using MsgBox = MenuFixture;

TEST_F(MsgBox, CardNotUsableTimeline) {
    animes({158});
    clMsgCardNoUse box;
    box.setDraw(true);
    std::vector<int> shown;
    int hiddenAt = -1;
    for (int u = 1; u <= 700 && hiddenAt < 0; ++u) {
        box.update();
        if (!box.isDraw())
            hiddenAt = u;
        else
            shown.push_back(box.anime().getFrame());
    }
    ASSERT_GE(shown.size(), 617u);
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 10),
              (std::vector<int>{91, 92, 93, 94, 95, 96, 97, 98, 99, 1}));
    EXPECT_EQ(shown[67], 59);
    EXPECT_EQ(shown[68], 1) << "the loop repeats";
    EXPECT_EQ(shown[607], 9) << "the loop is cut where the count runs out";
    EXPECT_EQ(shown[608], 61) << "600 updates after the loop began, the closing";
    EXPECT_EQ(shown[616], 69);
    EXPECT_EQ(hiddenAt, 618);
}

TEST_F(MsgBox, DecideSkipsOnlySkippableBoxes) {
    animes({158});
    // The input devices are engine objects: they are made and released while the engine runs.
    ASSERT_EQ(Zuz::Core::kvRefKelvane(Zuz::Core::kKelvaneVersion), 0);
    clInputDevice::create(nullptr, INPUT_DEVICE_NULL);
    clInputDevice* pad = clInputDevice::getInstance(0);
    ASSERT_NE(pad, nullptr);
    clMsgCardNoUse skippable;
    clMsgDataBroken fixed;
    for (clMsgBase* box : {static_cast<clMsgBase*>(&skippable), static_cast<clMsgBase*>(&fixed)}) {
        box->setDraw(true);
        for (int u = 0; u < 12; ++u)
            box->update();
        pad->m_trg = 0x10;
        box->update();
        pad->m_trg = 0;
    }
    EXPECT_EQ(skippable.getState(), 3) << "closing at once";
    EXPECT_EQ(fixed.getState(), 2);
    EXPECT_EQ(fixed.anime().m_replaceId.at(2319), 1) << "no skip hint on a box that cannot be skipped";
    clInputDevice::destroy();
    Zuz::Core::kvReleaseKelvane();
}

TEST_F(MsgBox, BoxesWithoutClosingOrCountDown) {
    animes({302, 581, 318});
    clMsgCardBought bought;
    bought.setDraw(true);
    int u = 0;
    while (bought.isDraw() && u < 500) {
        bought.update();
        ++u;
    }
    EXPECT_EQ(u, 180) << "vanishes without an animation";
    clMsgEnemySelectWait wait;
    wait.setDraw(true);
    for (int i = 0; i < 1000; ++i)
        wait.update();
    EXPECT_TRUE(wait.isDraw());
    wait.setDraw(false);
    EXPECT_FALSE(wait.isDraw());
}

TEST_F(MsgBox, CoinInsertLayouts) {
    animes({8, 21, 24, 25, 26});
    clMsgCoinInsert box;
    box.setNo(25, 5);
    EXPECT_EQ(box.m_coins, 19);
    EXPECT_EQ(box.anime().getAnimeId(), 8);
    EXPECT_EQ(box.anime().getFrame(), 61);
    EXPECT_EQ(box.anime().m_replaceId.at(3698), 581);
    EXPECT_EQ(box.anime().m_replaceId.at(573), 573);
    EXPECT_FLOAT_EQ(box.anime().getY(), 20);
    box.setNo(0, 0);
    EXPECT_EQ(box.anime().getAnimeId(), 21);
    const int frameBefore = box.anime().getFrame();
    box.setNo(0, 0);
    EXPECT_EQ(box.anime().getFrame(), frameBefore);

    box.setDraw(true);
    box.setJoin(6);
    EXPECT_EQ(box.anime().getAnimeId(), 25);
    EXPECT_EQ(box.anime().m_replaceId.at(4690), 909);
    std::vector<int> ids;
    for (int i = 0; i < 59 * 3 + 1; ++i) {
        box.update();
        if (ids.empty() || ids.back() != box.anime().getAnimeId())
            ids.push_back(box.anime().getAnimeId());
    }
    EXPECT_EQ(ids, (std::vector<int>{25, 21, 25, 21})) << "link and coin layouts alternate every 59 frames";
    box.setJoin(0);
    EXPECT_EQ(box.anime().getAnimeId(), 21);
}

TEST_F(MsgBox, DeviceErrorLines) {
    clMsgCardDeviseError box;
    struct Case {
        int result;
        std::string number, message;
    };
    const Case cases[] = {
        {9, "E56", "カードが不正に抜き取られました"}, {2, "", "EMPTY_DISPENSER"}, {20, "", ""}, {-1, "", ""}};
    for (const Case& c : cases) {
        box.setErrorMessage(c.result);
        EXPECT_EQ(box.texts()[0]->getString(), c.number) << c.result;
        EXPECT_EQ(box.texts()[1]->getString(), c.message) << c.result;
    }
}

} // namespace
