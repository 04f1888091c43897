#pragma once

// A running engine with the scene-graph module registered and a recording
// context whose capability answers give four texture stages; attribute stacks
// built with each class's registered defaults.

#include "SgFixture.h"
#include "engine/attrs/kvAttrDefaultManager.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvCapabilityManager.h"
#include "engine/sg/kvAttrStackManager.h"
#include "tests/engine/gfx/support/RecordingContext.h"

class RenderTest : public SgTest {
protected:
    void SetUp() override {
        SgTest::SetUp();
        vc.adopt(Zuz::Gfx::kvRecordingVisualContext::_instantiate());
        vc->setAnswer("getCapability", 4);
        caps.adopt(Zuz::Gfx::kvVisualContextCapabilityManager::_instantiate());
        caps->setVisualContext(vc.get());
        defaults.adopt(Zuz::Attrs::kvGenericAttrDefaultManager::_instantiate());
    }
    void TearDown() override {
        defaults = nullptr;
        caps = nullptr;
        vc = nullptr;
        SgTest::TearDown();
    }

    // A manager with stacks for every attribute class registered so far.
    Zuz::Core::kvSmartPointer<Zuz::Sg::kvAttrStackManager> makeStacks() {
        Zuz::Core::kvSmartPointer<Zuz::Sg::kvAttrStackManager> m;
        m.adopt(Zuz::Sg::kvAttrStackManager::_instantiate());
        m->setup(Zuz::Attrs::kvAttr::getClassMeta(), defaults.get(), caps.get());
        return m;
    }
    template <class A> Zuz::Core::kvSmartPointer<A> makeAttr() {
        Zuz::Core::kvSmartPointer<A> a;
        a.adopt(A::_instantiate());
        return a;
    }

    Zuz::Core::kvSmartPointer<Zuz::Gfx::kvRecordingVisualContext> vc;
    Zuz::Core::kvSmartPointer<Zuz::Gfx::kvVisualContextCapabilityManager> caps;
    Zuz::Core::kvSmartPointer<Zuz::Attrs::kvGenericAttrDefaultManager> defaults;
};
