#pragma once

// The engine started for one test and stopped after it; on the way out nothing the test made may
// be left. Header only: every engine test links the core already.

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvObject.h"

#include <gtest/gtest.h>

namespace zz::test {

class RunningEngine : public ::testing::Test {
protected:
    // What TearDown checks once the engine has stopped.
    enum class Leftovers {
        Ignored,          // nothing
        NoObjects,        // every engine object is gone
        NoObjectsOrBlocks // and every block of the core heap
    };

    // No engine runs before; this test's start succeeds.
    void SetUp() override {
        ASSERT_EQ(Zuz::Core::kvGetKelvaneRefCount(), 0) << "an engine already runs";
        ASSERT_EQ(Zuz::Core::kvRefKelvane(Zuz::Core::kKelvaneVersion), 0);
    }

    // Stops the engine (when it still runs) and checks what `leftovers` asks.
    void TearDown() override {
        if (Zuz::Core::ArkCore)
            Zuz::Core::kvReleaseKelvane();
        if (leftovers == Leftovers::Ignored)
            return;
        EXPECT_EQ(Zuz::Core::ArkCore, nullptr);
        EXPECT_EQ(Zuz::Core::gStatObjectCount, 0);
        if (leftovers == Leftovers::NoObjectsOrBlocks) {
            EXPECT_EQ(Zuz::Core::kvCoreHeap::liveBlockCount(), 0);
        }
    }

    Leftovers leftovers = Leftovers::NoObjectsOrBlocks;
};

} // namespace zz::test
