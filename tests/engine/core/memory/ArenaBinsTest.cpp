// Which chunk an allocation above the fast-bin limit gets: the exact small bin, the unsorted bin
// (exact fit, the last remainder's split), the bin map's smallest non-empty larger bin, merging on
// free and the consolidation when the pool's last block goes. Each case builds its free chunks
// between in-use guards and names the chunk the allocation steps must choose, in the pool's own
// quick path (no checks) and with the chunk checks on.

#include "MemoryTestSupport.h"
#include "engine/core/alloc/kvMallocMemory.h"
#include "engine/core/object/kvArenaMemoryPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Zuz::Core;
using H = kvMallocMemory;

namespace {

using ArenaPtr = PoolPtr<kvArenaMemoryPool>;

struct Setup {
    const char* name;
    int flags;
    int checkLevel;
};

const Setup kSetups[] = {
    {"quick", kvMemoryPool::kAutoLock, kvMemoryPool::kNoChecking},
    {"unlocked", 0, kvMemoryPool::kNoChecking},
    {"zeroed", kvMemoryPool::kZeroMemory | kvMemoryPool::kAutoLock, kvMemoryPool::kNoChecking},
    {"checked", kvMemoryPool::kAutoLock, kvMemoryPool::kLightChecking},
    {"heavy", kvMemoryPool::kAutoLock, kvMemoryPool::kHeavyChecking},
};

// Requests whose chunk sizes (one-word header) are 16, 40, 80, 96, 160, 200 and 240 bytes.
constexpr size_t kGuard = 8, k40 = 36, k80 = 76, k96 = 92, k160 = 156, k200 = 196, k240 = 236;

class ArenaBins : public ::testing::TestWithParam<Setup> {
protected:
    void SetUp() override {
        pool.reset(new kvArenaMemoryPool);
        pool->setName("Bins");
        pool->setPoolOptionFlags(GetParam().flags);
        pool->setHeapIntegrityCheckLevel(GetParam().checkLevel);
        pool->setMessageLevel(kvMemoryPool::kNotifications);
        pool->activate();
    }
    void TearDown() override {
        for (kvMemory* b : held)
            pool->free(b);
        EXPECT_EQ(pool->checkHeap(), kSuccess);
        EXPECT_TRUE(messages.reports.empty()) << messages.joined();
    }
    kvMemory* take(size_t n) {
        kvMemory* b = pool->malloc(n);
        EXPECT_NE(b, nullptr) << n;
        return b;
    }
    // Blocks of these sizes in a row from the top, each followed by an in-use guard that stays;
    // the blocks are freed later by the case.
    std::vector<kvMemory*> row(std::initializer_list<size_t> sizes) {
        std::vector<kvMemory*> blocks;
        for (size_t n : sizes) {
            blocks.push_back(take(n));
            held.push_back(take(kGuard));
        }
        return blocks;
    }
    // A block handed out by the test that the teardown gives back.
    kvMemory* keep(kvMemory* b) {
        held.push_back(b);
        return b;
    }
    static uintptr_t at(const void* p) { return reinterpret_cast<uintptr_t>(p); }
    static uint32_t chunkSize(const void* user) { return H::chunkSize(H::headerOf(user)); }

    MemoryMessages messages;
    ArenaPtr pool;
    std::vector<kvMemory*> held;
};

} // namespace

TEST_P(ArenaBins, TheSmallestNonEmptyLargerBinIsSplitAndItsRestServesTheNextSmallRequests) {
    auto b = row({k240, k160, k200});
    for (kvMemory* x : b)
        pool->free(x);
    // No bin of 80: the unsorted chunks are filed (bins 30, 20, 25) and the bin map's first
    // non-empty bin above 10 is 20, the 160-byte chunk; its first 80 bytes are handed out.
    kvMemory* first = keep(take(k80));
    EXPECT_EQ(first, b[1]);
    EXPECT_EQ(chunkSize(first), 80u);
    // The other 80 bytes are the last remainder, the only unsorted chunk: a 40-byte request
    // that no fast bin serves is split from its front ...
    kvMemory* second = keep(take(k40));
    EXPECT_EQ(at(second), at(first) + 80);
    EXPECT_EQ(chunkSize(second), 40u);
    // ... and what is left is an exact fit for the next one.
    kvMemory* third = keep(take(k40));
    EXPECT_EQ(at(third), at(first) + 120);
    EXPECT_EQ(chunkSize(third), 40u);
    // The bins still hold the 200- and 240-byte chunks: exact requests find them.
    EXPECT_EQ(keep(take(k200)), b[2]);
    EXPECT_EQ(keep(take(k240)), b[0]);
}

