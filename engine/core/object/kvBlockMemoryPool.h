#pragma once

// A raw range managed without writing into it: one 32-bit descriptor per block (size in bits
// 0-30, in use in bit 31), blocks back to back from the range's start. Best fit by a score that
// prefers the smallest block and keeps the leftover in one piece.

#include "engine/core/object/kvMemoryPool.h"

#include "engine/core/object/kvSpecialMetaFields.h"
#include "engine/core/object/kvTDataList.h"

#include <initializer_list>
#include <vector>

namespace Zuz::Core {

// The block descriptors of a block pool, in address order.
class kvMemoryDescriptorList : public kvTDataList<kvMemoryDescriptor> {
    KV_DECLARE_CLASS(kvMemoryDescriptorList)
    KV_FIELD_HANDLES(_data)
};

class kvBlockMemoryPool : public kvMemoryPool {
    KV_DECLARE_CLASS(kvBlockMemoryPool)

public:
    static constexpr uint32_t kInUse = 0x80000000u;

    KV_FIELD_HANDLES(_descriptors)

    kvBlockMemoryPool() { completeDirectCreation(); }
    void userAllocateFields(bool constructed) override;
    void userDeallocateFields() override;
    const char* getClassName() const override { return "kvBlockMemoryPool"; }

    kvResult activate() override;
    kvResult reset() override;
    kvMemory* malloc(size_t size) override { return mallocAligned(size, _alignment); }
    kvMemory* mallocAligned(size_t size, unsigned short alignment) override {
        return reallocAligned(nullptr, size, alignment);
    }
    kvMemory* calloc(size_t count, size_t size) override { return callocAligned(count, size, _alignment); }
    kvMemory* callocAligned(size_t count, size_t size, unsigned short alignment) override;
    kvMemory* realloc(kvMemory* block, size_t size) override {
        return reallocAligned(block, size, _alignment);
    }
    kvMemory* reallocAligned(kvMemory* block, size_t size, unsigned short alignment) override;
    void free(kvMemory* block) override;
    using kvMemoryPool::free;
    kvResult gangAlloc(unsigned short count, const size_t* sizes, kvMemory** blocks) override;
    kvResult gangAllocAligned(unsigned short count, const size_t* sizes, kvMemory** blocks,
                              const unsigned short* alignments) override;
    kvResult gangFree(unsigned count, kvMemory** blocks) override;
    bool implementsGetMemorySize() const override { return true; }
    size_t getMemorySize(const kvMemory* block) override;
    bool contains(const kvMemory* block) override { return getDescriptorIndex(block) >= 0; }
    size_t getTotalFreeSize() override;
    size_t getTotalAllocatedSize() override;
    size_t getTotalAllocatedSizeWithOverhead() override;
    size_t getLargestAvailableAllocationSize() override;

    int getDescriptorIndex(const void* address) const;
    bool sanityCheck() const;
    // The descriptors' words (size, in-use bit 31) in address order.
    std::vector<uint32_t> getDescriptors() const;
    kvMemoryDescriptorList* getDescriptorList() const { return _descriptors; }

protected:
    ~kvBlockMemoryPool() override;

private:
    size_t descCount() const { return _descriptors ? size_t(_descriptors->getCount()) : 0; }
    uint32_t& descAt(size_t i) const { return _descriptors->data()[i]._sizeAndStatus; }
    void setDescriptors(std::initializer_list<uint32_t> values);
    bool roomForSplit();
    void releaseDescriptors();

    void freeBlock(int index, int& outIndex, size_t& outOffset);
    void allocateBlock(int index, size_t size, size_t offset);
    uintptr_t blockStart(int index) const;

    kvMemoryDescriptorList* _descriptors = nullptr;
    bool _descriptorsDirect = false;
};

} // namespace Zuz::Core
