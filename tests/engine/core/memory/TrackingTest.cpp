// Pool statistics snapshots and printouts, tracked allocations and the event trackers the pool
// contexts set up, tag and write at exit.

#include "MemoryTestSupport.h"
#include "TrackerEvents.h"
#include "engine/core/ark/kvArkCore.h"
#include "engine/core/diag/kvEventTracker.h"
#include "engine/core/diag/kvMemoryTracking.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvMemory.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMemoryPoolFactory.h"
#include "engine/core/object/kvMemoryPoolInfo.h"
#include "engine/core/object/kvMemoryPoolStatisticsInfo.h"
#include "engine/core/object/kvMetaObject.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace Zuz::Core;
using T = kvEventTracker;

namespace {

// The engine running for one test, with optional ini contents.
class Engine : public ::testing::Test {
protected:
    // The engine keeps the ini text's pointer until it stops.
    void start(const char* ini = nullptr) {
        iniText = ini ? ini : "";
        kvSetKelvaneIniContents(ini ? iniText.c_str() : nullptr);
        ASSERT_EQ(kvRefKelvane(kKelvaneVersion), 0);
        running = true;
    }
    void stop() {
        if (running)
            kvReleaseKelvane();
        kvSetKelvaneIniContents(nullptr);
        running = false;
    }
    std::string iniText;
    void TearDown() override {
        stop();
        kvMemoryPool::setEventTrackerScopeFlags(-1);
    }
    bool running = false;
};

// A pool of its own with a tracker of its own.
class Tracked : public Engine {
protected:
    void SetUp() override {
        start();
        pool = kvCreateMemoryPoolOfClass("kvArenaMemoryPool");
        ASSERT_NE(pool, nullptr);
        pool->setName("Tracked");
        ASSERT_EQ(pool->activate(), kSuccess);
        tracker = kvCreateMemoryEventTracker(64);
        ASSERT_NE(tracker, nullptr);
        pool->setEventTracker(tracker);
        ASSERT_EQ(pool->getEventTracker(), tracker);
    }
    void TearDown() override {
        pool->setEventTracker(nullptr);
        tracker->deactivate();
        tracker->release();
        pool->unref();
        Engine::TearDown();
    }
    kvMemoryPool* pool = nullptr;
    T* tracker = nullptr;
};

} // namespace

// Snapshots ----------------------------------------------------------------------------------------

TEST_F(Engine, SnapshotsSumPoolsAndCoverTheirAddresses) {
    start();
    static char first[4096], second[8192];
    kvMemoryPool* a = kvCreateMemoryPoolOfClass("kvArenaMemoryPool");
    kvMemoryPool* b = kvCreateMemoryPoolOfClass("kvArenaMemoryPool");
    ASSERT_EQ(a->setRawMemoryForPool(first, sizeof first, false), kSuccess);
    ASSERT_EQ(b->setRawMemoryForPool(second, sizeof second, false), kSuccess);
    a->setMaxSize(100);

    kvMemoryPoolStatisticsInfo* info = kvMemoryPoolStatisticsInfo::_instantiate();
    ASSERT_NE(info, nullptr);
    info->resetForSumming();
    EXPECT_EQ(info->_lowMemory, ~uint64_t(0));
    EXPECT_EQ(info->_highMemory, 0u);
    EXPECT_FALSE(info->_updateStatistics);
    ASSERT_EQ(a->getLocalMemoryPoolStatisticsInfoAdd(info), kSuccess);
    ASSERT_EQ(b->getLocalMemoryPoolStatisticsInfoAdd(info), kSuccess);
    const auto lo = [](const char* p, const char* q) { return uint64_t(uintptr_t(p < q ? p : q)); };
    EXPECT_EQ(info->_lowMemory, lo(first, second));
    const uint64_t endA = uintptr_t(first + sizeof first), endB = uintptr_t(second + sizeof second);
    EXPECT_EQ(info->_highMemory, endA > endB ? endA : endB);
    EXPECT_EQ(info->_fixedSize, sizeof first + sizeof second);
    EXPECT_EQ(info->_maxSize, 100u) << "a pool without a limit adds nothing";
    EXPECT_TRUE(info->_updateStatistics);

    ASSERT_EQ(a->getLocalMemoryPoolStatisticsInfo(info), kSuccess);
    EXPECT_EQ(info->_fixedSize, sizeof first);
    EXPECT_EQ(info->_lowMemory, uintptr_t(first));

    ASSERT_EQ(kvMemoryPool::getGlobalMemoryPoolStatisticsInfo(info), kSuccess);
    EXPECT_EQ(info->_maxSize, 0u) << "inactive pools are not summed, active ones have no limit";
    EXPECT_FALSE(info->_updateStatistics);
    EXPECT_EQ(info->_netAllocatedWithOverhead, kvMemoryPool::_globalNetAllocatedWithOverhead);
    a->activate();
    ASSERT_EQ(kvMemoryPool::getGlobalMemoryPoolStatisticsInfo(info), kSuccess);
    EXPECT_EQ(info->_maxSize, 100u);
    EXPECT_LE(info->_lowMemory, uintptr_t(first));
    a->deactivate();

    info->release();
    a->unref();
    b->unref();
}

