#include "EngineFixture.h"

#include <regex>

#include "engine/core/kvArkCore.h"
#include "engine/core/kvCoreHeap.h"
#include "engine/core/kvObject.h"

using namespace Zuz::Core;

void EngineTest::SetUp() {
    ASSERT_EQ(kvGetKelvaneRefCount(), 0);
    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), 0);
}

void EngineTest::TearDown() {
    kvReleaseKelvane();
    EXPECT_EQ(ArkCore, nullptr);
    EXPECT_EQ(gStatObjectCount, 0);
    EXPECT_EQ(kvCoreHeap::liveBlockCount(), 0);
}

std::string maskAddresses(const std::string& text) {
    static const std::regex address("0x[0-9a-f]+");
    return std::regex_replace(text, address, "0x@");
}

std::string capturePrinted(void (*fn)(void*), void* data) {
    ::testing::internal::CaptureStdout();
    fn(data);
    return maskAddresses(::testing::internal::GetCapturedStdout());
}
