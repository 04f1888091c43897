#pragma once

// The engine's general-purpose pool: a binned boundary-tag allocator (fast bins, an unsorted
// bin, 96 bins with a bin map, a top chunk) over arenas taken from system memory or one raw
// block, with the packed block header in front of every chunk.

#include "engine/core/alloc/kvArenaHost.h"
#include "engine/core/object/kvMemoryPool.h"

namespace Zuz::Core {

struct kvArenaCore;

struct kvArenaState;

// The statistics record of the C library's mallinfo call; the arena pool leaves it zero.
struct kvArenaMallinfo {
    int arena, ordblks, smblks, hblks, hblkhd, usmblks, fsmblks, uordblks, fordblks, keepcost;
};

class kvArenaMemoryPool : public kvMemoryPool {
    KV_DECLARE_CLASS(kvArenaMemoryPool)
    KV_FIELD_HANDLES(_arenaState, _smallestChunkSize)

public:
    static constexpr uint32_t kHeadSentinel = 0xAAAAAAAFu;
    static constexpr uint32_t kTailSentinel = 0xBBBBBBBFu;
    static constexpr uint32_t kMaxSentinelOffset = 0x100010u;

    kvArenaMemoryPool() {
        _claimsByArenaHeader = true;
        completeDirectCreation();
    }
    const char* getClassName() const override { return "kvArenaMemoryPool"; }
    void userAllocateFields(bool) override;
    void userDeallocateFields() override;
    void userResetFields(bool) override;

    kvMemory* malloc(size_t size) override;
    kvMemory* mallocAligned(size_t size, unsigned short alignment) override {
        return memoryOperation(nullptr, ptrdiff_t(size), alignment);
    }
    kvMemory* calloc(size_t count, size_t size) override { return callocAligned(count, size, _alignment); }
    kvMemory* callocAligned(size_t count, size_t size, unsigned short alignment) override;
    kvMemory* realloc(kvMemory* block, size_t size) override {
        return memoryOperation(block, ptrdiff_t(size), _alignment);
    }
    kvMemory* reallocAligned(kvMemory* block, size_t size, unsigned short alignment) override {
        return memoryOperation(block, ptrdiff_t(size), alignment);
    }
    kvResult gangAlloc(unsigned short count, const size_t* sizes, kvMemory** blocks) override;
    kvResult gangAllocAligned(unsigned short, const size_t*, kvMemory**, const unsigned short*) override {
        return kFailure;
    }
    kvResult gangFree(unsigned count, kvMemory** blocks) override;
    kvMemory* selfContiguousMalloc(size_t size) override;
    void free(kvMemory* block) override;
    using kvMemoryPool::free;

    kvResult setRawMemoryForPool(void* memory, size_t size, bool isKelvaneMemory) override;
    kvResult createFixedSizeArenaFromSystem(size_t size) override;
    kvResult createFixedSizeArenaFromPool(size_t size, kvMemoryPool* source) override;
    kvResult deleteArena() override;
    bool usesRawMemory() const override { return false; }
    kvResult reset() override;
    bool trim(bool force) override;
    int getArenaCount() const override;
    int getArenaCountHigh() const override;
    kvResult setPoolOptionFlags(int flags) override;

    bool implementsGetMemorySize() const override { return true; }
    size_t getMemorySize(const kvMemory* block) override;
    void displayPoolStatistics(const char* title) override;
    void displayOutstandingAllocations() override;
    void displayAllBlocks() override;
    void loadPoolMemoryMap(kvMemoryMapList* list) override;
    void dump(unsigned kind, unsigned count, unsigned width, const char* name) override;
    kvResult checkHeap() override;
    kvResult walkHeap(WalkCallback callback, void* data) override;
    bool setMemoryPoolIndex(int index) override;
    bool contains(const kvMemory* block) override;
    kvResult setContainingMemoryPool(const kvMemory* block, kvMemoryPool* pool) override;
    bool isReassignable(kvMemoryPool* pool) override;
    int getMemoryBlockMemoryPoolIndex(const kvMemory* block) override;
    void bootstrapInit() override;
    void bootstrapReset() override;

