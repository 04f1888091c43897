#include "engine/core/object/kvMemoryPool.h"

#include "engine/core/alloc/kvMemoryMap.h"
#include "engine/core/alloc/kvMemoryTrackerHooks.h"
#include "engine/core/alloc/kvSystemMemory.h"
#include "engine/core/base/kvMemoryReport.h"
#include "engine/core/object/kvArenaMemoryPool.h"
#include "engine/core/object/kvMemory.h"
#include "engine/core/object/kvMemoryDictionary.h"
#include "engine/core/object/kvMemoryPoolClasses.h"

#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMetaObject.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace Zuz::Core {

int kvMemoryPool::_defaultPoolOptionFlags = kZeroMemory | kAutoLock;
int kvMemoryPool::_defaultMessageLevel = kErrorMessages;
int kvMemoryPool::_defaultHeapIntegrityCheckLevel = kNoChecking;
bool kvMemoryPool::_defaultUpdateStatistics = true;
size_t kvMemoryPool::_delayedFreeBlockCapacity = 262144;
int kvMemoryPool::_memoryDictionarySize = 4096;
kvMemoryPool::AllocationFailureCallback kvMemoryPool::_allocationFailureCallback = nullptr;
int kvMemoryPool::_checkTriggerFlags = 0;
int kvMemoryPool::_checkAllocationType = kTriggerAllocation | kTriggerFree | kTriggerReallocation;
int kvMemoryPool::_checkPoolIndex = -1;
uintptr_t kvMemoryPool::_checkAddress = ~uintptr_t(0);
int kvMemoryPool::_checkSize = -1;
int kvMemoryPool::_checkOrdinal = -1;
int kvMemoryPool::_checkEventTrackerOrdinal = -1;
std::atomic<int> kvMemoryPool::_memoryOperationOrdinal{0};
kvMemoryPool::TriggerHandlerCallback kvMemoryPool::_triggerHandlerCallback = nullptr;

namespace {

// The pool lists live outside the engine's object system so that they exist before it.
std::vector<kvMemoryPool*>& poolsByIndex() {
    static auto* list = new std::vector<kvMemoryPool*>;
    return *list;
}
std::vector<kvMemoryPool*>& poolsByRank() {
    static auto* list = new std::vector<kvMemoryPool*>;
    return *list;
}
kvMemoryDictionary* gMemoryDictionary = nullptr;

kvMemoryMessage mArenaCount, mArenaCountHint, mOutstanding, mOutstandingList, mSentinelsChange, mPageChange,
    mPhysicalChange, mNotActivated[4];

} // namespace

namespace {
// The block plain new has just handed out, so that the constructor can tell a direct build.
thread_local void* gDirectBlock = nullptr;
} // namespace

void* kvMemoryPool::operator new(size_t size) {
    void* p = std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    gDirectBlock = p;
    return p;
}

kvMemoryPool::kvMemoryPool() {
    if (gDirectBlock == this) {
        gDirectBlock = nullptr;
        _systemAllocated = true;
    }
}

void kvMemoryPool::operator delete(void* p) {
    std::free(p);
}

kvMemoryPool::~kvMemoryPool() = default;

bool kvMemoryPool::registryUsable() {
    return kvClassRegistry::isUp();
}

kvMemoryPool* kvMemoryPool::_instantiateFromPool(kvMemoryPool* pool) {
    if (!registryUsable())
        return nullptr;
    arkRegister();
    return static_cast<kvMemoryPool*>(kvCreateFromMeta(_Meta, pool));
}

void kvMemoryPool::finishDirectCreation() {
    userAllocateFields(true);
    userResetFields(true);
    userConstruct();
    userInstantiate(false);
    ++gStatObjectCount;
}

void kvMemoryPool::unref() {
    uint32_t count = 0;
    {
        kvReferenceCountGuard guard;
        count = _word & kRefCountMask;
        if (count)
            _word = (_word & ~kRefCountMask) | (count - 1);
    }
    if (count == 1)
        destroy();
}

// The object-model teardown, then the kind's own C++ state, then the
// memory the object came from: the system allocator for pools built directly, the pool that
// holds it for pools made by the registry.
void kvMemoryPool::destroy() {
    const bool systemAllocated = _systemAllocated;
    kvMetaObject* meta = !systemAllocated && registryUsable() ? getMeta() : nullptr;
    void* storage = getClassStorage();
    if (meta) {
        if (meta->_instanceCount > 0)
            --meta->_instanceCount;
        meta->findAndRemoveInstance(this);
        clean();
    }
    userRelease();
    if (meta)
        destruct();
    else
        userDeallocateFields();
    userDestruct();
    if (meta)
        decommission();
    this->~kvMemoryPool();
    if (systemAllocated)
        std::free(this);
    else
        kvCoreHeap::release(storage);
    --gStatObjectCount;
}

void kvMemoryPool::userConstruct() {
    if (!_registered) {
        addMemoryPool(this);
        _registered = true;
    }
}

void kvMemoryPool::userDestruct() {
    clearLocalStatistics(false);
    if (_registered) {
        removeMemoryPool(this);
        _registered = false;
    }
}

void kvMemoryPool::userResetFields(bool) {
    _poolOptionFlags = _defaultPoolOptionFlags;
    _messageLevel = _defaultMessageLevel;
    _heapIntegrityCheckLevel = _defaultHeapIntegrityCheckLevel;
    _updateStatistics = _defaultUpdateStatistics;
}

void kvMemoryPool::userDeallocateFields() {
    if (_isActive)
        deactivate();
    bootstrapReset();
    releaseOwnLock();
    kvMemoryPool::setEventTracker(nullptr);
}

