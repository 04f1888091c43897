// The tracked global allocation functions, the block members and the tracked operator companions.
// Each adds to the call depth the levels it puts between its caller and the pool.

#include "engine/core/object/kvMemory.h"

#include <cstring>

namespace Zuz::Core {

#define KV_TRACKED_TAIL                                                                                      \
    unsigned scopeFlags, const char *text1, const char *text2, const char *text3, int line, int depth
#define KV_TAIL(extra) scopeFlags, text1, text2, text3, line, depth + (extra)

namespace {

kvMemoryPool* current() {
    return kvMemoryPool::getCurrentMemoryPool();
}

char* copyText(kvMemory* block, const char* text, size_t n) {
    if (block)
        std::memcpy(block, text, n);
    return reinterpret_cast<char*>(block);
}

} // namespace

kvMemory* kvMemory::kvMallocTracked(size_t size, KV_TRACKED_TAIL) {
    kvMemoryPool* pool = current();
    return pool ? pool->mallocTracked(size, KV_TAIL(1)) : nullptr;
}
kvMemory* kvMemory::kvMallocFromPoolTracked(size_t size, kvMemoryPool* pool, KV_TRACKED_TAIL) {
    return pool ? pool->mallocTracked(size, KV_TAIL(1)) : nullptr;
}
kvMemory* kvMemory::kvMallocAlignedTracked(size_t size, unsigned short alignment, KV_TRACKED_TAIL) {
    kvMemoryPool* pool = current();
    return pool ? pool->mallocAlignedTracked(size, alignment, KV_TAIL(1)) : nullptr;
}
kvMemory* kvMemory::kvMallocAlignedFromPoolTracked(size_t size, unsigned short alignment, kvMemoryPool* pool,
                                                   KV_TRACKED_TAIL) {
    return pool ? pool->mallocAlignedTracked(size, alignment, KV_TAIL(1)) : nullptr;
}
kvMemory* kvMemory::kvCallocTracked(size_t count, size_t size, KV_TRACKED_TAIL) {
    kvMemoryPool* pool = current();
    return pool ? pool->callocTracked(count, size, KV_TAIL(1)) : nullptr;
}
kvMemory* kvMemory::kvCallocAlignedTracked(size_t count, size_t size, unsigned short alignment,
                                           KV_TRACKED_TAIL) {
    kvMemoryPool* pool = current();
    return pool ? pool->callocAlignedTracked(count, size, alignment, KV_TAIL(1)) : nullptr;
}

// A null block is a plain allocation of the current pool, recorded by nobody.
kvMemory* kvMemory::kvReallocTracked(kvMemory* block, size_t size, KV_TRACKED_TAIL) {
    if (!block) {
        kvMemoryPool* pool = current();
        return pool ? pool->malloc(size) : nullptr;
    }
    kvMemoryPool* pool = kvMemoryPool::getContainingMemoryPool(block);
    return pool ? pool->reallocTracked(block, size, KV_TAIL(1)) : nullptr;
}
kvMemory* kvMemory::kvReallocTracked(void* block, size_t size, KV_TRACKED_TAIL) {
    return kvReallocTracked(static_cast<kvMemory*>(block), size, KV_TAIL(1));
}

kvMemory* kvMemory::kvReallocAlignedTracked(kvMemory* block, size_t size, unsigned short alignment,
                                            KV_TRACKED_TAIL) {
    if (!block) {
        kvMemoryPool* pool = current();
        return pool ? pool->mallocAlignedTracked(size, alignment, KV_TAIL(2)) : nullptr;
    }
    kvMemoryPool* pool = kvMemoryPool::getContainingMemoryPool(block);
    return pool ? pool->reallocAlignedTracked(block, size, alignment, KV_TAIL(1)) : nullptr;
}
kvMemory* kvMemory::kvReallocAlignedTracked(void* block, size_t size, unsigned short alignment,
                                            KV_TRACKED_TAIL) {
    return kvReallocAlignedTracked(static_cast<kvMemory*>(block), size, alignment, KV_TAIL(1));
}

void kvMemory::kvFreeTracked(kvMemory* block, KV_TRACKED_TAIL) {
    if (!block)
        return;
    if (kvMemoryPool* pool = kvMemoryPool::getContainingMemoryPool(block))
        pool->freeTracked(block, KV_TAIL(1));
}
void kvMemory::kvFreeTracked(void* block, KV_TRACKED_TAIL) {
    kvFreeTracked(static_cast<kvMemory*>(block), KV_TAIL(1));
}
void kvMemory::kvFreeToPoolTracked(kvMemory* block, kvMemoryPool* pool, KV_TRACKED_TAIL) {
    if (block && pool)
        pool->freeTracked(block, KV_TAIL(1));
}
void kvMemory::kvFreeToPoolTracked(void* block, kvMemoryPool* pool, KV_TRACKED_TAIL) {
    kvFreeToPoolTracked(static_cast<kvMemory*>(block), pool, KV_TAIL(1));
}

char* kvMemory::kvStrdupTracked(const char* text, KV_TRACKED_TAIL) {
    kvMemoryPool* pool = current();
    if (!text || !pool)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    return copyText(pool->mallocTracked(n, KV_TAIL(2)), text, n);
}
char* kvMemory::kvStrdupFromPoolTracked(const char* text, kvMemoryPool* pool, KV_TRACKED_TAIL) {
    if (!text || !pool)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    return copyText(pool->mallocTracked(n, KV_TAIL(2)), text, n);
}
char* kvMemory::kvStrdupAlignedTracked(const char* text, unsigned short alignment, KV_TRACKED_TAIL) {
    kvMemoryPool* pool = current();
    if (!text || !pool)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    return copyText(pool->mallocAlignedTracked(n, alignment, KV_TAIL(2)), text, n);
}

// Block members -------------------------------------------------------------------------------------

kvMemory* kvMemory::malloc(size_t size) const {
    kvMemoryPool* pool = getMemoryPool();
    return pool ? pool->malloc(size) : nullptr;
}
kvMemory* kvMemory::mallocAligned(size_t size, unsigned short alignment) const {
    kvMemoryPool* pool = getMemoryPool();
    return pool ? pool->mallocAligned(size, alignment) : nullptr;
}
kvMemory* kvMemory::calloc(size_t count, size_t size) const {
    kvMemoryPool* pool = getMemoryPool();
    return pool ? pool->calloc(count, size) : nullptr;
}
kvMemory* kvMemory::callocAligned(size_t count, size_t size, unsigned short alignment) const {
    kvMemoryPool* pool = getMemoryPool();
    return pool ? pool->callocAligned(count, size, alignment) : nullptr;
}
kvMemory* kvMemory::realloc(kvMemory* block, size_t size) const {
    kvMemoryPool* pool = getMemoryPool();
    return pool ? pool->realloc(block, size) : nullptr;
}
kvMemory* kvMemory::reallocAligned(kvMemory* block, size_t size, unsigned short alignment) const {
    kvMemoryPool* pool = getMemoryPool();
    return pool ? pool->reallocAligned(block, size, alignment) : nullptr;
}
void kvMemory::free(kvMemory* block) const {
    kvMemoryPool* pool = getMemoryPool();
    if (pool && block)
        pool->free(block);
}
char* kvMemory::strdup(const char* text) const {
    kvMemoryPool* pool = getMemoryPool();
    if (!pool || !text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    return copyText(pool->malloc(n), text, n);
}
char* kvMemory::strdupAligned(const char* text, unsigned short alignment) const {
    kvMemoryPool* pool = getMemoryPool();
    if (!pool || !text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    return copyText(pool->mallocAligned(n, alignment), text, n);
}

kvMemory* kvMemory::mallocTracked(size_t size, KV_TRACKED_TAIL) const {
    kvMemoryPool* pool = getMemoryPool();
    return pool ? pool->mallocTracked(size, KV_TAIL(1)) : nullptr;
}
kvMemory* kvMemory::mallocAlignedTracked(size_t size, unsigned short alignment, KV_TRACKED_TAIL) const {
    kvMemoryPool* pool = getMemoryPool();
    return pool ? pool->mallocAlignedTracked(size, alignment, KV_TAIL(1)) : nullptr;
}
kvMemory* kvMemory::callocTracked(size_t count, size_t size, KV_TRACKED_TAIL) const {
    kvMemoryPool* pool = getMemoryPool();
    return pool ? pool->callocTracked(count, size, KV_TAIL(1)) : nullptr;
}
kvMemory* kvMemory::callocAlignedTracked(size_t count, size_t size, unsigned short alignment,
                                         KV_TRACKED_TAIL) const {
    kvMemoryPool* pool = getMemoryPool();
    return pool ? pool->callocAlignedTracked(count, size, alignment, KV_TAIL(1)) : nullptr;
}
kvMemory* kvMemory::reallocTracked(kvMemory* block, size_t size, KV_TRACKED_TAIL) const {
    kvMemoryPool* pool = getMemoryPool();
    return pool ? pool->reallocTracked(block, size, KV_TAIL(1)) : nullptr;
}
kvMemory* kvMemory::reallocAlignedTracked(kvMemory* block, size_t size, unsigned short alignment,
                                          KV_TRACKED_TAIL) const {
    kvMemoryPool* pool = getMemoryPool();
    return pool ? pool->reallocAlignedTracked(block, size, alignment, KV_TAIL(1)) : nullptr;
}
void kvMemory::freeTracked(kvMemory* block, KV_TRACKED_TAIL) const {
    kvMemoryPool* pool = getMemoryPool();
    if (pool && block)
        pool->freeTracked(block, KV_TAIL(1));
}
char* kvMemory::strdupTracked(const char* text, KV_TRACKED_TAIL) const {
    kvMemoryPool* pool = getMemoryPool();
    if (!pool || !text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    return copyText(pool->mallocTracked(n, KV_TAIL(2)), text, n);
}
char* kvMemory::strdupAlignedTracked(const char* text, unsigned short alignment, KV_TRACKED_TAIL) const {
    kvMemoryPool* pool = getMemoryPool();
    if (!pool || !text)
        return nullptr;
    const size_t n = std::strlen(text) + 1;
    return copyText(pool->mallocAlignedTracked(n, alignment, KV_TAIL(2)), text, n);
}

// Operators --------------------------------------------------------------------------------------------

kvMemory* kvMemory::_instantiate(size_t size) {
    return static_cast<kvMemory*>(operator new(1, size));
}
kvMemory* kvMemory::_instantiate(size_t size, kvMemoryPool* pool) {
    return static_cast<kvMemory*>(operator new(1, size, pool));
}

void* kvMemory::operator new(size_t, size_t size, KV_TRACKED_TAIL) {
    kvMemoryPool* pool = current();
    return pool ? pool->mallocTracked(size, KV_TAIL(1)) : nullptr;
}
void* kvMemory::operator new(size_t, size_t size, kvMemoryPool* pool, KV_TRACKED_TAIL) {
    return pool ? pool->mallocTracked(size, KV_TAIL(1)) : nullptr;
}

namespace {

void freeContained(void* block, KV_TRACKED_TAIL) {
    if (!block)
        return;
    auto* b = static_cast<kvMemory*>(block);
    if (kvMemoryPool* pool = kvMemoryPool::getContainingMemoryPool(b))
        pool->freeTracked(b, KV_TAIL(1));
}

void freeToPool(void* block, kvMemoryPool* pool, KV_TRACKED_TAIL) {
    if (block && pool)
        pool->freeTracked(static_cast<kvMemory*>(block), KV_TAIL(1));
}

} // namespace

void kvMemory::operator delete(void* block, KV_TRACKED_TAIL) {
    freeContained(block, KV_TAIL(0));
}
void kvMemory::operator delete(void* block, void*, KV_TRACKED_TAIL) {
    freeContained(block, KV_TAIL(0));
}
void kvMemory::operator delete(void* block, size_t, KV_TRACKED_TAIL) {
    freeContained(block, KV_TAIL(0));
}
void kvMemory::operator delete(void* block, size_t, bool, KV_TRACKED_TAIL) {
    freeContained(block, KV_TAIL(0));
}
void kvMemory::operator delete(void* block, kvMemoryPool* pool, KV_TRACKED_TAIL) {
    freeToPool(block, pool, KV_TAIL(0));
}
void kvMemory::operator delete(void* block, size_t, kvMemoryPool* pool, KV_TRACKED_TAIL) {
    freeToPool(block, pool, KV_TAIL(0));
}

#undef KV_TAIL
#undef KV_TRACKED_TAIL

} // namespace Zuz::Core
