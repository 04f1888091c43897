// The tracked forms of the pool operations: the plain operation, then one event record. The
// records are built by the event tracker above through its hooks; without them (no tracker linked or
// the engine core not started yet) the tracked forms are the plain operations.

#include "engine/core/alloc/kvMemoryTrackerHooks.h"
#include "engine/core/object/kvMemoryPool.h"

#include <cstring>

namespace Zuz::Core {

namespace {

constexpr auto kAllocated = kvMemoryTrackerHooks::kAllocation;
constexpr auto kDeallocated = kvMemoryTrackerHooks::kDeallocation;

} // namespace

#define KV_TRACKED_RECORD(kind, block, size, alignment)                                                      \
    do {                                                                                                     \
        if (auto record_ = kvGetMemoryTrackerHooks().recordMemoryEvent)                                      \
            record_(this, (kind), (block), (size), size_t(alignment), scopeFlags, text1, nullptr, text2,     \
                    text3, line, depth + 1);                                                                 \
    } while (0)

unsigned kvMemoryPool::_EventTrackerScopeFlags = ~0u;

void kvMemoryPool::kvRecordEvent(kvEventData* event, unsigned scopeFlags, int depth) {
    if (!_eventTracker || !event)
        return;
    if (auto record = kvGetMemoryTrackerHooks().recordPoolEvent)
        record(this, event, scopeFlags, depth + 1);
}

void kvMemoryPool::setEventTracker(kvEventTracker* tracker) {
    if (tracker == _eventTracker)
        return;
    // Trackers exist only with the tracking side's hooks installed.
    auto asObject = kvGetMemoryTrackerHooks().trackerObject;
    if (!asObject)
        return;
    kvObject* object = tracker ? asObject(tracker) : nullptr;
    // A pool never tracks its own tracker's allocations.
    if (object && object->getMemoryPool() == this)
        return;
    if (object)
        object->ref();
    kvEventTracker* old = _eventTracker;
    _eventTracker = tracker;
    if (old)
        asObject(old)->release();
}

kvMemory* kvMemoryPool::allocElementTracked(unsigned scopeFlags, const char* text1, const char* text2,
                                            const char* text3, int line, int depth) {
    kvMemory* block = allocElement();
    if (block)
        KV_TRACKED_RECORD(kAllocated, block, getMemorySize(block), _alignment);
    return block;
}

kvMemory* kvMemoryPool::mallocTracked(size_t size, unsigned scopeFlags, const char* text1, const char* text2,
                                      const char* text3, int line, int depth) {
    kvMemory* block = malloc(size);
    if (block)
        KV_TRACKED_RECORD(kAllocated, block, size, _alignment);
    return block;
}

kvMemory* kvMemoryPool::mallocAlignedTracked(size_t size, unsigned short alignment, unsigned scopeFlags,
                                             const char* text1, const char* text2, const char* text3,
                                             int line, int depth) {
    kvMemory* block = mallocAligned(size, alignment);
    if (block)
        KV_TRACKED_RECORD(kAllocated, block, size, alignment);
    return block;
}

kvMemory* kvMemoryPool::callocTracked(size_t count, size_t size, unsigned scopeFlags, const char* text1,
                                      const char* text2, const char* text3, int line, int depth) {
    kvMemory* block = calloc(count, size);
    if (block)
        KV_TRACKED_RECORD(kAllocated, block, count * size, _alignment);
    return block;
}

kvMemory* kvMemoryPool::callocAlignedTracked(size_t count, size_t size, unsigned short alignment,
                                             unsigned scopeFlags, const char* text1, const char* text2,
                                             const char* text3, int line, int depth) {
    kvMemory* block = callocAligned(count, size, alignment);
    if (block)
        KV_TRACKED_RECORD(kAllocated, block, count * size, alignment);
    return block;
}

// The free of the old block is recorded only once the reallocation succeeded: a refused one leaves
// the old block allocated.
kvMemory* kvMemoryPool::reallocTracked(kvMemory* block, size_t size, unsigned scopeFlags, const char* text1,
                                       const char* text2, const char* text3, int line, int depth) {
    const size_t oldSize = block ? getMemorySize(block) : 0;
    kvMemory* result = realloc(block, size);
    if (!result)
        return nullptr;
    if (block)
        KV_TRACKED_RECORD(kDeallocated, block, oldSize, _alignment);
    KV_TRACKED_RECORD(kAllocated, result, size, _alignment);
    return result;
}

kvMemory* kvMemoryPool::reallocAlignedTracked(kvMemory* block, size_t size, unsigned short alignment,
                                              unsigned scopeFlags, const char* text1, const char* text2,
                                              const char* text3, int line, int depth) {
    const size_t oldSize = block ? getMemorySize(block) : 0;
    kvMemory* result = reallocAligned(block, size, alignment);
    if (!result)
        return nullptr;
    if (block)
        KV_TRACKED_RECORD(kDeallocated, block, oldSize, alignment);
    KV_TRACKED_RECORD(kAllocated, result, size, alignment);
    return result;
}

char* kvMemoryPool::strdupTracked(const char* text, unsigned scopeFlags, const char* text1, const char* text2,
                                  const char* text3, int line, int depth) {
    char* copy = strdup(text);
    if (copy)
        KV_TRACKED_RECORD(kAllocated, copy, std::strlen(text) + 1, _alignment);
    return copy;
}

char* kvMemoryPool::strdupAlignedTracked(const char* text, unsigned short alignment, unsigned scopeFlags,
                                         const char* text1, const char* text2, const char* text3, int line,
                                         int depth) {
    char* copy = strdupAligned(text, alignment);
    if (copy)
        KV_TRACKED_RECORD(kAllocated, copy, std::strlen(text) + 1, alignment);
    return copy;
}

kvResult kvMemoryPool::gangAllocTracked(unsigned short count, const size_t* sizes, kvMemory** blocks,
                                        unsigned scopeFlags, const char* text1, const char* text2,
                                        const char* text3, int line, int depth) {
    const kvResult result = gangAlloc(count, sizes, blocks);
    if (result == kSuccess && count > 0 && sizes && blocks && blocks[0]) {
        size_t sum = 0;
        for (unsigned i = 0; i < count; ++i)
            sum += sizes[i];
        KV_TRACKED_RECORD(kAllocated, blocks[0], sum, _alignment);
    }
    return result;
}

kvResult kvMemoryPool::gangAllocAlignedTracked(unsigned short count, const size_t* sizes, kvMemory** blocks,
                                               const unsigned short* alignments, unsigned scopeFlags,
                                               const char* text1, const char* text2, const char* text3,
                                               int line, int depth) {
    const kvResult result = gangAllocAligned(count, sizes, blocks, alignments);
    if (result == kSuccess && count > 0 && sizes && blocks && blocks[0]) {
        size_t sum = 0;
        for (unsigned i = 0; i < count; ++i)
            sum += sizes[i];
        KV_TRACKED_RECORD(kAllocated, blocks[0], sum, alignments ? alignments[0] : _alignment);
    }
    return result;
}

kvResult kvMemoryPool::gangFreeTracked(unsigned count, kvMemory** blocks, unsigned scopeFlags,
                                       const char* text1, const char* text2, const char* text3, int line,
                                       int depth) {
    if (!count || !blocks)
        return gangFree(count, blocks);
    // The sizes are read while the blocks still exist.
    size_t sum = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (!blocks[i])
            continue;
        kvMemoryPool* owner = getContainingMemoryPool(blocks[i]);
        sum += (owner ? owner : this)->getMemorySize(blocks[i]);
    }
    kvMemory* first = blocks[0];
    const kvResult result = gangFree(count, blocks);
    if (result == kSuccess && first)
        KV_TRACKED_RECORD(kDeallocated, first, sum, _alignment);
    return result;
}

kvMemory* kvMemoryPool::selfContiguousMallocTracked(size_t size, unsigned scopeFlags, const char* text1,
                                                    const char* text2, const char* text3, int line,
                                                    int depth) {
    kvMemory* block = selfContiguousMalloc(size);
    if (block)
        KV_TRACKED_RECORD(kAllocated, block, size, _alignment);
    return block;
}

void kvMemoryPool::freeTracked(kvMemory* block, unsigned scopeFlags, const char* text1, const char* text2,
                               const char* text3, int line, int depth) {
    if (block)
        KV_TRACKED_RECORD(kDeallocated, block, 0, 0);
    free(block);
}

void kvMemoryPool::freeTracked(void* block, unsigned scopeFlags, const char* text1, const char* text2,
                               const char* text3, int line, int depth) {
    freeTracked(static_cast<kvMemory*>(block), scopeFlags, text1, text2, text3, line, depth + 1);
}

#undef KV_TRACKED_RECORD

} // namespace Zuz::Core
