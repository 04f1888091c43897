// The tracked forms of the alias pool: each passes the call on to the pool it serves from and
// records the event in its own tracker when no pool below records it already.
#include "engine/core/alloc/kvMemoryTrackerHooks.h"
#include "engine/core/object/kvAliasMemoryPool.h"

#include <cstring>

namespace Zuz::Core {

namespace {
constexpr int kAllocated = kvMemoryTrackerHooks::kAllocation;
constexpr int kDeallocated = kvMemoryTrackerHooks::kDeallocation;
} // namespace

kvMemoryPool* kvAliasMemoryPool::servingPool(const kvMemory* block) {
    kvAliasMemoryPool* s = block ? ownerOf(const_cast<kvMemory*>(block)) : getCurrentSibling();
    return s ? s->_aliasedMemoryPool : nullptr;
}

// The serving pool records the event in its tracker, an alias below it in its own: one tracker
// must not hold the same event twice (its sums and counts would double).
bool kvAliasMemoryPool::recordsOwnEvent(kvMemoryPool* served) const {
    if (!_eventTracker)
        return false;
    for (int hops = 0; served && hops < 64; ++hops) {
        if (served->getEventTracker() == _eventTracker)
            return false;
        auto* alias = dynamic_cast<kvAliasMemoryPool*>(served);
        if (!alias)
            break;
        kvAliasMemoryPool* s = alias->getCurrentSibling();
        served = s ? s->_aliasedMemoryPool : nullptr;
    }
    return true;
}

void kvAliasMemoryPool::record(int type, const void* block, size_t size, unsigned short alignment,
                               const Tail& tail) {
    if (auto recordEvent = kvGetMemoryTrackerHooks().recordMemoryEvent)
        recordEvent(this, kvMemoryTrackerHooks::EventKind(type), const_cast<void*>(block), size, alignment,
                    tail.scopeFlags, tail.text1, nullptr, tail.text2, tail.text3, tail.line, tail.depth + 1);
}

kvMemory* kvAliasMemoryPool::allocElementTracked(unsigned scopeFlags, const char* text1, const char* text2,
                                                 const char* text3, int line, int depth) {
    return mallocAlignedTracked(_elementSize, _alignment, scopeFlags, text1, text2, text3, line, depth + 1);
}

kvMemory* kvAliasMemoryPool::mallocTracked(size_t size, unsigned scopeFlags, const char* text1,
                                           const char* text2, const char* text3, int line, int depth) {
    return mallocAlignedTracked(size, _alignment, scopeFlags, text1, text2, text3, line, depth + 1);
}

kvMemory* kvAliasMemoryPool::mallocAlignedTracked(size_t size, unsigned short alignment, unsigned scopeFlags,
                                                  const char* text1, const char* text2, const char* text3,
                                                  int line, int depth) {
    const Tail tail{scopeFlags, text1, text2, text3, line, depth + 1};
    kvMemory* block = operate(nullptr, ptrdiff_t(size), alignment, &tail);
    if (block && recordsOwnEvent(servingPool(nullptr)))
        record(kAllocated, block, size, alignment, tail);
    return block;
}

kvMemory* kvAliasMemoryPool::callocTracked(size_t count, size_t size, unsigned scopeFlags, const char* text1,
                                           const char* text2, const char* text3, int line, int depth) {
    return callocAlignedTracked(count, size, _alignment, scopeFlags, text1, text2, text3, line, depth + 1);
}

kvMemory* kvAliasMemoryPool::callocAlignedTracked(size_t count, size_t size, unsigned short alignment,
                                                  unsigned scopeFlags, const char* text1, const char* text2,
                                                  const char* text3, int line, int depth) {
    if (size && count > (kvMaxBlockSize - 1) / size)
        return nullptr;
    kvMemory* block =
        mallocAlignedTracked(count * size, alignment, scopeFlags, text1, text2, text3, line, depth + 1);
    if (block)
        std::memset(block, 0, count * size);
    return block;
}

kvMemory* kvAliasMemoryPool::reallocTracked(kvMemory* block, size_t size, unsigned scopeFlags,
                                            const char* text1, const char* text2, const char* text3, int line,
                                            int depth) {
    return reallocAlignedTracked(block, size, _alignment, scopeFlags, text1, text2, text3, line, depth + 1);
}

// As the pools' own forms: the free of the old block is recorded only once the reallocation
// succeeded, since a refused one leaves the old block allocated.
kvMemory* kvAliasMemoryPool::reallocAlignedTracked(kvMemory* block, size_t size, unsigned short alignment,
                                                   unsigned scopeFlags, const char* text1, const char* text2,
                                                   const char* text3, int line, int depth) {
    const Tail tail{scopeFlags, text1, text2, text3, line, depth + 1};
    const size_t oldSize = block ? getMemorySize(block) : 0;
    const bool own = recordsOwnEvent(servingPool(block));
    kvMemory* result = operate(block, ptrdiff_t(size), alignment, &tail);
    if (result && own) {
        if (block)
            record(kDeallocated, block, oldSize, alignment, tail);
        record(kAllocated, result, size, alignment, tail);
    }
    return result;
}

char* kvAliasMemoryPool::strdupTracked(const char* text, unsigned scopeFlags, const char* text1,
                                       const char* text2, const char* text3, int line, int depth) {
    return strdupAlignedTracked(text, _alignment, scopeFlags, text1, text2, text3, line, depth + 1);
}

char* kvAliasMemoryPool::strdupAlignedTracked(const char* text, unsigned short alignment, unsigned scopeFlags,
                                              const char* text1, const char* text2, const char* text3,
                                              int line, int depth) {
    if (!text)
        text = "";
    const size_t n = std::strlen(text) + 1;
    auto* copy = reinterpret_cast<char*>(
        mallocAlignedTracked(n, alignment, scopeFlags, text1, text2, text3, line, depth + 1));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

kvResult kvAliasMemoryPool::gangAllocTracked(unsigned short count, const size_t* sizes, kvMemory** blocks,
                                             unsigned scopeFlags, const char* text1, const char* text2,
                                             const char* text3, int line, int depth) {
    return gangAllocAlignedTracked(count, sizes, blocks, nullptr, scopeFlags, text1, text2, text3, line,
                                   depth + 1);
}

kvResult kvAliasMemoryPool::gangAllocAlignedTracked(unsigned short count, const size_t* sizes,
                                                    kvMemory** blocks, const unsigned short* alignments,
                                                    unsigned scopeFlags, const char* text1, const char* text2,
                                                    const char* text3, int line, int depth) {
    const Tail tail{scopeFlags, text1, text2, text3, line, depth + 1};
    const kvResult result = gang(count, sizes, blocks, alignments, &tail);
    if (result == kSuccess && count > 0 && sizes && blocks && blocks[0] &&
        recordsOwnEvent(servingPool(nullptr))) {
        size_t sum = 0;
        for (unsigned i = 0; i < count; ++i)
            sum += sizes[i];
        record(kAllocated, blocks[0], sum, alignments ? alignments[0] : _alignment, tail);
    }
    return result;
}

kvResult kvAliasMemoryPool::gangFreeTracked(unsigned count, kvMemory** blocks, unsigned scopeFlags,
                                            const char* text1, const char* text2, const char* text3, int line,
                                            int depth) {
    const Tail tail{scopeFlags, text1, text2, text3, line, depth + 1};
    if (!count || !blocks)
        return freeGang(count, blocks, &tail);
    size_t sum = 0;
    for (unsigned i = 0; i < count; ++i)
        if (blocks[i])
            sum += getMemorySize(blocks[i]);
    kvMemory* first = blocks[0];
    const bool own = recordsOwnEvent(servingPool(nullptr));
    const kvResult result = freeGang(count, blocks, &tail);
    if (result == kSuccess && first && own)
        record(kDeallocated, first, sum, _alignment, tail);
    return result;
}

kvMemory* kvAliasMemoryPool::selfContiguousMallocTracked(size_t size, unsigned scopeFlags, const char* text1,
                                                         const char* text2, const char* text3, int line,
                                                         int depth) {
    const Tail tail{scopeFlags, text1, text2, text3, line, depth + 1};
    kvMemory* block = contiguous(size, &tail);
    if (block && recordsOwnEvent(servingPool(nullptr)))
        record(kAllocated, block, size, _alignment, tail);
    return block;
}

// A block that no member of the chain owns is refused (with the wrong-pool error) and stays
// allocated, so its free is not recorded either.
void kvAliasMemoryPool::freeTracked(kvMemory* block, unsigned scopeFlags, const char* text1,
                                    const char* text2, const char* text3, int line, int depth) {
    const Tail tail{scopeFlags, text1, text2, text3, line, depth + 1};
    if (block) {
        kvAliasMemoryPool* owner = ownerOf(block);
        if (owner && recordsOwnEvent(owner->_aliasedMemoryPool))
            record(kDeallocated, block, 0, 0, tail);
    }
    operate(block, -1, _alignment, &tail);
}

} // namespace Zuz::Core
