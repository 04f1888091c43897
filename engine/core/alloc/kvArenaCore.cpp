#include "engine/core/alloc/kvArenaCore.h"

// The allocator core's algorithms: initialisation, consolidation, allocation from the bins and
// from system memory, freeing, reallocation, aligned and independent allocation.

#include <algorithm>
#include <cstring>

namespace Zuz::Core {

void kvArenaCore::initState() {
    kvSystemMemory::startUp();
    for (u32 i = 1; i < 96; ++i)
        S->_bins[i].fd = S->_bins[i].bk = binRef(i);
    S->_contiguityFlags |= 1;
    S->_topPad = 0;
    S->_mapMaximum = 0;
    S->_trimThreshold = S->_mapThreshold = 0x40000;
    S->_maxFastBinSize = (p._smallestChunkSize < 76 ? 72u : p._smallestChunkSize) | (S->_maxFastBinSize & 3u);
    S->_top = nullptr;
    S->_linkBase =
        kvSystemMemoryManager ? reinterpret_cast<uintptr_t>(kvSystemMemoryManager->getReservedBase()) : 0;
    if (p._fixedSize) {
        u8* raw = static_cast<u8*>(p.getRawMemoryForPool());
        if (!raw) {
            if (msg() >= 1) {
                p.displayPoolStatistics(nullptr);
                kvMemoryReport(mE1, kMemoryReportError,
                               "kvArenaMemoryPool(E1): Raw memory size set, but no memory");
            }
        } else {
            uintptr_t start = reinterpret_cast<uintptr_t>(raw);
            size_t size = p._fixedSize & ~size_t(3);
            if ((start & 7u) != 4u) {
                const uintptr_t moved = ((start + 7u) & ~uintptr_t(7)) + 4u;
                size = moved - start <= size ? size - (moved - start) : 0;
                start = moved;
            }
            if (size <= p._smallestChunkSize) {
                if (msg() >= 1) {
                    p.displayPoolStatistics(nullptr);
                    kvMemoryReport(mE2, kMemoryReportError,
                                   "kvArenaMemoryPool(E2): Raw memory pool size too small.  Must be "
                                   "bigger than %d bytes.",
                                   int(p._smallestChunkSize));
                }
            } else {
                S->_linkBase = reinterpret_cast<uintptr_t>(raw) & ~uintptr_t(7);
                S->_top = reinterpret_cast<u8*>(start);
                writeFree(S->_top, u32(size));
                H::setPreviousInUse(S->_top);
            }
        }
    }
    S->_pageSize = u32(kvGetPageSize());
}

bool kvArenaCore::consolidate() {
    if (S->_maxFastBinSize == 0) {
        initState();
        if (check() >= kvArenaHost::kModerateChecking)
            checkState();
        return false;
    }
    if (check() >= kvArenaHost::kHeavyChecking)
        p.checkHeapInternal();
    S->_maxFastBinSize &= ~kFastFlagHaveFast;
    bool moved = false;
    const u32 maxFast = S->_maxFastBinSize & ~3u;
    for (u32 i = 0; i < kFastBinCount && (i + 2) * 8 <= std::max<u32>(maxFast, 16); ++i) {
        u32 r = S->_fastBins[i];
        S->_fastBins[i] = 0;
        while (r) {
            u8* c = chunk(r);
            r = fd(c);
            moved = true;
            u32 size = H::chunkSize(c);
            u8* next = c + size;
            if (!H::previousInUse(c)) {
                const u32 prevSize = prevFoot(c);
                c -= prevSize;
                size += prevSize;
                unlink(c);
            }
            if (next != S->_top) {
                const u32 nextSize = H::chunkSize(next);
                if (!H::previousInUse(next + nextSize)) {
                    unlink(next);
                    size += nextSize;
                } else {
                    H::clearPreviousInUse(next);
                }
                H::setChunkSize(c, size);
                H::setPreviousInUse(c);
                setFoot(c, size);
                insertFront(1, c);
            } else {
                size += topSize();
                H::setChunkSize(c, size);
                H::setPreviousInUse(c);
                S->_top = c;
            }
            if (check() >= kvArenaHost::kLightChecking) {
                if (c == S->_top)
                    checkChunk(c);
                else
                    checkFreeChunk(c);
            }
        }
    }
    return moved;
}

void* kvArenaCore::splitOff(u8* victim, u32 size, u32 nb, size_t n, bool keepFlags, bool setLastRemainder) {
    const u32 rest = size - nb;
    if (rest < splitMin()) {
        H::setPreviousInUse(victim + size);
        writeInUse(victim, u32(n), size, keepFlags);
    } else {
        u8* rem = victim + nb;
        writeInUse(victim, u32(n), nb, keepFlags);
        writeFree(rem, rest);
        H::setPreviousInUse(rem);
        setFoot(rem, rest);
        setUnsortedOnly(rem);
        if (setLastRemainder)
            S->_lastRemainder = rem;
    }
    if (check() >= kvArenaHost::kLightChecking)
        checkTaken(victim, nb);
    return H::userOf(victim);
}

[[gnu::noinline]] void* kvArenaCore::mallocFull(size_t n) {
    if (n >= kvMaxBlockSize) {
        p.unlock();
        p.allocationFailure(n, kAllocationFailureMaxSize, 0);
        p.lock();
        return nullptr;
    }
    if (check() >= kvArenaHost::kHeavyChecking && S->_maxFastBinSize)
        p.checkHeapInternal();
    const u32 nb = request2size(n);
    int attempt = 0;
    for (;;) {
        if (void* r = tryBins(nb, n))
            return r;
        // Top.
        if (S->_top) {
            quickCheckReport(mE67q, S->_top, "kvArena_malloc (E67)");
            const u32 ts = topSize();
            if (ts >= nb + splitMin()) {
                u8* victim = S->_top;
                u8* rem = victim + nb;
                writeInUse(victim, u32(n), nb, false);
                H::setPreviousInUse(victim);
                writeFree(rem, ts - nb);
                H::setPreviousInUse(rem);
                S->_top = rem;
                if (check() >= kvArenaHost::kLightChecking)
                    checkTaken(victim, nb);
                return H::userOf(victim);
            }
        }
        const bool presized = p._preSize && p._poolPreSized > 0;
        if ((p._fixedSize || presized || p._dynamicSize + nb > p._maxSize) && consolidate())
            continue;
        if (!p._fixedSize && p._dynamicSize + nb > p._maxSize) {
            p.unlock();
            if (p.allocationFailure(n, kAllocationFailureMaxSize, attempt++)) {
                p.lock();
                continue;
            }
            if (p._poolOptionFlags & kvArenaHost::kAssertOnMaxSizeReached) {
                if (msg() >= 1) {
                    p.displayPoolStatistics(nullptr);
                    kvMemoryReport(mE101, kMemoryReportError,
                                   "kvArenaMemoryPool(%s)(E101): Maximum memory size limit of %zu bytes "
                                   "reached.\n%zu bytes already allocated.",
                                   p._poolName, p._maxSize, p.getPoolSize());
                }
            } else if (msg() >= 3) {
                kvMemoryReport(mE91, kMemoryReportNotice,
                               "kvArenaMemoryPool(%s)(E91) - Operation refused request of %zu "
                               "bytes\nPool has already allocated %zu bytes of maximum %zu bytes\n",
                               p._poolName, n, p.getPoolSize(), p._maxSize);
            }
            p.lock();
            return nullptr;
        }
        if (!p._fixedSize && p._poolPreSized == 1 &&
            (p._poolOptionFlags & kvArenaHost::kAssertOnPreSizeReached)) {
            p.unlock();
            if (!p.allocationFailure(n, kAllocationFailurePreSize, attempt)) {
                if (msg() >= 1)
                    kvMemoryReport(
                        mE102, kMemoryReportError,
                        "kvArenaMemoryPool(E102): Pre size value of %zu bytes reached in pool %s.\n    "
                        "%zu bytes already allocated (%zu with overhead).  %zu bytes total arena size.",
                        p._preSize, p._poolName, p._counters.netAllocated,
                        p._counters.netAllocatedWithOverhead, p.getPoolSize());
                p._poolPreSized = 2;
            }
            p.lock();
        }
        if (!p._fixedSize) {
            if (void* r = systemMalloc(nb, n))
                return r;
        }
        p.unlock();
        if (!p._fixedSize) {
            if (p.allocationFailure(n, kAllocationFailureSystemExhausted, attempt++)) {
                p.lock();
                continue;
            }
            if (p._poolOptionFlags & kvArenaHost::kAssertOnSystemMemoryExhausted) {
                if (msg() >= 3)
                    p.displayPoolStatistics(nullptr);
                if (msg() >= 1)
                    kvMemoryReport(mE103, kMemoryReportError,
                                   "kvArenaMemoryPool(E103): %s memory exhausted pool %s (index %d) on "
                                   "attemped allocation of %zu bytes.",
                                   "System", p._poolName, p._poolIndex, n);
            }
        } else if (!p.allocationFailure(n, kAllocationFailureArenaExhausted, 0)) {
            if (msg() >= 3)
                p.displayPoolStatistics(nullptr);
            if (msg() >= 1)
                kvMemoryReport(mE116, kMemoryReportError,
                               "kvArenaMemoryPool(E116): Fixed size pool %s (index %d) exhausted on "
                               "attemped allocation of %zu bytes.",
                               p._poolName, p._poolIndex, n);
        }
        p.lock();
        return nullptr;
    }
}

// Steps 1 to 6 of an allocation: everything but the top and growth.
[[gnu::always_inline]] inline void* kvArenaCore::tryBins(u32 nb, size_t n) {
    if (p._poolOptionFlags & kvArenaHost::kContiguous) {
        if (S->_maxFastBinSize == 0)
            consolidate();
        return nullptr;
    }
    if (!(S->_maxFastBinSize & kFastFlagFreed)) {
        if (S->_maxFastBinSize == 0)
            consolidate();
        return nullptr;
    }
    if (nb <= S->_maxFastBinSize) {
        if (void* r = popFast(nb, n))
            return r;
    }
    u32 idx;
    if (nb < 256) {
        idx = nb >> 3;
        const u32 last = S->_bins[idx].bk;
        if (last != binRef(idx)) {
            u8* victim = chunk(last);
            if (check() >= kvArenaHost::kLightChecking)
                checkMallocedChunk(victim, nb);
            const u32 B = bk(victim);
            H::setPreviousInUse(victim + nb);
            S->_bins[idx].bk = B;
            *fdPtr(B) = binRef(idx);
            writeInUse(victim, u32(n), nb, true);
            if (check() >= kvArenaHost::kLightChecking)
                checkInUseChunk(victim);
            return H::userOf(victim);
        }
    } else {
        idx = binIndex(nb);
        if (S->_maxFastBinSize & kFastFlagHaveFast)
            consolidate();
    }
    // Unsorted chunks: return an exact fit, file the rest.
    for (u32 r; (r = S->_bins[1].bk) != binRef(1);) {
        u8* victim = chunk(r);
        const u32 size = H::chunkSize(victim);
        if (nb < 256 && S->_bins[1].fd == r && victim == S->_lastRemainder && size > nb + splitMin()) {
            const u32 rest = size - nb;
            u8* rem = victim + nb;
            writeInUse(victim, u32(n), nb, false);
            writeFree(rem, rest);
            H::setPreviousInUse(rem);
            setFoot(rem, rest);
            setUnsortedOnly(rem);
            S->_lastRemainder = rem;
            if (check() >= kvArenaHost::kLightChecking)
                checkTaken(victim, nb);
            return H::userOf(victim);
        }
        const u32 B = bk(victim);
        S->_bins[1].bk = B;
        *fdPtr(B) = binRef(1);
        if (size == nb) {
            H::setPreviousInUse(victim + size);
            writeInUse(victim, u32(n), size, true);
            if (check() >= kvArenaHost::kLightChecking)
                checkTaken(victim, nb);
            return H::userOf(victim);
        }
        u32 vi;
        u32 bck, fwd;
        if (size < 256) {
            vi = size >> 3;
            bck = binRef(vi);
            fwd = S->_bins[vi].fd;
        } else {
            vi = binIndex(size);
            bck = binRef(vi);
            fwd = S->_bins[vi].fd;
            if (fwd != bck) {
                if (size < H::chunkSize(chunk(S->_bins[vi].bk))) {
                    fwd = bck;
                    bck = S->_bins[vi].bk;
                } else {
                    while (size < H::chunkSize(chunk(fwd)))
                        fwd = *fdPtr(fwd);
                    bck = *bkPtr(fwd);
                }
            }
        }
        markBin(vi);
        links(victim)[1] = bck;
        links(victim)[0] = fwd;
        *bkPtr(fwd) = ref(victim);
        *fdPtr(bck) = ref(victim);
    }
    if (nb >= 256 && !binEmpty(idx)) {
        for (u32 r = S->_bins[idx].bk; r != binRef(idx); r = *bkPtr(r)) {
            u8* victim = chunk(r);
            const u32 size = H::chunkSize(victim);
            if (size >= nb) {
                unlink(victim);
                return splitOff(victim, size, nb, n, true, false);
            }
        }
    }
    // Search the bin map for the next non-empty larger bin: the lowest set bit at or above the
    // next bin, a whole map word at a time.
    ++idx;
    u32 block = idx >> 5;
    u32 map = block < 3 ? S->_binMap[block] : 0;
    u32 bit = 1u << (idx & 31);
    for (;;) {
        // The map's bits from bit upward (none once bit has run past the word).
        u32 ahead = bit ? map & ~(bit - 1u) : 0u;
        if (ahead == 0) {
            do {
                if (++block >= 3)
                    return nullptr;
            } while ((map = S->_binMap[block]) == 0);
            ahead = map;
        }
        const u32 at = u32(__builtin_ctz(ahead));
        idx = (block << 5) | at;
        bit = 1u << at;
        if ((bit & map) == 0) [[unlikely]] {
            if (msg() >= 1)
                plainError(mE59, "(E59) Corrupted control structure.");
            bit = 0;
            continue;
        }
        const u32 last = S->_bins[idx].bk;
        if (last == binRef(idx)) {
            S->_binMap[block] = map &= ~bit;
            ++idx;
            bit <<= 1;
            continue;
        }
        u8* victim = chunk(last);
        const u32 size = H::chunkSize(victim);
        if (size < nb) {
            blockError(mE60, victim, "(E60) Corrupted block header.");
            ++idx;
            bit <<= 1;
            continue;
        }
        unlink(victim);
        return splitOff(victim, size, nb, n, true, nb < 256);
    }
}

void* kvArenaCore::systemMalloc(u32 nb, size_t n) {
    if (msg() >= 1 && hasRange() && S->_top)
        quickCheckReport(mE66, S->_top, "kvArenaSystemMalloc (E66)");
    const uintptr_t P = S->_pageSize;
    const u32 sm4 = splitMin() | 4u;
    u8* T = S->_top;
    const u32 ts = topSize();
    auto roundP = [P](uintptr_t v) { return (v + P - 1) / P * P; };
    if (T) {
        const uintptr_t topEnd = reinterpret_cast<uintptr_t>(T) + ts;
        uintptr_t E = (reinterpret_cast<uintptr_t>(T) + nb + sm4 + P - 1) / P * P;
        size_t X = E - topEnd;
        if (X < p._minimumIncrement)
            X = roundP(topEnd + p._minimumIncrement) - topEnd;
        if (p._preSize) {
            if (p._dynamicSize + X < p._preSize) {
                p._poolPreSized = 1;
                const size_t want = p._preSize > p._counters.netAllocatedWithOverhead
                                        ? roundP(p._preSize - p._counters.netAllocatedWithOverhead)
                                        : 0;
                X = std::max({X, want, p._minimumIncrement});
            } else if (p._poolPreSized == 0 && (p._poolOptionFlags & kvArenaHost::kAssertOnPreSizeReached)) {
                p.unlock();
                if (!p.allocationFailure(n, kAllocationFailurePreSize, 0)) {
                    if (msg() >= 1)
                        kvMemoryReport(mE105, kMemoryReportError,
                                       "kvArenaMemoryPool(E105): Pre size value of %zu bytes reached in "
                                       "pool %s.\n    %zu bytes already allocated (%zu with overhead).  "
                                       "%zu bytes total arena size.",
                                       p._preSize, p._poolName, p._counters.netAllocated,
                                       p._counters.netAllocatedWithOverhead, p.getPoolSize());
                    p._poolPreSized = 2;
                }
                p.lock();
            }
        }
        if (p._dynamicSize + X > p._maxSize && p._dynamicSize + (E - topEnd) <= p._maxSize)
            X = E - topEnd;
        if (p._dynamicSize + X <= p._maxSize &&
            p.arenaAllocate(reinterpret_cast<void*>(topEnd), X) != kvSystemMemory::kFail) {
            arenaBlockManagement(topEnd, ptrdiff_t(X));
            u8* victim = T;
            writeInUse(victim, u32(n), nb, false);
            H::setPreviousInUse(victim);
            u8* rem = T + nb;
            writeFree(rem, u32(ts + X - nb));
            H::setPreviousInUse(rem);
            S->_top = rem;
            if (check() >= kvArenaHost::kLightChecking)
                checkTaken(victim, nb);
            return H::userOf(victim);
        }
    }
    if (p._poolPreSized == 1)
        p._poolPreSized = 0;
    size_t Z = std::max<size_t>(roundP(nb + sm4), roundP(p._minimumIncrement));
    if (p._preSize) {
        if (p._dynamicSize + Z < p._preSize) {
            p._poolPreSized = 1;
            Z = std::max<size_t>(
                Z, roundP(p._preSize - std::min(p._preSize, p._counters.netAllocatedWithOverhead)));
        } else if (p._poolPreSized == 0 && (p._poolOptionFlags & kvArenaHost::kAssertOnPreSizeReached)) {
            if (msg() >= 1)
                kvMemoryReport(
                    mE106, kMemoryReportError,
                    "kvArenaMemoryPool(E106): Pre size value of %zu bytes reached in pool %s.\n    %zu "
                    "bytes already allocated (%zu with overhead).  %zu bytes total arena size.",
                    p._preSize, p._poolName, p._counters.netAllocated, p._counters.netAllocatedWithOverhead,
                    p.getPoolSize());
            p._poolPreSized = 2;
        }
    }
    if (p._dynamicSize + Z > p._maxSize)
        Z = roundP(nb + sm4);
    void* A = p.arenaAllocate(nullptr, Z);
    if (A == kvSystemMemory::kFail) {
        if (p._poolPreSized == 1)
            p._poolPreSized = 0;
        return nullptr;
    }
    const uintptr_t a = reinterpret_cast<uintptr_t>(A);
    const uintptr_t start = (a & 7u) == 4u ? a : ((a + 3u) & ~uintptr_t(7)) + 4u;
    arenaBlockManagement(start, ptrdiff_t(a + Z - start));
    u8* victim = reinterpret_cast<u8*>(start);
    H::setHeader(victim, index(), u32(n), nb, false, false, false, false);
    H::setPreviousInUse(victim);
    u8* newTop = victim + nb;
    writeFree(newTop, u32(a + Z - start - nb));
    H::setPreviousInUse(newTop);
    S->_top = newTop;
    // Close the old top off with two fenceposts and give its body back to the bins.
    if (ts) {
        const u32 L = ts & ~7u;
        if (L >= splitMin() + 8) {
            const bool prev = H::previousInUse(T);
            writeFree(T, L - 8);
            if (prev)
                H::setPreviousInUse(T);
            H::word0(T + L - 8) = H::kPrevInUse;
            H::word0(T + L - 4) = H::kPrevInUse;
            const u32 saved = S->_trimThreshold;
            S->_trimThreshold = 0xFFFFFFFFu;
            free(H::userOf(T));
            S->_trimThreshold = saved;
        } else if (L > 0) {
            H::word0(T) = H::kPrevInUse;
            H::word0(T + 4) = H::kPrevInUse;
        }
    }
    if (check() >= kvArenaHost::kLightChecking)
        checkTaken(victim, nb);
    return H::userOf(victim);
}

void kvArenaCore::arenaBlockManagement(uintptr_t address, ptrdiff_t change) {
    S->_totalArenaBytes += size_t(change);
    uintptr_t* t = S->_arenaTable;
    if (change > 0) {
        if (S->_arenaTableCount >= 2) {
            uintptr_t* e = t + S->_arenaTableCount - 2;
            if (e[0] <= address && address <= e[1]) {
                e[1] = std::max(e[1], address + size_t(change));
                return;
            }
        }
        if (S->_arenaTableCount + 2 > S->_arenaTableCapacity) {
            const int capacity = S->_arenaTableCapacity + 2 <= 0 ? 16 : S->_arenaTableCapacity + 2;
            auto* grown = static_cast<uintptr_t*>(kvSystemRealloc(t, sizeof(uintptr_t) * size_t(capacity)));
            if (!grown) {
                if (msg() >= 1)
                    kvMemoryReport(mE68, kMemoryReportError,
                                   "kvArenaMemoryPool(E68): Unable to allocate new block list.");
                return;
            }
            S->_arenaTable = t = grown;
            S->_arenaTableCapacity = capacity;
        }
        t[S->_arenaTableCount] = address;
        t[S->_arenaTableCount + 1] = address + size_t(change);
        S->_arenaTableCount += 2;
        S->_arenaCountHigh = std::max(S->_arenaCountHigh, S->_arenaTableCount / 2);
        return;
    }
    bool found = false;
    for (int i = S->_arenaTableCount - 2; i >= 0; i -= 2) {
        if (t[i] <= address && address <= t[i + 1]) {
            if (found) {
                if (msg() >= 2)
                    kvMemoryReport(mE67, kMemoryReportWarning,
                                   "kvArenaMemoryPool(E67): Block list is invalid.");
                return;
            }
            found = true;
            if (address == t[i]) {
                std::memmove(t + i, t + i + 2, sizeof(uintptr_t) * size_t(S->_arenaTableCount - i - 2));
                S->_arenaTableCount -= 2;
                t[S->_arenaTableCount] = t[S->_arenaTableCount + 1] = 0;
            } else {
                t[i + 1] = address;
            }
            if (check() < kvArenaHost::kModerateChecking)
                return;
        }
    }
}

bool kvArenaCore::systemTrim(size_t pad, bool force) {
    if (!S->_top || p._fixedSize)
        return false;
    const long long P = S->_pageSize;
    const long long ts = topSize();
    long long num = P + ts - (long long)pad - (long long)splitMin() - 1;
    long long extra = num < 0 ? 0 : P * (num / P - 1);
    if (p._preSize && !force && (long long)p._dynamicSize - extra < (long long)p._preSize) {
        num = P + (long long)p._dynamicSize - (long long)p._preSize - 1;
        extra = num < 0 ? 0 : P * (num / P - 1);
    }
    if (force)
        p._poolPreSized = 0;
    if (extra <= 0 || extra > ts - (long long)splitMin())
        return false;
    u8* topEnd = S->_top + ts;
    if (p.arenaDeallocate(topEnd - extra, size_t(extra)) != kSuccess)
        return false;
    S->_systemBytes -= size_t(extra);
    writeFree(S->_top, u32(ts - extra));
    H::setPreviousInUse(S->_top);
    arenaBlockManagement(reinterpret_cast<uintptr_t>(topEnd - extra), -ptrdiff_t(extra));
    if (check() >= kvArenaHost::kModerateChecking)
        checkState();
    return true;
}

[[gnu::noinline]] void kvArenaCore::freeChunk(u8* c, u32 size) {
    if (H::isMapped(c))
        return;
    S->_maxFastBinSize |= kFastFlagFreed;
    u8* next = c + size;
    if (!H::previousInUse(c)) {
        const u32 prevSize = prevFoot(c);
        c -= prevSize;
        size += prevSize;
        unlink(c);
    }
    if (next != S->_top) {
        const u32 nextSize = H::chunkSize(next);
        const bool nextInUse = H::previousInUse(next + nextSize);
        H::clearPreviousInUse(next);
        if (!nextInUse) {
            unlink(next);
            size += nextSize;
        }
        writeFree(c, size);
        H::setPreviousInUse(c);
        setFoot(c, size);
        insertFront(1, c);
        if (check() >= kvArenaHost::kLightChecking)
            checkFreeChunk(c);
    } else {
        size += topSize();
        writeFree(c, size);
        H::setPreviousInUse(c);
        S->_top = c;
        if (check() >= kvArenaHost::kLightChecking)
            checkChunk(c);
    }
    if (size < kTopTrimFree) {
        if (p._counters.netAllocated == 0 && (S->_maxFastBinSize & kFastFlagHaveFast))
            consolidate();
    } else {
        if (S->_maxFastBinSize & kFastFlagHaveFast)
            consolidate();
        if (S->_top && topSize() >= S->_trimThreshold)
            systemTrim(S->_topPad, false);
    }
}

void* kvArenaCore::realloc(void* user, size_t n) {
    if (!user)
        return malloc(n);
    if (n >= kvMaxBlockSize) {
        p.unlock();
        p.allocationFailure(n, kAllocationFailureMaxSize, 0);
        p.lock();
        return nullptr;
    }
    if (check() >= kvArenaHost::kHeavyChecking)
        p.checkHeapInternal();
    u8* c = H::headerOf(user);
    const bool wasExt = H::isExtended(c);
    const bool needExt = n > 65535 || p._poolIndex > 255;
    u32 nb = request2size(n);
    bool forceExt = false;
    if (wasExt && !needExt) {
        nb += 8;
        forceExt = true;
    }
    if (H::isMapped(c)) {
        int attempt = 0;
        p.unlock();
        while (p.allocationFailure(n, kAllocationFailureSystemExhausted, attempt++)) {
        }
        if ((p._poolOptionFlags & kvArenaHost::kAssertOnSystemMemoryExhausted)) {
            if (msg() >= 3)
                p.displayPoolStatistics(nullptr);
            if (msg() >= 1)
                kvMemoryReport(mE104, kMemoryReportError,
                               "kvArenaMemoryPool(E104): %s memory exhausted pool %s (index %d).",
                               p._fixedSize ? "Raw" : "System", p._poolName, p._poolIndex);
        }
        p.lock();
        return nullptr;
    }
    const u32 oldUser = H::chunkSize(c) - H::headerLength(c);
    const u32 W = H::chunkSize(c);
    u8* next = c + W;
    u32 size = W;
    bool kept = false;
    if (W >= nb) {
        kept = true;
    } else if (next == S->_top && W + topSize() >= nb + splitMin()) {
        const u32 ts = topSize();
        u8* newTop = c + nb;
        writeFree(newTop, W + ts - nb);
        H::setPreviousInUse(newTop);
        S->_top = newTop;
        size = nb;
        return finishKept(c, user, wasExt, needExt, forceExt, n, size, oldUser);
    } else if (next != S->_top && !H::previousInUse(next + H::chunkSize(next)) &&
               W + H::chunkSize(next) >= nb) {
        size = W + H::chunkSize(next);
        unlink(next);
        kept = true;
    }
    if (kept) {
        if (size - nb >= splitMin()) {
            u8* rem = c + nb;
            writeFree(rem, size - nb);
            H::setPreviousInUse(rem);
            H::setPreviousInUse(rem + (size - nb));
            size = nb;
            void* r = finishKept(c, user, wasExt, needExt, forceExt, n, size, oldUser);
            // The tail is freed as an in-use chunk of its own.
            H::setHeader(rem, index(), H::kFreeForm, H::chunkSize(rem), false, false, false, false);
            H::setPreviousInUse(rem);
            free(H::userOf(rem));
            return r;
        }
        H::setPreviousInUse(c + size);
        return finishKept(c, user, wasExt, needExt, forceExt, n, size, oldUser);
    }
    void* fresh = malloc(n);
    if (!fresh)
        return nullptr;
    u8* fc = H::headerOf(fresh);
    if (fc == next) {
        // Merge in place with the chunk that was just after us.
        size = W + H::chunkSize(fc);
        if (size - nb >= splitMin()) {
            u8* rem = c + nb;
            writeFree(rem, size - nb);
            H::setPreviousInUse(rem);
            H::setPreviousInUse(rem + (size - nb));
            void* r = finishKept(c, user, wasExt, needExt, forceExt, n, nb, oldUser);
            free(H::userOf(rem));
            return r;
        }
        H::setPreviousInUse(c + size);
        return finishKept(c, user, wasExt, needExt, forceExt, n, size, oldUser);
    }
    const u32 copy = std::min<u32>(oldUser, H::chunkSize(fc) - H::headerLength(fc));
    if (copy < 12 && msg() >= 1)
        plainError(mNcopies, "ncopies >= 3");
    std::memcpy(fresh, user, copy);
    free(user);
    return fresh;
}

void* kvArenaCore::finishKept(u8* c, void* user, bool wasExt, bool needExt, bool forceExt, size_t n, u32 size,
                              u32 oldUser) {
    if (!wasExt && needExt) {
        // The header grows by 8 bytes: move the data up inside the chunk.
        std::memmove(static_cast<u8*>(user) + 8, user, std::min<size_t>(oldUser, size - 12));
    }
    writeInUse(c, u32(n), size, true, forceExt);
    if (size < request2size(n) && msg() >= 1)
        plainError(mNewsize, "(kvUnsignedInt)(newsize) >= (kvUnsignedInt)(nb)");
    if (check() >= kvArenaHost::kLightChecking)
        checkInUseChunk(c);
    return H::userOf(c);
}

void* kvArenaCore::memalign(size_t alignment, size_t n) {
    if (alignment <= 8)
        return malloc(n);
    if (alignment < splitMin())
        alignment = splitMin();
    if (alignment & (alignment - 1)) {
        size_t a = 16;
        while (a < alignment)
            a <<= 1;
        alignment = a;
    }
    if (n >= kvMaxBlockSize) {
        p.unlock();
        p.allocationFailure(n, kAllocationFailureMaxSize, 0);
        p.lock();
        return nullptr;
    }
    const u32 h = (n > 65535 || p._poolIndex > 255) ? 12u : 4u;
    u32 nb = request2size(n);
    void* m = malloc(nb + alignment + splitMin());
    if (!m)
        return nullptr;
    u8* c = H::headerOf(m);
    u32 size = H::chunkSize(c);
    bool unaligned = false;
    // Until the final size is known the chunk carries a free-form header, whose size field
    // holds any chunk size (an in-use header's slack does not).
    if (reinterpret_cast<uintptr_t>(c + h) % alignment == 0 && h == H::headerLength(c)) {
        const bool prev = H::previousInUse(c);
        H::setHeader(c, index(), H::kFreeForm, size, false, false, false, false);
        if (prev)
            H::setPreviousInUse(c);
    } else {
        unaligned = true;
        // The first aligned user address inside the block with a leading part big enough to free.
        uintptr_t u = (reinterpret_cast<uintptr_t>(c) + h + alignment - 1) / alignment * alignment;
        while (u - h - reinterpret_cast<uintptr_t>(c) < splitMin())
            u += alignment;
        u8* nc = reinterpret_cast<u8*>(u - h);
        const u32 lead = u32(nc - c);
        const u32 rest = size - lead;
        const bool prev = H::previousInUse(c);
        writeFree(c, lead);
        if (prev)
            H::setPreviousInUse(c);
        H::setHeader(nc, index(), H::kFreeForm, rest, false, false, false, false);
        H::setPreviousInUse(nc);
        free(H::userOf(c));
        c = nc;
        size = rest;
    }
    if (size - nb >= p._smallestChunkSize && size - nb >= splitMin()) {
        u8* rem = c + nb;
        H::setHeader(rem, index(), H::kFreeForm, size - nb, false, false, false, false);
        H::setPreviousInUse(rem);
        writeInUse(c, u32(n), nb, false);
        free(H::userOf(rem));
        size = nb;
    } else {
        if (unaligned)
            kvMemoryOutput("remainder was empty.\n");
        writeInUse(c, u32(n), size, false);
    }
    void* user = H::userOf(c);
    if (msg() >= 1 && (size < nb || reinterpret_cast<uintptr_t>(user) % alignment))
        blockError(mE64, c, "(E64) Corrupted block.");
    if (check() >= kvArenaHost::kLightChecking)
        checkInUseChunk(c);
    return user;
}

// Independent allocation: one block cut into element chunks, each freeable on its own.
void** kvArenaCore::independentAlloc(size_t count, const size_t* sizes, int flags, void** array) {
    if (S->_maxFastBinSize == 0)
        consolidate();
    if (check() >= kvArenaHost::kHeavyChecking)
        p.checkHeapInternal();
    if (count == 0)
        return array ? array : static_cast<void**>(malloc(0));
    // A chunk whose free-form header is extended loses 8 more bytes to it.
    auto elementChunk = [this](size_t n) -> size_t {
        size_t c = (n + 11) & ~size_t(7);
        if (c > 65539 || p._poolIndex > 255)
            c = (n + 19) & ~size_t(7);
        return std::max<size_t>(c, p._smallestChunkSize);
    };
    if (count > kvMaxBlockSize / sizeof(void*))
        return nullptr;
    size_t arrayChunk = 0;
    if (!array)
        arrayChunk = elementChunk(count * sizeof(void*));
    size_t contents = 0;
    if ((flags & 1) && sizes[0] >= kvMaxBlockSize)
        return nullptr;
    const size_t sameSize = (flags & 1) ? elementChunk(sizes[0]) : 0;
    for (size_t i = 0; i < count; ++i) {
        if (!(flags & 1) && sizes[i] >= kvMaxBlockSize)
            return nullptr;
        contents += sameSize ? sameSize : elementChunk(sizes[i]);
        if (contents >= kvMaxBlockSize)
            return nullptr;
    }
    const size_t total = contents + arrayChunk;
    if (total - 7 >= kvMaxBlockSize)
        return nullptr;
    const int mapMaximum = S->_mapMaximum;
    S->_mapMaximum = 0;
    void* block = malloc(total - 7);
    S->_mapMaximum = mapMaximum;
    if (!block)
        return nullptr;
    u8* c = H::headerOf(block);
    if (H::isMapped(c))
        plainError(mMapped, "!KV_ARENA_IS_CHUNK_MMAPPED(p)");
    const bool prev = H::previousInUse(c);
    size_t remainder = H::chunkSize(c);
    if (!array) {
        u8* ac = c + contents;
        writeFree(ac, u32(remainder - contents));
        H::setPreviousInUse(ac);
        array = reinterpret_cast<void**>(H::userOf(ac));
        remainder = contents;
    }
    for (size_t i = 0;; ++i) {
        const size_t size = i + 1 == count ? remainder : sameSize ? sameSize : elementChunk(sizes[i]);
        writeFree(c, u32(size));
        if (i != 0 || prev)
            H::setPreviousInUse(c);
        array[i] = H::userOf(c);
        if (flags & 2)
            std::memset(H::userOf(c), 0, size - H::headerLength(c));
        if (i + 1 == count)
            break;
        remainder -= size;
        c += size;
    }
    if (check() >= kvArenaHost::kLightChecking)
        for (size_t i = 0; i < count; ++i)
            checkInUseChunk(H::headerOf(array[i]));
    return array;
}

} // namespace Zuz::Core
