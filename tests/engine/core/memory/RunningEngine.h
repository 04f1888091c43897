#pragma once

#include "engine/core/kvArkCore.h"
#include "engine/core/kvCoreHeap.h"
#include "engine/core/kvObject.h"

#include <gtest/gtest.h>

// The engine running for one test; on the way out every object and block it made must be gone.
class RunningEngine : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Zuz::kvRefKelvane(3500), 0); }
    void TearDown() override {
        if (Zuz::Core::ArkCore)
            Zuz::kvReleaseKelvane();
        EXPECT_EQ(Zuz::Core::ArkCore, nullptr);
        EXPECT_EQ(Zuz::Core::gStatObjectCount, 0);
        EXPECT_EQ(Zuz::Core::kvCoreHeap::liveBlockCount(), 0);
    }
};