TEST_P(ArenaBins, TheLastRemainderAloneInTheUnsortedBinIsSplitBeforeABinnedFit) {
    auto b = row({400 - 4, k96});
    pool->free(b[0]);
    pool->free(b[1]);
    // Files both (bins 34 and 12) and splits the 400-byte chunk, whose 240-byte rest becomes the
    // last remainder.
    kvMemory* first = keep(take(k160));
    EXPECT_EQ(first, b[0]);
    // An 80-byte request is cut from that rest, though the 96-byte chunk would fit better.
    EXPECT_EQ(at(keep(take(k80))), at(first) + 160);
    EXPECT_EQ(keep(take(k96)), b[1]);
}

TEST_P(ArenaBins, AnExactFitComesFromTheUnsortedBinOrItsSmallBin) {
    auto b = row({k96, k160, k96});
    pool->free(b[0]);
    // Straight from the unsorted bin.
    EXPECT_EQ(keep(take(k96)), b[0]);
    pool->free(b[1]);
    pool->free(b[2]);
    // A request no free chunk can serve files both (bins 20 and 12) and comes from the top.
    kvMemory* big = keep(take(k240));
    EXPECT_GT(at(big), at(b[2]));
    // Each now waits in its own small bin.
    EXPECT_EQ(keep(take(k96)), b[2]);
    EXPECT_EQ(keep(take(k160)), b[1]);
}

TEST_P(ArenaBins, ABinEmptiedByAnExactFitIsPassedOverByTheBinMapSearch) {
    auto b = row({k96, k160});
    pool->free(b[0]);
    pool->free(b[1]);
    // Files both: bin 12 and bin 20 are marked.
    kvMemory* small = keep(take(k40));
    EXPECT_EQ(small, b[0]);
    // The 96-byte chunk was split for it: its 56-byte rest is the last remainder.
    kvMemory* rest = keep(take(48));
    EXPECT_EQ(at(rest), at(b[0]) + 40);
    // Bin 12 is empty now though still marked: an 80-byte request passes it for bin 20.
    EXPECT_EQ(keep(take(k80)), b[1]);
}

TEST_P(ArenaBins, NeighboursMergeOnFreeIntoOneChunk) {
    // Two neighbours without a guard between them: 80 + 96 bytes.
    kvMemory* left = take(k80);
    kvMemory* right = take(k96);
    held.push_back(take(kGuard));
    pool->free(left);
    pool->free(right);
    // One 176-byte chunk: a 176-byte request is its exact fit.
    kvMemory* merged = keep(take(172));
    EXPECT_EQ(merged, left);
    EXPECT_EQ(chunkSize(merged), 176u);
}

TEST_P(ArenaBins, FreeingThePoolsLastBlockConsolidatesTheFastBins) {
    std::vector<kvMemory*> blocks;
    for (size_t n : {k80, kGuard, k160, kGuard, k40, k200})
        blocks.push_back(take(n));
    kvMemory* start = blocks[0];
    // The fast-bin sizes first, then the others: the last free leaves nothing allocated.
    for (size_t i : {1, 3, 4, 0, 2, 5})
        pool->free(blocks[i]);
    EXPECT_EQ(pool->getTotalAllocatedSize(), 0u);
    // Everything went back into one chunk from the arena's start: a fast-bin size is cut from it
    // rather than taken from its fast bin.
    EXPECT_EQ(keep(take(kGuard)), start);
}

INSTANTIATE_TEST_SUITE_P(Setups, ArenaBins, ::testing::ValuesIn(kSetups),
                         [](const ::testing::TestParamInfo<Setup>& param) {
                             return std::string(param.param.name);
                         });
