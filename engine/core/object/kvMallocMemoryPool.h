#pragma once

// A pool that takes every block straight from system memory and puts the packed block header in
// front of it; the header names the owning pool, so any block can be told from its header alone.

#include "engine/core/object/kvMemoryPool.h"

namespace Zuz::Core {

class kvMallocMemoryPool : public kvMemoryPool {
    KV_DECLARE_CLASS(kvMallocMemoryPool)

public:
    static constexpr uint32_t kHeadSentinel = 0xAAAAAAAFu;
    static constexpr uint32_t kTailSentinel = 0xBBBBBBBFu;

    kvMallocMemoryPool() { completeDirectCreation(); }
    const char* getClassName() const override { return "kvMallocMemoryPool"; }
    void userResetFields(bool) override;

    kvMemory* malloc(size_t size) override { return memoryOperation(nullptr, ptrdiff_t(size), _alignment); }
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
    void free(kvMemory* block) override;
    using kvMemoryPool::free;
    // Companions of free for aligned blocks, gang members and callers that hold no lock: one
    // block goes back the same way whatever made it.
    void freeAligned(kvMemory* block) { kvMallocMemoryPool::free(block); }
    void freeGang(kvMemory* block) { kvMallocMemoryPool::free(block); }
    void unsafeFree(kvMemory* block) { kvMallocMemoryPool::free(block); }

    kvMemory* memoryOperation(kvMemory* block, ptrdiff_t size, unsigned short alignment);

    bool contains(const kvMemory* block) override;
    bool implementsGetMemorySize() const override { return true; }
    size_t getMemorySize(const kvMemory* block) override;
    int getMemoryBlockMemoryPoolIndex(const kvMemory* block) override;
    kvResult setContainingMemoryPool(const kvMemory* block, kvMemoryPool* pool) override;
    bool isReassignable(kvMemoryPool* pool) override;
    kvResult setRawMemoryForPool(void*, size_t, bool) override;
    bool usesRawMemory() const override { return false; }
    void bootstrapInit() override;

private:
    kvMemory* operate(kvMemory* block, ptrdiff_t size, unsigned short alignment, int flags);
    uint8_t* kvMalloc_malloc(size_t size);
    uint8_t* kvMalloc_memalign(size_t alignment, size_t size);
    uint8_t* kvMalloc_realloc(uint8_t* user, size_t size);
    void kvMalloc_free(uint8_t* user);
    void* systemGet(size_t size);
    void systemPut(void* block, size_t size);
    size_t sentinelFront(size_t alignment) const;
};

} // namespace Zuz::Core
