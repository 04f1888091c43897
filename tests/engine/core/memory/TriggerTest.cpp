// Memory triggers: a pool operation that matches every chosen setting is reported, or handed to
// the installed handler, with the running operation count.

#include "MemoryTestSupport.h"
#include "engine/core/alloc/kvSystemMemory.h"
#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvBlockMemoryPool.h"
#include "engine/core/object/kvFixedSizeMemoryPool.h"
#include "engine/core/object/kvMallocMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvPageMemoryPool.h"
#include "engine/core/object/kvStackMemoryPool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace Zuz::Core;

namespace {

struct Hit {
    kvMemoryPool* pool;
    int type;
    kvMemory* address;
    int size, ordinal, count, match;
};
std::vector<Hit> gHits;

void record(kvMemoryPool* pool, int type, kvMemory* address, int size, int ordinal, int count, int match) {
    gHits.push_back({pool, type, address, size, ordinal, count, match});
}

// Sets the trigger up for one test and puts every setting back afterwards.
class Triggers : public ::testing::Test {
protected:
    void SetUp() override {
        gHits.clear();
        kvMemoryPool::_memoryOperationOrdinal = 0;
        kvMemoryPool::_triggerHandlerCallback = &record;
    }
    void TearDown() override {
        kvMemoryPool::_checkTriggerFlags = 0;
        kvMemoryPool::_checkAllocationType = 7;
        kvMemoryPool::_checkPoolIndex = kvMemoryPool::_checkSize = kvMemoryPool::_checkOrdinal = -1;
        kvMemoryPool::_checkEventTrackerOrdinal = -1;
        kvMemoryPool::_checkAddress = ~uintptr_t(0);
        kvMemoryPool::_triggerHandlerCallback = nullptr;
    }
    template <class Pool> PoolPtr<Pool> makePool() {
        PoolPtr<Pool> pool(new Pool);
        pool->setPoolOptionFlags(0);
        pool->activate();
        return pool;
    }
};

} // namespace

TEST_F(Triggers, NothingIsCheckedOrCountedWhileNoTriggerIsSet) {
    auto pool = makePool<kvArenaMemoryPool>();
    pool->free(pool->malloc(24));
    EXPECT_TRUE(gHits.empty());
    EXPECT_EQ(kvMemoryPool::_memoryOperationOrdinal.load(), 0);
}

// Each kind of pool stops on the N-th operation, the size, or the address handed out or given
// back; a trigger needs every chosen match.
TEST_F(Triggers, StopOnTheOperationTheSizeOrTheAddress) {
    auto arena = makePool<kvArenaMemoryPool>();
    auto mallocPool = makePool<kvMallocMemoryPool>();
    for (kvMemoryPool* pool :
         {static_cast<kvMemoryPool*>(arena.get()), static_cast<kvMemoryPool*>(mallocPool.get())}) {
        SCOPED_TRACE(pool->getClassName());
        gHits.clear();
        kvMemoryPool::_memoryOperationOrdinal = 0;
        kvMemoryPool::_checkOrdinal = 3;
        kvMemoryPool::_checkTriggerFlags = kvMemoryPool::kTriggerOrdinal;
        kvMemory* a = pool->malloc(40);
        kvMemory* b = pool->malloc(48);
        kvMemory* c = pool->realloc(b, 400); // the third operation
        pool->free(a);
        ASSERT_EQ(gHits.size(), 1u);
        EXPECT_EQ(gHits[0].pool, pool);
        EXPECT_EQ(gHits[0].type, kvMemoryPool::kTriggerReallocation);
        EXPECT_EQ(gHits[0].address, b);
        EXPECT_EQ(gHits[0].size, 400);
        EXPECT_EQ(gHits[0].ordinal, 3);
        EXPECT_EQ(gHits[0].count, -1);
        EXPECT_EQ(gHits[0].match & kvMemoryPool::kTriggerOrdinal, kvMemoryPool::kTriggerOrdinal);

        // Size and pool together: the size alone in another pool is no hit.
        gHits.clear();
        kvMemoryPool::_checkSize = 72;
        kvMemoryPool::_checkPoolIndex = pool->getMemoryPoolIndex();
        kvMemoryPool::_checkTriggerFlags = kvMemoryPool::kTriggerSize | kvMemoryPool::kTriggerPool;
        kvMemoryPool* other =
            pool == arena.get() ? static_cast<kvMemoryPool*>(mallocPool.get()) : arena.get();
        other->free(other->malloc(72));
        kvMemory* d = pool->malloc(72);
        ASSERT_EQ(gHits.size(), 1u);
        EXPECT_EQ(gHits[0].type, kvMemoryPool::kTriggerAllocation);
        EXPECT_EQ(gHits[0].address, d) << "an allocation is matched by the address it hands out";

        // The address of a block given back, for frees only.
        gHits.clear();
        kvMemoryPool::_checkAddress = reinterpret_cast<uintptr_t>(d);
        kvMemoryPool::_checkAllocationType = kvMemoryPool::kTriggerFree;
        kvMemoryPool::_checkTriggerFlags = kvMemoryPool::kTriggerAddress;
        pool->free(c);
        EXPECT_TRUE(gHits.empty());
        pool->free(d);
        ASSERT_EQ(gHits.size(), 1u);
        EXPECT_EQ(gHits[0].type, kvMemoryPool::kTriggerFree);
        EXPECT_EQ(gHits[0].address, d);
        EXPECT_GE(gHits[0].size, 72);
        TearDown();
        SetUp();
    }
}

