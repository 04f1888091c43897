// Views and the view manager: the race's high-quality table of five views, masks, shared scenes,
// and what the two passes draw into the buffers.
#include "main/render/clRenderViewManager.h"

#include "main/render/clRenderScene.h"
#include "tests/main/render/RenderFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using namespace Zuz::Math;
using render_test::kSize;
using render_test::near;
using render_test::Rgba;
using render_test::show;

namespace {

using nsRenderViewManager::clViewParam;

// Five views: 0 an off-screen buffer and scene of its own (begins it); 1 and 2 draw into 0's buffer
// with scenes of their own; 3 likewise and ends the buffer; 4 an off-screen buffer sharing 0's depth
// texture, a scene of its own, a whole pass.
const clViewParam kHighQuality[] = {
    {0, -1, -1, -1, {}, {}, true, 1}, {1, 0, -1, -1, {}, {}, false, 3}, {2, 0, -1, -1, {}, {}, false, 3},
    {3, 0, -1, -1, {}, {}, false, 2}, {4, -1, 0, -1, {}, {}, true, 0},
};

class RenderViewManagerTest : public render_test::RenderTest {
protected:
    void TearDown() override {
        clRenderViewManager::destroy();
        RenderTest::TearDown();
    }
    clRenderViewManager* make(const clViewParam* table, int count) {
        EXPECT_EQ(clRenderViewManager::create(table, count), 1);
        return clRenderViewManager::getInstance();
    }
};

TEST_F(RenderViewManagerTest, TheHighQualityTableMakesTwoOffscreenBuffersSharingOneDepthTexture) {
    clRenderViewManager* m = make(kHighQuality, 5);
    EXPECT_EQ(m->getOwnedBufferCount(), 2);
    std::set<clRenderBuffer*> buffers;
    for (int i = 0; i < 5; ++i)
        buffers.insert(m->getView(i)->getRenderBuffer());
    EXPECT_EQ(buffers.size(), 2u);
    EXPECT_EQ(buffers.count(graphics->getRenderBuffer()), 0u);
    const int depth = m->getView(0)->getDepthTextureHandle();
    EXPECT_GE(depth, 0);
    EXPECT_EQ(m->getView(4)->getDepthTextureHandle(), depth);
    EXPECT_NE(m->getView(4)->getTextureHandle(), m->getView(0)->getTextureHandle());
    EXPECT_GE(m->getView(4)->getTextureHandle(), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(m->getScene(i), nullptr) << i; // every view has a scene of its own
    // Modes 0 and 1 clear colour; the others draw over what an earlier view drew.
    EXPECT_TRUE(m->getView(0)->isClearColor());
    EXPECT_FALSE(m->getView(3)->isClearColor());
    EXPECT_TRUE(m->getView(4)->isClearColor());
    EXPECT_EQ(make(kHighQuality, 1), m); // a second create keeps the first manager
}

TEST_F(RenderViewManagerTest, MasksAddressViewsAndSharedScenesBelongToTheirOwner) {
    const clViewParam table[] = {
        {0, -1, -1, -1, {}, {}, false, 0},
        {5, -1, -1, 0, {}, {}, false, 3},
    };
    clRenderViewManager* m = make(table, 2);
    EXPECT_EQ(m->getScene(1), nullptr);
    EXPECT_EQ(m->getView(1)->getRenderScene(), m->getScene(0));
    EXPECT_EQ(m->getView(0)->getRenderBuffer(), graphics->getRenderBuffer());
    EXPECT_THROW(m->getView(2), std::out_of_range);
    EXPECT_THROW(m->getScene(-1), std::out_of_range);

    clModelObject model;
    model.init("m");
    m->link(0u, &model, 0);
    EXPECT_EQ(m->getScene(0)->getLayer(0)->m_content->getChildCount(), 0);
    m->link((1u << 0) | (1u << 5), &model, 0); // both views: twice into the one scene
    EXPECT_EQ(m->getScene(0)->getLayer(0)->m_content->getChildCount(), 2);
    m->unlink(&model, 0);
    EXPECT_EQ(m->getScene(0)->getLayer(0)->m_content->getChildCount(), 0);

    kvMatrix44f view = kvMatrix44f::identityMatrix;
    view.m[12] = 7;
    m->setViewMatrix(1u << 5, view);
    EXPECT_FLOAT_EQ(m->getView(1)->getViewMatrix().m[12], 7);
    EXPECT_FLOAT_EQ(m->getView(0)->getViewMatrix().m[12], 0);
    m->traverse(); // only the owner culls: its camera reaches the shared scene
    EXPECT_FLOAT_EQ(m->getScene(0)->getViewMatrix().m[12], 0);
    m->setViewMatrix(~0u, view);
    m->traverse();
    EXPECT_FLOAT_EQ(m->getScene(0)->getViewMatrix().m[12], 7);
}

TEST_F(RenderViewManagerTest, ADrawPassBeginsClearsAndEndsTheViewsBuffer) {
    const clViewParam table[] = {{0, -1, -1, -1, {}, {}, false, 0}};
    clRenderViewManager* m = make(table, 1);
    graphics->setClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    graphics->getRenderBuffer()->begin(true, true, false);
    m->getView(0)->setActive(false, true); // neither begins nor clears
    graphics->setClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    m->traverse();
    m->draw();
    EXPECT_TRUE(near(pixel(1, 1), {0, 255, 0, 255})) << show(pixel(1, 1));
    m->getView(0)->setActive(true, true);
    m->draw();
    EXPECT_TRUE(near(pixel(1, 1), {255, 0, 0, 255})) << show(pixel(1, 1));
}

} // namespace
