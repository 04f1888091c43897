// The process-wide pool counters stay exact while pools are used on several threads at once.

#include "MemoryTestSupport.h"
#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvMallocMemoryPool.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvPageMemoryPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Zuz::Core;

namespace {

using AnyPoolPtr = PoolPtr<kvMemoryPool>;

AnyPoolPtr makePool(int kind) {
    kvMemoryPool* pool = nullptr;
    switch (kind % 3) {
    case 0:
        pool = new kvArenaMemoryPool;
        break;
    case 1:
        pool = new kvMallocMemoryPool;
        break;
    default:
        pool = new kvPageMemoryPool;
        break;
    }
    pool->setName("Worker");
    pool->activate();
    return AnyPoolPtr(pool);
}

// Mixed work on one pool: single blocks kept in a small window, resizes, and gangs where the
// pool has them. Everything is freed at the end.
void work(kvMemoryPool* pool, unsigned seed, int steps) {
    std::vector<kvMemory*> live(16, nullptr);
    uint32_t x = 2463534242u ^ seed;
    auto next = [&x]() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (int i = 0; i < steps; ++i) {
        kvMemory*& slot = live[next() % live.size()];
        const size_t size = 8 + next() % 600;
        if (!slot)
            slot = pool->malloc(size);
        else if (next() % 4 == 0)
            slot = pool->realloc(slot, size) ?: slot;
        else {
            pool->free(slot);
            slot = nullptr;
        }
        if (i % 64 == 0) {
            const size_t sizes[3] = {16, 40, 24};
            kvMemory* gang[3] = {};
            if (pool->gangAlloc(3, sizes, gang) == kSuccess)
                pool->gangFree(3, gang);
        }
    }
    for (kvMemory* block : live)
        if (block)
            pool->free(block);
}

// The twelve counters of a statistics printout, in their printed order.
using Counters = std::array<unsigned long long, 12>;
Counters countersIn(const std::string& text) {
    Counters values{};
    std::istringstream lines(text);
    std::string line;
    size_t n = 0;
    while (n < values.size() && std::getline(lines, line)) {
        const size_t colon = line.find(':');
        if (line.rfind("    ", 0) == 0 && colon != std::string::npos)
            values[n++] = std::stoull(line.substr(colon + 1));
    }
    return values;
}

Counters printedPool(kvMemoryPool* pool) {
    MemoryMessages out;
    pool->displayPoolStatistics(nullptr);
    return countersIn(out.output);
}

// Lowers the process-wide high-water marks to the net values of now (no other thread counts),
// so that what a test's threads reach shows in them.
void lowerGlobalHighs() {
    kvMemoryPool::getGlobalCounters(); // folds this thread's own changes
    std::lock_guard<kvPoolLock> guard(kvMemoryPool::globalStatisticsLock());
    kvMemoryPool::_globalNetAllocatedHigh = kvMemoryPool::_globalNetAllocated;
    kvMemoryPool::_globalNetAllocatedWithOverheadHigh = kvMemoryPool::_globalNetAllocatedWithOverhead;
    kvMemoryPool::_globalNetAllocationCountHigh = kvMemoryPool::_globalNetAllocationCount;
}

Counters printedGlobal() {
    MemoryMessages out;
    kvMemoryPool::displayGlobalPoolStatistics(nullptr);
    return countersIn(out.output);
}

} // namespace

TEST(GlobalPoolStatistics, ThreadsOnDifferentPoolsAddUpExactly) {
    constexpr int kThreads = 6;
    constexpr int kSteps = 40000;
    std::vector<AnyPoolPtr> pools;
    for (int i = 0; i < kThreads; ++i)
        pools.push_back(makePool(i));
    const Counters before = printedGlobal();

    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(work, pools[size_t(i)].get(), unsigned(i) * 7919u, kSteps);
    for (std::thread& t : threads)
        t.join();

    // Each pool was used by one thread only, so its own counters are exact; the process-wide ones
    // must have moved by their sums. Net values end where they began: everything was freed.
    Counters sum{};
    for (const AnyPoolPtr& pool : pools) {
        const Counters own = printedPool(pool.get());
        for (size_t i = 0; i < sum.size(); ++i)
            sum[i] += own[i];
    }
    const Counters after = printedGlobal();
    const char* const names[12] = {"allocated",
                                   "freed",
                                   "net",
                                   "net high",
                                   "allocated with overhead",
                                   "freed with overhead",
                                   "net with overhead",
                                   "net high with overhead",
                                   "allocation count",
                                   "free count",
                                   "net count",
                                   "net count high"};
    ASSERT_GT(sum[8], 1000ull * kThreads);
    for (size_t i : {0u, 1u, 4u, 5u, 8u, 9u})
        EXPECT_EQ(after[i] - before[i], sum[i]) << names[i];
    for (size_t i : {2u, 6u, 10u})
        EXPECT_EQ(after[i], before[i]) << names[i];
    for (size_t i : {3u, 7u, 11u})
        EXPECT_GE(after[i], before[i]) << names[i];
    EXPECT_EQ(kvMemoryPool::checkGlobalStatisticsConsistency(), kSuccess);
}

