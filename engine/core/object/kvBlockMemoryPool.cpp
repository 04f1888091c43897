#include "engine/core/object/kvBlockMemoryPool.h"

#include "engine/core/object/kvCoreHeap.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Zuz::Core {

namespace {
uint32_t sizeOf(uint32_t d) {
    return d & ~kvBlockMemoryPool::kInUse;
}
bool used(uint32_t d) {
    return (d & kvBlockMemoryPool::kInUse) != 0;
}
} // namespace

void kvBlockMemoryPool::userAllocateFields(bool constructed) {
    kvMemoryPool::userAllocateFields(constructed);
    if (_descriptors)
        return;
    // With the class registry the list is an instance of its class in the pool that holds this
    // pool; before it, one built directly that the pool also takes down itself.
    kvMemoryPool* home = _systemAllocated ? nullptr : kvObject::getMemoryPool();
    if (!home)
        home = kvCoreHeap::poolByHandle(kKVMemoryPoolBootstrap);
    if (registryUsable()) {
        _descriptors = kvMemoryDescriptorList::_instantiate(home);
        _descriptorsDirect = false;
    }
    if (!_descriptors) {
        void* at = kvCoreHeap::allocate(home, sizeof(kvMemoryDescriptorList));
        if (!at)
            return;
        _descriptors = new (at) kvMemoryDescriptorList();
        _descriptors->finishDirectConstruction(nullptr);
        _descriptorsDirect = true;
    }
}

void kvBlockMemoryPool::releaseDescriptors() {
    kvMemoryDescriptorList* list = _descriptors;
    _descriptors = nullptr;
    if (!list)
        return;
    if (!_descriptorsDirect) {
        list->release();
        return;
    }
    list->__bootstrapDestruct();
    kvCoreHeap::release(list);
    --gStatObjectCount;
}

kvBlockMemoryPool::~kvBlockMemoryPool() {
    releaseDescriptors();
}

void kvBlockMemoryPool::setDescriptors(std::initializer_list<uint32_t> values) {
    if (!_descriptors)
        return;
    _descriptors->setCount(0);
    for (uint32_t v : values)
        _descriptors->append(kvMemoryDescriptor{v});
}

std::vector<uint32_t> kvBlockMemoryPool::getDescriptors() const {
    std::vector<uint32_t> values;
    for (size_t i = 0; i < descCount(); ++i)
        values.push_back(descAt(i));
    return values;
}

kvResult kvBlockMemoryPool::activate() {
    if (!_isActive && _fixedSize < 0x80000000u)
        setDescriptors({uint32_t(_fixedSize)});
    return kvMemoryPool::activate();
}

kvResult kvBlockMemoryPool::reset() {
    kvMemoryPool::reset();
    if (_isActive)
        setDescriptors({uint32_t(_fixedSize)});
    else
        setDescriptors({});
    return kSuccess;
}

// A split needs at most two more descriptors; room is made before anything changes, so a list
// that cannot grow refuses the request instead of losing track of a block.
bool kvBlockMemoryPool::roomForSplit() {
    if (!_descriptors)
        return false;
    const int needed = _descriptors->getCount() + 2;
    if (_descriptors->getCapacity() < needed)
        _descriptors->setCapacity(std::max(needed, _descriptors->getCapacity() * 2),
                                  unsigned(sizeof(kvMemoryDescriptor)));
    return _descriptors->getCapacity() >= needed;
}

uintptr_t kvBlockMemoryPool::blockStart(int index) const {
    uintptr_t p = reinterpret_cast<uintptr_t>(_rawMemory);
    for (int i = 0; i < index; ++i)
        p += sizeOf(descAt(size_t(i)));
    return p;
}

int kvBlockMemoryPool::getDescriptorIndex(const void* address) const {
    const auto a = reinterpret_cast<uintptr_t>(address);
    uintptr_t p = reinterpret_cast<uintptr_t>(_rawMemory);
    if (!_rawMemory || a < p)
        return -1;
    for (size_t i = 0; i < descCount(); ++i) {
        if (p == a)
            return int(i);
        if (p > a)
            return -1;
        p += sizeOf(descAt(i));
    }
    return -1;
}