// A copy is a new, empty pool of the same class with this pool's configuration: the memory a
// pool manages, its arena state and its counters belong to it alone.
kvObject* kvMemoryPool::createCopy(CopyMethod) const {
    kvMetaObject* meta = getMeta();
    if (!registryUsable() || !meta)
        return nullptr;
    auto* copy = static_cast<kvMemoryPool*>(meta->createInstance(getMemoryPool()));
    if (!copy)
        return nullptr;
    copy->_elementSize = _elementSize;
    copy->_alignment = _alignment;
    copy->_maxSize = _maxSize;
    copy->_preSize = _preSize;
    copy->_minimumIncrement = _minimumIncrement;
    copy->_poolOptionFlags = _poolOptionFlags;
    copy->_messageLevel = _messageLevel;
    copy->_heapIntegrityCheckLevel = _heapIntegrityCheckLevel;
    copy->_updateStatistics = _updateStatistics;
    copy->_updateGlobalStatistics = _updateGlobalStatistics;
    return copy;
}

kvMemory* kvMemoryPool::allocElement() {
    return malloc(_elementSize);
}

char* kvMemoryPool::strdup(const char* text) {
    const size_t n = std::strlen(text) + 1;
    auto* copy = reinterpret_cast<char*>(malloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

char* kvMemoryPool::strdupAligned(const char* text, unsigned short alignment) {
    const size_t n = std::strlen(text) + 1;
    auto* copy = reinterpret_cast<char*>(mallocAligned(n, alignment));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

kvMemory* kvMemoryPool::selfContiguousMalloc(size_t size) {
    return malloc(size);
}

void kvMemoryPool::setName(const char* name) {
    std::strncpy(_poolName, name ? name : "", sizeof _poolName - 1);
    _poolName[sizeof _poolName - 1] = 0;
}

bool kvMemoryPool::setMemoryPoolIndex(int index) {
    _poolIndex = index;
    return false;
}

void kvMemoryPool::setPoolRank(int rank) {
    _poolRank = rank;
    updatePoolRankList();
}

void kvMemoryPool::reportInactive() {
    static kvMemoryMessage m;
    if (_messageLevel >= 1)
        kvMemoryReport(m, kMemoryReportError,
                       "A memory operation has been attempted on a pool (%s) that has not had its activate "
                       "function called.",
                       _poolName);
}

void kvMemoryPool::widenAddressRange(uintptr_t low, uintptr_t high) {
    _lowMemory = std::min(_lowMemory, low);
    _highMemory = std::max(_highMemory, high);
}

// Activation and sizes -----------------------------------------------------------------------

kvResult kvMemoryPool::activate() {
    if (_isActive)
        return kSuccess;
    clearLocalStatistics(false);
    _dynamicSize = 0;
    if (_poolOptionFlags & kAutoLock)
        setAutoLockAllocationState(true);
    _isActive = true;
    _poolPreSized = 0;
    if (!_fixedSize && _preSize)
        free(malloc(16));
    return kSuccess;
}

kvResult kvMemoryPool::setPreSize(size_t size) {
    _preSize = size;
    _poolPreSized = 0;
    if (_isActive && _dynamicSize < size && !_fixedSize)
        free(malloc(16));
    return kSuccess;
}

kvResult kvMemoryPool::deactivate() {
    freeDelayedFreeBlocks();
    if (!_isActive)
        return kSuccess;
    _isActive = false;
    if (!(_poolOptionFlags & kInhibitArenaCountMessage) && getArenaCount() > 1) {
        static kvReportOnce hint;
        if (_messageLevel >= 3) {
            kvMemoryReport(mArenaCount, kMemoryReportNotice,
                           "Memory pool %s index %d used %d arenas, a potential concern for system memory "
                           "fragmentation.",
                           _poolName, _poolIndex, getArenaCount());
            if (hint.first()) {
                kvMemoryReport(
                    mArenaCountHint, kMemoryReportNotice,
                    "To disable this message, set the kelvane.ini inhibitArenaCountMessage option to "
                    "true\nor set the kInhibitArenaCountMessage flag in the pool option flags.");
            }
        }
    }
    if (_counters.netAllocationCount && _messageLevel > 2) {
        kvMemoryReport(mOutstanding, kMemoryReportNotice,
                       "Deactivating a pool (%s index %d) that has %zu outstanding allocations.", _poolName,
                       _poolIndex, _counters.netAllocationCount);
        displayPoolStatistics(nullptr);
        if (auto showLeaks = kvGetMemoryTrackerHooks().showLeaksWithoutGlobalTracker;
            showLeaks && showLeaks()) {
            kvMemoryReport(mOutstandingList, kMemoryReportNotice,
                           "Outstanding allocations (pool %s index %d):", _poolName, _poolIndex);
            displayOutstandingAllocations();
        }
    }
    reset();
    if (_poolOptionFlags & kAutoLock)
        setAutoLockAllocationState(false);
    return kSuccess;
}

kvResult kvMemoryPool::reset() {
    freeDelayedFreeBlocks();
    if (!_fixedSize) {
        trim(true);
    } else {
        clearLocalStatistics(_isActive);
        _dynamicSize = 0;
    }
    return kSuccess;
}

bool kvMemoryPool::trim(bool) {
    return false;
}

size_t kvMemoryPool::getTotalFreeSize() {
    const size_t limit = _fixedSize ? _fixedSize : _maxSize;
    return limit > _counters.netAllocatedWithOverhead ? limit - _counters.netAllocatedWithOverhead : 0;
}

// Folds the calling thread's own changes into the process-wide counters (kvMemoryPoolCounters.cpp).
void kvFoldOwnPoolCounters();

void kvMemoryPool::clearLocalStatistics(bool subtractFromGlobal) {
    if (subtractFromGlobal && _updateGlobalStatistics) {
        kvFoldOwnPoolCounters();
        std::lock_guard<kvPoolLock> guard(globalStatisticsLock());
        _globalNetAllocated -= std::min(_globalNetAllocated, _counters.netAllocated);
        _globalNetAllocatedWithOverhead -=
            std::min(_globalNetAllocatedWithOverhead, _counters.netAllocatedWithOverhead);
        _globalNetAllocationCount -= std::min(_globalNetAllocationCount, _counters.netAllocationCount);
    }
    _counters.clear();
    _lowMemory = ~uintptr_t(0);
    _highMemory = 0;
    if (_rawMemory && _fixedSize) {
        _lowMemory = reinterpret_cast<uintptr_t>(_rawMemory);
        _highMemory = _lowMemory + _fixedSize;
    }
}

void kvMemoryPool::updateLocalStatistics(size_t size, size_t sizeWithOverhead, bool allocation) {
    _counters.count(size, sizeWithOverhead, allocation);
}

// Raw memory -----------------------------------------------------------------------------------

kvResult kvMemoryPool::setRawMemoryForPool(void* memory, size_t size, bool isKelvaneMemory) {
    if (_isActive) {
        if (_messageLevel >= 1)
            kvMemoryReport(mNotActivated[0], kMemoryReportError,
                           "The setRawMemoryForPool function (called on pool %s) should only be called on a "
                           "pool that is not activated.",
                           _poolName);
        return kFailure;
    }
    _rawMemory = memory;
    _isKelvaneMemory = isKelvaneMemory;
    _fixedSize = memory ? size : 0;
    clearLocalStatistics(false);
    _updateGlobalStatistics = !isKelvaneMemory;
    _poolRank = (usesRawMemory() ? kRawMemoryPoolBase : kNonRawMemoryPoolBase) + (isKelvaneMemory ? 1 : 0);
    updatePoolRankList();
    return kSuccess;
}

bool kvMemoryPool::usesKelvaneSystemMemory() const {
    return _rawMemory && _fixedSize && !_isKelvaneMemory && kvSystemMemoryManager &&
           kvSystemMemoryManager->getPageState(_rawMemory) != kvSystemMemory::kUnknown &&
           !kvSystemMemoryManager->checkFree(_rawMemory, _fixedSize);
}

kvResult kvMemoryPool::createFixedSizeArenaFromSystem(size_t size) {
    if (_isActive) {
        if (_messageLevel >= 1)
            kvMemoryReport(mNotActivated[1], kMemoryReportError,
                           "The createFixedSizeArenaFromSystem function (called on pool %s) should only be "
                           "called on a pool that is not activated.",
                           _poolName);
        return kFailure;
    }
    if (size > 0x70000000u || _rawMemory)
        return kFailure;
    size = (size + kvGetPageSize() - 1) / kvGetPageSize() * kvGetPageSize();
    kvSystemMemory::startUp();
    for (int attempt = 0;; ++attempt) {
        void* memory = kvSystemMemoryManager ? kvSystemMemoryManager->systemAllocate(nullptr, size)
                                             : kvSystemMemory::kFail;
        if (memory != kvSystemMemory::kFail) {
            _isOwnedMemory = true;
            return setRawMemoryForPool(memory, size, false);
        }
        if (!allocationFailure(size, kAllocationFailureSystemExhausted, attempt))
            break;
    }
    if ((_poolOptionFlags & kAssertOnSystemMemoryExhausted) && _messageLevel > 2)
        displayPoolStatistics(nullptr);
    return kFailure;
}

kvResult kvMemoryPool::createFixedSizeArenaFromPool(size_t size, kvMemoryPool* source) {
    if (_isActive) {
        if (_messageLevel >= 1)
            kvMemoryReport(mNotActivated[2], kMemoryReportError,
                           "The createFixedSizeArenaFromPool function (called on pool %s) should only be "
                           "called on a pool that is not activated.",
                           _poolName);
        return kFailure;
    }
    if (!source || size > 0x70000000u || _rawMemory)
        return kFailure;
    size = (size + 7) & ~size_t(7);
    kvMemory* block = source->malloc(size);
    if (!block)
        return kFailure;
    _isOwnedMemory = true;
    return setRawMemoryForPool(block, size, true);
}

kvResult kvMemoryPool::deleteArena() {
    if (_isActive) {
        if (_messageLevel >= 1)
            kvMemoryReport(mNotActivated[3], kMemoryReportError,
                           "The deleteArena function (called on pool %s) should only be called on a pool "
                           "that is not activated.",
                           _poolName);
        return kFailure;
    }
    if (!_rawMemory || !_isOwnedMemory) {
        _isOwnedMemory = false;
        return kFailure;
    }
    if (_isKelvaneMemory)
        kvMemory::kvFree(_rawMemory);
    else if (usesKelvaneSystemMemory())
        kvSystemMemoryManager->systemDeallocate(_rawMemory, _fixedSize);
    _rawMemory = nullptr;
    _fixedSize = 0;
    _isOwnedMemory = false;
    return kSuccess;
}

void* kvMemoryPool::arenaAllocate(void* address, size_t size) {
    if (_fixedSize)
        return kvSystemMemory::kFail;
    kvSystemMemory::startUp();
    if (!kvSystemMemoryManager)
        return kvSystemMemory::kFail;
    void* r = kvSystemMemoryManager->systemAllocate(address, size);
    if (r != kvSystemMemory::kFail) {
        _dynamicSize += size;
        widenAddressRange(reinterpret_cast<uintptr_t>(r), reinterpret_cast<uintptr_t>(r) + size);
    }
    return r;
}

kvResult kvMemoryPool::arenaDeallocate(void* address, size_t size) {
    if (_fixedSize || !kvSystemMemoryManager)
        return kFailure;
    _dynamicSize -= std::min(_dynamicSize, size);
    return kvSystemMemoryManager->systemDeallocate(address, size);
}

bool kvMemoryPool::contains(const kvMemory* block) {
    const auto a = reinterpret_cast<uintptr_t>(block);
    const auto raw = reinterpret_cast<uintptr_t>(_rawMemory);
    return _rawMemory && _fixedSize && a >= raw && a < raw + _fixedSize;
}

// Locking ----------------------------------------------------------------------------------------

namespace {

std::atomic<const kvPoolLockObjectHooks*> gLockObjectHooks{nullptr};

// Set from the engine's stop (once its semaphores are gone) to its next start.
bool gLocksReleased = false;
// The engine object standing for the shared lock (made on first need while hooks are installed).
kvSemaphore* gGlobalLock = nullptr;

const kvPoolLockObjectHooks* lockObjects() {
    return gLockObjectHooks.load(std::memory_order_acquire);
}

} // namespace

void kvSetPoolLockObjectHooks(const kvPoolLockObjectHooks* hooks) {
    gLockObjectHooks.store(hooks, std::memory_order_release);
}

const kvPoolLockObjectHooks* kvGetPoolLockObjectHooks() {
    return lockObjects();
}

kvPlainLock& kvMemoryPool::getGlobalPlainLock() {
    // Never destroyed: pools may lock during static destruction.
    static kvPlainLock* lock = new kvPlainLock;
    return *lock;
}

kvSemaphore* kvMemoryPool::getGlobalLockSemaphore() {
    const kvPoolLockObjectHooks* hooks = lockObjects();
    if (!gGlobalLock && hooks && !(gLocksReleased && kvClassRegistry::current()) && registryUsable())
        gGlobalLock = hooks->make(kvGetMemoryPool(kKVMemoryPoolBootstrap));
    return gGlobalLock;
}

void kvMemoryPool::allowAllocationLocks() {
    gLocksReleased = false;
}

void kvMemoryPool::releaseAllAllocationLocks() {
    gLocksReleased = true;
    for (kvMemoryPool* pool : std::vector<kvMemoryPool*>(poolsByRank()))
        pool->releaseOwnLock();
    if (kvSemaphore* global = gGlobalLock) {
        gGlobalLock = nullptr;
        // Waits for any holder of the shared lock before its object goes.
        std::lock_guard<kvPlainLock> held(getGlobalPlainLock());
        if (const kvPoolLockObjectHooks* hooks = lockObjects())
            hooks->release(global, true);
    }
}

void kvMemoryPool::attachLockObject(kvSemaphore* semaphore) {
    _allocationLock = semaphore;
}

void kvMemoryPool::releaseOwnLock() {
    kvSemaphore* semaphore = _allocationLock;
    kvPlainLock* lock = _lock;
    const bool owned = _ownsLock;
    _allocationLock = nullptr;
    _lock = nullptr;
    _ownsLock = false;
    const kvPoolLockObjectHooks* hooks = lockObjects();
    if (semaphore && semaphore == gGlobalLock) {
        if (hooks)
            hooks->release(semaphore, false);
        return;
    }
    if (!owned || !lock) {
        if (semaphore && hooks)
            hooks->release(semaphore, true);
        return;
    }
    // The pool's own lock: wait until any holder has given it back, then it goes.
    lock->lock();
    if (semaphore && hooks)
        hooks->release(semaphore, true);
    lock->unlock();
    delete lock;
}

kvResult kvMemoryPool::setAutoLockAllocationState(bool on) {
    if (!on) {
        releaseOwnLock();
        return kSuccess;
    }
    // From the engine's stop until its core is gone, pools run unlocked.
    if (gLocksReleased && kvClassRegistry::current())
        return kSuccess;
    const kvPoolLockObjectHooks* hooks = lockObjects();
    if (_poolOptionFlags & kUseGlobalLock) {
        kvSemaphore* global = getGlobalLockSemaphore();
        if (_lock == &getGlobalPlainLock() && _allocationLock == global)
            return kSuccess;
        releaseOwnLock();
        if (global && hooks) {
            hooks->ref(global);
            attachLockObject(global);
        }
        _lock = &getGlobalPlainLock();
        return kSuccess;
    }
    if (_lock && _ownsLock)
        return kSuccess;
    releaseOwnLock();
    _lock = new (std::nothrow) kvPlainLock;
    _ownsLock = _lock != nullptr;
    if (_lock && hooks && registryUsable()) {
        // The lock object lives where the pool object lives; pools built directly count as the
        // Bootstrap pool's.
        kvMemoryPool* home = _systemAllocated ? nullptr : kvObject::getMemoryPool();
        if (!home)
            home = kvGetMemoryPool(kKVMemoryPoolBootstrap);
        if (home)
            attachLockObject(hooks->make(home));
    }
    return kSuccess;
}

// Option flags -----------------------------------------------------------------------------------

kvResult kvMemoryPool::setPoolOptionFlags(int flags) {
    if (_isActive && _counters.netAllocatedWithOverhead) {
        static const struct {
            int flag;
            kvMemoryMessage* message;
            const char* name;
        } guarded[] = {{kSentinels, &mSentinelsChange, "kSentinels"},
                       {kPageAllocator, &mPageChange, "kPageAllocator"},
                       {kPhysicalAllocator, &mPhysicalChange, "kPhysicalAllocator"}};
        for (const auto& g : guarded) {
            if ((flags ^ _poolOptionFlags) & g.flag) {
                if (_messageLevel > 0) {
                    displayPoolStatistics(nullptr);
                    kvMemoryReport(*g.message, kMemoryReportError,
                                   "kvMallocMemoryPool::setPoolOptionFlags(E111): You are not allowed to "
                                   "change the %s flag on an activated non-empty pool.",
                                   g.name);
                }
                return kFailure;
            }
        }
    }
    const bool wasLocking = (_poolOptionFlags & kAutoLock) != 0;
    _poolOptionFlags = flags;
    if (_isActive && !wasLocking && (flags & kAutoLock))
        setAutoLockAllocationState(true);
    return kSuccess;
}

// Failure policy ---------------------------------------------------------------------------------

bool kvMemoryPool::allocationFailure(size_t size, kvAllocationFailureReason reason, int attempt) {
    if (_allocationFailureCallback)
        return _allocationFailureCallback(this, size, reason, attempt);
    return kvAllocationFailureDefault(this, size, reason, attempt);
}

void kvMemoryTriggerCheck(kvMemoryPool* pool, int type, kvMemory* address, int size) {
    const int wanted = kvMemoryPool::_checkTriggerFlags;
    if (wanted == 0 || !pool)
        return;
    // Every operation counts while a trigger is set, whatever its type.
    const int ordinal = kvMemoryPool::_memoryOperationOrdinal.fetch_add(1, std::memory_order_relaxed) + 1;
    if (!(type & kvMemoryPool::_checkAllocationType))
        return;
    int match = 0;
    if (pool->getMemoryPoolIndex() == kvMemoryPool::_checkPoolIndex)
        match |= kvMemoryPool::kTriggerPool;
    if (reinterpret_cast<uintptr_t>(address) == kvMemoryPool::_checkAddress)
        match |= kvMemoryPool::kTriggerAddress;
    if (size == kvMemoryPool::_checkSize)
        match |= kvMemoryPool::kTriggerSize;
    if (ordinal == kvMemoryPool::_checkOrdinal)
        match |= kvMemoryPool::kTriggerOrdinal;
    int count = -1;
    if (kvMemoryPool::_checkEventTrackerOrdinal != -1) {
        const kvMemoryTrackerHooks& hooks = kvGetMemoryTrackerHooks();
        if (kvEventTracker* tracker = pool->getEventTracker(); tracker && hooks.eventCount) {
            count = hooks.eventCount(tracker);
            if (count == kvMemoryPool::_checkEventTrackerOrdinal)
                match |= kvMemoryPool::kTriggerEventCount;
        }
    }
    if ((wanted & match) != wanted)
        return;
    if (kvMemoryPool::TriggerHandlerCallback handler = kvMemoryPool::_triggerHandlerCallback) {
        handler(pool, type, address, size, ordinal, count, match);
        return;
    }
    static const char* const names[] = {"None", "Alloc", "Free", "", "Realloc"};
    static kvMemoryMessage message;
    kvMemoryReport(message, kMemoryReportNotice,
                   "Arena trigger event(%s) address(0x%08lx) size(0x%x) ord(%d) evt(%d) flags(0x%x).",
                   type >= 0 && type <= 4 ? names[type] : "",
                   (unsigned long)reinterpret_cast<uintptr_t>(address), unsigned(size), ordinal, count,
                   unsigned(match));
}

bool kvMemoryPool::operationPrologue(int flags, ptrdiff_t size, kvReportOnce& assertMessage,
                                     const char* assertFormat, kvReportOnce& inactiveMessage) {
    if (flags & kAssertOnMemoryOperation) {
        if (_messageLevel >= 2)
            kvMemoryReport(assertMessage, kMemoryReportWarning, assertFormat,
                           size == -1 ? "a deallocation" : "an allocation", _poolName, _poolIndex);
        if (!allocationFailure(size_t(size), kAllocationFailureMemoryOperation, 0))
            return false;
    }
    if (!_isActive && _messageLevel >= 1) {
        displayPoolStatistics(nullptr);
        kvMemoryReport(inactiveMessage, kMemoryReportError,
                       "A memory operation has been attempted on a pool (%s) that has not had its activate "
                       "function called.",
                       _poolName);
    }
    return true;
}

namespace {
// How deep the calling thread is inside trigger-checked operations.
thread_local int tTriggerDepth = 0;
} // namespace

bool kvMemoryPool::triggerCheckBegin(kvMemory* block, ptrdiff_t size) {
    if (tTriggerDepth > 0 || (!block && size == -1))
        return false;
    ++tTriggerDepth;
    if (block)
        kvMemoryTriggerCheck(this, size == -1 ? kTriggerFree : kTriggerReallocation, block,
                             size == -1 ? int(getMemorySize(block)) : int(size));
    return true;
}

void kvMemoryPool::triggerCheckEnd(kvMemory* block, kvMemory* result, ptrdiff_t size) {
    if (!block)
        kvMemoryTriggerCheck(this, kTriggerAllocation, result, int(size));
    --tTriggerDepth;
}

bool kvAllocationFailureDefault(kvMemoryPool* pool, size_t, kvAllocationFailureReason reason, int attempt) {
    switch (reason) {
    case kAllocationFailureSystemExhausted:
        if (pool->getFixedSize())
            return false;
        if (!pool->trim(false) && !kvMemoryPool::trimAll(false))
            kvMemoryPool::trimAll(true);
        return attempt < 3;
    case kAllocationFailureMemoryOperation:
        return true;
    default:
        return false;
    }
}

// Bootstrap --------------------------------------------------------------------------------------

void kvMemoryPool::bootstrapInit() {
    _poolName[0] = 0;
    _poolRank = kNoRank;
    _isActive = false;
    _elementSize = 0;
    _alignment = 8;
    _fixedSize = _dynamicSize = 0;
    _maxSize = MAX_SIZE;
    _preSize = 0;
    _poolPreSized = 0;
    _minimumIncrement = 0;
    _rawMemory = nullptr;
    _isKelvaneMemory = _isOwnedMemory = false;
    _poolOptionFlags = _defaultPoolOptionFlags & ~kAutoLock;
    _messageLevel = _defaultMessageLevel;
    _heapIntegrityCheckLevel = _defaultHeapIntegrityCheckLevel;
    _updateStatistics = _updateGlobalStatistics = _defaultUpdateStatistics;
    clearLocalStatistics(false);
    updatePoolRankList();
}

void kvMemoryPool::bootstrapReset() {
    setDelayedFreeBlocks(nullptr);
    if (_isActive)
        deactivate();
    if (!_fixedSize)
        trim(true);
    else if (_isOwnedMemory)
        deleteArena();
}

// Registry ---------------------------------------------------------------------------------------

namespace {

// System memory and the memory map reach the registry through these (they sit below the pools).
void installMemoryMapHooks() {
    static const kvMemoryPoolRegistryHooks hooks{
        .allocate = [](size_t size, void** from) -> void* {
            kvMemoryPool* pool = kvMemoryPool::getNonTrackedMemoryPool();
            void* block = pool ? pool->malloc(size) : nullptr;
            *from = block ? pool : nullptr;
            return block;
        },
        .release = [](void* block,
                      void* from) { static_cast<kvMemoryPool*>(from)->free(static_cast<kvMemory*>(block)); },
        .loadPoolMemoryMap = &kvMemoryPool::loadAllPoolMemoryMap,
    };
    static const bool installed = (kvSetMemoryPoolRegistryHooks(&hooks), true);
    (void)installed;
}

} // namespace

void kvMemoryPool::addMemoryPool(kvMemoryPool* pool) {
    auto& byIndex = poolsByIndex();
    int index = -1;
    if (byIndex.size() >= 256) {
        auto it = std::find(byIndex.begin(), byIndex.end(), nullptr);
        if (it != byIndex.end()) {
            *it = pool;
            index = int(it - byIndex.begin());
        }
    }
    if (index < 0) {
        byIndex.push_back(pool);
        index = int(byIndex.size() - 1);
    }
    installMemoryMapHooks();
    pool->setMemoryPoolIndex(index);
    auto& byRank = poolsByRank();
    pool->_poolRankIndex = int(byRank.size());
    byRank.push_back(pool);
    updatePoolRankList();
}

void kvMemoryPool::removeMemoryPool(kvMemoryPool* pool) {
    kvForgetP2Pool(pool);
    auto& byIndex = poolsByIndex();
    for (kvMemoryPool* other : byIndex)
        if (other && other != pool)
            other->poolDeleted(pool);
    if (pool->_poolIndex >= 0 && size_t(pool->_poolIndex) < byIndex.size() &&
        byIndex[size_t(pool->_poolIndex)] == pool)
        byIndex[size_t(pool->_poolIndex)] = nullptr;
    auto& byRank = poolsByRank();
    byRank.erase(std::remove(byRank.begin(), byRank.end(), pool), byRank.end());
    updatePoolRankList();
}

void kvMemoryPool::updatePoolRankList() {
    auto& byRank = poolsByRank();
    std::stable_sort(byRank.begin(), byRank.end(), [](const kvMemoryPool* a, const kvMemoryPool* b) {
        return a->_poolRank < b->_poolRank;
    });
    for (size_t i = 0; i < byRank.size(); ++i)
        byRank[i]->_poolRankIndex = int(i);
}

kvMemoryPool* kvMemoryPool::getMemoryPoolByIndex(int index) {
    auto& byIndex = poolsByIndex();
    return index >= 0 && size_t(index) < byIndex.size() ? byIndex[size_t(index)] : nullptr;
}

size_t kvMemoryPool::getRegisteredPoolCount() {
    return poolsByRank().size();
}

kvMemoryPool* kvMemoryPool::getRankedPool(size_t position) {
    auto& byRank = poolsByRank();
    return position < byRank.size() ? byRank[position] : nullptr;
}

kvMemoryPool* kvMemoryPool::getContainingMemoryPool(const kvMemory* block) {
    if (!block)
        return nullptr;
    auto& byRank = poolsByRank();
    // An arena pool claims only blocks whose arena header names it: that header is read once, at
    // the first arena pool met, and every arena pool but the one it names is passed over unasked;
    // the one it names checks the rest of its claim without reading the header again.
    // The answer is the one asking every pool in rank order would give.
    const kvMemoryPool* arenaOwner = nullptr;
    bool arenaHeaderRead = false;
    for (size_t i = byRank.size(); i-- > 0;) {
        kvMemoryPool* pool = byRank[i];
        if (!pool->_isActive)
            continue;
        if (pool->_claimsByArenaHeader) {
            if (!arenaHeaderRead) {
                auto* arena = static_cast<kvArenaMemoryPool*>(pool);
                arenaOwner =
                    getMemoryPoolByIndex(arena->kvArenaMemoryPool::getMemoryBlockMemoryPoolIndex(block));
                arenaHeaderRead = true;
            }
            if (pool != arenaOwner)
                continue;
            if (static_cast<kvArenaMemoryPool*>(pool)->containsBlockNamingIt(block))
                return pool;
            continue;
        }
        if (pool->contains(block))
            return pool;
    }
    return nullptr;
}

bool kvMemoryPool::trimAll(bool force) {
    auto pools = poolsByRank();
    bool any = false;
    for (size_t i = pools.size(); i-- > 0;)
        if (pools[i]->_isActive && pools[i]->trim(force))
            any = true;
    return any;
}

size_t kvMemoryPool::getSystemAllocatedSize() {
    size_t sum = 0;
    for (kvMemoryPool* pool : poolsByRank())
        if (!pool->usesKelvaneRawMemory())
            sum += pool->getTotalAllocatedSize();
    return sum;
}

size_t kvMemoryPool::getSystemAllocatedSizeWithOverhead() {
    size_t sum = 0;
    for (kvMemoryPool* pool : poolsByRank())
        if (!pool->usesKelvaneRawMemory())
            sum += pool->getTotalAllocatedSizeWithOverhead();
    return sum;
}

kvResult kvMemoryPool::checkGlobalStatisticsConsistency() {
    size_t net = 0, netOverhead = 0, count = 0;
    for (kvMemoryPool* pool : poolsByRank()) {
        if (pool->_isActive && pool->_updateGlobalStatistics && pool->_updateStatistics) {
            net += pool->_counters.netAllocated;
            netOverhead += pool->_counters.netAllocatedWithOverhead;
            count += pool->_counters.netAllocationCount;
        }
    }
    const GlobalCounters global = getGlobalCounters();
    return net == global.netAllocated && netOverhead == global.netAllocatedWithOverhead &&
                   count == global.netAllocationCount
               ? kSuccess
               : kFailure;
}

// Address dictionary -------------------------------------------------------------------------------

kvMemoryDictionary* kvMemoryPool::getMemoryDictionary() {
    return gMemoryDictionary;
}

void kvMemoryPool::setMemoryDictionary(kvMemoryDictionary* dictionary) {
    if (dictionary == gMemoryDictionary)
        return;
    if (gMemoryDictionary) {
        gMemoryDictionary->deactivate();
        delete gMemoryDictionary;
    }
    gMemoryDictionary = dictionary;
}

kvResult kvMemoryPool::addMemoryDirectoryEntry(void* address, kvMemoryPool* pool) {
    if (!gMemoryDictionary) {
        gMemoryDictionary = new kvMemoryDictionary;
        gMemoryDictionary->setCapacity(_memoryDictionarySize);
        gMemoryDictionary->activate();
    }
    return gMemoryDictionary->add(address, pool ? pool->_poolIndex : -1);
}

kvResult kvMemoryPool::findMemoryDirectoryEntry(void* address, kvMemoryPool*& pool) {
    if (!gMemoryDictionary) {
        pool = nullptr;
        return kFailure;
    }
    int index = pool ? pool->_poolIndex : -1;
    if (gMemoryDictionary->find(address, index) == kSuccess) {
        if (pool)
            return kSuccess;
        pool = getMemoryPoolByIndex(index);
        return pool ? kSuccess : kFailure;
    }
    pool = nullptr;
    return kFailure;
}

kvResult kvMemoryPool::removeMemoryDirectoryEntry(void* address, kvMemoryPool* pool) {
    if (!gMemoryDictionary)
        return kFailure;
    return gMemoryDictionary->remove(address, pool ? pool->_poolIndex : -1);
}

// Displays ---------------------------------------------------------------------------------------

namespace {
std::string flagNames(int flags) {
    const char* const* names = kvPoolOptionFlagNames;
    std::string text;
    for (int i = 0; i < 14; ++i) {
        if (flags & (1 << i)) {
            if (!text.empty())
                text += ' ';
            text += names[i];
        }
    }
    return text.substr(0, 255);
}
const char* checkName(int level) {
    return level >= 0 && level < 4 ? kvHeapIntegrityCheckLevelNames[level] : "";
}
const char* messageName(int level) {
    return level >= 0 && level < 4 ? kvMessageLevelNames[level] : "";
}
} // namespace

void kvMemoryPool::displayPoolStatistics(const char* title) {
    if (title && *title)
        kvMemoryOutput("%s:\n", title);
    // Enumeration names come from the engine's object list; before it exists, numbers.
    std::string flagsText = flagNames(_poolOptionFlags);
    std::string checkText = checkName(_heapIntegrityCheckLevel);
    std::string messageText = messageName(_messageLevel);
    if (!kvCoreObjectListExists()) {
        char number[3][16];
        std::snprintf(number[0], sizeof number[0], "0x%08x", unsigned(_poolOptionFlags));
        std::snprintf(number[1], sizeof number[1], "0x%08x", unsigned(_heapIntegrityCheckLevel));
        std::snprintf(number[2], sizeof number[2], "0x%08x", unsigned(_messageLevel));
        flagsText = number[0];
        checkText = number[1];
        messageText = number[2];
    }
    kvMemoryOutput("    Total allocated:                      %zu\n"
                   "    Total freed:                          %zu\n"
                   "    Net allocated:                        %zu\n"
                   "    Net allocated high:                   %zu\n"
                   "    Total allocated with overhead:        %zu\n"
                   "    Total freed with overhead:            %zu\n"
                   "    Net allocated with overhead:          %zu\n"
                   "    Net allocated high with overhead:     %zu\n"
                   "    Total allocation count:               %zu\n"
                   "    Total free count:                     %zu\n"
                   "    Net allocation count:                 %zu\n"
                   "    Net allocation count high:            %zu\n"
                   "    Total pool arena size:                %zu\n"
                   "    Pre size:                             %zu\n"
                   "    Max size limit:                       %zu\n"
                   "    Minimum increment:                    %zu\n"
                   "    Raw address:                          %p\n"
                   "    Lowest address:                       0x%08lx\n"
                   "    Highest address:                      0x%08lx\n"
                   "    Span:                                 0x%08lx\n"
                   "    Pool index:                           %d\n"
                   "    Pool flags:                           %s\n"
                   "    Check level:                          %s\n"
                   "    Message Level:                        %s\n",
                   _counters.allocated, _counters.freed, _counters.netAllocated, _counters.netAllocatedHigh,
                   _counters.allocatedWithOverhead, _counters.freedWithOverhead,
                   _counters.netAllocatedWithOverhead, _counters.netAllocatedWithOverheadHigh,
                   _counters.allocationCount, _counters.freeCount, _counters.netAllocationCount,
                   _counters.netAllocationCountHigh, getPoolSize(), getPreSize(), getMaxSize(),
                   getMinimumIncrement(), getRawMemoryForPool(), (unsigned long)getLowestAddress(),
                   (unsigned long)getHighestAddress(), (unsigned long)getAddressSpan(), getMemoryPoolIndex(),
                   flagsText.c_str(), checkText.c_str(), messageText.c_str());
}

void kvMemoryPool::displayPoolStatisticsSummary(bool header) {
    if (header)
        kvMemoryOutput("Pool name            NetOvhd  NetOvhdHi NetCnt NetCntHi  PreSize  PoolSize AHi\n");
    kvMemoryOutput("%-19.19s%9zu%11zu%7zu%9zu%9zu%10zu%4d\n", _poolName, _counters.netAllocatedWithOverhead,
                   _counters.netAllocatedWithOverheadHigh, _counters.netAllocationCount,
                   _counters.netAllocationCountHigh, _preSize, getPoolSize(), getArenaCountHigh());
}

void kvMemoryPool::displayGlobalPoolStatistics(const char* title) {
    const GlobalCounters g = getGlobalCounters();
    if (title && *title)
        kvMemoryOutput("%s:\n", title);
    kvMemoryOutput("    Total allocated:                      %zu\n"
                   "    Total freed:                          %zu\n"
                   "    Net allocated:                        %zu\n"
                   "    Net allocated high:                   %zu\n"
                   "    Total allocated with overhead:        %zu\n"
                   "    Total freed with overhead:            %zu\n"
                   "    Net allocated with overhead:          %zu\n"
                   "    Net allocated high with overhead:     %zu\n"
                   "    Total allocation count:               %zu\n"
                   "    Total free count:                     %zu\n"
                   "    Net allocation count:                 %zu\n"
                   "    Net allocation count high:            %zu\n",
                   g.allocated, g.freed, g.netAllocated, g.netAllocatedHigh, g.allocatedWithOverhead,
                   g.freedWithOverhead, g.netAllocatedWithOverhead, g.netAllocatedWithOverheadHigh,
                   g.allocationCount, g.freeCount, g.netAllocationCount, g.netAllocationCountHigh);
}

void kvMemoryPool::displayGlobalPoolStatisticsSummary(bool header) {
    if (header)
        kvMemoryOutput("     Owned Allocated    Freed   NetOvhd  NetOvhdHi  PoolFree  NetCnt  NetCntHi\n");
    const size_t allocated = kvSystemMemory::getAllocatedSize();
    const GlobalCounters g = getGlobalCounters();
    kvMemoryOutput("%10zu%10zu%9lld%10zu%11zu%10lld%8zu%10zu\n", kvSystemMemory::getOwnedSize(), allocated,
                   kvSystemMemory::getFreeSize(), g.netAllocatedWithOverhead, g.netAllocatedWithOverheadHigh,
                   (long long)allocated - (long long)g.netAllocatedWithOverheadHigh, g.netAllocationCount,
                   g.netAllocationCountHigh);
}

void kvMemoryPool::displayAllPoolStatistics(const char* title) {
    if (!title)
        title = "Pool statistics";
    if (*title)
        kvMemoryOutput("%s:\n", title);
    for (kvMemoryPool* pool : poolsByIndex()) {
        if (!pool)
            continue;
        kvMemoryOutput("Pool statistics for %s (%s):\n", pool->getName(), pool->getClassName());
        pool->displayPoolStatistics(nullptr);
    }
}

void kvMemoryPool::displayAllPoolStatisticsSummary(const char* title) {
    if (!title)
        title = "Pool statistics";
    if (*title)
        kvMemoryOutput("%s:\n", title);
    bool first = true;
    for (kvMemoryPool* pool : poolsByIndex()) {
        if (!pool)
            continue;
        pool->displayPoolStatisticsSummary(first);
        first = false;
    }
}

// Handle shortcuts -------------------------------------------------------------------------------

kvMemoryPool* kvMemoryPool::getDefaultMemoryPool() {
    return kvGetMemoryPool(kKVMemoryPoolDefault);
}
void kvMemoryPool::setDefaultMemoryPool(kvMemoryPool* pool) {
    kvSetMemoryPool(kKVMemoryPoolDefault, pool);
}
kvMemoryPool* kvMemoryPool::getCurrentMemoryPool() {
    return kvGetMemoryPool(kKVMemoryPoolCurrent);
}
void kvMemoryPool::setCurrentMemoryPool(kvMemoryPool* pool) {
    kvSetMemoryPool(kKVMemoryPoolCurrent, pool);
}
kvMemoryPool* kvMemoryPool::getNonTrackedMemoryPool() {
    return kvGetMemoryPool(kKVMemoryPoolNonTracked);
}
void kvMemoryPool::setNonTrackedMemoryPool(kvMemoryPool* pool) {
    kvSetMemoryPool(kKVMemoryPoolNonTracked, pool);
}
kvMemoryPool* kvMemoryPool::getSystemMemoryPool() {
    return kvGetMemoryPool(kKVMemoryPoolSystem);
}

// The pools' part of the map, and their dumps.

void kvMemoryPool::dump(unsigned kind, unsigned count, unsigned width, const char* name) {
    if (_rawMemory)
        kvMemory::dump(kind, count, width, _rawMemory, _fixedSize, name);
}

void kvMemoryPool::loadPoolMemoryMap(kvMemoryMapList* list) {
    if (!list || !_isActive || getPoolSize() == 0)
        return;
    char annotation[kvMemoryMapItem::kTextSize];
    std::snprintf(annotation, sizeof annotation, "Pool %s", getClassName());
    list->add(reinterpret_cast<uintptr_t>(_rawMemory), _fixedSize, annotation, _poolName);
}

void kvMemoryPool::loadAllPoolMemoryMap(kvMemoryMapList* list) {
    std::vector<kvMemoryPool*> pools;
    for (size_t i = 0; i < getRegisteredPoolCount(); ++i)
        if (kvMemoryPool* pool = getRankedPool(i); pool && pool->_isActive)
            pools.push_back(pool);
    std::sort(pools.begin(), pools.end(),
              [](const kvMemoryPool* a, const kvMemoryPool* b) { return a->_poolIndex < b->_poolIndex; });
    for (kvMemoryPool* pool : pools)
        pool->loadPoolMemoryMap(list);
}

} // namespace Zuz::Core