// A thread's changes count before it folds them: a reader sees blocks another thread holds right
// now, and a peak that came and went between two reads still raises the high-water marks.
TEST(GlobalPoolStatistics, ChangesOfARunningThreadAndShortPeaksAreSeen) {
    PoolPtr<kvArenaMemoryPool> pool(new kvArenaMemoryPool);
    pool->setPoolOptionFlags(kvMemoryPool::kAutoLock);
    pool->activate();
    constexpr int kBlocks = 40; // far fewer changes than a thread folds at once
    const kvMemoryPool::GlobalCounters before = kvMemoryPool::getGlobalCounters();

    std::promise<void> allocated, mayFree;
    std::shared_future<void> release = mayFree.get_future().share();
    std::thread worker([&] {
        std::vector<kvMemory*> blocks;
        for (int i = 0; i < kBlocks; ++i)
            blocks.push_back(pool->malloc(1000));
        allocated.set_value();
        release.wait();
        for (kvMemory* b : blocks)
            pool->free(b);
    });
    allocated.get_future().wait();
    const kvMemoryPool::GlobalCounters held = kvMemoryPool::getGlobalCounters();
    EXPECT_EQ(held.netAllocationCount - before.netAllocationCount, size_t(kBlocks));
    EXPECT_EQ(held.netAllocated - before.netAllocated, size_t(kBlocks) * 1000);
    EXPECT_EQ(held.allocationCount - before.allocationCount, size_t(kBlocks));
    mayFree.set_value();
    worker.join();

    const kvMemoryPool::GlobalCounters after = kvMemoryPool::getGlobalCounters();
    EXPECT_EQ(after.netAllocated, before.netAllocated);
    EXPECT_EQ(after.netAllocationCount, before.netAllocationCount);
    EXPECT_EQ(after.freeCount - before.freeCount, size_t(kBlocks));

    // On this thread: up and down again within one fold, then read.
    std::vector<kvMemory*> blocks;
    for (int i = 0; i < kBlocks; ++i)
        blocks.push_back(pool->malloc(5000));
    for (kvMemory* b : blocks)
        pool->free(b);
    const kvMemoryPool::GlobalCounters peak = kvMemoryPool::getGlobalCounters();
    EXPECT_GE(peak.netAllocatedHigh, before.netAllocated + size_t(kBlocks) * 5000);
    EXPECT_GE(peak.netAllocationCountHigh, before.netAllocationCount + size_t(kBlocks));
    EXPECT_EQ(peak.netAllocated, before.netAllocated);
}

// The same work on one thread, then on four threads at once (a pool each): every pool counts what
// the lone one counted, and the process-wide totals move by four times as much. The process-wide
// high-water marks are exact while one thread counts; with four they lie between the highest one
// pool reached and what all four could have reached together.
TEST(GlobalPoolStatistics, FourThreadsCountFourTimesWhatOneThreadCounts) {
    constexpr int kThreads = 4, kSteps = 20000;
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE("pool kind " + std::to_string(kind));
        AnyPoolPtr alone = makePool(kind);
        lowerGlobalHighs();
        const Counters start = printedGlobal();
        std::thread(work, alone.get(), 17u, kSteps).join();
        const Counters one = printedPool(alone.get());
        const Counters afterOne = printedGlobal();
        ASSERT_GT(one[8], 1000u);

        std::vector<AnyPoolPtr> pools;
        for (int i = 0; i < kThreads; ++i)
            pools.push_back(makePool(kind));
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back(work, pools[size_t(i)].get(), 17u, kSteps);
        for (std::thread& t : threads)
            t.join();
        // By size and by count every pool counts what the lone one counted; the overhead of a block
        // may differ between pools (a pool's index decides its header size), so the process-wide
        // totals are checked against the pools' own sums there.
        Counters sum{};
        for (const AnyPoolPtr& pool : pools) {
            const Counters own = printedPool(pool.get());
            for (size_t i : {0u, 1u, 2u, 3u, 8u, 9u, 10u, 11u})
                EXPECT_EQ(own[i], one[i]) << "counter " << i;
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += own[i];
        }
        const Counters afterFour = printedGlobal();
        for (size_t i : {0u, 1u, 4u, 5u, 8u, 9u}) {
            EXPECT_EQ(afterOne[i] - start[i], one[i]) << "counter " << i;
            EXPECT_EQ(afterFour[i] - afterOne[i], sum[i]) << "counter " << i;
        }
        for (size_t i : {0u, 1u, 8u, 9u})
            EXPECT_EQ(sum[i], kThreads * one[i]) << "counter " << i;
        for (size_t i : {2u, 6u, 10u})
            EXPECT_EQ(afterFour[i], start[i]) << "counter " << i;
        // Each high-water mark follows its net value in the printout.
        for (size_t high : {3u, 7u, 11u}) {
            const size_t net = high - 1;
            EXPECT_EQ(afterOne[high], start[net] + one[high]) << "counter " << high;
            unsigned long long highest = 0;
            for (const AnyPoolPtr& pool : pools)
                highest = std::max(highest, printedPool(pool.get())[high]);
            EXPECT_GE(afterFour[high], std::max(afterOne[high], start[net] + highest)) << "counter " << high;
            EXPECT_LE(afterFour[high], std::max(afterOne[high], start[net] + sum[high]))
                << "counter " << high;
        }
    }
}
