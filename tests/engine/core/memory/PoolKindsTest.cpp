// The page, stack, fast-stack and malloc pools: their memory map items and printouts, aligned
// pages, the stack pool's gang frees and gang blocks beside other threads' sentinel blocks.

#include "MemoryTestSupport.h"
#include "engine/core/alloc/kvMemoryMap.h"
#include "engine/core/alloc/kvSystemMemory.h"
#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvBlockMemoryPool.h"
#include "engine/core/object/kvFixedSizeMemoryPool.h"
#include "engine/core/object/kvMallocMemoryPool.h"
#include "engine/core/object/kvPageMemoryPool.h"
#include "engine/core/object/kvStackMemoryPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Zuz::Core;

namespace {

template <typename T> PoolPtr<T> make(const char* name, void* raw = nullptr, size_t size = 0) {
    PoolPtr<T> pool(new T);
    pool->setName(name);
    if (raw)
        pool->setRawMemoryForPool(raw, size, false);
    pool->activate();
    return pool;
}

std::string mapLine(uintptr_t start, size_t size, const char* pool, const char* annotation) {
    char text[256];
    std::snprintf(text, sizeof text, "0x%08lx 0x%08lx 0x%08zx %-18s %s\n", (unsigned long)start,
                  (unsigned long)(start + size), size, pool, annotation);
    return text;
}

std::string outstanding(const void* block, size_t size) {
    char text[128];
    std::snprintf(text, sizeof text, "    Outstanding allocation at %p size %zu\n", block, size);
    return text;
}

} // namespace

// Page pool ----------------------------------------------------------------------------------------

TEST(PagePoolPrintouts, OutstandingBlocksInAddressOrderNoDumpNoPoolItem) {
    MemoryMessages messages;
    auto pool = make<kvPageMemoryPool>("Pages");
    void* small = pool->malloc(10);
    void* large = pool->malloc(3 * 4096 + 1);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    const bool smallFirst = small < large;

    messages.output.clear();
    pool->displayOutstandingAllocations();
    const std::string first = outstanding(smallFirst ? small : large, smallFirst ? 4096 : 4 * 4096);
    const std::string second = outstanding(smallFirst ? large : small, smallFirst ? 4 * 4096 : 4096);
    EXPECT_EQ(messages.output, first + second);

    // The pages are system memory's, listed there; the pool has no raw block of its own to dump
    // or to list.
    messages.output.clear();
    pool->dump(1, 16, 8, "Pages");
    EXPECT_EQ(messages.output, "");
    kvMemoryMapList list;
    pool->loadPoolMemoryMap(&list);
    EXPECT_EQ(list.getCount(), 0);

    pool->free(small);
    pool->free(large);
    messages.output.clear();
    pool->displayOutstandingAllocations();
    EXPECT_EQ(messages.output, "");
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

TEST(PagePool, KeepsItsOwnDefaultFlags) {
    const int saved = kvMemoryPool::_defaultPoolOptionFlags;
    kvMemoryPool::_defaultPoolOptionFlags = kvMemoryPool::kSentinels | kvMemoryPool::kAutoLock;
    auto pages = make<kvPageMemoryPool>("Pages");
    kvMemoryPool::_defaultPoolOptionFlags = saved;
    EXPECT_EQ(pages->getPoolOptionFlags(), kvMemoryPool::kZeroMemory | kvMemoryPool::kAutoLock);
}

TEST(PagePool, AlignmentsAboveAPageAreMet) {
    MemoryMessages messages;
    auto pool = make<kvPageMemoryPool>("Pages");
    const size_t before = kvSystemMemory::getAllocatedSize();
    struct Case {
        size_t size;
        unsigned short alignment;
        size_t pages;
    };
    const Case cases[] = {{1, 8192, 1}, {5000, 16384, 2}, {4096, 32768, 1}, {100, 4096, 1}, {100, 12288, 1}};
    std::vector<void*> blocks;
    size_t pages = 0;
    for (const Case& c : cases) {
        void* block = pool->mallocAligned(c.size, c.alignment);
        ASSERT_NE(block, nullptr) << c.alignment;
        const size_t effective = c.alignment == 12288 ? 16384 : c.alignment;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % effective, 0u) << c.alignment;
        EXPECT_EQ(pool->getMemorySize(static_cast<kvMemory*>(block)), c.pages * 4096) << c.alignment;
        pages += c.pages;
        blocks.push_back(block);
    }
    // Only the blocks' own pages stay allocated: those in front of and behind them went back.
    EXPECT_EQ(pool->getPageCount(), pages);
    EXPECT_EQ(kvSystemMemory::getAllocatedSize() - before, pages * 4096);

    // A resize to a larger alignment moves the block and keeps its contents.
    static_cast<uint8_t*>(blocks[0])[100] = 0x77;
    void* moved = pool->reallocAligned(static_cast<kvMemory*>(blocks[0]), 9000, 16384);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % 16384, 0u);
    EXPECT_EQ(static_cast<uint8_t*>(moved)[100], 0x77);
    blocks[0] = moved;
    for (void* block : blocks)
        pool->free(block);
    EXPECT_EQ(pool->getPageCount(), 0u);
    EXPECT_EQ(kvSystemMemory::getAllocatedSize(), before);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

