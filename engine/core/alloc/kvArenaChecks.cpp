#include "engine/core/alloc/kvArenaCore.h"

// The allocator core's checks and messages: the error reports, the chunk and state checks, the
// printout of the arenas and bins, and the whole-heap walk.

#include <cstdio>
#include <cstring>

namespace Zuz::Core {

namespace kvArena {
kvMemoryMessage mE1, mE2, mE3, mE4, mE5, mE6, mE10, mE11, mE12, mE13, mE14, mE15, mE16, mE17, mE18, mE19,
    mE20, mE21, mE22, mE23, mE24, mE25, mE26, mE27, mE28, mE32, mE33, mE34, mE35, mE36, mE37, mE38, mE39,
    mE40, mE41, mE42, mE44, mE46, mE47, mE59, mE60, mE64, mE65, mE66, mE67q, mE67, mE68, mE69, mE70, mE71,
    mE72, mE73, mE74, mE75, mE76, mE77, mE78, mE79, mE80, mE81, mE82, mE83, mE88, mE89, mE90, mE91, mE92,
    mE94, mE95, mE96, mE99, mE100, mE101, mE102, mE103, mE104, mE105, mE106, mE107, mE108, mE109, mE110,
    mE111, mE112, mE113, mE115, mE116, mInactive, mGangTwice, mNotActivated[4], mNcopies, mNclears, mNewsize,
    mMapped;
} // namespace kvArena

[[gnu::cold, gnu::noinline]] void kvArenaCore::blockError(kvMemoryMessage& m, const u8* c, const char* text) {
    if (msg() < 1)
        return;
    p.displayPoolStatistics(nullptr);
    kvMemoryReport(m, kMemoryReportError, kBlockErrorMessage, p.getClassName(), p._poolName, p._poolIndex,
                   (unsigned long)reinterpret_cast<uintptr_t>(c), text);
}

[[gnu::cold, gnu::noinline]] void kvArenaCore::blockErrorValue(kvMemoryMessage& m, const u8* c,
                                                               const char* text, uintptr_t value) {
    if (msg() < 1)
        return;
    p.displayPoolStatistics(nullptr);
    kvMemoryReport(m, kMemoryReportError, kBlockErrorMessageAddress, p.getClassName(), p._poolName,
                   p._poolIndex, (unsigned long)reinterpret_cast<uintptr_t>(c), text, (unsigned long)value);
}

[[gnu::cold, gnu::noinline]] void kvArenaCore::plainError(kvMemoryMessage& m, const char* text) {
    if (msg() < 1)
        return;
    p.displayPoolStatistics(nullptr);
    kvMemoryReport(m, kMemoryReportError, kErrorMessage, p.getClassName(), p._poolName, p._poolIndex, text);
}

[[gnu::cold, gnu::noinline]] void kvArenaCore::quickCheckFailed(kvMemoryMessage& m, const u8* c,
                                                                const char* text) {
    p.displayPoolStatistics(nullptr);
    kvMemoryReport(m, kMemoryReportError, kQuickBlockCheck, p.getClassName(), p._poolName, p._poolIndex, text,
                   (unsigned long)reinterpret_cast<uintptr_t>(c));
}

void kvArenaCore::checkChunk(const u8* c) {
    if (H::isMapped(c)) {
        blockError(mE10, c, "(E10) Corrupted header");
        return;
    }
    if (c == S->_top) {
        if (H::chunkSize(c) < splitMin())
            blockErrorValue(mE5, c, "(E5) Block size less than", splitMin());
        if (!H::previousInUse(c))
            blockError(mE6, c, "(E6) Corrupted header");
    } else if ((S->_contiguityFlags & 1) && hasRange()) {
        const uintptr_t a = reinterpret_cast<uintptr_t>(c);
        if (a < p._lowMemory)
            blockErrorValue(mE3, c, "(E3) Below used address range", p._lowMemory);
        if (a + H::chunkSize(c) > p._highMemory)
            blockErrorValue(mE4, c, "(E4) Above used address range", reinterpret_cast<uintptr_t>(S->_top));
    }
}

void kvArenaCore::checkFreeChunk(u8* c) {
    checkChunk(c);
    const u32 size = H::chunkSize(c);
    u8* next = c + size;
    if (H::previousInUse(next))
        blockError(mE11, c, "(E11) This block should be marked as free but it's not.");
    if (H::isMapped(c))
        blockError(mE12, c, "(E12) Corrupted header");
    if (size < splitMin()) {
        if (size != 4)
            blockErrorValue(mE20, c, "(E20) Invalid marker size, possible corruption", size);
        return;
    }
    if (size & 7u)
        blockErrorValue(mE13, c, "(E13) Chunk size not aligned", size);
    if ((reinterpret_cast<uintptr_t>(c) & 7u) != 4u)
        blockError(mE14, c, "(E14) Misaligned, possibly corrupted header.");
    if (prevFoot(next) != size)
        blockErrorValue(mE15, c, "(E15) Footer size doesn't match, possible corruption", size);
    if (!H::previousInUse(c))
        blockError(mE16, c, "(E16) Block may be corrupted - not consolidated.");
    if (next != S->_top && isFree(next))
        blockError(mE17, c, "(E17) Subsequent block may be corrupted - not consolidated.");
    const u32 F = fd(c), B = bk(c);
    if (!F || *bkPtr(F) != ref(c))
        blockError(mE18, c, "(E18) Corrupted free list forward link.");
    if (!B || *fdPtr(B) != ref(c))
        blockError(mE19, c, "(E19) Corrupted free list back link.");
}

void kvArenaCore::checkInUseChunk(u8* c) {
    checkChunk(c);
    if (H::isMapped(c))
        return;
    u8* next = c + H::chunkSize(c);
    if (c != S->_top && !H::previousInUse(next))
        blockError(mE21, c, "(E21) This block should be marked as in use but it's not.");
    if (!H::previousInUse(c)) {
        u8* prev = c - prevFoot(c);
        if (H::chunkSize(prev) != prevFoot(c))
            blockError(mE22, c, "(E22) Corrupted free list.");
        else
            checkFreeChunk(prev);
    }
    if (next == S->_top) {
        if (!H::previousInUse(next))
            blockError(mE23, c, "(E23) This block should be marked as in use but it's not.");
        if (H::chunkSize(next) < splitMin())
            blockErrorValue(mE24, c, "(E24) Block size too small, possible corruption", H::chunkSize(next));
    }
}

// A chunk about to be handed out again for a chunk size of nb.
void kvArenaCore::checkRemallocedChunk(const u8* c, u32 nb) {
    if (H::isMapped(c)) {
        blockError(mE32, c, "(E32) Corrupted header");
        return;
    }
    const u32 size = H::chunkSize(c);
    if (c == S->_top) {
        if (size < splitMin())
            blockErrorValue(mE27, c, "(E27) Block size less than", splitMin());
        if (!H::previousInUse(c))
            blockError(mE28, c, "(E28) Corrupted header");
    } else if ((S->_contiguityFlags & 1) && hasRange()) {
        const uintptr_t a = reinterpret_cast<uintptr_t>(c);
        if (a < p._lowMemory)
            blockErrorValue(mE25, c, "(E25) Below used address range", p._lowMemory);
        if (a + size > p._highMemory)
            blockErrorValue(mE26, c, "(E26) Above used address range", p._highMemory);
    }
    if (size < splitMin())
        blockErrorValue(mE33, c, "(E33) Block size too small - possible corruption", size);
    if ((reinterpret_cast<uintptr_t>(c) & 7u) != 4u)
        blockError(mE34, c, "(E34) Block not aligned properly");
    if (size < nb)
        blockErrorValue(mE35, c, "(E35) Block size bad - possible corruption", size);
    else if (size - nb >= splitMin())
        blockErrorValue(mE36, c, "(E36) Block size bad - possible corruption", size);
}

void kvArenaCore::checkMallocedChunk(const u8* c, u32 nb) {
    checkRemallocedChunk(c, nb);
    if (!H::previousInUse(c))
        blockError(mE37, c, "(E37) Corrupted header");
}

// The checks of a chunk taken by an allocation, once its header is written.
void kvArenaCore::checkTaken(u8* c, u32 nb) {
    checkInUseChunk(c);
    checkMallocedChunk(c, nb);
}

void kvArenaCore::checkState() {
    if (!S->_top)
        return;
    if (S->_pageSize & (S->_pageSize - 1))
        plainError(mE38, "(E38) Corrupted control structure - page size bad.");
    const u32 maxFast = S->_maxFastBinSize & ~3u;
    const u32 limit = p._smallestChunkSize > 91 ? p._smallestChunkSize : 88;
    if (maxFast > limit)
        plainError(mE39, "(E39) Corrupted control structure - bad _maxFastBinSize.");
    bool anyFast = false;
    for (u32 i = 0; i < kFastBinCount; ++i) {
        u32 r = S->_fastBins[i];
        if (r && (i + 2) * 8 > maxFast)
            plainError(mE40,
                       "(E40) Corrupted control structure - all bins past _maxFastBinSize are not empty.");
        if (r)
            quickCheckReport(mE95, chunk(r), "kvArenaDoCheckMallocState(E95)");
        int guard = 0;
        while (r && ++guard < 1000000) {
            u8* c = chunk(r);
            anyFast = true;
            checkInUseChunk(c);
            if (H::chunkSize(c) != (i + 2) * 8)
                blockError(mE41, c, "(E41) Corrupted control structure - chunk doesn't belong in this bin.");
            r = fd(c);
            if (r)
                quickCheckReport(mE96, chunk(r), "(E96) Corrupted free block link in block.");
        }
    }
    if (anyFast && !(S->_maxFastBinSize & kFastFlagHaveFast))
        plainError(mE42, "(E42) Corrupted control structure - expected some fast chunks.");
    for (u32 i = 1; i < 96; ++i) {
        const bool mapped = (S->_binMap[i >> 5] >> (i & 31)) & 1u;
        if (i >= 2 && !mapped && !binEmpty(i))
            plainError(mE44, "(E44) Corrupted control structure - bin should have been empty.");
        u32 prevSize = 0xFFFFFFFFu;
        int guard = 0;
        for (u32 r = S->_bins[i].fd; r != binRef(i) && ++guard < 10000000; r = *fdPtr(r)) {
            if (!(r & 4u))
                break;
            u8* c = chunk(r);
            checkFreeChunk(c);
            const u32 size = H::chunkSize(c);
            if (i >= 2) {
                if (binIndex(size) != i)
                    blockError(mE46, c, "(E46) Corrupted block or free block list - bin block wrong size.");
                if (size >= 256 && prevSize != 0xFFFFFFFFu && prevSize < size)
                    blockError(mE47, c,
                               "(E47) Corrupted block or free block list - bad links or block size.");
            }
            prevSize = size;
            for (u8* q = c + size; q != S->_top && H::chunkSize(q) >= splitMin() && !isFree(q);
                 q += H::chunkSize(q))
                checkInUseChunk(q);
        }
    }
    if (check() >= kvArenaHost::kLightChecking)
        checkChunk(S->_top);
}

void kvArenaCore::dumpHeader(const u8* c) {
    kvMemoryOutput("%sUserAddress(0x%08lx) ChunkSize(0x%x) UserSize(0x%x)\n", "            ",
                   (unsigned long)reinterpret_cast<uintptr_t>(H::userOf(const_cast<u8*>(c))), H::chunkSize(c),
                   H::recordedSize(c));
}

void kvArenaCore::dumpArenas() {
    const uintptr_t top = reinterpret_cast<uintptr_t>(S->_top);
    const uintptr_t rem = reinterpret_cast<uintptr_t>(S->_lastRemainder);
    kvMemoryOutput("Arena data:\n");
    kvMemoryOutput("    Pool index:               %10d\n", p._poolIndex);
    kvMemoryOutput("    Number of arenas:         %10d\n", S->_arenaTableCount / 2);
    kvMemoryOutput("    High number of arenas:    %10d\n", S->_arenaCountHigh);
    kvMemoryOutput("    Arena table size:         %10d\n", S->_arenaTableCapacity / 2);
    kvMemoryOutput("    Dynamic arena size:       0x%08zx\n", p._dynamicSize);
    kvMemoryOutput("    Lowest address:           0x%08lx\n",
                   (unsigned long)(p._highMemory ? p._lowMemory : 0));
    kvMemoryOutput("    Highest address:          0x%08lx\n", (unsigned long)p._highMemory);
    kvMemoryOutput("    Span:                     0x%08lx\n",
                   (unsigned long)(p._highMemory ? p._highMemory - p._lowMemory : 0));
    kvMemoryOutput("    Raw arena address:        0x%08lx\n",
                   (unsigned long)reinterpret_cast<uintptr_t>(S->_rawArenaAddress));
    kvMemoryOutput("    Fixed arena size:         0x%08zx\n", p._fixedSize);
    kvMemoryOutput("    Dynamic arena size:       0x%08zx\n", p._dynamicSize);
    kvMemoryOutput("    Presize:                  0x%08zx\n", p._preSize);
    kvMemoryOutput("    Max size:                 0x%08zx\n", p._maxSize);
    kvMemoryOutput("    Alignment:                0x%08x\n", unsigned(p._alignment));
    kvMemoryOutput("    Top chunk address:        0x%08lx\n", (unsigned long)top);
    kvMemoryOutput("    Top chunk size:           0x%08x\n", topSize());
    kvMemoryOutput("    Remainder chunk address:  0x%08lx\n", (unsigned long)rem);
    kvMemoryOutput("    Remainder chunk size:     0x%08x\n",
                   S->_lastRemainder ? H::chunkSize(S->_lastRemainder) : 0u);
    kvMemoryOutput("    Trim threshold:           0x%08x\n", S->_trimThreshold);
    kvMemoryOutput("    Top pad:                  0x%08x\n", S->_topPad);
    kvMemoryOutput("    Arenas:\n");
    for (int i = 0; i + 1 < S->_arenaTableCount && i + 1 < S->_arenaTableCapacity; i += 2) {
        const uintptr_t start = S->_arenaTable[i], end = S->_arenaTable[i + 1];
        kvMemoryOutput("        Arena[%d]:    Start: 0x%08lx  End: 0x%08lx  Size: 0x%08lx\n", i / 2,
                       (unsigned long)start, (unsigned long)end, (unsigned long)(end - start));
    }
}

void kvArenaCore::dumpFastBins(unsigned long long& blocks, unsigned long long& bytes) {
    kvMemoryOutput("Fast Cache:\n");
    kvMemoryOutput("    Fast cache threshold:     %10d\n", int(S->_maxFastBinSize & ~3u));
    kvMemoryOutput("    Fast cache bin count      %10d\n", int(kFastBinCount));
    kvMemoryOutput("    Fast cache max size       %10d\n", 80);
    kvMemoryOutput("    Fast bin counts:\n");
    unsigned long long counts[kFastBinCount] = {}, sizes[kFastBinCount] = {};
    for (u32 i = 0; i < kFastBinCount; ++i) {
        forFastBin(i, [&](const u8* c) {
            ++counts[i];
            sizes[i] += H::chunkSize(c);
        });
        kvMemoryOutput("        bin[%d]:              %10llu blocks  %10llu bytes\n", i, counts[i], sizes[i]);
        blocks += counts[i];
        bytes += sizes[i];
    }
    kvMemoryOutput("    Total fast bin blocks:   %10llu blocks  %10llu bytes\n", blocks, bytes);
    kvMemoryOutput("    Fast bin blocks:\n");
    for (u32 i = 0; i < kFastBinCount; ++i) {
        if (!counts[i]) {
            kvMemoryOutput("        bin[%d]:              empty\n", i);
            continue;
        }
        kvMemoryOutput("        bin[%d]:         %10llu\n", i, counts[i]);
        forFastBin(i, [](const u8* c) { dumpHeader(c); });
    }
}

void kvArenaCore::dumpBins(unsigned long long fastBlocks, unsigned long long fastBytes) {
    kvMemoryOutput("Bin Cache:\n");
    kvMemoryOutput("    Bin count                 %10d\n", 96);
    kvMemoryOutput("    Bin map:\n");
    for (int i = 0; i < 4; ++i)
        kvMemoryOutput("        Map[%d]                   0x%08x\n", i, S->_binMap[i]);
    kvMemoryOutput("    Bin counts:\n");
    unsigned long long counts[96] = {}, sizes[96] = {}, blocks = 0, bytes = 0;
    for (u32 i = 1; i < 96; ++i)
        forBin(i, [&](const u8* c) {
            ++counts[i];
            sizes[i] += H::chunkSize(c);
        });
    for (u32 i = 0; i < 96; ++i) {
        kvMemoryOutput("        bin[%2u]:             %10llu blocks  %10llu bytes\n", i, counts[i], sizes[i]);
        blocks += counts[i];
        bytes += sizes[i];
    }
    kvMemoryOutput("    Total bin blocks:        %10llu blocks  %10llu bytes\n", blocks, bytes);
    kvMemoryOutput("    Total free blocks:       %10llu blocks  %10llu bytes\n", blocks + fastBlocks,
                   bytes + fastBytes);
    kvMemoryOutput("    Bins blocks:\n");
    for (u32 i = 0; i < 96; ++i) {
        if (!counts[i]) {
            kvMemoryOutput("        bin[%2u]:                   empty\n", i);
            continue;
        }
        kvMemoryOutput("        bin[%2u]:              %10llu\n", i, counts[i]);
        forBin(i, [](const u8* c) { dumpHeader(c); });
    }
}

bool kvArenaCore::walkArena(int index, uintptr_t start, uintptr_t end, kvArenaHost::WalkCallback callback,
                            void* data, bool report) {
    if (hasRange() && (start < p._lowMemory || start > p._highMemory)) {
        if (report && msg() >= 1)
            kvMemoryReport(mE71, kMemoryReportError,
                           "kvArenaMemoryPool::checkHeap(E71): At index %d, block (0x%lx) is not in a "
                           "valid range (0x%lx-0x%lx).",
                           index, (unsigned long)start, (unsigned long)p._lowMemory,
                           (unsigned long)p._highMemory);
        return false;
    }
    if (hasRange() && (end < p._lowMemory || end > p._highMemory)) {
        if (report && msg() >= 1)
            kvMemoryReport(mE72, kMemoryReportError,
                           "kvArenaMemoryPool::checkHeap(E72): At index %d, block end (0x%lx) is not in "
                           "a valid range (0x%lx-0x%lx).",
                           index, (unsigned long)end, (unsigned long)p._lowMemory,
                           (unsigned long)p._highMemory);
        return false;
    }
    if (end < start) {
        if (report && msg() >= 1)
            kvMemoryReport(mE73, kMemoryReportError,
                           "kvArenaMemoryPool::checkHeap(E73): At index %d, the end block (0x%lx) is "
                           "less than the start block (0x%lx).",
                           index, (unsigned long)end, (unsigned long)start);
        return false;
    }
    u8* c = reinterpret_cast<u8*>(start);
    if (end - start >= 4 && !H::previousInUse(c)) {
        if (report && msg() >= 1)
            kvMemoryReport(mE74, kMemoryReportError,
                           "kvArenaMemoryPool::checkHeap(E74): Arena (0x%lx) corrupted.  First block "
                           "should have had previous in use bit set.",
                           (unsigned long)reinterpret_cast<uintptr_t>(p.pool));
        return false;
    }
    const u32 small = p._smallestChunkSize;
    int chunkIndex = 0;
    while (reinterpret_cast<uintptr_t>(c) < end) {
        const uintptr_t left = end - reinterpret_cast<uintptr_t>(c);
        if (left < 4)
            break;
        const u32 size = H::chunkSize(c);
        bool bad = false;
        if (size < small) {
            if (left <= small)
                break;
            const u8* nx = c + size;
            if (size >= 4 && reinterpret_cast<uintptr_t>(nx) + 4 <= end && H::recordedSize(nx) < small &&
                end - reinterpret_cast<uintptr_t>(nx) <= 2 * small)
                break;
            bad = true;
        }
        u8* next = c + size;
        if (!bad && (reinterpret_cast<uintptr_t>(next) > end || next <= c))
            bad = true;
        if (bad) {
            if (report && msg() >= 1)
                kvMemoryReport(mE75, kMemoryReportError,
                               "kvArenaMemoryPool::checkHeap(E75): The block at 0x%lx at block index %d "
                               "chunk index %d has an invalid chunk size 0x%x.",
                               (unsigned long)reinterpret_cast<uintptr_t>(c), index, chunkIndex, size);
            return false;
        }
        if (callback && reinterpret_cast<uintptr_t>(next) != end && c != S->_top) {
            const bool inUse = H::previousInUse(next);
            if (callback(H::userOf(c), H::recordedSize(c), inUse, data) != kSuccess)
                return false;
        }
        if (c == S->_top)
            break;
        c = next;
        ++chunkIndex;
    }
    return true;
}

bool kvArenaCore::checkArena() {
    if (S->_arenaTableCount == 0)
        return true;
    if (!S->_arenaTable || S->_arenaTableCapacity == 0) {
        if (msg() >= 1)
            kvMemoryReport(mE69, kMemoryReportError,
                           "kvArenaMemoryPool::checkHeap(E69): No arena block list.");
        return false;
    }
    if (S->_arenaTableCount < 0 || S->_arenaTableCount > S->_arenaTableCapacity) {
        if (msg() >= 3)
            kvMemoryReport(mE70, kMemoryReportNotice,
                           "kvArenaMemoryPool::checkHeap(E70): Arena block list data corrupted.");
        return false;
    }
    for (int i = 0; i < S->_arenaTableCount; i += 2)
        if (!walkArena(i / 2, S->_arenaTable[i], S->_arenaTable[i + 1], nullptr, nullptr, true))
            return false;
    return true;
}

} // namespace Zuz::Core
