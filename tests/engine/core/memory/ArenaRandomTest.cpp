// A long randomised run of mixed operations against a shadow model, with the arena's heaviest
// checking on: no report, no lost or overlapping byte, counters in step.

#include "MemoryTestSupport.h"
#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <vector>

using namespace Zuz::Core;

namespace {

struct Block {
    size_t size;
    uint32_t seed;
    size_t alignment;
    int gang; // -1 for a plain block
};

struct Gang {
    std::vector<kvMemory*> members;
    int live;
    size_t bytes; // what the pool counts for the gang's one block
};

uint8_t patternByte(uint32_t seed, size_t i) {
    return uint8_t((seed * 2654435761u + i * 40503u) >> 13);
}

struct Variant {
    const char* name;
    int flags;
    int operations;
    // Below the heaviest level the allocator takes its short paths, which need the model too.
    int checkLevel = kvMemoryPool::kHeavyChecking;
};

class ArenaRandom : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override {
        pool = new kvArenaMemoryPool;
        pool->setName("Random");
        pool->setPoolOptionFlags(GetParam().flags);
        pool->setHeapIntegrityCheckLevel(GetParam().checkLevel);
        pool->setMessageLevel(kvMemoryPool::kNotifications);
        pool->activate();
    }
    void TearDown() override { pool->unref(); }

    void fill(void* p, const Block& b) {
        auto* bytes = static_cast<uint8_t*>(p);
        for (size_t i = 0; i < b.size; ++i)
            bytes[i] = patternByte(b.seed, i);
    }
    ::testing::AssertionResult intact(void* p, const Block& b, size_t upTo) {
        const auto* bytes = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < std::min(upTo, b.size); ++i)
            if (bytes[i] != patternByte(b.seed, i))
                return ::testing::AssertionFailure() << "byte " << i << " of block " << p << " changed";
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult place(void* p, const Block& b) {
        if (!p)
            return ::testing::AssertionFailure() << "allocation of " << b.size << " failed";
        const auto a = reinterpret_cast<uintptr_t>(p);
        if (a % b.alignment)
            return ::testing::AssertionFailure() << p << " not aligned to " << b.alignment;
        if (b.gang < 0 && pool->getMemorySize(static_cast<kvMemory*>(p)) != b.size)
            return ::testing::AssertionFailure()
                   << "recorded size " << pool->getMemorySize(static_cast<kvMemory*>(p))
                   << " for a request of " << b.size;
        auto next = live.lower_bound(p);
        if (next != live.end() && a + std::max<size_t>(b.size, 1) > reinterpret_cast<uintptr_t>(next->first))
            return ::testing::AssertionFailure() << p << " overlaps the block at " << next->first;
        if (next != live.begin()) {
            auto prev = std::prev(next);
            if (reinterpret_cast<uintptr_t>(prev->first) + std::max<size_t>(prev->second.size, 1) > a)
                return ::testing::AssertionFailure() << p << " overlaps the block at " << prev->first;
        }
        live[p] = b;
        net += b.size;
        fill(p, b);
        return ::testing::AssertionSuccess();
    }

    kvArenaMemoryPool* pool = nullptr;
    MemoryMessages messages;
    std::map<void*, Block> live;
    std::map<int, Gang> gangs;
    size_t net = 0;
    size_t gangNet = 0;
    size_t memberlessNet() const {
        size_t sum = 0;
        for (const auto& [p, b] : live)
            if (b.gang < 0)
                sum += b.size;
        return sum;
    }
};

