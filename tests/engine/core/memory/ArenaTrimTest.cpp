// Arena pools giving memory back: whole free arenas, the part of an arena above the presize, and
// the checks on an arena before it is released.

#include "MemoryTestSupport.h"
#include "engine/core/alloc/kvMallocMemory.h"
#include "engine/core/alloc/kvSystemMemory.h"
#include "engine/core/object/kvArenaMemoryPool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Zuz::Core;
using H = kvMallocMemory;

namespace {

using ArenaPtr = PoolPtr<kvArenaMemoryPool>;

constexpr size_t kMiB = size_t(1) << 20;

ArenaPtr makePool(const char* name, size_t preSize = 0) {
    ArenaPtr pool(new kvArenaMemoryPool);
    pool->setName(name);
    pool->setPoolOptionFlags(0);
    pool->setHeapIntegrityCheckLevel(kvMemoryPool::kModerateChecking);
    pool->setMessageLevel(kvMemoryPool::kNotifications);
    if (preSize)
        pool->setPreSize(unsigned(preSize));
    pool->activate();
    return pool;
}

void fill(void* block, size_t size, uint8_t seed) {
    auto* b = static_cast<uint8_t*>(block);
    for (size_t i = 0; i < size; ++i)
        b[i] = uint8_t(seed + i * 7);
}

bool holds(const void* block, size_t size, uint8_t seed) {
    const auto* b = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < size; ++i)
        if (b[i] != uint8_t(seed + i * 7))
            return false;
    return true;
}

// Takes the pages just above a pool's last arena, so that the pool cannot grow in place.
struct PageBlocker {
    void* at = nullptr;
    explicit PageBlocker(kvMemoryPool& pool) {
        void* want = reinterpret_cast<void*>(pool.getHighestAddress());
        if (kvSystemMemoryManager->systemAllocate(want, 4096) == want)
            at = want;
    }
    ~PageBlocker() {
        if (at)
            kvSystemMemoryManager->systemDeallocate(at, 4096);
    }
    PageBlocker(const PageBlocker&) = delete;
    PageBlocker& operator=(const PageBlocker&) = delete;
};

// The size of the top as the pool's own printout gives it.
unsigned long topSizeOf(kvArenaMemoryPool& pool, MemoryMessages& messages) {
    messages.output.clear();
    pool.dumpState(1);
    const auto at = messages.output.find("Top chunk size:");
    if (at == std::string::npos)
        return ~0ul;
    return std::strtoul(messages.output.c_str() + at + 15, nullptr, 16);
}

} // namespace