// Fast-stack pool ------------------------------------------------------------------------------------

TEST(FastStackPoolMap, TheWholeRangeWhileActive) {
    MemoryMessages messages;
    alignas(16) static uint8_t raw[512];
    auto pool = make<kvFastStackMemoryPool>("Scratch", raw, sizeof raw);
    ASSERT_NE(pool->malloc(100), nullptr);

    kvMemoryMapList list;
    pool->loadPoolMemoryMap(&list);
    ASSERT_EQ(list.getCount(), 1);
    EXPECT_EQ(list.get(0)->_start, reinterpret_cast<uintptr_t>(raw));
    EXPECT_EQ(list.get(0)->_size, sizeof raw) << "the range, not what is in use";
    EXPECT_STREQ(list.get(0)->_annotation, "Pool kvFastStackMemoryPool");
    EXPECT_STREQ(list.get(0)->_poolName, "Scratch");

    kvSystemMemory::startUp();
    messages.output.clear();
    kvSystemMemoryManager->dumpMemoryMap(nullptr, nullptr, false, false, false, true);
    EXPECT_NE(messages.output.find(mapLine(reinterpret_cast<uintptr_t>(raw), sizeof raw, "Scratch",
                                           "Pool kvFastStackMemoryPool")),
              std::string::npos)
        << messages.output;

    PoolPtr<kvFastStackMemoryPool> idle(new kvFastStackMemoryPool);
    idle->setRawMemoryForPool(raw, sizeof raw, false);
    kvMemoryMapList none;
    idle->loadPoolMemoryMap(&none);
    EXPECT_EQ(none.getCount(), 0) << "an inactive pool lists nothing";
}

// Stack pool -----------------------------------------------------------------------------------------

