#include "MemoryTestSupport.h"
#include "engine/core/memory/kvMemoryPool.h"
#include "engine/core/memory/kvMemoryPoolContext.h"
#include "engine/core/memory/kvMemoryPoolInfo.h"

#include "engine/core/kvRegistry.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Zuz::Core;

namespace {

kvResult startWith(kvRegistry* registry) {
    kvKelvaneMemoryPoolContext = new kvMemoryPoolContext("Main", 0);
    if (kvKelvaneMemoryPoolContext->bootstrapMemoryPoolInitialization() != kSuccess)
        return kFailure;
    return kvKelvaneMemoryPoolContext->globalMemoryPoolInitialize(registry);
}

} // namespace

TEST(PoolConfiguration, IniSectionsDescribeThePools) {
    MemoryMessages messages;
    kvRegistry registry;
    registry.setValue(kvRegistry::kCore, "separatePools", false);
    registry.setValue(kvRegistry::kCore, "useAliasMemoryPoolRelease", false);
    registry.setValue(kvRegistry::kCore, "defaultPoolPreSize", 1 << 20);
    const int pools = registry.findSection("MEMORYPOOLS", true);
    registry.setValue(pools, "Geometry", "GeometryPool");
    registry.setValue(pools, "Later", "LaterPool");
    registry.setValue(pools, "Scratch", "ScratchPool");
    const int geometry = registry.findSection("GeometryPool", true);
    registry.setValue(geometry, "Class", "kvMallocMemoryPool");
    const int later = registry.findSection("LaterPool", true);
    registry.setValue(later, "Handle", "kKVMemoryPoolHandleGeometry");
    registry.setValue(later, "Class", "kvMallocMemoryPool");
    registry.setValue(later, "ReleaseOptions", "Zero AutoLock UseGlobalLock");
    registry.setValue(later, "ReleaseMessages", "WarningMessages");
    const int scratch = registry.findSection("ScratchPool", true);
    registry.setValue(scratch, "Handle", "User5");
    registry.setValue(scratch, "Size", 65536);
    registry.setValue(scratch, "ArenaType", "Fixed");

    ASSERT_EQ(startWith(&registry), kSuccess);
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
    kvMemoryPoolsShutDown();
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

TEST(PoolConfiguration, ADescriptionWithANegativeSizeIsRefused) {
    kvRegistry registry;
    const int section = registry.findSection("Bad", true);
    registry.setValue(section, "Size", -5);
    kvMemoryPoolInfo info;
    EXPECT_EQ(kvMemoryPoolContext::readMemoryPoolInfo(&registry, "Bad", info), kFailure);
    EXPECT_EQ(kvMemoryPoolContext::readMemoryPoolInfo(&registry, "Missing", info), kFailure);
}