TEST_F(Engine, ContextSnapshotCountsEachPoolOnce) {
    start();
    kvMemoryPoolContext* main = kvKelvaneMemoryPoolContext;
    kvMemoryPool* pool = kvGetMemoryPool(kKVMemoryPoolDefault);
    ASSERT_EQ(kvGetMemoryPool(kKVMemoryPoolCurrent), pool);
    kvMemory* block = pool->malloc(1000);
    ASSERT_NE(block, nullptr);
    kvMemoryPoolStatisticsInfo* info = kvMemoryPoolStatisticsInfo::_instantiate();
    info->resetForSumming();
    ASSERT_EQ(main->getMemoryPoolStatisticsInfo(info), kSuccess);
    EXPECT_STREQ(info->getName(), "Main");
    // Summing every distinct pool of the context gives what the pools hold, Default counted once.
    uint64_t expected = 0;
    std::vector<kvMemoryPool*> seen;
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h) {
        kvMemoryPool* p = kvGetMemoryPool(h);
        if (p && std::find(seen.begin(), seen.end(), p) == seen.end()) {
            seen.push_back(p);
            expected += p->getTotalAllocatedSize();
        }
    }
    EXPECT_EQ(info->_netAllocated, expected);
    EXPECT_GE(info->_netAllocated, 1000u);
    pool->free(block);
    info->release();
}

TEST_F(Engine, DumpPrintsEveryFieldInItsOrder) {
    start();
    MemoryMessages out;
    kvMemoryPoolStatisticsInfo* info = kvMemoryPoolStatisticsInfo::_instantiate();
    info->setName("Level");
    info->resetForSumming();
    info->_allocated = 12;
    info->_freeCount = 3;
    info->_highMemory = 0x1000;
    info->dump();
    info->release();
    EXPECT_EQ(out.output.rfind("kvMemoryPoolStatisticsInfo:    Level\n_allocated:                    12\n"
                               "_netAllocated:                 0\n",
                               0),
              0u)
        << out.output;
    EXPECT_NE(out.output.find("_freed:                        0\n_freedWithOverhead:            0\n"
                              "_freeCount:                    3\n_updateStatistics:             0\n"),
              std::string::npos);
    EXPECT_NE(out.output.find("_lowMemory:                    0xffffffffffffffff\n"
                              "_highMemory:                   0x00001000\n"),
              std::string::npos);
}

// Printouts -------------------------------------------------------------------------------------------

TEST(PoolPrintouts, FlagsAreNumbersUntilTheEngineHasItsObjectList) {
    ASSERT_EQ(ArkCore, nullptr);
    ASSERT_EQ(kvMemoryPoolsStartUp(), kSuccess);
    {
        MemoryMessages out;
        kvGetMemoryPool(kKVMemoryPoolDefault)->displayPoolStatistics(nullptr);
        EXPECT_NE(out.output.find("    Pool flags:                           0x0000000c\n"
                                  "    Check level:                          0x00000000\n"
                                  "    Message Level:                        0x00000001\n"),
                  std::string::npos)
            << out.output;
    }
    kvMemoryPoolsShutDown();

    ASSERT_EQ(kvRefKelvane(kKelvaneVersion), 0);
    {
        MemoryMessages out;
        kvGetMemoryPool(kKVMemoryPoolDefault)->displayPoolStatistics("Default");
        EXPECT_EQ(out.output.rfind("Default:\n    Total allocated:", 0), 0u);
        EXPECT_NE(out.output.find("    Pool flags:                           kZeroMemory kAutoLock\n"
                                  "    Check level:                          kNoChecking\n"
                                  "    Message Level:                        kErrorMessages\n"),
                  std::string::npos)
            << out.output;
    }
    kvReleaseKelvane();
}

