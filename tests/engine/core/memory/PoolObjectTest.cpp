// Pools as engine objects: registered classes with their fields, made by the registry once the
// engine core runs and directly before it, and ended where they came from.

#include "RunningEngine.h"
#include "engine/core/object/kvAliasMemoryPool.h"
#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvBlockMemoryPool.h"
#include "engine/core/object/kvFixedSizeMemoryPool.h"
#include "engine/core/object/kvMallocMemoryPool.h"
#include "engine/core/object/kvMemoryDictionary.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvPageMemoryPool.h"
#include "engine/core/object/kvStackMemoryPool.h"

#include "engine/core/ark/kvArkCore.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaField.h"
#include "engine/core/object/kvMetaObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zuz::Core;

namespace {

class PoolObjects : public RunningEngine {};

std::vector<std::string> ownFieldNames(kvMetaObject* meta) {
    std::vector<std::string> names;
    for (int i = 0; i < meta->getMetaFieldCount(); ++i) {
        kvMetaField* field = meta->getIndexedMetaField(i);
        if (field->_parentMetaObject == meta)
            names.emplace_back(field->getFieldName());
    }
    return names;
}

} // namespace

TEST_F(PoolObjects, EveryPoolClassIsRegisteredUnderTheBaseWithItsOwnFields) {
    kvMetaObject* base = kvMetaObject::findType("kvMemoryPool");
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->_abstractState);
    EXPECT_EQ(base->_parent, kvMetaObject::findType("kvObject"));

    const struct {
        const char* name;
        std::vector<std::string> fields;
    } kinds[] = {
        {"kvArenaMemoryPool", {"_arenaState", "_smallestChunkSize"}},
        {"kvMallocMemoryPool", {}},
        {"kvPageMemoryPool", {}},
        {"kvBlockMemoryPool", {"_descriptors"}},
        {"kvFixedSizeMemoryPool", {"_offset", "_numBits", "_bitArray", "_lastAlloced"}},
        {"kvStackMemoryPool", {"_stackPtr", "_nextInt"}},
        {"kvFastStackMemoryPool", {"_stackPtr"}},
        {"kvAliasMemoryPool",
         {"_aliasedMemoryPool", "_aliasedMemoryPoolHandle", "_isReassignable", "_masterLink",
          "_siblingLink"}},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        kvMetaObject* meta = kvMetaObject::findType(kind.name);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->_parent, base);
        EXPECT_FALSE(meta->_abstractState);
        EXPECT_TRUE(meta->hasValidity(kvMetaObject::kInternals));
        EXPECT_EQ(ownFieldNames(meta), kind.fields);
        // Inherited fields come first, the same descriptors as the base's.
        EXPECT_EQ(meta->getMetaFieldCount(), base->getMetaFieldCount() + int(kind.fields.size()));
        EXPECT_EQ(meta->getIndexedMetaField(2), base->getIndexedMetaField(2));
    }
}

