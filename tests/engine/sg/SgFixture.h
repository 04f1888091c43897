#pragma once

// A running engine with the scene-graph module (and the modules scene files
// need) registered.

#include "engine/agle/kvAGLEPlatform.h"
#include "engine/gfx/kvGfxPlatform.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvSgLibrary.h"
#include "tests/engine/core/object/EngineFixture.h"

class SgTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Zuz::Gfx::kvAGLEInstallPlatform();
        Zuz::Sg::kvArkRegisterForKVBFiles();
    }
    void TearDown() override {
        Zuz::Gfx::kvSetGfxPlatform(nullptr);
        EngineTest::TearDown();
    }

    template <class N> static N* make(const char* name = nullptr) {
        N* node = N::_instantiate();
        if (name)
            node->setName(name);
        return node;
    }
    // Appends child to group and drops the caller's reference.
    template <class N> static N* adopt(Zuz::Sg::kvGroup* group, N* child) {
        group->appendChild(child);
        child->release();
        return child;
    }
};
