#pragma once

// The global allocation functions: they pick the pool (the current one, a named one, or the one
// that contains the block) and forward to it, adding nothing of their own.

#include "engine/core/memory/kvMemoryPool.h"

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

    // A block as a handle to the pool that contains it.
    kvMemoryPool* getMemoryPool() const { return kvMemoryPool::getContainingMemoryPool(this); }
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
    static void operator delete(void* block, size_t) { kvFree(block); }
    static void operator delete(void* block, size_t, kvMemoryPool* pool) { kvFreeToPool(block, pool); }

    kvMemory() = delete;
};

} // namespace Zuz::Core
