// Attribute stacks: current attribute under pushes and overrides, the two
// flushes, light-state slots, rebuilding with other defaults.

#include <vector>

#include "RenderFixture.h"
#include "engine/attrs/kvLightAttr.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/core/object/kvMetaObject.h"

using namespace Zuz;
using namespace Zuz::Attrs;
using namespace Zuz::Core;
using namespace Zuz::Sg;

namespace {

std::vector<kvAttr*> contents(const kvNonRefCountedAttrList* list) {
    std::vector<kvAttr*> out;
    for (int i = 0; i < list->getCount(); ++i)
        out.push_back(list->get(i));
    return out;
}

class AttrStackTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        stacks = makeStacks();
        out.adopt(kvNonRefCountedAttrList::_instantiate());
    }
    void TearDown() override {
        out = nullptr;
        stacks = nullptr;
        RenderTest::TearDown();
    }
    std::vector<kvAttr*> incremental() {
        stacks->flushUpdateAttrs(out.get());
        return contents(out.get());
    }
    std::vector<kvAttr*> full() {
        stacks->flushAttrs(out.get());
        return contents(out.get());
    }
    kvAttr* current(kvMetaObject* type, int unit = 0) { return stacks->getCurrentAttr(type, unit); }

    kvSmartPointer<kvAttrStackManager> stacks;
    kvSmartPointer<kvNonRefCountedAttrList> out;
};

TEST_F(AttrStackTest, EveryConcreteClassHasStacksWithItsUnitCount) {
    // Texture binds take the capability's stage count; lights one; light states the configured maximum.
    EXPECT_NE(stacks->stackIndexOf(kvTextureBindAttr::getClassMeta(), 3), -1);
    EXPECT_EQ(stacks->stackIndexOf(kvTextureBindAttr::getClassMeta(), 4), -1);
    EXPECT_NE(stacks->stackIndexOf(kvLightStateAttr::getClassMeta(), 255), -1);
    EXPECT_NE(stacks->stackIndexOf(kvAlphaStateAttr::getClassMeta()), -1);
    for (int i = 0; i < stacks->_numAttrStacks; ++i)
        EXPECT_EQ(stacks->getStack(i)->current(), stacks->_attrDefaults->get(i)) << i;

    // An attribute whose unit lies beyond its class's stacks has no stack.
    auto bind = makeAttr<kvTextureBindAttr>();
    bind->setUnitID(4);
    EXPECT_EQ(stacks->stackIndexOf(bind.get()), -1);
    stacks->pushAttr(bind.get());
    EXPECT_EQ(stacks->_attrIncrementalUpdateList->getCount(), 0);
}

TEST_F(AttrStackTest, PushedAndPoppedBeforeAFlushEmitsNothing) {
    auto bind = makeAttr<kvTextureBindAttr>();
    bind->setUnitID(2);
    stacks->pushAttr(bind.get());
    EXPECT_EQ(current(kvTextureBindAttr::getClassMeta(), 2), bind.get());
    stacks->popAttr(bind.get());
    EXPECT_TRUE(incremental().empty());

    auto alpha = makeAttr<kvAlphaStateAttr>();
    alpha->setState(true);
    stacks->pushAttr(alpha.get());
    EXPECT_EQ(incremental(), std::vector<kvAttr*>{alpha.get()});
    EXPECT_TRUE(incremental().empty()) << "nothing changed since";
    stacks->popAttr(alpha.get());
    kvAttr* def = stacks->getStack(kvAlphaStateAttr::getClassMeta())->_default;
    EXPECT_EQ(incremental(), std::vector<kvAttr*>{def}) << "the default comes back";
}

TEST_F(AttrStackTest, IncrementalFlushKeepsOrderOfFirstChange) {
    auto blend = makeAttr<kvBlendStateAttr>();
    auto depth = makeAttr<kvDepthStateAttr>();
    auto alpha = makeAttr<kvAlphaStateAttr>();
    stacks->pushAttr(blend.get());
    stacks->pushAttr(depth.get());
    stacks->pushAttr(alpha.get());
    stacks->popAttr(depth.get()); // back to the default: not emitted
    EXPECT_EQ(incremental(), (std::vector<kvAttr*>{blend.get(), alpha.get()}));
}

TEST_F(AttrStackTest, OuterOverrideWinsUntilItIsPopped) {
    auto outer = makeAttr<kvBlendStateAttr>();
    auto inner = makeAttr<kvBlendStateAttr>();
    auto plain = makeAttr<kvBlendStateAttr>();
    kvMetaObject* type = kvBlendStateAttr::getClassMeta();
    stacks->pushOverride(outer.get());
    stacks->pushAttr(plain.get());
    EXPECT_EQ(current(type), outer.get());
    stacks->pushOverride(inner.get());
    EXPECT_EQ(current(type), outer.get()) << "an inner override does not take effect";
    stacks->popOverride(inner.get());
    EXPECT_EQ(current(type), outer.get());
    stacks->popAttr(plain.get());
    stacks->popOverride(outer.get());
    EXPECT_EQ(stacks->getStack(type)->_cachedOverride, -1);
    stacks->pushAttr(plain.get());
    EXPECT_EQ(current(type), plain.get()) << "the normal top rule is back";
}

TEST_F(AttrStackTest, FullFlushListsStateDifferingFromDefaults) {
    auto blend = makeAttr<kvBlendStateAttr>();
    auto depth = makeAttr<kvDepthStateAttr>();
    stacks->pushAttr(depth.get());
    stacks->pushAttr(blend.get());
    EXPECT_TRUE(stacks->_stackChanged);
    EXPECT_EQ(full(), (std::vector<kvAttr*>{depth.get(), blend.get()}));
    EXPECT_FALSE(stacks->_stackChanged);
    stacks->popAttr(depth.get());
    EXPECT_EQ(full(), std::vector<kvAttr*>{blend.get()});
    EXPECT_EQ(stacks->_attrRootUpdateList->getCount(), 1)
        << "the stack back at its default left the root list";
    EXPECT_EQ(full(), std::vector<kvAttr*>{blend.get()}) << "a second flush without changes is the same";
}

