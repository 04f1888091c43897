// The fields a pool keeps as engine objects: its allocation lock (a semaphore), the list of blocks
// kept back by delayed frees, and the block and fixed-size pools' bookkeeping.

#include "MemoryTestSupport.h"
#include "RunningEngine.h"
#include "SceneFileRoundTrip.h"
#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvBlockMemoryPool.h"
#include "engine/core/object/kvFixedSizeMemoryPool.h"
#include "engine/core/object/kvMemory.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolStatisticsInfo.h"

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/io/kvKVBFile.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/sys/kvSemaphore.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Zuz::Core;

namespace {

class PoolFields : public RunningEngine {
protected:
    static kvArenaMemoryPool* makePool(int flags) {
        auto* pool = kvArenaMemoryPool::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolBootstrap));
        if (!pool)
            return nullptr;
        pool->setName("Fields");
        pool->setPoolOptionFlags(flags);
        pool->activate();
        return pool;
    }
};

const char* className(const kvObject* object) {
    return object && object->getMeta() ? object->getMeta()->_name.get() : "";
}

} // namespace

TEST_F(PoolFields, EveryLockingPoolOfTheEngineLocksWithASemaphoreOfItsOwn) {
    std::set<kvSemaphore*> seen;
    int locking = 0;
    for (int h = 0; h < kKVMemoryPoolHandleCount; ++h) {
        kvMemoryPool* pool = kvGetMemoryPool(h);
        if (!pool || !pool->isLocking() ||
            pool->getAllocationLock() == kvMemoryPool::getGlobalLockSemaphore())
            continue;
        SCOPED_TRACE(pool->getName());
        kvSemaphore* lock = pool->getAllocationLock();
        ASSERT_NE(lock, nullptr) << "after the core's start a pool's lock is an engine object";
        EXPECT_STREQ(className(lock), "kvPthreadSemaphore");
        EXPECT_TRUE(lock->isActive());
        // Shared pools (Current is Default) share their lock; distinct pools never do.
        if (seen.insert(lock).second)
            ++locking;
    }
    EXPECT_GE(locking, 2) << "the bootstrap pool and the configured ones lock";
}

TEST_F(PoolFields, LockingCanBeSwitchedBetweenOwnAndGlobalSemaphores) {
    const int own = kvMemoryPool::kAutoLock;
    const int global = kvMemoryPool::kAutoLock | kvMemoryPool::kUseGlobalLock;
    struct Case {
        int first, second;
        bool ownAfter, globalAfter, lockingAfter;
    } cases[] = {
        {own, own, true, false, true},    {own, global, false, true, true}, {global, own, true, false, true},
        {global, 0, false, false, false}, {own, 0, false, false, false},
    };
    ASSERT_NE(kvMemoryPool::getGlobalLockSemaphore(), nullptr);
    kvSemaphore* const shared = kvMemoryPool::getGlobalLockSemaphore();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " -> " + std::to_string(c.second));
        const int64_t objects = gStatObjectCount;
        const unsigned sharedCount = shared->getRefCount();
        kvArenaMemoryPool* pool = makePool(c.first);
        ASSERT_NE(pool, nullptr);
        ASSERT_NE(pool->getAllocationLock(), nullptr);
        pool->setPoolOptionFlags(c.second);
        pool->setAutoLockAllocationState((c.second & kvMemoryPool::kAutoLock) != 0);
        kvSemaphore* after = pool->getAllocationLock();
        EXPECT_EQ(pool->isLocking(), c.lockingAfter);
        EXPECT_EQ(after && after == shared, c.globalAfter);
        EXPECT_EQ(after && after != shared, c.ownAfter);
        // Pools with the shared lock object take the one shared plain lock, the others their own.
        EXPECT_EQ(pool->getPlainLock() == &kvMemoryPool::getGlobalPlainLock(), c.globalAfter);
        EXPECT_EQ(pool->getPlainLock() != nullptr, c.lockingAfter);
        EXPECT_EQ(shared->getRefCount(), sharedCount + (c.globalAfter ? 1u : 0u));
        void* block = pool->malloc(64);
        EXPECT_NE(block, nullptr);
        pool->free(block);
        pool->unref();
        // The pool's own semaphore went with it; the shared one lost only its reference.
        EXPECT_EQ(gStatObjectCount, objects);
        EXPECT_EQ(shared->getRefCount(), sharedCount);
    }
}

