#include "engine/core/memory/kvArenaMemoryPool.h"
#include "engine/core/memory/kvMallocMemory.h"
#include "MemoryTestSupport.h"

#include <gtest/gtest.h>

using namespace Zuz::Core;

TEST(ArenaPool, Placeholder) {
    auto* pool = new kvArenaMemoryPool;
    pool->activate();
    void* p = pool->malloc(10);
    ASSERT_NE(p, nullptr);
    pool->free(p);
    pool->unref();
}
