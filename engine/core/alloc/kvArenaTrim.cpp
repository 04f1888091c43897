#include "engine/core/alloc/kvArenaCore.h"

// Giving memory back to system memory: the pool trim, which releases whole free arenas (or, for a
// presized pool, the part of an arena above the presize), and its helpers.

#include <cstring>

namespace Zuz::Core {

namespace {

bool within(const u8* c, uintptr_t start, uintptr_t end) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(c);
    return a >= start && a < end;
}

} // namespace

bool kvArenaCore::trim(bool force) {
    consolidate();
    if (p._fixedSize)
        return false;
    if (S->_arenaTableCount < 0 || S->_arenaTableCount > S->_arenaTableCapacity) {
        if (msg() >= 3)
            kvMemoryReport(mE76, kMemoryReportNotice,
                           "kvArenaMemoryPool::trim(E76): Arena block list data corrupted.");
        return false;
    }
    bool released = false;
    uintptr_t* t = S->_arenaTable;
    for (int i = S->_arenaTableCount - 2; i >= 0; i -= 2) {
        if (!force && p._preSize >= p._dynamicSize)
            break;
        const uintptr_t start = t[i], end = t[i + 1];
        if (trimArenaBlock(i / 2, start, end, force) != kSuccess)
            continue;
        // A partly released arena stays with its new end.
        if (t[i + 1] != end)
            continue;
        S->_totalArenaBytes -= end - start;
        std::memmove(t + i, t + i + 2, sizeof(uintptr_t) * size_t(S->_arenaTableCount - i - 2));
        S->_arenaTableCount -= 2;
        t[S->_arenaTableCount] = t[S->_arenaTableCount + 1] = 0;
        released = true;
    }
    if (S->_arenaTableCount > 0) {
        // The arena that held the top went back while a free one stays: that one becomes the top.
        if (!S->_top && S->_arenaTableCount == 2 && p._counters.netAllocatedWithOverhead == 0)
            moveFreeBlockToTop(reinterpret_cast<void*>(t[0]), t[1] - t[0]);
    } else {
        p._poolPreSized = 0;
    }
    systemTrim(S->_topPad, force);
    return released;
}

