#include "engine/core/memory/kvBlockMemoryPool.h"

#include <algorithm>
#include <cstring>

namespace Zuz::Core {

namespace {
uint32_t sizeOf(uint32_t d) {
    return d & ~kvBlockMemoryPool::kInUse;
}
bool used(uint32_t d) {
    return (d & kvBlockMemoryPool::kInUse) != 0;
}
} // namespace

kvResult kvBlockMemoryPool::activate() {
    if (!_isActive && _fixedSize < 0x80000000u)
        _descriptors.assign(1, uint32_t(_fixedSize));
    return kvMemoryPool::activate();
}

kvResult kvBlockMemoryPool::reset() {
    kvMemoryPool::reset();
    _descriptors.clear();
    if (_isActive)
        _descriptors.push_back(uint32_t(_fixedSize));
    return kSuccess;
}

uintptr_t kvBlockMemoryPool::blockStart(int index) const {
    uintptr_t p = reinterpret_cast<uintptr_t>(_rawMemory);
    for (int i = 0; i < index; ++i)
        p += sizeOf(_descriptors[size_t(i)]);
    return p;
}

int kvBlockMemoryPool::getDescriptorIndex(const void* address) const {
    const auto a = reinterpret_cast<uintptr_t>(address);
    uintptr_t p = reinterpret_cast<uintptr_t>(_rawMemory);
    if (!_rawMemory || a < p)
        return -1;
    for (size_t i = 0; i < _descriptors.size(); ++i) {
        if (p == a)
            return int(i);
        if (p > a)
            return -1;
        p += sizeOf(_descriptors[i]);
    }
    return -1;
}

void kvBlockMemoryPool::freeBlock(int index, int& outIndex, size_t& outOffset) {
    _descriptors[size_t(index)] &= ~kInUse;
    outOffset = 0;
    if (index > 0 && !used(_descriptors[size_t(index) - 1])) {
        outOffset = sizeOf(_descriptors[size_t(index) - 1]);
        _descriptors[size_t(index) - 1] += sizeOf(_descriptors[size_t(index)]);
        _descriptors.erase(_descriptors.begin() + index);
        --index;
    }
    while (size_t(index) + 1 < _descriptors.size() && !used(_descriptors[size_t(index) + 1])) {
        _descriptors[size_t(index)] += sizeOf(_descriptors[size_t(index) + 1]);
        _descriptors.erase(_descriptors.begin() + index + 1);
    }
    outIndex = index;
}

void kvBlockMemoryPool::allocateBlock(int index, size_t size, size_t offset) {
    const uint32_t total = sizeOf(_descriptors[size_t(index)]);
    std::vector<uint32_t> parts;
    if (offset)
        parts.push_back(uint32_t(offset));
    parts.push_back(uint32_t(size) | kInUse);
    if (total > offset + size)
        parts.push_back(uint32_t(total - offset - size));
    _descriptors.erase(_descriptors.begin() + index);
    _descriptors.insert(_descriptors.begin() + index, parts.begin(), parts.end());
}

kvMemory* kvBlockMemoryPool::reallocAligned(kvMemory* block, size_t size, unsigned short alignment) {
    const size_t A = std::max<size_t>({alignment, _alignment, 1});
    size_t oldSize = 0;
    int outIndex = -1;
    size_t outOffset = 0;
    int index = block ? getDescriptorIndex(block) : -1;
    if (block && (index < 0 || !used(_descriptors[size_t(index)])))
        return nullptr;
    if (block) {
        oldSize = sizeOf(_descriptors[size_t(index)]);
        freeBlock(index, outIndex, outOffset);
    }
    if (size == 0 || size >= 0x80000000u) {
        if (block && size)
            allocateBlock(outIndex, oldSize, outOffset);
        return nullptr;
    }
    // Scores reach past 32 bits for big blocks; they are compared in 128-bit arithmetic.
    using Score = unsigned __int128;
    bool found = false;
    Score best = 0;
    int bestIndex = -1;
    size_t bestOffset = 0;
    uintptr_t p = reinterpret_cast<uintptr_t>(_rawMemory);
    for (size_t i = 0; i < _descriptors.size(); p += sizeOf(_descriptors[i]), ++i) {
        if (used(_descriptors[i]))
            continue;
        const size_t t = sizeOf(_descriptors[i]);
        const size_t a = (A - p % A) % A;
        if (size + a > t)
            continue;
        const Score t2 = Score(t) * t;
        const size_t b = t - size - a;
        const Score front = t2 - Score(a) * a - Score(b) * b;
        const size_t b2 = (t - a - size) % A;
        const size_t a2 = t - size - b2;
        const Score back = t2 - Score(a2) * a2 - Score(b2) * b2;
        if (!found || front < best) {
            found = true;
            best = front;
            bestIndex = int(i);
            bestOffset = a;
        }
        if (back < best) {
            best = back;
            bestIndex = int(i);
            bestOffset = a2;
        }
    }
    if (!found) {
        if (block)
            allocateBlock(outIndex, oldSize, outOffset);
        return nullptr;
    }
    allocateBlock(bestIndex, size, bestOffset);
    const int usedIndex = bestIndex + (bestOffset ? 1 : 0);
    auto* result = reinterpret_cast<kvMemory*>(blockStart(usedIndex));
    if (block && result != block)
        std::memmove(result, block, std::min(oldSize, size));
    return result;
}

kvMemory* kvBlockMemoryPool::callocAligned(size_t count, size_t size, unsigned short alignment) {
    if (size && count > 0x7FFFFFFFu / size)
        return nullptr;
    kvMemory* b = mallocAligned(count * size, alignment);
    if (b)
        std::memset(b, 0, count * size);
    return b;
}

void kvBlockMemoryPool::free(kvMemory* block) {
    const int index = block ? getDescriptorIndex(block) : -1;
    if (index < 0 || !used(_descriptors[size_t(index)]))
        return;
    int outIndex;
    size_t outOffset;
    freeBlock(index, outIndex, outOffset);
}

kvResult kvBlockMemoryPool::gangAlloc(unsigned short count, const size_t* sizes, kvMemory** blocks) {
    return gangAllocAligned(count, sizes, blocks, nullptr);
}

kvResult kvBlockMemoryPool::gangAllocAligned(unsigned short count, const size_t* sizes, kvMemory** blocks,
                                             const unsigned short* alignments) {
    for (unsigned i = 0; i < count; ++i) {
        blocks[i] = alignments ? mallocAligned(sizes[i], alignments[i]) : malloc(sizes[i]);
        if (!blocks[i]) {
            gangFree(i, blocks);
            return kFailure;
        }
    }
    return kSuccess;
}

kvResult kvBlockMemoryPool::gangFree(unsigned count, kvMemory** blocks) {
    for (unsigned i = 0; i < count; ++i)
        free(blocks[i]);
    return kSuccess;
}

size_t kvBlockMemoryPool::getMemorySize(const kvMemory* block) {
    const int index = getDescriptorIndex(block);
    return index < 0 ? 0 : sizeOf(_descriptors[size_t(index)]);
}

size_t kvBlockMemoryPool::getTotalFreeSize() {
    size_t sum = 0;
    for (uint32_t d : _descriptors)
        sum += used(d) ? 0 : sizeOf(d);
    return sum;
}

size_t kvBlockMemoryPool::getTotalAllocatedSize() {
    size_t sum = 0;
    for (uint32_t d : _descriptors)
        sum += used(d) ? sizeOf(d) : 0;
    return sum;
}

size_t kvBlockMemoryPool::getTotalAllocatedSizeWithOverhead() {
    size_t sum = 0;
    for (uint32_t d : _descriptors)
        sum += used(d) ? sizeOf(d) + 4 : 0;
    return sum;
}

size_t kvBlockMemoryPool::getLargestAvailableAllocationSize() {
    size_t largest = 0;
    for (uint32_t d : _descriptors)
        if (!used(d))
            largest = std::max<size_t>(largest, sizeOf(d));
    return largest;
}

bool kvBlockMemoryPool::sanityCheck() const {
    if (_descriptors.empty())
        return _fixedSize == 0;
    size_t sum = 0;
    for (size_t i = 0; i < _descriptors.size(); ++i) {
        sum += sizeOf(_descriptors[i]);
        if (i && !used(_descriptors[i]) && !used(_descriptors[i - 1]))
            return false;
    }
    return sum == _fixedSize;
}

} // namespace Zuz::Core
