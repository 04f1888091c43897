// The memory map: its items, their order, and the listing of system memory's page runs and the
// pools' ranges, printed and written as the events of a tracker file.

#include "MemoryTestSupport.h"
#include "TrackerEvents.h"
#include "engine/core/alloc/kvMemoryMap.h"
#include "engine/core/alloc/kvSystemMemory.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/diag/kvEventTracker.h"
#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvBlockMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Zuz::Core;

namespace {

// One listing line; addresses are 64-bit here, so "0x%08x" prints as many digits as they need.
std::string line(uintptr_t start, size_t size, const char* pool, const char* annotation) {
    char text[256];
    std::snprintf(text, sizeof text, "0x%08lx 0x%08lx 0x%08zx %-18s %s\n", (unsigned long)start,
                  (unsigned long)(start + size), size, pool, annotation);
    return text;
}

kvSystemMemory& manager() {
    kvSystemMemory::startUp();
    return *kvSystemMemoryManager;
}

} // namespace

TEST(MemoryMapItem, TextsAreCutTo79CharactersAndOrderFollowsTheStart) {
    const std::string longText(100, 'x');
    kvMemoryMapItem* item = kvMemoryMapItem::create(0x5000, 0x100, longText.c_str(), nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(std::string(item->_annotation), std::string(79, 'x'));
    EXPECT_STREQ(item->_poolName, "");

    kvMemoryMapList list;
    for (uintptr_t start : {0x9000u, 0x1000u, 0x5000u, 0x3000u})
        ASSERT_TRUE(list.add(start, 0x10, "later", "P"));
    ASSERT_TRUE(list.insert(item));
    ASSERT_EQ(list.getCount(), 5);
    const uintptr_t expected[] = {0x1000, 0x3000, 0x5000, 0x5000, 0x9000};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.get(i)->_start, expected[i]) << i;
    EXPECT_STREQ(list.get(2)->_annotation, "later") << "an equal start goes after the ones already there";
    EXPECT_LT(kvMemoryMapItemCompareFunction(list.get(0), list.get(1)), 0);
    EXPECT_GT(kvMemoryMapItemCompareFunction(list.get(4), list.get(0)), 0);
    EXPECT_EQ(kvMemoryMapItemCompareFunction(list.get(2), list.get(3)), 0);
    EXPECT_EQ(list.get(5), nullptr);
}

TEST(MemoryMapList, GrowsPastItsFirstCapacity) {
    kvMemoryMapList list(1);
    for (int i = 3000; i > 0; --i)
        ASSERT_TRUE(list.add(uintptr_t(i) * 16, 16, "", ""));
    ASSERT_EQ(list.getCount(), 3000);
    for (int i = 1; i < 3000; ++i)
        ASSERT_LT(list.get(i - 1)->_start, list.get(i)->_start);
}

TEST(MemoryMap, SystemPagesAreListedRunByRun) {
    MemoryMessages messages;
    kvSystemMemory& m = manager();
    auto* a = static_cast<uint8_t*>(m.systemAllocate(nullptr, 0x3000));
    auto* b = static_cast<uint8_t*>(m.systemAllocate(nullptr, 0x2000));
    ASSERT_NE(a, kvSystemMemory::kFail);
    ASSERT_EQ(b, a + 0x3000);
    ASSERT_EQ(m.systemDeallocate(a, 0x3000), kSuccess);
    const uintptr_t regionBase = reinterpret_cast<uintptr_t>(m.getReservedBase());
    ASSERT_EQ(a, m.getReservedBase()) << "a fresh process starts at the reserved base";

    m.dumpMemoryMap(nullptr, nullptr, false, false, true, false);
    const std::string expected =
        "Memory Map:\n\n"
        "     Start        End       Size Pool Name          Annotation \n\n" +
        line(regionBase, 0x3000, "SystemHeap", "Heap Free") +
        line(regionBase + 0x3000, 0x2000, "SystemHeap", "Heap Allocated") +
        line(regionBase + 0x5000, (size_t(64) << 20) - 0x5000, "SystemHeap", "Heap Unknown") + "\n";
    EXPECT_EQ(messages.output, expected);
    m.systemDeallocate(b, 0x2000);
}