    size_t getTotalArenaSize() const { return getPoolSize(); }
    bool containsAddress(const void* address) const;
    // contains() for a block whose arena header already names this pool (the pool search reads
    // the header once for every arena pool): whether the block lies in this pool's arenas, in an
    // arena of a pool that handed it over, or is one of its system blocks.
    bool containsBlockNamingIt(const kvMemory* block) const;
    kvResult checkHeapInternal();
    kvMemory* memoryOperation(kvMemory* block, ptrdiff_t size, unsigned short alignment);
    size_t getSmallestChunkSize() const { return _smallestChunkSize; }

    // The allocator core; callers hold the pool lock. Addresses are user addresses.
    void* kvArena_malloc(size_t n);
    void kvArena_free(void* user);
    void* kvArena_realloc(void* user, size_t n);
    void* kvArena_memalign(size_t alignment, size_t n);
    int kvArena_mallopt(int parameter, int value);
    size_t kvArena_musable(void* user);
    void* kvArena_calloc(size_t count, size_t size);
    void kvArena_cfree(void* user) { kvArena_free(user); }
    void** kvArena_icalloc(size_t count, size_t size, void** array);
    void** kvArena_icomalloc(size_t count, const size_t* sizes, void** array);
    void** kvArenaIndependentAlloc(size_t count, const size_t* sizes, int flags, void** array);
    void* kvArena_vmalloc(size_t n);
    void* kvArena_pvalloc(size_t n);
    bool kvArena_mtrim(size_t pad);

    // Giving whole arenas back (callers hold the pool lock): one arena of the arena table, the
    // free chunks of an address range taken out of the bins, and a free chunk made the top.
    // Addresses are chunk addresses.
    kvResult trimArenaBlock(int index, uintptr_t start, uintptr_t end, bool force);
    kvResult trimFreeBlockRange(uintptr_t start, uintptr_t end);
    kvResult moveFreeBlockToTop(void* chunk, size_t size);
    kvArenaMallinfo kvArena_mallinfo();
    void kvArena_mstats();

    // Prints the allocator's state: bit 0 the arenas, bit 1 the fast bins, bit 2 the bins, bit 3
    // every block.
    void dumpState(int flags);
    bool consolidate();

protected:
    ~kvArenaMemoryPool() override;

private:
    // What the allocator core's host calls back into.
    static const kvArenaHostCalls kHostCalls;

    bool allocateState();
    void releaseState();
    kvMemory* triggerCheckedOperation(kvMemory* block, ptrdiff_t size, unsigned short alignment);
    kvMemory* generalMemoryOperation(kvMemory* block, ptrdiff_t size, unsigned short alignment);
    // Options that only the general path serves (sentinels, fill patterns, operation asserts).
    static constexpr int kGeneralPathOptions = kSentinels | kFillMemory | kAssertOnMemoryOperation;
    kvArenaCore arenaCore() const;
    bool takesQuickPath(unsigned short alignment) const;
    bool quickPathOpen() const;
    kvMemory* quickMalloc(size_t size);
    void* quickMallocFromBins(size_t size, uint32_t& chunk);
    bool quickFree(kvMemory* block);
    void countBlock(size_t size, size_t overhead, bool allocation);

    kvArenaState* _arenaState = nullptr;
    uint32_t _smallestChunkSize = 16;
    // The allocator core's view of this pool.
    const kvArenaHost _host{._poolName = _poolName,
                            ._poolIndex = _poolIndex,
                            ._alignment = _alignment,
                            ._fixedSize = _fixedSize,
                            ._dynamicSize = _dynamicSize,
                            ._maxSize = _maxSize,
                            ._preSize = _preSize,
                            ._poolPreSized = _poolPreSized,
                            ._minimumIncrement = _minimumIncrement,
                            ._lowMemory = _lowMemory,
                            ._highMemory = _highMemory,
                            ._poolOptionFlags = _poolOptionFlags,
                            ._messageLevel = _messageLevel,
                            ._heapIntegrityCheckLevel = _heapIntegrityCheckLevel,
                            ._smallestChunkSize = _smallestChunkSize,
                            ._counters = {_counters.netAllocated, _counters.netAllocatedWithOverhead},
                            ._arenaState = _arenaState,
                            .pool = this,
                            .calls = kHostCalls};
};

} // namespace Zuz::Core
