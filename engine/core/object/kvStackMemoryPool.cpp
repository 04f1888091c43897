#include "engine/core/object/kvStackMemoryPool.h"

#include "engine/core/alloc/kvMemoryMap.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Zuz::Core {

namespace {
size_t pad(uintptr_t p, size_t a) {
    return a <= 1 ? 0 : (a - p % a) % a;
}
} // namespace

uintptr_t kvStackMemoryPool::startNextInt() const {
    return (reinterpret_cast<uintptr_t>(_rawMemory) + _fixedSize - 4) & ~uintptr_t(3);
}

kvResult kvStackMemoryPool::activate() {
    if (!_rawMemory || _isActive || _fixedSize < 4)
        return kSuccess;
    kvMemoryPool::activate();
    _isActive = true;
    _stackPtr = reinterpret_cast<uintptr_t>(_rawMemory);
    _nextInt = startNextInt();
    return kSuccess;
}

kvResult kvStackMemoryPool::reset() {
    if (_rawMemory && _fixedSize >= 4) {
        _stackPtr = reinterpret_cast<uintptr_t>(_rawMemory);
        _nextInt = startNextInt();
    }
    return kvMemoryPool::reset();
}

kvMemory* kvStackMemoryPool::allocate(size_t size, size_t alignment) {
    if (!_isActive)
        return nullptr;
    lock();
    const size_t p = pad(_stackPtr, alignment);
    const size_t total = size + p;
    if (total >= 0x80000000u || _stackPtr + total > _nextInt)
        return unlockAndReturn(nullptr);
    word(_nextInt) = uint32_t(total);
    _nextInt -= 4;
    const uintptr_t result = _stackPtr + p;
    _stackPtr += total;
    return unlockAndReturn(reinterpret_cast<kvMemory*>(result));
}

kvMemory* kvStackMemoryPool::malloc(size_t size) {
    return triggerChecked(nullptr, triggerSize(size),
                          [&]() -> kvMemory* { return size ? allocate(size, _alignment) : nullptr; });
}

kvMemory* kvStackMemoryPool::mallocAligned(size_t size, unsigned short alignment) {
    return triggerChecked(nullptr, triggerSize(size), [&]() -> kvMemory* {
        return allocate(size ? size : 1, std::max<size_t>(alignment, _alignment));
    });
}

kvMemory* kvStackMemoryPool::calloc(size_t count, size_t size) {
    return triggerChecked(nullptr, triggerSize(count * size), [&]() -> kvMemory* {
        if (size && count > 0x7FFFFFFFu / size)
            return nullptr;
        const size_t n = count * size != 0 ? count * size : 1;
        kvMemory* b = allocate(n, _alignment);
        if (b)
            std::memset(b, 0, n);
        return b;
    });
}

kvMemory* kvStackMemoryPool::callocAligned(size_t count, size_t size, unsigned short alignment) {
    return triggerChecked(nullptr, triggerSize(count * size), [&]() -> kvMemory* {
        if (size && count > 0x7FFFFFFFu / size)
            return nullptr;
        const size_t n = count * size != 0 ? count * size : 1;
        kvMemory* b = allocate(n, std::max<size_t>(alignment, _alignment));
        if (b)
            std::memset(b, 0, n);
        return b;
    });
}

bool kvStackMemoryPool::find(const void* block, uintptr_t& wordAt, uintptr_t& start) const {
    const auto b = reinterpret_cast<uintptr_t>(block);
    if (!_isActive || b < reinterpret_cast<uintptr_t>(_rawMemory) || b >= _stackPtr)
        return false;
    uintptr_t end = _stackPtr;
    const uintptr_t bottom = startNextInt();
    for (uintptr_t w = _nextInt + 4; w <= bottom; w += 4) {
        const uint32_t length = word(w) & ~kMarked;
        start = end - length;
        if (b >= start && b < end) {
            wordAt = w;
            return true;
        }
        end = start;
    }
    return false;
}

void kvStackMemoryPool::popMarked() {
    const uintptr_t bottom = startNextInt();
    while (_stackPtr > reinterpret_cast<uintptr_t>(_rawMemory) && _nextInt + 4 <= bottom &&
           (word(_nextInt + 4) & kMarked)) {
        _stackPtr -= word(_nextInt + 4) & ~kMarked;
        _nextInt += 4;
    }
}

void kvStackMemoryPool::free(kvMemory* block) {
    triggerChecked(block, -1, [&]() -> kvMemory* {
        if (!block)
            return nullptr;
        lock();
        freeLocked(block);
        unlock();
        return nullptr;
    });
}