TEST_F(PoolObjects, TheBaseFieldsStandInTheirOrderWithTheirDefaults) {
    kvMetaObject* base = kvMetaObject::findType("kvMemoryPool");
    ASSERT_NE(base, nullptr);
    const std::vector<std::string> expected = {
        "_poolName",
        "_poolIndex",
        "_poolRank",
        "_poolRankIndex",
        "_isActive",
        "_allocationLock",
        "_elementSize",
        "_alignment",
        "_fixedSize",
        "_dynamicSize",
        "_maxSize",
        "_preSize",
        "_poolPreSized",
        "_minimumIncrement",
        "_rawMemory",
        "_lowMemory",
        "_highMemory",
        "_isKelvaneMemory",
        "_isOwnedMemory",
        "_poolOptionFlags",
        "_messageLevel",
        "_heapIntegrityCheckLevel",
        "_eventTracker",
        "_localAllocated",
        "_localFreed",
        "_localNetAllocated",
        "_localNetAllocatedHigh",
        "_localAllocatedWithOverhead",
        "_localFreedWithOverhead",
        "_localNetAllocatedWithOverhead",
        "_localNetAllocatedWithOverheadHigh",
        "_localAllocationCount",
        "_localFreeCount",
        "_localNetAllocationCount",
        "_localNetAllocationCountHigh",
        "_updateStatistics",
        "_updateGlobalStatistics",
        "_delayedFreeList",
    };
    EXPECT_EQ(ownFieldNames(base), expected);

    // A pool made by the registry starts from the field defaults.
    kvMemoryPool* pool = kvMemoryPool::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolBootstrap));
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->getMaxSize(), kvMemoryPool::MAX_SIZE);
    EXPECT_EQ(pool->getAlignment(), 8);
    EXPECT_EQ(pool->getLowestAddress(), ~uintptr_t(0));
    EXPECT_EQ(pool->getPoolOptionFlags(), kvMemoryPool::_defaultPoolOptionFlags);
    EXPECT_TRUE(pool->getUpdateStatistics());
    EXPECT_GE(pool->getMemoryPoolIndex(), 0);
    EXPECT_EQ(kvMemoryPool::getMemoryPoolByIndex(pool->getMemoryPoolIndex()), pool);
    pool->unref();

    kvMetaEnum* flags = kvMemoryPool::getPoolOptionFlagsMetaEnum();
    ASSERT_NE(flags, nullptr);
    EXPECT_STREQ(flags->getName(), "PoolOptionFlags");
    EXPECT_STREQ(kvMemoryPool::getHeapIntegrityCheckLevelMetaEnum()->getName(), "HeapIntegrityCheckLevel");
}

TEST_F(PoolObjects, FieldsOfAPoolPrint) {
    kvMemoryPool* pool = kvArenaMemoryPool::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolBootstrap));
    ASSERT_NE(pool, nullptr);
    pool->setName("Printed");
    ::testing::internal::CaptureStdout();
    pool->printFields(1, "");
    const std::string text = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("(type kvArenaMemoryPool)"), std::string::npos) << text;
    EXPECT_NE(text.find("_poolRank = 4096"), std::string::npos) << text;
    EXPECT_NE(text.find("_smallestChunkSize = 16"), std::string::npos) << text;
    EXPECT_NE(text.find("_messageLevel"), std::string::npos) << text;
    pool->unref();
}

TEST_F(PoolObjects, TheAbstractPoolInstantiatesAsAnArenaPoolThatWorks) {
    kvMemoryPool* bootstrap = kvGetMemoryPool(kKVMemoryPoolBootstrap);
    const int64_t objects = gStatObjectCount;
    kvMemoryPool* pool = kvMemoryPool::_instantiateFromPool(bootstrap);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->getMeta(), kvMetaObject::findType("kvArenaMemoryPool"));
    EXPECT_STREQ(pool->getClassName(), "kvArenaMemoryPool");
    EXPECT_FALSE(pool->isSystemAllocated());
    EXPECT_EQ(pool->getRefCount(), 1u);
    EXPECT_EQ(gStatObjectCount, objects + 1);
    // The object lives in the pool it was asked of.
    EXPECT_EQ(pool->kvObject::getMemoryPool(), bootstrap);
    EXPECT_EQ(kvMemoryPool::getContainingMemoryPool(static_cast<kvMemory*>(pool->getClassStorage())),
              bootstrap);

    ASSERT_EQ(pool->activate(), kSuccess);
    kvMemory* block = pool->malloc(100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(kvMemoryPool::getContainingMemoryPool(block), pool);
    pool->free(block);
    const int index = pool->getMemoryPoolIndex();
    pool->ref();
    pool->unref();
    EXPECT_EQ(kvMemoryPool::getMemoryPoolByIndex(index), pool);
    pool->unref();
    EXPECT_EQ(kvMemoryPool::getMemoryPoolByIndex(index), nullptr);
    EXPECT_EQ(gStatObjectCount, objects);
}

