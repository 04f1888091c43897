#include "engine/core/object/kvMallocMemoryPool.h"

#include "engine/core/alloc/kvMallocMemory.h"
#include "engine/core/alloc/kvSystemMemory.h"
#include "engine/core/base/kvMemoryReport.h"
#include "engine/core/object/kvMemory.h"

#include <algorithm>
#include <cstring>

namespace Zuz::Core {

using u8 = uint8_t;
using H = kvMallocMemory;

namespace {

kvMemoryMessage mE110, mInactive, mE89, mE90, mE88, mE112, mE101, mE91, mE93, mE92, mE113, mE65, mE1, mE94,
    mE98, mE100, mGangTwice, mRaw;

uint32_t readWord(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void writeWord(void* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}
size_t round4(size_t v) {
    return (v + 3) & ~size_t(3);
}
size_t chunkLength(const u8* header) {
    return H::headerLength(header) + round4(H::recordedSize(header));
}
bool isAligned(const u8* header) {
    return H::isLongGangLink(header) && !H::isGangMember(header);
}
uint16_t distanceOf(const u8* header) {
    uint16_t d;
    std::memcpy(&d, header - 2, 2);
    return d;
}

} // namespace

void kvMallocMemoryPool::userResetFields(bool allocate) {
    kvMemoryPool::userResetFields(allocate);
    // x86-64 code stores pointers and doubles in engine blocks: 8 bytes is the least alignment.
    _alignment = 8;
    _poolRank = kNonRawMemoryPoolBase;
    updatePoolRankList();
}

void kvMallocMemoryPool::bootstrapInit() {
    kvMemoryPool::bootstrapInit();
    _alignment = 8;
    _poolRank = kNonRawMemoryPoolBase;
    updatePoolRankList();
}

kvResult kvMallocMemoryPool::setRawMemoryForPool(void*, size_t, bool) {
    if (_messageLevel >= 1)
        kvMemoryReport(mRaw, kMemoryReportError, "setRawMemoryForPool not allowed on kvMallocMemoryPool %s.",
                       _poolName);
    return kFailure;
}

void* kvMallocMemoryPool::systemGet(size_t size) {
    kvSystemMemory::startUp();
    if ((_poolOptionFlags & (kPhysicalAllocator | kPageAllocator)) && kvSystemMemoryManager) {
        void* p = kvSystemMemoryManager->systemMallocPage(size);
        return p == kvSystemMemory::kFail ? nullptr : p;
    }
    return kvSystemMalloc(size);
}

void kvMallocMemoryPool::systemPut(void* block, size_t size) {
    if ((_poolOptionFlags & (kPhysicalAllocator | kPageAllocator)) && kvSystemMemoryManager)
        kvSystemMemoryManager->systemFreePage(block, size);
    else
        kvSystemFree(block);
}

u8* kvMallocMemoryPool::kvMalloc_malloc(size_t size) {
    const size_t h = (size > 65535 || _poolIndex > 255) ? 12 : 4;
    auto* c = static_cast<u8*>(systemGet(round4(h + size)));
    if (!c)
        return nullptr;
    H::setHeader(c, uint32_t(_poolIndex), uint32_t(size), 0, false, false, false, false);
    return c + h;
}

u8* kvMallocMemoryPool::kvMalloc_memalign(size_t alignment, size_t size) {
    const size_t A = std::max<size_t>({alignment, _alignment, 4});
    const size_t h = (size > 65535 || _poolIndex > 255) ? 12 : 4;
    // In front of the header: the system block's length (32 bits) and the header's distance from
    // the block's start (16 bits).
    const size_t total = round4(size + 2 * A + h + 6);
    auto* start = static_cast<u8*>(systemGet(total));
    if (!start)
        return nullptr;
    uintptr_t user = (reinterpret_cast<uintptr_t>(start) / A + 1) * A;
    while (user - reinterpret_cast<uintptr_t>(start) < h + 6)
        user += A;
    u8* c = reinterpret_cast<u8*>(user - h);
    H::setHeader(c, uint32_t(_poolIndex), uint32_t(size), 0, true, false, false, false);
    const uint16_t distance = uint16_t(c - start);
    std::memcpy(c - 2, &distance, 2);
    writeWord(c - 6, uint32_t(total));
    return c + h;
}

void kvMallocMemoryPool::kvMalloc_free(u8* user) {
    u8* c = H::headerOf(user);
    const size_t length = chunkLength(c);
    if (isAligned(c)) {
        const uint16_t distance = distanceOf(c);
        systemPut(c - distance, readWord(c - 6));
        return;
    }
    systemPut(c, length);
}

u8* kvMallocMemoryPool::kvMalloc_realloc(u8* user, size_t size) {
    u8* c = H::headerOf(user);
    const size_t oldSize = H::recordedSize(c);
    if (isAligned(c) || (_poolOptionFlags & (kPhysicalAllocator | kPageAllocator))) {
        u8* fresh = isAligned(c) ? kvMalloc_memalign(_alignment, size) : kvMalloc_malloc(size);
        if (!fresh)
            return nullptr;
        std::memcpy(fresh, user, std::min(oldSize, size));
        kvMalloc_free(user);
        return fresh;
    }
    const size_t oldH = H::headerLength(c);
    const size_t newH = (size > 65535 || _poolIndex > 255) ? 12 : 4;
    const size_t keep = std::min(oldSize, size);
    if (newH < oldH)
        std::memmove(c + newH, c + oldH, keep);
    auto* n = static_cast<u8*>(kvSystemRealloc(c, round4(size + std::max(oldH, newH))));
    if (!n) {
        if (newH < oldH)
            std::memmove(c + oldH, c + newH, keep);
        return nullptr;
    }
    if (newH > oldH)
        std::memmove(n + newH, n + oldH, keep);
    H::setHeader(n, uint32_t(_poolIndex), uint32_t(size), 0, false, false, false, false);
    return n + newH;
}

size_t kvMallocMemoryPool::sentinelFront(size_t alignment) const {
    if (!(_poolOptionFlags & kSentinels))
        return 0;
    return std::max<size_t>({alignment, _alignment, 4, 8});
}

kvMemory* kvMallocMemoryPool::memoryOperation(kvMemory* block, ptrdiff_t size, unsigned short alignment) {
    return triggerChecked(block, size, [&] { return operate(block, size, alignment, _poolOptionFlags); });
}

// The option flags come in as an argument: a gang block is made and freed without sentinels while
// other threads go on using the pool with its own flags.
kvMemory* kvMallocMemoryPool::operate(kvMemory* block, ptrdiff_t size, unsigned short alignment, int flags) {
    const bool freeing = size == -1;
    if (!operationPrologue(flags, size, mE110,
                           "kvMallocMemoryPool(E110): Assert-on-memory-operation is in effect and %s was "
                           "requested of pool %s (index %d).",
                           mInactive))
        return nullptr;
    enterAndLock();
    const size_t A = std::max<size_t>({alignment, _alignment, 4});
    const bool sentinels = (flags & kSentinels) != 0;
    const size_t F = sentinels ? std::max<size_t>(A, 8) : 0;
    const size_t extra = sentinels ? F + 4 : 0;
    auto* user = reinterpret_cast<u8*>(block);

    // Locates the data area of one of our blocks; false when its head sentinel is wrong.
    auto locate = [&](bool forFree, u8*& data, size_t& oldExtra) -> bool {
        data = user;
        oldExtra = 0;
        if (!sentinels)
            return true;
        const uint32_t head = readWord(user - 4);
        if (head != kHeadSentinel) {
            if (_messageLevel >= 1) {
                displayPoolStatistics(nullptr);
                kvMemoryReport(forFree ? mE89 : mE93, kMemoryReportError,
                               forFree ? "kvMallocMemoryPool::free(E89): Bad head sentinel.  Address 0x%lx, "
                                         "expected 0x%x, got 0x%x."
                                       : "kvMallocMemoryPool::realloc(E93): Bad head sentinel.  Address "
                                         "0x%lx, expected 0x%x, got 0x%x.",
                               (unsigned long)reinterpret_cast<uintptr_t>(user), kHeadSentinel, head);
            }
            return false;
        }
        const uint32_t front = readWord(user - 8);
        data = user - front;
        oldExtra = front + 4;
        const u8* c = H::headerOf(data);
        const uint32_t tail = readWord(data + round4(H::recordedSize(c)) - 4);
        if (tail != kTailSentinel && _messageLevel >= 1) {
            displayPoolStatistics(nullptr);
            kvMemoryReport(forFree ? mE88 : mE92, kMemoryReportError,
                           forFree ? "kvMallocMemoryPool::free(E88): Bad tail sentinel.  Address 0x%lx, "
                                     "expected 0x%x, got 0x%x."
                                   : "kvMallocMemoryPool::realloc(E92): Bad tail sentinel.  Address 0x%lx, "
                                     "expected 0x%x, got 0x%x.",
                           (unsigned long)reinterpret_cast<uintptr_t>(user), kTailSentinel, tail);
        }
        const int owner = int(H::poolIndex(c));
        if (owner != _poolIndex && _messageLevel >= 1) {
            displayPoolStatistics(nullptr);
            kvMemoryReport(forFree ? mE112 : mE113, kMemoryReportError,
                           "kvMallocMemoryPool::free(E112): Attempt to free user block 0x%08lx from pool[%d] "
                           "with pool[%d].",
                           (unsigned long)reinterpret_cast<uintptr_t>(data), owner, _poolIndex);
        }
        return true;
    };

    if (freeing) {
        if (!user)
            return unlockAndReturn(nullptr);
        u8* data;
        size_t oldExtra;
        if (!locate(true, data, oldExtra)) {
            if (_messageLevel >= 3)
                kvMemoryReport(mE90, kMemoryReportNotice,
                               "kvMallocMemoryPool::free(E90) - Invalid memory block 0x%lx.\n",
                               (unsigned long)reinterpret_cast<uintptr_t>(user));
            return unlockAndReturn(nullptr);
        }
        u8* c = H::headerOf(data);
        if (!sentinels && int(H::poolIndex(c)) != _poolIndex && _messageLevel >= 1) {
            displayPoolStatistics(nullptr);
            kvMemoryReport(mE112, kMemoryReportError,
                           "kvMallocMemoryPool::free(E112): Attempt to free user block 0x%08lx from pool[%d] "
                           "with pool[%d].",
                           (unsigned long)reinterpret_cast<uintptr_t>(data), int(H::poolIndex(c)),
                           _poolIndex);
        }
        if (flags & kFillMemory)
            std::memset(data, 0xFD, H::recordedSize(c));
        if (H::isGangMember(c)) {
            u8* record = c - 4;
            uint16_t distance;
            std::memcpy(&distance, record, 2);
            u8* gangRecord = record - distance;
            uint16_t liveCount;
            std::memcpy(&liveCount, gangRecord + 2, 2);
            if (liveCount == 0) {
                if (_messageLevel >= 3)
                    kvMemoryReport(mGangTwice, kMemoryReportNotice,
                                   "free() call on gang alloced memory that was already free (0x%08lx)",
                                   (unsigned long)reinterpret_cast<uintptr_t>(user));
                return unlockAndReturn(nullptr);
            }
            countGangMembers(0, 1);
            --liveCount;
            std::memcpy(gangRecord + 2, &liveCount, 2);
            if (liveCount == 0) {
                unlock();
                operate(reinterpret_cast<kvMemory*>(gangRecord - 8), -1, 8, flags & ~kSentinels);
                return nullptr;
            }
            return unlockAndReturn(nullptr);
        }
        countFree(H::recordedSize(c) - oldExtra, chunkLength(c));
        kvMalloc_free(data);
        return unlockAndReturn(nullptr);
    }

    int attempt = 0;
    while (_counters.netAllocated + size_t(size) > _maxSize || size_t(size) >= kvMaxBlockSize) {
        unlock();
        if (size_t(size) < kvMaxBlockSize &&
            allocationFailure(size_t(size), kAllocationFailureMaxSize, attempt++)) {
            lock();
            continue;
        }
        if (flags & kAssertOnMaxSizeReached) {
            if (_messageLevel >= 1) {
                displayPoolStatistics(nullptr);
                kvMemoryReport(mE101, kMemoryReportError,
                               "kvMallocMemoryPool(E101): Maximum memory size limit of %zu bytes reached in "
                               "pool %s (index %d).  %zu bytes already allocated.",
                               _maxSize, _poolName, _poolIndex, _counters.netAllocated);
            }
        } else if (_messageLevel >= 3) {
            kvMemoryReport(mE91, kMemoryReportNotice,
                           "kvMallocMemoryPool::memoryOperation(E91) - Operation refused request of %zu "
                           "bytes\nPool %s (index %d) has already allocated %zu bytes of maximum %zu bytes\n",
                           size_t(size), _poolName, _poolIndex, _counters.netAllocated, _maxSize);
        }
        return nullptr;
    }
    const size_t g = size_t(size) + extra;
    u8* data = nullptr;
    size_t oldUser = 0, oldLength = 0;
    u8* oldData = nullptr;
    bool inPlace = false;
    if (user) {
        size_t oldExtra;
        if (!locate(false, oldData, oldExtra))
            return unlockAndReturn(nullptr);
        const u8* c = H::headerOf(oldData);
        oldUser = H::recordedSize(c) - oldExtra;
        oldLength = chunkLength(c);
        if (A == 4 && oldExtra == extra && reinterpret_cast<uintptr_t>(oldData) % A == 0 &&
            !H::isLongGangLink(c) && !H::isGangMember(c)) {
            data = kvMalloc_realloc(oldData, g);
            inPlace = true;
        } else {
            data = A == 4 ? kvMalloc_malloc(g) : kvMalloc_memalign(A, g);
        }
    } else {
        data = A == 4 ? kvMalloc_malloc(g) : kvMalloc_memalign(A, g);
    }
    if (!data) {
        if (_messageLevel >= 3)
            kvMemoryReport(
                mE94, kMemoryReportNotice,
                "kvMallocMemoryPool::memoryOperation[%d](E94) - Operation failed on request of %zu bytes\n",
                _poolIndex, size_t(size));
        return unlockAndReturn(nullptr);
    }
    u8* c = H::headerOf(data);
    if (_messageLevel >= 1 && H::recordedSize(c) != g) {
        displayPoolStatistics(nullptr);
        kvMemoryReport(mE65, kMemoryReportError,
                       "%s(name %s)(index %d): Invalid or corrupted block at 0x%lx - %s", getClassName(),
                       getClassName(), _poolIndex, (unsigned long)reinterpret_cast<uintptr_t>(c),
                       "(E65) Software error - unexpected block size.");
    }
    if (_messageLevel >= 1 && reinterpret_cast<uintptr_t>(data) % A) {
        displayPoolStatistics(nullptr);
        kvMemoryReport(
            mE1, kMemoryReportError,
            "(E1) Software error - kvMallocMemoryPool::memoryOperation(0x%zx, 0x%zx) didn't align:  0x%lx\n",
            A, g, (unsigned long)reinterpret_cast<uintptr_t>(data));
    }
    u8* out = data + F;
    if (user) {
        if (!inPlace) {
            std::memmove(out, user, std::min(oldUser, size_t(size)));
            const u8* oc = H::headerOf(oldData);
            if (flags & kFillMemory)
                std::memset(oldData, 0xFD, H::recordedSize(oc));
            if (H::isGangMember(oc)) {
                unlock();
                free(block);
                lock();
            } else {
                countFree(oldUser, oldLength);
                kvMalloc_free(oldData);
            }
        } else {
            if (extra)
                std::memmove(out, data + F, std::min(oldUser, size_t(size)));
            countFree(oldUser, oldLength);
        }
    }
    if (sentinels) {
        writeWord(out - 8, uint32_t(F));
        writeWord(out - 4, kHeadSentinel);
        writeWord(data + round4(g) - 4, kTailSentinel);
    }
    countAllocation(size_t(size), chunkLength(c));
    if (!user) {
        if (flags & kFillMemory)
            std::memset(out, 0xCD, size_t(size));
        else if (flags & kZeroMemory)
            std::memset(out, 0, size_t(size));
    }
    return unlockAndReturn(reinterpret_cast<kvMemory*>(out));
}

kvMemory* kvMallocMemoryPool::callocAligned(size_t count, size_t size, unsigned short alignment) {
    if (size && count > (kvMaxBlockSize - 1) / size)
        return nullptr;
    kvMemory* block = memoryOperation(nullptr, ptrdiff_t(count * size), alignment);
    if (block && count * size != 0 && ((_poolOptionFlags & kFillMemory) || !(_poolOptionFlags & kZeroMemory)))
        std::memset(block, 0, count * size);
    return block;
}

void kvMallocMemoryPool::free(kvMemory* block) {
    if (_poolOptionFlags & kDelayFree) {
        addDelayedFreeBlock(block, getMemorySize(block));
        return;
    }
    memoryOperation(block, -1, _alignment);
}

namespace {
const u8* headerOfUser(const kvMemory* block) {
    const auto* u = reinterpret_cast<const u8*>(block);
    if (readWord(u - 4) == kvMallocMemoryPool::kHeadSentinel)
        u -= readWord(u - 8);
    return H::headerOf(u);
}
} // namespace

bool kvMallocMemoryPool::contains(const kvMemory* block) {
    return block && getMemoryPoolByIndex(int(H::poolIndex(headerOfUser(block)))) == this;
}

size_t kvMallocMemoryPool::getMemorySize(const kvMemory* block) {
    return block ? H::recordedSize(headerOfUser(block)) : 0;
}

int kvMallocMemoryPool::getMemoryBlockMemoryPoolIndex(const kvMemory* block) {
    return block ? int(H::poolIndex(headerOfUser(block))) : -1;
}

kvResult kvMallocMemoryPool::setContainingMemoryPool(const kvMemory* block, kvMemoryPool* pool) {
    if (!block || !pool)
        return kFailure;
    if (!(_poolIndex >= 256 || pool->getMemoryPoolIndex() < 256))
        return kFailure;
    u8* c = const_cast<u8*>(headerOfUser(block));
    if (!H::isExtended(c) && pool->getMemoryPoolIndex() > 255)
        return kFailure;
    H::setPoolIndex(c, uint32_t(pool->getMemoryPoolIndex()));
    return kSuccess;
}

bool kvMallocMemoryPool::isReassignable(kvMemoryPool* pool) {
    return _poolIndex > 255 || (pool && pool->getMemoryPoolIndex() <= 255);
}

kvResult kvMallocMemoryPool::gangAlloc(unsigned short count, const size_t* sizes, kvMemory** blocks) {
    auto refuse = [&]() { return refuseGang(count, blocks); };
    // Elements lie on 8-byte boundaries inside the gang block: alignments above 8 cannot be met.
    if (_alignment > 8)
        return refuse();
    const bool sentinels = (_poolOptionFlags & kSentinels) != 0;
    const size_t S = sentinels ? 12 : 0;
    size_t total = 8 + 4;
    for (unsigned i = 0; i < count; ++i) {
        if (sizes[i] >= kvMaxBlockSize)
            return refuse();
        const size_t h = (sizes[i] + S > 65535 || _poolIndex > 255) ? 12 : 4;
        total += ((h + round4(sizes[i] + S)) + 8 + 7) & ~size_t(7);
    }
    if (total > 0xFFF0)
        return refuse(); // the 16-bit link records cannot reach further
    // The pool's net size is read under its lock (another thread may be changing it); the
    // callback runs without it.
    auto netAllocated = [this] {
        enterAndLock();
        const size_t net = _counters.netAllocated;
        unlock();
        return net;
    };
    int attempt = 0;
    for (size_t net; (net = netAllocated()) + total > _maxSize;) {
        if (allocationFailure(total, kAllocationFailureMaxSize, attempt++))
            continue;
        if (_poolOptionFlags & kAssertOnMaxSizeReached) {
            if (_messageLevel >= 1)
                kvMemoryReport(mE98, kMemoryReportError,
                               "kvMallocMemoryPool(E98): Maximum memory size limit of %zu bytes reached in "
                               "pool %s (index %d).  %zu bytes already allocated.",
                               _maxSize, _poolName, _poolIndex, net);
        } else if (_messageLevel >= 3) {
            kvMemoryReport(mE100, kMemoryReportNotice,
                           "kvMallocMemoryPool(E100) - refused request of %zu bytes\nPool %s (index %d) has "
                           "already allocated %zu bytes of maximum %zu bytes\n",
                           total, _poolName, _poolIndex, net, _maxSize);
        }
        return refuse();
    }
    // The gang block itself carries no sentinels: its elements do.
    auto* data = reinterpret_cast<u8*>(operate(nullptr, ptrdiff_t(total), 8, _poolOptionFlags & ~kSentinels));
    if (!data)
        return refuse();
    // The counters are shared with other threads' operations on this pool.
    enterAndLock();
    countGangMembers(count, 0);
    unlock();
    writeWord(data + 4, uint32_t(total));
    u8* gangRecord = data + 8;
    u8* record = gangRecord;
    for (unsigned i = 0; i < count; ++i) {
        const uint16_t distance = uint16_t(record - gangRecord);
        const uint16_t liveCount = i == 0 ? uint16_t(count) : 0;
        std::memcpy(record, &distance, 2);
        std::memcpy(record + 2, &liveCount, 2);
        u8* c = record + 4;
        H::setHeader(c, uint32_t(_poolIndex), uint32_t(sizes[i] + S), 0, false, true, false, false);
        u8* u = H::userOf(c);
        if (sentinels) {
            writeWord(u, 8);
            writeWord(u + 4, kHeadSentinel);
            writeWord(u + round4(sizes[i] + S) - 4, kTailSentinel);
            u += 8;
        }
        blocks[i] = reinterpret_cast<kvMemory*>(u);
        const uintptr_t end = reinterpret_cast<uintptr_t>(c) + H::headerLength(c) + round4(sizes[i] + S);
        record = reinterpret_cast<u8*>((end + 7) & ~uintptr_t(7));
    }
    return kSuccess;
}

kvResult kvMallocMemoryPool::gangFree(unsigned count, kvMemory** blocks) {
    if (!count || !blocks || !blocks[0])
        return kFailure;
    u8* u = reinterpret_cast<u8*>(blocks[0]);
    if (readWord(u - 4) == kHeadSentinel)
        u -= readWord(u - 8);
    u8* c = H::headerOf(u);
    if (!H::isGangMember(c))
        return kFailure;
    u8* record = c - 4;
    uint16_t distance, liveCount;
    std::memcpy(&distance, record, 2);
    u8* gangRecord = record - distance;
    enterAndLock();
    std::memcpy(&liveCount, gangRecord + 2, 2);
    countGangMembers(0, liveCount);
    liveCount = 0;
    std::memcpy(gangRecord + 2, &liveCount, 2);
    unlock();
    operate(reinterpret_cast<kvMemory*>(gangRecord - 8), -1, 8, _poolOptionFlags & ~kSentinels);
    return kSuccess;
}

} // namespace Zuz::Core
