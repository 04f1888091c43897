#include "engine/core/object/kvArenaMemoryPool.h"

#include "engine/core/alloc/kvArenaCore.h"
#include "engine/core/alloc/kvMemoryMap.h"
#include "engine/core/object/kvMemory.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__GNUC__) && !defined(__clang__)
// GCC pairs the pool counters' adds and subtractions on every free into vector operations (some
// twenty instructions where six adds to memory do): no such pairing in this file.
#pragma GCC optimize("no-tree-slp-vectorize")
#endif

namespace Zuz::Core {

// ---------------------------------------------------------------------------------------------

static_assert(int(kvArenaHost::kNoChecking) == int(kvMemoryPool::kNoChecking) &&
              int(kvArenaHost::kLightChecking) == int(kvMemoryPool::kLightChecking) &&
              int(kvArenaHost::kModerateChecking) == int(kvMemoryPool::kModerateChecking) &&
              int(kvArenaHost::kHeavyChecking) == int(kvMemoryPool::kHeavyChecking));
static_assert(int(kvArenaHost::kContiguous) == int(kvMemoryPool::kContiguous) &&
              int(kvArenaHost::kAssertOnMaxSizeReached) == int(kvMemoryPool::kAssertOnMaxSizeReached) &&
              int(kvArenaHost::kAssertOnPreSizeReached) == int(kvMemoryPool::kAssertOnPreSizeReached) &&
              int(kvArenaHost::kAssertOnSystemMemoryExhausted) ==
                  int(kvMemoryPool::kAssertOnSystemMemoryExhausted));
static_assert(std::is_same_v<kvArenaHost::WalkCallback, kvMemoryPool::WalkCallback>);

namespace {
kvArenaMemoryPool& poolOf(void* pool) {
    return *static_cast<kvArenaMemoryPool*>(pool);
}
const kvArenaMemoryPool& poolOf(const void* pool) {
    return *static_cast<const kvArenaMemoryPool*>(pool);
}
} // namespace

const kvArenaHostCalls kvArenaMemoryPool::kHostCalls{
    .lock = [](void* pool) { poolOf(pool).lock(); },
    .unlock = [](void* pool) { poolOf(pool).unlock(); },
    .allocationFailure = [](void* pool, size_t size, kvAllocationFailureReason reason,
                            int attempt) { return poolOf(pool).allocationFailure(size, reason, attempt); },
    .displayPoolStatistics = [](void* pool, const char* title) { poolOf(pool).displayPoolStatistics(title); },
    .checkHeapInternal = [](void* pool) { return poolOf(pool).checkHeapInternal(); },
    .getRawMemoryForPool = [](void* pool) { return poolOf(pool).getRawMemoryForPool(); },
    .arenaAllocate = [](void* pool, void* address,
                        size_t size) { return poolOf(pool).arenaAllocate(address, size); },
    .arenaDeallocate = [](void* pool, void* address,
                          size_t size) { return poolOf(pool).arenaDeallocate(address, size); },
    .getClassName = [](const void* pool) { return poolOf(pool).getClassName(); },
    .getPoolSize = [](const void* pool) { return poolOf(pool).getPoolSize(); },
};

// The allocator core over this pool's host, with the state the pool holds at hand.
inline kvArenaCore kvArenaMemoryPool::arenaCore() const {
    return kvArenaCore(_host, _arenaState);
}

kvArenaMemoryPool::~kvArenaMemoryPool() {
    releaseState();
}

bool kvArenaMemoryPool::allocateState() {
    if (!_arenaState)
        _arenaState = static_cast<kvArenaState*>(kvSystemCalloc(1, sizeof(kvArenaState)));
    if (_arenaState && !_arenaState->_arenaTable) {
        _arenaState->_arenaTable = static_cast<uintptr_t*>(kvSystemCalloc(16, sizeof(uintptr_t)));
        _arenaState->_arenaTableCapacity = _arenaState->_arenaTable ? 16 : 0;
    }
    if (!_arenaState || !_arenaState->_arenaTable) {
        static kvMemoryMessage message;
        kvMemoryReport(message, kMemoryReportError, "Unable to allocate memory for arena state.");
        return false;
    }
    return true;
}

void kvArenaMemoryPool::releaseState() {
    if (!_arenaState)
        return;
    kvSystemFree(_arenaState->_arenaTable);
    kvSystemFree(_arenaState);
    _arenaState = nullptr;
}

void kvArenaMemoryPool::bootstrapInit() {
    kvMemoryPool::bootstrapInit();
    _poolRank = kNonRawMemoryPoolBase;
    _smallestChunkSize = 16;
    allocateState();
}

void kvArenaMemoryPool::bootstrapReset() {
    if (!_arenaState) {
        kvMemoryPool::bootstrapReset();
        return;
    }
    if (!_fixedSize && _arenaState->_maxFastBinSize) {
        std::lock_guard<kvMemoryPool> guard(*this);
        arenaCore().consolidate();
    }
    kvMemoryPool::bootstrapReset();
}

bool kvArenaMemoryPool::setMemoryPoolIndex(int index) {
    _poolIndex = index;
    _smallestChunkSize = index < 256 ? 16 : 24;
    return index >= 256;
}

void* kvArenaMemoryPool::kvArena_malloc(size_t n) {
    return arenaCore().malloc(n);
}
void kvArenaMemoryPool::kvArena_free(void* user) {
    arenaCore().free(user);
}
void* kvArenaMemoryPool::kvArena_realloc(void* user, size_t n) {
    return arenaCore().realloc(user, n);
}
void* kvArenaMemoryPool::kvArena_memalign(size_t alignment, size_t n) {
    return arenaCore().memalign(alignment, n);
}
bool kvArenaMemoryPool::consolidate() {
    return _arenaState && arenaCore().consolidate();
}

size_t kvArenaMemoryPool::kvArena_musable(void* user) {
    if (!user)
        return 0;
    kvArenaCore core(_host, _arenaState);
    u8* c = H::headerOf(user);
    const u32 size = H::chunkSize(c);
    if (c == _arenaState->_top || !H::previousInUse(c + size))
        return 0;
    return size - H::headerLength(c);
}

int kvArenaMemoryPool::kvArena_mallopt(int parameter, int value) {
    kvArenaCore core(_host, _arenaState);
    core.consolidate();
    kvArenaState* S = _arenaState;
    switch (parameter) {
    case 1:
        if (value < 0 || value > 80)
            return 0;
        S->_maxFastBinSize = (value == 0 ? 8u : std::max<u32>(_smallestChunkSize, u32(value + 11) & ~7u)) |
                             (S->_maxFastBinSize & 3u);
        return 1;
    case -1:
        S->_trimThreshold = u32(value);
        return 1;
    case -2:
        S->_topPad = u32(value);
        return 1;
    case -3:
        S->_mapThreshold = u32(value);
        return 1;
    case -4:
        if (value != 0)
            return 0;
        S->_mapMaximum = 0;
        return 1;
    }
    return 0;
}

void* kvArenaMemoryPool::kvArena_calloc(size_t count, size_t size) {
    if (size && count > (kvMaxBlockSize - 1) / size)
        return nullptr;
    kvArenaCore core(_host, _arenaState);
    void* block = core.malloc(count * size);
    if (!block)
        return nullptr;
    u8* c = H::headerOf(block);
    if (!H::isMapped(c)) {
        const u32 usable = H::chunkSize(c) - H::headerLength(c);
        if (usable < 12)
            core.plainError(mNclears, "nclears >= 3");
        std::memset(block, 0, usable);
    }
    return block;
}

void** kvArenaMemoryPool::kvArena_icalloc(size_t count, size_t size, void** array) {
    return kvArenaIndependentAlloc(count, &size, 3, array);
}
void** kvArenaMemoryPool::kvArena_icomalloc(size_t count, const size_t* sizes, void** array) {
    return kvArenaIndependentAlloc(count, sizes, 0, array);
}
void** kvArenaMemoryPool::kvArenaIndependentAlloc(size_t count, const size_t* sizes, int flags,
                                                  void** array) {
    if (count && !sizes)
        return nullptr;
    return arenaCore().independentAlloc(count, sizes, flags, array);
}

void* kvArenaMemoryPool::kvArena_vmalloc(size_t n) {
    kvArenaCore core(_host, _arenaState);
    if (_arenaState->_maxFastBinSize == 0)
        core.consolidate();
    return core.memalign(_arenaState->_pageSize, n);
}
void* kvArenaMemoryPool::kvArena_pvalloc(size_t n) {
    kvArenaCore core(_host, _arenaState);
    if (_arenaState->_maxFastBinSize == 0)
        core.consolidate();
    const size_t page = _arenaState->_pageSize;
    return core.memalign(page, n < kvMaxBlockSize ? (n + page - 1) / page * page : n);
}
bool kvArenaMemoryPool::kvArena_mtrim(size_t pad) {
    kvArenaCore core(_host, _arenaState);
    core.consolidate();
    return core.systemTrim(pad, false);
}
bool kvArenaMemoryPool::trim(bool force) {
    if (!_arenaState)
        return false;
    std::lock_guard<kvMemoryPool> guard(*this);
    return arenaCore().trim(force);
}
kvResult kvArenaMemoryPool::trimArenaBlock(int index, uintptr_t start, uintptr_t end, bool force) {
    return arenaCore().trimArenaBlock(index, start, end, force);
}
kvResult kvArenaMemoryPool::trimFreeBlockRange(uintptr_t start, uintptr_t end) {
    return arenaCore().trimFreeBlockRange(start, end);
}
kvResult kvArenaMemoryPool::moveFreeBlockToTop(void* chunk, size_t size) {
    return arenaCore().moveFreeBlockToTop(chunk, size);
}
kvArenaMallinfo kvArenaMemoryPool::kvArena_mallinfo() {
    return kvArenaMallinfo{};
}
void kvArenaMemoryPool::kvArena_mstats() {
    std::fprintf(stderr, "max system bytes = %10u\n", 0u);
    std::fprintf(stderr, "system bytes     = %10u\n", 0u);
    std::fprintf(stderr, "in use bytes     = %10u\n", 0u);
}

void kvArenaMemoryPool::dumpState(int flags) {
    if (!_arenaState)
        return;
    {
        std::lock_guard<kvMemoryPool> guard(*this);
        kvArenaCore core(_host, _arenaState);
        if (_arenaState->_maxFastBinSize == 0)
            core.consolidate();
        unsigned long long fastBlocks = 0, fastBytes = 0;
        if (flags & 1)
            core.dumpArenas();
        if (flags & 2)
            core.dumpFastBins(fastBlocks, fastBytes);
        else if (flags & 4)
            for (u32 i = 0; i < kFastBinCount; ++i)
                core.forFastBin(i, [&](const u8* c) {
                    ++fastBlocks;
                    fastBytes += H::chunkSize(c);
                });
        if (flags & 4)
            core.dumpBins(fastBlocks, fastBytes);
    }
    if (flags & 8) {
        kvMemoryOutput("All arena blocks:\n");
        displayAllBlocks();
    }
}

// ---------------------------------------------------------------------------------------------
// The pool interface.

namespace {
uint32_t readWord(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void writeWord(void* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}
void writeTail(u8* p) {
    p[0] = 0xBF;
    p[1] = p[2] = p[3] = 0xBB;
}
} // namespace

// The common case of a pool without sentinels, fill patterns or operation asserts, at the
// default alignment: the same steps as the general path with nothing to decide on the way.
inline bool kvArenaMemoryPool::takesQuickPath(unsigned short alignment) const {
    return !(_poolOptionFlags & kGeneralPathOptions) && (alignment | _alignment) <= 8 && _isActive &&
           _arenaState;
}

// The same for malloc and free at the pool's own alignment while no trigger is set, as few
// branches as the fields allow (malloc and free take it on every call).
inline bool kvArenaMemoryPool::quickPathOpen() const {
    return !((_poolOptionFlags & (kGeneralPathOptions | kDelayFree)) | _checkTriggerFlags |
             (_alignment > 8)) &&
           _isActive && _arenaState;
}

kvMemory* kvArenaMemoryPool::memoryOperation(kvMemory* block, ptrdiff_t size, unsigned short alignment) {
    if (_checkTriggerFlags) [[unlikely]]
        return triggerCheckedOperation(block, size, alignment);
    if (takesQuickPath(alignment)) [[likely]] {
        if (size == -1) {
            if (block && quickFree(block))
                return nullptr;
        } else if (!block && size_t(size) < kvMaxBlockSize) {
            return quickMalloc(size_t(size));
        }
    }
    return generalMemoryOperation(block, size, alignment);
}

kvMemory* kvArenaMemoryPool::triggerCheckedOperation(kvMemory* block, ptrdiff_t size,
                                                     unsigned short alignment) {
    return triggerChecked(block, size, [&] { return generalMemoryOperation(block, size, alignment); });
}

// The counters of one block on the quick paths.
[[gnu::always_inline]] inline void kvArenaMemoryPool::countBlock(size_t size, size_t overhead,
                                                                 bool allocation) {
    count(size, overhead, allocation);
}

// An allocation the fast bins do not serve: the bins, the top and growth (an empty fast bin is
// looked at there again). The lock is held; a failure gives it back and answers null.
void* kvArenaMemoryPool::quickMallocFromBins(size_t size, uint32_t& chunk) {
    kvArenaCore core(_host, _arenaState);
    void* result = core.mallocFull(size);
    if (!result) [[unlikely]] {
        if (_messageLevel >= 3)
            kvMemoryReport(mE94, kMemoryReportNotice,
                           "kvArenaMemoryPool::memoryOperation[%d](E94) - Operation failed on request of "
                           "%zu bytes\n",
                           _poolIndex, size);
        unlock();
        return nullptr;
    }
    u8* c = H::headerOf(result);
    // The chunk size and the recorded size from one reading of a one-word header.
    const u32 w = H::word0(c);
    u32 recorded;
    if (!(w & H::kExtended)) [[likely]] {
        recorded = H::shortRecordedSize(w);
        chunk = H::shortChunkSize(w);
    } else {
        recorded = H::recordedSize(c);
        chunk = H::chunkSize(c);
    }
    if (_messageLevel >= 1 && recorded != size) [[unlikely]]
        core.blockError(mE65, c, "(E65) Software error - unexpected block size.");
    return result;
}

[[gnu::always_inline]] inline kvMemory* kvArenaMemoryPool::quickMalloc(size_t size) {
    lock();
    kvArenaState* const S = _arenaState;
    void* result;
    u32 chunk;
    // A fast-bin chunk for a one-word header without checks to run: popped and its header
    // written here. The header is written from the request, so its recorded size is the request
    // by construction. Fast-bin sizes are small requests, whose chunk size takes a one-word header.
    const u32 nb = std::max<u32>(u32(size + 4 + 7) & ~7u, _smallestChunkSize);
    const u32 fast = S->_maxFastBinSize;
    if (nb <= fast && (fast & kFastFlagFreed) && S->_fastBins[nb / 8 - 2] &&
        !(_heapIntegrityCheckLevel | (_poolOptionFlags & kContiguous) | (_poolIndex >> 8))) [[likely]] {
        u32& bin = S->_fastBins[nb / 8 - 2];
        u8* victim = reinterpret_cast<u8*>(S->_linkBase + bin);
        const u32 old = H::word0(victim);
        bin = *reinterpret_cast<const u32*>(victim + ((old & H::kExtended) ? 12 : 4));
        H::word0(victim) = kvArenaCore::shortInUseWord(old, u32(size), nb, u32(_poolIndex), false);
        result = victim + 4;
        chunk = nb;
    } else {
        result = quickMallocFromBins(size, chunk);
        if (!result) [[unlikely]]
            return nullptr;
    }
    countBlock(size, chunk, true);
    unlock();
    // The block is the caller's from here on; clearing it needs no lock.
    if (_poolOptionFlags & kZeroMemory)
        std::memset(result, 0, size);
    return static_cast<kvMemory*>(result);
}

kvMemory* kvArenaMemoryPool::malloc(size_t size) {
    if (quickPathOpen() && size < kvMaxBlockSize) [[likely]]
        return quickMalloc(size);
    return memoryOperation(nullptr, ptrdiff_t(size), _alignment);
}

[[gnu::always_inline]] inline bool kvArenaMemoryPool::quickFree(kvMemory* block) {
    auto* user = reinterpret_cast<u8*>(block);
    enterAndLock();
    // The state is looked at under the lock only: another thread may be changing it.
    if (_arenaState->_maxFastBinSize == 0) [[unlikely]]
        arenaCore().consolidate();
    u8* c = H::headerOf(user);
    const u32 w = H::word0(c);
    if (!(w & H::kExtended)) [[likely]] {
        // A one-word header: no system block, and the word before the block is this header,
        // never the head sentinel (whose top bit is set).
        if (((w >> 21) & 0xFFu) != u32(_poolIndex) || (w & H::kGangMember)) [[unlikely]] {
            unlock();
            return false;
        }
        const u32 recorded = H::shortRecordedSize(w);
        const u32 size = H::shortChunkSize(w);
        countBlock(recorded, size, false);
        kvArenaState* const S = _arenaState;
        if (size <= S->_maxFastBinSize && _heapIntegrityCheckLevel == kNoChecking) [[likely]] {
            // Step 1 of a free: onto its fast bin. The flag word is written only when it changes,
            // so that frees leave its cache line shared.
            if ((S->_maxFastBinSize & (kFastFlagFreed | kFastFlagHaveFast)) !=
                (kFastFlagFreed | kFastFlagHaveFast))
                S->_maxFastBinSize |= kFastFlagFreed | kFastFlagHaveFast;
            u32& bin = S->_fastBins[size / 8 - 2];
            *reinterpret_cast<u32*>(c + 4) = bin;
            bin = u32(reinterpret_cast<uintptr_t>(c) - S->_linkBase);
        } else if (_heapIntegrityCheckLevel == kNoChecking) {
            // Above the fast-bin limit with no checks to run, the allocator core's free comes to
            // this: the chunk's size is known already.
            arenaCore().freeChunk(c, size);
        } else {
            arenaCore().free(user);
        }
        unlock();
        return true;
    }
    // Sentinel blocks, blocks of other pools, gang members and system blocks take the general path.
    if (readWord(user - 4) == kHeadSentinel || H::poolIndex(c) != u32(_poolIndex) ||
        (H::word0(c) & H::kGangMember) || H::isSystemBlock(c)) [[unlikely]] {
        unlock();
        return false;
    }
    countBlock(H::recordedSize(c), H::chunkSize(c), false);
    arenaCore().free(user);
    unlock();
    return true;
}

kvMemory* kvArenaMemoryPool::generalMemoryOperation(kvMemory* block, ptrdiff_t size,
                                                    unsigned short alignment) {
    const bool freeing = size == -1;
    if (!operationPrologue(_poolOptionFlags, size, mE110,
                           "kvArenaMemoryPool(E110): Assert-on-memory-operation is in effect and %s was "
                           "requested from pool %s.",
                           mInactive))
        return nullptr;
    if (!freeing && size_t(size) >= kvMaxBlockSize) {
        allocationFailure(size_t(size), kAllocationFailureMaxSize, 0);
        if (_messageLevel >= 3)
            kvMemoryReport(
                mE94, kMemoryReportNotice,
                "kvArenaMemoryPool::memoryOperation[%d](E94) - Operation failed on request of %zu bytes\n",
                _poolIndex, size_t(size));
        return nullptr;
    }
    enterAndLock();
    kvArenaCore core(_host, _arenaState);
    if (_arenaState->_maxFastBinSize == 0)
        core.consolidate();
    const bool sentinels = (_poolOptionFlags & kSentinels) != 0;
    const size_t A = std::max<size_t>({alignment, _alignment, 8});
    const size_t extra = sentinels ? A + 4 : 0;
    auto* user = reinterpret_cast<u8*>(block);

    if (freeing) {
        if (!user)
            return unlockAndReturn(nullptr);
        u8* arenaUser = user;
        size_t oldExtra = 0;
        const uint32_t head = readWord(user - 4);
        bool rejected = false;
        if (sentinels || head == kHeadSentinel) {
            if (head != kHeadSentinel) {
                if (_messageLevel >= 1) {
                    displayPoolStatistics(nullptr);
                    kvMemoryReport(mE89, kMemoryReportError,
                                   "kvArenaMemoryPool::free(E89): Bad head sentinel.  Address 0x%lx, "
                                   "expected 0x%x, got 0x%x.",
                                   (unsigned long)reinterpret_cast<uintptr_t>(user), kHeadSentinel, head);
                }
                rejected = true;
            } else {
                const uint32_t offset = readWord(user - 8);
                if (offset > kMaxSentinelOffset) {
                    if (_messageLevel >= 1)
                        kvMemoryReport(mE107, kMemoryReportError,
                                       "kvArenaMemoryPool::free(E107): Bad head sentinel off.  Address "
                                       "0x%lx, Offset 0x%x.",
                                       (unsigned long)reinterpret_cast<uintptr_t>(user), offset);
                    return unlockAndReturn(nullptr);
                }
                arenaUser = user - offset;
                oldExtra = offset + 4;
                const u8* c = H::headerOf(arenaUser);
                const size_t userSize = H::recordedSize(c) - oldExtra;
                const uint32_t tail = readWord(user + userSize);
                if (tail != kTailSentinel && _messageLevel >= 1) {
                    displayPoolStatistics(nullptr);
                    kvMemoryReport(sentinels ? mE88 : mE108, kMemoryReportError,
                                   sentinels ? "kvArenaMemoryPool::free(E88): Bad tail sentinel.  Address "
                                               "0x%lx, expected 0x%x, got 0x%x."
                                             : "kvArenaMemoryPool::free(E108): Bad tail sentinel.  Address "
                                               "0x%lx, expected 0x%x, got 0x%x.",
                                   (unsigned long)reinterpret_cast<uintptr_t>(user), kTailSentinel, tail);
                }
            }
        }
        if (rejected) {
            if (_messageLevel >= 3)
                kvMemoryReport(mE90, kMemoryReportNotice,
                               "kvArenaMemoryPool::free(E90) - Invalid memory block 0x%lx.\n",
                               (unsigned long)reinterpret_cast<uintptr_t>(user));
            return unlockAndReturn(nullptr);
        }
        u8* c = H::headerOf(arenaUser);
        const int owner = int(H::poolIndex(c));
        if (owner != _poolIndex) {
            kvMemoryPool* other = getMemoryPoolByIndex(owner);
            if (_messageLevel >= 3)
                kvMemoryReport(mE112, kMemoryReportNotice,
                               "kvArenaMemoryPool::free(E112): Attempt to free or realloc user block 0x%08lx "
                               "from pool[%d - %s] with pool[%d - %s].",
                               (unsigned long)reinterpret_cast<uintptr_t>(user), owner,
                               other ? other->getName() : "", _poolIndex, _poolName);
            unlock();
            if (other && other != this)
                other->reallocAligned(block, size_t(-1), (unsigned short)A);
            return nullptr;
        }
        const u32 chunk = H::chunkSize(c);
        if (_poolOptionFlags & kFillMemory)
            std::memset(c + H::headerLength(c), 0xFD, chunk - H::headerLength(c));
        if (H::isSystemBlock(c)) {
            countFree(H::recordedSize(c) - oldExtra, chunk);
            kvSystemFree(c - 4); // the header sits 4 bytes into its system block
        } else if (H::isGangMember(c)) {
            u8* record = c - (H::isLongGangLink(c) ? 6 : 4);
            const uint16_t distance = *reinterpret_cast<uint16_t*>(record);
            u8* first = record - distance;
            auto* live = reinterpret_cast<uint16_t*>(first + 2);
            if (*live == 0) {
                if (_messageLevel >= 3)
                    kvMemoryReport(mGangTwice, kMemoryReportNotice,
                                   "free() call on gang alloced memory that was already free (0x%08lx)",
                                   (unsigned long)reinterpret_cast<uintptr_t>(user));
            } else {
                countGangMembers(0, 1);
                if (--*live == 0) {
                    u8* master = first - 8;
                    unlock();
                    free(reinterpret_cast<kvMemory*>(master));
                    return nullptr;
                }
            }
        } else {
            countFree(H::recordedSize(c) - oldExtra, chunk);
            core.free(arenaUser);
        }
        return unlockAndReturn(nullptr);
    }

    void* result = nullptr;
    const size_t request = size_t(size) + extra;
    if (!user) {
        result = A == 8 ? core.malloc(request) : core.memalign(A, request);
    } else {
        u8* arenaUser = user;
        size_t oldExtra = 0;
        const uint32_t head = readWord(user - 4);
        if (head == kHeadSentinel) {
            const uint32_t offset = readWord(user - 8);
            if (offset > kMaxSentinelOffset)
                return unlockAndReturn(nullptr);
            arenaUser = user - offset;
            oldExtra = offset + 4;
            const u8* hc = H::headerOf(arenaUser);
            const uint32_t tail = readWord(user + (H::recordedSize(hc) - oldExtra));
            if (tail != kTailSentinel && _messageLevel >= 1) {
                displayPoolStatistics(nullptr);
                kvMemoryReport(mE92, kMemoryReportError,
                               "kvArenaMemoryPool::realloc(E92): Bad tail sentinel.  Address 0x%lx, expected "
                               "0x%x, got 0x%x.",
                               (unsigned long)reinterpret_cast<uintptr_t>(user), kTailSentinel, tail);
            }
        } else if (sentinels && _messageLevel >= 1) {
            // A sentinel pool's block without its head sentinel can only be corruption.
            displayPoolStatistics(nullptr);
            kvMemoryReport(mE109, kMemoryReportError,
                           "kvArenaMemoryPool::realloc(E109): Invalid memory block header.  Address 0x%lx.",
                           (unsigned long)reinterpret_cast<uintptr_t>(user));
            return unlockAndReturn(nullptr);
        }
        u8* c = H::headerOf(arenaUser);
        const int owner = int(H::poolIndex(c));
        if (owner != _poolIndex) {
            kvMemoryPool* other = getMemoryPoolByIndex(owner);
            if (_messageLevel >= 3)
                kvMemoryReport(mE113, kMemoryReportNotice,
                               "kvArenaMemoryPool::free(E113): Attempt to free or realloc user block 0x%08lx "
                               "from pool[%d - %s] with pool[%d - %s].",
                               (unsigned long)reinterpret_cast<uintptr_t>(user), owner,
                               other ? other->getName() : "", _poolIndex, _poolName);
            unlock();
            return other && other != this ? other->reallocAligned(block, size_t(size), (unsigned short)A)
                                          : nullptr;
        }
        const size_t oldUserSize = H::recordedSize(c) - oldExtra;
        const u32 oldChunk = H::chunkSize(c);
        const bool systemBlock = H::isSystemBlock(c);
        const bool gang = H::isGangMember(c);
        const bool move = (A > 8 && size_t(size) > oldUserSize) || oldExtra != extra ||
                          reinterpret_cast<uintptr_t>(arenaUser) % A != 0 || systemBlock || gang;
        if (move) {
            void* fresh = A == 8 ? core.malloc(request) : core.memalign(A, request);
            if (fresh) {
                std::memcpy(static_cast<u8*>(fresh) + (sentinels ? A : 0), user,
                            std::min(size_t(size), oldUserSize));
                unlock();
                free(block);
                lock();
                result = fresh;
            }
        } else {
            result = core.realloc(arenaUser, request);
            if (result)
                countFree(oldUserSize, oldChunk);
        }
    }
    if (!result) {
        if (_messageLevel >= 3)
            kvMemoryReport(
                mE94, kMemoryReportNotice,
                "kvArenaMemoryPool::memoryOperation[%d](E94) - Operation failed on request of %zu bytes\n",
                _poolIndex, size_t(size));
        return unlockAndReturn(nullptr);
    }
    u8* c = H::headerOf(result);
    if (_messageLevel >= 1 && H::recordedSize(c) != request)
        core.blockError(mE65, c, "(E65) Software error - unexpected block size.");
    u8* out = static_cast<u8*>(result);
    if (sentinels) {
        out += A;
        writeWord(out - 8, uint32_t(A));
        writeWord(out - 4, kHeadSentinel);
        writeTail(out + size);
    }
    countAllocation(size_t(size), H::chunkSize(c));
    unlock();
    // The block is the caller's from here on; filling it needs no lock.
    if (!user) {
        if (_poolOptionFlags & kFillMemory)
            std::memset(out, 0xCD, size_t(size));
        else if (_poolOptionFlags & kZeroMemory)
            std::memset(out, 0, size_t(size));
    }
    return reinterpret_cast<kvMemory*>(out);
}

kvMemory* kvArenaMemoryPool::callocAligned(size_t count, size_t size, unsigned short alignment) {
    if (size && count > (kvMaxBlockSize - 1) / size)
        return nullptr;
    const size_t total = count * size;
    kvMemory* block = memoryOperation(nullptr, ptrdiff_t(total), alignment);
    const bool zeroed = (_poolOptionFlags & (kZeroMemory | kFillMemory)) == kZeroMemory;
    if (block && total && !zeroed)
        std::memset(block, 0, total);
    return block;
}

void kvArenaMemoryPool::free(kvMemory* block) {
    if (quickPathOpen()) [[likely]] {
        if (block && !quickFree(block))
            generalMemoryOperation(block, -1, _alignment);
        return;
    }
    if (_poolOptionFlags & kDelayFree) {
        addDelayedFreeBlock(block, getMemorySize(block));
        return;
    }
    memoryOperation(block, -1, _alignment);
}

kvResult kvArenaMemoryPool::gangAlloc(unsigned short count, const size_t* sizes, kvMemory** blocks) {
    if (_alignment > 8)
        return refuseGang(count, blocks);
    const bool sentinels = (_poolOptionFlags & kSentinels) != 0;
    const size_t S = sentinels ? 12 : 0;
    size_t total = S + 4;
    for (unsigned i = 0; i < count; ++i) {
        if (sizes[i] >= kvMaxBlockSize)
            total = kvMaxBlockSize;
        if (total >= kvMaxBlockSize)
            break;
        const size_t h = (S + sizes[i] > 65535 || _poolIndex > 255) ? 12 : 4;
        total += ((h + std::max<size_t>((S + sizes[i] + 3) & ~size_t(3), 4)) + 15) & ~size_t(7);
    }
    if (total > 0xFFFF * 8 || total >= kvMaxBlockSize) {
        // The 16-bit gang link records cannot reach further.
        return refuseGang(count, blocks);
    }
    // The pool's net size is read under its lock (another thread may be changing it); the
    // callback runs without it.
    auto netAllocated = [this] {
        lock();
        const size_t net = _counters.netAllocated;
        unlock();
        return net;
    };
    int attempt = 0;
    for (size_t net; (net = netAllocated()) + total > _maxSize;) {
        if (allocationFailure(total, kAllocationFailureMaxSize, attempt++))
            continue;
        if (_poolOptionFlags & kAssertOnMaxSizeReached) {
            if (_messageLevel >= 1) {
                static kvMemoryMessage m;
                kvMemoryReport(m, kMemoryReportError,
                               "kvArenaMemoryPool(E98): Maximum memory size limit of %zu bytes reached in "
                               "pool %s (index %d).  %zu bytes already allocated.",
                               _maxSize, _poolName, _poolIndex, net);
            }
        } else if (_messageLevel >= 3) {
            kvMemoryReport(mE100, kMemoryReportNotice,
                           "kvMallocMemoryPool(E100) - refused request of %zu bytes\nPool %s (index %d) has "
                           "already allocated %zu bytes of maximum %zu bytes\n",
                           total, _poolName, _poolIndex, net, _maxSize);
        }
        return refuseGang(count, blocks);
    }
    auto* master = reinterpret_cast<u8*>(malloc(total));
    if (!master) {
        return refuseGang(count, blocks);
    }
    if (_updateStatistics) {
        lock();
        countGangMembers(count, 0);
        unlock();
    }
    writeWord(master + 4, uint32_t(total));
    u8* firstRecord = master + 8;
    u8* record = firstRecord;
    for (unsigned i = 0; i < count; ++i) {
        auto* r16 = reinterpret_cast<uint16_t*>(record);
        r16[0] = uint16_t(record - firstRecord);
        r16[1] = i == 0 ? uint16_t(count) : 0;
        u8* c = record + 4;
        const uint32_t recorded = uint32_t(sizes[i] + S);
        H::setHeader(c, u32(_poolIndex), recorded, 0, false, true, false, false);
        u8* u = H::userOf(c);
        if (sentinels) {
            writeWord(u, 8);
            writeWord(u + 4, kHeadSentinel);
            u += 8;
            writeTail(u + sizes[i]);
        }
        blocks[i] = reinterpret_cast<kvMemory*>(u);
        uintptr_t end = reinterpret_cast<uintptr_t>(c) + H::chunkSize(c);
        end = (end + 7) & ~uintptr_t(7);
        record = reinterpret_cast<u8*>(end);
    }
    return kSuccess;
}

kvResult kvArenaMemoryPool::gangFree(unsigned count, kvMemory** blocks) {
    if (!count || !blocks || !blocks[0])
        return kFailure;
    u8* user = reinterpret_cast<u8*>(blocks[0]);
    if (readWord(user - 4) == kHeadSentinel)
        user -= readWord(user - 8);
    u8* c = H::headerOf(user);
    if (!H::isGangMember(c))
        return kFailure;
    u8* record = c - (H::isLongGangLink(c) ? 6 : 4);
    u8* first = record - *reinterpret_cast<uint16_t*>(record);
    // The members still live are the ones this free ends; single member frees change the same
    // count under the pool lock.
    lock();
    const uint16_t live = *reinterpret_cast<uint16_t*>(first + 2);
    countGangMembers(0, live);
    *reinterpret_cast<uint16_t*>(first + 2) = 0;
    unlock();
    free(reinterpret_cast<kvMemory*>(first - 8));
    return kSuccess;
}

kvMemory* kvArenaMemoryPool::selfContiguousMalloc(size_t n) {
    enterAndLock();
    int attempt = 0;
    while (_counters.netAllocated + n > _maxSize || n >= kvMaxBlockSize) {
        unlock();
        if (n < kvMaxBlockSize && allocationFailure(n, kAllocationFailureMaxSize, attempt++)) {
            lock();
            continue;
        }
        if (_poolOptionFlags & kAssertOnMaxSizeReached) {
            if (_messageLevel >= 1)
                kvMemoryReport(mE99, kMemoryReportError,
                               "kvArenaMemoryPool(E99): Maximum memory size limit of %zu bytes reached.  %zu "
                               "bytes already allocated.",
                               _maxSize, _counters.netAllocated);
        } else if (_messageLevel >= 3) {
            kvMemoryReport(mE83, kMemoryReportNotice,
                           "kvMallocMemoryPool[%d](E83) - refused request of %zu bytes\nPool has already "
                           "allocated %zu bytes of maximum %zu bytes\n",
                           _poolIndex, n, _counters.netAllocated, _maxSize);
        }
        return nullptr;
    }
    const bool sentinels = (_poolOptionFlags & kSentinels) != 0;
    const size_t extra = sentinels ? 12 : 0;
    auto* c = static_cast<u8*>(kvSystemMalloc(n + 12 + extra + 4));
    if (!c) {
        if (_messageLevel >= 3)
            kvMemoryReport(mE82, kMemoryReportNotice,
                           "kvArenaMemoryPool[%d](E82) - malloc failed on request of %zu bytes\n", _poolIndex,
                           n);
        return unlockAndReturn(nullptr);
    }
    // The C heap gives 16-aligned memory; the header starts 4 in so the block is 8-aligned.
    c += 4;
    H::setHeader(c, u32(_poolIndex), u32(n + extra), 0, false, false, false, true);
    H::setPreviousInUse(c);
    u8* u = H::userOf(c);
    if (sentinels) {
        writeWord(u, 8);
        writeWord(u + 4, kHeadSentinel);
        u += 8;
        writeTail(u + n);
    }
    countAllocation(n, H::chunkSize(c));
    if (_poolOptionFlags & kFillMemory)
        std::memset(u, 0xCD, n);
    else if (_poolOptionFlags & kZeroMemory)
        std::memset(u, 0, n);
    return unlockAndReturn(reinterpret_cast<kvMemory*>(u));
}

size_t kvArenaMemoryPool::getMemorySize(const kvMemory* block) {
    if (!block)
        return 0;
    const auto* u = reinterpret_cast<const u8*>(block);
    if (readWord(u - 4) == kHeadSentinel) {
        const uint32_t offset = readWord(u - 8);
        if (offset > kMaxSentinelOffset)
            return 0;
        return H::recordedSize(H::headerOf(u - offset)) - offset - 4;
    }
    return H::recordedSize(H::headerOf(u));
}

namespace {
const u8* arenaHeader(const kvMemory* block) {
    const auto* u = reinterpret_cast<const u8*>(block);
    if (readWord(u - 4) == kvArenaMemoryPool::kHeadSentinel) {
        const uint32_t offset = readWord(u - 8);
        if (offset > kvArenaMemoryPool::kMaxSentinelOffset)
            return nullptr;
        u -= offset;
    }
    return H::headerOf(u);
}
} // namespace

int kvArenaMemoryPool::getMemoryBlockMemoryPoolIndex(const kvMemory* block) {
    if (!block)
        return -1;
    const u8* c = arenaHeader(block);
    return c ? int(H::poolIndex(c)) : -1;
}

bool kvArenaMemoryPool::contains(const kvMemory* block) {
    if (!block)
        return false;
    // The header's pool index first: it turns away the blocks of every other pool at once, so a
    // search through all pools does not walk every arena table for each of them.
    const u8* c = arenaHeader(block);
    if (!c || getMemoryPoolByIndex(int(H::poolIndex(c))) != this)
        return false;
    return containsBlockNamingIt(block);
}

bool kvArenaMemoryPool::containsBlockNamingIt(const kvMemory* block) const {
    // A block outside this pool's arenas can only be one of its system blocks; anything else
    // (memory of no pool at all) is not claimed because of what the bytes before it hold.
    if (containsAddress(block))
        return true;
    for (size_t i = 0; i < getRegisteredPoolCount(); ++i) {
        // A block another arena pool handed over by rewriting its header.
        auto* other = dynamic_cast<kvArenaMemoryPool*>(getRankedPool(i));
        if (other && other != this && other->containsAddress(block))
            return true;
    }
    const u8* c = arenaHeader(block);
    return c && H::isSystemBlock(c) && (H::word2(c) & 0x7C000000u) == 0;
}

kvResult kvArenaMemoryPool::setContainingMemoryPool(const kvMemory* block, kvMemoryPool* pool) {
    if (!block || !pool || (_poolIndex < 256 && pool->getMemoryPoolIndex() >= 256))
        return kFailure;
    const u8* c = arenaHeader(block);
    if (!c)
        return kFailure;
    H::setPoolIndex(const_cast<u8*>(c), u32(pool->getMemoryPoolIndex()));
    return kSuccess;
}

bool kvArenaMemoryPool::isReassignable(kvMemoryPool* pool) {
    return _poolIndex > 255 || (pool && pool->getMemoryPoolIndex() <= 255);
}

bool kvArenaMemoryPool::containsAddress(const void* address) const {
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    if (_rawMemory && _fixedSize)
        return a >= reinterpret_cast<uintptr_t>(_rawMemory) &&
               a < reinterpret_cast<uintptr_t>(_rawMemory) + _fixedSize;
    if (!_arenaState || !_arenaState->_arenaTable ||
        _arenaState->_arenaTableCount > _arenaState->_arenaTableCapacity)
        return false;
    for (int i = 0; i < _arenaState->_arenaTableCount; i += 2)
        if (_arenaState->_arenaTable[i] <= a && a < _arenaState->_arenaTable[i + 1])
            return true;
    return false;
}

int kvArenaMemoryPool::getArenaCount() const {
    return _arenaState ? _arenaState->_arenaTableCount / 2 : 0;
}
int kvArenaMemoryPool::getArenaCountHigh() const {
    return _arenaState ? _arenaState->_arenaCountHigh : 0;
}

kvResult kvArenaMemoryPool::setPoolOptionFlags(int flags) {
    if (_isActive && ((flags ^ _poolOptionFlags) & kSentinels)) {
        if (_messageLevel >= 1) {
            displayPoolStatistics(nullptr);
            kvMemoryReport(mE111, kMemoryReportError,
                           "kvArenaMemoryPool::setPoolOptionFlags(E111): You are not allowed to change the "
                           "kSentinels flag on an activated pool.");
        }
        return kFailure;
    }
    const bool wasLocking = (_poolOptionFlags & kAutoLock) != 0;
    _poolOptionFlags = flags;
    if (_isActive && !wasLocking && (flags & kAutoLock))
        setAutoLockAllocationState(true);
    return kSuccess;
}

namespace {
void reportNotActivated(kvMemoryMessage& m, const char* function, const char* pool) {
    kvMemoryReport(
        m, kMemoryReportError,
        "The %s function (called on pool %s) should only be called on a pool that is not activated.",
        function, pool);
}
} // namespace

kvResult kvArenaMemoryPool::setRawMemoryForPool(void* memory, size_t size, bool isKelvaneMemory) {
    if (_isActive) {
        if (_messageLevel >= 1)
            reportNotActivated(mNotActivated[0], "setRawMemoryForPool", _poolName);
        return kFailure;
    }
    if (size > 0xFFFFFFF0u) {
        // Chunk links are 32-bit offsets inside the block.
        return kFailure;
    }
    size &= ~size_t(3);
    if (kvMemoryPool::setRawMemoryForPool(memory, size, isKelvaneMemory) != kSuccess)
        return kFailure;
    if (_arenaState) {
        _arenaState->_rawArenaAddress = static_cast<u8*>(memory);
        _arenaState->_systemBytes = _arenaState->_systemBytesHigh = _arenaState->_totalArenaBytes = size;
        // The next allocation starts again from the new block.
        _arenaState->_maxFastBinSize = 0;
    }
    return kSuccess;
}

kvResult kvArenaMemoryPool::createFixedSizeArenaFromSystem(size_t size) {
    if (_isActive) {
        if (_messageLevel >= 1)
            reportNotActivated(mNotActivated[1], "createFixedSizeArenaFromSystem", _poolName);
        return kFailure;
    }
    if (size > 0x70000000u || _rawMemory)
        return kFailure;
    size = (size + kvGetPageSize() - 1) / kvGetPageSize() * kvGetPageSize();
    kvSystemMemory::startUp();
    for (int attempt = 0;; ++attempt) {
        void* memory = kvSystemMemoryManager ? kvSystemMemoryManager->systemAllocate(nullptr, size)
                                             : kvSystemMemory::kFail;
        if (memory != kvSystemMemory::kFail) {
            _isOwnedMemory = true;
            return setRawMemoryForPool(memory, size, false);
        }
        if (!allocationFailure(size, kAllocationFailureSystemExhausted, attempt))
            break;
    }
    if (_poolOptionFlags & kAssertOnSystemMemoryExhausted) {
        if (_messageLevel >= 3)
            displayPoolStatistics(nullptr);
        if (_messageLevel >= 1)
            kvMemoryReport(mE115, kMemoryReportError,
                           "kvArenaMemoryPool(E115): %s memory exhausted pool %s (index %d).", "System",
                           _poolName, _poolIndex);
    }
    return kFailure;
}

kvResult kvArenaMemoryPool::createFixedSizeArenaFromPool(size_t size, kvMemoryPool* source) {
    if (_isActive) {
        if (_messageLevel >= 1)
            reportNotActivated(mNotActivated[2], "createFixedSizeArenaFromPool", _poolName);
        return kFailure;
    }
    return kvMemoryPool::createFixedSizeArenaFromPool(size, source);
}

kvResult kvArenaMemoryPool::deleteArena() {
    if (_isActive) {
        if (_messageLevel >= 1)
            reportNotActivated(mNotActivated[3], "deleteArena", _poolName);
        return kFailure;
    }
    const kvResult r = kvMemoryPool::deleteArena();
    if (_arenaState) {
        _arenaState->_maxFastBinSize = 0;
        _arenaState->_top = nullptr;
    }
    return r;
}

kvResult kvArenaMemoryPool::reset() {
    kvMemoryPool::reset();
    if (_rawMemory && _fixedSize && _arenaState) {
        uintptr_t* table = _arenaState->_arenaTable;
        const int capacity = _arenaState->_arenaTableCapacity;
        std::memset(_arenaState, 0, sizeof(kvArenaState));
        _arenaState->_arenaTable = table;
        _arenaState->_arenaTableCapacity = capacity;
    }
    return kSuccess;
}

kvResult kvArenaMemoryPool::checkHeapInternal() {
    if (!_highMemory || !_arenaState || !_arenaState->_maxFastBinSize)
        return kSuccess;
    kvArenaCore core(_host, _arenaState);
    const kvResult delayed = checkDelayedFreeBlocks();
    const bool arena = core.checkArena();
    core.checkState();
    return delayed == kSuccess && arena ? kSuccess : kFailure;
}

kvResult kvArenaMemoryPool::checkHeap() {
    enterAndLock();
    const kvResult r = checkHeapInternal();
    unlock();
    return r;
}

kvResult kvArenaMemoryPool::walkHeap(WalkCallback callback, void* data) {
    if (!_arenaState)
        return kFailure;
    enterAndLock();
    kvArenaCore core(_host, _arenaState);
    kvArenaState* S = _arenaState;
    if (!S->_arenaTable || S->_arenaTableCapacity == 0 || S->_arenaTableCount < 0 ||
        S->_arenaTableCount > S->_arenaTableCapacity) {
        unlock();
        return kFailure;
    }
    bool ok = true;
    for (int i = 0; i < S->_arenaTableCount; i += 2)
        ok = core.walkArena(i / 2, S->_arenaTable[i], S->_arenaTable[i + 1], callback, data, false) && ok;
    if (S->_arenaTableCount == 0 && _rawMemory && _fixedSize && S->_maxFastBinSize) {
        const uintptr_t raw = reinterpret_cast<uintptr_t>(_rawMemory);
        const uintptr_t start = (raw & 7u) == 4u ? raw : ((raw + 7u) & ~uintptr_t(7)) + 4u;
        ok = core.walkArena(0, start, raw + _fixedSize, callback, data, false) && ok;
    }
    unlock();
    return ok ? kSuccess : kFailure;
}

void kvArenaMemoryPool::displayPoolStatistics(const char* title) {
    kvMemoryPool::displayPoolStatistics(title);
    kvMemoryOutput(
        "    Arena count:                          %d\n    Arena count high:                     %d\n",
        getArenaCount(), getArenaCountHigh());
}

void kvArenaMemoryPool::displayOutstandingAllocations() {
    {
        std::lock_guard<kvMemoryPool> guard(*this);
        consolidate();
    }
    walkHeap(
        [](void* block, size_t size, bool inUse, void*) -> kvResult {
            if (inUse)
                kvMemoryOutput("    Outstanding allocation at %p size %zu\n", block, size);
            return kSuccess;
        },
        nullptr);
    kvMemoryOutput("\n");
}

void kvArenaMemoryPool::displayAllBlocks() {
    struct Counts {
        int total = 0, allocated = 0, freed = 0;
    } counts;
    walkHeap(
        [](void* block, size_t size, bool inUse, void* data) -> kvResult {
            auto* c = static_cast<Counts*>(data);
            ++c->total;
            ++(inUse ? c->allocated : c->freed);
            kvMemoryOutput("    %5s at %p size %zu\n", inUse ? "Alloc" : "Free", block, size);
            return kSuccess;
        },
        &counts);
    kvMemoryOutput("    %d blocks total,  %d allocated,  %d freed.\n\n", counts.total, counts.allocated,
                   counts.freed);
}

void kvArenaMemoryPool::dump(unsigned kind, unsigned count, unsigned width, const char* name) {
    if (!_isActive || !_arenaState)
        return;
    std::lock_guard<kvMemoryPool> guard(*this);
    const kvArenaState* S = _arenaState;
    if (!S->_arenaTable || S->_arenaTableCount < 0 || S->_arenaTableCount > S->_arenaTableCapacity)
        return;
    for (int i = 0; i + 1 < S->_arenaTableCount; i += 2)
        kvMemory::dump(kind, count, width, reinterpret_cast<const void*>(S->_arenaTable[i]),
                       S->_arenaTable[i + 1] - S->_arenaTable[i], name);
}

void kvArenaMemoryPool::loadPoolMemoryMap(kvMemoryMapList* list) {
    if (!list || !_isActive || !_arenaState)
        return;
    // The table is copied under the lock and the items made after it: the list may take its
    // memory from this very pool.
    std::vector<uintptr_t> table;
    {
        std::lock_guard<kvMemoryPool> guard(*this);
        const kvArenaState* S = _arenaState;
        if (!S->_arenaTable || S->_arenaTableCount < 0 || S->_arenaTableCount > S->_arenaTableCapacity)
            return;
        table.assign(S->_arenaTable, S->_arenaTable + S->_arenaTableCount);
    }
    const int arenas = int(table.size() / 2);
    for (int i = 0; i < arenas; ++i) {
        const uintptr_t start = table[size_t(2 * i)], end = table[size_t(2 * i + 1)];
        char annotation[kvMemoryMapItem::kTextSize];
        std::snprintf(annotation, sizeof annotation, "Pool %d of %d tot 0x%06zx", i + 1, arenas,
                      getPoolSize());
        list->add(start, end - start, annotation, getName());
    }
}

} // namespace Zuz::Core
