#include "engine/core/object/kvFixedSizeMemoryPool.h"

#include "engine/core/alloc/kvSystemMemory.h"

#include "engine/core/object/kvCoreHeap.h"

#include <algorithm>
#include <cstring>

namespace Zuz::Core {

kvFixedSizeMemoryPool::~kvFixedSizeMemoryPool() {
    releaseBitArray();
}

// The bitmap lives where the pool object lives (pools built directly count as the Bootstrap
// pool's), never in the pool it describes.
kvMemoryPool* kvFixedSizeMemoryPool::bitArrayPool() const {
    kvMemoryPool* home = _systemAllocated ? nullptr : kvObject::getMemoryPool();
    return home ? home : kvCoreHeap::poolByHandle(kKVMemoryPoolBootstrap);
}

void kvFixedSizeMemoryPool::releaseBitArray() {
    kvCoreHeap::release(_bitArray);
    _bitArray = nullptr;
}

size_t kvFixedSizeMemoryPool::padding(const uint8_t* p, size_t alignment) const {
    return alignment <= 1 ? 0 : (alignment - reinterpret_cast<uintptr_t>(p) % alignment) % alignment;
}

kvResult kvFixedSizeMemoryPool::activate() {
    if (!_rawMemory || _isActive)
        return kSuccess;
    kvMemoryPool::activate();
    const size_t a = std::max<size_t>(_alignment, 1);
    if (_elementSize < a)
        _elementSize = a;
    _elementSize = (_elementSize + a - 1) / a * a;
    if (_elementSize == 0)
        return kSuccess;
    _offset = padding(static_cast<uint8_t*>(_rawMemory), a);
    _numBits = _fixedSize > _offset ? (_fixedSize - _offset) / _elementSize : 0;
    if (_numBits == 0)
        return kSuccess;
    releaseBitArray();
    _bitArray = static_cast<uint8_t*>(kvCoreHeap::allocateZeroed(bitArrayPool(), _numBits / 8 + 1));
    if (!_bitArray) {
        _numBits = 0;
        return kFailure;
    }
    _lastAlloced = _numBits - 1;
    return kSuccess;
}

kvResult kvFixedSizeMemoryPool::deactivate() {
    kvMemoryPool::deactivate();
    releaseBitArray();
    _numBits = 0;
    return kSuccess;
}

kvResult kvFixedSizeMemoryPool::reset() {
    if (_bitArray)
        std::memset(_bitArray, 0, _numBits / 8 + 1);
    return kvMemoryPool::reset();
}

kvMemory* kvFixedSizeMemoryPool::allocElement() {
    if (!_isActive || !_bitArray)
        return nullptr;
    for (size_t n = 0, i = _lastAlloced; n < _numBits; ++n) {
        i = i + 1 == _numBits ? 0 : i + 1;
        if (!bit(i)) {
            setBit(i, true);
            _lastAlloced = i;
            return reinterpret_cast<kvMemory*>(element(i));
        }
    }
    return nullptr;
}

kvMemory* kvFixedSizeMemoryPool::malloc(size_t size) {
    return triggerChecked(nullptr, triggerSize(size),
                          [&]() -> kvMemory* { return size > _elementSize ? nullptr : allocElement(); });
}

kvMemory* kvFixedSizeMemoryPool::mallocAligned(size_t size, unsigned short alignment) {
    return triggerChecked(nullptr, triggerSize(size), [&]() -> kvMemory* {
        if (size > _elementSize || !_isActive || !_bitArray)
            return nullptr;
        const size_t A = std::max<size_t>({alignment, _alignment, 1});
        if (_elementSize % A == 0) {
            const size_t d = padding(element(0), A);
            if (d == 0)
                return allocElement();
            if (size + d > _elementSize)
                return nullptr;
            kvMemory* e = allocElement();
            return e ? reinterpret_cast<kvMemory*>(reinterpret_cast<uint8_t*>(e) + d) : nullptr;
        }
        auto tryElement = [&](size_t i) -> kvMemory* {
            const size_t d = padding(element(i), A);
            if (bit(i) || size + d > _elementSize)
                return nullptr;
            setBit(i, true);
            _lastAlloced = i;
            return reinterpret_cast<kvMemory*>(element(i) + d);
        };
        for (size_t i = _lastAlloced + 1; i < _numBits; ++i)
            if (kvMemory* r = tryElement(i))
                return r;
        return tryElement(0);
    });
}

kvMemory* kvFixedSizeMemoryPool::calloc(size_t count, size_t size) {
    return triggerChecked(nullptr, triggerSize(count * size), [&]() -> kvMemory* {
        if (size && count > _elementSize / size)
            return nullptr;
        kvMemory* e = allocElement();
        if (e)
            std::memset(e, 0, _elementSize);
        return e;
    });
}

kvMemory* kvFixedSizeMemoryPool::callocAligned(size_t count, size_t size, unsigned short alignment) {
    return triggerChecked(nullptr, triggerSize(count * size), [&]() -> kvMemory* {
        if (size && count > _elementSize / size)
            return nullptr;
        kvMemory* e = mallocAligned(count * size, alignment);
        if (e)
            std::memset(e, 0, count * size);
        return e;
    });
}

long long kvFixedSizeMemoryPool::indexOf(const void* block) const {
    const auto a = reinterpret_cast<uintptr_t>(block);
    const auto first = reinterpret_cast<uintptr_t>(_rawMemory) + _offset;
    if (!_rawMemory || !_elementSize || a < first)
        return -1;
    const size_t i = (a - first) / _elementSize;
    return i < _numBits ? (long long)i : -1;
}

void kvFixedSizeMemoryPool::free(kvMemory* block) {
    triggerChecked(block, -1, [&]() -> kvMemory* {
        const long long i = indexOf(block);
        if (i >= 0 && _bitArray)
            setBit(size_t(i), false);
        return nullptr;
    });
}

kvMemory* kvFixedSizeMemoryPool::realloc(kvMemory* block, size_t size) {
    return reallocAligned(block, size, 1);
}

// The size is checked before a null block becomes a new element: an element smaller than the
// request must not be handed out.
kvMemory* kvFixedSizeMemoryPool::reallocAligned(kvMemory* block, size_t size, unsigned short alignment) {
    return triggerChecked(block, triggerSize(size), [&]() -> kvMemory* {
        if (size == 0) {
            free(block);
            return nullptr;
        }
        if (size > _elementSize)
            return nullptr;
        if (!block)
            return alignment <= 1 ? allocElement() : mallocAligned(size, alignment);
        const long long i = indexOf(block);
        if (i < 0)
            return nullptr;
        const size_t A = std::max<size_t>({alignment, _alignment, 1});
        auto* b = reinterpret_cast<uint8_t*>(block);
        uint8_t* end = element(size_t(i)) + _elementSize;
        if ((alignment <= 1 || reinterpret_cast<uintptr_t>(b) % A == 0) && b + size <= end)
            return block;
        if (alignment > 1) {
            uint8_t* aligned = element(size_t(i)) + padding(element(size_t(i)), A);
            if (aligned + size <= end) {
                std::memmove(aligned, b, std::min<size_t>(size, size_t(end - b)));
                return reinterpret_cast<kvMemory*>(aligned);
            }
        }
        kvMemory* fresh = alignment <= 1 ? malloc(size) : mallocAligned(size, (unsigned short)A);
        if (!fresh)
            return nullptr;
        std::memmove(fresh, b, std::min<size_t>(size, size_t(end - b)));
        setBit(size_t(i), false);
        return fresh;
    });
}

kvResult kvFixedSizeMemoryPool::gang(unsigned short count, const size_t* sizes, kvMemory** blocks,
                                     const unsigned short* alignments) {
    for (unsigned k = 0; k < count; ++k)
        if (sizes[k] > _elementSize)
            return kFailure;
    if (count == 0 || !_bitArray || count > _numBits)
        return kFailure;
    auto fits = [&](size_t i, unsigned k) {
        if (bit(i))
            return false;
        if (!alignments)
            return true;
        const size_t A = std::max<size_t>({alignments[k], _alignment, 1});
        return sizes[k] + padding(element(i), A) <= _elementSize;
    };
    size_t runStart = 0;
    unsigned run = 0;
    size_t i = _lastAlloced;
    for (size_t scanned = 0; scanned < _numBits; ++scanned) {
        i = i + 1 == _numBits ? 0 : i + 1;
        if (i == 0)
            run = 0;
        if (fits(i, run)) {
            if (run == 0)
                runStart = i;
            if (++run == count) {
                for (unsigned k = 0; k < count; ++k) {
                    setBit(runStart + k, true);
                    uint8_t* e = element(runStart + k);
                    if (alignments)
                        e += padding(e, std::max<size_t>({alignments[k], _alignment, 1}));
                    blocks[k] = reinterpret_cast<kvMemory*>(e);
                }
                _lastAlloced = runStart + count - 1;
                return kSuccess;
            }
        } else {
            run = 0;
        }
    }
    return kFailure;
}

kvResult kvFixedSizeMemoryPool::gangAlloc(unsigned short count, const size_t* sizes, kvMemory** blocks) {
    return gangAllocAligned(count, sizes, blocks, nullptr);
}

kvResult kvFixedSizeMemoryPool::gangAllocAligned(unsigned short count, const size_t* sizes, kvMemory** blocks,
                                                 const unsigned short* alignments) {
    if (gang(count, sizes, blocks, alignments) != kSuccess)
        return refuseGang(count, blocks);
    return kSuccess;
}

kvResult kvFixedSizeMemoryPool::gangFree(unsigned count, kvMemory** blocks) {
    return freeEach(count, blocks);
}

size_t kvFixedSizeMemoryPool::getMemorySize(const kvMemory* block) {
    const long long i = indexOf(block);
    if (i < 0 || !_bitArray || !bit(size_t(i)))
        return 0;
    return size_t(element(size_t(i)) + _elementSize - reinterpret_cast<const uint8_t*>(block));
}

size_t kvFixedSizeMemoryPool::getTotalFreeSize() {
    if (!_isActive || !_bitArray)
        return 0;
    size_t n = 0;
    for (size_t i = 0; i < _numBits; ++i)
        n += !bit(i);
    return n * _elementSize;
}

size_t kvFixedSizeMemoryPool::getTotalAllocatedSize() {
    if (!_isActive || !_bitArray)
        return 0;
    size_t n = 0;
    for (size_t i = 0; i < _numBits; ++i)
        n += bit(i);
    return n * _elementSize;
}

size_t kvFixedSizeMemoryPool::getLargestAvailableAllocationSize() {
    return getTotalFreeSize() ? _elementSize : 0;
}

} // namespace Zuz::Core