TEST_F(PoolObjects, EachKindMadeByTheRegistryIsOfItsClass) {
    kvMemoryPool* bootstrap = kvGetMemoryPool(kKVMemoryPoolBootstrap);
    kvMemoryPool* made[] = {
        kvArenaMemoryPool::_instantiateFromPool(bootstrap),
        kvMallocMemoryPool::_instantiateFromPool(bootstrap),
        kvPageMemoryPool::_instantiateFromPool(bootstrap),
        kvBlockMemoryPool::_instantiateFromPool(bootstrap),
        kvFixedSizeMemoryPool::_instantiateFromPool(bootstrap),
        kvStackMemoryPool::_instantiateFromPool(bootstrap),
        kvFastStackMemoryPool::_instantiateFromPool(bootstrap),
        kvAliasMemoryPool::_instantiateFromPool(bootstrap),
    };
    for (kvMemoryPool* pool : made) {
        ASSERT_NE(pool, nullptr);
        SCOPED_TRACE(pool->getClassName());
        EXPECT_FALSE(pool->isSystemAllocated());
        EXPECT_STREQ(pool->getMetaName(), pool->getClassName());
        EXPECT_EQ(kvMemoryPool::getMemoryPoolByIndex(pool->getMemoryPoolIndex()), pool);
    }
    // The kinds' own starting values survive the field reset of the registry's construction.
    EXPECT_EQ(made[1]->getPoolRank(), kvMemoryPool::kNonRawMemoryPoolBase);
    EXPECT_FALSE(made[7]->getUpdateGlobalStatistics());
    for (kvMemoryPool* pool : made)
        pool->unref();
}

TEST_F(PoolObjects, ACopyIsAFreshPoolWithTheSameConfiguration) {
    kvMemoryPool* pool = kvArenaMemoryPool::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolBootstrap));
    ASSERT_NE(pool, nullptr);
    pool->setMaxSize(1 << 20);
    pool->setAlignment(32);
    ASSERT_EQ(pool->activate(), kSuccess);
    kvMemory* block = pool->malloc(64);
    auto* copy = static_cast<kvMemoryPool*>(pool->createCopy(kvObject::kDeepCopy));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, pool);
    EXPECT_EQ(copy->getMaxSize(), size_t(1) << 20);
    EXPECT_EQ(copy->getAlignment(), 32);
    EXPECT_FALSE(copy->isActive());
    EXPECT_EQ(copy->getAllocationCount(), 0u);
    EXPECT_FALSE(copy->contains(block));
    ASSERT_EQ(copy->activate(), kSuccess);
    kvMemory* other = copy->malloc(64);
    EXPECT_EQ(kvMemoryPool::getContainingMemoryPool(other), copy);
    copy->free(other);
    copy->unref();
    pool->free(block);
    pool->unref();
}

TEST_F(PoolObjects, PoolsMadeBeforeTheRegistryAreSystemMemoryObjectsOfTheirClass) {
    kvMemoryPool* bootstrap = kvGetMemoryPool(kKVMemoryPoolBootstrap);
    ASSERT_NE(bootstrap, nullptr);
    EXPECT_TRUE(bootstrap->isSystemAllocated());
    // Once the classes are registered such a pool is described like any other.
    EXPECT_EQ(bootstrap->getMeta(), kvMetaObject::findType(bootstrap->getClassName()));
}

TEST_F(PoolObjects, ARegistryPoolKeptByAContextEndsWithTheEngine) {
    kvMemoryPool* pool = kvArenaMemoryPool::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolBootstrap));
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->activate(), kSuccess);
    kvSetMemoryPool(kKVMemoryPoolUser5, pool);
    pool->unref();
    EXPECT_EQ(kvGetMemoryPool(kKVMemoryPoolUser5), pool);
    void* block = pool->malloc(256);
    EXPECT_NE(block, nullptr);
    // The teardown (checked by the fixture) frees the block with the pool and the pool object
    // into the bootstrap pool, after the registry is gone.
}

