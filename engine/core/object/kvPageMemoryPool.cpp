#include "engine/core/object/kvPageMemoryPool.h"

#include "engine/core/alloc/kvSystemMemory.h"
#include "engine/core/base/kvMemoryReport.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Zuz::Core {

namespace {
kvMemoryMessage mE110, mInactive, mE101, mE91, mE94;
}

int kvPageMemoryPool::_defaultPoolOptionFlags = kZeroMemory | kAutoLock;

void kvPageMemoryPool::userResetFields(bool allocate) {
    kvMemoryPool::userResetFields(allocate);
    _poolOptionFlags = _defaultPoolOptionFlags;
    freeRegions();
}

kvPageMemoryPool::~kvPageMemoryPool() {
    freeRegions();
}

void kvPageMemoryPool::freeRegions() {
    for (auto& r : _regions) {
        kvSystemFree(r);
        r = nullptr;
    }
}

kvResult kvPageMemoryPool::reset() {
    kvMemoryPool::reset();
    freeRegions();
    return kSuccess;
}

bool kvPageMemoryPool::locate(const void* address, size_t& page) const {
    if (!kvSystemMemoryManager)
        return false;
    const uint8_t* base = kvSystemMemoryManager->getReservedBase();
    const auto* a = static_cast<const uint8_t*>(address);
    if (!base || a < base || size_t(a - base) >= kvSystemMemoryManager->getReservedSize())
        return false;
    page = size_t(a - base) / kPage;
    return page / (kWordsPerRegion * 16) < size_t(kRegions);
}

uint32_t* kvPageMemoryPool::region(size_t r, bool create) {
    if (!_regions[r] && create)
        _regions[r] = static_cast<uint32_t*>(kvSystemCalloc(kWordsPerRegion, sizeof(uint32_t)));
    return _regions[r];
}

bool kvPageMemoryPool::getPageState(const void* block) const {
    size_t page;
    if (!block || !locate(block, page))
        return false;
    const uint32_t* words = _regions[page / (kWordsPerRegion * 16)];
    if (!words)
        return false;
    const size_t p = page % (kWordsPerRegion * 16);
    return (words[p / 16] >> (2 * (p % 16))) & 1u;
}

void kvPageMemoryPool::setPageState(const void* block, size_t size, bool state) {
    size_t first, last;
    const auto* b = static_cast<const uint8_t*>(block);
    if (!locate(b, first) || !locate(size ? b + size - 1 : b, last))
        return;
    auto set = [&](size_t page, unsigned bitIndex) {
        uint32_t* words = region(page / (kWordsPerRegion * 16), true);
        if (!words)
            return;
        const size_t p = page % (kWordsPerRegion * 16);
        const uint32_t mask = 1u << (2 * (p % 16) + bitIndex);
        if (state)
            words[p / 16] |= mask;
        else
            words[p / 16] &= ~mask;
    };
    set(first, 0);
    set(last, 1);
}

size_t kvPageMemoryPool::getBlockSize(const void* block) const {
    size_t page;
    if (!getPageState(block) || !locate(block, page))
        return 0;
    for (size_t n = 1; page / (kWordsPerRegion * 16) < size_t(kRegions); ++page, ++n) {
        const uint32_t* words = _regions[page / (kWordsPerRegion * 16)];
        if (!words)
            return 0;
        const size_t p = page % (kWordsPerRegion * 16);
        if ((words[p / 16] >> (2 * (p % 16) + 1)) & 1u)
            return n * kPage;
    }
    return 0;
}

uint8_t* kvPageMemoryPool::pageMalloc(size_t size) {
    kvSystemMemory::startUp();
    if (!kvSystemMemoryManager)
        return nullptr;
    void* p = kvSystemMemoryManager->systemMallocPage(size);
    if (p == kvSystemMemory::kFail)
        return nullptr;
    setPageState(p, size, true);
    return static_cast<uint8_t*>(p);
}

// Pages are only page-aligned: a larger alignment takes enough pages to place the block on it and
// gives the pages in front of and behind the block back.
uint8_t* kvPageMemoryPool::pageMemalign(size_t alignment, size_t size) {
    if (alignment <= kPage)
        return pageMalloc(size);
    kvSystemMemory::startUp();
    if (!kvSystemMemoryManager)
        return nullptr;
    const size_t total = size + alignment - kPage;
    void* p = kvSystemMemoryManager->systemMallocPage(total);
    if (p == kvSystemMemory::kFail)
        return nullptr;
    auto* start = static_cast<uint8_t*>(p);
    const uintptr_t at = (reinterpret_cast<uintptr_t>(start) + alignment - 1) & ~uintptr_t(alignment - 1);
    auto* block = reinterpret_cast<uint8_t*>(at);
    const size_t front = size_t(block - start), back = total - front - size;
    if (back)
        kvSystemMemoryManager->systemFreePage(block + size, back);
    if (front)
        kvSystemMemoryManager->systemFreePage(start, front);
    setPageState(block, size, true);
    return block;
}

void kvPageMemoryPool::pageFree(void* block, size_t size) {
    setPageState(block, size, false);
    kvSystemMemoryManager->systemFreePage(block, size);
}