TEST_F(Engine, AllPoolsHeadingsAndSummaryLines) {
    start();
    kvMemoryPool* pool = kvCreateMemoryPoolOfClass("kvArenaMemoryPool");
    pool->setName("AVeryLongPoolNameOf25Chrs");
    ASSERT_EQ(std::strlen(pool->getName()), 25u);
    MemoryMessages out;
    kvMemoryPool::displayAllPoolStatistics(nullptr);
    EXPECT_EQ(out.output.rfind("Pool statistics:\nPool statistics for ", 0), 0u) << out.output.substr(0, 80);
    EXPECT_NE(out.output.find("Pool statistics for AVeryLongPoolNameOf25Chrs (kvArenaMemoryPool):\n"),
              std::string::npos);

    out.output.clear();
    kvDisplayMemoryPoolStatisticsSummary("Summary of", pool);
    EXPECT_EQ(out.output, "Summary of AVeryLongPoolNameOf25Chrs (kvArenaMemoryPool):\n"
                          "Pool name            NetOvhd  NetOvhdHi NetCnt NetCntHi  PreSize  PoolSize AHi\n"
                          "AVeryLongPoolNameOf        0          0      0        0        0         0   0\n");

    out.output.clear();
    kvDisplayMemoryPoolStatistics("Statistics of", pool);
    EXPECT_EQ(out.output.rfind(
                  "Statistics of AVeryLongPoolNameOf25Chrs (kvArenaMemoryPool):\n    Total allocated:", 0),
              0u);

    out.output.clear();
    kvDisplayMemoryPoolStatistics(nullptr, nullptr);
    EXPECT_EQ(out.output.rfind("Pool statistics:\n", 0), 0u);
    pool->unref();
}

// Tracked operations ----------------------------------------------------------------------------------

TEST_F(Tracked, AllocationsRecordSizeAlignmentTextsAndPool) {
    struct Case {
        const char* what;
        std::function<void*()> allocate;
        int size;
        int alignment;
    };
    const std::vector<Case> cases = {
        {"malloc", [&] { return pool->mallocTracked(40, 0, "grp", "note", "file.cpp", 7, 0); }, 40, 8},
        {"mallocAligned",
         [&] { return pool->mallocAlignedTracked(40, 64, 0, "grp", "note", "file.cpp", 7, 0); }, 40, 64},
        {"calloc", [&] { return pool->callocTracked(3, 12, 0, "grp", "note", "file.cpp", 7, 0); }, 36, 8},
        {"strdup", [&] { return pool->strdupTracked("hello", 0, "grp", "note", "file.cpp", 7, 0); }, 6, 8},
        {"global malloc",
         [&] { return kvMemory::kvMallocFromPoolTracked(24, pool, 0, "grp", "note", "file.cpp", 7, 0); }, 24,
         8},
        {"global strdup",
         [&] { return kvMemory::kvStrdupFromPoolTracked("abc", pool, 0, "grp", "note", "file.cpp", 7, 0); },
         4, 8},
        {"operator new",
         [&] { return kvMemory::operator new(1, size_t(20), pool, 0u, "grp", "note", "file.cpp", 7, 0); }, 20,
         8},
    };
    for (const Case& c : cases) {
        const int before = tracker->getCount();
        void* block = c.allocate();
        ASSERT_NE(block, nullptr) << c.what;
        ASSERT_EQ(tracker->getCount(), before + 1) << c.what;
        kvEventData e;
        ASSERT_EQ(tracker->getEvent(tracker->findMemoryEvent(block), &e), kSuccess) << c.what;
        EXPECT_EQ(e._type, T::kMemoryAllocation) << c.what;
        EXPECT_EQ(e._size, c.size) << c.what;
        EXPECT_EQ(e._alignment, c.alignment) << c.what;
        EXPECT_STREQ(e._group, "grp") << c.what;
        EXPECT_STREQ(e._annotation, "note") << c.what;
        EXPECT_STREQ(e._sourceFile, "file.cpp") << c.what;
        EXPECT_EQ(e._line, 7u) << c.what;
        EXPECT_STREQ(e._poolName, "Tracked") << c.what;
        EXPECT_EQ(e._className, nullptr) << c.what;
        kvMemory::kvFreeTracked(block, 0, "grp", nullptr, nullptr, 9, 0);
        ASSERT_EQ(tracker->getEvent(tracker->findMemoryEvent(block), &e), kSuccess);
        EXPECT_EQ(e._type, T::kMemoryDeallocation) << c.what;
    }
    EXPECT_EQ(tracker->getOutstandingAllocationCount(), 0);
}

