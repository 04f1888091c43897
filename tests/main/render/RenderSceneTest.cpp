// The render scene: its layers, the links of models, groups and lights, per-layer state, the
// animation clock and what a draw replays.
#include "main/render/clRenderScene.h"

#include "engine/core/io/kvDirectory.h"
#include "engine/core/io/kvResource.h"
#include "engine/sg/kvSceneInfo.h"
#include "engine/sg/kvSorter.h"
#include "engine/sg/kvTransform.h"
#include "main/render/clFogObject.h"
#include "main/render/clLightObject.h"
#include "tests/main/render/RenderFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Math;
using namespace Zuz::Sg;
using render_test::kSize;
using render_test::near;
using render_test::Rgba;
using render_test::show;

namespace {

class RenderSceneTest : public render_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        scene = std::make_unique<clRenderScene>();
    }
    void TearDown() override {
        scene.reset();
        RenderTest::TearDown();
    }
    int children(int layer) const { return scene->getLayer(layer)->m_content->getChildCount(); }
    std::unique_ptr<clRenderScene> scene;
};

TEST_F(RenderSceneTest, ANewSceneHasFourLitLayersWithoutFogUnderOneStateSet) {
    kvGroup* root = scene->getRoot();
    ASSERT_EQ(root->getChildCount(), 1);
    auto* state = static_cast<kvAttrSet*>(root->getChild(0));
    EXPECT_EQ(state->getAttrCount(), 7);
    ASSERT_EQ(state->getChildCount(), clRenderScene::kLayers);
    for (int layer = 0; layer < clRenderScene::kLayers; ++layer) {
        clRenderScene::clSceneData* d = scene->getLayer(layer);
        EXPECT_EQ(state->getChild(layer), d->m_root.get());
        EXPECT_TRUE(scene->getLightState(layer));
        EXPECT_FALSE(d->m_fog_state->_enabled);
        EXPECT_EQ(d->m_root->getAttrCount(), 5);
    }
    EXPECT_FALSE(scene->getLightState(4));
    EXPECT_TRUE(scene->getTraversal()->getSorter()->_mode & kvSorter::SORT_TRANSPARENT_DISTANCE);
    scene->enableSorter(false);
    EXPECT_TRUE(scene->getTraversal()->getSorter()->_mode & kvSorter::SORT_TRANSPARENT_DISTANCE);
}

TEST_F(RenderSceneTest, LinksAddToOneLayerOrAllAndCountTheModelsLinks) {
    clModelObject model;
    model.init("model");
    struct {
        int layer;
        int count; // the model's link counter after linking
        int inLayer2;
    } const rows[] = {{2, 1, 1}, {-1, 5, 2}, {7, 5, 2}};
    for (const auto& row : rows) {
        scene->link(&model, row.layer);
        EXPECT_EQ(model.m_link_count, row.count) << row.layer;
        EXPECT_EQ(children(2), row.inLayer2) << row.layer;
    }
    EXPECT_EQ(children(0), 1);
    scene->unlink(&model, 2); // one occurrence, and the counter goes to 0
    EXPECT_EQ(children(2), 1);
    EXPECT_EQ(model.m_link_count, 0);
    scene->unlink(&model, -1);
    for (int layer = 0; layer < 4; ++layer)
        EXPECT_EQ(children(layer), 0) << layer;
    scene->link(static_cast<clModelObject*>(nullptr), -1);
    EXPECT_EQ(children(0), 0);

    kvSmartPointer<kvAttrSet> set;
    set.adopt(kvAttrSet::_instantiate());
    scene->link(set.get(), -1);
    for (int layer = 0; layer < 4; ++layer)
        EXPECT_EQ(children(layer), 1) << layer;
    scene->unlink(set.get(), -1);
}

