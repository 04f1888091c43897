// Fade timelines and the cover quad they queue.
#include "main/sprite/clFader.h"

#include "main/sprite/clImageResourceManager.h"
#include "main/sprite/clSpriteManager.h"
#include "tests/main/sprite/SpriteSupport.h"

#include <gtest/gtest.h>

using namespace sprite_test;

namespace {

class Fader : public ::testing::Test {
protected:
    void SetUp() override {
        clImageResourceManager::create(ImageFileList, nsImage::kImageFileCount);
        m_layer.begin();
    }
    void TearDown() override {
        clFader::destroyScreen();
        clSpriteManager::setMain(nullptr);
        clImageResourceManager::destroy();
    }
    clSpriteManager m_layer{16};
};

// Updates until idle; the count, or -1 past a limit.
int updatesToRest(clFader& f) {
    for (int n = 0; n < 1000; ++n) {
        if (!f.isAction())
            return n;
        f.update();
    }
    return -1;
}

TEST_F(Fader, Timelines) {
    struct Case {
        float from, to, seconds;
        int updates;
        float end;
    };
    const Case cases[] = {
        {0, 1, 0.5f, 30, 1}, {1, 0, 2, 121, 0},          {0.5f, 0.5f, 1, 0, 0.5f},
        {-3, 7, 0, 0, 1},    {0, 0.1f, 0.001f, 1, 0.1f},
    };
    for (const Case& c : cases) {
        clFader f(&m_layer);
        f.setFade(c.from, c.to, c.seconds, true);
        EXPECT_EQ(updatesToRest(f), c.updates) << c.from << " -> " << c.to;
        EXPECT_EQ(f.getFade(), c.end) << "lands exactly";
    }
}

TEST_F(Fader, CoverQuad) {
    clFader f(&m_layer);
    EXPECT_EQ(f.getFade(), 0.0f) << "a new fade covers in black";
    f.setFade(0.25f, 0.25f, 0, false);
    f.draw();
    ASSERT_EQ(m_layer.getDrawCount(), 1);
    const clPacket_* p = m_layer.getDrawList()[0];
    EXPECT_EQ(p->image, clFader::kWhiteImage);
    EXPECT_FLOAT_EQ(p->mul[3], 0.75f);
    EXPECT_FLOAT_EQ(p->sort, 1.0f);
    EXPECT_EQ(p->blend, 0);
    f.setFade(1, 1, 0, true);
    f.draw();
    EXPECT_EQ(m_layer.getDrawCount(), 1) << "clear: nothing more queued";
}

TEST_F(Fader, MenuFadeOwnLayerOrScreen) {
    clMenuFade own(&m_layer);
    own.setZ(0.5f);
    own.setFade(0, 0, 0, true);
    own.draw();
    ASSERT_EQ(m_layer.getDrawCount(), 1);
    EXPECT_FLOAT_EQ(m_layer.getDrawList()[0]->sort, 0.5f);
    EXPECT_EQ(m_layer.getDrawList()[0]->image, clFader::kBlackImage);

    clSpriteManager::setMain(&m_layer);
    clFader::screen()->setFade(1, 1, 0, true);
    clMenuFade delegate(nullptr);
    EXPECT_EQ(clFader::screen()->getFade(), 0.0f) << "made without a layer, it covers the screen";
    delegate.setFade(0, 1, 1, false);
    EXPECT_TRUE(delegate.isAction());
    delegate.update(); // the graphics object steps the screen's fade, not this handle
    EXPECT_EQ(delegate.getFade(), 0.0f);
    clFader::screen()->update();
    EXPECT_FLOAT_EQ(delegate.getFade(), 1.0f / 60.0f);
    delegate.draw();
    EXPECT_EQ(m_layer.getDrawCount(), 1) << "a handle queues nothing";
}

} // namespace
