// The game's state attributes write their values into the render context's named state collections,
// where shader programs read them; the view-space processor fills two of them from the camera.
#include "main/render/ext/kvGameStateAttrs.h"

#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/gfx/kvCustomState.h"
#include "engine/sg/kvAttrStackManager.h"
#include "engine/sg/kvFrustCullTraversal.h"
#include "main/render/ext/kvViewSpaceProcessor.h"
#include "tests/main/render/RenderFixture.h"

#include <gtest/gtest.h>

using namespace Zuz;
using namespace Zuz::Core;
using namespace Zuz::Gfx;
using namespace Zuz::Math;

namespace {

class GameStateAttrsTest : public render_test::RenderTest {
protected:
    kvVisualContext* vc() const { return graphics->getRenderBuffer()->getVisualContext(); }
    // The value of the first state of a collection, by the collection's name.
    kvVec4f vectorOf(const char* collection) const {
        const int handle = vc()->getCustomStateHandle(collection);
        EXPECT_GE(handle, 0) << collection;
        auto* state = static_cast<kvCustomVectorState*>(vc()->getStateObject(handle, 0));
        return state ? state->_value : kvVec4f(-1, -1, -1, -1);
    }
    template <class A> kvSmartPointer<A> make() {
        kvSmartPointer<A> a;
        a.adopt(A::_instantiate());
        return a;
    }
};

TEST_F(GameStateAttrsTest, TheLastAppliedEyePositionIsWhatTheCollectionHolds) {
    auto first = make<kvEyePositionAttr>();
    auto second = make<kvEyePositionAttr>();
    first->_position = kvVec3f(1, 2, 3);
    second->_position = kvVec3f(4, 5, 6);
    first->apply(vc());
    second->apply(vc());
    const kvVec4f v = vectorOf("eye.worldspace.position");
    EXPECT_EQ(v, kvVec4f(4, 5, 6, 0));
}

TEST_F(GameStateAttrsTest, TimeAttributesScaleTheRenderingTime) {
    auto time = make<kvScaledTimeAttr>();
    EXPECT_FLOAT_EQ(time->_timeScale, 1.0f);
    time->_timeScale = 0.5f;
    vc()->_renderingTime = 1000;
    time->apply(vc());
    EXPECT_EQ(vectorOf("time"), kvVec4f(500, 0, 0, 0));

    auto water = make<kvWaterParametersAttr>();
    water->_timeScale = 2.0f;
    water->_height = 7.0f;
    water->_frequency = 8.0f;
    water->apply(vc());
    EXPECT_EQ(vectorOf("waterparameters"), kvVec4f(2000, 7, 8, 0));
    // Reading back takes height and frequency, never the scale.
    auto other = make<kvWaterParametersAttr>();
    other->_timeScale = 3.0f;
    static_cast<kvCustomVectorState*>(vc()->getStateObject(vc()->getCustomStateHandle("waterparameters"), 0))
        ->_value = kvVec4f(9, 2, 3, 0);
    other->synchronizeDefault(vc());
    EXPECT_FLOAT_EQ(other->_timeScale, 3.0f);
    EXPECT_FLOAT_EQ(other->_height, 2.0f);
    EXPECT_FLOAT_EQ(other->_frequency, 3.0f);
}

TEST_F(GameStateAttrsTest, AWorldMatrixNotYetUpdatedWritesZeros) {
    auto world = make<kvWorldMatrixAttr>();
    world->apply(vc());
    const int handle = vc()->getCustomStateHandle("world.transform");
    ASSERT_GE(handle, 0);
    auto* state = static_cast<kvCustomMatrixState*>(vc()->getStateObject(handle, 0));
    EXPECT_EQ(state->_value, kvMatrix44f::zeroMatrix);
    // Reset unregisters; the next apply registers again.
    world->reset();
    EXPECT_EQ(vc()->getCustomStateHandle("world.transform"), -1);
    world->apply(vc());
    EXPECT_GE(vc()->getCustomStateHandle("world.transform"), 0);
}

TEST_F(GameStateAttrsTest, TheViewSpaceProcessorTakesTheEyeAndTheModelViewInForce) {
    kvSmartPointer<Sg::kvFrustCullTraversal> traversal;
    traversal.adopt(Sg::kvFrustCullTraversal::_instantiate());
    traversal->setVisualContext(vc());
    kvMatrix44f view = kvMatrix44f::identityMatrix;
    traversal->setViewMatrix(&view);
    traversal->reset();
    auto moved = make<Attrs::kvModelViewMatrixAttr>();
    moved->_m = kvMatrix44f::identityMatrix;
    moved->_m.m[12] = 1;
    moved->_m.m[13] = 2;
    moved->_m.m[14] = 3;
    traversal->getAttrStackManager()->pushAttr(moved.get());

    auto processor = make<kvViewSpaceProcessor>();
    processor->update(nullptr, traversal.get()); // neither attribute: nothing happens
    EXPECT_TRUE(processor->configure(nullptr, nullptr));
    auto eye = make<kvEyePositionAttr>();
    auto world = make<kvWorldMatrixAttr>();
    eye->_position = kvVec3f(9, 9, 9);
    kvSmartPointerAssign(processor->_eyePosition, eye.get());
    kvSmartPointerAssign(processor->_worldTransform, world.get());
    processor->update(nullptr, traversal.get());
    EXPECT_EQ(eye->_position, kvVec3f(0, 0, 0));
    EXPECT_EQ(world->_matrix, moved->_m);

    // An override pushed above wins over a matrix pushed later below it.
    auto over = make<Attrs::kvModelViewMatrixAttr>();
    over->_m = kvMatrix44f::identityMatrix;
    over->_m.m[12] = 5;
    traversal->getAttrStackManager()->pushOverride(over.get());
    auto later = make<Attrs::kvModelViewMatrixAttr>();
    traversal->getAttrStackManager()->pushAttr(later.get());
    processor->update(nullptr, traversal.get());
    EXPECT_FLOAT_EQ(world->_matrix.m[12], 5);
    traversal->getAttrStackManager()->popAttr(later.get());
    traversal->getAttrStackManager()->popOverride(over.get());
    traversal->getAttrStackManager()->popAttr(moved.get());
    kvSmartPointerAssign(processor->_eyePosition, static_cast<kvEyePositionAttr*>(nullptr));
    kvSmartPointerAssign(processor->_worldTransform, static_cast<kvWorldMatrixAttr*>(nullptr));
}

} // namespace