uint8_t* kvPageMemoryPool::pageRealloc(void* block, size_t newSize, size_t oldSize) {
    if (newSize == oldSize)
        return static_cast<uint8_t*>(block);
    setPageState(block, oldSize, false);
    void* r = kvSystemMemoryManager->systemReallocPage(block, newSize, oldSize);
    if (!r) {
        setPageState(block, oldSize, true);
        return nullptr;
    }
    setPageState(r, newSize, true);
    return static_cast<uint8_t*>(r);
}

kvMemory* kvPageMemoryPool::memoryOperation(kvMemory* block, ptrdiff_t size, unsigned short alignment) {
    return triggerChecked(block, size, [&]() -> kvMemory* {
        const bool freeing = size == -1;
        if (!operationPrologue(_poolOptionFlags, size, mE110,
                               "kvPageMemoryPool(E110): Assert-on-memory-operation is in effect and %s was "
                               "requested of pool %s (%d).",
                               mInactive))
            return nullptr;
        enterAndLock();
        const size_t A = std::bit_ceil(std::max<size_t>(alignment, kPage));
        if (freeing) {
            if (!block || !getPageState(block))
                return unlockAndReturn(nullptr);
            const size_t s = getBlockSize(block);
            if (_poolOptionFlags & kFillMemory)
                std::memset(block, 0xFD, s);
            countFree(s, s);
            pageFree(block, s);
            return unlockAndReturn(nullptr);
        }
        if (size_t(size) >= kvMaxBlockSize)
            return unlockAndReturn(nullptr);
        const size_t rounded = std::max<size_t>((size_t(size) + kPage - 1) / kPage * kPage, kPage);
        int attempt = 0;
        while (_counters.netAllocated + rounded > _maxSize) {
            unlock();
            if (allocationFailure(rounded, kAllocationFailureMaxSize, attempt++)) {
                lock();
                continue;
            }
            if (_poolOptionFlags & kAssertOnMaxSizeReached) {
                if (_messageLevel >= 1)
                    kvMemoryReport(
                        mE101, kMemoryReportError,
                        "kvPageMemoryPool(E101): Maximum memory size limit of %zu bytes reached.  %zu "
                        "bytes already allocated.",
                        _maxSize, _counters.netAllocated);
            } else if (_messageLevel >= 3) {
                kvMemoryReport(
                    mE91, kMemoryReportNotice,
                    "kvPageMemoryPool::memoryOperation[%d](E91) - Operation refused request of %zu "
                    "bytes\nPool has already allocated %zu bytes of maximum %zu bytes\n",
                    _poolIndex, rounded, _counters.netAllocated, _maxSize);
            }
            return nullptr;
        }
        uint8_t* result = nullptr;
        if (block && getPageState(block)) {
            const size_t c = getBlockSize(block);
            if (A == kPage) {
                result = pageRealloc(block, rounded, c);
                if (result) {
                    countFree(c, c);
                    countAllocation(rounded, rounded);
                }
            } else {
                result = pageMemalign(A, rounded);
                if (result) {
                    std::memcpy(result, block, std::min(c, rounded));
                    countFree(c, c);
                    pageFree(block, c);
                    countAllocation(rounded, rounded);
                }
            }
        } else if (!block) {
            result = pageMemalign(A, rounded);
            if (result) {
                countAllocation(rounded, rounded);
                if (_poolOptionFlags & kFillMemory)
                    std::memset(result, 0xCD, rounded);
                else if (_poolOptionFlags & kZeroMemory)
                    std::memset(result, 0, rounded);
            }
        }
        if (!result && _messageLevel >= 3)
            kvMemoryReport(
                mE94, kMemoryReportNotice,
                "kvPageMemoryPool::memoryOperation[%d](E94) - Operation failed on request of %zu bytes\n",
                _poolIndex, size_t(size));
        return unlockAndReturn(reinterpret_cast<kvMemory*>(result));
    });
}

kvMemory* kvPageMemoryPool::callocAligned(size_t count, size_t size, unsigned short alignment) {
    if (size && count > (kvMaxBlockSize - 1) / size)
        return nullptr;
    kvMemory* b = memoryOperation(nullptr, ptrdiff_t(count * size), alignment);
    if (b && count * size != 0 && ((_poolOptionFlags & kFillMemory) || !(_poolOptionFlags & kZeroMemory)))
        std::memset(b, 0, count * size);
    return b;
}

void kvPageMemoryPool::free(kvMemory* block) {
    if (_poolOptionFlags & kDelayFree) {
        addDelayedFreeBlock(block, getMemorySize(block));
        return;
    }
    memoryOperation(block, -1, 0);
}

void kvPageMemoryPool::displayOutstandingAllocations() {
    if (!kvSystemMemoryManager)
        return;
    const uint8_t* base = kvSystemMemoryManager->getReservedBase();
    for (size_t r = 0; r < size_t(kRegions); ++r) {
        if (!_regions[r])
            continue;
        for (size_t p = 0; p < kWordsPerRegion * 16; ++p) {
            if ((_regions[r][p / 16] >> (2 * (p % 16))) & 1u) {
                const uint8_t* block = base + (r * kWordsPerRegion * 16 + p) * kPage;
                kvMemoryOutput("    Outstanding allocation at %p size %zu\n", static_cast<const void*>(block),
                               getBlockSize(block));
            }
        }
    }
}

} // namespace Zuz::Core