TEST_F(PoolFields, TheLockKeepsASecondThreadOutUntilItIsGivenBack) {
    kvArenaMemoryPool* pool = makePool(kvMemoryPool::kAutoLock);
    ASSERT_NE(pool, nullptr);
    ASSERT_TRUE(pool->isLocking());
    kvPlainLock* lock = pool->getPlainLock();
    ASSERT_NE(lock, nullptr);
    std::atomic<bool> entered{false};
    pool->lock();
    std::thread other([&] {
        void* block = pool->malloc(48); // takes the lock the test holds
        entered = true;
        pool->free(block);
    });
    // The other thread counts its wait on the pool's lock before it spins or sleeps.
    while (lock->waitCount() == 0)
        std::this_thread::yield();
    EXPECT_FALSE(entered.load()) << "the second thread got in while the lock was held";
    pool->unlock();
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(lock->waitCount(), 1u);
    EXPECT_EQ(pool->getAllocationCount(), 0u);
    pool->unref();
}

TEST_F(PoolFields, ThreadsSharingALockedPoolKeepItsHeapWhole) {
    kvArenaMemoryPool* pool = makePool(kvMemoryPool::kAutoLock);
    ASSERT_NE(pool, nullptr);
    auto work = [pool](unsigned seed) {
        void* live[64] = {};
        for (int i = 0; i < 20000; ++i) {
            seed = seed * 1103515245u + 12345u;
            void*& slot = live[(seed >> 8) % 64];
            pool->free(slot);
            slot = pool->malloc(16 + (seed >> 16) % 200);
        }
        for (void* p : live)
            pool->free(p);
    };
    std::thread a(work, 1u), b(work, 2u), c(work, 3u);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(pool->getAllocationCount(), 0u);
    EXPECT_EQ(pool->checkHeap(), kSuccess);
    pool->unref();
}

TEST_F(PoolFields, TheLockFieldPrintsAsAReferenceToTheSemaphore) {
    kvArenaMemoryPool* pool = makePool(kvMemoryPool::kAutoLock);
    ASSERT_NE(pool, nullptr);
    ::testing::internal::CaptureStdout();
    pool->printFields(2, "");
    const std::string text = ::testing::internal::GetCapturedStdout();
    char expected[64];
    std::snprintf(expected, sizeof expected, "_allocationLock = 0x%" PRIxPTR,
                  uintptr_t(pool->getAllocationLock()));
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_NE(text.find("kvPthreadSemaphore"), std::string::npos) << text;
    EXPECT_NE(text.find("_delayedFreeList = 0x0"), std::string::npos) << text;
    pool->unref();
}

TEST_F(PoolFields, ACopyOfAPoolNeverSharesItsLockOrItsDelayedBlocks) {
    kvArenaMemoryPool* a = makePool(kvMemoryPool::kAutoLock | kvMemoryPool::kDelayFree);
    kvArenaMemoryPool* b = makePool(kvMemoryPool::kAutoLock);
    ASSERT_TRUE(a && b);
    a->free(a->malloc(32));
    ASSERT_NE(a->getDelayedFreeBlocks(), nullptr);
    kvSemaphore* lockOfB = b->getAllocationLock();
    for (kvMetaField* field : {kvMemoryPool::k_allocationLock, kvMemoryPool::k_delayedFreeList}) {
        SCOPED_TRACE(field->getFieldName());
        field->copyDeep(b, a);
        field->copyShallow(b, a);
        field->resetByValue(b);
        EXPECT_EQ(b->getAllocationLock(), lockOfB);
        EXPECT_EQ(b->getDelayedFreeBlocks(), nullptr);
        EXPECT_FALSE(field->_persistent);
    }
    kvObject* copy = a->createCopy(kvObject::kDeepCopy);
    ASSERT_NE(copy, nullptr);
    auto* pool = static_cast<kvMemoryPool*>(copy);
    EXPECT_EQ(pool->getDelayedFreeBlocks(), nullptr);
    EXPECT_NE(pool->getAllocationLock(), a->getAllocationLock());
    pool->unref();
    a->unref();
    b->unref();
}