TEST_F(Tracked, NullBlocksAndRefusedReallocations) {
    pool->freeTracked(static_cast<kvMemory*>(nullptr), 0, "g", nullptr, nullptr, 1, 0);
    kvMemory::kvFreeTracked(static_cast<void*>(nullptr), 0, "g", nullptr, nullptr, 1, 0);
    EXPECT_EQ(tracker->getCount(), 0);

    kvMemory* block = pool->reallocTracked(nullptr, 32, 0, "g", nullptr, nullptr, 1, 0);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(tracker->getCount(), 1) << "only the allocation";
    EXPECT_EQ(eventsOf(tracker)[0]._type, T::kMemoryAllocation);

    kvMemory* moved = pool->reallocTracked(block, 4000, 0, "g", nullptr, nullptr, 2, 0);
    ASSERT_NE(moved, nullptr);
    std::vector<kvEventData> events = eventsOf(tracker);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1]._type, T::kMemoryDeallocation);
    EXPECT_EQ(events[1]._memory, block);
    EXPECT_EQ(events[2]._type, T::kMemoryAllocation);
    EXPECT_EQ(events[2]._memory, moved);
    EXPECT_EQ(events[2]._size, 4000);

    // A refused reallocation keeps the old block, so the tracker must still count it.
    EXPECT_EQ(pool->reallocTracked(moved, kvMaxBlockSize + 1, 0, "g", nullptr, nullptr, 3, 0), nullptr);
    EXPECT_EQ(tracker->getCount(), 3);
    EXPECT_EQ(tracker->getOutstandingAllocationCount(), 1);
    pool->freeTracked(moved, 0, "g", nullptr, nullptr, 4, 0);
    EXPECT_EQ(tracker->getOutstandingAllocationCount(), 0);
}

TEST_F(Tracked, GlobalReallocOfNullTracksOnlyTheAlignedForm) {
    kvMemoryPoolContext* main = kvKelvaneMemoryPoolContext;
    kvMemoryPool* saved = kvGetMemoryPool(kKVMemoryPoolCurrent);
    saved->ref();
    main->setMemoryPool(kKVMemoryPoolCurrent, pool);
    kvMemory* plain =
        kvMemory::kvReallocTracked(static_cast<void*>(nullptr), 16, 0, "g", nullptr, nullptr, 1, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(tracker->getCount(), 0);
    kvMemory* aligned = kvMemory::kvReallocAlignedTracked(static_cast<void*>(nullptr), 16, 32, 0, "g",
                                                          nullptr, nullptr, 1, 0);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(tracker->getCount(), 1);
    EXPECT_EQ(tracker->findMemoryEvent(aligned), 0);
    kvMemory::kvFree(plain);
    kvMemory::kvFreeTracked(aligned, 0, "g", nullptr, nullptr, 1, 0);
    EXPECT_EQ(tracker->getOutstandingAllocationCount(), 0);
    main->setMemoryPool(kKVMemoryPoolCurrent, saved);
    saved->unref();
}

TEST_F(Tracked, GangsAreOneEventWithTheSummedSize) {
    const size_t sizes[3] = {16, 32, 48};
    kvMemory* blocks[3] = {};
    ASSERT_EQ(pool->gangAllocTracked(3, sizes, blocks, 0, "g", nullptr, nullptr, 1, 0), kSuccess);
    ASSERT_EQ(tracker->getCount(), 1);
    kvEventData e;
    ASSERT_EQ(tracker->getEvent(0, &e), kSuccess);
    EXPECT_EQ(e._memory, blocks[0]);
    EXPECT_EQ(e._size, 96);
    size_t held = 0;
    for (kvMemory* b : blocks)
        held += pool->getMemorySize(b);
    ASSERT_EQ(pool->gangFreeTracked(3, blocks, 0, "g", nullptr, nullptr, 2, 0), kSuccess);
    ASSERT_EQ(tracker->getCount(), 2);
    ASSERT_EQ(tracker->getEvent(tracker->findMemoryEvent(blocks[0]), &e), kSuccess);
    EXPECT_EQ(e._type, T::kMemoryDeallocation);
    EXPECT_EQ(e._size, int(held));
    pool->gangFreeTracked(0, blocks, 0, "g", nullptr, nullptr, 3, 0);
    pool->gangFreeTracked(2, nullptr, 0, "g", nullptr, nullptr, 3, 0);
    EXPECT_EQ(tracker->getCount(), 2);
}

TEST_F(Tracked, OutOfScopeAllocationsAndTheirFreesStayUnrecorded) {
    kvMemoryPool::setEventTrackerScopeFlags(0x2);
    kvMemory* outside = pool->mallocTracked(8, 0x1, "g", nullptr, nullptr, 1, 0);
    EXPECT_EQ(tracker->getCount(), 0);
    pool->freeTracked(outside, 0x1, "g", nullptr, nullptr, 2, 0);
    EXPECT_EQ(tracker->getCount(), 0);

    // An allocation made in scope keeps its free paired, whatever scope the free names.
    kvMemory* inside = pool->mallocTracked(8, 0x2, "g", nullptr, nullptr, 3, 0);
    EXPECT_EQ(tracker->getCount(), 1);
    pool->freeTracked(inside, 0x1, "g", nullptr, nullptr, 4, 0);
    EXPECT_EQ(tracker->getCount(), 2);
    EXPECT_EQ(tracker->getOutstandingAllocationCount(), 0);

    // Scope flags 0 are always in scope.
    kvMemory* unscoped = pool->mallocTracked(8, 0, "g", nullptr, nullptr, 5, 0);
    EXPECT_EQ(tracker->getCount(), 3);
    pool->freeTracked(unscoped, 0, "g", nullptr, nullptr, 6, 0);
}

TEST_F(Tracked, PoolsDoNotTrackTheirOwnTracker) {
    T* own = T::_instantiateFromPool(pool);
    ASSERT_NE(own, nullptr);
    kvMemoryPool* other = kvCreateMemoryPoolOfClass("kvArenaMemoryPool");
    other->setEventTracker(own);
    EXPECT_EQ(other->getEventTracker(), own);
    other->unref();
    pool->setEventTracker(own);
    EXPECT_EQ(pool->getEventTracker(), tracker);
    own->release();
}

TEST_F(Tracked, ObjectTwinsRecordInTheirPoolsTracker) {
    kvMemoryPoolStatisticsInfo* object = kvMemoryPoolStatisticsInfo::_instantiate(pool);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->getMemoryPool(), pool);
    void* block = object->mallocTracked(50, 0, "g", "n", "f", 1, 0);
    char* text = object->strdupTracked("twin", 0, "g", "n", "f", 2, 0);
    void* grown = object->reallocTracked(block, 500, 0, "g", "n", "f", 3, 0);
    ASSERT_NE(grown, nullptr);
    std::vector<kvEventData> events = eventsOf(tracker);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0]._size, 50);
    EXPECT_EQ(events[1]._size, 5);
    EXPECT_EQ(events[2]._type, T::kMemoryDeallocation);
    EXPECT_EQ(events[3]._size, 500);
    object->freeTracked(grown, 0, "g", "n", "f", 4, 0);
    object->freeTracked(text, 0, "g", "n", "f", 5, 0);
    object->freeTracked(nullptr, 0, "g", "n", "f", 6, 0);
    EXPECT_EQ(tracker->getCount(), 6);
    EXPECT_EQ(tracker->getOutstandingAllocationCount(), 0);
    object->release();
}

