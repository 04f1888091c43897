#include "MemoryTestSupport.h"
#include "engine/core/memory/kvMemoryPool.h"
#include "engine/core/memory/kvMemoryPoolContext.h"
#include "engine/core/memory/kvMemoryPoolInfo.h"

#include "engine/core/kvArkCore.h"
#include "engine/core/kvRegistry.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Zuz::Core;

// The engine configures its pools from the ini file it loads at start.
TEST(PoolConfiguration, IniSectionsDescribeThePools) {
    MemoryMessages messages;
    static const char ini[] = "[CORE]\n"
                              "separatePools = false\n"
                              "useAliasMemoryPoolRelease = false\n"
                              "defaultPoolPreSize = 1048576\n"
                              "[MEMORYPOOLS]\n"
                              "Geometry = GeometryPool\n"
                              "Later = LaterPool\n"
                              "Scratch = ScratchPool\n"
                              "[GeometryPool]\n"
                              "Class = kvMallocMemoryPool\n"
                              "[LaterPool]\n"
                              "Handle = kKVMemoryPoolHandleGeometry\n"
                              "Class = kvMallocMemoryPool\n"
                              "ReleaseOptions = Zero AutoLock UseGlobalLock\n"
                              "ReleaseMessages = WarningMessages\n"
                              "[ScratchPool]\n"
                              "Handle = User5\n"
                              "Size = 65536\n"
                              "ArenaType = Fixed\n";
    kvSetKelvaneIniContents(ini);
    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), kSuccess);
    kvMemoryPoolContext* main = kvKelvaneMemoryPoolContext;
    EXPECT_FALSE(main->getFlags() & kvMemoryPoolContext::kSeparatePools);
    EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolMediumTerm), kvGetMemoryPool(kKVMemoryPoolDefault));
    kvMemoryPool* g = kvGetMemoryPool(kKVMemoryPoolGeometry);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->getClassName(), "kvMallocMemoryPool");
    EXPECT_EQ(g->getPoolOptionFlags(), 28) << "the later description of the handle wins";
    EXPECT_EQ(g->getMessageLevel(), kvMemoryPool::kWarningMessages);
    EXPECT_STREQ(main->getMemoryPoolName(kKVMemoryPoolGeometry), "Later");
    EXPECT_GE(kvGetMemoryPool(kKVMemoryPoolDefault)->getDynamicSize(), size_t(1) << 20);
    kvMemoryPool* s = kvGetMemoryPool(kKVMemoryPoolUser5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getFixedSize(), 65536u);
    kvReleaseKelvane();
    kvSetKelvaneIniContents(nullptr);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

TEST(PoolConfiguration, ADescriptionWithANegativeSizeIsRefused) {
    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), kSuccess);
    kvRegistry& registry = *kvRegistry::_instantiate();
    const int section = registry.findSection("Bad", true);
    registry.setValue(section, "Size", -5);
    kvMemoryPoolInfo info;
    EXPECT_EQ(kvMemoryPoolContext::readMemoryPoolInfo(&registry, "Bad", info), kFailure);
    EXPECT_EQ(kvMemoryPoolContext::readMemoryPoolInfo(&registry, "Missing", info), kFailure);
    registry.release();
    kvReleaseKelvane();
}
