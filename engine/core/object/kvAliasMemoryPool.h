#pragma once

// A pool with a name and an index of its own that owns no memory: it forwards every request to a
// target pool (fixed, or the pool a handle names in the current context) and keeps the blocks it
// hands out recorded as its own. Following a handle, it keeps one sibling alias per target met.

#include "engine/core/object/kvMemoryPool.h"

namespace Zuz::Core {

class kvAliasMemoryPool : public kvMemoryPool {
    KV_DECLARE_CLASS(kvAliasMemoryPool)
    KV_FIELD_HANDLES(_aliasedMemoryPool, _aliasedMemoryPoolHandle, _isReassignable, _masterLink, _siblingLink)

public:
    kvAliasMemoryPool() { completeDirectCreation(); }
    const char* getClassName() const override { return "kvAliasMemoryPool"; }
    void userResetFields(bool) override;

    kvMemoryPool* getAliasedMemoryPool();
    void setAliasedMemoryPool(kvMemoryPool* pool);
    int getAliasedMemoryPoolHandle() const { return _aliasedMemoryPoolHandle; }
    void setAliasedMemoryPoolHandle(int handle);
    kvAliasMemoryPool* getCurrentSibling();
    kvAliasMemoryPool* createSiblingFromPool(kvMemoryPool* pool);
    void computeRank();
    void synchronizeSiblingStatistics();
    void cleanUpSiblings();
    int getSiblingCount() const;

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
    void free(kvMemory* block) override { memoryOperation(block, -1, _alignment); }
    using kvMemoryPool::free;
    kvResult gangAlloc(unsigned short count, const size_t* sizes, kvMemory** blocks) override;
    kvResult gangAllocAligned(unsigned short count, const size_t* sizes, kvMemory** blocks,
                              const unsigned short* alignments) override;
    kvResult gangFree(unsigned count, kvMemory** blocks) override;
    kvMemory* selfContiguousMalloc(size_t size) override;
    kvMemory* memoryOperation(kvMemory* block, ptrdiff_t size, unsigned short alignment);
    // The same through the target's tracked operations, the tracked tail passed on unchanged.
    kvMemory* memoryOperationTracked(kvMemory* block, ptrdiff_t size, unsigned short alignment,
                                     unsigned scopeFlags, const char* text1, const char* text2,
                                     const char* text3, int line, int depth);

    // Tracked forms: the target records in its tracker; the alias records in its own as well
    // unless that is the tracker the target (or a pool below it) already recorded in.
    kvMemory* allocElementTracked(unsigned scopeFlags, const char* text1, const char* text2,
                                  const char* text3, int line, int depth) override;
    kvMemory* mallocTracked(size_t size, unsigned scopeFlags, const char* text1, const char* text2,
                            const char* text3, int line, int depth) override;
    kvMemory* mallocAlignedTracked(size_t size, unsigned short alignment, unsigned scopeFlags,
                                   const char* text1, const char* text2, const char* text3, int line,
                                   int depth) override;
    kvMemory* callocTracked(size_t count, size_t size, unsigned scopeFlags, const char* text1,
                            const char* text2, const char* text3, int line, int depth) override;
    kvMemory* callocAlignedTracked(size_t count, size_t size, unsigned short alignment, unsigned scopeFlags,
                                   const char* text1, const char* text2, const char* text3, int line,
                                   int depth) override;
    kvMemory* reallocTracked(kvMemory* block, size_t size, unsigned scopeFlags, const char* text1,
                             const char* text2, const char* text3, int line, int depth) override;
    kvMemory* reallocAlignedTracked(kvMemory* block, size_t size, unsigned short alignment,
                                    unsigned scopeFlags, const char* text1, const char* text2,
                                    const char* text3, int line, int depth) override;
    char* strdupTracked(const char* text, unsigned scopeFlags, const char* text1, const char* text2,
                        const char* text3, int line, int depth) override;
    char* strdupAlignedTracked(const char* text, unsigned short alignment, unsigned scopeFlags,
                               const char* text1, const char* text2, const char* text3, int line,
                               int depth) override;
    kvResult gangAllocTracked(unsigned short count, const size_t* sizes, kvMemory** blocks,
                              unsigned scopeFlags, const char* text1, const char* text2, const char* text3,
                              int line, int depth) override;
    kvResult gangAllocAlignedTracked(unsigned short count, const size_t* sizes, kvMemory** blocks,
                                     const unsigned short* alignments, unsigned scopeFlags, const char* text1,
                                     const char* text2, const char* text3, int line, int depth) override;
    kvResult gangFreeTracked(unsigned count, kvMemory** blocks, unsigned scopeFlags, const char* text1,
                             const char* text2, const char* text3, int line, int depth) override;
    kvMemory* selfContiguousMallocTracked(size_t size, unsigned scopeFlags, const char* text1,
                                          const char* text2, const char* text3, int line, int depth) override;
    void freeTracked(kvMemory* block, unsigned scopeFlags, const char* text1, const char* text2,
                     const char* text3, int line, int depth) override;
    using kvMemoryPool::freeTracked;

    bool contains(const kvMemory* block) override;
    int getMemoryBlockMemoryPoolIndex(const kvMemory* block) override;
    bool implementsGetMemorySize() const override { return true; }
    size_t getMemorySize(const kvMemory* block) override;
    kvResult setContainingMemoryPool(const kvMemory* block, kvMemoryPool* pool) override;
    bool isReassignable(kvMemoryPool* pool) override;
    void* getRawMemoryForPool() override { return nullptr; }
    kvResult setRawMemoryForPool(void*, size_t, bool) override;
    bool usesKelvaneRawMemory() const override { return false; }
    bool usesRawMemory() const override { return false; }
    void displayPoolStatistics(const char* title) override;
    void bootstrapInit() override;
    void poolDeleted(kvMemoryPool* pool) override;

protected:
    ~kvAliasMemoryPool() override;

private:
    // The tail of a tracked call: scope flags, the caller's three texts and line, the call depth.
    struct Tail {
        unsigned scopeFlags;
        const char* text1;
        const char* text2;
        const char* text3;
        int line;
        int depth;
    };
    kvMemory* operate(kvMemory* block, ptrdiff_t size, unsigned short alignment, const Tail* tail);
    kvResult gang(unsigned short count, const size_t* sizes, kvMemory** blocks,
                  const unsigned short* alignments, const Tail* tail);
    kvResult freeGang(unsigned count, kvMemory** blocks, const Tail* tail);
    kvMemory* contiguous(size_t size, const Tail* tail);
    // The pool a call on block (null: an allocation) is served by.
    kvMemoryPool* servingPool(const kvMemory* block);
    // Whether this alias records the event itself (see the tracked forms).
    bool recordsOwnEvent(kvMemoryPool* served) const;
    void record(int type, const void* block, size_t size, unsigned short alignment, const Tail& tail);
    void adopt(kvAliasMemoryPool* owner, kvMemory* block);
    void giveBack(kvAliasMemoryPool* owner, kvMemory* block);
    kvAliasMemoryPool* ownerOf(kvMemory* block);
    void setTarget(kvMemoryPool* pool);

    kvMemoryPool* _aliasedMemoryPool = nullptr;
    int _aliasedMemoryPoolHandle = -1;
    bool _isReassignable = false;
    kvAliasMemoryPool* _masterLink = nullptr;
    kvAliasMemoryPool* _siblingLink = nullptr;
};

} // namespace Zuz::Core