TEST_P(ArenaRandom, MixedOperationsMatchTheShadowModel) {
    std::mt19937 rng(12345);
    auto pick = [&](size_t lo, size_t hi) { return std::uniform_int_distribution<size_t>(lo, hi)(rng); };
    auto randomSize = [&]() -> size_t {
        const size_t r = pick(0, 99);
        if (r < 70)
            return pick(0, 128);
        if (r < 95)
            return pick(129, 4096);
        return pick(4097, 100000);
    };
    uint32_t seed = 1;
    int nextGang = 0;
    const int operations = GetParam().operations;
    for (int op = 0; op < operations; ++op) {
        const size_t choice = pick(0, 99);
        const bool grow = live.size() < 64 || (live.size() < 400 && pick(0, 1));
        if (grow && choice < 45) {
            const Block b{randomSize(), seed++, 8, -1};
            ASSERT_TRUE(place(pool->malloc(b.size), b)) << "operation " << op;
        } else if (grow && choice < 55) {
            const size_t alignment = size_t(16) << pick(0, 3);
            const Block b{randomSize(), seed++, alignment, -1};
            ASSERT_TRUE(place(pool->mallocAligned(b.size, (unsigned short)alignment), b))
                << "operation " << op;
        } else if (grow && choice < 62) {
            const size_t count = pick(0, 16), each = pick(0, 64);
            void* p = pool->calloc(count, each);
            const Block b{count * each, seed++, 8, -1};
            ASSERT_NE(p, nullptr);
            for (size_t i = 0; i < b.size; ++i)
                ASSERT_EQ(static_cast<uint8_t*>(p)[i], 0) << "calloc byte " << i;
            ASSERT_TRUE(place(p, b));
        } else if (grow && choice < 70) {
            const unsigned short count = (unsigned short)pick(1, 5);
            std::vector<size_t> sizes(count);
            for (auto& s : sizes)
                s = pick(0, 300);
            std::vector<kvMemory*> blocks(count);
            const size_t before = pool->getTotalAllocatedSize();
            ASSERT_EQ(pool->gangAlloc(count, sizes.data(), blocks.data()), kSuccess);
            const int id = nextGang++;
            gangs[id] = Gang{blocks, count, pool->getTotalAllocatedSize() - before};
            gangNet += gangs[id].bytes;
            for (unsigned i = 0; i < count; ++i)
                ASSERT_TRUE(place(blocks[i], Block{sizes[i], seed++, 8, id})) << "gang member " << i;
        } else if (!live.empty()) {
            auto it = live.begin();
            std::advance(it, long(pick(0, live.size() - 1)));
            void* p = it->first;
            Block b = it->second;
            ASSERT_TRUE(intact(p, b, b.size)) << "operation " << op;
            if (b.gang >= 0) {
                Gang& g = gangs[b.gang];
                if (pick(0, 3) == 0 && g.live == int(g.members.size())) {
                    // The whole gang at once.
                    for (kvMemory* m : g.members) {
                        ASSERT_TRUE(intact(m, live[m], live[m].size));
                        net -= live[m].size;
                        live.erase(m);
                    }
                    ASSERT_EQ(pool->gangFree(unsigned(g.members.size()), g.members.data()), kSuccess);
                    gangNet -= g.bytes;
                    gangs.erase(b.gang);
                } else {
                    net -= b.size;
                    live.erase(it);
                    pool->free(static_cast<kvMemory*>(p));
                    if (--g.live == 0) {
                        gangNet -= g.bytes;
                        gangs.erase(b.gang);
                    }
                }
            } else if (choice < 85) {
                const size_t size = pick(0, 3) == 0 ? randomSize() : pick(0, b.size * 2 + 16);
                net -= b.size;
                live.erase(it);
                void* q = pool->realloc(static_cast<kvMemory*>(p), size);
                ASSERT_NE(q, nullptr);
                ASSERT_TRUE(intact(q, b, std::min(size, b.size))) << "realloc lost data, operation " << op;
                ASSERT_TRUE(place(q, Block{size, seed++, 8, -1}));
            } else {
                net -= b.size;
                live.erase(it);
                pool->free(static_cast<kvMemory*>(p));
            }
        }
        if (op % 997 == 0) {
            ASSERT_EQ(pool->checkHeap(), kSuccess) << "operation " << op;
            ASSERT_EQ(pool->getTotalAllocatedSize(), memberlessNet() + gangNet) << "operation " << op;
        }
        ASSERT_TRUE(messages.reports.empty()) << "operation " << op << ":\n" << messages.joined();
    }
    for (auto& [p, b] : live)
        ASSERT_TRUE(intact(p, b, b.size));
    std::vector<void*> rest;
    for (auto& [p, b] : live)
        rest.push_back(p);
    for (void* p : rest)
        pool->free(static_cast<kvMemory*>(p));
    EXPECT_EQ(pool->checkHeap(), kSuccess);
    EXPECT_EQ(pool->getTotalAllocatedSize(), 0u);
    EXPECT_EQ(pool->getAllocationCount(), 0u);
    pool->trim(true);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

INSTANTIATE_TEST_SUITE_P(
    Options, ArenaRandom,
    ::testing::Values(Variant{"Plain", kvMemoryPool::kZeroMemory | kvMemoryPool::kAutoLock, 100000},
                      Variant{"SentinelsAndFill",
                              kvMemoryPool::kSentinels | kvMemoryPool::kFillMemory | kvMemoryPool::kAutoLock,
                              100000},
                      Variant{"Contiguous", kvMemoryPool::kContiguous | kvMemoryPool::kAutoLock, 20000},
                      Variant{"PlainLightChecking", kvMemoryPool::kZeroMemory | kvMemoryPool::kAutoLock,
                              100000, kvMemoryPool::kLightChecking}),
    [](const ::testing::TestParamInfo<Variant>& param) { return std::string(param.param.name); });

} // namespace
