// Chunks handed out again by an allocation are checked before the caller gets them: each case
// below corrupts a heap in one precise way, allocates, and expects exactly the report that names
// the fault, and nothing at all with checking off.

#include "MemoryTestSupport.h"
#include "engine/core/alloc/kvMallocMemory.h"
#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvMemory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

using namespace Zuz::Core;
using H = kvMallocMemory;

namespace {

using ArenaPtr = PoolPtr<kvArenaMemoryPool>;

ArenaPtr makePool(const char* name) {
    ArenaPtr pool(new kvArenaMemoryPool);
    pool->setName(name);
    pool->setPoolOptionFlags(kvMemoryPool::kZeroMemory | kvMemoryPool::kAutoLock);
    pool->setMessageLevel(kvMemoryPool::kNotifications);
    pool->activate();
    return pool;
}

uint8_t* chunkOf(void* user) {
    return H::headerOf(user);
}
uint32_t& wordAt(uint8_t* p) {
    return *reinterpret_cast<uint32_t*>(p);
}

std::string blockText(kvArenaMemoryPool& pool, const void* chunk, const char* text) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "kvArenaMemoryPool(name %s)(index %d): Invalid or corrupted block at 0x%lx - %s",
                  pool.getName(), pool.getMemoryPoolIndex(),
                  (unsigned long)reinterpret_cast<uintptr_t>(chunk), text);
    return buffer;
}
std::string blockText(kvArenaMemoryPool& pool, const void* chunk, const char* text, uintptr_t value) {
    return blockText(pool, chunk, text) + ": 0x" + [&] {
        char hex[32];
        std::snprintf(hex, sizeof hex, "%lx", (unsigned long)value);
        return std::string(hex);
    }();
}

// The heap of one case: the pool under test and the blocks a case works on. A 24-byte request
// takes a 32-byte chunk, which a free puts in a fast bin.
struct Heap {
    ArenaPtr pool = makePool("Checked");
    ArenaPtr other; // a neighbouring pool, for chunks outside the checked pool's range

    void* a = nullptr;
    void* b = nullptr;
    void* guard = nullptr;

    // Frees a and then b into the same fast bin; guard keeps them off the top.
    void prepareFastBin() {
        a = pool->malloc(24);
        b = pool->malloc(24);
        guard = pool->malloc(24);
        pool->free(a);
        pool->free(b);
    }
    // Points b's link at target instead of a, so that the second 24-byte allocation after this
    // takes target. a stays out of every list.
    void redirect(uint8_t* target) {
        uint32_t& link = wordAt(reinterpret_cast<uint8_t*>(b));
        link += uint32_t(target - chunkOf(a));
    }
    void redirectFastBin(uint8_t* target) {
        prepareFastBin();
        redirect(target);
    }
    // A well-formed 32-byte in-use chunk of the checked pool at c, ending its list, followed by
    // a chunk that says c is in use.
    void fakeChunk(uint8_t* c) {
        H::setHeader(c, uint32_t(pool->getMemoryPoolIndex()), 24, 32, false, false, false, false);
        H::setPreviousInUse(c);
        wordAt(c + 4) = 0;
        wordAt(c + 32) = H::kPrevInUse;
    }
};

struct Case {
    const char* name;
    // Corrupts the heap, makes the allocation that meets the fault, puts back what the rest of
    // the run needs, and returns the report the checks must give.
    std::function<std::string(Heap&)> run;
};

// A fast-bin chunk whose header was changed to the given recorded size (slack 0).
std::string resizedFastChunk(Heap& h, uint32_t recorded, const char* text) {
    void* a = h.pool->malloc(24);
    void* guard = h.pool->malloc(24);
    (void)guard;
    h.pool->free(a);
    uint8_t* c = chunkOf(a);
    H::setHeader(c, uint32_t(h.pool->getMemoryPoolIndex()), recorded, 0, false, false, false, false);
    H::setPreviousInUse(c);
    const uint32_t size = H::chunkSize(c);
    EXPECT_EQ(h.pool->malloc(24), a) << "the fast bin gives its chunk back";
    return blockText(*h.pool, c, text, size);
}

// The top taken as if it were a fast-bin chunk, its header changed by corrupt first.
std::string topAsFastChunk(Heap& h, const std::function<void(uint8_t*)>& corrupt,
                           const std::function<std::string(uint8_t*)>& expected) {
    h.prepareFastBin();
    uint8_t* top = chunkOf(h.guard) + H::chunkSize(chunkOf(h.guard));
    uint8_t saved[32];
    std::memcpy(saved, top, sizeof saved);
    corrupt(top);
    wordAt(top + H::headerLength(top)) = 0;
    h.redirect(top);
    h.pool->malloc(24);
    EXPECT_EQ(static_cast<void*>(h.pool->malloc(24)), H::userOf(top));
    std::memcpy(top, saved, sizeof saved);
    return expected(top);
}

