#pragma once

// A raw memory range divided into equal elements, one bit of bookkeeping per element.

#include "engine/core/object/kvMemoryPool.h"

namespace Zuz::Core {

class kvFixedSizeMemoryPool : public kvMemoryPool {
    KV_DECLARE_CLASS(kvFixedSizeMemoryPool)
    KV_FIELD_HANDLES(_offset, _numBits, _bitArray, _lastAlloced)

public:
    void userDeallocateFields() override;
    kvFixedSizeMemoryPool() { completeDirectCreation(); }
    const char* getClassName() const override { return "kvFixedSizeMemoryPool"; }

    kvResult activate() override;
    kvResult deactivate() override;
    kvResult reset() override;
    kvMemory* allocElement() override;
    kvMemory* malloc(size_t size) override;
    kvMemory* mallocAligned(size_t size, unsigned short alignment) override;
    kvMemory* calloc(size_t count, size_t size) override;
    kvMemory* callocAligned(size_t count, size_t size, unsigned short alignment) override;
    kvMemory* realloc(kvMemory* block, size_t size) override;
    kvMemory* reallocAligned(kvMemory* block, size_t size, unsigned short alignment) override;
    void free(kvMemory* block) override;
    using kvMemoryPool::free;
    kvResult gangAlloc(unsigned short count, const size_t* sizes, kvMemory** blocks) override;
    kvResult gangAllocAligned(unsigned short count, const size_t* sizes, kvMemory** blocks,
                              const unsigned short* alignments) override;
    kvResult gangFree(unsigned count, kvMemory** blocks) override;
    bool implementsGetMemorySize() const override { return true; }
    size_t getMemorySize(const kvMemory* block) override;
    size_t getTotalFreeSize() override;
    size_t getTotalAllocatedSize() override;
    size_t getTotalAllocatedSizeWithOverhead() override { return getTotalAllocatedSize(); }
    size_t getLargestAvailableAllocationSize() override;

    size_t getOffset() const { return _offset; }
    size_t getNumBits() const { return _numBits; }

protected:
    ~kvFixedSizeMemoryPool() override;

private:
    bool bit(size_t i) const { return (_bitArray[i / 8] >> (i % 8)) & 1u; }
    void setBit(size_t i, bool on) {
        if (on)
            _bitArray[i / 8] |= uint8_t(1u << (i % 8));
        else
            _bitArray[i / 8] &= uint8_t(~(1u << (i % 8)));
    }
    uint8_t* element(size_t i) const {
        return static_cast<uint8_t*>(_rawMemory) + _offset + i * _elementSize;
    }
    long long indexOf(const void* block) const;
    kvMemoryPool* bitArrayPool() const;
    void releaseBitArray();
    size_t padding(const uint8_t* p, size_t alignment) const;
    kvResult gang(unsigned short count, const size_t* sizes, kvMemory** blocks,
                  const unsigned short* alignments);

    size_t _offset = 0;
    size_t _numBits = 0;
    uint8_t* _bitArray = nullptr;
    size_t _lastAlloced = 0;
};

} // namespace Zuz::Core
