#pragma once

#include "engine/core/kvArkCore.h"
#include "engine/core/kvObject.h"
#include "engine/core/kvSmartPointer.h"

#include <gtest/gtest.h>

// Runs each test inside a started engine and checks on the way out that
// every engine object the test made has gone.
class SysEngineTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Zuz::Core::kvGetKelvaneRefCount(), 0);
        ASSERT_EQ(Zuz::Core::kvRefKelvane(Zuz::Core::kKelvaneVersion), Zuz::kSuccess);
    }
    void TearDown() override {
        Zuz::Core::kvReleaseKelvane();
        EXPECT_EQ(Zuz::Core::ArkCore, nullptr);
        EXPECT_EQ(Zuz::Core::gStatObjectCount, 0);
    }
};

// Takes over the creation reference of a new engine object.
template <class T> Zuz::Core::kvSmartPointer<T> adopt(T* object) {
    Zuz::Core::kvSmartPointer<T> held;
    held.adopt(object);
    return held;
}
