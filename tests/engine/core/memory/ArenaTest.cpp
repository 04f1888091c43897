#include "MemoryTestSupport.h"
#include "engine/core/alloc/kvMallocMemory.h"
#include "engine/core/alloc/kvSystemMemory.h"
#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvMemory.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using namespace Zuz::Core;
using H = kvMallocMemory;

namespace {

using ArenaPtr = PoolPtr<kvArenaMemoryPool>;

ArenaPtr makePool(int flags = kvMemoryPool::kZeroMemory | kvMemoryPool::kAutoLock,
                  const char* name = "Test") {
    ArenaPtr pool(new kvArenaMemoryPool);
    pool->setName(name);
    pool->setPoolOptionFlags(flags);
    pool->activate();
    return pool;
}

const uint8_t* chunkOf(const void* user) {
    return H::headerOf(user);
}

uint32_t wordAt(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

TEST(ArenaPool, ChunkSizesFollowTheRequest) {
    MemoryMessages messages;
    auto pool = makePool();
    const struct {
        size_t request;
        uint32_t chunk;
        uint32_t header;
    } cases[] = {{1, 16, 4}, {12, 16, 4}, {13, 24, 4}, {65535, 65544, 4}, {65536, 65552, 12}};
    for (const auto& c : cases) {
        void* p = pool->malloc(c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(H::chunkSize(chunkOf(p)), c.chunk) << c.request;
        EXPECT_EQ(H::headerLength(chunkOf(p)), c.header) << c.request;
        EXPECT_EQ(H::recordedSize(chunkOf(p)), c.request);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(chunkOf(p)) % 8, 4u);
        EXPECT_EQ(int(H::poolIndex(chunkOf(p))), pool->getMemoryPoolIndex());
        pool->free(p);
    }
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

TEST(ArenaPool, PoolsFromIndex256OnUseExtendedHeadersAndBiggerChunks) {
    MemoryMessages messages;
    std::vector<ArenaPtr> filler;
    while (kvMemoryPool::getRegisteredPoolCount() < 300)
        filler.push_back(makePool());
    auto big = makePool();
    ASSERT_GE(big->getMemoryPoolIndex(), 256);
    EXPECT_EQ(big->getSmallestChunkSize(), 24u);
    void* p = big->malloc(1);
    EXPECT_EQ(H::headerLength(chunkOf(p)), 12u);
    EXPECT_EQ(H::chunkSize(chunkOf(p)), 24u);
    EXPECT_EQ(int(H::poolIndex(chunkOf(p))), big->getMemoryPoolIndex());
    EXPECT_TRUE(big->contains(static_cast<kvMemory*>(p)));

    // A small-index pool cannot hand its blocks to the big one; the big one may hand to the small.
    auto& small = filler.front();
    void* q = small->malloc(8);
    EXPECT_EQ(small->setContainingMemoryPool(static_cast<kvMemory*>(q), big.get()), kFailure);
    EXPECT_EQ(big->setContainingMemoryPool(static_cast<kvMemory*>(p), small.get()), kSuccess);
    EXPECT_TRUE(small->contains(static_cast<kvMemory*>(p)));
    EXPECT_EQ(small->setContainingMemoryPool(static_cast<kvMemory*>(p), big.get()), kFailure);
    H::setPoolIndex(const_cast<uint8_t*>(chunkOf(p)), uint32_t(big->getMemoryPoolIndex()));
    big->free(p);
    small->free(q);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

TEST(ArenaPool, SentinelsSurroundTheBlock) {
    MemoryMessages messages;
    auto pool = makePool(kvMemoryPool::kSentinels | kvMemoryPool::kAutoLock);
    auto* p = reinterpret_cast<uint8_t*>(pool->malloc(10));
    ASSERT_NE(p, nullptr);
    const uint8_t* arenaUser = p - 8;
    EXPECT_EQ(H::recordedSize(chunkOf(arenaUser)), 22u);
    EXPECT_EQ(wordAt(p - 4), 0xAAAAAAAFu);
    EXPECT_EQ(wordAt(p - 8), 8u);
    EXPECT_EQ(p[10], 0xBF);
    EXPECT_EQ(p[11], 0xBB);
    EXPECT_EQ(p[12], 0xBB);
    EXPECT_EQ(p[13], 0xBB);
    EXPECT_EQ(pool->getMemorySize(reinterpret_cast<kvMemory*>(p)), 10u);
    pool->free(p);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

TEST(ArenaPool, BadSentinelsAreReported) {
    MemoryMessages messages;
    auto pool = makePool(kvMemoryPool::kSentinels | kvMemoryPool::kAutoLock);
    pool->setMessageLevel(kvMemoryPool::kNotifications);
    auto* p = reinterpret_cast<uint8_t*>(pool->malloc(10));
    p[10] = 0;
    pool->free(p);
    EXPECT_TRUE(messages.contains("kvArenaMemoryPool::free(E88): Bad tail sentinel.")) << messages.joined();
    EXPECT_EQ(pool->getAllocationCount(), 0u);

    messages.reports.clear();
    auto* q = reinterpret_cast<uint8_t*>(pool->malloc(10));
    q[-1] ^= 0xFF;
    pool->free(q);
    EXPECT_TRUE(messages.contains("kvArenaMemoryPool::free(E89): Bad head sentinel.")) << messages.joined();
    EXPECT_TRUE(messages.contains("kvArenaMemoryPool::free(E90) - Invalid memory block"))
        << messages.joined();
    EXPECT_EQ(pool->getAllocationCount(), 1u) << "a block with a bad head sentinel is rejected";
    q[-1] ^= 0xFF;
    pool->free(q);
}

// A pool reports while it holds its lock: a thread stop must wait until the report is out.
TEST(ArenaPool, ReportsAndOutputRunWithStopsHeldOff) {
    struct Seen {
        std::vector<int> states;
    } seen;
    auto state = [] {
        int current = 0;
        pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &current);
        pthread_setcancelstate(current, nullptr);
        return current;
    };
    static int (*probe)() = nullptr;
    probe = +state;
    kvSetMemoryReportHandler(
        [](int, const char*, void* data) {
            static_cast<Seen*>(data)->states.push_back(probe());
            return 0;
        },
        &seen);
    kvSetMemoryOutputHandler(
        [](const char*, void* data) { static_cast<Seen*>(data)->states.push_back(probe()); }, &seen);
    auto pool = makePool(kvMemoryPool::kSentinels | kvMemoryPool::kAutoLock);
    pool->setMessageLevel(kvMemoryPool::kNotifications);
    auto* p = reinterpret_cast<uint8_t*>(pool->malloc(10));
    p[10] = 0;
    pool->free(p);
    kvMemoryOutput("%s\n", "text");
    kvSetMemoryReportHandler(nullptr, nullptr);
    kvSetMemoryOutputHandler(nullptr, nullptr);
    ASSERT_GE(seen.states.size(), 2u);
    for (int s : seen.states)
        EXPECT_EQ(s, PTHREAD_CANCEL_DISABLE);
    EXPECT_EQ(state(), PTHREAD_CANCEL_ENABLE);
}

TEST(ArenaPool, FillPatterns) {
    MemoryMessages messages;
    auto pool = makePool(kvMemoryPool::kFillMemory | kvMemoryPool::kAutoLock);
    auto* p = reinterpret_cast<uint8_t*>(pool->malloc(100));
    auto* keep = pool->malloc(8); // keeps the freed block away from the top
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(p[i], 0xCD) << i;
    pool->free(p);
    // The free chunk keeps its two list links in its first 8 bytes and its size in its last 4.
    for (int i = 8; i < 96; ++i)
        ASSERT_EQ(p[i], 0xFD) << i;
    auto* z = reinterpret_cast<uint8_t*>(pool->calloc(10, 10));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(z[i], 0) << i;
    pool->free(z);
    pool->free(keep);
}

TEST(ArenaPool, RefusedRequestsTellTheCallback) {
    MemoryMessages messages;
    auto pool = makePool();
    static std::vector<int> reasons;
    reasons.clear();
    kvMemoryPool::setAllocationFailureCallback([](kvMemoryPool*, size_t, kvAllocationFailureReason r, int) {
        reasons.push_back(r);
        return false;
    });
    EXPECT_EQ(pool->malloc(size_t(0xFFFFFFE0u)), nullptr);
    EXPECT_EQ(pool->malloc(size_t(1) << 40), nullptr);
    kvMemoryPool::setAllocationFailureCallback(nullptr);
    ASSERT_FALSE(reasons.empty());
    EXPECT_EQ(reasons.front(), kAllocationFailureMaxSize);
    EXPECT_EQ(pool->getAllocationCount(), 0u);
}

TEST(ArenaPool, MaximumSizeRefusesGrowth) {
    MemoryMessages messages;
    auto pool = makePool();
    pool->setMaxSize(64 * 1024);
    EXPECT_NE(pool->malloc(1000), nullptr);
    EXPECT_EQ(pool->malloc(200 * 1024), nullptr);
    EXPECT_LE(pool->getDynamicSize(), 64u * 1024);
}

TEST(ArenaPool, MalloptLimits) {
    auto pool = makePool();
    void* p = pool->malloc(8);
    EXPECT_EQ(pool->kvArena_mallopt(1, 81), 0);
    EXPECT_EQ(pool->kvArena_mallopt(1, 0), 1);
    pool->free(p);
    // With fast bins off, the freed chunk goes to the bins and merges into the top at once.
    void* q = pool->malloc(8);
    EXPECT_EQ(q, p);
    pool->free(q);
}

TEST(ArenaPool, GangMembersAndTheirMaster) {
    MemoryMessages messages;
    auto pool = makePool();
    pool->setMessageLevel(kvMemoryPool::kNotifications);
    const size_t sizes[] = {10, 100, 1000};
    kvMemory* blocks[3];
    ASSERT_EQ(pool->gangAlloc(3, sizes, blocks), kSuccess);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % 8, 0u);
        EXPECT_TRUE(H::isGangMember(chunkOf(blocks[i])));
        std::memset(blocks[i], 0x5A, sizes[i]);
    }
    EXPECT_EQ(pool->getAllocationCount(), 4u) << "the gang block and its three members";
    pool->free(blocks[0]);
    pool->free(blocks[1]);
    EXPECT_EQ(pool->getAllocationCount(), 2u);
    pool->free(blocks[2]);
    EXPECT_EQ(pool->getAllocationCount(), 0u);
    EXPECT_EQ(pool->getTotalAllocatedSize(), 0u);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();

    kvMemory* again[3];
    ASSERT_EQ(pool->gangAlloc(3, sizes, again), kSuccess);
    pool->free(again[0]);
    ASSERT_EQ(pool->gangFree(3, again), kSuccess);
    EXPECT_EQ(pool->getAllocationCount(), 0u) << "a gang free counts only the members still live";

    auto aligned = makePool();
    aligned->setAlignment(16);
    EXPECT_EQ(aligned->gangAlloc(3, sizes, blocks), kFailure);
}

TEST(ArenaPool, AnotherPoolsBlockIsFreedInThatPool) {
    MemoryMessages messages;
    auto a = makePool(), b = makePool();
    void* p = a->malloc(100);
    b->free(p);
    EXPECT_EQ(a->getAllocationCount(), 0u);
    EXPECT_EQ(b->getAllocationCount(), 0u);
}

TEST(ArenaPool, SentinelsCannotChangeOnAnActivePool) {
    MemoryMessages messages;
    auto pool = makePool();
    const int before = pool->getPoolOptionFlags();
    EXPECT_EQ(pool->setPoolOptionFlags(before | kvMemoryPool::kSentinels), kFailure);
    EXPECT_EQ(pool->getPoolOptionFlags(), before);
    EXPECT_TRUE(messages.contains("(E111)")) << messages.joined();
}

// The arena walk of the heap check stops at an arena whose first block does not carry the mark
// every first block has, and the report names the pool by its address.
TEST(ArenaPool, AnArenaWithoutItsFirstInUseMarkFailsTheHeapCheck) {
    MemoryMessages messages;
    auto pool = makePool();
    void* a = pool->malloc(200);
    auto* first = const_cast<uint8_t*>(chunkOf(a));
    ASSERT_TRUE(H::previousInUse(first)) << "the pool's first block opens its arena";
    ASSERT_EQ(pool->checkHeap(), kSuccess) << messages.joined();
    H::clearPreviousInUse(first);
    EXPECT_EQ(pool->checkHeap(), kFailure);
    char expected[96];
    std::snprintf(expected, sizeof expected, "(E74): Arena (0x%lx) corrupted",
                  (unsigned long)reinterpret_cast<uintptr_t>(pool.get()));
    EXPECT_TRUE(messages.contains(expected)) << messages.joined();
    H::setPreviousInUse(first);
    EXPECT_EQ(pool->checkHeap(), kSuccess);
    pool->free(a);
}

TEST(ArenaPool, CorruptFooterIsReportedUntilSilenced) {
    MemoryMessages messages;
    messages.answer = 2;
    auto pool = makePool();
    void* a = pool->malloc(200);
    void* b = pool->malloc(200);
    void* c = pool->malloc(200);
    pool->free(b); // a free chunk between two in-use ones
    const uint8_t* chunk = chunkOf(b);
    auto* foot = const_cast<uint8_t*>(chunk + H::chunkSize(chunk) - 4);
    const uint32_t saved = wordAt(foot);
    const uint32_t bad = saved + 8;
    std::memcpy(foot, &bad, 4);
    pool->checkHeap();
    EXPECT_TRUE(messages.contains("(E15) Footer size doesn't match, possible corruption"))
        << messages.joined();
    pool->checkHeap();
    size_t e15 = 0;
    for (const auto& r : messages.reports)
        e15 += r.find("(E15)") != std::string::npos;
    EXPECT_EQ(e15, 1u) << "silenced for the rest of the run after the handler answered 2";
    std::memcpy(foot, &saved, 4);
    pool->free(a);
    pool->free(c);
}

TEST(ArenaPool, MessageLevelZeroReportsNothing) {
    MemoryMessages messages;
    auto pool = makePool(kvMemoryPool::kSentinels | kvMemoryPool::kAutoLock);
    pool->setMessageLevel(kvMemoryPool::kNoMessages);
    auto* p = reinterpret_cast<uint8_t*>(pool->malloc(10));
    p[10] = 0;
    pool->free(p);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

TEST(ArenaPool, DisplayAllBlocksListsEveryChunkButTheTop) {
    MemoryMessages messages;
    auto pool = makePool();
    void* a = pool->malloc(200);
    void* b = pool->malloc(200);
    void* c = pool->malloc(200);
    pool->free(b);
    messages.output.clear();
    pool->displayAllBlocks();
    EXPECT_NE(messages.output.find("Alloc at"), std::string::npos);
    EXPECT_NE(messages.output.find(" Free at"), std::string::npos);
    EXPECT_NE(messages.output.find("    3 blocks total,  2 allocated,  1 freed.\n\n"), std::string::npos)
        << messages.output;
    pool->free(a);
    pool->free(c);
}

TEST(ArenaPool, PresizeIsTakenAtOnceAndKeptByTrim) {
    MemoryMessages messages;
    ArenaPtr pool(new kvArenaMemoryPool);
    pool->setPreSize(1 << 20);
    pool->activate();
    EXPECT_GE(pool->getDynamicSize(), size_t(1) << 20);
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i)
        blocks.push_back(pool->malloc(10000));
    for (void* p : blocks)
        pool->free(p);
    pool->trim(false);
    EXPECT_GE(pool->getDynamicSize(), size_t(1) << 20);
    pool->trim(true);
    EXPECT_LT(pool->getDynamicSize(), size_t(1) << 20);
}

TEST(ArenaPool, LargeFreeGivesTheTopBack) {
    MemoryMessages messages;
    auto pool = makePool();
    void* small = pool->malloc(16);
    void* big = pool->malloc(0x80000);
    const size_t grown = pool->getDynamicSize();
    pool->free(big);
    EXPECT_LT(pool->getDynamicSize(), grown);
    EXPECT_EQ(pool->checkHeap(), kSuccess);
    pool->free(small);
}

TEST(ArenaPool, RawBlockPool) {
    MemoryMessages messages;
    static uint8_t raw[4096];
    ArenaPtr pool(new kvArenaMemoryPool);
    ASSERT_EQ(pool->setRawMemoryForPool(raw, sizeof raw, false), kSuccess);
    EXPECT_EQ(pool->getPoolRank(), kvMemoryPool::kNonRawMemoryPoolBase);
    pool->activate();
    std::vector<void*> blocks;
    while (void* p = pool->malloc(100))
        blocks.push_back(p);
    EXPECT_GT(blocks.size(), 30u);
    for (void* p : blocks) {
        EXPECT_GE(static_cast<uint8_t*>(p), raw);
        EXPECT_LT(static_cast<uint8_t*>(p), raw + sizeof raw);
    }
    EXPECT_TRUE(messages.contains("(E116)")) << "a full fixed pool reports its exhaustion";
    for (void* p : blocks)
        pool->free(p);
    EXPECT_EQ(pool->checkHeap(), kSuccess);
    EXPECT_EQ(pool->setRawMemoryForPool(raw, sizeof raw, false), kFailure) << "not on an active pool";
}

TEST(ArenaPool, DefaultFailurePolicy) {
    auto pool = makePool();
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_TRUE(kvAllocationFailureDefault(pool.get(), 100, kAllocationFailureSystemExhausted, attempt));
    EXPECT_FALSE(kvAllocationFailureDefault(pool.get(), 100, kAllocationFailureSystemExhausted, 3));
    EXPECT_TRUE(kvAllocationFailureDefault(pool.get(), 100, kAllocationFailureMemoryOperation, 0));
    EXPECT_FALSE(kvAllocationFailureDefault(pool.get(), 100, kAllocationFailureMaxSize, 0));
}

TEST(ArenaPool, StrdupOfEmptyTextIsOneByte) {
    auto pool = makePool();
    char* s = pool->strdup("");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(pool->getMemorySize(reinterpret_cast<kvMemory*>(s)), 1u);
    pool->free(s);
}

TEST(ArenaPool, ReallocKeepsDataAcrossHeaderForms) {
    auto pool = makePool();
    auto* p = static_cast<uint8_t*>(static_cast<void*>(pool->malloc(100)));
    for (int i = 0; i < 100; ++i)
        p[i] = uint8_t(i);
    auto* q = static_cast<uint8_t*>(static_cast<void*>(pool->realloc(reinterpret_cast<kvMemory*>(p), 70000)));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(H::headerLength(chunkOf(q)), 12u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(q[i], uint8_t(i));
    auto* r = static_cast<uint8_t*>(static_cast<void*>(pool->realloc(reinterpret_cast<kvMemory*>(q), 50)));
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(r[i], uint8_t(i));
    EXPECT_EQ(pool->getMemorySize(reinterpret_cast<kvMemory*>(r)), 50u);
    pool->free(r);
    EXPECT_EQ(pool->checkHeap(), kSuccess);
}

TEST(ArenaPool, ThreadsShareOnePool) {
    MemoryMessages messages;
    auto pool = makePool();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&pool, t] {
            std::vector<uint8_t*> live(256, nullptr);
            uint32_t x = 12345u + uint32_t(t) * 7919u;
            for (int i = 0; i < 20000; ++i) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                uint8_t*& slot = live[x % live.size()];
                if (slot) {
                    ASSERT_EQ(slot[0], uint8_t(t)) << "another thread wrote into this block";
                    pool->free(slot);
                }
                const size_t size = 1 + x % 2000;
                slot = reinterpret_cast<uint8_t*>(pool->malloc(size));
                ASSERT_NE(slot, nullptr);
                std::memset(slot, t, size);
            }
            for (uint8_t* p : live)
                if (p)
                    pool->free(p);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(pool->getAllocationCount(), 0u);
    EXPECT_EQ(pool->checkHeap(), kSuccess);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

TEST(ArenaPool, SummaryLine) {
    MemoryMessages messages;
    auto pool = makePool(kvMemoryPool::kZeroMemory | kvMemoryPool::kAutoLock, "AVeryLongPoolNameOf25Chars");
    pool->setPreSize(0);
    void* p = pool->malloc(100);
    messages.output.clear();
    pool->displayPoolStatisticsSummary(true);
    const std::string header =
        "Pool name            NetOvhd  NetOvhdHi NetCnt NetCntHi  PreSize  PoolSize AHi\n";
    EXPECT_EQ(messages.output.substr(0, header.size()), header);
    char expected[128];
    std::snprintf(expected, sizeof expected, "%-19s%9d%11d%7d%9d%9d%10zu%4d\n", "AVeryLongPoolNameOf", 104,
                  104, 1, 1, 0, pool->getPoolSize(), 1);
    EXPECT_EQ(messages.output.substr(header.size()), expected);
    messages.output.clear();
    pool->displayPoolStatistics(nullptr);
    EXPECT_NE(messages.output.find("    Net allocated:                        100\n"), std::string::npos);
    // No engine object list here: the flags print as a number.
    EXPECT_NE(messages.output.find("    Pool flags:                           0x0000000c\n"),
              std::string::npos)
        << messages.output;
    EXPECT_NE(messages.output.find("    Arena count:                          1\n"), std::string::npos);
    pool->free(p);
}

// Gangs made and freed on one thread while another thread uses the same pool: every count the
// two change lands, so the pool ends with nothing outstanding.
TEST(ArenaPoolThreads, GangsBesideAllocationsOnAnotherThreadKeepTheCounts) {
    MemoryMessages messages;
    auto pool = makePool(kvMemoryPool::kAutoLock);
    std::atomic<bool> stop{false};
    std::atomic<size_t> gangs{0};
    std::thread gangThread([&] {
        const size_t sizes[3] = {24, 8, 40};
        while (!stop.load(std::memory_order_relaxed)) {
            kvMemory* blocks[3] = {};
            if (pool->gangAlloc(3, sizes, blocks) == kSuccess) {
                pool->gangFree(3, blocks);
                gangs.fetch_add(1, std::memory_order_relaxed);
            }
        }
    });
    for (int i = 0; i < 400000; ++i) {
        void* block = pool->malloc(32);
        ASSERT_NE(block, nullptr);
        pool->free(block);
    }
    stop = true;
    gangThread.join();
    EXPECT_GT(gangs.load(), 0u);
    EXPECT_EQ(pool->getAllocationCount(), 0u);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

// A freed small chunk is handed out again from its fast bin with a header written for the new
// request. The header word is decoded here from its bit layout: previousInUse bit 0, slackWords
// bits 1-4, recorded size bits 5-20, pool index bits 21-28.
TEST(ArenaPool, FastBinChunksAreHandedOutWithTheNewRequestsHeader) {
    MemoryMessages messages;
    const struct {
        size_t first, second;
        uint32_t chunk;
    } cases[] = {{1, 12, 16}, {12, 1, 16}, {13, 20, 24}, {61, 68, 72}, {68, 61, 72}};
    for (int checks : {kvMemoryPool::kNoChecking, kvMemoryPool::kLightChecking}) {
        for (const auto& c : cases) {
            auto pool = makePool(kvMemoryPool::kAutoLock);
            pool->setHeapIntegrityCheckLevel(checks);
            void* keep = pool->malloc(8); // the first chunk, so that the reused one has a used neighbour
            void* p = pool->malloc(c.first);
            void* guard = pool->malloc(8); // keeps the freed chunk away from the top
            pool->free(p);
            EXPECT_EQ(pool->getAllocationCount(), 2u);
            EXPECT_EQ(pool->getTotalAllocatedSize(), 16u);
            void* q = pool->malloc(c.second);
            ASSERT_EQ(q, p) << c.first << " then " << c.second;
            const uint32_t w = wordAt(static_cast<uint8_t*>(q) - 4);
            EXPECT_EQ(w & 1u, 1u) << "the chunk before is in use";
            EXPECT_EQ((w >> 5) & 0xFFFFu, c.second);
            EXPECT_EQ((w >> 21) & 0xFFu, uint32_t(pool->getMemoryPoolIndex()));
            EXPECT_EQ(w >> 29, 0u);
            EXPECT_EQ(4u + ((c.second + 3) & ~size_t(3)) + 4u * ((w >> 1) & 0xFu), c.chunk);
            EXPECT_EQ(pool->getMemorySize(static_cast<kvMemory*>(q)), c.second);
            EXPECT_EQ(pool->getAllocationCount(), 3u);
            EXPECT_EQ(pool->getTotalAllocatedSize(), 16u + c.second);
            EXPECT_EQ(pool->getTotalAllocatedSizeWithOverhead(), 16u + 16u + c.chunk);
            EXPECT_EQ(pool->checkHeap(), kSuccess);
            for (void* b : {keep, q, guard})
                pool->free(b);
            EXPECT_EQ(pool->getAllocationCount(), 0u);
            EXPECT_EQ(pool->getTotalAllocatedSizeWithOverhead(), 0u);
        }
    }
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

// A block that keeps its three-word header after shrinking goes to a fast bin like any other;
// handed out again it carries a one-word header and its user area starts 4 bytes after the chunk.
TEST(ArenaPool, AShrunkBlockWithALongHeaderIsReusedWithAShortOne) {
    MemoryMessages messages;
    auto pool = makePool(kvMemoryPool::kAutoLock);
    void* big = pool->malloc(70000);
    auto* small = static_cast<uint8_t*>(static_cast<void*>(pool->realloc(static_cast<kvMemory*>(big), 40)));
    ASSERT_NE(small, nullptr);
    const uint8_t* chunk = chunkOf(small);
    ASSERT_EQ(H::headerLength(chunk), 12u);
    const uint32_t size = H::chunkSize(chunk);
    ASSERT_LE(size, 72u) << "the kept chunk is small enough for a fast bin";
    void* guard = pool->malloc(8);
    pool->free(small);
    EXPECT_EQ(pool->getAllocationCount(), 1u);
    void* again = pool->malloc(size - 4); // the whole chunk after a one-word header
    ASSERT_EQ(static_cast<const void*>(chunkOf(again)), static_cast<const void*>(chunk));
    EXPECT_EQ(static_cast<uint8_t*>(again), chunk + 4);
    EXPECT_EQ(H::headerLength(chunk), 4u);
    EXPECT_EQ(H::chunkSize(chunk), size);
    EXPECT_EQ(pool->checkHeap(), kSuccess);
    pool->free(again);
    pool->free(guard);
    EXPECT_EQ(pool->getAllocationCount(), 0u);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}
