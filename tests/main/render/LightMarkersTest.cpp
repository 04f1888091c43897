// Scene lights: light markers found in a loaded model and grouped by kind, and directional lights
// made from a course description read as data.
#include "main/render/nsGameSceneUtil.h"

#include "engine/attrs/kvLightAttr.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvSwitch.h"
#include "engine/sg/kvTransform.h"
#include "main/render/clLightObject.h"
#include "main/render/clModelObject.h"
#include "main/render/nsLightObject.h"
#include "main/util/lua/clLuaObject.h"
#include "tests/main/render/RenderFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Math;
using namespace Zuz::Sg;
using nsGameSceneUtil::stPosition;

namespace {

template <class T> kvSmartPointer<T> make(const char* name, kvGroup* parent) {
    kvSmartPointer<T> node;
    node.adopt(static_cast<T*>(T::_instantiate()));
    node->setName(name);
    if (parent)
        parent->appendChild(node.get());
    return node;
}

kvSmartPointer<kvTransform> locator(kvGroup* parent, float x, float y, float z,
                                    const char* name = "locator") {
    kvSmartPointer<kvTransform> t = make<kvTransform>(name, parent);
    t->_m.m[12] = x;
    t->_m.m[13] = y;
    t->_m.m[14] = z;
    return t;
}

using LightMarkersTest = render_test::RenderTest;

TEST_F(LightMarkersTest, MarkersAreGroupedByTheNearestKindGroupAndNumberedByNullGroups) {
    kvSmartPointer<kvGroup> root = make<kvGroup>("lights", nullptr);
    locator(root.get(), 1, 2, 3); // kind 0, before any "null": group -1
    kvGroup* blue = make<kvGroup>("blue", root.get()).get();
    kvGroup* white = make<kvGroup>("white", blue).get();
    locator(white, 4, 5, 6); // the nearest kind group decides: white (0)
    kvGroup* null0 = make<kvGroup>("null", blue).get();
    locator(null0, 7, 8, 9); // blue, group 0
    kvGroup* null1 = make<kvGroup>("null", blue).get();
    kvSmartPointer<kvTransform> two = locator(null1, 10, 0, 0);
    locator(two.get(), 99, 99, 99); // below a marker: not searched
    locator(null1, 11, 0, 0);
    // Not markers: a switch named like a kind passes the kind on unchanged, a switch is searched
    // through, a transform of another name is not a light.
    kvGroup* yellowSwitch = make<kvSwitch>("yellow", root.get()).get();
    locator(yellowSwitch, 12, 0, 0);             // still kind 0, group 1
    locator(yellowSwitch, 13, 0, 0, "locator2"); // another name
    kvGroup* orange = make<kvGroup>("orange", root.get()).get();
    kvAttrSet* set = make<kvAttrSet>("set", orange).get();
    locator(set, 14, 0, 0); // orange through an attribute set

    clModelObject model(writeGraph("lights.kvb", root.get()).c_str(), false);
    std::vector<stPosition> street[4];
    nsGameSceneUtil::StreetLightPositionGet(&model, street);
    auto show = [](const std::vector<stPosition>& v) {
        std::string s;
        for (const auto& p : v)
            s += "(" + std::to_string(int(p.x)) + "," + std::to_string(p.group) + ")";
        return s;
    };
    EXPECT_EQ(show(street[0]), "(1,-1)(4,-1)(12,1)");
    EXPECT_EQ(show(street[1]), "");
    EXPECT_EQ(show(street[2]), "(14,1)");
    EXPECT_EQ(show(street[3]), "(7,0)(10,1)(11,1)");
    ASSERT_FALSE(street[0].empty());
    EXPECT_FLOAT_EQ(street[0][0].y, 2);
    EXPECT_FLOAT_EQ(street[0][0].z, 3);

    int counts[4] = {-1, -1, -1, -1};
    nsGameSceneUtil::StreetLightMemberGet(&model, counts);
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[2], 1);
    EXPECT_EQ(counts[3], 3);

    // The building kinds know none of these names: every light is of kind 0.
    int building[5] = {-1, -1, -1, -1, -1};
    nsGameSceneUtil::BuildingLightMemberGet(&model, building);
    EXPECT_EQ(building[0], 7);
    EXPECT_EQ(building[4], 0);
    int none[4] = {-1, -1, -1, -1};
    nsGameSceneUtil::StreetLightMemberGet(nullptr, none);
    EXPECT_EQ(none[0], 0);
}