void kvStackMemoryPool::freeLocked(kvMemory* block) {
    uintptr_t w, start;
    // Only a block inside a live allocation of this pool is freed, and only once.
    if (!find(block, w, start) || (word(w) & kMarked))
        return;
    if (w != _nextInt + 4) {
        word(w) |= kMarked;
        return;
    }
    _stackPtr -= word(w);
    _nextInt += 4;
    popMarked();
}

// A resize to 0 frees the block; a refused one keeps it.
kvMemory* kvStackMemoryPool::realloc(kvMemory* block, size_t size) {
    return triggerChecked(block, triggerSize(size), [&]() -> kvMemory* {
        kvMemory* fresh = size ? malloc(size) : nullptr;
        if (!block)
            return fresh;
        if (!size)
            free(block);
        if (fresh) {
            std::memcpy(fresh, block, std::min(getMemorySize(block), size));
            free(block);
        }
        return fresh;
    });
}

kvMemory* kvStackMemoryPool::reallocAligned(kvMemory* block, size_t size, unsigned short alignment) {
    return triggerChecked(block, triggerSize(size), [&]() -> kvMemory* {
        kvMemory* fresh = mallocAligned(size, alignment);
        if (!block)
            return fresh;
        if (fresh) {
            std::memcpy(fresh, block, std::min(getMemorySize(block), size));
            free(block);
        }
        return fresh;
    });
}

kvResult kvStackMemoryPool::gang(unsigned short count, const size_t* sizes, kvMemory** blocks,
                                 const unsigned short* alignments) {
    uintptr_t sp = _stackPtr, ni = _nextInt;
    bool fits = _isActive;
    std::vector<uint32_t> lengths(count);
    for (unsigned i = 0; fits && i < count; ++i) {
        const size_t a = std::max<size_t>(alignments ? alignments[i] : 0, _alignment);
        const size_t p = pad(sp, a);
        const size_t total = sizes[i] + p;
        if (total >= 0x80000000u || sp + total > ni) {
            fits = false;
            break;
        }
        blocks[i] = reinterpret_cast<kvMemory*>(sp + p);
        lengths[i] = uint32_t(total);
        sp += total;
        ni -= 4;
    }
    if (!fits) {
        return refuseGang(count, blocks);
    }
    for (unsigned i = 0; i < count; ++i) {
        word(_nextInt) = lengths[i];
        _nextInt -= 4;
    }
    _stackPtr = sp;
    return kSuccess;
}

kvResult kvStackMemoryPool::gangAlloc(unsigned short count, const size_t* sizes, kvMemory** blocks) {
    lock();
    const kvResult result = gang(count, sizes, blocks, nullptr);
    unlock();
    return result;
}

kvResult kvStackMemoryPool::gangAllocAligned(unsigned short count, const size_t* sizes, kvMemory** blocks,
                                             const unsigned short* alignments) {
    lock();
    const kvResult result = gang(count, sizes, blocks, alignments);
    unlock();
    return result;
}

kvResult kvStackMemoryPool::gangFree(unsigned count, kvMemory** blocks) {
    if (!count || !blocks)
        return kFailure;
    lock();
    const kvResult result = gangFreeLocked(count, blocks);
    unlock();
    return result;
}

kvResult kvStackMemoryPool::gangFreeLocked(unsigned count, kvMemory** blocks) {
    uintptr_t w, start;
    if (!find(blocks[count - 1], w, start) || (word(w) & kMarked))
        return kFailure;
    const uintptr_t bottom = startNextInt();
    // The gang is count consecutive live allocations, the last block in the most recent one; a
    // block list that does not fit that frees nothing.
    uintptr_t at = w, low = start;
    for (unsigned i = count; i-- > 0;) {
        if (i != count - 1) {
            at += 4;
            if (at > bottom)
                return kFailure;
            low -= word(at) & ~kMarked;
        }
        const uintptr_t b = reinterpret_cast<uintptr_t>(blocks[i]);
        const uint32_t length = word(at) & ~kMarked;
        if ((word(at) & kMarked) || b < low || (b >= low + length && !(length == 0 && b == low)))
            return kFailure;
    }
    if (w != _nextInt + 4) {
        for (unsigned i = 0; i < count && w <= bottom; ++i, w += 4)
            word(w) |= kMarked;
        return kSuccess;
    }
    for (unsigned i = 0; i < count && _nextInt + 4 <= bottom; ++i) {
        _stackPtr -= word(_nextInt + 4) & ~kMarked;
        _nextInt += 4;
    }
    popMarked();
    return kSuccess;
}