const Case kCases[] = {
    {"FastChunkTooBigForItsBin",
     [](Heap& h) { return resizedFastChunk(h, 60, "(E36) Block size bad - possible corruption"); }},
    {"FastChunkTooSmallForTheRequest",
     [](Heap& h) { return resizedFastChunk(h, 20, "(E35) Block size bad - possible corruption"); }},
    {"FastChunkBelowTheSmallestChunk",
     [](Heap& h) { return resizedFastChunk(h, 8, "(E33) Block size too small - possible corruption"); }},
    {"FastLinkToAMisalignedChunk",
     [](Heap& h) {
         auto* holder = reinterpret_cast<uint8_t*>(h.pool->malloc(96));
         // User addresses are 8-aligned, so a chunk placed there is not.
         h.fakeChunk(holder);
         h.redirectFastBin(holder);
         h.pool->malloc(24);
         EXPECT_EQ(static_cast<void*>(h.pool->malloc(24)), H::userOf(holder));
         return blockText(*h.pool, holder, "(E34) Block not aligned properly");
     }},
    {"FastLinkBelowThePool",
     [](Heap& h) {
         // Made before the checked pool takes its first arena, so its block lies lower.
         h.other = makePool("Below");
         auto* holder = reinterpret_cast<uint8_t*>(h.other->malloc(96));
         h.pool->free(h.pool->malloc(24));
         EXPECT_LT(reinterpret_cast<uintptr_t>(holder), h.pool->getLowestAddress());
         uint8_t* fake = holder + 4;
         h.fakeChunk(fake);
         h.redirectFastBin(fake);
         h.pool->malloc(24);
         EXPECT_EQ(static_cast<void*>(h.pool->malloc(24)), H::userOf(fake));
         return blockText(*h.pool, fake, "(E25) Below used address range", h.pool->getLowestAddress());
     }},
    {"FastLinkAboveThePool",
     [](Heap& h) {
         h.pool->free(h.pool->malloc(24));
         h.other = makePool("Above");
         auto* holder = reinterpret_cast<uint8_t*>(h.other->malloc(96));
         EXPECT_GE(reinterpret_cast<uintptr_t>(holder), h.pool->getHighestAddress());
         uint8_t* fake = holder + 4;
         h.fakeChunk(fake);
         h.redirectFastBin(fake);
         h.pool->malloc(24);
         EXPECT_EQ(static_cast<void*>(h.pool->malloc(24)), H::userOf(fake));
         return blockText(*h.pool, fake, "(E26) Above used address range", h.pool->getHighestAddress());
     }},
    {"TopTakenWhileTooSmall",
     [](Heap& h) {
         return topAsFastChunk(
             h,
             [&](uint8_t* top) {
                 H::setHeader(top, uint32_t(h.pool->getMemoryPoolIndex()), 8, 0, false, false, false, false);
                 H::setPreviousInUse(top);
             },
             [&](uint8_t* top) {
                 return blockText(*h.pool, top, "(E27) Block size less than", h.pool->getSmallestChunkSize());
             });
     }},
    {"TopTakenWithoutItsInUseNeighbour",
     [](Heap& h) {
         return topAsFastChunk(
             h, [](uint8_t* top) { H::clearPreviousInUse(top); },
             [&](uint8_t* top) { return blockText(*h.pool, top, "(E28) Corrupted header"); });
     }},
    {"ExactFitMarkedMapped",
     [](Heap& h) {
         void* before = h.pool->malloc(100);
         void* big = h.pool->malloc(70000);
         void* after = h.pool->malloc(100);
         h.pool->free(big);
         uint8_t* c = chunkOf(big);
         EXPECT_TRUE(H::isExtended(c));
         H::word2(c) |= H::kMapped;
         void* again = h.pool->malloc(70000);
         EXPECT_EQ(again, big);
         H::word2(c) &= ~H::kMapped;
         h.pool->free(again);
         h.pool->free(before);
         h.pool->free(after);
         return blockText(*h.pool, c, "(E32) Corrupted header");
     }},
    {"ExactFitWithAFreeNeighbourBefore",
     [](Heap& h) {
         void* before = h.pool->malloc(200);
         void* block = h.pool->malloc(200);
         void* after = h.pool->malloc(200);
         h.pool->free(block);
         uint8_t* c = chunkOf(block);
         H::clearPreviousInUse(c);
         // The foot a free neighbour would have: 0 keeps the neighbour check inside this chunk.
         const uint32_t foot = wordAt(c - 4);
         wordAt(c - 4) = 0;
         EXPECT_EQ(h.pool->malloc(200), block);
         H::setPreviousInUse(c);
         wordAt(c - 4) = foot;
         h.pool->free(block);
         h.pool->free(before);
         h.pool->free(after);
         return blockText(*h.pool, c, "(E37) Corrupted header");
     }},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ArenaReuseCheck : public ::testing::TestWithParam<Case> {};

TEST_P(ArenaReuseCheck, ReportsTheFaultOnlyWhenChecking) {
    for (const bool checking : {false, true}) {
        SCOPED_TRACE(checking ? "checking" : "not checking");
        MemoryMessages messages;
        Heap heap;
        heap.pool->setHeapIntegrityCheckLevel(checking ? kvMemoryPool::kLightChecking
                                                       : kvMemoryPool::kNoChecking);
        const std::string expected = GetParam().run(heap);
        if (checking) {
            EXPECT_TRUE(messages.contains(expected)) << "expected: " << expected << "\nreported:\n"
                                                     << messages.joined();
        } else {
            EXPECT_TRUE(messages.reports.empty()) << messages.joined();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corruptions, ArenaReuseCheck, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.name);
                         });

TEST(ArenaReuseCheck, ASoundHeapReportsNothingAtLightChecking) {
    MemoryMessages messages;
    auto pool = makePool("Sound");
    pool->setHeapIntegrityCheckLevel(kvMemoryPool::kLightChecking);
    void* blocks[64];
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 64; ++i)
            blocks[i] = pool->malloc(size_t(8 + 37 * i + round));
        for (int i = 0; i < 64; i += 2)
            pool->free(blocks[i]);
        for (int i = 0; i < 64; i += 2)
            blocks[i] = pool->malloc(size_t(8 + 37 * i + round));
        for (void* b : blocks)
            pool->free(b);
    }
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

} // namespace