TEST(StackPoolGangFree, FreesOnlyAGangOfConsecutiveLiveAllocations) {
    alignas(16) static uint8_t raw[1024];
    struct Case {
        const char* what;
        std::vector<int> picks; // indices into the allocations, or -1 for a foreign address
        bool freed;
    };
    const Case cases[] = {
        {"the top three", {2, 3, 4}, true},
        {"two below the top", {1, 2}, true},
        {"out of order", {3, 2, 4}, false},
        {"with a gap", {1, 3, 4}, false},
        {"more than there are", {0, 0, 1, 2, 3, 4}, false},
        {"a foreign block first", {-1, 3, 4}, false},
        {"a null block", {-2, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto pool = make<kvStackMemoryPool>("Stack", raw, sizeof raw);
        kvMemory* blocks[5];
        for (size_t i = 0; i < 5; ++i)
            blocks[i] = pool->malloc(16 + i * 8);
        const uintptr_t sp = pool->getStackPointer(), next = pool->getNextInt();
        static uint8_t foreign[32];
        std::vector<kvMemory*> gang;
        for (int pick : c.picks)
            gang.push_back(pick >= 0    ? blocks[pick]
                           : pick == -1 ? reinterpret_cast<kvMemory*>(foreign)
                                        : nullptr);
        const kvResult result = pool->gangFree(unsigned(gang.size()), gang.data());
        EXPECT_EQ(result == kSuccess, c.freed);
        if (!c.freed) {
            EXPECT_EQ(pool->getStackPointer(), sp);
            EXPECT_EQ(pool->getNextInt(), next);
            // Nothing was marked either: freeing every block from the top down empties the pool.
            for (int i = 4; i >= 0; --i)
                pool->free(blocks[i]);
            EXPECT_EQ(pool->getStackPointer(), reinterpret_cast<uintptr_t>(raw));
        } else {
            for (int i = 4; i >= 0; --i)
                pool->free(blocks[i]);
            EXPECT_EQ(pool->getStackPointer(), reinterpret_cast<uintptr_t>(raw));
            EXPECT_EQ(pool->getTotalAllocatedSize(), 0u);
        }
    }
}

// Malloc pool -----------------------------------------------------------------------------------------

// Gang blocks are made and freed without sentinels; another thread's blocks of the same pool keep
// theirs throughout.
TEST(MallocPoolThreads, GangsBesideSentinelBlocksOnOtherThreads) {
    MemoryMessages messages;
    auto pool = make<kvMallocMemoryPool>("Shared");
    pool->setPoolOptionFlags(kvMemoryPool::kSentinels | kvMemoryPool::kAutoLock);
    std::atomic<bool> stop{false};
    std::thread gangs([&] {
        const size_t sizes[3] = {24, 8, 40};
        while (!stop.load(std::memory_order_relaxed)) {
            kvMemory* blocks[3] = {};
            if (pool->gangAlloc(3, sizes, blocks) == kSuccess)
                pool->gangFree(3, blocks);
        }
    });
    for (int i = 0; i < 600000; ++i) {
        kvMemory* block = pool->malloc(32);
        ASSERT_NE(block, nullptr);
        pool->free(block);
    }
    stop = true;
    gangs.join();
    EXPECT_EQ(pool->getAllocationCount(), 0u);
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}

// Fixed-size pool --------------------------------------------------------------------------------------

TEST(FixedSizePoolRealloc, ANullBlockGetsAnElementOnlyForASizeThatFits) {
    alignas(16) static uint8_t raw[16 * 10];
    PoolPtr<kvFixedSizeMemoryPool> pool(new kvFixedSizeMemoryPool);
    pool->setAlignment(16);
    pool->setElementSize(16);
    pool->setRawMemoryForPool(raw, sizeof raw, false);
    pool->activate();
    struct Case {
        size_t size;
        unsigned short alignment;
        bool element;
    };
    const Case cases[] = {{8, 0, true},  {16, 0, true}, {17, 0, false},  {1000, 0, false},
                          {0, 0, false}, {8, 16, true}, {17, 16, false}, {0, 16, false}};
    for (const Case& c : cases) {
        const size_t before = pool->getTotalAllocatedSize();
        kvMemory* block =
            c.alignment ? pool->reallocAligned(nullptr, c.size, c.alignment) : pool->realloc(nullptr, c.size);
        EXPECT_EQ(block != nullptr, c.element) << c.size << " " << c.alignment;
        EXPECT_EQ(pool->getTotalAllocatedSize(), before + (c.element ? 16 : 0)) << c.size;
        pool->free(block);
    }
}

TEST(StackPoolRealloc, ToZeroFreesAndARefusalKeepsTheBlock) {
    alignas(16) static uint8_t raw[256];
    auto pool = make<kvStackMemoryPool>("Stack", raw, sizeof raw);
    kvMemory* block = pool->malloc(40);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x3C, 40);
    EXPECT_EQ(pool->realloc(block, 1000), nullptr) << "does not fit";
    EXPECT_EQ(pool->getMemorySize(block), 40u) << "the block stays";
    EXPECT_EQ(static_cast<uint8_t*>(static_cast<void*>(block))[39], 0x3C);
    EXPECT_EQ(pool->realloc(block, 0), nullptr);
    EXPECT_EQ(pool->getStackPointer(), reinterpret_cast<uintptr_t>(raw));
    EXPECT_EQ(pool->getTotalAllocatedSize(), 0u);
}

TEST(MallocPoolFrees, EveryFormGivesTheBlockBack) {
    auto pool = make<kvMallocMemoryPool>("Frees");
    const std::vector<void (*)(kvMallocMemoryPool*, kvMemory*)> frees = {
        [](kvMallocMemoryPool* p, kvMemory* b) { p->freeAligned(b); },
        [](kvMallocMemoryPool* p, kvMemory* b) { p->freeGang(b); },
        [](kvMallocMemoryPool* p, kvMemory* b) { p->unsafeFree(b); },
    };
    for (auto release : frees) {
        kvMemory* plain = pool->malloc(24);
        kvMemory* aligned = pool->mallocAligned(24, 64);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(aligned, nullptr);
        release(pool.get(), plain);
        release(pool.get(), aligned);
        EXPECT_EQ(pool->getAllocationCount(), 0u);
    }
}

// Operations asserted against -------------------------------------------------------------------

namespace {
bool gAllowOperation = false;
int gFailureCalls = 0;
bool answerOperation(kvMemoryPool*, size_t, kvAllocationFailureReason reason, int) {
    ++gFailureCalls;
    EXPECT_EQ(reason, kAllocationFailureMemoryOperation);
    return gAllowOperation;
}
} // namespace

// Each general pool kind warns in its own words when an operation is asked of a pool that asserts
// on operations, and the failure policy decides whether the operation goes on.
TEST(AssertOnMemoryOperation, EachKindWarnsAndThePolicyDecides) {
    struct Kind {
        const char* name;
        PoolPtr<kvMemoryPool> pool;
        const char* allocation; // %d: the pool's index
    };
    Kind kinds[] = {
        {"arena", PoolPtr<kvMemoryPool>(new kvArenaMemoryPool),
         "kvArenaMemoryPool(E110): Assert-on-memory-operation is in effect and an allocation was requested "
         "from "
         "pool Asserting."},
        {"malloc", PoolPtr<kvMemoryPool>(new kvMallocMemoryPool),
         "kvMallocMemoryPool(E110): Assert-on-memory-operation is in effect and an allocation was requested "
         "of "
         "pool Asserting (index %d)."},
        {"page", PoolPtr<kvMemoryPool>(new kvPageMemoryPool),
         "kvPageMemoryPool(E110): Assert-on-memory-operation is in effect and an allocation was requested of "
         "pool "
         "Asserting (%d)."},
    };
    const auto saved = kvMemoryPool::getAllocationFailureCallback();
    kvMemoryPool::setAllocationFailureCallback(&answerOperation);
    for (Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        kvMemoryPool* pool = kind.pool.get();
        pool->setName("Asserting");
        pool->setPoolOptionFlags(kvMemoryPool::kAssertOnMemoryOperation);
        pool->setMessageLevel(kvMemoryPool::kWarningMessages);
        ASSERT_EQ(pool->activate(), kSuccess);
        MemoryMessages messages;
        gFailureCalls = 0;
        gAllowOperation = false;
        EXPECT_EQ(pool->malloc(64), nullptr) << "a refused operation gives nothing";
        gAllowOperation = true;
        kvMemory* block = pool->malloc(64);
        EXPECT_NE(block, nullptr) << "an allowed operation goes on";
        EXPECT_EQ(gFailureCalls, 2);
        char expected[256];
        std::snprintf(expected, sizeof expected, kind.allocation, pool->getMemoryPoolIndex());
        ASSERT_GE(messages.reports.size(), 1u);
        EXPECT_EQ(messages.reports[0], expected);
        pool->free(block);
        EXPECT_TRUE(messages.contains("a deallocation was requested")) << messages.joined();
        pool->setPoolOptionFlags(0);
        kind.pool.reset();
    }
    kvMemoryPool::setAllocationFailureCallback(saved);
}

// Gangs of every kind ---------------------------------------------------------------------------------

// Each kind's gang: three members that do not overlap, given back by one gang free; a gang the pool
// cannot make is refused with every entry null, and leaves nothing allocated.
TEST(GangsOfEveryKind, MembersApartAFreeGivesThemBackARefusalLeavesEveryEntryNull) {
    alignas(16) static uint8_t raw[6][4096];
    struct Case {
        const char* kind;
        std::function<PoolPtr<kvMemoryPool>(uint8_t*)> make;
        bool countsMembers; // the pool's allocation count follows the members
    };
    const Case cases[] = {
        {"block",
         [](uint8_t* r) { return PoolPtr<kvMemoryPool>(make<kvBlockMemoryPool>("G", r, 4096).release()); },
         false},
        {"fixed size",
         [](uint8_t* r) {
             PoolPtr<kvMemoryPool> pool(new kvFixedSizeMemoryPool);
             pool->setElementSize(64);
             pool->setRawMemoryForPool(r, 4096, false);
             pool->activate();
             return pool;
         },
         false},
        {"stack",
         [](uint8_t* r) { return PoolPtr<kvMemoryPool>(make<kvStackMemoryPool>("G", r, 4096).release()); },
         false},
        {"fast stack",
         [](uint8_t* r) {
             return PoolPtr<kvMemoryPool>(make<kvFastStackMemoryPool>("G", r, 4096).release());
         },
         false},
        {"malloc", [](uint8_t*) { return PoolPtr<kvMemoryPool>(make<kvMallocMemoryPool>("G").release()); },
         true},
        {"arena", [](uint8_t*) { return PoolPtr<kvMemoryPool>(make<kvArenaMemoryPool>("G").release()); },
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        PoolPtr<kvMemoryPool> pool = c.make(raw[n++]);
        ASSERT_TRUE(pool && pool->isActive());
        const size_t start = pool->getAllocationCount();

        const size_t sizes[3] = {16, 40, 24};
        kvMemory* blocks[3] = {};
        ASSERT_EQ(pool->gangAlloc(3, sizes, blocks), kSuccess);
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(blocks[i], nullptr) << "member " << i;
            std::memset(blocks[i], 0x40 + i, sizes[i]);
        }
        for (int i = 0; i < 3; ++i)
            for (size_t b = 0; b < sizes[i]; ++b)
                ASSERT_EQ(static_cast<uint8_t*>(static_cast<void*>(blocks[i]))[b], 0x40 + i)
                    << "member " << i << " overwritten at " << b;
        if (c.countsMembers) {
            EXPECT_GE(pool->getAllocationCount(), start + 3);
        }
        EXPECT_EQ(pool->gangFree(3, blocks), kSuccess);
        EXPECT_EQ(pool->getAllocationCount(), start);

        // Too large for any kind: refused, each entry null (none left pointing at freed memory).
        const size_t tooLarge[3] = {16, size_t(1) << 40, 24};
        kvMemory* stale = reinterpret_cast<kvMemory*>(raw);
        kvMemory* refused[3] = {stale, stale, stale};
        EXPECT_EQ(pool->gangAlloc(3, tooLarge, refused), kFailure);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(refused[i], nullptr) << "entry " << i;
        EXPECT_EQ(pool->getAllocationCount(), start);
        // And the pool still makes a gang afterwards.
        ASSERT_EQ(pool->gangAlloc(3, sizes, blocks), kSuccess);
        EXPECT_EQ(pool->gangFree(3, blocks), kSuccess);
    }
}