TEST_F(PoolFields, DelayedFreesAreKeptInAListOutsideThePool) {
    MemoryMessages messages;
    kvArenaMemoryPool* pool = makePool(kvMemoryPool::kAutoLock | kvMemoryPool::kDelayFree);
    ASSERT_NE(pool, nullptr);
    pool->setMessageLevel(kvMemoryPool::kNotifications);
    auto* first = static_cast<uint8_t*>(static_cast<void*>(pool->malloc(40)));
    auto* second = static_cast<uint8_t*>(static_cast<void*>(pool->malloc(24)));
    ASSERT_TRUE(first && second);
    pool->free(first);
    pool->free(second);
    kvPointerList* list = pool->getDelayedFreeBlocks();
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(className(list), "kvPointerList");
    EXPECT_EQ(list->kvObject::getMemoryPool(), kvGetMemoryPool(kKVMemoryPoolNonTracked));
    ASSERT_EQ(list->getCount(), 2);
    EXPECT_EQ(list->get(0), first);
    EXPECT_EQ(list->get(1), second);
    EXPECT_EQ(pool->getAllocationCount(), 2u) << "kept blocks are not freed yet";
    EXPECT_EQ(first[0], 0x99);
    EXPECT_EQ(first[39], 0x99);
    EXPECT_EQ(pool->checkDelayedFreeBlocks(), kSuccess);

    second[5] = 0;
    EXPECT_EQ(pool->checkDelayedFreeBlocks(), kFailure);
    EXPECT_TRUE(messages.contains("modified at offset 5")) << messages.joined();

    pool->freeDelayedFreeBlocks();
    EXPECT_EQ(list->getCount(), 0);
    EXPECT_EQ(pool->getAllocationCount(), 0u);
    EXPECT_TRUE(pool->getPoolOptionFlags() & kvMemoryPool::kDelayFree) << "the option stays";
    pool->free(pool->malloc(8));
    EXPECT_EQ(pool->getDelayedFreeBlockCount(), 1u);
    // The list goes with the pool, its blocks freed first (the fixture checks nothing is left).
    pool->unref();
}

TEST_F(PoolFields, AnotherDelayedListTakesOverAfterTheKeptBlocksAreFreed) {
    kvArenaMemoryPool* pool = makePool(kvMemoryPool::kAutoLock | kvMemoryPool::kDelayFree);
    ASSERT_NE(pool, nullptr);
    pool->free(pool->malloc(16));
    ASSERT_EQ(pool->getDelayedFreeBlockCount(), 1u);
    kvPointerList* list = kvPointerList::_instantiate(kvGetMemoryPool(kKVMemoryPoolNonTracked));
    ASSERT_NE(list, nullptr);
    pool->setDelayedFreeBlocks(list);
    EXPECT_EQ(pool->getAllocationCount(), 0u);
    EXPECT_EQ(pool->getDelayedFreeBlocks(), list);
    EXPECT_EQ(list->getRefCount(), 2u);
    pool->free(pool->malloc(16));
    EXPECT_EQ(list->getCount(), 1);
    list->release();
    pool->unref();
}

TEST(PoolFieldsWithoutCore, PoolsBuiltBeforeTheRegistryLockAndFreeAtOnce) {
    ASSERT_EQ(ArkCore, nullptr);
    auto* pool = new kvArenaMemoryPool;
    pool->setPoolOptionFlags(kvMemoryPool::kAutoLock | kvMemoryPool::kDelayFree);
    pool->activate();
    EXPECT_TRUE(pool->isLocking()) << "a directly made lock stands in for the semaphore";
    EXPECT_EQ(pool->getAllocationLock(), nullptr);
    void* block = pool->malloc(32);
    pool->free(block);
    EXPECT_EQ(pool->getDelayedFreeBlocks(), nullptr);
    EXPECT_EQ(pool->getAllocationCount(), 0u) << "without a list the block is not kept";
    pool->unref();
}

