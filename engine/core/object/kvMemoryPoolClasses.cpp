// Registration of the pool classes with the class registry: the base with its persistent fields
// and enumerations, and every pool kind with the fields of its own.

#include "engine/core/object/kvMemoryPoolClasses.h"
#include "engine/core/alloc/kvMemoryTrackerHooks.h"
#include "engine/core/alloc/kvSystemMemory.h"
#include "engine/core/object/kvAliasMemoryPool.h"
#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvBlockMemoryPool.h"
#include "engine/core/object/kvFixedSizeMemoryPool.h"
#include "engine/core/object/kvMallocMemoryPool.h"
#include "engine/core/object/kvMemoryDictionary.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvPageMemoryPool.h"
#include "engine/core/object/kvStackMemoryPool.h"

#include "engine/core/object/kvArrayMetaField.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

kvMetaEnum* kvMemoryPool::PoolRankBases_Meta = nullptr;
kvMetaEnum* kvMemoryPool::PoolOptionFlags_Meta = nullptr;
kvMetaEnum* kvMemoryPool::MessageLevel_Meta = nullptr;
kvMetaEnum* kvMemoryPool::HeapIntegrityCheckLevel_Meta = nullptr;

const char* const kvPoolOptionFlagNames[14] = {"kSentinels",
                                               "kFillMemory",
                                               "kZeroMemory",
                                               "kAutoLock",
                                               "kUseGlobalLock",
                                               "kContiguous",
                                               "kAssertOnMaxSizeReached",
                                               "kAssertOnPreSizeReached",
                                               "kAssertOnSystemMemoryExhausted",
                                               "kAssertOnMemoryOperation",
                                               "kInhibitArenaCountMessage",
                                               "kPageAllocator",
                                               "kPhysicalAllocator",
                                               "kDelayFree"};
const char* const kvMessageLevelNames[4] = {"kNoMessages", "kErrorMessages", "kWarningMessages",
                                            "kNotifications"};
const char* const kvHeapIntegrityCheckLevelNames[4] = {"kNoChecking", "kLightChecking", "kModerateChecking",
                                                       "kHeavyChecking"};

kvMetaEnum* kvMemoryPool::getPoolRankBasesMetaEnum() {
    static const char* const names[] = {
        "kRankNestMask",      "kNonRawMemoryPoolBase",   "kNonRawMemoryPoolAliasBase",
        "kRawMemoryPoolBase", "kRawMemoryPoolAliasBase", "kNoRank"};
    static const int values[] = {kRankNestMask,      kNonRawMemoryPoolBase,   kNonRawMemoryPoolAliasBase,
                                 kRawMemoryPoolBase, kRawMemoryPoolAliasBase, kNoRank};
    return kvLazyMetaEnum(&PoolRankBases_Meta, "PoolRankBases", names, values, 6);
}

kvMetaEnum* kvMemoryPool::getPoolOptionFlagsMetaEnum() {
    const char* const* names = kvPoolOptionFlagNames;
    static const int values[] = {kSentinels,
                                 kFillMemory,
                                 kZeroMemory,
                                 kAutoLock,
                                 kUseGlobalLock,
                                 kContiguous,
                                 kAssertOnMaxSizeReached,
                                 kAssertOnPreSizeReached,
                                 kAssertOnSystemMemoryExhausted,
                                 kAssertOnMemoryOperation,
                                 kInhibitArenaCountMessage,
                                 kPageAllocator,
                                 kPhysicalAllocator,
                                 kDelayFree};
    return kvLazyMetaEnum(&PoolOptionFlags_Meta, "PoolOptionFlags", names, values, 14);
}

kvMetaEnum* kvMemoryPool::getMessageLevelMetaEnum() {
    const char* const* names = kvMessageLevelNames;
    static const int values[] = {kNoMessages, kErrorMessages, kWarningMessages, kNotifications};
    return kvLazyMetaEnum(&MessageLevel_Meta, "MessageLevel", names, values, 4);
}