TEST(MemoryMap, PoolsListTheirArenasAndRawBlocks) {
    MemoryMessages messages;
    PoolPtr<kvArenaMemoryPool> arena(new kvArenaMemoryPool);
    arena->setName("Arenas");
    arena->activate();
    void* block = arena->malloc(100);
    ASSERT_EQ(arena->getArenaCount(), 1);

    alignas(16) static uint8_t raw[4096];
    PoolPtr<kvBlockMemoryPool> blocks(new kvBlockMemoryPool);
    blocks->setName("Blocks");
    blocks->setRawMemoryForPool(raw, sizeof raw, false);
    blocks->activate();
    PoolPtr<kvBlockMemoryPool> idle(new kvBlockMemoryPool);
    idle->setName("Idle");
    idle->setRawMemoryForPool(raw, sizeof raw, false);

    kvSystemMemoryManager->dumpMemoryMap("Pools", nullptr, true, true, false, true);
    const std::string& out = messages.output;
    EXPECT_EQ(out.rfind("Pools:\n\n", 0), 0u) << out;
    EXPECT_NE(
        out.find(line(reinterpret_cast<uintptr_t>(raw), sizeof raw, "Blocks", "Pool kvBlockMemoryPool")),
        std::string::npos)
        << out;
    EXPECT_EQ(out.find("Idle"), std::string::npos) << "an inactive pool is not listed";
    char annotation[64];
    std::snprintf(annotation, sizeof annotation, "Pool 1 of 1 tot 0x%06zx", arena->getPoolSize());
    const size_t at = out.find(annotation);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NE(out.rfind("Arenas", at), std::string::npos);
    EXPECT_EQ(out.find("Section"), std::string::npos) << "no sections on this platform";
    arena->free(block);
}

namespace {

// The blocks an arena pool has handed out and not taken back.
int blocksInUse(kvMemoryPool* pool) {
    int count = 0;
    pool->walkHeap(
        [](void*, size_t, bool inUse, void* data) -> kvResult {
            *static_cast<int*>(data) += inUse;
            return kSuccess;
        },
        &count);
    return count;
}

} // namespace

// Items and the list's table live in the engine's untracked pool while the engine runs and in the
// C heap before, and each goes back where it came from, whenever that is.
TEST(MemoryMap, ItemsLiveInTheUntrackedPoolAndGoBackWhereTheyCameFrom) {
    kvSetKelvaneIniContents(nullptr);
    {
        kvMemoryMapList list(4);
        ASSERT_TRUE(list.add(0x1000, 16, "before", "P"));
        ASSERT_EQ(kvRefKelvane(kKelvaneVersion), 0);
        kvMemoryPool* pool = kvGetMemoryPool(kKVMemoryPoolNonTracked);
        ASSERT_NE(pool, nullptr);
        ASSERT_STREQ(pool->getClassName(), "kvArenaMemoryPool");
        auto* untracked = static_cast<kvArenaMemoryPool*>(pool);
        const int inUse = blocksInUse(untracked);
        EXPECT_FALSE(untracked->containsAddress(list.get(0)));
        ASSERT_TRUE(list.add(0x2000, 16, "while running", "P"));
        EXPECT_TRUE(untracked->containsAddress(list.get(1)));
        EXPECT_EQ(blocksInUse(untracked), inUse + 1);
        list.clear();
        EXPECT_EQ(blocksInUse(untracked), inUse);
        for (int i = 0; i < 1100; ++i) // past the first table: a new one comes from the pool
            ASSERT_TRUE(list.add(uintptr_t(i) * 16, 16, "", ""));
        list.clear();
        EXPECT_EQ(blocksInUse(untracked), inUse + 1) << "the grown table";
    }
    kvReleaseKelvane();
}

TEST(MemoryMap, AFileGetsOneAllocationEventPerItem) {
    const zz::test::TempFolder folder("memmap");
    const std::string file = folder.file("map.kvm");
    kvSetKelvaneIniContents(nullptr);
    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), 0);
    {
        MemoryMessages messages;
        kvSystemMemoryManager->dumpMemoryMap("Engine", file.c_str(), false, false, true, true);
        size_t lines = 0;
        for (size_t at = messages.output.find("\n0x"); at != std::string::npos;
             at = messages.output.find("\n0x", at + 1))
            ++lines;
        ASSERT_GT(lines, 0u);

        kvEventTracker* back = kvEventTracker::readFromFile(file.c_str());
        ASSERT_NE(back, nullptr);
        size_t events = 0;
        bool allocatedHeap = false;
        for (const kvEventData& e : eventsOf(back)) {
            ++events;
            EXPECT_EQ(e._type, kvEventTracker::kMemoryAllocation);
            allocatedHeap = allocatedHeap ||
                            (e._annotation && e._poolName && std::string(e._annotation) == "Heap Allocated" &&
                             std::string(e._poolName) == "SystemHeap");
        }
        EXPECT_EQ(events, lines);
        EXPECT_TRUE(allocatedHeap);
        back->release();
    }
    kvReleaseKelvane();
}