// Pools described in the ini file are built once the class registry exists, as instances of their
// classes made in the Bootstrap pool; only the bootstrap pools are built directly.
TEST(ConfiguredPools, AreInstancesOfTheirClassesMadeInTheBootstrapPool) {
    static const char ini[] = "[CORE]\n"
                              "separatePools = true\n"
                              "[MEMORYPOOLS]\n"
                              "Geometry = GeometryPool\n"
                              "Blocks = BlockSection\n"
                              "Shared = SharedSection\n"
                              "[GeometryPool]\n"
                              "Class = kvMallocMemoryPool\n"
                              "[BlockSection]\n"
                              "Handle = User3\n"
                              "Class = kvBlockMemoryPool\n"
                              "ArenaType = Fixed\n"
                              "Size = 8192\n"
                              "[SharedSection]\n"
                              "Handle = User4\n"
                              "Class = NoSuchPoolClass\n";
    kvSetKelvaneIniContents(ini);
    ASSERT_EQ(Zuz::kvRefKelvane(3500), 0);
    kvMemoryPool* bootstrap = kvGetMemoryPool(kKVMemoryPoolBootstrap);
    const struct {
        int handle;
        const char* className;
    } cases[] = {
        {kKVMemoryPoolGeometry, "kvMallocMemoryPool"},  {kKVMemoryPoolUser3, "kvBlockMemoryPool"},
        {kKVMemoryPoolUser4, "kvArenaMemoryPool"},      {kKVMemoryPoolTexture, "kvArenaMemoryPool"},
        {kKVMemoryPoolNonTracked, "kvArenaMemoryPool"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handle);
        kvMemoryPool* pool = kvGetMemoryPool(c.handle);
        ASSERT_NE(pool, nullptr);
        EXPECT_STREQ(className(pool), c.className);
        EXPECT_FALSE(pool->isSystemAllocated());
        EXPECT_EQ(pool->kvObject::getMemoryPool(), bootstrap);
        EXPECT_TRUE(pool->isActive());
        void* block = pool->malloc(100);
        EXPECT_NE(block, nullptr);
        EXPECT_EQ(kvMemoryPool::getContainingMemoryPool(static_cast<kvMemory*>(block)), pool);
        pool->free(block);
    }
    EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolUser3)->getFixedSize(), 8192u);
    for (int h = kKVMemoryPoolBootstrap; h <= kKVMemoryPoolString; ++h)
        EXPECT_TRUE(kvGetMemoryPool(h)->isSystemAllocated()) << "bootstrap pool " << h;
    Zuz::kvReleaseKelvane();
    kvSetKelvaneIniContents(nullptr);
    EXPECT_EQ(gStatObjectCount, 0);
    EXPECT_EQ(kvCoreHeap::liveBlockCount(), 0);

    // A restart builds them afresh.
    kvSetKelvaneIniContents(ini);
    ASSERT_EQ(Zuz::kvRefKelvane(3500), 0);
    EXPECT_STREQ(className(kvGetMemoryPool(kKVMemoryPoolGeometry)), "kvMallocMemoryPool");
    Zuz::kvReleaseKelvane();
    kvSetKelvaneIniContents(nullptr);
    EXPECT_EQ(gStatObjectCount, 0);
}

TEST_F(PoolFields, BlockDescriptorsAreAListObjectOfMemoryDescriptors) {
    alignas(16) static uint8_t raw[1000];
    auto* pool = kvBlockMemoryPool::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolBootstrap));
    ASSERT_NE(pool, nullptr);
    pool->setAlignment(16);
    pool->setRawMemoryForPool(raw, sizeof raw, false);
    pool->activate();
    kvMemoryDescriptorList* list = pool->getDescriptorList();
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(className(list), "kvMemoryDescriptorList");
    EXPECT_EQ(list->kvObject::getMemoryPool(), kvGetMemoryPool(kKVMemoryPoolBootstrap));
    kvMetaObject* meta = list->getMeta();
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->_parent->_name.get(), "kvDataList");
    auto* data =
        dynamic_cast<kvMemoryRefMetaField*>(meta->getIndexedMetaField(meta->getMetaFieldCount() - 1));
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->getFieldName(), "_data");
    EXPECT_EQ(data->_memType, kvMemoryDescriptorMetaField::getMetaField());

    // The best-fit placements, read through the list.
    void* a = pool->malloc(100);
    void* b = pool->malloc(100);
    EXPECT_EQ(a, raw);
    EXPECT_EQ(b, raw + 896);
    ASSERT_EQ(list->getCount(), 4);
    const uint32_t expected[] = {100 | kvBlockMemoryPool::kInUse, 796, 100 | kvBlockMemoryPool::kInUse, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->get(i)._sizeAndStatus, expected[i]) << i;
    EXPECT_EQ(pool->realloc(static_cast<kvMemory*>(a), 5000), nullptr);
    EXPECT_EQ(list->getCount(), 4) << "a refused realloc leaves the descriptors";
    pool->free(a);
    pool->free(b);
    ASSERT_EQ(list->getCount(), 1);
    EXPECT_EQ(list->get(0)._sizeAndStatus, 1000u);

    ::testing::internal::CaptureStdout();
    pool->printFields(1, "");
    const std::string text = ::testing::internal::GetCapturedStdout();
    char line[64];
    std::snprintf(line, sizeof line, "_descriptors = 0x%" PRIxPTR, uintptr_t(list));
    EXPECT_NE(text.find(line), std::string::npos) << text;
    pool->unref();
}

