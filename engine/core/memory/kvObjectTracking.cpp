// The tracked twins of the engine object's memory operations. They go through the object's own
// operations, so the object model's accounting of blocks stays whole, and record in the tracker
// of the object's pool as that pool's tracked operations would.

#include "engine/core/kvCoreHeap.h"
#include "engine/core/kvEventTracker.h"
#include "engine/core/kvMetaObject.h"
#include "engine/core/kvObject.h"
#include "engine/core/memory/kvMemoryPool.h"
#include "engine/core/memory/kvMemoryPoolContext.h"
#include "engine/core/memory/kvMemoryTracking.h"

#include <cstdint>
#include <cstring>

namespace Zuz::Core {

namespace {

void record(kvMemoryPool* pool, int type, void* block, size_t size, size_t alignment, unsigned scopeFlags,
            const char* text1, const char* text2, const char* text3, int line, int depth) {
    if (!pool || !block)
        return;
    kvEventData event(type, block, size > 0x7FFFFFFFu ? 0x7FFFFFFF : int(size), int(alignment), text1,
                      nullptr, nullptr, text2, text3, unsigned(line), pool->getName());
    pool->kvRecordEvent(&event, scopeFlags, depth + 1);
}

} // namespace

#define KV_TAIL scopeFlags, text1, text2, text3, line

void* kvObject::mallocTracked(size_t size, unsigned scopeFlags, const char* text1, const char* text2,
                              const char* text3, int line, int depth) const {
    void* block = malloc(size);
    kvMemoryPool* pool = getMemoryPool();
    record(pool, kvEventTracker::kMemoryAllocation, block, size, pool ? pool->getAlignment() : 0, KV_TAIL,
           depth + 1);
    return block;
}

void* kvObject::mallocAlignedTracked(size_t size, size_t alignment, unsigned scopeFlags, const char* text1,
                                     const char* text2, const char* text3, int line, int depth) const {
    void* block = mallocAligned(size, alignment);
    record(getMemoryPool(), kvEventTracker::kMemoryAllocation, block, size, alignment, KV_TAIL, depth + 1);
    return block;
}

void* kvObject::callocTracked(size_t count, size_t size, unsigned scopeFlags, const char* text1,
                              const char* text2, const char* text3, int line, int depth) const {
    void* block = calloc(count, size);
    kvMemoryPool* pool = getMemoryPool();
    record(pool, kvEventTracker::kMemoryAllocation, block, count * size, pool ? pool->getAlignment() : 0,
           KV_TAIL, depth + 1);
    return block;
}

void* kvObject::callocAlignedTracked(size_t count, size_t size, size_t alignment, unsigned scopeFlags,
                                     const char* text1, const char* text2, const char* text3, int line,
                                     int depth) const {
    void* block = callocAligned(count, size, alignment);
    record(getMemoryPool(), kvEventTracker::kMemoryAllocation, block, count * size, alignment, KV_TAIL,
           depth + 1);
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
        record(pool, kvEventTracker::kMemoryDeallocation, memory, oldSize, alignment, KV_TAIL, depth + 1);
    record(pool, kvEventTracker::kMemoryAllocation, block, size, alignment, KV_TAIL, depth + 1);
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
        record(pool, kvEventTracker::kMemoryDeallocation, memory, oldSize, alignment, KV_TAIL, depth + 1);
    record(pool, kvEventTracker::kMemoryAllocation, block, size, alignment, KV_TAIL, depth + 1);
    return block;
}

void kvObject::freeTracked(void* memory, unsigned scopeFlags, const char* text1, const char* text2,
                           const char* text3, int line, int depth) const {
    if (!memory)
        return;
    kvMemoryPool* owner = kvCoreHeap::containingPool(memory);
    record(owner ? owner : getMemoryPool(), kvEventTracker::kMemoryDeallocation, memory, 0, 0, KV_TAIL,
           depth + 1);
    free(memory);
}

char* kvObject::strdupTracked(const char* text, unsigned scopeFlags, const char* text1, const char* text2,
                              const char* text3, int line, int depth) const {
    if (!text)
        return nullptr;
    char* copy = strdup(text);
    kvMemoryPool* pool = getMemoryPool();
    record(pool, kvEventTracker::kMemoryAllocation, copy, std::strlen(text) + 1,
           pool ? pool->getAlignment() : 0, KV_TAIL, depth + 2);
    return copy;
}

// The operators record the block start (before the run-time prefix), as the pool sees it.
void* kvObject::operator new(size_t size, size_t prefix, kvMemoryPool* pool, unsigned scopeFlags,
                             const char* text1, const char* text2, const char* text3, int line, int depth) {
    char* p = static_cast<char*>(operator new(size, prefix, pool));
    kvMemoryPool* target = pool ? pool : kvGetMemoryPool(kKVMemoryPoolBootstrap);
    if (p)
        record(target, kvEventTracker::kMemoryAllocation, p - prefix, size + prefix,
               target ? target->getAlignment() : 0, KV_TAIL, depth + 1);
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
    record(owner ? owner : pool, kvEventTracker::kMemoryDeallocation, block, 0, 0, KV_TAIL, depth + 1);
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
    if (pool)
        kvRecordObjectMemoryEvent(pool, true, object->getClassStorage(), size, pool->getAlignment(),
                                  scopeFlags, text1, meta ? meta->getName() : nullptr, text2, text3, line,
                                  depth + 1);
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
