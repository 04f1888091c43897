// Tracked operations through alias pools: the pool an alias stands for records them in its own
// tracker, through chains of aliases, and no tracker holds one event twice.

#include "MemoryTestSupport.h"
#include "TrackerEvents.h"
#include "engine/core/alloc/kvMallocMemory.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/diag/kvEventTracker.h"
#include "engine/core/diag/kvMemoryTracking.h"
#include "engine/core/object/kvAliasMemoryPool.h"
#include "engine/core/object/kvMemory.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMemoryPoolFactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Zuz::Core;
using T = kvEventTracker;

namespace {

// A running engine, a target pool of the given class with a tracker of its own, and an alias
// standing for it.
class AliasTracking : public ::testing::Test {
protected:
    void SetUp() override {
        kvSetKelvaneIniContents(nullptr);
        ASSERT_EQ(kvRefKelvane(kKelvaneVersion), 0);
    }
    void TearDown() override {
        for (kvMemoryPool* pool : pools)
            pool->setEventTracker(nullptr);
        for (T* tracker : trackers) {
            tracker->deactivate();
            tracker->release();
        }
        for (auto it = pools.rbegin(); it != pools.rend(); ++it)
            (*it)->unref();
        kvReleaseKelvane();
    }
    kvMemoryPool* pool(const char* className, const char* name) {
        kvMemoryPool* p = kvCreateMemoryPoolOfClass(className);
        EXPECT_NE(p, nullptr) << className;
        if (!p)
            return nullptr;
        p->setName(name);
        p->activate();
        pools.push_back(p);
        return p;
    }
    kvAliasMemoryPool* aliasOf(kvMemoryPool* target, const char* name) {
        auto* alias = static_cast<kvAliasMemoryPool*>(pool("kvAliasMemoryPool", name));
        alias->setAliasedMemoryPool(target);
        return alias;
    }
    T* trackerFor(kvMemoryPool* p) {
        T* tracker = kvCreateMemoryEventTracker(256);
        EXPECT_NE(tracker, nullptr);
        trackers.push_back(tracker);
        p->setEventTracker(tracker);
        return tracker;
    }
    std::vector<kvMemoryPool*> pools;
    std::vector<T*> trackers;
};

struct Target {
    const char* className;
    const char* why;
};
// A malloc pool takes blocks over by rewriting their header, an arena pool through the address
// dictionary.
const Target kTargets[] = {{"kvMallocMemoryPool", "reassignable"}, {"kvArenaMemoryPool", "dictionary"}};

} // namespace

TEST_F(AliasTracking, TargetRecordsEveryAllocationFormAndTheFree) {
    struct Case {
        const char* what;
        std::function<void*(kvAliasMemoryPool*)> allocate;
        int size;
    };
    const std::vector<Case> cases = {
        {"malloc", [](auto* a) { return a->mallocTracked(40, 0, "grp", "note", "file.cpp", 7, 0); }, 40},
        {"mallocAligned",
         [](auto* a) { return a->mallocAlignedTracked(40, 64, 0, "grp", "note", "file.cpp", 7, 0); }, 40},
        {"calloc", [](auto* a) { return a->callocTracked(3, 12, 0, "grp", "note", "file.cpp", 7, 0); }, 36},
        {"callocAligned",
         [](auto* a) { return a->callocAlignedTracked(3, 12, 32, 0, "grp", "note", "file.cpp", 7, 0); }, 36},
        {"strdup", [](auto* a) { return a->strdupTracked("hello", 0, "grp", "note", "file.cpp", 7, 0); }, 6},
        {"strdupAligned",
         [](auto* a) { return a->strdupAlignedTracked("hello", 32, 0, "grp", "note", "file.cpp", 7, 0); }, 6},
        {"allocElement", [](auto* a) { return a->allocElementTracked(0, "grp", "note", "file.cpp", 7, 0); },
         24},
        {"selfContiguous",
         [](auto* a) { return a->selfContiguousMallocTracked(100, 0, "grp", "note", "file.cpp", 7, 0); },
         100},
        {"realloc of null",
         [](auto* a) { return a->reallocTracked(nullptr, 32, 0, "grp", "note", "file.cpp", 7, 0); }, 32},
        {"global malloc from the alias",
         [](auto* a) { return kvMemory::kvMallocFromPoolTracked(20, a, 0, "grp", "note", "file.cpp", 7, 0); },
         20},
    };
    for (const Target& t : kTargets) {
        kvMemoryPool* target = pool(t.className, "Target");
        kvAliasMemoryPool* alias = aliasOf(target, "Alias");
        alias->setElementSize(24);
        T* tracker = trackerFor(target);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(t.why) + ": " + c.what);
            const int before = tracker->getCount();
            void* block = c.allocate(alias);
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(alias->contains(static_cast<kvMemory*>(block)));
            ASSERT_EQ(tracker->getCount(), before + 1);
            kvEventData e;
            ASSERT_EQ(tracker->getEvent(tracker->findMemoryEvent(block), &e), kSuccess);
            EXPECT_EQ(e._type, T::kMemoryAllocation);
            EXPECT_EQ(e._size, c.size);
            EXPECT_STREQ(e._group, "grp");
            EXPECT_STREQ(e._annotation, "note");
            EXPECT_STREQ(e._sourceFile, "file.cpp");
            EXPECT_EQ(e._line, 7u);
            EXPECT_STREQ(e._poolName, "Target");
            // The free finds the alias by the block and goes through it to the target.
            kvMemory::kvFreeTracked(block, 0, "grp", nullptr, "free.cpp", 9, 0);
            ASSERT_EQ(tracker->getEvent(tracker->findMemoryEvent(block), &e), kSuccess);
            EXPECT_EQ(e._type, T::kMemoryDeallocation);
            EXPECT_STREQ(e._sourceFile, "free.cpp");
            EXPECT_EQ(e._line, 9u);
        }
        EXPECT_EQ(tracker->getOutstandingAllocationCount(), 0) << t.why;
        EXPECT_EQ(alias->getAllocationCount(), 0u) << t.why;
        EXPECT_EQ(target->getAllocationCount(), 0u) << t.why;
    }
}