// Contexts -----------------------------------------------------------------------------------------------

TEST_F(Engine, GlobalTrackerFromTheIniFile) {
    start("[CORE]\nuseGlobalEventTracker = true\neventTrackerInitialCapacity = 1000\n"
          "eventTrackerMarkerTypeFilter = 2\neventTrackerScopeFlags = 5\n");
    T* global = T::getGlobalEventTracker();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(kvGetMemoryTrackingSettings()._eventTrackerInitialCapacity, 1000);
    EXPECT_EQ(global->_markerTypeFilterFlags, 2u);
    EXPECT_EQ(kvMemoryPool::getEventTrackerScopeFlags(), 5u);
    EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolDefault)->getEventTracker(), global);
    EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolNonTracked)->getEventTracker(), nullptr);
    EXPECT_EQ(global->getMemoryPool(), kvGetMemoryPool(kKVMemoryPoolNonTracked));

    // Markers go only where the marker filter lets them in.
    kvKelvaneMemoryPoolContext->appendMarker(T::kSceneStart, 3, "first");
    kvKelvaneMemoryPoolContext->appendMarker(T::kInputStart, 4, "filtered");
    std::vector<kvEventData> events = eventsOf(global);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]._type, T::kMarker);
    EXPECT_EQ(events[0]._markerIndex, 3);
}

TEST_F(Engine, WithoutIniSettingsNoPoolIsTracked) {
    start();
    EXPECT_EQ(T::getGlobalEventTracker(), nullptr);
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h) {
        if (kvMemoryPool* p = kvGetMemoryPool(h)) {
            EXPECT_EQ(p->getEventTracker(), nullptr) << h;
        }
    }
}