TEST_F(AttrStackTest, PopFunctionSeesTheTopAndTheManagersData) {
    static std::vector<std::pair<kvAttr*, void*>> seen;
    seen.clear();
    int data = 0;
    stacks->_popProcData = &data;
    stacks->setPopFunction(kvBlendStateAttr::getClassMeta(),
                           [](kvAttr* a, void* d) { seen.emplace_back(a, d); });
    auto blend = makeAttr<kvBlendStateAttr>();
    auto other = makeAttr<kvBlendStateAttr>();
    stacks->pushAttr(blend.get());
    stacks->popAttr(other.get()); // selects the stack only
    stacks->pushOverride(blend.get());
    stacks->popOverride(other.get()); // top is not "other": no call
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, blend.get());
    EXPECT_EQ(seen[0].second, &data);
}

TEST_F(AttrStackTest, LightStatesTakeSlotsUpToTheMaximum) {
    const int max = getSgMaxLightStateCount();
    ASSERT_EQ(max, 256);
    std::vector<kvSmartPointer<kvLightAttr>> lights;
    std::vector<kvSmartPointer<kvLightStateAttr>> states;
    for (int i = 0; i <= max; ++i) {
        lights.push_back(makeAttr<kvLightAttr>());
        states.push_back(makeAttr<kvLightStateAttr>());
        kvSmartPointerAssign(states.back()->_light, lights.back().get());
        states.back()->setState(true);
        stacks->pushLightState(states.back().get(), false);
    }
    EXPECT_TRUE(stacks->getLightState(lights[0].get()));
    EXPECT_TRUE(stacks->getLightState(lights[max - 1].get()));
    EXPECT_FALSE(stacks->getLightState(lights[max].get())) << "the light beyond the maximum was dropped";
    EXPECT_EQ(stacks->_lightAttrAddrs->getCount(), max);
    for (int i = 1; i < max; ++i)
        ASSERT_LT(uintptr_t(stacks->_lightAttrAddrs->get(i - 1)), uintptr_t(stacks->_lightAttrAddrs->get(i)));

    // A slot's default switches its light off.
    const int unit = stacks->getLightUnit(lights[3].get());
    auto* def =
        static_cast<kvLightStateAttr*>(stacks->getStack(kvLightStateAttr::getClassMeta(), unit)->_default);
    EXPECT_EQ(def->_light, lights[3].get());
    EXPECT_FALSE(def->_enabled);
    stacks->popLightState(states[3].get(), false);
    EXPECT_FALSE(stacks->getLightState(lights[3].get()));
    stacks->popLightState(states[max].get(), false); // no slot: nothing

    stacks->reset();
    for (auto& light : lights)
        ASSERT_FALSE(stacks->getLightState(light.get()));
    for (int u = 0; u < max; ++u)
        ASSERT_EQ(
            static_cast<kvLightStateAttr*>(stacks->getStack(kvLightStateAttr::getClassMeta(), u)->_default)
                ->_light,
            nullptr);
}

TEST_F(AttrStackTest, ResetBringsEveryStackBackToItsDefault) {
    auto blend = makeAttr<kvBlendStateAttr>();
    stacks->pushOverride(blend.get());
    stacks->pushAttr(blend.get());
    stacks->reset();
    kvAttrStack* s = stacks->getStack(kvBlendStateAttr::getClassMeta());
    EXPECT_EQ(s->getDepth(), 0);
    EXPECT_EQ(s->_cachedOverride, -1);
    EXPECT_EQ(s->current(), s->_default);
    EXPECT_EQ(s->_lastIncrementalFlushedAttr, s->_default);
    EXPECT_TRUE(incremental().empty());
    EXPECT_TRUE(full().empty());
}

TEST_F(AttrStackTest, SetupWithOtherManagersRebuildsEveryStack) {
    kvAttr* before = stacks->getStack(kvClearAttr::getClassMeta())->_default;
    vc->setAnswer("getCapability", 2);
    kvSmartPointer<kvVisualContextAttrDefaultManager> live;
    live.adopt(kvVisualContextAttrDefaultManager::_instantiate());
    kvSmartPointerAssign(live->_visualContext, static_cast<Gfx::kvVisualContext*>(vc.get()));
    stacks->setup(kvAttr::getClassMeta(), live.get(), caps.get());
    EXPECT_EQ(stacks->stackIndexOf(kvTextureBindAttr::getClassMeta(), 2), -1) << "two stages now";
    kvAttr* after = stacks->getStack(kvClearAttr::getClassMeta())->_default;
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(stacks->_defaultManager, live.get());
}

TEST_F(AttrStackTest, SimpleLightManagementQueuesStatesForTheNextFlush) {
    stacks->_simpleLightMgr = true;
    auto light = makeAttr<kvLightAttr>();
    auto on = makeAttr<kvLightStateAttr>();
    kvSmartPointerAssign(on->_light, light.get());
    on->setState(true);
    stacks->pushLightState(on.get(), false);
    stacks->popLightState(on.get(), false);
    const std::vector<kvAttr*> emitted = incremental();
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[0], on.get());
    auto* off = static_cast<kvLightStateAttr*>(emitted[1]);
    EXPECT_EQ(off->_light, light.get());
    EXPECT_FALSE(off->_enabled);
    EXPECT_TRUE(incremental().empty());
}

} // namespace