TEST_F(AliasTracking, ReallocationsAndGangsArePairedInTheTarget) {
    for (const Target& t : kTargets) {
        SCOPED_TRACE(t.why);
        kvMemoryPool* target = pool(t.className, "Target");
        kvAliasMemoryPool* alias = aliasOf(target, "Alias");
        T* tracker = trackerFor(target);

        kvMemory* block = alias->mallocTracked(32, 0, "g", nullptr, nullptr, 1, 0);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x5A, 32);
        kvMemory* moved = alias->reallocTracked(block, 5000, 0, "g", nullptr, nullptr, 2, 0);
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(static_cast<uint8_t*>(static_cast<void*>(moved))[31], 0x5A);
        EXPECT_TRUE(alias->contains(moved));
        std::vector<kvEventData> events = eventsOf(tracker);
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[1]._type, T::kMemoryDeallocation);
        EXPECT_EQ(events[1]._memory, block);
        EXPECT_EQ(events[2]._type, T::kMemoryAllocation);
        EXPECT_EQ(events[2]._memory, moved);
        EXPECT_EQ(events[2]._size, 5000);
        // A refused reallocation leaves the block allocated and owned by the alias.
        EXPECT_EQ(alias->reallocTracked(moved, kvMaxBlockSize + 1, 0, "g", nullptr, nullptr, 3, 0), nullptr);
        EXPECT_EQ(tracker->getOutstandingAllocationCount(), 1);
        EXPECT_TRUE(alias->contains(moved));
        alias->freeTracked(moved, 0, "g", nullptr, nullptr, 4, 0);
        EXPECT_EQ(tracker->getOutstandingAllocationCount(), 0);

        const size_t sizes[3] = {16, 32, 48};
        kvMemory* blocks[3] = {};
        const int before = tracker->getCount();
        ASSERT_EQ(alias->gangAllocTracked(3, sizes, blocks, 0, "g", nullptr, nullptr, 5, 0), kSuccess);
        ASSERT_EQ(tracker->getCount(), before + 1);
        kvEventData e;
        ASSERT_EQ(tracker->getEvent(tracker->findMemoryEvent(blocks[0]), &e), kSuccess);
        EXPECT_EQ(e._type, T::kMemoryAllocation);
        EXPECT_EQ(e._size, 96);
        for (kvMemory* b : blocks)
            EXPECT_TRUE(alias->contains(b));
        ASSERT_EQ(alias->gangFreeTracked(3, blocks, 0, "g", nullptr, nullptr, 6, 0), kSuccess);
        ASSERT_EQ(tracker->getEvent(tracker->findMemoryEvent(blocks[0]), &e), kSuccess);
        EXPECT_EQ(e._type, T::kMemoryDeallocation);
        EXPECT_EQ(tracker->getOutstandingAllocationCount(), 0);
        EXPECT_EQ(target->getAllocationCount(), 0u);
    }
}