TEST_F(Engine, TagsAndClassNamesPushAndPopAcrossTrackers) {
    start("[CORE]\nuseGlobalEventTracker = true\nuseSeparateEventTrackers = true\n"
          "eventTrackerInitialCapacity = 256\n");
    kvMemoryPoolContext* main = kvKelvaneMemoryPoolContext;
    std::vector<T*> trackers;
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h) {
        T* t = kvGetMemoryPool(h) ? kvGetMemoryPool(h)->getEventTracker() : nullptr;
        if (t && std::find(trackers.begin(), trackers.end(), t) == trackers.end())
            trackers.push_back(t);
    }
    ASSERT_GE(trackers.size(), 2u) << "separate trackers per pool";
    trackers[0]->setEventTag("boot");
    {
        kvTagMemoryTrackingScopeAll level("level", main);
        for (T* t : trackers)
            EXPECT_STREQ(t->_eventTag, "level");
        const char* saved[kKVMemoryPoolHandleCount] = {};
        main->pushEventClassName("kvNode", saved, kKVMemoryPoolHandleCount);
        for (T* t : trackers)
            EXPECT_STREQ(t->_eventClassName, "kvNode");
        main->popEventClassName(saved, kKVMemoryPoolHandleCount);
        for (T* t : trackers)
            EXPECT_STREQ(t->_eventClassName, "");
    }
    EXPECT_STREQ(trackers[0]->_eventTag, "boot");
    for (size_t i = 1; i < trackers.size(); ++i)
        EXPECT_STREQ(trackers[i]->_eventTag, "");

    kvMemoryPool* pool = kvGetMemoryPool(kKVMemoryPoolDefault);
    {
        kvTagMemoryTrackingScope scope("screen", pool);
        EXPECT_STREQ(pool->getEventTracker()->_eventTag, "screen");
        kvMemory* block = pool->mallocTracked(8, 0, "g", nullptr, nullptr, 1, 0);
        kvEventData e;
        ASSERT_EQ(pool->getEventTracker()->getEvent(pool->getEventTracker()->findMemoryEvent(block), &e),
                  kSuccess);
        EXPECT_STREQ(e._tag, "screen");
        pool->freeTracked(block, 0, "g", nullptr, nullptr, 2, 0);
    }
    EXPECT_STREQ(pool->getEventTracker()->_eventTag, "");
}

TEST_F(Engine, OnDemandPoolsGetTheTrackerTheirDescriptionAsks) {
    start();
    kvMemoryPoolContext* main = kvKelvaneMemoryPoolContext;
    struct Case {
        const char* options;
        int contextFlags;
        bool ownTracker;
        bool globalTracker;
    };
    const Case cases[] = {
        {"", 0, false, false},
        {"UseEventTracker", 0, true, false},
        {"", kvMemoryPoolContext::kGlobalEventTracker, false, true},
        {"InhibitEventTracker", kvMemoryPoolContext::kGlobalEventTracker, false, false},
        {"", kvMemoryPoolContext::kGlobalEventTracker | kvMemoryPoolContext::kSeparateEventTrackers, true,
         false},
    };
    T* global = kvCreateMemoryEventTracker(16);
    T::setGlobalEventTracker(global);
    global->release();
    const int flags = main->getFlags();
    for (const Case& c : cases) {
        const int h = kKVMemoryPoolUser5;
        main->destroyPool(h);
        kvMemoryPoolInfo info;
        info.setName("Demand");
        info._scope = "OnDemand";
        info._releaseOptions = c.options;
        info._eventTrackerCapacity = 100;
        ASSERT_EQ(main->writeMemoryPoolInfo(h, info, false), kSuccess);
        main->setMemoryContextPoolFlags((flags & ~3) | c.contextFlags);
        ASSERT_EQ(main->initializeOnDemandPool(h), kSuccess) << c.options;
        kvMemoryPool* pool = main->getMemoryPool(h);
        ASSERT_NE(pool, nullptr);
        T* t = pool->getEventTracker();
        EXPECT_EQ(t != nullptr && t != global, c.ownTracker) << c.options << " " << c.contextFlags;
        EXPECT_EQ(t == global, c.globalTracker) << c.options << " " << c.contextFlags;
        if (c.ownTracker) {
            EXPECT_EQ(t->getCapacity(), 200) << "the description's capacity, doubled by the address index";
        }
        main->destroyPool(h);
    }
    main->setMemoryContextPoolFlags(flags);
}

// Exit ------------------------------------------------------------------------------------------------------

