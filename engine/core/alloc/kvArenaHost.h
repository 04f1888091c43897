#pragma once

// What the arena allocator core reads and asks of the pool it serves. The core knows no engine
// type: the arena pool (an engine object, a layer above) owns one host, binds it to its own
// parameters and counters, and fills the table of calls with what must reach back into it.
//
// The parameters are bound, not copied: the pool's setters, its registered fields and its arena
// calls change them between and during the core's operations, and the core reads them where the
// pool keeps them. The calls are taken on cold paths only (failures, reports, checks, growth).

#include "engine/core/base/kvMemoryTypes.h"

#include <cstddef>
#include <cstdint>

namespace Zuz::Core {

struct kvArenaState;

// What the core asks of the pool; every call gets the pool as the host's pool.
struct kvArenaHostCalls {
    // The pool's lock around the failure policy (which may call out of the pool).
    void (*lock)(void* pool);
    void (*unlock)(void* pool);
    // The failure policy: true when the operation should try again.
    bool (*allocationFailure)(void* pool, size_t size, kvAllocationFailureReason reason, int attempt);
    // The pool's statistics printout.
    void (*displayPoolStatistics)(void* pool, const char* title);
    // The whole-heap check, with the pool's delayed frees.
    kvResult (*checkHeapInternal)(void* pool);
    // The pool's raw block (null when it has none).
    void* (*getRawMemoryForPool)(void* pool);
    // Pages of system memory for an arena (kvSystemMemory::kFail when there are none), and their
    // return; both keep the pool's dynamic size and address range.
    void* (*arenaAllocate)(void* pool, void* address, size_t size);
    kvResult (*arenaDeallocate)(void* pool, void* address, size_t size);
    const char* (*getClassName)(const void* pool);
    size_t (*getPoolSize)(const void* pool);
};

struct kvArenaHost {
    // The heap-check levels, option bits and walk callback of the pools, with the pools' values.
    enum HeapIntegrityCheckLevel : int {
        kNoChecking = 0,
        kLightChecking = 1,
        kModerateChecking = 2,
        kHeavyChecking = 3,
    };
    enum PoolOptionFlags : int {
        kContiguous = 32,
        kAssertOnMaxSizeReached = 64,
        kAssertOnPreSizeReached = 128,
        kAssertOnSystemMemoryExhausted = 256,
    };
    using WalkCallback = kvResult (*)(void* block, size_t size, bool inUse, void* data);

    // The pool's parameters, under the pool's names.
    const char* const _poolName;
    const int& _poolIndex;
    const unsigned short& _alignment;
    const size_t& _fixedSize;
    const size_t& _dynamicSize;
    const size_t& _maxSize;
    const size_t& _preSize;
    // 0 not presized, 1 growing to the presize, 2 past it (reported); the core moves it.
    int& _poolPreSized;
    const size_t& _minimumIncrement;
    const uintptr_t& _lowMemory;
    const uintptr_t& _highMemory;
    const int& _poolOptionFlags;
    const int& _messageLevel;
    const int& _heapIntegrityCheckLevel;
    const uint32_t& _smallestChunkSize;
    // The counters the core's growth and reports read.
    struct Counters {
        const size_t& netAllocated;
        const size_t& netAllocatedWithOverhead;
    } _counters;
    // The allocator state (made and released by the pool).
    kvArenaState* const& _arenaState;

    void* const pool;
    const kvArenaHostCalls& calls;

    void lock() const { calls.lock(pool); }
    void unlock() const { calls.unlock(pool); }
    bool allocationFailure(size_t size, kvAllocationFailureReason reason, int attempt) const {
        return calls.allocationFailure(pool, size, reason, attempt);
    }
    void displayPoolStatistics(const char* title) const { calls.displayPoolStatistics(pool, title); }
    kvResult checkHeapInternal() const { return calls.checkHeapInternal(pool); }
    void* getRawMemoryForPool() const { return calls.getRawMemoryForPool(pool); }
    void* arenaAllocate(void* address, size_t size) const { return calls.arenaAllocate(pool, address, size); }
    kvResult arenaDeallocate(void* address, size_t size) const {
        return calls.arenaDeallocate(pool, address, size);
    }
    const char* getClassName() const { return calls.getClassName(pool); }
    size_t getPoolSize() const { return calls.getPoolSize(pool); }
};

} // namespace Zuz::Core