size_t kvStackMemoryPool::getMemorySize(const kvMemory* block) {
    uintptr_t w, start;
    if (!contains(block) || !find(block, w, start))
        return 0;
    return size_t(start + (word(w) & ~kMarked) - reinterpret_cast<uintptr_t>(block));
}

size_t kvStackMemoryPool::getTotalFreeSize() {
    return _nextInt > _stackPtr ? size_t(_nextInt - _stackPtr) : 0;
}

size_t kvStackMemoryPool::getLargestAvailableAllocationSize() {
    return getTotalFreeSize();
}

size_t kvStackMemoryPool::getTotalAllocatedSize() {
    if (!_isActive)
        return 0;
    size_t sum = 0;
    for (uintptr_t w = _nextInt + 4; w <= startNextInt(); w += 4)
        sum += word(w) & ~kMarked;
    return sum;
}

size_t kvStackMemoryPool::getTotalAllocatedSizeWithOverhead() {
    return _fixedSize - getLargestAvailableAllocationSize();
}

// Fast stack -------------------------------------------------------------------------------------

kvResult kvFastStackMemoryPool::activate() {
    if (!_rawMemory || _isActive)
        return kSuccess;
    kvMemoryPool::activate();
    _stackPtr = reinterpret_cast<uintptr_t>(_rawMemory);
    return kSuccess;
}

kvResult kvFastStackMemoryPool::reset() {
    kvMemoryPool::reset();
    _stackPtr = reinterpret_cast<uintptr_t>(_rawMemory);
    return kSuccess;
}

kvMemory* kvFastStackMemoryPool::mallocAligned(size_t size, unsigned short alignment) {
    return triggerChecked(nullptr, triggerSize(size), [&]() -> kvMemory* {
        if (!_isActive)
            return nullptr;
        if (size == 0)
            size = 1;
        const size_t p = pad(_stackPtr, std::max<size_t>(alignment, _alignment));
        const uintptr_t end = reinterpret_cast<uintptr_t>(_rawMemory) + _fixedSize;
        if (_stackPtr + p > end || end - _stackPtr - p < size)
            return nullptr;
        const uintptr_t result = _stackPtr + p;
        _stackPtr = result + size;
        return reinterpret_cast<kvMemory*>(result);
    });
}

kvMemory* kvFastStackMemoryPool::calloc(size_t count, size_t size) {
    return triggerChecked(nullptr, triggerSize(count * size), [&]() -> kvMemory* {
        size_t n = count ? count : 1;
        if (size && n > 0x7FFFFFFFu / size)
            return nullptr;
        n = size ? n * size : 1;
        kvMemory* b = mallocAligned(n, _alignment);
        if (b)
            std::memset(b, 0, n);
        return b;
    });
}

kvMemory* kvFastStackMemoryPool::callocAligned(size_t count, size_t size, unsigned short alignment) {
    return triggerChecked(nullptr, triggerSize(count * size), [&]() -> kvMemory* {
        if (size && count > 0x7FFFFFFFu / size)
            return nullptr;
        const size_t n = count * size != 0 ? count * size : 1;
        kvMemory* b = mallocAligned(n, alignment);
        if (b)
            std::memset(b, 0, n);
        return b;
    });
}

kvResult kvFastStackMemoryPool::gangAlloc(unsigned short count, const size_t* sizes, kvMemory** blocks) {
    return gangAllocAligned(count, sizes, blocks, nullptr);
}

kvResult kvFastStackMemoryPool::gangAllocAligned(unsigned short count, const size_t* sizes, kvMemory** blocks,
                                                 const unsigned short* alignments) {
    const uintptr_t saved = _stackPtr;
    for (unsigned i = 0; i < count; ++i) {
        blocks[i] = mallocAligned(sizes[i], alignments ? alignments[i] : _alignment);
        if (!blocks[i]) {
            _stackPtr = saved;
            return refuseGang(count, blocks);
        }
    }
    return kSuccess;
}

size_t kvFastStackMemoryPool::getTotalFreeSize() {
    return reinterpret_cast<uintptr_t>(_rawMemory) + _fixedSize - _stackPtr;
}

void kvFastStackMemoryPool::loadPoolMemoryMap(kvMemoryMapList* list) {
    if (!list || !_isActive)
        return;
    list->add(reinterpret_cast<uintptr_t>(_rawMemory), _fixedSize, "Pool kvFastStackMemoryPool", _poolName);
}

} // namespace Zuz::Core