TEST_F(Engine, ExitWritesTheTrackersAndListsLeaks) {
    const zz::test::TempFolder scratch("memtrack-exit");
    const std::string& folder = scratch.path();
    const std::string file = folder + "/main.kvm";
    const std::string ini = "[CORE]\nuseGlobalEventTracker = true\nshowLeaksOnExit = true\n"
                            "saveEventTrackerOnExit = true\neventTrackerInitialCapacity = 64\n"
                            "eventTrackerFileName = " +
                            file + "\n";
    start(ini.c_str());
    kvMemoryPool* pool = kvGetMemoryPool(kKVMemoryPoolDefault);
    ASSERT_NE(pool->getEventTracker(), nullptr);
    const std::string poolName = pool->getName();
    kvMemory* kept = pool->mallocTracked(72, 0, "leaky", "kept on purpose", "leak.cpp", 42, 0);
    kvMemory* freed = pool->mallocTracked(8, 0, "tidy", nullptr, nullptr, 43, 0);
    pool->freeTracked(freed, 0, "tidy", nullptr, nullptr, 44, 0);
    ::testing::internal::CaptureStdout();
    stop();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(kvGetMemoryTrackingSettings()._leakCount, 1);
    EXPECT_NE(printed.find("leak.cpp"), std::string::npos) << printed;
    ASSERT_TRUE(std::filesystem::exists(file));

    start();
    T* back = T::readFromFile(file.c_str());
    ASSERT_NE(back, nullptr);
    std::vector<kvEventData> events = eventsOf(back);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0]._memory, kept);
    EXPECT_EQ(events[0]._size, 72);
    EXPECT_STREQ(events[0]._group, "leaky");
    EXPECT_STREQ(events[0]._annotation, "kept on purpose");
    EXPECT_EQ(events[0]._poolName, poolName);
    EXPECT_EQ(back->getOutstandingAllocationCount(), 1);
    back->release();
}