// A pool that cannot grow in place takes a second arena, closes the old top off and gives the
// first arena back once everything in it is free, while the arena still in use stays.
TEST(ArenaTrim, AWhollyFreeArenaGoesBackAndTheOneInUseStays) {
    MemoryMessages messages;
    auto pool = makePool("TrimA");
    void* first = pool->malloc(100);
    PageBlocker blocker(*pool);
    ASSERT_NE(blocker.at, nullptr);
    void* big = pool->malloc(0x30000);
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(pool->getArenaCount(), 2);
    fill(big, 0x30000, 3);
    EXPECT_EQ(pool->checkHeap(), kSuccess);
    const size_t before = pool->getDynamicSize();

    pool->free(first);
    EXPECT_TRUE(pool->trim(false));
    EXPECT_EQ(pool->getArenaCount(), 1);
    EXPECT_LT(pool->getDynamicSize(), before);
    EXPECT_TRUE(holds(big, 0x30000, 3));
    EXPECT_EQ(pool->checkHeap(), kSuccess);
    // The released arena's free chunk left the bins: new blocks come from the arena that stays.
    std::vector<void*> blocks;
    for (int i = 0; i < 64; ++i) {
        void* b = pool->malloc(100);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(kvSystemMemoryManager->getPageState(b), kvSystemMemory::kAllocated) << i;
        fill(b, 100, uint8_t(i));
        blocks.push_back(b);
    }
    EXPECT_EQ(pool->checkHeap(), kSuccess);
    EXPECT_FALSE(pool->trim(false)) << "the last arena holds blocks";
    for (void* b : blocks)
        pool->free(b);
    pool->free(big);
    EXPECT_TRUE(pool->trim(true));
    EXPECT_EQ(pool->getArenaCount(), 0);
    EXPECT_EQ(pool->getDynamicSize(), 0u);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

// A presized pool whose only arena is wholly free keeps exactly its presize and gives the rest
// back; a forced trim gives all of it.
TEST(ArenaTrim, OnlyArenaAboveThePresizeIsCutBackToThePresize) {
    MemoryMessages messages;
    auto pool = makePool("TrimPresize", kMiB);
    ASSERT_EQ(pool->kvArena_mallopt(-1, 0x7FFFFFFF), 1) << "no top trim on free";
    ASSERT_EQ(pool->getDynamicSize(), kMiB);
    void* big = pool->malloc(3 * kMiB);
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(pool->getArenaCount(), 1);
    ASSERT_GT(pool->getDynamicSize(), 3 * kMiB);
    pool->free(big);

    EXPECT_FALSE(pool->trim(false)) << "no arena went back whole";
    EXPECT_EQ(pool->getDynamicSize(), kMiB);
    EXPECT_EQ(pool->getArenaCount(), 1);
    EXPECT_EQ(pool->checkHeap(), kSuccess);
    // What is kept serves allocations without growing.
    void* kept = pool->malloc(kMiB - 4096);
    ASSERT_NE(kept, nullptr);
    fill(kept, kMiB - 4096, 9);
    EXPECT_EQ(pool->getDynamicSize(), kMiB);
    EXPECT_EQ(pool->checkHeap(), kSuccess);
    pool->free(kept);
    EXPECT_FALSE(pool->trim(false));
    EXPECT_EQ(pool->getDynamicSize(), kMiB);

    EXPECT_TRUE(pool->trim(true));
    EXPECT_EQ(pool->getArenaCount(), 0);
    EXPECT_EQ(pool->getDynamicSize(), 0u);
    void* again = pool->malloc(100);
    EXPECT_NE(again, nullptr);
    pool->free(again);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

// The presize arena of a pool that had to take a second arena: the second goes back whole, and
// the free presize arena, left without a top, becomes the top.
TEST(ArenaTrim, ThePresizeArenaLeftWithoutATopBecomesTheTop) {
    MemoryMessages messages;
    auto pool = makePool("TrimTop", kMiB);
    PageBlocker blocker(*pool);
    ASSERT_NE(blocker.at, nullptr);
    void* big = pool->malloc(2 * kMiB);
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(pool->getArenaCount(), 2);
    pool->free(big);

    EXPECT_TRUE(pool->trim(false));
    EXPECT_EQ(pool->getArenaCount(), 1);
    EXPECT_EQ(pool->getDynamicSize(), kMiB);
    EXPECT_EQ(topSizeOf(*pool, messages), kMiB - 4) << messages.output;
    EXPECT_EQ(pool->checkHeap(), kSuccess);
    void* kept = pool->malloc(kMiB - 64);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(pool->getDynamicSize(), kMiB);
    pool->free(kept);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

// An arena that does not look like one is reported and left alone.
TEST(ArenaTrim, AnArenaThatFailsItsChecksIsReportedAndKept) {
    MemoryMessages messages;
    auto pool = makePool("TrimChecks");
    pool->setHeapIntegrityCheckLevel(kvMemoryPool::kNoChecking);
    void* x = pool->malloc(200);
    void* y = pool->malloc(200);
    void* z = pool->malloc(200);
    const auto low = uintptr_t(pool->getLowestAddress());
    const auto high = uintptr_t(pool->getHighestAddress());
    const auto start = reinterpret_cast<uintptr_t>(H::headerOf(x));
    const auto second = reinterpret_cast<uintptr_t>(H::headerOf(y));
    ASSERT_EQ(pool->getArenaCount(), 1);
    ASSERT_GE(start, low);

    struct Case {
        const char* code;
        uintptr_t start, end;
    };
    const Case cases[] = {
        {"(E77)", low - 8, high},
        {"(E78)", start, high + 4096},
        {"(E79)", second, start},
    };
    for (const auto& c : cases) {
        messages.reports.clear();
        EXPECT_EQ(pool->trimArenaBlock(0, c.start, c.end, true), kFailure) << c.code;
        EXPECT_TRUE(messages.contains(c.code)) << c.code << ": " << messages.joined();
    }

    // A first chunk whose predecessor is free.
    pool->free(x);
    messages.reports.clear();
    EXPECT_EQ(pool->trimArenaBlock(0, second, high, true), kFailure);
    EXPECT_TRUE(messages.contains("(E80)")) << messages.joined();

    // A chunk whose size runs past the arena's end.
    uint8_t* c = H::headerOf(y);
    uint8_t saved[12];
    std::memcpy(saved, c, sizeof saved);
    H::setHeader(c, unsigned(pool->getMemoryPoolIndex()), H::kFreeForm, 0x10000000u, false, false, false,
                 false);
    H::setPreviousInUse(c);
    messages.reports.clear();
    EXPECT_EQ(pool->trimArenaBlock(0, second, high, true), kFailure);
    EXPECT_TRUE(messages.contains("(E81)")) << messages.joined();
    std::memcpy(c, saved, sizeof saved);

    // Nothing was released by any of them.
    EXPECT_EQ(pool->getArenaCount(), 1);
    pool->setHeapIntegrityCheckLevel(kvMemoryPool::kModerateChecking);
    EXPECT_EQ(pool->checkHeap(), kSuccess) << messages.joined();
    pool->free(y);
    pool->free(z);
}