TEST_F(AliasTracking, ChainsOfAliasesReachTheLastPool) {
    for (const Target& t : kTargets) {
        SCOPED_TRACE(t.why);
        kvMemoryPool* target = pool(t.className, "Target");
        kvAliasMemoryPool* inner = aliasOf(target, "Inner");
        kvAliasMemoryPool* outer = aliasOf(inner, "Outer");
        EXPECT_EQ(outer->getPoolRank(), inner->getPoolRank() + 1) << "asked before the alias it stands for";
        T* tracker = trackerFor(target);

        kvMemory* block = outer->mallocTracked(64, 0, "g", nullptr, nullptr, 1, 0);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(kvMemoryPool::getContainingMemoryPool(block), outer);
        EXPECT_EQ(outer->getTotalAllocatedSize(), 64u);
        ASSERT_EQ(tracker->getCount(), 1);
        EXPECT_EQ(eventsOf(tracker)[0]._memory, block);

        kvMemory* text =
            reinterpret_cast<kvMemory*>(outer->strdupTracked("chain", 0, "g", nullptr, nullptr, 2, 0));
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(reinterpret_cast<char*>(text), "chain");
        kvMemory::kvFreeTracked(text, 0, "g", nullptr, nullptr, 3, 0);
        kvMemory::kvFreeTracked(block, 0, "g", nullptr, nullptr, 4, 0);
        EXPECT_EQ(tracker->getCount(), 4);
        EXPECT_EQ(tracker->getOutstandingAllocationCount(), 0);
        EXPECT_EQ(outer->getAllocationCount(), 0u);
        EXPECT_EQ(inner->getAllocationCount(), 0u);
        EXPECT_EQ(target->getAllocationCount(), 0u);
    }
}