TEST_F(Engine, SeparateTrackersAreWrittenUnderTheirPoolNames) {
    const zz::test::TempFolder scratch("memtrack-names");
    const std::string& folder = scratch.path();
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    start("[CORE]\nuseGlobalEventTracker = true\nuseSeparateEventTrackers = true\n"
          "saveEventTrackerOnExit = true\neventTrackerInitialCapacity = 64\n");
    kvMemoryPool* pool = kvGetMemoryPool(kKVMemoryPoolDefault);
    ASSERT_NE(pool->getEventTracker(), nullptr);
    ASSERT_NE(pool->getEventTracker(), T::getGlobalEventTracker());
    kvMemory* block = pool->mallocTracked(8, 0, "g", nullptr, nullptr, 1, 0);
    pool->freeTracked(block, 0, "g", nullptr, nullptr, 2, 0);
    const std::string expected = "Main.Default.kvm";
    stop();
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + expected)) << expected;
    // Trackers without events write nothing.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.path().extension() == ".kvm";
    EXPECT_EQ(files, 1u);
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(Engine, ExitPrintsClassAndEventStatistics) {
    start("[CORE]\nuseGlobalEventTracker = true\nshowObjectStatisticsOnExit = true\n"
          "showMemoryStatisticsOnExit = true\neventTrackerInitialCapacity = 64\n");
    kvMemoryPool* pool = kvGetMemoryPool(kKVMemoryPoolDefault);
    static char a[48], b[48], c[16];
    kvRecordObjectMemoryEvent(pool, true, a, 48, 8, 0, "g", "kvThing", nullptr, nullptr, 1, 0);
    kvRecordObjectMemoryEvent(pool, true, b, 48, 8, 0, "g", "kvThing", nullptr, nullptr, 2, 0);
    kvRecordObjectMemoryEvent(pool, false, a, 0, 0, 0, "g", "kvThing", nullptr, nullptr, 3, 0);
    kvRecordObjectMemoryEvent(pool, true, c, 16, 8, 0, "g", "kvAnother", nullptr, nullptr, 4, 0);
    kvRecordMemoryEvent(pool, true, c + 8, 100, 8, 0, "g", nullptr, nullptr, 5, 0);
    MemoryMessages out;
    ::testing::internal::CaptureStdout();
    stop();
    ::testing::internal::GetCapturedStdout();
    const std::string& text = out.output;
    const size_t header =
        text.find("    Class                                      allocCnt   freeCnt  allocSum   freeSum\n");
    ASSERT_NE(header, std::string::npos) << text;
    const size_t another =
        text.find("    kvAnother,                                        1,        0,       16,        0\n");
    const size_t thing =
        text.find("    kvThing,                                          2,        1,       96,       48\n");
    EXPECT_NE(another, std::string::npos) << text;
    EXPECT_NE(thing, std::string::npos) << text;
    EXPECT_LT(another, thing) << "byte order";
    EXPECT_NE(text.find("        kMemoryAllocation            1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("        kObjectAllocation            3\n"), std::string::npos);
    EXPECT_NE(text.find("    Total events:                    5\n"), std::string::npos);
    EXPECT_NE(text.find("    Largest allocation:            100\n"), std::string::npos);
}

TEST_F(Tracked, TrackedInstancesRecordTheirClassAndBlock) {
    kvMetaObject* meta = kvMemoryPoolStatisticsInfo::getClassMetaSafe();
    ASSERT_NE(meta, nullptr);
    kvObject* object = meta->createInstanceTracked(pool, 0, "g", "note", "make.cpp", 11, 0);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(tracker->getCount(), 1);
    kvEventData e;
    ASSERT_EQ(tracker->getEvent(0, &e), kSuccess);
    EXPECT_EQ(e._type, T::kObjectAllocation);
    EXPECT_STREQ(e._className, "kvMemoryPoolStatisticsInfo");
    EXPECT_EQ(e._memory, object->getClassStorage());
    EXPECT_GE(e._size, int(sizeof(kvMemoryPoolStatisticsInfo)));
    EXPECT_STREQ(e._sourceFile, "make.cpp");
    EXPECT_STREQ(e._poolName, "Tracked");
    object->release();
}

TEST_F(Engine, SystemPoolKeepsATrackerAndFileOfItsOwn) {
    const zz::test::TempFolder scratch("memtrack-system");
    const std::string& folder = scratch.path();
    kvSetDefaultMemoryPoolContextFlags(kvMemoryPoolContext::kSeparatePools);
    const std::string ini = "[CORE]\nuseGlobalEventTracker = true\nsaveEventTrackerOnExit = true\n"
                            "eventTrackerInitialCapacity = 64\neventTrackerFileName = " +
                            folder + "/global.kvm\nsystemPoolEventTrackerFileName = " + folder +
                            "/system.kvm\n";
    start(ini.c_str());
    kvSetDefaultMemoryPoolContextFlags(0);
    kvMemoryPool* system = kvGetMemoryPool(kKVMemoryPoolSystem);
    ASSERT_NE(system, kvGetMemoryPool(kKVMemoryPoolBootstrap));
    T* own = system->getEventTracker();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, T::getGlobalEventTracker());
    EXPECT_EQ(own->getCapacity(), 2 * kvMemoryTrackingSettings::kSystemPoolTrackerCapacity);
    kvMemoryPool* pool = kvGetMemoryPool(kKVMemoryPoolDefault);
    EXPECT_EQ(pool->getEventTracker(), T::getGlobalEventTracker());
    system->freeTracked(system->mallocTracked(8, 0, "g", nullptr, nullptr, 1, 0), 0, "g", nullptr, nullptr, 2,
                        0);
    pool->freeTracked(pool->mallocTracked(8, 0, "g", nullptr, nullptr, 3, 0), 0, "g", nullptr, nullptr, 4, 0);
    stop();
    EXPECT_TRUE(std::filesystem::exists(folder + "/system.kvm"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/global.kvm"));
}

TEST_F(Engine, DeactivatingAPoolListsItsLeaksWhenNoTrackerDoes) {
    start("[CORE]\nshowLeaksOnExit = true\n");
    for (const bool withGlobal : {false, true}) {
        if (withGlobal) {
            T* global = kvCreateMemoryEventTracker(16);
            T::setGlobalEventTracker(global);
            global->release();
        }
        MemoryMessages messages;
        kvMemoryPool* pool = kvCreateMemoryPoolOfClass("kvArenaMemoryPool");
        pool->setName("Leaky");
        pool->setMessageLevel(kvMemoryPool::kNotifications);
        ASSERT_EQ(pool->activate(), kSuccess);
        ASSERT_NE(pool->malloc(24), nullptr);
        pool->deactivate();
        EXPECT_TRUE(messages.contains("Deactivating a pool (Leaky index")) << messages.joined();
        EXPECT_EQ(messages.contains("Outstanding allocations (pool Leaky index"), !withGlobal)
            << messages.joined();
        pool->unref();
    }
}

TEST_F(Engine, ResourceTemporaryPoolTrackedWithBothTrackerSettings) {
    const char* const base = "[CORE]\nresourceTempMemoryPoolSize = 65536\neventTrackerInitialCapacity = 64\n"
                             "useGlobalEventTracker = true\n";
    for (const bool separate : {false, true}) {
        const std::string ini = std::string(base) + (separate ? "useSeparateEventTrackers = true\n" : "");
        start(ini.c_str());
        kvResource* resource = kvResource::getGlobalResource();
        ASSERT_NE(resource, nullptr);
        kvMemoryPool* temporary = resource->_temporaryMemoryPool;
        ASSERT_NE(temporary, nullptr);
        T* tracker = temporary->getEventTracker();
        EXPECT_EQ(tracker != nullptr, separate);
        if (tracker) {
            EXPECT_NE(tracker, T::getGlobalEventTracker());
            EXPECT_EQ(tracker->getCapacity(), 2 * kvMemoryTrackingSettings::kTemporaryPoolTrackerCapacity);
        }
        stop();
    }
}