kvMetaEnum* kvMemoryPool::getHeapIntegrityCheckLevelMetaEnum() {
    const char* const* names = kvHeapIntegrityCheckLevelNames;
    static const int values[] = {kNoChecking, kLightChecking, kModerateChecking, kHeavyChecking};
    return kvLazyMetaEnum(&HeapIntegrityCheckLevel_Meta, "HeapIntegrityCheckLevel", names, values, 4);
}

namespace {

kvMetaObject* eventTrackerClass() {
    const kvMemoryTrackerHooks& hooks = kvGetMemoryTrackerHooks();
    return hooks.trackerClass ? hooks.trackerClass() : nullptr;
}

void registerEventTrackerClass() {
    if (const auto registerClass = kvGetMemoryTrackerHooks().registerTrackerClass)
        registerClass();
}

// An abstract pool made through its meta object is an arena pool.
kvMetaObject* arenaProxy() {
    return kvArenaMemoryPool::getClassMetaSafe();
}

void transient(kvMetaField* field) {
    if (field) {
        field->_persistent = false;
        field->_resetMethod = kvMetaField::kResetByNoReset;
    }
}

// The class of the lock field comes from the layer that makes lock objects.
kvMetaObject* lockObjectClass() {
    const kvPoolLockObjectHooks* hooks = kvGetPoolLockObjectHooks();
    return hooks && hooks->lockClass ? hooks->lockClass() : nullptr;
}
void registerLockObjectClass() {
    const kvPoolLockObjectHooks* hooks = kvGetPoolLockObjectHooks();
    if (hooks && hooks->registerLockClass)
        hooks->registerLockClass();
}

// A pool's heap, place in the registry, counts and links are its own: copying fields between
// pools takes the configuration and leaves these, or both pools would own one heap.
// The pool's counters live in one record; each is registered under its own field name.
#define KV_COUNTER_FIELD(name, member)                                                                       \
    kvFields.declare<kvUnsignedLongMetaField>(#name, &Self::k##name, int(offsetof(Self, _counters.member)))

template <typename Field> Field* ownState(Field* field) {
    if (field) {
        field->_deepCopyMethod = kvMetaField::kCopyByNoCopy;
        field->_shallowCopyMethod = kvMetaField::kCopyByNoCopy;
    }
    return field;
}

} // namespace

// Sizes and addresses are native words in memory; their fields are 64-bit.
KV_IMPLEMENT_CLASS_REGISTRATION_EX(kvMemoryPool, kvObject, true, nullptr, nullptr)
KV_FIELDS(kvMemoryPool)
_Meta->_abstractProxy = &arenaProxy;
KV_FIELD(_poolName, kvCharArrayMetaField)->setCount(64);
ownState(KV_FIELD(_poolIndex, kvIntMetaField))->setDefault(-1);
ownState(KV_FIELD(_poolRank, kvIntMetaField))->setDefault(kNoRank);
ownState(KV_FIELD(_poolRankIndex, kvIntMetaField))->setDefault(-1);
ownState(KV_FIELD(_isActive, kvBoolMetaField));
// The lock and the delayed-free list are made when needed and belong to the pool alone: never
// written, reset, copied or compared.
kvOperatingSystemHandle(kvFields.declareObjectRef("_allocationLock", &Self::k_allocationLock,
                                                  int(offsetof(Self, _allocationLock)), &lockObjectClass,
                                                  &registerLockObjectClass));
KV_FIELD(_elementSize, kvUnsignedLongMetaField);
KV_FIELD(_alignment, kvUnsignedShortMetaField)->setDefault(8);
ownState(KV_FIELD(_fixedSize, kvUnsignedLongMetaField));
ownState(KV_FIELD(_dynamicSize, kvUnsignedLongMetaField));
KV_FIELD(_maxSize, kvUnsignedLongMetaField)->setDefault(MAX_SIZE);
KV_FIELD(_preSize, kvUnsignedLongMetaField);
ownState(KV_FIELD(_poolPreSized, kvIntMetaField));
KV_FIELD(_minimumIncrement, kvUnsignedLongMetaField);
ownState(KV_FIELD(_rawMemory, kvRawRefMetaField));
ownState(KV_FIELD(_lowMemory, kvUnsignedLongMetaField))->setDefault(~uint64_t(0));
ownState(KV_FIELD(_highMemory, kvUnsignedLongMetaField));
ownState(KV_FIELD(_isKelvaneMemory, kvBoolMetaField));
ownState(KV_FIELD(_isOwnedMemory, kvBoolMetaField));
KV_FIELD(_poolOptionFlags, kvIntMetaField)->setDefault(kZeroMemory | kAutoLock);
KV_FIELD(_messageLevel, kvEnumMetaField)->_getMetaEnumFunction = &getMessageLevelMetaEnum;
KV_FIELD(_heapIntegrityCheckLevel, kvEnumMetaField)->_getMetaEnumFunction =
    &getHeapIntegrityCheckLevelMetaEnum;
// The tracker's class lies above the pools: its hooks name it.
kvFields.declareObjectRef("_eventTracker", &Self::k_eventTracker, int(offsetof(Self, _eventTracker)),
                          &eventTrackerClass, &registerEventTrackerClass);
ownState(KV_COUNTER_FIELD(_localAllocated, allocated));
ownState(KV_COUNTER_FIELD(_localFreed, freed));
ownState(KV_COUNTER_FIELD(_localNetAllocated, netAllocated));
ownState(KV_COUNTER_FIELD(_localNetAllocatedHigh, netAllocatedHigh));
ownState(KV_COUNTER_FIELD(_localAllocatedWithOverhead, allocatedWithOverhead));
ownState(KV_COUNTER_FIELD(_localFreedWithOverhead, freedWithOverhead));
ownState(KV_COUNTER_FIELD(_localNetAllocatedWithOverhead, netAllocatedWithOverhead));
ownState(KV_COUNTER_FIELD(_localNetAllocatedWithOverheadHigh, netAllocatedWithOverheadHigh));
ownState(KV_COUNTER_FIELD(_localAllocationCount, allocationCount));
ownState(KV_COUNTER_FIELD(_localFreeCount, freeCount));
ownState(KV_COUNTER_FIELD(_localNetAllocationCount, netAllocationCount));
ownState(KV_COUNTER_FIELD(_localNetAllocationCountHigh, netAllocationCountHigh));
KV_FIELD(_updateStatistics, kvBoolMetaField)->setDefault(true);
KV_FIELD(_updateGlobalStatistics, kvBoolMetaField)->setDefault(true);
kvOperatingSystemHandle(KV_OBJECT_FIELD(_delayedFreeList, kvPointerList));
getPoolRankBasesMetaEnum();
getPoolOptionFlagsMetaEnum();
KV_FIELDS_END

// The pool kinds: made from the registry once the engine core is initialised, directly before.
// clang-format off
#define KV_IMPLEMENT_POOL_KIND(X)                                                                            \
    X* X::_instantiateFromPool(kvMemoryPool* pool) {                                                         \
        return instantiateKind<X>(pool);                                                                     \
    }                                                                                                        \
    KV_IMPLEMENT_CLASS_REGISTRATION_EX(X, kvMemoryPool, false, nullptr, nullptr)
// clang-format on

KV_IMPLEMENT_POOL_KIND(kvArenaMemoryPool)
KV_FIELDS(kvArenaMemoryPool) {
    auto* state = ownState(KV_FIELD(_arenaState, kvRawRefMetaField));
    transient(state);
}
ownState(KV_FIELD(_smallestChunkSize, kvUnsignedIntMetaField))->setDefault(16);
KV_FIELDS_END

void kvArenaMemoryPool::userAllocateFields(bool) {
    allocateState();
}

// The state goes before the field teardown clears the pointer to it.
void kvArenaMemoryPool::userDeallocateFields() {
    kvMemoryPool::userDeallocateFields();
    releaseState();
}

void kvArenaMemoryPool::userResetFields(bool allocate) {
    kvMemoryPool::userResetFields(allocate);
    _poolRank = kNonRawMemoryPoolBase;
    updatePoolRankList();
}

KV_IMPLEMENT_POOL_KIND(kvMallocMemoryPool)
KV_NO_FIELDS(kvMallocMemoryPool)

KV_IMPLEMENT_POOL_KIND(kvPageMemoryPool)
KV_NO_FIELDS(kvPageMemoryPool)

KV_IMPLEMENT_POOL_KIND(kvBlockMemoryPool)
KV_FIELDS(kvBlockMemoryPool)
// Made with the pool and taken down by it: a pool's bookkeeping is never written, reset, copied
// or compared.
kvOperatingSystemHandle(KV_OBJECT_FIELD(_descriptors, kvMemoryDescriptorList));
KV_FIELDS_END

void kvBlockMemoryPool::userDeallocateFields() {
    kvMemoryPool::userDeallocateFields();
    releaseDescriptors();
}

KV_IMPLEMENT_DATA_LIST(kvMemoryDescriptorList, kvDataList, kvMemoryDescriptorMetaField)

KV_IMPLEMENT_POOL_KIND(kvFixedSizeMemoryPool)
KV_FIELDS(kvFixedSizeMemoryPool)
ownState(KV_FIELD(_offset, kvUnsignedLongMetaField));
ownState(KV_FIELD(_numBits, kvUnsignedLongMetaField));
// The bitmap is made at activation, in the pool that holds the pool object, and freed by the
// pool itself; as run-time state it is not written.
{
    kvMemoryRefMetaField* bits = KV_FIELD(_bitArray, kvMemoryRefMetaField);
    bits->_memType = kvUnsignedCharMetaField::getMetaField();
    bits->_construct = false;
    bits->_persistent = false;
    ownState(bits);
}
ownState(KV_FIELD(_lastAlloced, kvUnsignedLongMetaField));
KV_FIELDS_END

void kvFixedSizeMemoryPool::userDeallocateFields() {
    kvMemoryPool::userDeallocateFields();
    releaseBitArray();
}

KV_IMPLEMENT_POOL_KIND(kvStackMemoryPool)
KV_FIELDS(kvStackMemoryPool)
ownState(KV_FIELD(_stackPtr, kvUnsignedLongMetaField));
ownState(KV_FIELD(_nextInt, kvUnsignedLongMetaField));
KV_FIELDS_END

KV_IMPLEMENT_POOL_KIND(kvFastStackMemoryPool)
KV_FIELDS(kvFastStackMemoryPool)
ownState(KV_FIELD(_stackPtr, kvUnsignedLongMetaField));
KV_FIELDS_END

// The alias keeps its own count on the target and its siblings; the fields only describe them.
KV_IMPLEMENT_POOL_KIND(kvAliasMemoryPool)
KV_FIELDS(kvAliasMemoryPool)
ownState(KV_OBJECT_FIELD(_aliasedMemoryPool, kvMemoryPool))->_refCounted = false;
ownState(KV_FIELD(_aliasedMemoryPoolHandle, kvIntMetaField))->setDefault(-1);
KV_FIELD(_isReassignable, kvBoolMetaField);
ownState(KV_OBJECT_FIELD(_masterLink, kvAliasMemoryPool))->_refCounted = false;
ownState(KV_OBJECT_FIELD(_siblingLink, kvAliasMemoryPool))->_refCounted = false;
KV_FIELDS_END

// The address dictionary. Its table and how full it is belong to the one object: never written,
// reset, copied or compared; the slot of the last hit is not persistent.
KV_IMPLEMENT_CLASS(kvMemoryDictionary, kvObject)
KV_FIELDS(kvMemoryDictionary)
KV_FIELD(_capacity, kvIntMetaField);
kvOperatingSystemHandle(KV_FIELD(_count, kvIntMetaField));
kvOperatingSystemHandle(KV_FIELD(_memoryEntries, kvRawRefMetaField));
kvOperatingSystemHandle(KV_FIELD(_cachedIndex, kvIntMetaField));
KV_FIELDS_END

void kvMemoryPoolArkRegister() {
    kvMallocMemoryPool::arkRegister();
    kvArenaMemoryPool::arkRegister();
    kvAliasMemoryPool::arkRegister();
    kvPageMemoryPool::arkRegister();
    kvBlockMemoryPool::arkRegister();
    kvMemoryDescriptorList::arkRegister();
    kvFixedSizeMemoryPool::arkRegister();
    kvFastStackMemoryPool::arkRegister();
    kvStackMemoryPool::arkRegister();
    kvMemoryDictionary::arkRegister();
}

} // namespace Zuz::Core
