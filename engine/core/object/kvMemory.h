#pragma once

// The global allocation functions: they pick the pool (the current one, a named one, or the one
// that contains the block) and forward to it, adding nothing of their own.

#include "engine/core/object/kvMemoryPool.h"

#include <cstddef>

namespace Zuz::Core {

class kvMemory {
public:
    static kvMemory* kvMalloc(size_t size);
    static kvMemory* kvMallocFromPool(size_t size, kvMemoryPool* pool);
    static kvMemory* kvMallocAligned(size_t size, unsigned short alignment);
    static kvMemory* kvMallocAlignedFromPool(size_t size, unsigned short alignment, kvMemoryPool* pool);
    static kvMemory* kvCalloc(size_t count, size_t size);
    static kvMemory* kvCallocAligned(size_t count, size_t size, unsigned short alignment);
    static kvMemory* kvRealloc(void* block, size_t size);
    static kvMemory* kvReallocAligned(void* block, size_t size, unsigned short alignment);
    static void kvFree(void* block);
    static void kvFreeToPool(void* block, kvMemoryPool* pool);
    static void kvFreeNonTracked(void* block) { kvFree(block); }
    static void kvFreeToPoolNonTracked(void* block, kvMemoryPool* pool) { kvFreeToPool(block, pool); }
    static char* kvStrdup(const char* text);
    static char* kvStrdupFromPool(const char* text, kvMemoryPool* pool);
    static char* kvStrdupAligned(const char* text, unsigned short alignment);

    // Tracked forms: the untracked arguments, then the event scope flags, three caller texts, the
    // caller's line and the call depth.
#define KV_TRACKED_TAIL                                                                                      \
    unsigned scopeFlags, const char *text1, const char *text2, const char *text3, int line, int depth
    static kvMemory* kvMallocTracked(size_t size, KV_TRACKED_TAIL);
    static kvMemory* kvMallocFromPoolTracked(size_t size, kvMemoryPool* pool, KV_TRACKED_TAIL);
    static kvMemory* kvMallocAlignedTracked(size_t size, unsigned short alignment, KV_TRACKED_TAIL);
    static kvMemory* kvMallocAlignedFromPoolTracked(size_t size, unsigned short alignment, kvMemoryPool* pool,
                                                    KV_TRACKED_TAIL);
    static kvMemory* kvCallocTracked(size_t count, size_t size, KV_TRACKED_TAIL);
    static kvMemory* kvCallocAlignedTracked(size_t count, size_t size, unsigned short alignment,
                                            KV_TRACKED_TAIL);
    static kvMemory* kvReallocTracked(kvMemory* block, size_t size, KV_TRACKED_TAIL);
    static kvMemory* kvReallocTracked(void* block, size_t size, KV_TRACKED_TAIL);
    static kvMemory* kvReallocAlignedTracked(kvMemory* block, size_t size, unsigned short alignment,
                                             KV_TRACKED_TAIL);
    static kvMemory* kvReallocAlignedTracked(void* block, size_t size, unsigned short alignment,
                                             KV_TRACKED_TAIL);
    static void kvFreeTracked(kvMemory* block, KV_TRACKED_TAIL);
    static void kvFreeTracked(void* block, KV_TRACKED_TAIL);
    static void kvFreeToPoolTracked(kvMemory* block, kvMemoryPool* pool, KV_TRACKED_TAIL);
    static void kvFreeToPoolTracked(void* block, kvMemoryPool* pool, KV_TRACKED_TAIL);
    static char* kvStrdupTracked(const char* text, KV_TRACKED_TAIL);
    static char* kvStrdupFromPoolTracked(const char* text, kvMemoryPool* pool, KV_TRACKED_TAIL);
    static char* kvStrdupAlignedTracked(const char* text, unsigned short alignment, KV_TRACKED_TAIL);

    // Operations on the pool that contains this block.
    kvMemory* malloc(size_t size) const;
    kvMemory* mallocAligned(size_t size, unsigned short alignment) const;
    kvMemory* calloc(size_t count, size_t size) const;
    kvMemory* callocAligned(size_t count, size_t size, unsigned short alignment) const;
    kvMemory* realloc(kvMemory* block, size_t size) const;
    kvMemory* reallocAligned(kvMemory* block, size_t size, unsigned short alignment) const;
    void free(kvMemory* block) const;
    char* strdup(const char* text) const;
    char* strdupAligned(const char* text, unsigned short alignment) const;
    kvMemory* mallocTracked(size_t size, KV_TRACKED_TAIL) const;
    kvMemory* mallocAlignedTracked(size_t size, unsigned short alignment, KV_TRACKED_TAIL) const;
    kvMemory* callocTracked(size_t count, size_t size, KV_TRACKED_TAIL) const;
    kvMemory* callocAlignedTracked(size_t count, size_t size, unsigned short alignment,
                                   KV_TRACKED_TAIL) const;
    kvMemory* reallocTracked(kvMemory* block, size_t size, KV_TRACKED_TAIL) const;
    kvMemory* reallocAlignedTracked(kvMemory* block, size_t size, unsigned short alignment,
                                    KV_TRACKED_TAIL) const;
    void freeTracked(kvMemory* block, KV_TRACKED_TAIL) const;
    char* strdupTracked(const char* text, KV_TRACKED_TAIL) const;
    char* strdupAlignedTracked(const char* text, unsigned short alignment, KV_TRACKED_TAIL) const;

    // A raw block made through the operators below.
    static kvMemory* _instantiate(size_t size);
    static kvMemory* _instantiate(size_t size, kvMemoryPool* pool);

    // A block as a handle to the pool that contains it.
    kvMemoryPool* getMemoryPool() const {
        return kvMemoryPool::getContainingMemoryPool(this);
    }
    size_t getSize() const;
    void release();
    void release(kvMemoryPool* pool);
    kvMemory* createCopy() const;
    kvMemory* createCopy(kvMemoryPool* pool) const;

    // Hexadecimal dump of [address, address + length) in elements of kind bytes.
    static void dump(unsigned kind, unsigned count, unsigned width, const void* address,
                     unsigned long long length, const char* fileName);

    static void* operator new(size_t, size_t size);
    static void* operator new(size_t, size_t size, kvMemoryPool* pool);
    static void operator delete(void* block);
    static void operator delete(void* block, size_t) {
        kvFree(block);
    }
    static void operator delete(void* block, size_t, kvMemoryPool* pool) {
        kvFreeToPool(block, pool);
    }
    static void operator delete(void* block, void*) {
        kvFree(block);
    }
    static void operator delete(void* block, size_t, bool) {
        kvFree(block);
    }
    static void operator delete(void* block, kvMemoryPool* pool) {
        kvFreeToPool(block, pool);
    }

    // Tracked companions: the current or given pool's tracked allocation, the containing or given
    // pool's tracked free.
    static void* operator new(size_t, size_t size, KV_TRACKED_TAIL);
    static void* operator new(size_t, size_t size, kvMemoryPool* pool, KV_TRACKED_TAIL);
    static void operator delete(void* block, KV_TRACKED_TAIL);
    static void operator delete(void* block, void*, KV_TRACKED_TAIL);
    static void operator delete(void* block, size_t, KV_TRACKED_TAIL);
    static void operator delete(void* block, size_t, bool, KV_TRACKED_TAIL);
    static void operator delete(void* block, kvMemoryPool* pool, KV_TRACKED_TAIL);
    static void operator delete(void* block, size_t, kvMemoryPool* pool, KV_TRACKED_TAIL);
#undef KV_TRACKED_TAIL

    kvMemory() = delete;
};

} // namespace Zuz::Core
