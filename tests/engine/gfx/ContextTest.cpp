// The abstract visual context's own services, seen through the calls it
// makes on a recording context: the default-state reset, the custom-state
// registry and patch tessellation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/io/kvRegistry.h"
#include "engine/gfx/kvCustomState.h"
#include "engine/gfx/kvIndexArray.h"
#include "engine/gfx/kvVertexArray.h"
#include "engine/gfx/kvVisualContext.h"
#include "tests/engine/gfx/support/GfxFixture.h"

using namespace Zuz::Gfx;
using Zuz::Core::kvRegistry;

using VisualContext = GfxTest;

TEST_F(VisualContext, MadeThroughTheRegistryAsTheInstalledClassAndListed) {
    kvRecordingVisualContext* context = makeContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(kvVisualContext::findVisualContext(), context);
    EXPECT_EQ(context->getScissorType(), KV_GFX_SCISSOR_TYPE_EQUALS_VIEWPORT);
}

TEST_F(VisualContext, ResetOfNoGroupCallsNothing) {
    kvRecordingVisualContext* context = makeContext();
    context->clear();
    context->resetToDefault(KV_GFX_DEFAULT_STATE(0));
    EXPECT_TRUE(context->calls().empty());
}

TEST_F(VisualContext, ResetOfOneGroupSetsOnlyThatGroup) {
    struct Case {
        KV_GFX_DEFAULT_STATE group;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {KV_GFX_DEFAULT_STATE_FOG,
         {"setFogState(false)", "setFogDensity(0)", "setFogMode(2)", "setFogColor((0, 0, 0, 1))",
          "setFogNear(1)", "setFogFar(1000)"}},
        {KV_GFX_DEFAULT_STATE_LIGHTING,
         {"setLightingState(false)", "setNormalizeNormalsState(false)", "setSceneAmbient((0, 0, 0, 0))"}},
        {KV_GFX_DEFAULT_STATE_BLEND_MODE, {"setBlendingState(false)", "setBlendingSourceDestination(4, 5)"}},
        {KV_GFX_DEFAULT_STATE_STENCIL,
         {"setStencilState(false)", "setStencilRefVal(0)", "setStencilFunc(7)",
          "setStencilReadMask(4294967295)", "setStencilWriteMask(4294967295)", "setStencilOps(0, 0, 0)"}},
    };
    kvRecordingVisualContext* context = makeContext();
    for (const Case& c : cases) {
        context->clear();
        context->resetToDefault(c.group);
        EXPECT_EQ(context->calls(), c.calls) << "group " << int(c.group);
    }
}

TEST_F(VisualContext, TextureResetCoversTheStagesTheDeviceReports) {
    struct Case {
        int reported;
        int reset;
    };
    const Case cases[] = {{4, 4}, {32, 16}, {1000, 1}, {0, 1}, {-3, 1}};
    kvRecordingVisualContext* context = makeContext();
    for (const Case& c : cases) {
        context->setAnswer("getCapability", c.reported);
        context->clear();
        context->resetToDefault(KV_GFX_DEFAULT_STATE_TEXTURE);
        EXPECT_EQ(int(context->callsStartingWith("setTextureStageState(").size()), c.reset) << c.reported;
        EXPECT_EQ(context->callsStartingWith("setTextureStageState(").back(),
                  "setTextureStageState(" + std::to_string(c.reset - 1) + ", false)");
    }
}

TEST_F(VisualContext, ModesResetReadsCullingKeysAndWritesMissingOnes) {
    kvRegistry* registry = kvRegistry::getMainRegistry();
    ASSERT_NE(registry, nullptr);
    kvRecordingVisualContext* context = makeContext();
    context->clear();
    context->resetToDefault(KV_GFX_DEFAULT_STATE_MODES);
    EXPECT_EQ(context->callsStartingWith("setCullFaceState("),
              std::vector<std::string>{"setCullFaceState(false)"});
    int written = -1;
    EXPECT_TRUE(registry->getValue(kvRegistry::kGfx, "cullMode", written, 99, false));
    EXPECT_EQ(written, 0);

    registry->setValue(kvRegistry::kGfx, "cullEnable", true);
    registry->setValue(kvRegistry::kGfx, "cullMode", 1);
    context->clear();
    context->resetToDefault(KV_GFX_DEFAULT_STATE_MODES);
    EXPECT_EQ(context->callsStartingWith("setCullFace"),
              (std::vector<std::string>{"setCullFaceState(true)", "setCullFaceMode(1)"}));
}