TEST_F(RenderSceneTest, FogAndLightsAreSetPerLayer) {
    const clFogObject fog(300, 10, 0.5f, 0.1f, 0.2f, 0.3f, 1.0f);
    scene->setFogParam(fog, -1);
    scene->setFogStatus(true, 2);
    for (int layer = 0; layer < 4; ++layer) {
        const clRenderScene::clSceneData* d = scene->getLayer(layer);
        EXPECT_FLOAT_EQ(d->m_fog->_farVal, 300);
        EXPECT_FLOAT_EQ(d->m_fog->_nearVal, 10);
        EXPECT_FLOAT_EQ(d->m_fog->_density, 0.5f);
        EXPECT_FLOAT_EQ(d->m_fog->_color.z, 0.3f);
        EXPECT_EQ(d->m_fog_state->_enabled, layer == 2) << layer;
    }
    clLightObject lights;
    lights.create();
    lights.create();
    scene->link(&lights, 1);
    EXPECT_EQ(scene->getLayer(1)->m_light_states->_lightEnables->getCount(), 2);
    EXPECT_EQ(scene->getLayer(1)->m_lights->_lights->getCount(), 2);
    EXPECT_EQ(scene->getLayer(0)->m_lights->_lights->getCount(), 0);
    scene->unlink(&lights, 1);
    EXPECT_EQ(scene->getLayer(1)->m_lights->_lights->getCount(), 0);
}

TEST(RenderSceneClock, FrameTimeIsTheSinglePrecisionProduct) {
    EXPECT_EQ(clRenderScene::frameTime(0), 0);
    EXPECT_EQ(clRenderScene::frameTime(1), 16666668);
    EXPECT_EQ(clRenderScene::frameTime(60), 1000000064LL); // not 60 x 16666668 = 1000000080
}

TEST_F(RenderSceneTest, ACullPassTakesTheGraphicsFrameCountAsItsClock) {
    for (int i = 0; i < 60; ++i)
        frame();
    EXPECT_EQ(graphics->getFrameCount(), 60u);
    scene->begin();
    EXPECT_EQ(scene->getTraversal()->getTimeAsLong(), 1000000064LL);
}

TEST_F(RenderSceneTest, ADrawReplaysOnlyTheOutputOfACullSinceTheLastBegin) {
    EXPECT_FALSE(scene->hasOutput());
    scene->begin();
    scene->end(nullptr);
    EXPECT_TRUE(scene->hasOutput());
    scene->reset();
    EXPECT_FALSE(scene->hasOutput());
    scene->end(nullptr);
    scene->begin();
    EXPECT_FALSE(scene->hasOutput());
}

TEST_F(RenderSceneTest, TheDefaultCameraHasA45DegreeFieldOfView) {
    // A point on the edge of a 45 degree horizontal field lands on the edge of the picture.
    const kvMatrix44f& p = scene->getProjectionMatrix();
    const float z = -10.0f;
    const float x = std::tan(0.7853982f / 2) * 10.0f;
    const float clipX = x * p.m[0] + z * p.m[8] + p.m[12];
    const float clipW = x * p.m[3] + z * p.m[11] + p.m[15];
    EXPECT_NEAR(clipX / clipW, 1.0f, 1e-4f);
}

TEST_F(RenderSceneTest, ASavedSceneReadsBackAsASceneFileWithItsGraph) {
    clModelObject model;
    model.init("linked");
    scene->link(&model, 3);
    const std::string file = scratch.path() + "/scene.kvb";
    ASSERT_TRUE(scene->saveKVB(file.c_str()));
    kvResource* resources = kvResource::getGlobalResource();
    ASSERT_NE(resources, nullptr);
    ASSERT_NE(resources->load(file.c_str()), nullptr);
    auto* info = static_cast<kvSceneInfo*>(resources->getInfoByType(file.c_str(), "kvSceneInfo", 0));
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->_sceneGraph, nullptr);
    EXPECT_STREQ(info->getName(), file.c_str());
    auto* root = static_cast<kvGroup*>(info->_sceneGraph);
    ASSERT_EQ(root->getChildCount(), 1);
    auto* state = static_cast<kvAttrSet*>(root->getChild(0));
    ASSERT_EQ(state->getChildCount(), 4);
    EXPECT_NE(kvNode::findNamedNodeOfType(root, "linked", kvTransform::getClassMeta()), nullptr);
    resources->unload(file.c_str());
    scene->unlink(&model, 3);
}

} // namespace