// Every pool kind reports each allocation, reallocation and free once, in order, with the
// running operation count; what a kind does inside one operation (a stack pool's reallocation
// allocates, copies and frees; a calloc allocates) is not a further operation, and freeing a null
// block is none at all.
TEST_F(Triggers, EveryPoolKindReportsEachOperationOnce) {
    alignas(64) static uint8_t raw[64 * 1024];
    struct Kind {
        const char* name;
        std::function<PoolPtr<kvMemoryPool>()> make;
    };
    auto withRaw = [](kvMemoryPool* pool, size_t elementSize = 0) {
        PoolPtr<kvMemoryPool> owned(pool);
        owned->setPoolOptionFlags(0);
        if (elementSize)
            static_cast<kvFixedSizeMemoryPool*>(pool)->setElementSize(elementSize);
        owned->setRawMemoryForPool(raw, sizeof raw, false);
        owned->activate();
        return owned;
    };
    const Kind kinds[] = {
        {"page",
         [] {
             PoolPtr<kvMemoryPool> pool(new kvPageMemoryPool);
             pool->setPoolOptionFlags(0);
             pool->activate();
             return pool;
         }},
        {"block", [&] { return withRaw(new kvBlockMemoryPool); }},
        {"fixed-size", [&] { return withRaw(new kvFixedSizeMemoryPool, 256); }},
        {"stack", [&] { return withRaw(new kvStackMemoryPool); }},
        {"fast stack", [&] { return withRaw(new kvFastStackMemoryPool); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        PoolPtr<kvMemoryPool> pool = kind.make();
        ASSERT_TRUE(pool->isActive());
        gHits.clear();
        kvMemoryPool::_memoryOperationOrdinal = 0;
        kvMemoryPool::_checkPoolIndex = pool->getMemoryPoolIndex();
        kvMemoryPool::_checkTriggerFlags = kvMemoryPool::kTriggerPool;

        kvMemory* a = pool->malloc(40);
        kvMemory* b = pool->calloc(4, 12);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        kvMemory* c = pool->realloc(b, 100);
        pool->free(static_cast<kvMemory*>(nullptr));
        pool->free(a);
        if (c)
            pool->free(c);

        const std::vector<int> expectedTypes = {
            kvMemoryPool::kTriggerAllocation, kvMemoryPool::kTriggerAllocation,
            kvMemoryPool::kTriggerReallocation, kvMemoryPool::kTriggerFree};
        ASSERT_EQ(gHits.size(), expectedTypes.size() + (c ? 1u : 0u));
        for (size_t i = 0; i < gHits.size(); ++i) {
            EXPECT_EQ(gHits[i].pool, pool.get()) << i;
            EXPECT_EQ(gHits[i].type, i < expectedTypes.size() ? expectedTypes[i] : kvMemoryPool::kTriggerFree)
                << i;
            EXPECT_EQ(gHits[i].ordinal, int(i) + 1) << i;
            EXPECT_EQ(gHits[i].match, kvMemoryPool::kTriggerPool) << i;
        }
        EXPECT_EQ(gHits[0].address, a) << "an allocation is matched by the block it hands out";
        EXPECT_EQ(gHits[0].size, 40);
        EXPECT_EQ(gHits[1].address, b);
        EXPECT_EQ(gHits[1].size, 48);
        EXPECT_EQ(gHits[2].address, b) << "a reallocation is matched by the block passed in";
        EXPECT_EQ(gHits[2].size, 100);
        EXPECT_EQ(gHits[3].address, a);
        if (c) {
            EXPECT_EQ(gHits[4].address, c);
        }
        EXPECT_EQ(kvMemoryPool::_memoryOperationOrdinal.load(), int(gHits.size()));
        pool.reset();
        TearDown();
        SetUp();
    }
}

// The N-th operation stops a stack pool whatever the nesting inside earlier operations.
TEST_F(Triggers, TheOrdinalStopsTheSameOperationInANestingPool) {
    alignas(64) static uint8_t raw[16 * 1024];
    PoolPtr<kvStackMemoryPool> pool(new kvStackMemoryPool);
    pool->setPoolOptionFlags(0);
    pool->setRawMemoryForPool(raw, sizeof raw, false);
    pool->activate();
    kvMemoryPool::_checkOrdinal = 3;
    kvMemoryPool::_checkTriggerFlags = kvMemoryPool::kTriggerOrdinal;
    kvMemory* a = pool->malloc(16);
    kvMemory* b = pool->realloc(a, 64); // allocates, copies and frees inside
    kvMemory* c = pool->malloc(24);     // the third operation
    ASSERT_EQ(gHits.size(), 1u);
    EXPECT_EQ(gHits[0].type, kvMemoryPool::kTriggerAllocation);
    EXPECT_EQ(gHits[0].address, c);
    pool->free(c);
    pool->free(b);
}

// Without a handler the trigger is a notice, whatever the pool's message level.
TEST_F(Triggers, WithoutAHandlerTheTriggerIsANotice) {
    MemoryMessages messages;
    kvMemoryPool::_triggerHandlerCallback = nullptr;
    auto pool = makePool<kvArenaMemoryPool>();
    pool->setMessageLevel(kvMemoryPool::kNoMessages);
    kvMemoryPool::_checkSize = 24;
    kvMemoryPool::_checkTriggerFlags = kvMemoryPool::kTriggerSize;
    kvMemory* block = pool->malloc(24);
    pool->free(block);
    ASSERT_EQ(messages.reports.size(), 2u) << messages.joined();
    const char* const types[] = {"Alloc", "Free"};
    for (int i = 0; i < 2; ++i) {
        char expected[160];
        std::snprintf(expected, sizeof expected,
                      "Arena trigger event(%s) address(0x%08lx) size(0x18) ord(%d) evt(-1) flags(0x4).",
                      types[i], (unsigned long)reinterpret_cast<uintptr_t>(block), i + 1);
        EXPECT_EQ(messages.reports[size_t(i)], expected);
    }
}

TEST(SystemMallocTrigger, TheWatchedAddressIsAnnouncedOnTheOutput) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator does not hand a freed block straight back";
#else
    MemoryMessages messages;
    void* first = kvSystemMalloc(200);
    ASSERT_NE(first, nullptr);
    kvSystemFree(first);
    kvSystemMallocTriggerAddress = first;
    void* again = kvSystemMalloc(200);
    kvSystemMallocTriggerAddress = nullptr;
    kvSystemFree(again);
    if (again != first)
        GTEST_SKIP() << "the C library did not hand the block straight back";
    char expected[80];
    std::snprintf(expected, sizeof expected, "kvSystemMallocTriggerAddress 0x%08lx hit.\n",
                  (unsigned long)reinterpret_cast<uintptr_t>(first));
    EXPECT_EQ(messages.output, expected);
#endif
}

TEST(P2Pool, KeptUntilThePoolGoesAway) {
    PoolPtr<kvArenaMemoryPool> pool(new kvArenaMemoryPool);
    kvSetP2Pool(pool.get());
    EXPECT_EQ(kvGetP2Pool(), pool.get());
    pool.reset();
    EXPECT_EQ(kvGetP2Pool(), nullptr);
}