TEST_F(VisualContext, CustomStateHandlesAndFieldNames) {
    kvRecordingVisualContext* context = makeContext();
    auto registerOne = [&](const char* name) {
        kvCustomState* state = kvCustomVectorState::_instantiate();
        kvCustomState* states[] = {state};
        const int handle = context->registerCustomState(states, 1, name);
        state->release();
        return handle;
    };
    EXPECT_EQ(registerOne("My_State"), 0);
    EXPECT_EQ(context->getCustomStateHandle("mystate"), 0);
    EXPECT_EQ(context->getStateFieldHandle("mystate.value"), 47);
    EXPECT_EQ(context->getStateFieldHandle("MYSTATE.VALUE"), 47);
    EXPECT_EQ(context->getStateFieldHandle("my_state.value"), 47);
    EXPECT_EQ(context->getStateFieldHandle("material.diffuse"), 3);
    EXPECT_EQ(context->getCustomStateHandleFromFieldHandle(47), 0);

    EXPECT_EQ(registerOne("second"), 1);
    EXPECT_EQ(context->deleteCustomState(0), Zuz::Core::kSuccess);
    EXPECT_EQ(registerOne("third"), 0);
    EXPECT_EQ(context->getCustomStateHandle("second"), 1);
    EXPECT_NE(context->deleteCustomState(7), Zuz::Core::kSuccess);

    context->removeAllCustomStates();
    EXPECT_EQ(registerOne("again"), 0);
    EXPECT_EQ(context->getStateFieldHandle("again.value"), 47);
}

TEST_F(VisualContext, PatchOfDefaultCountsDrawsEightTrianglesAndRestoresArrays) {
    kvRecordingVisualContext* context = makeContext();
    kvVertexArray* net = kvVertexArray::_instantiateFromPool(nullptr);
    ASSERT_NE(net, nullptr);
    ASSERT_GT(
        net->configure(kvVertexFormat(kvVertexFormat::kPosition | kvVertexFormat::kColor), 16, 0, nullptr),
        0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            net->setPosition(unsigned(4 * r + c), kvVec3f(float(c), float(r), 0.0f));
            net->setColor(unsigned(4 * r + c), 0xFFFFFFFFu);
        }
    context->setVertexArray(net);
    context->setIndexArray(nullptr);

    // At the draw: 9 grid vertices, 24 indices; the centre is the patch at
    // s = t = 0.5 with the colour the truncations leave.
    int drawn = 0;
    context->_drawObserver = [&](kvRecordingVisualContext& c) {
        ++drawn;
        kvVertexArray* grid = c.getVertexArray();
        kvIndexArray* indices = c.getIndexArray();
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(grid, net);
        ASSERT_NE(indices, nullptr);
        EXPECT_EQ(grid->_numVerts, 9u);
        EXPECT_EQ(indices->_numIndices, 24u);
        kvVec3f centre, corner;
        grid->getPosition(4, centre);
        EXPECT_FLOAT_EQ(centre.x, 1.5f);
        EXPECT_FLOAT_EQ(centre.y, 1.5f);
        grid->getPosition(8, corner);
        EXPECT_FLOAT_EQ(corner.x, 3.0f);
        EXPECT_FLOAT_EQ(corner.y, 3.0f);
        EXPECT_EQ(grid->getColor(0) & 0xFFu, 255u);
        EXPECT_EQ(grid->getColor(4) & 0xFFu, 240u);
    };
    context->clear();
    context->drawPatch(KV_GFX_DRAW_PATCH_BEZIER, 4, 4, 0);
    context->_drawObserver = nullptr;
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(context->callsStartingWith("draw("), std::vector<std::string>{"draw(3, 8, 0)"});
    EXPECT_EQ(context->getVertexArray(), net);
    EXPECT_EQ(context->getIndexArray(), nullptr);
    net->release();
}