TEST_F(PoolFields, ManySmallBlocksGrowTheDescriptorListWithoutLosingOne) {
    alignas(16) static uint8_t raw[64 * 1024];
    auto* pool = kvBlockMemoryPool::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolBootstrap));
    ASSERT_NE(pool, nullptr);
    pool->setAlignment(8);
    pool->setRawMemoryForPool(raw, sizeof raw, false);
    pool->activate();
    std::vector<void*> blocks;
    for (void* p; (p = pool->malloc(24)) != nullptr;)
        blocks.push_back(p);
    EXPECT_EQ(blocks.size(), sizeof raw / 24);
    EXPECT_TRUE(pool->sanityCheck());
    for (size_t i = 0; i < blocks.size(); i += 2)
        pool->free(blocks[i]);
    EXPECT_TRUE(pool->sanityCheck());
    for (size_t i = 1; i < blocks.size(); i += 2)
        pool->free(blocks[i]);
    EXPECT_EQ(pool->getDescriptors(), std::vector<uint32_t>{uint32_t(sizeof raw)});
    pool->unref();
}

TEST_F(PoolFields, TheFixedSizeBitmapIsAMemoryReferenceOutsideThePool) {
    alignas(16) static uint8_t rawA[1000], rawB[1000];
    kvMemoryPool* bootstrap = kvGetMemoryPool(kKVMemoryPoolBootstrap);
    auto* a = kvFixedSizeMemoryPool::_instantiateFromPool(bootstrap);
    auto* b = kvFixedSizeMemoryPool::_instantiateFromPool(bootstrap);
    ASSERT_TRUE(a && b);
    for (auto [pool, raw] : {std::pair{a, rawA}, std::pair{b, rawB}}) {
        pool->setAlignment(16);
        pool->setElementSize(40);
        pool->setRawMemoryForPool(raw, 1000, false);
        pool->activate();
    }
    auto* field = dynamic_cast<kvMemoryRefMetaField*>(kvFixedSizeMemoryPool::k_bitArray);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->_memType, kvUnsignedCharMetaField::getMetaField());
    auto* bits = static_cast<const uint8_t*>(field->getBlock(a));
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(
        kvMemoryPool::getContainingMemoryPool(static_cast<const kvMemory*>(static_cast<const void*>(bits))),
        bootstrap);
    EXPECT_GE(kvCoreHeap::sizeOf(bits), a->getNumBits() / 8 + 1);

    void* first = a->malloc(10);
    void* second = a->malloc(10);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(bits[0], 0x03);
    // Each pool's bitmap describes its own elements: a copy between pools leaves the destination's.
    const void* own = field->getBlock(b);
    field->copyDeep(b, a);
    field->copyShallow(b, a);
    EXPECT_EQ(field->getBlock(b), own);
    EXPECT_NE(field->getBlock(b), bits);
    EXPECT_FALSE(field->isAlikeCompareShallow(a, b));
    EXPECT_EQ(b->getTotalAllocatedSize(), 0u);
    void* inB = b->malloc(10);
    EXPECT_EQ(kvMemoryPool::getContainingMemoryPool(static_cast<kvMemory*>(inB)), b);
    b->free(inB);

    a->free(first);
    a->free(second);
    a->unref();
    b->unref();
}

TEST(PoolFieldsWithoutCore, BlockAndFixedSizePoolsKeepTheirBookkeepingWithoutTheRegistry) {
    ASSERT_EQ(ArkCore, nullptr);
    const int64_t objects = gStatObjectCount;
    alignas(16) static uint8_t raw[1000];
    auto* blocks = new kvBlockMemoryPool;
    blocks->setRawMemoryForPool(raw, sizeof raw, false);
    blocks->activate();
    ASSERT_NE(blocks->getDescriptorList(), nullptr);
    void* p = blocks->malloc(100);
    EXPECT_EQ(p, raw);
    EXPECT_EQ(blocks->getDescriptors(), (std::vector<uint32_t>{100 | kvBlockMemoryPool::kInUse, 900}));
    blocks->free(p);
    blocks->unref();

    auto* fixed = new kvFixedSizeMemoryPool;
    fixed->setElementSize(32);
    fixed->setRawMemoryForPool(raw, sizeof raw, false);
    fixed->activate();
    EXPECT_NE(fixed->malloc(8), nullptr);
    fixed->unref();
    EXPECT_EQ(gStatObjectCount, objects);
    EXPECT_EQ(kvCoreHeap::liveBlockCount(), 0);
}

