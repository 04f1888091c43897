#include "MemoryTestSupport.h"
#include "engine/core/alloc/kvSystemMemory.h"
#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvMemoryDictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <unistd.h>

using namespace Zuz::Core;

namespace {
kvSystemMemory& sys() {
    kvSystemMemory::startUp();
    return *kvSystemMemoryManager;
}
uint8_t* top() {
    return static_cast<uint8_t*>(sys().getSystemTop());
}
} // namespace

TEST(SystemMemory, PagesNeverMoveTheProgramBreak) {
    void* before = sbrk(0);
    std::vector<std::pair<void*, size_t>> grants;
    for (size_t size = 0x1000; size <= 0x400000; size *= 2) {
        void* p = sys().systemAllocate(nullptr, size);
        ASSERT_NE(p, kvSystemMemory::kFail);
        std::memset(p, 0x5A, size);
        grants.emplace_back(p, size);
    }
    EXPECT_EQ(sbrk(0), before);
    for (auto it = grants.rbegin(); it != grants.rend(); ++it)
        EXPECT_EQ(sys().systemDeallocate(it->first, it->second), kSuccess);
}

TEST(SystemMemory, AllocateAtTheBreakMarksWholePages) {
    kvSystemMemory& s = sys();
    const size_t owned = kvSystemMemory::getOwnedSize(), allocated = kvSystemMemory::getAllocatedSize();
    uint8_t* t = top();
    void* p = s.systemAllocate(nullptr, 0x3000);
    ASSERT_NE(p, kvSystemMemory::kFail);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4096, 0u);
    if (p == t) {
        EXPECT_EQ(top(), t + 0x3000);
        EXPECT_EQ(kvSystemMemory::getOwnedSize(), owned + 0x3000);
    }
    EXPECT_EQ(kvSystemMemory::getAllocatedSize(), allocated + 0x3000);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.getPageState(static_cast<uint8_t*>(p) + i * 4096), kvSystemMemory::kAllocated);
    EXPECT_EQ(s.systemDeallocate(p, 0x3000), kSuccess);
    EXPECT_EQ(kvSystemMemory::getAllocatedSize(), allocated);
    // A size that is not a whole number of pages marks only its whole pages; the counters move
    // by the exact size.
    void* q = s.systemAllocate(nullptr, 0x1800);
    ASSERT_NE(q, kvSystemMemory::kFail);
    EXPECT_EQ(kvSystemMemory::getAllocatedSize(), allocated + 0x1800);
    EXPECT_EQ(s.getPageState(q), kvSystemMemory::kAllocated);
    EXPECT_NE(s.getPageState(static_cast<uint8_t*>(q) + 0x1000), kvSystemMemory::kAllocated);
    EXPECT_EQ(s.systemDeallocate(q, 0x1800), kSuccess);
}

TEST(SystemMemory, MiddleRangesStayOwnedAndAreReused) {
    kvSystemMemory& s = sys();
    auto* a = static_cast<uint8_t*>(s.systemAllocate(nullptr, 0x2000));
    auto* b = static_cast<uint8_t*>(s.systemAllocate(nullptr, 0x2000));
    ASSERT_EQ(b, a + 0x2000) << "fresh pages come from the break in order";
    uint8_t* t = top();
    ASSERT_EQ(s.systemDeallocate(a, 0x2000), kSuccess);
    EXPECT_EQ(s.getPageState(a), kvSystemMemory::kFree);
    EXPECT_EQ(s.systemAllocate(nullptr, 0x2000), a) << "reused without moving the break";
    EXPECT_EQ(top(), t);
    ASSERT_EQ(s.systemDeallocate(b, 0x2000), kSuccess);
    EXPECT_EQ(s.getPageState(b), kvSystemMemory::kUnknown) << "a range ending at the break goes back";
    EXPECT_EQ(top(), b);
    s.systemDeallocate(a, 0x2000);
}

TEST(SystemMemory, CeilingRefusesGrowthButNotFreePages) {
    kvSystemMemory& s = sys();
    auto* a = static_cast<uint8_t*>(s.systemAllocate(nullptr, 0x4000));
    auto* guard = static_cast<uint8_t*>(s.systemAllocate(nullptr, 0x1000));
    s.systemDeallocate(a, 0x4000);
    const size_t saved = kvSystemMemory::getMaximumSize();
    kvSystemMemory::setMaximumSize(kvSystemMemory::getOwnedSize());
    EXPECT_EQ(s.systemAllocate(nullptr, 0x10000), kvSystemMemory::kFail);
    EXPECT_EQ(s.systemAllocate(nullptr, 0x4000), a);
    kvSystemMemory::setMaximumSize(saved);
    s.systemDeallocate(a, 0x4000);
    s.systemDeallocate(guard, 0x1000);
}

