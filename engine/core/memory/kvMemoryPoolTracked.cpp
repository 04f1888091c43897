// The tracked forms of the pool operations: the plain operation, then one event record.

#include "engine/core/kvEventTracker.h"
#include "engine/core/memory/kvMemoryPool.h"

#include <cstring>

namespace Zuz::Core {

namespace {

int eventSize(size_t size) {
    return size > 0x7FFFFFFFu ? 0x7FFFFFFF : int(size);
}

} // namespace

#define KV_TRACKED_RECORD(type, block, size, alignment)                                                      \
    do {                                                                                                     \
        kvEventData event_((type), (block), eventSize(size), int(alignment), text1, nullptr, nullptr, text2, \
                           text3, unsigned(line), getName());                                                \
        kvRecordEvent(&event_, scopeFlags, depth + 1);                                                       \
    } while (0)

kvMemory* kvMemoryPool::allocElementTracked(unsigned scopeFlags, const char* text1, const char* text2,
                                            const char* text3, int line, int depth) {
    kvMemory* block = allocElement();
    if (block)
        KV_TRACKED_RECORD(kvEventTracker::kMemoryAllocation, block, getMemorySize(block), _alignment);
    return block;
}

kvMemory* kvMemoryPool::mallocTracked(size_t size, unsigned scopeFlags, const char* text1, const char* text2,
                                      const char* text3, int line, int depth) {
    kvMemory* block = malloc(size);
    if (block)
        KV_TRACKED_RECORD(kvEventTracker::kMemoryAllocation, block, size, _alignment);
    return block;
}

kvMemory* kvMemoryPool::mallocAlignedTracked(size_t size, unsigned short alignment, unsigned scopeFlags,
                                             const char* text1, const char* text2, const char* text3,
                                             int line, int depth) {
    kvMemory* block = mallocAligned(size, alignment);
    if (block)
        KV_TRACKED_RECORD(kvEventTracker::kMemoryAllocation, block, size, alignment);
    return block;
}

kvMemory* kvMemoryPool::callocTracked(size_t count, size_t size, unsigned scopeFlags, const char* text1,
                                      const char* text2, const char* text3, int line, int depth) {
    kvMemory* block = calloc(count, size);
    if (block)
        KV_TRACKED_RECORD(kvEventTracker::kMemoryAllocation, block, count * size, _alignment);
    return block;
}

kvMemory* kvMemoryPool::callocAlignedTracked(size_t count, size_t size, unsigned short alignment,
                                             unsigned scopeFlags, const char* text1, const char* text2,
                                             const char* text3, int line, int depth) {
    kvMemory* block = callocAligned(count, size, alignment);
    if (block)
        KV_TRACKED_RECORD(kvEventTracker::kMemoryAllocation, block, count * size, alignment);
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
        KV_TRACKED_RECORD(kvEventTracker::kMemoryDeallocation, block, oldSize, _alignment);
    KV_TRACKED_RECORD(kvEventTracker::kMemoryAllocation, result, size, _alignment);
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
        KV_TRACKED_RECORD(kvEventTracker::kMemoryDeallocation, block, oldSize, alignment);
    KV_TRACKED_RECORD(kvEventTracker::kMemoryAllocation, result, size, alignment);
    return result;
}

char* kvMemoryPool::strdupTracked(const char* text, unsigned scopeFlags, const char* text1, const char* text2,
                                  const char* text3, int line, int depth) {
    char* copy = strdup(text);
    if (copy)
        KV_TRACKED_RECORD(kvEventTracker::kMemoryAllocation, copy, std::strlen(text) + 1, _alignment);
    return copy;
}

char* kvMemoryPool::strdupAlignedTracked(const char* text, unsigned short alignment, unsigned scopeFlags,
                                         const char* text1, const char* text2, const char* text3, int line,
                                         int depth) {
    char* copy = strdupAligned(text, alignment);
    if (copy)
        KV_TRACKED_RECORD(kvEventTracker::kMemoryAllocation, copy, std::strlen(text) + 1, alignment);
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
        KV_TRACKED_RECORD(kvEventTracker::kMemoryAllocation, blocks[0], sum, _alignment);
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
        KV_TRACKED_RECORD(kvEventTracker::kMemoryAllocation, blocks[0], sum,
                          alignments ? alignments[0] : _alignment);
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
        KV_TRACKED_RECORD(kvEventTracker::kMemoryDeallocation, first, sum, _alignment);
    return result;
}

kvMemory* kvMemoryPool::selfContiguousMallocTracked(size_t size, unsigned scopeFlags, const char* text1,
                                                    const char* text2, const char* text3, int line,
                                                    int depth) {
    kvMemory* block = selfContiguousMalloc(size);
    if (block)
        KV_TRACKED_RECORD(kvEventTracker::kMemoryAllocation, block, size, _alignment);
    return block;
}

void kvMemoryPool::freeTracked(kvMemory* block, unsigned scopeFlags, const char* text1, const char* text2,
                               const char* text3, int line, int depth) {
    if (block)
        KV_TRACKED_RECORD(kvEventTracker::kMemoryDeallocation, block, 0, 0);
    free(block);
}

void kvMemoryPool::freeTracked(void* block, unsigned scopeFlags, const char* text1, const char* text2,
                               const char* text3, int line, int depth) {
    freeTracked(static_cast<kvMemory*>(block), scopeFlags, text1, text2, text3, line, depth + 1);
}

#undef KV_TRACKED_RECORD

} // namespace Zuz::Core