TEST_F(PoolFields, StatisticsSnapshotsAreFoundByNameAndComeBackFromASceneFile) {
    for (const char* name :
         {"kvMemoryPoolStatisticsInfo", "kvMemoryPoolStatisticsInfoList", "kvMemoryDescriptorList"})
        EXPECT_NE(kvMetaObject::findType(name), nullptr) << name;
    auto* list = static_cast<kvMemoryPoolStatisticsInfoList*>(
        kvMetaObject::findType("kvMemoryPoolStatisticsInfoList")->createInstance());
    ASSERT_NE(list, nullptr);
    kvMemoryPool* pools[] = {kvGetMemoryPool(kKVMemoryPoolBootstrap), kvGetMemoryPool(kKVMemoryPoolDefault)};
    for (kvMemoryPool* pool : pools) {
        auto* info = kvMemoryPoolStatisticsInfo::_instantiate();
        ASSERT_NE(info, nullptr);
        info->setName(pool->getName());
        ASSERT_EQ(pool->getLocalMemoryPoolStatisticsInfo(info), kSuccess);
        // Values wider than 32 bits must come back whole.
        info->_netAllocated = 0x1234567890ull + uint64_t(list->getCount());
        list->append(info);
        info->release();
    }
    const zz::test::TempFolder folder("pool_statistics");
    const std::string file = folder.file("statistics.kvb");
    kvKVBFile* in = writeAndReadBack(list, "statistics", file);
    ASSERT_NE(in, nullptr);
    auto* back = dynamic_cast<kvMemoryPoolStatisticsInfoList*>(in->findObjectRefByEntryName("statistics"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const kvMemoryPoolStatisticsInfo* a = list->get(i);
        const kvMemoryPoolStatisticsInfo* b = back->get(i);
        ASSERT_NE(b, nullptr);
        EXPECT_STREQ(b->getName(), a->getName());
        EXPECT_EQ(b->_allocated, a->_allocated);
        EXPECT_EQ(b->_netAllocationCount, a->_netAllocationCount);
        EXPECT_EQ(b->_dynamicSize, a->_dynamicSize);
        EXPECT_EQ(b->_lowMemory, a->_lowMemory);
        EXPECT_EQ(b->_highMemory, a->_highMemory);
        EXPECT_EQ(b->_updateStatistics, a->_updateStatistics);
        EXPECT_EQ(b->_netAllocated, 0x1234567890ull + uint64_t(i));
    }
    in->decrementRefCount();
    list->release();
    std::remove(file.c_str());
}

// The twelve counters are one record in the pool; each is still a field of its own name that reads
// the record's value.
TEST_F(PoolFields, EachCounterFieldReadsItsCounter) {
    kvArenaMemoryPool* pool = makePool(kvMemoryPool::kAutoLock);
    ASSERT_NE(pool, nullptr);
    pool->setUpdateGlobalStatistics(false);
    kvMemory* a = pool->malloc(100);
    kvMemory* b = pool->malloc(50);
    pool->free(a);
    const size_t withOverhead = pool->getTotalAllocatedSizeWithOverhead();
    const size_t highWithOverhead = pool->getTotalAllocatedSizeHighWithOverhead();
    ASSERT_GT(withOverhead, 50u);
    ASSERT_GT(highWithOverhead, withOverhead);
    const struct {
        const char* name;
        size_t value;
    } cases[] = {
        {"_localAllocated", 150},
        {"_localFreed", 100},
        {"_localNetAllocated", 50},
        {"_localNetAllocatedHigh", 150},
        {"_localNetAllocatedWithOverhead", withOverhead},
        {"_localNetAllocatedWithOverheadHigh", highWithOverhead},
        {"_localAllocationCount", 2},
        {"_localFreeCount", 1},
        {"_localNetAllocationCount", 1},
        {"_localNetAllocationCountHigh", 2},
    };
    ::testing::internal::CaptureStdout();
    pool->printFields(2, "");
    const std::string text = ::testing::internal::GetCapturedStdout();
    for (const auto& c : cases)
        EXPECT_NE(text.find(std::string(c.name) + " = " + std::to_string(c.value) + "\n"), std::string::npos)
            << c.name << " in\n"
            << text;
    pool->free(b);
    pool->unref();
}