TEST(SystemMemory, RefusesSizesThatDoNotFit) {
    EXPECT_EQ(sys().systemAllocate(nullptr, size_t(0x80000000u)), kvSystemMemory::kFail);
    EXPECT_EQ(sys().systemAllocate(nullptr, size_t(1) << 40), kvSystemMemory::kFail);
    EXPECT_EQ(sys().systemDeallocate(top(), size_t(1) << 40), kFailure);
}

// Address dictionary ---------------------------------------------------------------------------

namespace {
void* addr(uintptr_t a) {
    return reinterpret_cast<void*>(a);
}
} // namespace

TEST(MemoryDictionary, FindRemoveAndFreedSlots) {
    kvMemoryDictionary d;
    d.setCapacity(16);
    ASSERT_EQ(d.activate(), kSuccess);
    // 0x100 and 0x110 share hash slot 0.
    ASSERT_EQ(d.add(addr(0x100), 3), kSuccess);
    ASSERT_EQ(d.add(addr(0x100), 4), kSuccess);
    ASSERT_EQ(d.add(addr(0x110), 5), kSuccess);
    int index = -1;
    ASSERT_EQ(d.find(addr(0x100), index), kSuccess);
    EXPECT_EQ(index, 3) << "the first pair on the probe path";
    index = 4;
    EXPECT_EQ(d.find(addr(0x100), index), kSuccess);
    EXPECT_EQ(d.remove(addr(0x100), 3), kSuccess);
    EXPECT_EQ(d.getCount(), 2);
    index = -1;
    ASSERT_EQ(d.find(addr(0x110), index), kSuccess) << "lookups pass over the freed slot";
    EXPECT_EQ(index, 5);
    ASSERT_EQ(d.add(addr(0x120), 6), kSuccess) << "and insertions reuse it";
    index = -1;
    EXPECT_EQ(d.find(addr(0x120), index), kSuccess);
    index = -1;
    EXPECT_EQ(d.find(addr(0x130), index), kFailure);
}

TEST(MemoryDictionary, DoublesWhenAnInsertionPassesHalfTheSlots) {
    kvMemoryDictionary d;
    d.setCapacity(8);
    d.activate();
    // All hash to slot 0: the fourth insertion passes 3 slots (below 4), the fifth passes 4.
    for (uintptr_t i = 0; i < 4; ++i)
        ASSERT_EQ(d.add(addr(0x1000 + 8 * 0x10 * i), int(i)), kSuccess);
    EXPECT_EQ(d.getCapacity(), 8);
    ASSERT_EQ(d.add(addr(0x1000 + 8 * 0x10 * 4), 4), kSuccess);
    EXPECT_EQ(d.getCapacity(), 16);
    for (uintptr_t i = 0; i < 5; ++i) {
        int index = -1;
        ASSERT_EQ(d.find(addr(0x1000 + 8 * 0x10 * i), index), kSuccess);
        EXPECT_EQ(index, int(i));
    }
    d.deactivate();
    EXPECT_EQ(d.getCapacity(), 16);
    d.activate();
    EXPECT_EQ(d.getCount(), 0);
}

TEST(MemoryDictionary, AFailedRehashKeepsEveryPair) {
    MemoryMessages messages;
    // Room for the first table and no more: the doubling cannot get its memory.
    alignas(16) static uint8_t raw[208];
    auto* tables = new kvArenaMemoryPool;
    tables->setMessageLevel(0);
    tables->setRawMemoryForPool(raw, sizeof raw, false);
    tables->activate();
    kvMemoryDictionary d;
    d.setTablePool(tables);
    d.setCapacity(8);
    ASSERT_EQ(d.activate(), kSuccess);
    for (uintptr_t i = 0; i < 5; ++i)
        EXPECT_EQ(d.add(addr(0x2000 + 8 * 0x10 * i), int(i)), kSuccess);
    EXPECT_EQ(d.getCapacity(), 8) << "the table could not grow";
    for (uintptr_t i = 0; i < 5; ++i) {
        int index = -1;
        EXPECT_EQ(d.find(addr(0x2000 + 8 * 0x10 * i), index), kSuccess) << i;
        EXPECT_EQ(index, int(i));
    }
    EXPECT_EQ(d.getCount(), 5);
    d.deactivate();
    tables->unref();
}
