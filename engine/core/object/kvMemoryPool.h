#pragma once

// The one allocation interface of the engine. Every pool kind derives from kvMemoryPool and
// supplies the allocation primitives; the base keeps configuration, counters, activation,
// locking, raw arenas, the failure policy, delayed frees and the process-wide registry.

#include "engine/core/base/kvMemoryTypes.h"
#include "engine/core/base/kvPlainLock.h"
#include "engine/core/base/kvReportOnce.h"

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvMemoryPoolCounters.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace Zuz::Core {

class kvEventTracker;
struct kvEventData;
class kvMemoryPoolStatisticsInfo;
class kvMemoryMapList;
class kvMetaEnum;

class kvSemaphore;
class kvPointerList;

// A spin lock for short process-wide sections (held for a few instructions).
class kvPoolLock {
public:
    void lock() {
        for (int spins = 0; _held.exchange(true, std::memory_order_acquire); ++spins) {
            while (_held.load(std::memory_order_relaxed)) {
                if (spins++ < 64)
                    __builtin_ia32_pause();
                else
                    std::this_thread::yield();
            }
        }
    }
    bool try_lock() { return !_held.exchange(true, std::memory_order_acquire); }
    void unlock() { _held.store(false, std::memory_order_release); }

private:
    std::atomic<bool> _held{false};
};

// A pool takes a plain lock (kvPlainLock) around its heap operations. The engine object that stands
// for it in the field _allocationLock (a semaphore) belongs to a layer above the pools: the engine
// core installs how such objects are made before the pools start. Without these hooks (tools and
// tests that use pools alone) the pools lock with their plain lock and the field stays null.
class kvMetaObject;
class kvMemoryPool;
struct kvPoolLockObjectHooks {
    // The class of the field (null until known) and its registration.
    kvMetaObject* (*lockClass)();
    void (*registerLockClass)();
    // A new, active lock object made in the pool home, or null.
    kvSemaphore* (*make)(kvMemoryPool* home);
    void (*ref)(kvSemaphore* lock);
    // Drops one reference; the pool's own object is deactivated first (last).
    void (*release)(kvSemaphore* lock, bool last);
};
void kvSetPoolLockObjectHooks(const kvPoolLockObjectHooks* hooks);
const kvPoolLockObjectHooks* kvGetPoolLockObjectHooks();

// The twelve counters a pool keeps of its blocks, and the process keeps of all pools: totals,
// net values and their high-water marks, by requested size, by size with overhead and by count.
// Every change goes through countAllocation and countFree.
struct kvPoolCounters {
    size_t allocated = 0, freed = 0, netAllocated = 0, netAllocatedHigh = 0;
    size_t allocatedWithOverhead = 0, freedWithOverhead = 0, netAllocatedWithOverhead = 0,
           netAllocatedWithOverheadHigh = 0;
    size_t allocationCount = 0, freeCount = 0, netAllocationCount = 0, netAllocationCountHigh = 0;

    // blocks blocks of size bytes in all (sizeWithOverhead with the allocator's overhead).
    void countAllocation(size_t size, size_t sizeWithOverhead, size_t blocks = 1) {
        allocated += size;
        allocatedWithOverhead += sizeWithOverhead;
        allocationCount += blocks;
        netAllocated += size;
        netAllocatedWithOverhead += sizeWithOverhead;
        netAllocationCount += blocks;
        // New highs are rare once a pool runs steadily: a branch that is seldom taken costs less
        // than writing the mark every time.
        raise(netAllocatedHigh, netAllocated);
        raise(netAllocatedWithOverheadHigh, netAllocatedWithOverhead);
        raise(netAllocationCountHigh, netAllocationCount);
    }
    template <class T> static void raise(T& high, T value) {
        if (value > high) [[unlikely]]
            high = value;
    }
    void countFree(size_t size, size_t sizeWithOverhead, size_t blocks = 1) {
        freed += size;
        freedWithOverhead += sizeWithOverhead;
        freeCount += blocks;
        netAllocated -= size;
        netAllocatedWithOverhead -= sizeWithOverhead;
        netAllocationCount -= blocks;
    }
    void count(size_t size, size_t sizeWithOverhead, bool allocation) {
        if (allocation)
            countAllocation(size, sizeWithOverhead);
        else
            countFree(size, sizeWithOverhead);
    }
    void clear() { *this = kvPoolCounters{}; }
};

// Pools are engine objects. Those made before the class registry exists (the bootstrap pools
// and, while the engine core starts, every configured pool) are built directly in memory of the
// system allocator; later ones come from their meta object. Either kind ends through unref(),
// which gives the object back where it came from.
class kvMemoryPool : public kvObject {
    KV_DECLARE_CLASS(kvMemoryPool)

public:
    enum PoolRankBases : int {
        kRankNestMask = 4095,
        kNonRawMemoryPoolBase = 4096,
        kNonRawMemoryPoolAliasBase = 8192,
        kRawMemoryPoolBase = 12288,
        kRawMemoryPoolAliasBase = 16384,
        kNoRank = 65535,
    };
    enum PoolOptionFlags : int {
        kSentinels = 1,
        kFillMemory = 2,
        kZeroMemory = 4,
        kAutoLock = 8,
        kUseGlobalLock = 16,
        kContiguous = 32,
        kAssertOnMaxSizeReached = 64,
        kAssertOnPreSizeReached = 128,
        kAssertOnSystemMemoryExhausted = 256,
        kAssertOnMemoryOperation = 512,
        kInhibitArenaCountMessage = 1024,
        kPageAllocator = 2048,
        kPhysicalAllocator = 4096,
        kDelayFree = 8192,
    };
    enum MessageLevel : int { kNoMessages = 0, kErrorMessages = 1, kWarningMessages = 2, kNotifications = 3 };
    enum HeapIntegrityCheckLevel : int {
        kNoChecking = 0,
        kLightChecking = 1,
        kModerateChecking = 2,
        kHeavyChecking = 3,
    };

    static constexpr size_t MAX_SIZE = ~size_t(0);

    using AllocationFailureCallback = bool (*)(kvMemoryPool*, size_t, kvAllocationFailureReason, int);
    using WalkCallback = kvResult (*)(void* block, size_t size, bool inUse, void* data);

    // Plain new builds a pool directly in memory of the system allocator (such pools never live
    // inside pools) and completes it as an engine object; the registry's placement construction
    // and the stack copy that reads the virtual table have no side effects.
    static void* operator new(size_t size);
    static void* operator new(size_t, void* at) noexcept { return at; }
    static void operator delete(void* p);
    static void operator delete(void*, void*) noexcept {}

    kvMemoryPool();
    kvMemoryPool(const kvMemoryPool&) = delete;
    kvMemoryPool& operator=(const kvMemoryPool&) = delete;

    // A new, inactive pool of kind P made without the class registry (reference count 1).
    template <class P> static P* createDirect() { return new P; }
    // Made from the registry once the engine core is initialised, else directly.
    template <class P> static P* instantiateKind(kvMemoryPool* pool) {
        if (!registryUsable())
            return createDirect<P>();
        P::arkRegister();
        return static_cast<P*>(kvCreateFromMeta(P::_Meta, pool));
    }
    static bool registryUsable();
    bool isSystemAllocated() const { return _systemAllocated; }

    // The last reference deactivates, unregisters and frees the pool. Every holder of a pool
    // drops it through here (or through release, which is the same).
    void unref();
    void release() const { const_cast<kvMemoryPool*>(this)->unref(); }
    void decrementRefCount() const { const_cast<kvMemoryPool*>(this)->unref(); }
    virtual const char* getClassName() const = 0;

    // Object life (engine object operations).
    void __bootstrapDestruct() override {}
    void userDeallocateFields() override;
    void userConstruct() override;
    void userDestruct() override;
    void userResetFields(bool) override;
    kvObject* createCopy(CopyMethod method) const override;

    // Allocation primitives.
    virtual kvMemory* malloc(size_t size) = 0;
    virtual kvMemory* mallocAligned(size_t size, unsigned short alignment) = 0;
    virtual kvMemory* calloc(size_t count, size_t size) = 0;
    virtual kvMemory* callocAligned(size_t count, size_t size, unsigned short alignment) = 0;
    virtual kvMemory* realloc(kvMemory* block, size_t size) = 0;
    virtual kvMemory* reallocAligned(kvMemory* block, size_t size, unsigned short alignment) = 0;
    virtual kvMemory* allocElement();
    virtual char* strdup(const char* text);
    virtual char* strdupAligned(const char* text, unsigned short alignment);
    virtual kvResult gangAlloc(unsigned short count, const size_t* sizes, kvMemory** blocks) = 0;
    virtual kvResult gangAllocAligned(unsigned short count, const size_t* sizes, kvMemory** blocks,
                                      const unsigned short* alignments) = 0;
    virtual kvResult gangFree(unsigned count, kvMemory** blocks) = 0;
    virtual kvMemory* selfContiguousMalloc(size_t size);
    virtual void free(kvMemory* block) = 0;
    void free(void* block) { free(static_cast<kvMemory*>(block)); }

    // Tracked forms: the operation above plus one event record in the pool's event tracker. The
    // tail is the event scope flags, three caller texts, the caller's line and the call depth.
    virtual void kvRecordEvent(kvEventData* event, unsigned scopeFlags, int depth);
    virtual kvMemory* allocElementTracked(unsigned scopeFlags, const char* text1, const char* text2,
                                          const char* text3, int line, int depth);
    virtual kvMemory* mallocTracked(size_t size, unsigned scopeFlags, const char* text1, const char* text2,
                                    const char* text3, int line, int depth);
    virtual kvMemory* mallocAlignedTracked(size_t size, unsigned short alignment, unsigned scopeFlags,
                                           const char* text1, const char* text2, const char* text3, int line,
                                           int depth);
    virtual kvMemory* callocTracked(size_t count, size_t size, unsigned scopeFlags, const char* text1,
                                    const char* text2, const char* text3, int line, int depth);
    virtual kvMemory* callocAlignedTracked(size_t count, size_t size, unsigned short alignment,
                                           unsigned scopeFlags, const char* text1, const char* text2,
                                           const char* text3, int line, int depth);
    virtual kvMemory* reallocTracked(kvMemory* block, size_t size, unsigned scopeFlags, const char* text1,
                                     const char* text2, const char* text3, int line, int depth);
    virtual kvMemory* reallocAlignedTracked(kvMemory* block, size_t size, unsigned short alignment,
                                            unsigned scopeFlags, const char* text1, const char* text2,
                                            const char* text3, int line, int depth);
    virtual char* strdupTracked(const char* text, unsigned scopeFlags, const char* text1, const char* text2,
                                const char* text3, int line, int depth);
    virtual char* strdupAlignedTracked(const char* text, unsigned short alignment, unsigned scopeFlags,
                                       const char* text1, const char* text2, const char* text3, int line,
                                       int depth);
    virtual kvResult gangAllocTracked(unsigned short count, const size_t* sizes, kvMemory** blocks,
                                      unsigned scopeFlags, const char* text1, const char* text2,
                                      const char* text3, int line, int depth);
    virtual kvResult gangAllocAlignedTracked(unsigned short count, const size_t* sizes, kvMemory** blocks,
                                             const unsigned short* alignments, unsigned scopeFlags,
                                             const char* text1, const char* text2, const char* text3,
                                             int line, int depth);
    virtual kvResult gangFreeTracked(unsigned count, kvMemory** blocks, unsigned scopeFlags,
                                     const char* text1, const char* text2, const char* text3, int line,
                                     int depth);
    virtual kvMemory* selfContiguousMallocTracked(size_t size, unsigned scopeFlags, const char* text1,
                                                  const char* text2, const char* text3, int line, int depth);
    virtual void freeTracked(kvMemory* block, unsigned scopeFlags, const char* text1, const char* text2,
                             const char* text3, int line, int depth);
    virtual void freeTracked(void* block, unsigned scopeFlags, const char* text1, const char* text2,
                             const char* text3, int line, int depth);

    // The event tracker of the pool (a counted reference; never one that lives in this pool).
    virtual kvEventTracker* getEventTracker() const { return _eventTracker; }
    virtual void setEventTracker(kvEventTracker* tracker);
    static unsigned getEventTrackerScopeFlags() { return _EventTrackerScopeFlags; }
    static void setEventTrackerScopeFlags(int flags) { _EventTrackerScopeFlags = unsigned(flags); }

    // Statistics snapshots.
    kvResult getLocalMemoryPoolStatisticsInfo(kvMemoryPoolStatisticsInfo* info);
    virtual kvResult getLocalMemoryPoolStatisticsInfoAdd(kvMemoryPoolStatisticsInfo* info);
    static kvResult getGlobalMemoryPoolStatisticsInfo(kvMemoryPoolStatisticsInfo* info);

    // Raw memory and arenas.
    virtual void* getRawMemoryForPool() { return _rawMemory; }
    virtual kvResult setRawMemoryForPool(void* memory, size_t size, bool isKelvaneMemory);
    virtual kvResult createFixedSizeArenaFromSystem(size_t size);
    virtual kvResult createFixedSizeArenaFromPool(size_t size, kvMemoryPool* source);
    virtual kvResult deleteArena();
    void* arenaAllocate(void* address, size_t size);
    kvResult arenaDeallocate(void* address, size_t size);
    virtual bool usesKelvaneRawMemory() const { return _isKelvaneMemory; }
    bool usesKelvaneSystemMemory() const;
    bool ownsRawMemory() const { return _isOwnedMemory; }
    void setOwnsRawMemory(bool owns) { _isOwnedMemory = owns; }
    virtual bool usesRawMemory() const { return true; }

    // Life.
    virtual kvResult activate();
    virtual kvResult deactivate();
    virtual kvResult reset();
    virtual bool trim(bool force);
    bool isActive() const { return _isActive; }

    // Locking (only while kAutoLock is set).
    kvResult setAutoLockAllocationState(bool on);
    void enterAndLock() { lock(); }
    void lock() {
        if (_lock && (_poolOptionFlags & kAutoLock))
            _lock->lock();
    }
    void unlock() {
        if (_lock && (_poolOptionFlags & kAutoLock))
            _lock->unlock();
    }
    // The engine object that stands for the pool's lock (null while it does not lock, or when its
    // lock was made without the class registry or the lock-object hooks).
    kvSemaphore* getAllocationLock() const { return _allocationLock; }
    bool isLocking() const { return _lock && (_poolOptionFlags & kAutoLock); }
    // The lock the pool takes (null while it has none): its own, or the one shared by the pools
    // with kUseGlobalLock.
    kvPlainLock* getPlainLock() const { return _lock; }
    static kvPlainLock& getGlobalPlainLock();
    // The engine's stop: every pool stops locking and the shared lock goes; until the next start
    // pools run without locks.
    static void releaseAllAllocationLocks();
    static void allowAllocationLocks();
    // The shared lock of pools with kUseGlobalLock (made on first need).
    static kvSemaphore* getGlobalLockSemaphore();
    kvMemory* unlockAndReturn(kvMemory* memory) {
        unlock();
        return memory;
    }

    // Configuration.
    kvResult setAlignment(unsigned short alignment) {
        _alignment = alignment;
        return kSuccess;
    }
    unsigned short getAlignment() const { return _alignment; }
    kvResult setElementSize(size_t size) {
        _elementSize = size;
        return kSuccess;
    }
    size_t getElementSize() const { return _elementSize; }
    size_t getFixedSize() const { return _fixedSize; }
    size_t getDynamicSize() const { return _dynamicSize; }
    size_t getPoolSize() const { return _fixedSize ? _fixedSize : _dynamicSize; }
    kvResult setPoolSize(size_t) { return kFailure; }
    size_t getMaxSize() const { return _maxSize; }
    kvResult setMaxSize(size_t size) {
        _maxSize = size;
        return kSuccess;
    }
    size_t getPreSize() const { return _preSize; }
    kvResult setPreSize(size_t size);
    size_t getMinimumIncrement() const { return _minimumIncrement; }
    kvResult setMinimumIncrement(size_t size) {
        _minimumIncrement = size;
        return kSuccess;
    }
    virtual int getArenaCount() const { return 0; }
    virtual int getArenaCountHigh() const { return 0; }
    int getPoolOptionFlags() const { return _poolOptionFlags; }
    virtual kvResult setPoolOptionFlags(int flags);
    int getMessageLevel() const { return _messageLevel; }
    void setMessageLevel(int level) { _messageLevel = level; }
    int getHeapIntegrityCheckLevel() const { return _heapIntegrityCheckLevel; }
    void setHeapIntegrityCheckLevel(int level) { _heapIntegrityCheckLevel = level; }
    bool getUpdateStatistics() const { return _updateStatistics; }
    void setUpdateStatistics(bool on) { _updateStatistics = on; }
    bool getUpdateGlobalStatistics() const { return _updateGlobalStatistics; }
    void setUpdateGlobalStatistics(bool on) { _updateGlobalStatistics = on; }

    // Queries.
    virtual bool implementsGetMemorySize() const { return false; }
    virtual size_t getMemorySize(const kvMemory*) { return 0; }
    virtual size_t getLargestAvailableAllocationSize() { return getTotalFreeSize(); }
    virtual size_t getTotalFreeSize();
    virtual size_t getTotalAllocatedSize() { return _counters.netAllocated; }
    virtual size_t getTotalAllocatedSizeWithOverhead() { return _counters.netAllocatedWithOverhead; }
    size_t getTotalAllocatedSizeHigh() const { return _counters.netAllocatedHigh; }
    size_t getTotalAllocatedSizeHighWithOverhead() const { return _counters.netAllocatedWithOverheadHigh; }
    size_t getAllocationCount() const { return _counters.netAllocationCount; }
    uintptr_t getLowestAddress() const { return _lowMemory; }
    uintptr_t getHighestAddress() const { return _highMemory; }
    uintptr_t getAddressSpan() const { return _highMemory - _lowMemory; }

    // Displays (standard output).
    virtual void displayPoolStatistics(const char* title);
    void displayPoolStatisticsSummary(bool header);
    virtual void displayOutstandingAllocations() {}
    virtual void displayAllBlocks() {}
    // Adds this pool's address ranges to a memory map.
    virtual void loadPoolMemoryMap(kvMemoryMapList* list);
    // Hexadecimal dump of the pool's memory in the layout of kvMemory::dump.
    virtual void dump(unsigned kind, unsigned count, unsigned width, const char* name);
    virtual kvResult checkHeap();
    virtual kvResult walkHeap(WalkCallback, void*) { return kSuccess; }

    // Identity and ownership.
    int getMemoryPoolIndex() const { return _poolIndex; }
    virtual bool setMemoryPoolIndex(int index);
    int getPoolRank() const { return _poolRank; }
    void setPoolRank(int rank);
    const char* getName() const { return _poolName; }
    void setName(const char* name);
    virtual bool contains(const kvMemory* block);
    virtual kvResult setContainingMemoryPool(const kvMemory*, kvMemoryPool*) { return kFailure; }
    virtual bool isReassignable(kvMemoryPool*) { return false; }
    virtual int getMemoryBlockMemoryPoolIndex(const kvMemory*) { return -1; }
    virtual void bootstrapInit();
    virtual void bootstrapReset();
    bool allocationFailure(size_t size, kvAllocationFailureReason reason, int attempt);
    virtual void poolDeleted(kvMemoryPool*) {}

    // Counters.
    void clearLocalStatistics(bool subtractFromGlobal);
    void updateLocalStatistics(size_t size, size_t sizeWithOverhead, bool allocation);
    // Into the calling thread's record of the process-wide counters (kvMemoryPoolCounters.h).
    [[gnu::always_inline]] static void updateGlobalStatistics(size_t size, size_t sizeWithOverhead,
                                                              bool allocation) {
        kvThreadPoolCounters* c = tPoolCounters;
        if (!c) [[unlikely]]
            return kvCountFirstPoolChange(size, sizeWithOverhead, allocation);
        if (allocation)
            c->countAllocation(size, sizeWithOverhead);
        else
            c->countFree(size, sizeWithOverhead);
        if (c->counted()) [[unlikely]]
            kvFoldThreadPoolCounters(c);
    }
    // Block counts only (gang members): allocations counted, then frees.
    static void updateGlobalBlockCounts(size_t allocations, size_t frees);
    void countAllocation(size_t size, size_t sizeWithOverhead) { count(size, sizeWithOverhead, true); }
    void countFree(size_t size, size_t sizeWithOverhead) { count(size, sizeWithOverhead, false); }
    void copyLocalStatisticsFrom(const kvMemoryPool& other);

    // Delayed frees (kDelayFree).
    void addDelayedFreeBlock(void* block, size_t size);
    kvResult checkDelayedFreeBlocks();
    void freeDelayedFreeBlocks();
    size_t getDelayedFreeBlockCount() const;
    kvPointerList* getDelayedFreeBlocks() const { return _delayedFreeList; }
    // Frees the blocks kept so far, then keeps later ones in list (a counted reference).
    void setDelayedFreeBlocks(kvPointerList* list);

    // Failure policy.
    static AllocationFailureCallback getAllocationFailureCallback() { return _allocationFailureCallback; }
    static void setAllocationFailureCallback(AllocationFailureCallback callback) {
        _allocationFailureCallback = callback;
    }

    // The registry of pools by index and by rank, and the address dictionary.
    static void addMemoryPool(kvMemoryPool* pool);
    static void removeMemoryPool(kvMemoryPool* pool);
    static void updatePoolRankList();
    static kvMemoryPool* getMemoryPoolByIndex(int index);
    static int getMemoryPoolIndex(kvMemoryPool* pool) { return pool ? pool->_poolIndex : 0; }
    static kvMemoryPool* getContainingMemoryPool(const kvMemory* block);
    static bool trimAll(bool force);
    static size_t getSystemAllocatedSize();
    static size_t getSystemAllocatedSizeWithOverhead();
    static kvResult checkGlobalStatisticsConsistency();
    static size_t getRegisteredPoolCount();
    static kvMemoryPool* getRankedPool(size_t position);
    static void loadAllPoolMemoryMap(kvMemoryMapList* list);
    static kvMemoryDictionary* getMemoryDictionary();
    static void setMemoryDictionary(kvMemoryDictionary* dictionary);
    static kvResult addMemoryDirectoryEntry(void* address, kvMemoryPool* pool);
    static kvResult findMemoryDirectoryEntry(void* address, kvMemoryPool*& pool);
    static kvResult removeMemoryDirectoryEntry(void* address, kvMemoryPool* pool);
    static void setMemoryDictionarySize(int size) { _memoryDictionarySize = size; }

    // Statistics of the whole process.
    static void displayGlobalPoolStatistics(const char* title);
    static void displayGlobalPoolStatisticsSummary(bool header);
    static void displayAllPoolStatistics(const char* title);
    static void displayAllPoolStatisticsSummary(const char* title);

    // Handle shortcuts of the current pool context.
    static kvMemoryPool* getDefaultMemoryPool();
    static void setDefaultMemoryPool(kvMemoryPool* pool);
    static kvMemoryPool* getCurrentMemoryPool();
    static void setCurrentMemoryPool(kvMemoryPool* pool);
    static kvMemoryPool* getNonTrackedMemoryPool();
    static void setNonTrackedMemoryPool(kvMemoryPool* pool);
    static kvMemoryPool* getSystemMemoryPool();

    // Memory triggers, a debugging aid: the pool kinds call kvMemoryTriggerCheck on each
    // allocation, free and reallocation. The trigger fires when every match bit of
    // _checkTriggerFlags holds (kTriggerPool, kTriggerAddress, kTriggerSize, kTriggerOrdinal,
    // kTriggerEventCount); 0 switches the check off. The check values start at -1.
    enum TriggerType { kTriggerAllocation = 1, kTriggerFree = 2, kTriggerReallocation = 4 };
    enum TriggerMatch {
        kTriggerPool = 1,
        kTriggerAddress = 2,
        kTriggerSize = 4,
        kTriggerOrdinal = 8,
        kTriggerEventCount = 16
    };
    using TriggerHandlerCallback = void (*)(kvMemoryPool* pool, int type, kvMemory* address, int size,
                                            int ordinal, int eventCount, int matchBits);
    static int _checkTriggerFlags;
    static int _checkAllocationType;
    static int _checkPoolIndex;
    static uintptr_t _checkAddress;
    static int _checkSize;
    static int _checkOrdinal;
    static int _checkEventTrackerOrdinal;
    // The running count of memory operations, kept while a trigger is set.
    static std::atomic<int> _memoryOperationOrdinal;
    static TriggerHandlerCallback _triggerHandlerCallback;

    // Process-wide defaults.
    static int _defaultPoolOptionFlags;
    static int _defaultMessageLevel;
    static int _defaultHeapIntegrityCheckLevel;
    static bool _defaultUpdateStatistics;
    static size_t _delayedFreeBlockCapacity;

    // Process-wide counters. Pools on different threads share them, so they change only under
    // globalStatisticsLock() (a leaf lock); read them together through getGlobalCounters().
    using GlobalCounters = kvPoolCounters;
    static GlobalCounters getGlobalCounters();
    static kvPoolLock& globalStatisticsLock();
    static kvPoolCounters _globalCounters;
    static size_t &_globalAllocated, &_globalFreed, &_globalNetAllocated, &_globalNetAllocatedHigh;
    static size_t &_globalAllocatedWithOverhead, &_globalFreedWithOverhead, &_globalNetAllocatedWithOverhead,
        &_globalNetAllocatedWithOverheadHigh;
    static size_t &_globalAllocationCount, &_globalFreeCount, &_globalNetAllocationCount,
        &_globalNetAllocationCountHigh;

protected:
    // Run once, after the object-model teardown, for what the kinds keep in C++ members.
    virtual ~kvMemoryPool();
    // On every allocation and free: inline, so that a constant allocation flag leaves one branch.
    [[gnu::always_inline]] void count(size_t size, size_t sizeWithOverhead, bool allocation) {
        if (!_updateStatistics)
            return;
        _counters.count(size, sizeWithOverhead, allocation);
        if (_updateGlobalStatistics)
            updateGlobalStatistics(size, sizeWithOverhead, allocation);
    }
    // The gang steps every kind shares. gangEach: one block per member from malloc (mallocAligned
    // with alignments); when one fails, the members made so far are freed and the gang is refused.
    // freeEach: every member freed on its own. refuseGang: every entry null, kFailure.
    kvResult gangEach(unsigned short count, const size_t* sizes, kvMemory** blocks,
                      const unsigned short* alignments) {
        for (unsigned i = 0; i < count; ++i) {
            blocks[i] = alignments ? mallocAligned(sizes[i], alignments[i]) : malloc(sizes[i]);
            if (!blocks[i]) {
                freeEach(i, blocks);
                return refuseGang(count, blocks);
            }
        }
        return kSuccess;
    }
    kvResult freeEach(unsigned count, kvMemory** blocks) {
        for (unsigned i = 0; i < count; ++i)
            free(blocks[i]);
        return kSuccess;
    }
    static kvResult refuseGang(unsigned count, kvMemory** blocks) {
        for (unsigned i = 0; i < count; ++i)
            blocks[i] = nullptr;
        return kFailure;
    }
    // Gang members, counted as blocks of no size of their own (the gang's block holds the bytes).
    void countGangMembers(size_t allocations, size_t frees) {
        if (!_updateStatistics)
            return;
        if (allocations)
            _counters.countAllocation(0, 0, allocations);
        if (frees)
            _counters.countFree(0, 0, frees);
        if (_updateGlobalStatistics)
            updateGlobalBlockCounts(allocations, frees);
    }
    void reportInactive();
    void widenAddressRange(uintptr_t low, uintptr_t high);

    // One memory operation of a pool kind, run through the trigger check: a free or reallocation
    // is checked before it runs (it matches the block passed in), an allocation after it (it
    // matches the block handed out). An operation the pool makes inside another on the same thread
    // (a reallocation's own allocation and free, a calloc's malloc) is not checked again, and
    // freeing a null block is no operation. While no trigger is set this costs one load.
    template <class Op> kvMemory* triggerChecked(kvMemory* block, ptrdiff_t size, Op&& op) {
        if (!_checkTriggerFlags || !triggerCheckBegin(block, size)) [[likely]]
            return op();
        kvMemory* result = op();
        triggerCheckEnd(block, result, size);
        return result;
    }
    // The start every pool kind's memory operation shares (size -1: a free). With
    // kAssertOnMemoryOperation among flags, the kind's E110 warning (assertFormat takes the
    // operation's name, the pool's name and its index, in that order; a text may leave the index
    // out) and the failure policy: a refusal ends the operation (false). An operation on a pool
    // that was never activated is reported and goes on.
    bool operationPrologue(int flags, ptrdiff_t size, kvReportOnce& assertMessage, const char* assertFormat,
                           kvReportOnce& inactiveMessage);
    // A request's size as the trigger check sees it (-1 stands for a free).
    static ptrdiff_t triggerSize(size_t size) { return ptrdiff_t(std::min<size_t>(size, PTRDIFF_MAX)); }
    bool triggerCheckBegin(kvMemory* block, ptrdiff_t size);
    void triggerCheckEnd(kvMemory* block, kvMemory* result, ptrdiff_t size);

    char _poolName[64] = {};
    int _poolIndex = -1;
    int _poolRank = kNoRank;
    int _poolRankIndex = -1;
    bool _isActive = false;
    kvSemaphore* _allocationLock = nullptr;
    size_t _elementSize = 0;
    unsigned short _alignment = 8;
    size_t _fixedSize = 0;
    size_t _dynamicSize = 0;
    size_t _maxSize = MAX_SIZE;
    size_t _preSize = 0;
    int _poolPreSized = 0;
    size_t _minimumIncrement = 0;
    void* _rawMemory = nullptr;
    uintptr_t _lowMemory = ~uintptr_t(0);
    uintptr_t _highMemory = 0;
    bool _isKelvaneMemory = false;
    bool _isOwnedMemory = false;
    int _poolOptionFlags = _defaultPoolOptionFlags;
    int _messageLevel = _defaultMessageLevel;
    int _heapIntegrityCheckLevel = _defaultHeapIntegrityCheckLevel;
    kvEventTracker* _eventTracker = nullptr;
    // The pool's own counters, registered field by field under the names _localAllocated ...
    // _localNetAllocationCountHigh.
    kvPoolCounters _counters;
    bool _updateStatistics = _defaultUpdateStatistics;
    bool _updateGlobalStatistics = true;
    kvPointerList* _delayedFreeList = nullptr;
    // The lock the allocation path takes: the pool's own (owned) or the shared one.
    kvPlainLock* _lock = nullptr;
    bool _ownsLock = false;
    bool _systemAllocated = false;
    bool _registered = false;
    // Set by the arena kind: its contains() turns away every block whose arena header names
    // another pool, so the search of all pools reads that header once and asks only the pool it
    // names, which checks the rest of the claim with kvArenaMemoryPool::containsBlockNamingIt. A
    // kind deriving from the arena that claims blocks otherwise must clear it.
    bool _claimsByArenaHeader = false;

    static unsigned _EventTrackerScopeFlags;

    static AllocationFailureCallback _allocationFailureCallback;
    static int _memoryDictionarySize;

    friend class kvMemoryPoolContext;

public:
    // Meta enums of the four enumerations.
    static kvMetaEnum* PoolRankBases_Meta;
    static kvMetaEnum* PoolOptionFlags_Meta;
    static kvMetaEnum* MessageLevel_Meta;
    static kvMetaEnum* HeapIntegrityCheckLevel_Meta;
    static kvMetaEnum* getPoolRankBasesMetaEnum();
    static kvMetaEnum* getPoolOptionFlagsMetaEnum();
    static kvMetaEnum* getMessageLevelMetaEnum();
    static kvMetaEnum* getHeapIntegrityCheckLevelMetaEnum();

    KV_FIELD_HANDLES(_poolName, _poolIndex, _poolRank, _poolRankIndex, _isActive, _allocationLock,
                     _elementSize, _alignment, _fixedSize, _dynamicSize, _maxSize, _preSize, _poolPreSized,
                     _minimumIncrement, _rawMemory, _lowMemory, _highMemory, _isKelvaneMemory, _isOwnedMemory,
                     _poolOptionFlags, _messageLevel, _heapIntegrityCheckLevel, _eventTracker,
                     _localAllocated, _localFreed, _localNetAllocated, _localNetAllocatedHigh,
                     _localAllocatedWithOverhead, _localFreedWithOverhead, _localNetAllocatedWithOverhead,
                     _localNetAllocatedWithOverheadHigh, _localAllocationCount, _localFreeCount,
                     _localNetAllocationCount, _localNetAllocationCountHigh, _updateStatistics,
                     _updateGlobalStatistics, _delayedFreeList)

protected:
    // Every kind's constructor calls this; it acts only for pools built with plain new.
    void completeDirectCreation() {
        if (_systemAllocated && !_registered)
            finishDirectCreation();
    }
    void finishDirectCreation();

private:
    void destroy();
    void attachLockObject(kvSemaphore* semaphore);
    void releaseOwnLock();
    bool ensureDelayedFreeList();
};

// Checks one memory operation of `pool` against the trigger settings (type: a TriggerType).
void kvMemoryTriggerCheck(kvMemoryPool* pool, int type, kvMemory* address, int size);

// The failure policy used when no callback is installed.
bool kvAllocationFailureDefault(kvMemoryPool* pool, size_t size, kvAllocationFailureReason reason,
                                int attempt);

// True while the engine core's object list exists (enumeration names can be printed).
bool kvCoreObjectListExists();

} // namespace Zuz::Core

#include "engine/core/object/kvMemoryPoolContext.h"