kvResult kvArenaCore::trimArenaBlock(int index, uintptr_t start, uintptr_t end, bool force) {
    const bool report = msg() >= 1;
    if (hasRange()) {
        if (start < p._lowMemory || start > p._highMemory) {
            if (report)
                kvMemoryReport(mE77, kMemoryReportError,
                               "kvArenaMemoryPool::trimArenaBlock(E77): At index %d, block (0x%lx) is not in "
                               "a valid range (0x%lx-0x%lx).",
                               index, (unsigned long)start, (unsigned long)p._lowMemory,
                               (unsigned long)p._highMemory);
            return kFailure;
        }
        if (end < p._lowMemory || end > p._highMemory) {
            if (report)
                kvMemoryReport(
                    mE78, kMemoryReportError,
                    "kvArenaMemoryPool::trimArenaBlock(E78): At index %d, block end (0x%lx) is not "
                    "in a valid range (0x%lx-0x%lx).",
                    index, (unsigned long)end, (unsigned long)p._lowMemory, (unsigned long)p._highMemory);
            return kFailure;
        }
    }
    if (end < start) {
        if (report)
            kvMemoryReport(
                mE79, kMemoryReportError,
                "kvArenaMemoryPool::trimArenaBlock(E79): At index %d, the end block (0x%lx) is less "
                "than the start block (0x%lx).",
                index, (unsigned long)end, (unsigned long)start);
        return kFailure;
    }
    // An arena too short to hold a header has nothing to give back.
    if (end - start < 4)
        return kFailure;
    u8* first = reinterpret_cast<u8*>(start);
    if (!H::previousInUse(first)) {
        if (report)
            kvMemoryReport(mE80, kMemoryReportError,
                           "kvArenaMemoryPool::trimArenaBlock(E80): Arena (0x%lx) corrupted.  First block "
                           "should have had previous in use bit set.",
                           (unsigned long)start);
        return kFailure;
    }

    const uintptr_t small = p._smallestChunkSize;
    if (first != S->_top) {
        // Every chunk must be free; the walk ends at the arena's end, after the top, or at a short
        // tail of fenceposts.
        bool inUse = false;
        u8* c = first;
        int chunkIndex = 0;
        bool afterTop = false;
        auto smallTail = [&](const u8* at, u32 size) {
            const uintptr_t left = end - reinterpret_cast<uintptr_t>(at);
            if (left <= small)
                return true;
            const u8* nx = at + size;
            return size >= 4 && reinterpret_cast<uintptr_t>(nx) + 4 <= end && H::recordedSize(nx) < small &&
                   end - reinterpret_cast<uintptr_t>(nx) <= 2 * small;
        };
        for (;;) {
            const uintptr_t at = reinterpret_cast<uintptr_t>(c);
            if (at == end)
                break;
            const u32 size = at + 4 <= end ? H::chunkSize(c) : 0;
            bool bad = false;
            if (at + 4 > end || size < small) {
                if (at + 4 > end || smallTail(c, size))
                    break;
                bad = true;
            }
            u8* next = c + size;
            if (!bad && (afterTop || reinterpret_cast<uintptr_t>(next) > end || next <= c))
                bad = true;
            if (bad) {
                if (report)
                    kvMemoryReport(
                        mE81, kMemoryReportError,
                        "kvArenaMemoryPool::trimArenaBlock(E81): The block at 0x%lx at block index "
                        "%d chunk index %d has an invalid chunk size 0x%x.  Arena start is 0x%lx, "
                        "end is 0x%lx",
                        (unsigned long)at, index, chunkIndex, size, (unsigned long)start, (unsigned long)end);
                return kFailure;
            }
            if (c == S->_top) {
                afterTop = true;
            } else if (reinterpret_cast<uintptr_t>(next) + 4 <= end && H::previousInUse(next)) {
                inUse = true;
            }
            c = next;
            ++chunkIndex;
        }
        if (inUse)
            return kFailure;
    }

    // How much goes back: all of it, or for a presized pool what lies above the presize.
    bool whole = true;
    uintptr_t keep = 0;
    if (!force && p._preSize) {
        const uintptr_t P = S->_pageSize;
        const uintptr_t R = (uintptr_t(p._preSize) + P - 1) / P * P;
        const uintptr_t D = p._dynamicSize;
        const uintptr_t span = end - start;
        if (D < span || D - span <= R) {
            if (D <= R || D - R <= 2 * small)
                return kFailure;
            keep = R - (D - span);
            // The kept part becomes the top: an arena holding the top elsewhere keeps all it has, and
            // a part too small for a top and its zeroed tail is not worth keeping apart.
            if ((S->_top && !within(S->_top, start, end)) || keep < 2 * small + splitMin())
                return kFailure;
            whole = false;
        }
    }
    if (first != S->_top)
        trimFreeBlockRange(start, end);

    if (!whole) {
        const u32 topSize = u32(keep - 2 * small);
        writeFree(first, topSize);
        H::setPreviousInUse(first);
        setFoot(first, topSize);
        std::memset(first + topSize, 0, 2 * small);
        S->_top = first;
        S->_arenaTable[2 * index + 1] = start + keep;
        S->_totalArenaBytes -= end - start - keep;
        p.arenaDeallocate(reinterpret_cast<void*>(start + keep), end - start - keep);
        return kSuccess;
    }
    if (S->_top && within(S->_top, start, end))
        S->_top = nullptr;
    const uintptr_t P = S->_pageSize;
    const uintptr_t from = start / P * P, to = (end + P - 1) / P * P;
    p.arenaDeallocate(reinterpret_cast<void*>(from), to - from);
    return kSuccess;
}

kvResult kvArenaCore::trimFreeBlockRange(uintptr_t start, uintptr_t end) {
    for (u32 b = 1; b < 96; ++b) {
        for (u32 r = S->_bins[b].fd; r != binRef(b);) {
            u8* c = chunk(r);
            const u32 nextRef = *fdPtr(r);
            if (within(c, start, end))
                unlink(c);
            r = nextRef;
        }
    }
    if (S->_lastRemainder && within(S->_lastRemainder, start, end))
        S->_lastRemainder = nullptr;
    return kSuccess;
}

kvResult kvArenaCore::moveFreeBlockToTop(void* at, size_t size) {
    u8* target = static_cast<u8*>(at);
    for (u32 b = 1; b < 96; ++b) {
        for (u32 r = S->_bins[b].fd; r != binRef(b); r = *fdPtr(r)) {
            if (chunk(r) != target)
                continue;
            unlink(target);
            writeFree(target, u32(size));
            H::setPreviousInUse(target);
            S->_top = target;
            return kSuccess;
        }
    }
    return kFailure;
}

} // namespace Zuz::Core
