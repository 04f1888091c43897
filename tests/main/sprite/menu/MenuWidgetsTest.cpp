// The spin box's slide, stop and decide, and the menu bar's slides, timer and coin panel.
#include "main/sprite/menu/clMenuBarStd.h"
#include "main/sprite/menu/clMenuSpinBox.h"
#include "tests/main/sprite/menu/MenuFixture.h"

#include <map>
#include <vector>

namespace {

using MenuWidgets = MenuFixture;

struct Box : clMenuSpinBoxStd {
    std::vector<std::string> hooks;
    void atSlide(float p) override {
        hooks.push_back("slide " + std::to_string(static_cast<int>(p * 10 + 0.5f)));
        clMenuSpinBoxStd::atSlide(p);
    }
    void atStop(int i) override {
        hooks.push_back("stop " + std::to_string(i));
        clMenuSpinBoxStd::atStop(i);
    }
    void atDecide(int i) override {
        hooks.push_back("decide " + std::to_string(i));
        clMenuSpinBoxStd::atDecide(i);
    }
};

TEST_F(MenuWidgets, SpinSlidesThroughItsFramesAndStops) {
    animes({589, 595});
    Box box;
    box.setSpin(0);
    box.hooks.clear();
    box.spin(1);
    std::vector<int> frames;
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(box.isAction());
        box.update();
        frames.push_back(box.m_item.getFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{91, 92, 93, 94, 100}));
    EXPECT_EQ(box.hooks, (std::vector<std::string>{"slide 2", "slide 4", "slide 6", "slide 8", "stop 1"}));
    EXPECT_FALSE(box.isAction());
    EXPECT_EQ(box.m_item.getMode(), ANM_LOOP);

    // Back again: item 0's slide frames in reverse.
    frames.clear();
    box.spin(-1);
    for (int i = 0; i < 5; ++i) {
        box.update();
        frames.push_back(box.m_item.getFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{94, 93, 92, 91, 0}));

    // No wrap-around at either end.
    box.hooks.clear();
    box.spin(-1);
    box.update();
    EXPECT_TRUE(box.hooks.empty());
}

TEST_F(MenuWidgets, SpinBoxLimitsAndDecide) {
    animes({589, 595});
    Box box;
    box.setMax(3);
    box.setSpin(2);
    box.setMax(3);
    EXPECT_EQ(box.getIndex(), 2);
    box.setMax(2);
    EXPECT_EQ(box.getIndex(), 1);
    EXPECT_FLOAT_EQ(box.getShown(), 1.0f);

    box.hooks.clear();
    box.decide();
    EXPECT_TRUE(box.isDecide());
    box.spin(-1);
    EXPECT_EQ(box.getIndex(), 1) << "a decided box no longer spins";
    box.update();
    EXPECT_FALSE(box.isDecide());
    EXPECT_EQ(box.hooks, (std::vector<std::string>{"decide 1"}));
    int updates = 0;
    while (!box.isDecided() && updates < 100) {
        box.update();
        ++updates;
    }
    EXPECT_EQ(updates, 9) << "the 10-frame decide animation, from frame 160";
}

TEST_F(MenuWidgets, BarTimerDigits) {
    clMenuBarStd bar;
    struct Case {
        float seconds;
        std::map<int, int> places; // of the timer animation
        int phase;
    };
    const Case cases[] = {
        {10.5f,
         {{583, 584}, {587, 584}, {584, 584}, {588, 583}, {585, 1}, {586, 1}, {2134, 1}, {2135, 1}},
         29},
        {9.99f,
         {{583, 584}, {587, 583}, {584, 583}, {588, 592}, {585, 1}, {586, 1}, {2134, 1}, {2135, 1}},
         0},
        {9.0f, {{583, 1}, {585, 1}, {587, 1}, {584, 1}, {586, 1}, {588, 1}, {2134, 2143}, {2135, 2143}}, 59},
        {120.0f,
         {{583, 592}, {587, 592}, {584, 592}, {588, 592}, {585, 1}, {586, 1}, {2134, 1}, {2135, 1}},
         59},
    };
    for (const Case& c : cases) {
        bar.setTime(c.seconds);
        EXPECT_EQ(bar.m_timer.m_replaceId, c.places) << c.seconds;
        EXPECT_FALSE(bar.isTimeUp());
    }
    animes({264});
    clMenuBarStd timed;
    timed.setTime(-3.0f);
    EXPECT_TRUE(timed.isTimeUp());
    EXPECT_EQ(timed.m_timer.getMode(), ANM_RETURN);
    for (int i = 0; i < 3; ++i)
        timed.m_timer.update();
    timed.setTime(0.0f);
    EXPECT_EQ(timed.m_timer.getFrame(), 2) << "the time-up animation starts once";
    timed.setTime(5.0f);
    EXPECT_FALSE(timed.isTimeUp());
}

TEST_F(MenuWidgets, BarCoinPanelAndSlides) {
    animes({339, 265, 89, 100});
    clMenuBarStd bar;
    bar.setCoin(150, 5);
    EXPECT_EQ(bar.m_coin.m_replaceId,
              (std::map<int, int>{{4898, 1023}, {4897, 1023}, {4896, 1014}, {4895, 1019}}));
    bar.setCoin(3, 2);
    EXPECT_EQ(bar.m_coin.m_replaceId,
              (std::map<int, int>{{4898, 1014}, {4897, 1017}, {4896, 1014}, {4895, 1016}}));
    EXPECT_FALSE(bar.isFreePanel());
    bar.m_top.setAnime(265, ANM_ONCE_HIDE, 0, 0, 1);
    bar.in();
    EXPECT_EQ(bar.m_coin.getFrame(), 51);
    int updates = 0;
    while (bar.isAction()) {
        bar.update();
        ++updates;
    }
    EXPECT_EQ(updates, 10);
    EXPECT_EQ(bar.m_top.getMode(), ANM_LOOP);
    EXPECT_EQ(bar.m_top.m_replaceId.count(3936), 0u) << "the light shows again";
    bar.setCoin(3, 0);
    EXPECT_TRUE(bar.isFreePanel());
    bar.out();
    EXPECT_EQ(bar.m_coin.getFrame(), 421);
}

} // namespace