TEST(PoolObjectsWithoutCore, TheAbstractPoolGivesNothingAndTheKindsAreBuiltDirectly) {
    ASSERT_EQ(ArkCore, nullptr);
    EXPECT_EQ(kvMemoryPool::_instantiateFromPool(nullptr), nullptr);
    const int64_t objects = gStatObjectCount;
    kvArenaMemoryPool* pool = kvArenaMemoryPool::_instantiateFromPool(nullptr);
    ASSERT_NE(pool, nullptr);
    EXPECT_TRUE(pool->isSystemAllocated());
    EXPECT_EQ(gStatObjectCount, objects + 1);
    EXPECT_EQ(kvMemoryPool::getMemoryPoolByIndex(pool->getMemoryPoolIndex()), pool);
    ASSERT_EQ(pool->activate(), kSuccess);
    kvMemory* block = pool->malloc(40);
    ASSERT_NE(block, nullptr);
    pool->free(block);
    const int index = pool->getMemoryPoolIndex();
    pool->unref();
    EXPECT_EQ(kvMemoryPool::getMemoryPoolByIndex(index), nullptr);
    EXPECT_EQ(gStatObjectCount, objects);
}

// Copying one working pool's fields into another takes its configuration; each pool keeps its own
// heap, index and counts, so both go on working and end cleanly.
TEST_F(PoolObjects, CopyingFieldsBetweenWorkingPoolsKeepsEachHeap) {
    kvMemoryPool* bootstrap = kvGetMemoryPool(kKVMemoryPoolBootstrap);
    for (int method : {int(kvObject::kDeepCopy), int(kvObject::kShallowCopy)}) {
        SCOPED_TRACE(method);
        kvMemoryPool* source = kvArenaMemoryPool::_instantiateFromPool(bootstrap);
        kvMemoryPool* target = kvArenaMemoryPool::_instantiateFromPool(bootstrap);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(target, nullptr);
        source->setMaxSize(1 << 20);
        ASSERT_EQ(source->activate(), kSuccess);
        ASSERT_EQ(target->activate(), kSuccess);
        kvMemory* kept = source->malloc(64);
        kvMemory* own = target->malloc(48);
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(own, nullptr);
        const int targetIndex = target->getMemoryPoolIndex();

        target->copy(source, method);
        EXPECT_EQ(target->getMaxSize(), size_t(1) << 20);
        EXPECT_EQ(target->getMemoryPoolIndex(), targetIndex);
        EXPECT_TRUE(target->isActive());
        EXPECT_EQ(target->getAllocationCount(), 1u);
        EXPECT_TRUE(target->contains(own));
        EXPECT_FALSE(target->contains(kept));
        EXPECT_EQ(kvMemoryPool::getContainingMemoryPool(own), target);
        kvMemory* more = target->malloc(100);
        EXPECT_EQ(kvMemoryPool::getContainingMemoryPool(more), target);
        target->free(more);
        target->free(own);
        source->free(kept);
        target->unref();
        source->unref();
    }
}

// The address dictionary is an engine object with its registered fields; one made by the registry
// works as the pools' own does and gives its table back when it is released.
TEST_F(PoolObjects, TheAddressDictionaryIsARegisteredEngineObject) {
    kvMetaObject* meta = kvMetaObject::findType("kvMemoryDictionary");
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->_parent, kvMetaObject::findType("kvObject"));
    EXPECT_FALSE(meta->_abstractState);
    const std::vector<std::string> fields = {"_capacity", "_count", "_memoryEntries", "_cachedIndex"};
    ASSERT_EQ(ownFieldNames(meta), fields);
    // Only the capacity is configuration; the table and its state belong to the one object.
    const int first = meta->getMetaFieldCount() - 4;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(meta->getIndexedMetaField(first + i)->_persistent, i == 0) << fields[size_t(i)];

    kvMemoryDictionary* dictionary = kvMemoryDictionary::_instantiate();
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->getMeta(), meta);
    dictionary->setCapacity(64);
    ASSERT_EQ(dictionary->activate(), kSuccess);
    static char blocks[64];
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(dictionary->add(blocks + i, 100 + i), kSuccess) << i;
    EXPECT_EQ(dictionary->getCount(), 10);
    for (int i = 0; i < 10; ++i) {
        int index = -1;
        EXPECT_EQ(dictionary->find(blocks + i, index), kSuccess) << i;
        EXPECT_EQ(index, 100 + i);
    }
    dictionary->release(); // the sanitizer build reports a table left behind
}
