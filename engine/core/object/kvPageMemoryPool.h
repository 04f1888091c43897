#pragma once

// Whole pages straight from system memory's page allocator, no header in the block: a two-bit
// page table (start of a block, end of a block) indexed by offset into system memory's range.

#include "engine/core/object/kvMemoryPool.h"

namespace Zuz::Core {

class kvPageMemoryPool : public kvMemoryPool {
    KV_DECLARE_CLASS(kvPageMemoryPool)

public:
    static constexpr size_t kPage = 4096;
    static constexpr int kRegions = 32;
    static constexpr size_t kWordsPerRegion = 2048;

    // The kind's own default option flags (kZeroMemory and kAutoLock).
    static int _defaultPoolOptionFlags;

    kvPageMemoryPool() {
        _poolOptionFlags = _defaultPoolOptionFlags;
        completeDirectCreation();
    }
    const char* getClassName() const override { return "kvPageMemoryPool"; }
    void userResetFields(bool allocate) override;

    kvMemory* malloc(size_t size) override { return memoryOperation(nullptr, ptrdiff_t(size), 0); }
    kvMemory* mallocAligned(size_t size, unsigned short alignment) override {
        return memoryOperation(nullptr, ptrdiff_t(size), alignment);
    }
    kvMemory* calloc(size_t count, size_t size) override { return callocAligned(count, size, 0); }
    kvMemory* callocAligned(size_t count, size_t size, unsigned short alignment) override;
    kvMemory* realloc(kvMemory* block, size_t size) override {
        return memoryOperation(block, ptrdiff_t(size), 0);
    }
    kvMemory* reallocAligned(kvMemory* block, size_t size, unsigned short alignment) override {
        return memoryOperation(block, ptrdiff_t(size), alignment);
    }
    void free(kvMemory* block) override;
    using kvMemoryPool::free;
    kvMemory* allocElement() override { return nullptr; }
    kvResult gangAlloc(unsigned short, const size_t*, kvMemory**) override { return kFailure; }
    kvResult gangAllocAligned(unsigned short, const size_t*, kvMemory**, const unsigned short*) override {
        return kFailure;
    }
    kvResult gangFree(unsigned, kvMemory**) override { return kSuccess; }
    kvResult setRawMemoryForPool(void*, size_t, bool) override { return kFailure; }
    bool usesRawMemory() const override { return true; }
    kvResult reset() override;
    bool contains(const kvMemory* block) override { return getPageState(block); }
    bool implementsGetMemorySize() const override { return true; }
    size_t getMemorySize(const kvMemory* block) override { return getBlockSize(block); }
    size_t getLargestAvailableAllocationSize() override {
        return _maxSize > _counters.netAllocatedWithOverhead ? _maxSize - _counters.netAllocatedWithOverhead
                                                             : 0;
    }
    void displayOutstandingAllocations() override;
    // The pool's blocks are system memory's pages, listed there; there is no raw block to dump.
    void dump(unsigned, unsigned, unsigned, const char*) override {}

    kvMemory* memoryOperation(kvMemory* block, ptrdiff_t size, unsigned short alignment);
    bool getPageState(const void* block) const;
    void setPageState(const void* block, size_t size, bool state);
    size_t getBlockSize(const void* block) const;
    size_t getPageCount() const { return _counters.netAllocatedWithOverhead / kPage; }
    size_t getPageCountHigh() const { return _counters.netAllocatedWithOverheadHigh / kPage; }
    size_t getTotalPageSize() const { return _counters.netAllocatedWithOverhead; }

protected:
    ~kvPageMemoryPool() override;

private:
    bool locate(const void* address, size_t& page) const;
    uint32_t* region(size_t r, bool create);
    void freeRegions();
    uint8_t* pageMalloc(size_t size);
    uint8_t* pageMemalign(size_t alignment, size_t size);
    void pageFree(void* block, size_t size);
    uint8_t* pageRealloc(void* block, size_t newSize, size_t oldSize);

    uint32_t* _regions[kRegions] = {};
};

} // namespace Zuz::Core