void kvBlockMemoryPool::freeBlock(int index, int& outIndex, size_t& outOffset) {
    descAt(size_t(index)) &= ~kInUse;
    outOffset = 0;
    if (index > 0 && !used(descAt(size_t(index) - 1))) {
        outOffset = sizeOf(descAt(size_t(index) - 1));
        descAt(size_t(index) - 1) += sizeOf(descAt(size_t(index)));
        _descriptors->remove(index);
        --index;
    }
    while (size_t(index) + 1 < descCount() && !used(descAt(size_t(index) + 1))) {
        descAt(size_t(index)) += sizeOf(descAt(size_t(index) + 1));
        _descriptors->remove(index + 1);
    }
    outIndex = index;
}

void kvBlockMemoryPool::allocateBlock(int index, size_t size, size_t offset) {
    const uint32_t total = sizeOf(descAt(size_t(index)));
    kvMemoryDescriptor parts[3];
    int n = 0;
    if (offset)
        parts[n++] = {uint32_t(offset)};
    parts[n++] = {uint32_t(size) | kInUse};
    if (total > offset + size)
        parts[n++] = {uint32_t(total - offset - size)};
    _descriptors->set(index, parts[0]);
    if (n > 1)
        _descriptors->insert(index + 1, n - 1, parts + 1, unsigned(sizeof(kvMemoryDescriptor)));
}

kvMemory* kvBlockMemoryPool::reallocAligned(kvMemory* block, size_t size, unsigned short alignment) {
    return triggerChecked(block, triggerSize(size), [&]() -> kvMemory* {
        const size_t A = std::max<size_t>({alignment, _alignment, 1});
        size_t oldSize = 0;
        int outIndex = -1;
        size_t outOffset = 0;
        int index = block ? getDescriptorIndex(block) : -1;
        if (block && (index < 0 || !used(descAt(size_t(index)))))
            return nullptr;
        if (!roomForSplit())
            return nullptr;
        if (block) {
            oldSize = sizeOf(descAt(size_t(index)));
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
        for (size_t i = 0; i < descCount(); p += sizeOf(descAt(i)), ++i) {
            if (used(descAt(i)))
                continue;
            const size_t t = sizeOf(descAt(i));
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
    });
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
    triggerChecked(block, -1, [&]() -> kvMemory* {
        const int index = block ? getDescriptorIndex(block) : -1;
        if (index < 0 || !used(descAt(size_t(index))))
            return nullptr;
        int outIndex;
        size_t outOffset;
        freeBlock(index, outIndex, outOffset);
        return nullptr;
    });
}

kvResult kvBlockMemoryPool::gangAlloc(unsigned short count, const size_t* sizes, kvMemory** blocks) {
    return gangAllocAligned(count, sizes, blocks, nullptr);
}

kvResult kvBlockMemoryPool::gangAllocAligned(unsigned short count, const size_t* sizes, kvMemory** blocks,
                                             const unsigned short* alignments) {
    return gangEach(count, sizes, blocks, alignments);
}

kvResult kvBlockMemoryPool::gangFree(unsigned count, kvMemory** blocks) {
    return freeEach(count, blocks);
}

size_t kvBlockMemoryPool::getMemorySize(const kvMemory* block) {
    const int index = getDescriptorIndex(block);
    return index < 0 ? 0 : sizeOf(descAt(size_t(index)));
}

size_t kvBlockMemoryPool::getTotalFreeSize() {
    size_t sum = 0;
    for (size_t k = 0; k < descCount(); ++k)
        sum += used(descAt(k)) ? 0 : sizeOf(descAt(k));
    return sum;
}

size_t kvBlockMemoryPool::getTotalAllocatedSize() {
    size_t sum = 0;
    for (size_t k = 0; k < descCount(); ++k)
        sum += used(descAt(k)) ? sizeOf(descAt(k)) : 0;
    return sum;
}

size_t kvBlockMemoryPool::getTotalAllocatedSizeWithOverhead() {
    size_t sum = 0;
    for (size_t k = 0; k < descCount(); ++k)
        sum += used(descAt(k)) ? sizeOf(descAt(k)) + 4 : 0;
    return sum;
}

size_t kvBlockMemoryPool::getLargestAvailableAllocationSize() {
    size_t largest = 0;
    for (size_t k = 0; k < descCount(); ++k)
        if (!used(descAt(k)))
            largest = std::max<size_t>(largest, sizeOf(descAt(k)));
    return largest;
}

bool kvBlockMemoryPool::sanityCheck() const {
    if (descCount() == 0)
        return _fixedSize == 0;
    size_t sum = 0;
    for (size_t i = 0; i < descCount(); ++i) {
        sum += sizeOf(descAt(i));
        if (i && !used(descAt(i)) && !used(descAt(i - 1)))
            return false;
    }
    return sum == _fixedSize;
}

} // namespace Zuz::Core
