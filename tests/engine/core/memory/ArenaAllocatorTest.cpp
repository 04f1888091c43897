// The allocator-style calls of the arena pool and its state printout.

#include "MemoryTestSupport.h"
#include "engine/core/alloc/kvMallocMemory.h"
#include "engine/core/object/kvArenaMemoryPool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace Zuz::Core;
using H = kvMallocMemory;

namespace {

using ArenaPtr = PoolPtr<kvArenaMemoryPool>;

// A checked pool: every chunk the allocator touches is checked and every finding reported.
ArenaPtr makePool(int flags = kvMemoryPool::kAutoLock) {
    ArenaPtr pool(new kvArenaMemoryPool);
    pool->setName("Allocator");
    pool->setPoolOptionFlags(flags);
    pool->setHeapIntegrityCheckLevel(kvMemoryPool::kHeavyChecking);
    pool->setMessageLevel(kvMemoryPool::kNotifications);
    pool->activate();
    return pool;
}

uint8_t pattern(size_t element, size_t i) {
    return uint8_t(element * 37 + i * 11 + 1);
}

} // namespace

TEST(ArenaAllocator, IndependentElementsHoldTheirSizesWithoutOverlap) {
    MemoryMessages messages;
    auto pool = makePool();
    // 70000 bytes need the long header; 65535 bytes sit on the edge where the element chunk does.
    const std::vector<size_t> sizes = {10, 100, 70000, 3, 65535, 200};
    void** elements = pool->kvArena_icomalloc(sizes.size(), sizes.data(), nullptr);
    ASSERT_NE(elements, nullptr);
    for (size_t e = 0; e < sizes.size(); ++e) {
        ASSERT_GE(pool->kvArena_musable(elements[e]), sizes[e]) << e;
        std::memset(elements[e], 0, sizes[e]);
        auto* bytes = static_cast<uint8_t*>(elements[e]);
        for (size_t i = 0; i < sizes[e]; ++i)
            bytes[i] = pattern(e, i);
    }
    for (size_t e = 0; e < sizes.size(); ++e) {
        const auto* bytes = static_cast<const uint8_t*>(elements[e]);
        for (size_t i = 0; i < sizes[e]; ++i)
            ASSERT_EQ(bytes[i], pattern(e, i)) << "element " << e << " byte " << i;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(elements[e]) % 8, 0u) << e;
    }
    EXPECT_EQ(pool->checkHeap(), kSuccess);
    // Every element, and the carved array, is freed on its own.
    for (size_t e = 0; e < sizes.size(); ++e)
        pool->kvArena_free(elements[e]);
    pool->kvArena_free(elements);
    EXPECT_EQ(pool->checkHeap(), kSuccess);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