TEST_F(AliasTracking, OneEventPerTrackerWhateverTheAliasesHold) {
    struct Case {
        const char* what;
        bool aliasHasOwn;      // the alias has a tracker of its own
        bool aliasShares;      // the alias holds the target's tracker
        int targetEvents;      // events per allocation in the target's tracker
        int aliasEvents;       // events per allocation in the alias's own tracker
        const char* aliasPool; // the pool name in the alias's own event
    };
    const Case cases[] = {
        {"only the target tracks", false, false, 1, 0, nullptr},
        {"both share one tracker", false, true, 1, 0, nullptr},
        {"each has its own", true, false, 1, 1, "Alias"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvMemoryPool* target = pool("kvMallocMemoryPool", "Target");
        kvAliasMemoryPool* alias = aliasOf(target, "Alias");
        T* tracker = trackerFor(target);
        T* own = nullptr;
        if (c.aliasShares)
            alias->setEventTracker(tracker);
        if (c.aliasHasOwn)
            own = trackerFor(alias);
        kvMemory* block = alias->mallocTracked(10, 0, "g", nullptr, nullptr, 1, 0);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(tracker->getCount(), c.targetEvents);
        if (own) {
            ASSERT_EQ(own->getCount(), c.aliasEvents);
            EXPECT_STREQ(eventsOf(own)[0]._poolName, c.aliasPool);
        }
        alias->freeTracked(block, 0, "g", nullptr, nullptr, 2, 0);
        EXPECT_EQ(tracker->getCount(), 2 * c.targetEvents);
        EXPECT_EQ(tracker->getOutstandingAllocationCount(), 0);
        if (own) {
            EXPECT_EQ(own->getCount(), 2 * c.aliasEvents);
            EXPECT_EQ(own->getOutstandingAllocationCount(), 0);
        }
    }
}

TEST_F(AliasTracking, AFreeOfABlockNoMemberOwnsIsRefusedAndNotRecorded) {
    MemoryMessages messages;
    kvMemoryPool* target = pool("kvMallocMemoryPool", "Target");
    kvMemoryPool* elsewhere = pool("kvMallocMemoryPool", "Elsewhere");
    kvAliasMemoryPool* alias = aliasOf(target, "Alias");
    T* own = trackerFor(alias);
    T* tracker = trackerFor(target);
    kvMemory* foreign = elsewhere->malloc(16);
    alias->freeTracked(foreign, 0, "g", nullptr, nullptr, 1, 0);
    EXPECT_TRUE(messages.contains("kvAliasMemoryPool::free: Attempt to free user block"))
        << messages.joined();
    EXPECT_EQ(own->getCount(), 0);
    EXPECT_EQ(tracker->getCount(), 0);
    EXPECT_TRUE(elsewhere->contains(foreign)) << "the block stays allocated";
    elsewhere->free(foreign);
}

TEST_F(AliasTracking, SiblingsForAHandleShareTheAliasTrackerAndRecordInTheirTargets) {
    kvMemoryPool* first = pool("kvMallocMemoryPool", "First");
    kvMemoryPool* second = pool("kvArenaMemoryPool", "Second");
    auto* alias = static_cast<kvAliasMemoryPool*>(pool("kvAliasMemoryPool", "Follower"));
    alias->setAliasedMemoryPoolHandle(kKVMemoryPoolUser0);
    T* own = trackerFor(alias);
    T* firstTracker = trackerFor(first);
    T* secondTracker = trackerFor(second);
    auto* one = new kvMemoryPoolContext("One");
    auto* two = new kvMemoryPoolContext("Two");
    one->setMemoryPool(kKVMemoryPoolUser0, first);
    two->setMemoryPool(kKVMemoryPoolUser0, second);

    kvMemory* a = nullptr;
    kvMemory* b = nullptr;
    {
        kvMemoryPoolContextScope scope(one);
        a = alias->mallocTracked(30, 0, "g", nullptr, nullptr, 1, 0);
    }
    {
        kvMemoryPoolContextScope scope(two);
        b = alias->mallocTracked(50, 0, "g", nullptr, nullptr, 2, 0);
        kvAliasMemoryPool* sibling = alias->getCurrentSibling();
        ASSERT_NE(sibling, alias);
        EXPECT_EQ(sibling->getEventTracker(), own);
        EXPECT_TRUE(sibling->contains(b));
    }
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(alias->getSiblingCount(), 1);
    EXPECT_EQ(firstTracker->getCount(), 1);
    EXPECT_EQ(secondTracker->getCount(), 1);
    EXPECT_EQ(own->getCount(), 2);
    {
        // The block of the second pool is found through the chain from the first context too.
        kvMemoryPoolContextScope scope(one);
        alias->freeTracked(b, 0, "g", nullptr, nullptr, 3, 0);
        alias->freeTracked(a, 0, "g", nullptr, nullptr, 4, 0);
    }
    for (T* tracker : {own, firstTracker, secondTracker})
        EXPECT_EQ(tracker->getOutstandingAllocationCount(), 0);
    EXPECT_EQ(first->getAllocationCount(), 0u);
    EXPECT_EQ(second->getAllocationCount(), 0u);
    alias->setAliasedMemoryPoolHandle(-1); // drops the sibling before the contexts go
    one->unref();
    two->unref();
}

TEST_F(AliasTracking, HandleChangesDropSiblingsAndThePrintoutNamesTheTarget) {
    MemoryMessages messages;
    kvMemoryPool* first = pool("kvMallocMemoryPool", "First");
    kvMemoryPool* second = pool("kvMallocMemoryPool", "Second");
    auto* alias = static_cast<kvAliasMemoryPool*>(pool("kvAliasMemoryPool", "Follower"));
    alias->displayPoolStatistics("Alone");
    EXPECT_EQ(messages.output.rfind("Alone:\n    Aliased memory pool:                  (null)\n", 0), 0u)
        << messages.output;

    auto* one = new kvMemoryPoolContext("One");
    auto* two = new kvMemoryPoolContext("Two");
    one->setMemoryPool(kKVMemoryPoolUser0, first);
    two->setMemoryPool(kKVMemoryPoolUser0, second);
    one->setMemoryPool(kKVMemoryPoolUser1, second);
    alias->setAliasedMemoryPoolHandle(kKVMemoryPoolUser0);
    {
        kvMemoryPoolContextScope scope(one);
        alias->free(alias->malloc(8));
    }
    {
        kvMemoryPoolContextScope scope(two);
        alias->free(alias->malloc(8));
    }
    EXPECT_EQ(alias->getSiblingCount(), 1);
    alias->setAliasedMemoryPoolHandle(kKVMemoryPoolUser0);
    EXPECT_EQ(alias->getSiblingCount(), 1) << "the same handle changes nothing";
    alias->setAliasedMemoryPoolHandle(kKVMemoryPoolUser1);
    EXPECT_EQ(alias->getSiblingCount(), 0);
    {
        kvMemoryPoolContextScope scope(one);
        EXPECT_EQ(alias->getAliasedMemoryPool(), second) << "looked up again by the new handle";
        messages.output.clear();
        alias->displayPoolStatistics(nullptr);
        EXPECT_EQ(messages.output.rfind("    Aliased memory pool:                  Second\n", 0), 0u)
            << messages.output;
    }
    alias->setAliasedMemoryPoolHandle(-1);
    one->unref();
    two->unref();
    EXPECT_TRUE(messages.reports.empty()) << messages.joined();
}