TEST_F(LightMarkersTest, BuildingKinds) {
    kvSmartPointer<kvGroup> root = make<kvGroup>("b", nullptr);
    for (const char* kind : {"red1", "red2", "red3", "white1", "white2"}) {
        kvGroup* g = make<kvGroup>(kind, root.get()).get();
        locator(make<kvGroup>("null", g).get(), 1, 0, 0);
    }
    clModelObject model(writeGraph("b.kvb", root.get()).c_str(), false);
    std::vector<stPosition> building[5];
    nsGameSceneUtil::BuildingLightPositionGet(&model, building);
    for (int k = 0; k < 5; ++k) {
        ASSERT_EQ(building[k].size(), 1u) << k;
        EXPECT_EQ(building[k][0].group, k);
    }
}

// Three lights; light 1 has no length to its direction.
const char* const kThreeLights = R"(
LightParamMemberGet = 3
LightParamTypeGet = {'DIRECTIONAL', 'DIRECTIONAL', 'DIRECTIONAL'}
LightParamDiffuseGet = {{1, 0.5, 0.25, 1}, {0, 0, 0, 1}, {0.1, 0.2, 0.3, 0.4}}
LightParamAmbientGet = {{0.2, 0.2, 0.2, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}}
LightParamSpecularGet = {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}}
LightParamDirectionGet = {{0, 2, 0}, {0, 0, 0}, {3, 0, -4}}
)";

class LightsFromDescriptionTest : public zz::test::RunningEngine {
protected:
    void SetUp() override {
        RunningEngine::SetUp();
        lua = clLuaObject::fromData(kThreeLights);
        ASSERT_TRUE(lua && !lua->failed());
    }
    static void expectVec(const kvVec3f& v, float x, float y, float z) {
        EXPECT_FLOAT_EQ(v.x, x);
        EXPECT_FLOAT_EQ(v.y, y);
        EXPECT_FLOAT_EQ(v.z, z);
    }
    std::unique_ptr<clLuaObject> lua;
};

TEST_F(LightsFromDescriptionTest, AllDescribedLightsAreMadeDirectionalAndOn) {
    clLightObject lights;
    ASSERT_EQ(lights.create(), 1u); // an earlier light keeps its handle
    EXPECT_EQ(nsLightObject::LightSetFromLua(*lua, &lights, -1), 2);
    ASSERT_EQ(lights.getLightCount(), 4);
    EXPECT_EQ(lights.getHandleMask(), 0xFu);
    const auto* first = lights.getLight(1)->m_light.get();
    EXPECT_EQ(first->_lightType, 0);
    EXPECT_FLOAT_EQ(first->_diffuse.y, 0.5f);
    EXPECT_FLOAT_EQ(first->_ambient.x, 0.2f);
    expectVec(first->_direction, 0, 1, 0);
    expectVec(lights.getLight(2)->m_light->_direction, 0, -1, 0); // defined, not NaN
    expectVec(lights.getLight(3)->m_light->_direction, 0.6f, 0, -0.8f);
    EXPECT_FLOAT_EQ(lights.getLight(3)->m_light->_specular.w, 1);
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(lights.getLight(i)->m_state->_enabled) << i;
}

TEST_F(LightsFromDescriptionTest, TheCountAskedFor) {
    clLightObject lights;
    EXPECT_EQ(nsLightObject::LightSetFromLua(*lua, &lights, 4), -1); // more than described
    EXPECT_EQ(lights.getLightCount(), 0);
    EXPECT_EQ(nsLightObject::LightSetFromLua(*lua, &lights, 1), 1);
    EXPECT_EQ(lights.getLightCount(), 1);

    auto empty = clLuaObject::fromData("Other = 1");
    EXPECT_EQ(nsLightObject::LightSetFromLua(*empty, &lights, 0), -1);
    EXPECT_EQ(lights.getLightCount(), 1);
}

TEST_F(LightsFromDescriptionTest, AFullSetSkipsTheLightsThatDoNotFit) {
    clLightObject lights;
    for (int i = 0; i < 31; ++i)
        lights.create();
    EXPECT_EQ(nsLightObject::LightSetFromLua(*lua, &lights, 0), int(0x80000000u));
    EXPECT_EQ(lights.getLightCount(), 32);
    EXPECT_EQ(nsLightObject::LightSetFromLua(*lua, &lights, 0), -1);
    EXPECT_EQ(lights.getLightCount(), 32);
}

} // namespace