TEST(ArenaAllocator, IndependentCallocClearsAndFillsTheGivenArray) {
    MemoryMessages messages;
    auto pool = makePool();
    // Leave dirty freed memory behind, so that clearing is seen.
    void* dirty = pool->kvArena_malloc(4000);
    std::memset(dirty, 0xEE, 4000);
    void* guard = pool->kvArena_malloc(8);
    pool->kvArena_free(dirty);

    void* given[5] = {};
    void** elements = pool->kvArena_icalloc(5, 24, given);
    EXPECT_EQ(elements, given);
    for (void* e : given) {
        ASSERT_NE(e, nullptr);
        for (size_t i = 0; i < 24; ++i)
            ASSERT_EQ(static_cast<uint8_t*>(e)[i], 0) << i;
    }
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(static_cast<uint8_t*>(given[i]) - static_cast<uint8_t*>(given[i - 1]), 32);
    for (void* e : given)
        pool->kvArena_free(e);

    // No elements: the given array back, or a block of its own.
    EXPECT_EQ(pool->kvArena_icalloc(0, 24, given), given);
    void** none = pool->kvArena_icomalloc(0, nullptr, nullptr);
    EXPECT_NE(none, nullptr);
    pool->kvArena_free(none);
    pool->kvArena_free(guard);
    EXPECT_EQ(pool->checkHeap(), kSuccess);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

TEST(ArenaAllocator, CallocClearsTheWholeUsableArea) {
    MemoryMessages messages;
    auto pool = makePool();
    void* dirty = pool->kvArena_malloc(300);
    std::memset(dirty, 0xEE, 300);
    void* guard = pool->kvArena_malloc(8);
    pool->kvArena_free(dirty);
    auto* block = static_cast<uint8_t*>(pool->kvArena_calloc(10, 30));
    ASSERT_NE(block, nullptr);
    const size_t usable = pool->kvArena_musable(block);
    ASSERT_GE(usable, 300u);
    for (size_t i = 0; i < usable; ++i)
        ASSERT_EQ(block[i], 0) << i;
    EXPECT_EQ(pool->kvArena_calloc(size_t(1) << 20, size_t(1) << 20), nullptr) << "the product does not fit";
    pool->kvArena_cfree(block);
    pool->kvArena_free(guard);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

TEST(ArenaAllocator, PageAlignedForms) {
    MemoryMessages messages;
    auto pool = makePool();
    void* v = pool->kvArena_vmalloc(100);
    void* pv = pool->kvArena_pvalloc(5000);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(pv, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(v) % 4096, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pv) % 4096, 0u);
    EXPECT_GE(pool->kvArena_musable(pv), 8192u);
    pool->kvArena_free(v);
    pool->kvArena_free(pv);
    EXPECT_EQ(pool->checkHeap(), kSuccess);
    // Aligned carving may print its empty-remainder note; nothing is reported.
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

TEST(ArenaAllocator, ExplicitTrimGivesTheTopBack) {
    auto pool = makePool();
    ASSERT_EQ(pool->kvArena_mallopt(-1, 0x7FFFFFFF), 1) << "no trim on free";
    void* keep = pool->kvArena_malloc(16);
    void* big = pool->kvArena_malloc(0x100000);
    pool->kvArena_free(big);
    const size_t before = pool->getDynamicSize();
    EXPECT_TRUE(pool->kvArena_mtrim(0));
    EXPECT_LT(pool->getDynamicSize(), before);
    EXPECT_FALSE(pool->kvArena_mtrim(0)) << "nothing left to give back";
    pool->kvArena_free(keep);
}

TEST(ArenaAllocator, MallinfoAndMstatsReportNothing) {
    auto pool = makePool();
    const kvArenaMallinfo info = pool->kvArena_mallinfo();
    const int* fields = &info.arena;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(fields[i], 0) << i;
    testing::internal::CaptureStderr();
    pool->kvArena_mstats();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "max system bytes =          0\n"
                                                      "system bytes     =          0\n"
                                                      "in use bytes     =          0\n");
}

TEST(ArenaAllocator, DumpStateListsArenasFastBinsBinsAndBlocks) {
    MemoryMessages messages;
    auto pool = makePool();
    pool->setHeapIntegrityCheckLevel(kvMemoryPool::kNoChecking);
    void* fast = pool->malloc(8); // a 16-byte chunk, freed into fast bin 0
    void* keep1 = pool->malloc(8);
    void* binned = pool->malloc(200); // a 208-byte chunk, freed into the unsorted bin
    void* keep2 = pool->malloc(8);
    pool->free(fast);
    pool->free(binned);
    messages.output.clear();
    pool->dumpState(15);
    const std::string& out = messages.output;
    const char* const expected[] = {
        "Arena data:\n",
        "    Number of arenas:                  1\n",
        "    Arena table size:                  8\n",
        "    Arenas:\n        Arena[0]:    Start: 0x",
        ("Fast Cache:\n    Fast cache threshold:             72\n    Fast cache bin count              10\n"
         "    Fast cache max size               80\n"),
        "        bin[0]:                       1 blocks          16 bytes\n",
        "        bin[1]:                       0 blocks           0 bytes\n",
        "    Total fast bin blocks:            1 blocks          16 bytes\n",
        "        bin[0]:                  1\n            UserAddress(0x",
        ") ChunkSize(0x10) UserSize(0x8)\n        bin[1]:              empty\n",
        "Bin Cache:\n    Bin count                         96\n    Bin map:\n",
        "        bin[ 1]:                      1 blocks         208 bytes\n",
        "    Total bin blocks:                 1 blocks         208 bytes\n",
        "    Total free blocks:                2 blocks         224 bytes\n",
        "        bin[ 0]:                   empty\n        bin[ 1]:                       1\n",
        ") ChunkSize(0xd0) UserSize(0xcc)\n        bin[ 2]:                   empty\n",
        "All arena blocks:\n",
        "    4 blocks total,  3 allocated,  1 freed.\n\n", // fast-bin chunks stay in use
    };
    size_t at = 0;
    for (const char* text : expected) {
        const size_t found = out.find(text, at);
        ASSERT_NE(found, std::string::npos) << "missing, in order: " << text << "\n" << out;
        at = found;
    }
    char index[64];
    std::snprintf(index, sizeof index, "    Pool index:               %10d\n", pool->getMemoryPoolIndex());
    EXPECT_NE(out.find(index), std::string::npos);

    messages.output.clear();
    pool->dumpState(4);
    EXPECT_EQ(messages.output.find("Arena data:"), std::string::npos);
    EXPECT_EQ(messages.output.find("Fast Cache:"), std::string::npos);
    EXPECT_NE(messages.output.find("    Total free blocks:                2 blocks         224 bytes\n"),
              std::string::npos)
        << "the fast bins count toward the free blocks without being listed";
    pool->free(keep1);
    pool->free(keep2);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

TEST(ArenaAllocator, DumpShowsEveryArenaByteOfAnActivePool) {
    MemoryMessages messages;
    ArenaPtr idle(new kvArenaMemoryPool);
    idle->dump(1, 16, 8, nullptr);
    EXPECT_TRUE(messages.output.empty()) << "an inactive pool dumps nothing";

    auto pool = makePool();
    void* block = pool->malloc(100);
    ASSERT_EQ(pool->getArenaCount(), 1);
    messages.output.clear();
    pool->dump(1, 16, 8, nullptr);
    size_t lines = 0;
    for (char c : messages.output)
        lines += c == '\n';
    // The arena starts 4 bytes into its first page, the first chunk's header 4 modulo 8.
    EXPECT_EQ(lines, pool->getDynamicSize() / 16);
    char first[32];
    std::snprintf(first, sizeof first, "0x%08lx: ", (unsigned long)(pool->getLowestAddress() + 4));
    EXPECT_EQ(messages.output.rfind(first, 0), 0u) << messages.output.substr(0, 80);
    pool->free(block);
}
