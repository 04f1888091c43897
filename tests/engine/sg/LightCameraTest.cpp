// Light sets, light-state sets, cameras and the scene information's
// snapshots of textures and animation time.

#include <vector>

#include "FieldTable.h"
#include "SgFixture.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvCamera.h"
#include "engine/sg/kvGraphPath.h"
#include "engine/sg/kvLightSet.h"
#include "engine/sg/kvSceneInfo.h"
#include "engine/sg/kvShaderNodes.h"
#include "engine/sg/kvTransform.h"
#include "engine/sg/kvTransformSource.h"

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Sg;
using Zuz::Attrs::kvLightAttr;
using Zuz::Attrs::kvLightStateAttr;
using Zuz::Math::kvMatrix44f;
using Zuz::Math::kvVec3f;

namespace {

using LightCameraTest = SgTest;

TEST_F(LightCameraTest, Schemas) {
    expectOwnFields(kvLightSet::getClassMeta(), kvNode::getClassMeta(),
                    {{"_lights", "ref kvLightList", nullptr, true, true}});
    expectOwnFields(kvLightStateSet::getClassMeta(), kvGroup::getClassMeta(),
                    {{"_lightEnables", "ref kvLightStateAttrList", nullptr, true, true}});
    expectOwnFields(kvCamera::getClassMeta(), kvNode::getClassMeta(),
                    {{"_cameraType", "kvEnumMetaField", "CameraPoint"},
                     {"_horizontalFieldOfView", "kvFloatMetaField", "45.000000"},
                     {"_nearPlane", "kvFloatMetaField", "0.000000"},
                     {"_farPlane", "kvFloatMetaField", "0.000000"},
                     {"_deadfield1", "kvBoolMetaField", "false"},
                     {"_left", "kvFloatMetaField", "0.000000"},
                     {"_right", "kvFloatMetaField", "0.000000"},
                     {"_top", "kvFloatMetaField", "0.000000"},
                     {"_bottom", "kvFloatMetaField", "0.000000"},
                     {"_projectionType", "kvEnumMetaField", "CameraPerspective"}});
    expectOwnFields(kvDOFCamera::getClassMeta(), kvCamera::getClassMeta(),
                    {{"_focusDistance", "kvFloatMetaField", "5.000000"},
                     {"_blurriness", "kvFloatMetaField", "2.000000"},
                     {"_shader", "ref kvDOFShader", nullptr}});
    auto* shader = static_cast<kvObjectRefMetaField*>(kvDOFCamera::getClassMeta()->getMetaField("_shader"));
    EXPECT_FALSE(shader->_refCounted);
    expectOwnFields(kvSceneInfo::getClassMeta(), kvInfo::getClassMeta(),
                    {{"_sceneGraph", "ref kvNode", nullptr},
                     {"_textures", "ref kvTextureList", nullptr, true, true},
                     {"_cameras", "ref kvGraphPathList", nullptr, true, true},
                     {"_animationBegin", "kvLongMetaField", "0"},
                     {"_animationEnd", "kvLongMetaField", "0"},
                     {"_upVector", "kvVec3fMetaField", "0.000000,1.000000,0.000000"},
                     {"_sceneGraphList", "ref kvNodeList", nullptr, true, true}});
    kvCamera* camera = make<kvCamera>();
    EXPECT_FALSE(camera->isTransformable());
    camera->release();
}

TEST_F(LightCameraTest, LightSetMarksItsAncestorsAndMovesItsLights) {
    kvGroup* root = make<kvGroup>();
    kvGroup* mid = adopt(root, make<kvGroup>());
    kvLightSet* lights = make<kvLightSet>();
    EXPECT_TRUE(lights->_flags & kvNode::HAS_LIGHT);
    adopt(mid, lights);
    EXPECT_TRUE(mid->_flags & kvNode::HAS_LIGHT);
    EXPECT_TRUE(root->_flags & kvNode::HAS_LIGHT);

    kvLightAttr* light = kvLightAttr::_instantiate();
    light->setPosition(kvVec3f(1, 0, 0));
    light->setDirection(kvVec3f(0, 0, -1));
    lights->_lights->append(light);
    light->release();
    kvMatrix44f m = kvMatrix44f::identityMatrix;
    m(0, 0) = 0, m(0, 1) = 1, m(1, 0) = -1, m(1, 1) = 0; // x turns to y
    m.setTranslation(kvVec3f(0, 0, 5));
    lights->transform(m);
    EXPECT_EQ(light->_position, kvVec3f(0, 1, 5));
    EXPECT_EQ(light->_direction, kvVec3f(0, 0, -1)); // a vector: no translation
    root->release();
}

TEST_F(LightCameraTest, FirstActiveLightClimbsFirstParents) {
    auto state = [](kvLightAttr* light, bool on) {
        kvLightStateAttr* s = kvLightStateAttr::_instantiate();
        kvSmartPointerAssign(s->_light, light);
        s->_enabled = on;
        return s;
    };
    kvLightAttr* near = kvLightAttr::_instantiate();
    kvLightAttr* far = kvLightAttr::_instantiate();
    kvLightStateSet* top = make<kvLightStateSet>();
    kvGroup* other = make<kvGroup>();
    kvLightStateSet* inner = adopt(top, make<kvLightStateSet>());
    kvNode* leaf = adopt(inner, make<kvNode>());
    other->appendChild(inner); // a second parent is never looked at
    for (kvLightStateAttr* s : {state(near, false), state(nullptr, true)}) {
        inner->_lightEnables->append(s);
        s->release();
    }
    kvLightStateAttr* topState = state(far, true);
    top->_lightEnables->append(topState);
    topState->release();
    EXPECT_EQ(kvLightStateSet::findFirstActiveLight(leaf), far); // inner has no usable entry
    kvLightStateAttr* on = state(near, true);
    inner->_lightEnables->append(on);
    on->release();
    EXPECT_EQ(kvLightStateSet::findFirstActiveLight(leaf), near);
    EXPECT_EQ(kvLightStateSet::findFirstActiveLight(other), nullptr);
    near->release();
    far->release();
    other->release();
    top->release();
}

TEST_F(LightCameraTest, DepthOfFieldCameraDrivesItsShader) {
    kvDOFCamera* camera = make<kvDOFCamera>();
    camera->activate(); // no shader: nothing happens
    camera->deactivate();
    kvDOFShader* shader = make<kvDOFShader>();
    camera->_shader = shader; // not counted
    camera->_horizontalFieldOfView = 60;
    camera->_nearPlane = 0.5f;
    camera->_farPlane = 900;
    shader->_bChanged = false;
    camera->activate();
    EXPECT_TRUE(shader->_bEnabled);
    EXPECT_EQ(shader->_fBlurriness, 2.0f);
    EXPECT_EQ(shader->_fFocusRange, 5.0f);
    EXPECT_EQ(shader->_fHFOV, 60.0f);
    EXPECT_EQ(shader->_fVFOV, -1.0f);
    EXPECT_EQ(shader->_fNearClip, 0.5f);
    EXPECT_EQ(shader->_fFarClip, 900.0f);
    EXPECT_EQ(shader->_fAspectRatio, 1.3333334f);
    EXPECT_TRUE(shader->_bChanged);
    camera->deactivate();
    EXPECT_FALSE(shader->_bEnabled);
    camera->_shader = nullptr;
    shader->release();
    camera->release();
}

// One path per route from the root to every camera: a camera shared by two groups gets two.
TEST_F(LightCameraTest, SceneInfoListsAPathToEveryCameraByEveryRoute) {
    kvGroup* root = make<kvGroup>("root");
    kvGroup* left = adopt(root, make<kvGroup>("left"));
    kvGroup* right = adopt(root, make<kvGroup>("right"));
    kvCamera* shared = adopt(left, make<kvCamera>("shared"));
    right->appendChild(shared);
    kvCamera* own = adopt(right, make<kvCamera>("own"));
    kvSceneInfo* info = kvSceneInfo::_instantiate();
    info->setSceneGraph(root);
    info->updateCameraList();
    ASSERT_NE(info->_cameras, nullptr);
    ASSERT_EQ(info->_cameras->getCount(), 3);
    const std::vector<std::vector<kvNode*>> routes = {
        {root, left, shared}, {root, right, shared}, {root, right, own}};
    for (int p = 0; p < 3; ++p) {
        kvGraphPath* path = info->_cameras->get(p);
        ASSERT_NE(path, nullptr);
        ASSERT_EQ(path->getDepth(), int(routes[size_t(p)].size())) << p;
        for (int d = 0; d < path->getDepth(); ++d)
            EXPECT_EQ(path->_path->get(d), routes[size_t(p)][size_t(d)]) << p << " " << d;
    }
    // Without a root the list is empty.
    info->setSceneGraph(nullptr);
    info->updateCameraList();
    ASSERT_NE(info->_cameras, nullptr);
    EXPECT_EQ(info->_cameras->getCount(), 0);
    info->release();
    root->release();
}

TEST_F(LightCameraTest, SceneInfoSnapshotsTexturesAndAnimationTime) {
    kvSceneInfo* info = kvSceneInfo::_instantiate();
    info->updateAnimationTime(); // no root: zeros, no crash
    info->updateTextureList();
    EXPECT_EQ(info->_textures->getCount(), 0);

    kvGroup* root = make<kvGroup>();
    info->setSceneGraph(root);
    root->release();
    kvTransform* t = adopt(root, make<kvTransform>());
    auto* sequence = kvTransformSequence1_5::_instantiate();
    sequence->setComponentChannels(kvTransformSequence::TRANSLATION);
    sequence->setKeyFrameCount(2);
    const kvVec3f zero;
    sequence->setTranslation(0, &zero);
    sequence->setTranslation(1, &zero);
    sequence->setTimeAsLong(0, 1000000000LL);
    sequence->setTimeAsLong(1, 3000000000LL);
    kvSmartPointerAssign(t->_transformInput, static_cast<kvTransformSource*>(sequence));
    sequence->release();
    kvGeometry* g = adopt(t, make<kvGeometry>());
    auto* texture = Attrs::kvTextureAttr::_instantiate();
    g->_attributes->append(texture);
    texture->release();

    info->updateAnimationTime();
    EXPECT_EQ(info->_animationBegin, 0);
    EXPECT_EQ(info->_animationEnd, 3000000000LL);
    info->updateTextureList();
    ASSERT_EQ(info->_textures->getCount(), 1);
    EXPECT_EQ(info->_textures->get(0), texture);

    EXPECT_EQ(info->resolve("scene", nullptr), nullptr); // no name: never the root
    info->setName("scene");
    EXPECT_EQ(info->resolve("scene", nullptr), root);
    info->release();
}

} // namespace
