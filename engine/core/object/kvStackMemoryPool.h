#pragma once

// Pools that hand out a raw range from its low end upward. The stack pool keeps a 32-bit length
// word per allocation on a second stack growing down from the top of the range, so blocks can be
// freed (lower blocks are marked and reclaimed once everything above them is gone). The
// fast-stack pool keeps only the top pointer and gives memory back only on reset.

#include "engine/core/object/kvMemoryPool.h"

namespace Zuz::Core {

class kvStackMemoryPool : public kvMemoryPool {
    KV_DECLARE_CLASS(kvStackMemoryPool)
    KV_FIELD_HANDLES(_stackPtr, _nextInt)

public:
    static constexpr uint32_t kMarked = 0x80000000u;

    kvStackMemoryPool() { completeDirectCreation(); }
    const char* getClassName() const override { return "kvStackMemoryPool"; }

    kvResult activate() override;
    kvResult deactivate() override { return kvMemoryPool::deactivate(); }
    kvResult reset() override;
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
    size_t getLargestAvailableAllocationSize() override;
    size_t getTotalAllocatedSize() override;
    size_t getTotalAllocatedSizeWithOverhead() override;

    uintptr_t getStackPointer() const { return _stackPtr; }
    uintptr_t getNextInt() const { return _nextInt; }

private:
    uintptr_t startNextInt() const;
    kvMemory* allocate(size_t size, size_t alignment);
    void freeLocked(kvMemory* block);
    kvResult gangFreeLocked(unsigned count, kvMemory** blocks);
    uint32_t& word(uintptr_t at) const { return *reinterpret_cast<uint32_t*>(at); }
    // The live allocation whose data holds block: its length word's address and its data start.
    bool find(const void* block, uintptr_t& wordAt, uintptr_t& start) const;
    void popMarked();
    kvResult gang(unsigned short count, const size_t* sizes, kvMemory** blocks,
                  const unsigned short* alignments);

    uintptr_t _stackPtr = 0;
    uintptr_t _nextInt = 0;
};

class kvFastStackMemoryPool : public kvMemoryPool {
    KV_DECLARE_CLASS(kvFastStackMemoryPool)
    KV_FIELD_HANDLES(_stackPtr)

public:
    kvFastStackMemoryPool() { completeDirectCreation(); }
    const char* getClassName() const override { return "kvFastStackMemoryPool"; }

    kvResult activate() override;
    kvResult reset() override;
    kvMemory* malloc(size_t size) override { return mallocAligned(size, _alignment); }
    kvMemory* mallocAligned(size_t size, unsigned short alignment) override;
    kvMemory* calloc(size_t count, size_t size) override;
    kvMemory* callocAligned(size_t count, size_t size, unsigned short alignment) override;
    // A block is never moved nor given back one by one: a reallocation of one is refused and its
    // free does nothing (both are still memory operations the triggers see).
    kvMemory* realloc(kvMemory* block, size_t size) override {
        return reallocAligned(block, size, _alignment);
    }
    kvMemory* reallocAligned(kvMemory* block, size_t size, unsigned short alignment) override {
        return triggerChecked(block, triggerSize(size),
                              [&] { return block ? nullptr : mallocAligned(size, alignment); });
    }
    void free(kvMemory* block) override {
        triggerChecked(block, -1, [] { return static_cast<kvMemory*>(nullptr); });
    }
    using kvMemoryPool::free;
    kvResult gangAlloc(unsigned short count, const size_t* sizes, kvMemory** blocks) override;
    kvResult gangAllocAligned(unsigned short count, const size_t* sizes, kvMemory** blocks,
                              const unsigned short* alignments) override;
    kvResult gangFree(unsigned, kvMemory**) override { return kSuccess; }
    size_t getTotalFreeSize() override;
    size_t getLargestAvailableAllocationSize() override { return getTotalFreeSize(); }
    size_t getTotalAllocatedSize() override { return _stackPtr - reinterpret_cast<uintptr_t>(_rawMemory); }
    size_t getTotalAllocatedSizeWithOverhead() override { return getTotalAllocatedSize(); }
    uintptr_t getStackPointer() const { return _stackPtr; }
    // The whole range while active, even an empty one.
    void loadPoolMemoryMap(kvMemoryMapList* list) override;

private:
    uintptr_t _stackPtr = 0;
};

} // namespace Zuz::Core
