// The tracked twins of the engine object's memory operations. They go through the object's own
// operations, so the object model's accounting of blocks stays whole, and record in the tracker
// of the object's pool as that pool's tracked operations would (through the tracker's hooks).

#include "engine/core/alloc/kvMemoryTrackerHooks.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvObject.h"

#include <cstdint>
#include <cstring>

namespace Zuz::Core {

namespace {

constexpr auto kAllocated = kvMemoryTrackerHooks::kAllocation;
constexpr auto kDeallocated = kvMemoryTrackerHooks::kDeallocation;

void record(kvMemoryPool* pool, kvMemoryTrackerHooks::EventKind kind, void* block, size_t size,
            size_t alignment, unsigned scopeFlags, const char* text1, const char* text2, const char* text3,
            int line, int depth) {
    if (!pool || !block)
        return;
    if (auto recordEvent = kvGetMemoryTrackerHooks().recordMemoryEvent)
        recordEvent(pool, kind, block, size, alignment, scopeFlags, text1, nullptr, text2, text3, line,
                    depth + 1);
}

} // namespace

#define KV_TAIL scopeFlags, text1, text2, text3, line

void* kvObject::mallocTracked(size_t size, unsigned scopeFlags, const char* text1, const char* text2,
                              const char* text3, int line, int depth) const {
    void* block = malloc(size);
    kvMemoryPool* pool = getMemoryPool();
    record(pool, kAllocated, block, size, pool ? pool->getAlignment() : 0, KV_TAIL, depth + 1);
    return block;
}

void* kvObject::mallocAlignedTracked(size_t size, size_t alignment, unsigned scopeFlags, const char* text1,
                                     const char* text2, const char* text3, int line, int depth) const {
    void* block = mallocAligned(size, alignment);
    record(getMemoryPool(), kAllocated, block, size, alignment, KV_TAIL, depth + 1);
    return block;
}

void* kvObject::callocTracked(size_t count, size_t size, unsigned scopeFlags, const char* text1,
                              const char* text2, const char* text3, int line, int depth) const {
    void* block = calloc(count, size);
    kvMemoryPool* pool = getMemoryPool();
    record(pool, kAllocated, block, count * size, pool ? pool->getAlignment() : 0, KV_TAIL, depth + 1);
    return block;
}

void* kvObject::callocAlignedTracked(size_t count, size_t size, size_t alignment, unsigned scopeFlags,
                                     const char* text1, const char* text2, const char* text3, int line,
                                     int depth) const {
    void* block = callocAligned(count, size, alignment);
    record(getMemoryPool(), kAllocated, block, count * size, alignment, KV_TAIL, depth + 1);
    return block;
}

void* kvObject::reallocTracked(void* memory, size_t size, unsigned scopeFlags, const char* text1,
                               const char* text2, const char* text3, int line, int depth) const {
    const size_t oldSize = memory ? kvCoreHeap::sizeOf(memory) : 0;
    void* block = realloc(memory, size);
    if (!block)
        return nullptr;
    kvMemoryPool* pool = getMemoryPool();
    const size_t alignment = pool ? pool->getAlignment() : 0;
    if (memory)
        record(pool, kDeallocated, memory, oldSize, alignment, KV_TAIL, depth + 1);
    record(pool, kAllocated, block, size, alignment, KV_TAIL, depth + 1);
    return block;
}

void* kvObject::reallocAlignedTracked(void* memory, size_t size, size_t alignment, unsigned scopeFlags,
                                      const char* text1, const char* text2, const char* text3, int line,
                                      int depth) const {
    const size_t oldSize = memory ? kvCoreHeap::sizeOf(memory) : 0;
    void* block = reallocAligned(memory, size, alignment);
    if (!block)
        return nullptr;
    kvMemoryPool* pool = getMemoryPool();
    if (memory)
        record(pool, kDeallocated, memory, oldSize, alignment, KV_TAIL, depth + 1);
    record(pool, kAllocated, block, size, alignment, KV_TAIL, depth + 1);
    return block;
}

void kvObject::freeTracked(void* memory, unsigned scopeFlags, const char* text1, const char* text2,
                           const char* text3, int line, int depth) const {
    if (!memory)
        return;
    kvMemoryPool* owner = kvCoreHeap::containingPool(memory);
    record(owner ? owner : getMemoryPool(), kDeallocated, memory, 0, 0, KV_TAIL, depth + 1);
    free(memory);
}

char* kvObject::strdupTracked(const char* text, unsigned scopeFlags, const char* text1, const char* text2,
                              const char* text3, int line, int depth) const {
    if (!text)
        return nullptr;
    char* copy = strdup(text);
    kvMemoryPool* pool = getMemoryPool();
    record(pool, kAllocated, copy, std::strlen(text) + 1, pool ? pool->getAlignment() : 0, KV_TAIL,
           depth + 2);
    return copy;
}

// The operators record the block start (before the run-time prefix), as the pool sees it.
void* kvObject::operator new(size_t size, size_t prefix, kvMemoryPool* pool, unsigned scopeFlags,
                             const char* text1, const char* text2, const char* text3, int line, int depth) {
    char* p = static_cast<char*>(operator new(size, prefix, pool));
    kvMemoryPool* target = pool ? pool : kvGetMemoryPool(kKVMemoryPoolBootstrap);
    if (p)
        record(target, kAllocated, p - prefix, size + prefix, target ? target->getAlignment() : 0, KV_TAIL,
               depth + 1);
    return p;
}

void* kvObject::operator new(size_t size, size_t prefix, unsigned scopeFlags, const char* text1,
                             const char* text2, const char* text3, int line, int depth) {
    return operator new(size, prefix, static_cast<kvMemoryPool*>(nullptr), KV_TAIL, depth + 1);
}

void kvObject::operator delete(void* p, size_t prefix, kvMemoryPool* pool, unsigned scopeFlags,
                               const char* text1, const char* text2, const char* text3, int line, int depth) {
    if (!p)
        return;
    void* block = static_cast<char*>(p) - prefix;
    kvMemoryPool* owner = kvCoreHeap::containingPool(block);
    record(owner ? owner : pool, kDeallocated, block, 0, 0, KV_TAIL, depth + 1);
    operator delete(p, prefix, pool);
}

void kvObject::operator delete(void* p, size_t prefix, unsigned scopeFlags, const char* text1,
                               const char* text2, const char* text3, int line, int depth) {
    operator delete(p, prefix, static_cast<kvMemoryPool*>(nullptr), KV_TAIL, depth + 1);
}

// Class instances: the event names the block the object lives in and the object's class.
namespace {

kvObject* recordInstance(kvObject* object, unsigned scopeFlags, const char* text1, const char* text2,
                         const char* text3, int line, int depth) {
    if (!object)
        return nullptr;
    kvMetaObject* meta = object->getMeta();
    kvMemoryPool* pool = object->getMemoryPool();
    const int size = meta ? (meta->_sizeofSize > 0 ? meta->_sizeofSize : 0) +
                                (meta->_runTimeSize > 0 ? meta->_runTimeSize : 0)
                          : 0;
    auto recordEvent = kvGetMemoryTrackerHooks().recordMemoryEvent;
    if (pool && recordEvent)
        recordEvent(pool, kvMemoryTrackerHooks::kObjectAllocation, object->getClassStorage(), size_t(size),
                    pool->getAlignment(), scopeFlags, text1, meta ? meta->getName() : nullptr, text2, text3,
                    line, depth + 1);
    return object;
}

} // namespace

kvObject* kvMetaObject::createInstanceTracked(kvMemoryPool* pool, unsigned scopeFlags, const char* text1,
                                              const char* text2, const char* text3, int line, int depth) {
    return recordInstance(createInstance(pool), KV_TAIL, depth + 1);
}

kvObject* kvMetaObject::createInstanceByGlobalIndexTracked(int index, unsigned scopeFlags, const char* text1,
                                                           const char* text2, const char* text3, int line,
                                                           int depth) {
    return recordInstance(createInstanceByGlobalIndex(index), KV_TAIL, depth + 1);
}

kvObject* kvMetaObject::createPersistentInstanceTracked(kvMemoryPool* pool, unsigned scopeFlags,
                                                        const char* text1, const char* text2,
                                                        const char* text3, int line, int depth) {
    return recordInstance(createPersistentInstance(pool), KV_TAIL, depth + 1);
}

#undef KV_TAIL

} // namespace Zuz::Core
