#include "engine/core/memory/kvArenaMemoryPool.h"

#include "engine/core/alloc/kvMallocMemory.h"
#include "engine/core/memory/kvMemory.h"
#include "engine/core/memory/kvMemoryMap.h"
#include "engine/core/memory/kvMemoryReport.h"
#include "engine/core/memory/kvSystemMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Zuz::Core {

using u8 = uint8_t;
using u32 = uint32_t;
using H = kvMallocMemory;

// Free-list links inside chunks are 32 bits wide, as in the packed chunk format: a chunk is named
// by its offset from the pool's link base (always 4 modulo 8), a bin head by its index times 8,
// and 0 is "none". Arenas of a growing pool all lie in system memory's reserved range; a raw
// pool's block is its own base.
struct kvArenaBinHead {
    u32 header;
    u32 fd;
    u32 bk;
    u32 spare[2];
};

struct kvArenaState {
    u32 _maxFastBinSize;
    u32 _fastBins[10];
    u8* _top;
    u8* _lastRemainder;
    kvArenaBinHead _bins[96];
    u32 _binMap[4];
    u32 _trimThreshold;
    u32 _topPad;
    u32 _mapThreshold;
    int _mapCount, _mapMaximum, _mapCountHigh;
    u32 _pageSize;
    u32 _contiguityFlags;
    uintptr_t* _arenaTable;
    int _arenaTableCapacity;
    int _arenaTableCount;
    int _arenaCountHigh;
    u8* _rawArenaAddress;
    size_t _mappedBytes, _systemBytes, _systemBytesHigh, _mappedBytesHigh, _totalArenaBytes;
    uintptr_t _linkBase;
};

namespace {

constexpr u32 kFastBinCount = 10;
constexpr u32 kFastFlagFreed = 1;
constexpr u32 kFastFlagHaveFast = 2;
constexpr u32 kTopTrimFree = 0x20000;

u32 binIndex(u32 s) {
    if (s < 256)
        return s >> 3;
    const u32 x = s >> 8;
    if (x >= 65536)
        return 95;
    const u32 m = 31u - u32(__builtin_clz(x));
    return 32 + 4 * m + ((s >> (m + 6)) & 3u);
}

kvMemoryMessage mE1, mE2, mE3, mE4, mE5, mE6, mE10, mE11, mE12, mE13, mE14, mE15, mE16, mE17, mE18, mE19,
    mE20, mE21, mE22, mE23, mE24, mE25, mE26, mE27, mE28, mE32, mE33, mE34, mE35, mE36, mE37, mE38, mE39,
    mE40, mE41, mE42, mE44, mE46, mE47, mE59, mE60, mE64, mE65, mE66, mE67q, mE67, mE68, mE69, mE70, mE71,
    mE72, mE73, mE74, mE75, mE76, mE82, mE83, mE88, mE89, mE90, mE91, mE92, mE94, mE95, mE96, mE99,
    mE100, mE101, mE102, mE103, mE104, mE105, mE106, mE107, mE108, mE109, mE110, mE111, mE112, mE113, mE115,
    mE116, mInactive, mGangTwice, mNotActivated[4], mNcopies, mNclears, mNewsize, mMapped;

const char* const kBlockErrorMessage = "%s(name %s)(index %d): Invalid or corrupted block at 0x%lx - %s";
const char* const kBlockErrorMessageAddress =
    "%s(name %s)(index %d): Invalid or corrupted block at 0x%lx - %s: 0x%lx";
const char* const kQuickBlockCheck = "%s(name %s)(index %d):  %s - Possibly corrupt memory block at: 0x%lx";
const char* const kErrorMessage = "%s(name %s)(index %d): %s";

} // namespace

// The allocator core, kept out of the public header.
struct kvArenaCore {
    kvArenaMemoryPool& p;
    kvArenaState* S;

    explicit kvArenaCore(kvArenaMemoryPool& pool) : p(pool), S(pool._arenaState) {}

    // Links.
    u8* chunk(u32 r) const { return reinterpret_cast<u8*>(S->_linkBase + r); }
    u32 ref(const u8* c) const { return u32(reinterpret_cast<uintptr_t>(c) - S->_linkBase); }
    static u32 binRef(u32 i) { return i << 3; }
    u32* fdPtr(u32 r) const {
        if (r & 4u) {
            u8* c = chunk(r);
            return reinterpret_cast<u32*>(c + H::headerLength(c));
        }
        return &S->_bins[r >> 3].fd;
    }
    u32* bkPtr(u32 r) const {
        if (r & 4u) {
            u8* c = chunk(r);
            return reinterpret_cast<u32*>(c + H::headerLength(c) + 4);
        }
        return &S->_bins[r >> 3].bk;
    }
    // The link words of a chunk (never a bin head): forward, then back.
    static u32* links(u8* c) { return reinterpret_cast<u32*>(c + H::headerLength(c)); }
    static const u32* links(const u8* c) { return reinterpret_cast<const u32*>(c + H::headerLength(c)); }
    static u32 fd(const u8* c) { return links(c)[0]; }
    static u32 bk(const u8* c) { return links(c)[1]; }

    u32 index() const { return u32(p._poolIndex); }
    u32 splitMin() const { return (p._smallestChunkSize + 7u) & ~7u; }
    u32 topSize() const { return S->_top ? H::chunkSize(S->_top) : 0; }
    static void setFoot(u8* c, u32 size) { *reinterpret_cast<u32*>(c + size - 4) = size; }
    static u32 prevFoot(const u8* c) { return *reinterpret_cast<const u32*>(c - 4); }
    bool hasRange() const { return p._highMemory != 0; }
    int msg() const { return p._messageLevel; }
    int check() const { return p._heapIntegrityCheckLevel; }

    void writeInUse(u8* c, u32 n, u32 size, bool keepFlags, bool forceExt = false) {
        const u32 old = H::word0(c);
        // The one-word form, whose flags all live in word 0.
        if (n <= 65535u && size != 0 && index() <= 255u && !forceExt && !(keepFlags && (old & H::kExtended)))
            [[likely]] {
            const u32 rounded = (n + 3u) & ~3u;
            u32 w = ((((size - 4u - rounded) / 4u) & 0xFu) << 1) | (n << 5) | (index() << 21) |
                    (old & H::kPrevInUse);
            if (keepFlags)
                w |= old & (H::kGangMember | H::kLongGangLink);
            H::word0(c) = w;
            return;
        }
        const bool prev = H::previousInUse(c);
        bool gang = false, aligned = false, mapped = false;
        if (keepFlags) {
            gang = H::isGangMember(c);
            aligned = H::isLongGangLink(c);
            mapped = H::isMapped(c);
        }
        H::setHeader(c, index(), n, size, aligned, gang, mapped, false, forceExt);
        if (prev)
            H::setPreviousInUse(c);
    }
    void writeFree(u8* c, u32 size) {
        if (size - 4u <= 65535u && index() <= 255u) [[likely]] {
            H::word0(c) = ((size - 4u) << 5) | (index() << 21);
            return;
        }
        H::setHeader(c, index(), H::kFreeForm, size, false, false, false, false);
    }

    void unlink(u8* c) {
        const u32 F = fd(c), B = bk(c);
        *bkPtr(F) = B;
        *fdPtr(B) = F;
    }
    void insertFront(u32 bin, u8* c) {
        const u32 head = binRef(bin);
        const u32 F = S->_bins[bin].fd;
        u32* l = links(c);
        l[0] = F;
        l[1] = head;
        *bkPtr(F) = ref(c);
        S->_bins[bin].fd = ref(c);
    }
    void setUnsortedOnly(u8* c) {
        S->_bins[1].fd = S->_bins[1].bk = ref(c);
        u32* l = links(c);
        l[0] = l[1] = binRef(1);
    }
    void markBin(u32 i) { S->_binMap[i >> 5] |= 1u << (i & 31); }
    bool binEmpty(u32 i) const { return S->_bins[i].bk == binRef(i); }

    // Messages.
    [[gnu::cold, gnu::noinline]] void blockError(kvMemoryMessage& m, const u8* c, const char* text) {
        if (msg() < 1)
            return;
        p.displayPoolStatistics(nullptr);
        kvMemoryReport(m, kMemoryReportError, kBlockErrorMessage, p.getClassName(), p._poolName, p._poolIndex,
                       (unsigned long)reinterpret_cast<uintptr_t>(c), text);
    }
    [[gnu::cold, gnu::noinline]] void blockErrorValue(kvMemoryMessage& m, const u8* c, const char* text,
                                                      uintptr_t value) {
        if (msg() < 1)
            return;
        p.displayPoolStatistics(nullptr);
        kvMemoryReport(m, kMemoryReportError, kBlockErrorMessageAddress, p.getClassName(), p._poolName,
                       p._poolIndex, (unsigned long)reinterpret_cast<uintptr_t>(c), text,
                       (unsigned long)value);
    }
    [[gnu::cold, gnu::noinline]] void plainError(kvMemoryMessage& m, const char* text) {
        if (msg() < 1)
            return;
        p.displayPoolStatistics(nullptr);
        kvMemoryReport(m, kMemoryReportError, kErrorMessage, p.getClassName(), p._poolName, p._poolIndex,
                       text);
    }
    bool quickCheck(const u8* c) const {
        const uintptr_t a = reinterpret_cast<uintptr_t>(c);
        return hasRange() && a >= p._lowMemory && a < p._highMemory && H::poolIndex(c) == index() &&
               H::recordedSize(c) <= 0x1FFFFFFFu && a + H::recordedSize(c) <= p._highMemory;
    }
    void quickCheckReport(kvMemoryMessage& m, const u8* c, const char* text) {
        if (msg() < 1 || !hasRange() || quickCheck(c))
            return;
        quickCheckFailed(m, c, text);
    }
    [[gnu::cold, gnu::noinline]] void quickCheckFailed(kvMemoryMessage& m, const u8* c, const char* text) {
        p.displayPoolStatistics(nullptr);
        kvMemoryReport(m, kMemoryReportError, kQuickBlockCheck, p.getClassName(), p._poolName, p._poolIndex,
                       text, (unsigned long)reinterpret_cast<uintptr_t>(c));
    }

    // Chunk checks.
    void checkChunk(const u8* c) {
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
                blockErrorValue(mE4, c, "(E4) Above used address range",
                                reinterpret_cast<uintptr_t>(S->_top));
        }
    }
    bool isFree(const u8* c) const { return c != S->_top && !H::previousInUse(c + H::chunkSize(c)); }
    void checkFreeChunk(u8* c) {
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
    void checkInUseChunk(u8* c) {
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
                blockErrorValue(mE24, c, "(E24) Block size too small, possible corruption",
                                H::chunkSize(next));
        }
    }

    // A chunk about to be handed out again for a chunk size of nb.
    void checkRemallocedChunk(const u8* c, u32 nb) {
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
    void checkMallocedChunk(const u8* c, u32 nb) {
        checkRemallocedChunk(c, nb);
        if (!H::previousInUse(c))
            blockError(mE37, c, "(E37) Corrupted header");
    }
    // The checks of a chunk taken by an allocation, once its header is written.
    void checkTaken(u8* c, u32 nb) {
        checkInUseChunk(c);
        checkMallocedChunk(c, nb);
    }

    // State check.
    void checkState() {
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
                plainError(
                    mE40, "(E40) Corrupted control structure - all bins past _maxFastBinSize are not empty.");
            if (r)
                quickCheckReport(mE95, chunk(r), "kvArenaDoCheckMallocState(E95)");
            int guard = 0;
            while (r && ++guard < 1000000) {
                u8* c = chunk(r);
                anyFast = true;
                checkInUseChunk(c);
                if (H::chunkSize(c) != (i + 2) * 8)
                    blockError(mE41, c,
                               "(E41) Corrupted control structure - chunk doesn't belong in this bin.");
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
                        blockError(mE46, c,
                                   "(E46) Corrupted block or free block list - bin block wrong size.");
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
        if (check() >= kvMemoryPool::kLightChecking)
            checkChunk(S->_top);
    }

    // Initialisation.
    void initState() {
        kvSystemMemory::startUp();
        for (u32 i = 1; i < 96; ++i)
            S->_bins[i].fd = S->_bins[i].bk = binRef(i);
        S->_contiguityFlags |= 1;
        S->_topPad = 0;
        S->_mapMaximum = 0;
        S->_trimThreshold = S->_mapThreshold = 0x40000;
        S->_maxFastBinSize =
            (p._smallestChunkSize < 76 ? 72u : p._smallestChunkSize) | (S->_maxFastBinSize & 3u);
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

    u32 request2size(size_t n) const {
        const u32 h = (n > 65535 || p._poolIndex > 255) ? 12u : 4u;
        return std::max<u32>(u32((n + h + 7) & ~size_t(7)), p._smallestChunkSize);
    }

    bool consolidate() {
        if (S->_maxFastBinSize == 0) {
            initState();
            if (check() >= kvMemoryPool::kModerateChecking)
                checkState();
            return false;
        }
        if (check() >= kvMemoryPool::kHeavyChecking)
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
                if (check() >= kvMemoryPool::kLightChecking) {
                    if (c == S->_top)
                        checkChunk(c);
                    else
                        checkFreeChunk(c);
                }
            }
        }
        return moved;
    }

    void* splitOff(u8* victim, u32 size, u32 nb, size_t n, bool keepFlags, bool setLastRemainder) {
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
        if (check() >= kvMemoryPool::kLightChecking)
            checkTaken(victim, nb);
        return H::userOf(victim);
    }

    // A request that a fast bin serves takes no call; everything else, and every request while
    // whole-heap checks run, goes the whole way.
    void* malloc(size_t n) {
        if (n < kvMaxBlockSize && check() < kvMemoryPool::kHeavyChecking) [[likely]] {
            const u32 nb = request2size(n);
            if (!(p._poolOptionFlags & kvMemoryPool::kContiguous) && (S->_maxFastBinSize & kFastFlagFreed) &&
                nb <= S->_maxFastBinSize) {
                if (void* r = popFast(nb, n))
                    return r;
            }
        }
        return mallocFull(n);
    }
    void* popFast(u32 nb, size_t n) {
        const u32 i = nb / 8 - 2;
        const u32 r = S->_fastBins[i];
        if (!r)
            return nullptr;
        u8* victim = chunk(r);
        // Checked as found: the header written below would hide a chunk of the wrong size.
        if (check() >= kvMemoryPool::kLightChecking)
            checkRemallocedChunk(victim, nb);
        S->_fastBins[i] = fd(victim);
        writeInUse(victim, u32(n), nb, false);
        if (check() >= kvMemoryPool::kLightChecking)
            checkInUseChunk(victim);
        return H::userOf(victim);
    }
    [[gnu::noinline]] void* mallocFull(size_t n) {
        if (n >= kvMaxBlockSize) {
            p.unlock();
            p.allocationFailure(n, kAllocationFailureMaxSize, 0);
            p.lock();
            return nullptr;
        }
        if (check() >= kvMemoryPool::kHeavyChecking && S->_maxFastBinSize)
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
                    if (check() >= kvMemoryPool::kLightChecking)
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
                if (p._poolOptionFlags & kvMemoryPool::kAssertOnMaxSizeReached) {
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
                (p._poolOptionFlags & kvMemoryPool::kAssertOnPreSizeReached)) {
                p.unlock();
                if (!p.allocationFailure(n, kAllocationFailurePreSize, attempt)) {
                    if (msg() >= 1)
                        kvMemoryReport(
                            mE102, kMemoryReportError,
                            "kvArenaMemoryPool(E102): Pre size value of %zu bytes reached in pool %s.\n    "
                            "%zu bytes already allocated (%zu with overhead).  %zu bytes total arena size.",
                            p._preSize, p._poolName, p._localNetAllocated, p._localNetAllocatedWithOverhead,
                            p.getPoolSize());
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
                if (p._poolOptionFlags & kvMemoryPool::kAssertOnSystemMemoryExhausted) {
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
    void* tryBins(u32 nb, size_t n) {
        if (p._poolOptionFlags & kvMemoryPool::kContiguous) {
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
                if (check() >= kvMemoryPool::kLightChecking)
                    checkMallocedChunk(victim, nb);
                const u32 B = bk(victim);
                H::setPreviousInUse(victim + nb);
                S->_bins[idx].bk = B;
                *fdPtr(B) = binRef(idx);
                writeInUse(victim, u32(n), nb, true);
                if (check() >= kvMemoryPool::kLightChecking)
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
                if (check() >= kvMemoryPool::kLightChecking)
                    checkTaken(victim, nb);
                return H::userOf(victim);
            }
            const u32 B = bk(victim);
            S->_bins[1].bk = B;
            *fdPtr(B) = binRef(1);
            if (size == nb) {
                H::setPreviousInUse(victim + size);
                writeInUse(victim, u32(n), size, true);
                if (check() >= kvMemoryPool::kLightChecking)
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
        // Search the bin map for the next non-empty larger bin.
        ++idx;
        u32 block = idx >> 5;
        u32 map = block < 3 ? S->_binMap[block] : 0;
        u32 bit = 1u << (idx & 31);
        for (;;) {
            if (bit > map || bit == 0) {
                do {
                    if (++block >= 3)
                        return nullptr;
                } while ((map = S->_binMap[block]) == 0);
                idx = block << 5;
                bit = 1;
            }
            while ((bit & map) == 0) {
                ++idx;
                bit <<= 1;
                if (bit == 0) {
                    if (msg() >= 1)
                        plainError(mE59, "(E59) Corrupted control structure.");
                    break;
                }
            }
            if (bit == 0)
                continue;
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

    // Growth from system memory.
    void* systemMalloc(u32 nb, size_t n) {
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
                    const size_t want = p._preSize > p._localNetAllocatedWithOverhead
                                            ? roundP(p._preSize - p._localNetAllocatedWithOverhead)
                                            : 0;
                    X = std::max({X, want, p._minimumIncrement});
                } else if (p._poolPreSized == 0 &&
                           (p._poolOptionFlags & kvMemoryPool::kAssertOnPreSizeReached)) {
                    p.unlock();
                    if (!p.allocationFailure(n, kAllocationFailurePreSize, 0)) {
                        if (msg() >= 1)
                            kvMemoryReport(mE105, kMemoryReportError,
                                           "kvArenaMemoryPool(E105): Pre size value of %zu bytes reached in "
                                           "pool %s.\n    %zu bytes already allocated (%zu with overhead).  "
                                           "%zu bytes total arena size.",
                                           p._preSize, p._poolName, p._localNetAllocated,
                                           p._localNetAllocatedWithOverhead, p.getPoolSize());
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
                if (check() >= kvMemoryPool::kLightChecking)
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
                    Z, roundP(p._preSize - std::min(p._preSize, p._localNetAllocatedWithOverhead)));
            } else if (p._poolPreSized == 0 && (p._poolOptionFlags & kvMemoryPool::kAssertOnPreSizeReached)) {
                if (msg() >= 1)
                    kvMemoryReport(
                        mE106, kMemoryReportError,
                        "kvArenaMemoryPool(E106): Pre size value of %zu bytes reached in pool %s.\n    %zu "
                        "bytes already allocated (%zu with overhead).  %zu bytes total arena size.",
                        p._preSize, p._poolName, p._localNetAllocated, p._localNetAllocatedWithOverhead,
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
        if (check() >= kvMemoryPool::kLightChecking)
            checkTaken(victim, nb);
        return H::userOf(victim);
    }

    void arenaBlockManagement(uintptr_t address, ptrdiff_t change) {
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
                auto* grown =
                    static_cast<uintptr_t*>(kvSystemRealloc(t, sizeof(uintptr_t) * size_t(capacity)));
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
                if (check() < kvMemoryPool::kModerateChecking)
                    return;
            }
        }
    }

    bool systemTrim(size_t pad, bool force) {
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
        if (check() >= kvMemoryPool::kModerateChecking)
            checkState();
        return true;
    }

    void free(void* user) {
        if (!user)
            return;
        if (check() >= kvMemoryPool::kHeavyChecking)
            p.checkHeapInternal();
        u8* c = H::headerOf(user);
        const u32 size = H::chunkSize(c);
        if (check() >= kvMemoryPool::kLightChecking)
            checkInUseChunk(c);
        if (size <= S->_maxFastBinSize) {
            S->_maxFastBinSize |= kFastFlagFreed | kFastFlagHaveFast;
            const u32 i = size / 8 - 2;
            links(c)[0] = S->_fastBins[i];
            S->_fastBins[i] = ref(c);
            return;
        }
        freeChunk(c, size);
    }
    [[gnu::noinline]] void freeChunk(u8* c, u32 size) {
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
            if (check() >= kvMemoryPool::kLightChecking)
                checkFreeChunk(c);
        } else {
            size += topSize();
            writeFree(c, size);
            H::setPreviousInUse(c);
            S->_top = c;
            if (check() >= kvMemoryPool::kLightChecking)
                checkChunk(c);
        }
        if (size < kTopTrimFree) {
            if (p._localNetAllocated == 0 && (S->_maxFastBinSize & kFastFlagHaveFast))
                consolidate();
        } else {
            if (S->_maxFastBinSize & kFastFlagHaveFast)
                consolidate();
            if (S->_top && topSize() >= S->_trimThreshold)
                systemTrim(S->_topPad, false);
        }
    }

    void* realloc(void* user, size_t n) {
        if (!user)
            return malloc(n);
        if (n >= kvMaxBlockSize) {
            p.unlock();
            p.allocationFailure(n, kAllocationFailureMaxSize, 0);
            p.lock();
            return nullptr;
        }
        if (check() >= kvMemoryPool::kHeavyChecking)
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
            if ((p._poolOptionFlags & kvMemoryPool::kAssertOnSystemMemoryExhausted)) {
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

    void* finishKept(u8* c, void* user, bool wasExt, bool needExt, bool forceExt, size_t n, u32 size,
                     u32 oldUser) {
        if (!wasExt && needExt) {
            // The header grows by 8 bytes: move the data up inside the chunk.
            std::memmove(static_cast<u8*>(user) + 8, user, std::min<size_t>(oldUser, size - 12));
        }
        writeInUse(c, u32(n), size, true, forceExt);
        if (size < request2size(n) && msg() >= 1)
            plainError(mNewsize, "(kvUnsignedInt)(newsize) >= (kvUnsignedInt)(nb)");
        if (check() >= kvMemoryPool::kLightChecking)
            checkInUseChunk(c);
        return H::userOf(c);
    }

    void* memalign(size_t alignment, size_t n) {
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
        if (check() >= kvMemoryPool::kLightChecking)
            checkInUseChunk(c);
        return user;
    }

    // Independent allocation: one block cut into element chunks, each freeable on its own.
    void** independentAlloc(size_t count, const size_t* sizes, int flags, void** array) {
        if (S->_maxFastBinSize == 0)
            consolidate();
        if (check() >= kvMemoryPool::kHeavyChecking)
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
        if (check() >= kvMemoryPool::kLightChecking)
            for (size_t i = 0; i < count; ++i)
                checkInUseChunk(H::headerOf(array[i]));
        return array;
    }

    // State printout.
    static void dumpHeader(const u8* c) {
        kvMemoryOutput("%sUserAddress(0x%08lx) ChunkSize(0x%x) UserSize(0x%x)\n", "            ",
                       (unsigned long)reinterpret_cast<uintptr_t>(H::userOf(const_cast<u8*>(c))),
                       H::chunkSize(c), H::recordedSize(c));
    }
    void dumpArenas() {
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
    // Chunks of one fast bin, never more than the heap could hold, so that a looped list ends.
    template <class F> void forFastBin(u32 i, F&& visit) {
        size_t guard = 0;
        for (u32 r = S->_fastBins[i]; r && ++guard < (size_t(1) << 28); r = fd(chunk(r)))
            visit(chunk(r));
    }
    template <class F> void forBin(u32 i, F&& visit) {
        size_t guard = 0;
        for (u32 r = S->_bins[i].fd; r != binRef(i) && (r & 4u) && ++guard < (size_t(1) << 28); r = *fdPtr(r))
            visit(chunk(r));
    }
    void dumpFastBins(unsigned long long& blocks, unsigned long long& bytes) {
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
            kvMemoryOutput("        bin[%d]:              %10llu blocks  %10llu bytes\n", i, counts[i],
                           sizes[i]);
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
    void dumpBins(unsigned long long fastBlocks, unsigned long long fastBytes) {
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
            kvMemoryOutput("        bin[%2u]:             %10llu blocks  %10llu bytes\n", i, counts[i],
                           sizes[i]);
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

    // Whole-heap check.
    bool walkArena(int index, uintptr_t start, uintptr_t end, kvMemoryPool::WalkCallback callback, void* data,
                   bool report) {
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
                               (unsigned long)reinterpret_cast<uintptr_t>(&p));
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

    bool checkArena() {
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
};

// ---------------------------------------------------------------------------------------------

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
        kvArenaCore(*this).consolidate();
    }
    kvMemoryPool::bootstrapReset();
}

bool kvArenaMemoryPool::setMemoryPoolIndex(int index) {
    _poolIndex = index;
    _smallestChunkSize = index < 256 ? 16 : 24;
    return index >= 256;
}

void* kvArenaMemoryPool::kvArena_malloc(size_t n) {
    return kvArenaCore(*this).malloc(n);
}
void kvArenaMemoryPool::kvArena_free(void* user) {
    kvArenaCore(*this).free(user);
}
void* kvArenaMemoryPool::kvArena_realloc(void* user, size_t n) {
    return kvArenaCore(*this).realloc(user, n);
}
void* kvArenaMemoryPool::kvArena_memalign(size_t alignment, size_t n) {
    return kvArenaCore(*this).memalign(alignment, n);
}
bool kvArenaMemoryPool::consolidate() {
    return _arenaState && kvArenaCore(*this).consolidate();
}

size_t kvArenaMemoryPool::kvArena_musable(void* user) {
    if (!user)
        return 0;
    kvArenaCore core(*this);
    u8* c = H::headerOf(user);
    const u32 size = H::chunkSize(c);
    if (c == _arenaState->_top || !H::previousInUse(c + size))
        return 0;
    return size - H::headerLength(c);
}

int kvArenaMemoryPool::kvArena_mallopt(int parameter, int value) {
    kvArenaCore core(*this);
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
    kvArenaCore core(*this);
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
    return kvArenaCore(*this).independentAlloc(count, sizes, flags, array);
}

void* kvArenaMemoryPool::kvArena_vmalloc(size_t n) {
    kvArenaCore core(*this);
    if (_arenaState->_maxFastBinSize == 0)
        core.consolidate();
    return core.memalign(_arenaState->_pageSize, n);
}
void* kvArenaMemoryPool::kvArena_pvalloc(size_t n) {
    kvArenaCore core(*this);
    if (_arenaState->_maxFastBinSize == 0)
        core.consolidate();
    const size_t page = _arenaState->_pageSize;
    return core.memalign(page, n < kvMaxBlockSize ? (n + page - 1) / page * page : n);
}
bool kvArenaMemoryPool::kvArena_mtrim(size_t pad) {
    kvArenaCore core(*this);
    core.consolidate();
    return core.systemTrim(pad, false);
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
        kvArenaCore core(*this);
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
kvMemory* kvArenaMemoryPool::memoryOperation(kvMemory* block, ptrdiff_t size, unsigned short alignment) {
    constexpr int kGeneralOnly = kSentinels | kFillMemory | kAssertOnMemoryOperation;
    if (!(_poolOptionFlags & kGeneralOnly) && (alignment | _alignment) <= 8 && _isActive && _arenaState &&
        _arenaState->_maxFastBinSize != 0) [[likely]] {
        if (size == -1) {
            if (block && quickFree(block))
                return nullptr;
        } else if (!block && size_t(size) < kvMaxBlockSize) {
            return quickMalloc(size_t(size));
        }
    }
    return generalMemoryOperation(block, size, alignment);
}

namespace {
// The counters of one block, as countAllocation and countFree keep them. The running values are
// read once and written once, so the high-water marks need no second load.
struct kvBlockCounters {
    size_t &allocated, &freed, &net, &netHigh, &allocatedOverhead, &freedOverhead, &netOverhead,
        &netOverheadHigh, &count, &freeCount, &netCount, &netCountHigh;

    void add(size_t size, size_t overhead) const {
        allocated += size;
        allocatedOverhead += overhead;
        ++count;
        const size_t n = net + size, o = netOverhead + overhead, c = netCount + 1;
        net = n;
        netOverhead = o;
        netCount = c;
        if (n > netHigh)
            netHigh = n;
        if (o > netOverheadHigh)
            netOverheadHigh = o;
        if (c > netCountHigh)
            netCountHigh = c;
    }
    void subtract(size_t size, size_t overhead) const {
        freed += size;
        freedOverhead += overhead;
        ++freeCount;
        net -= size;
        netOverhead -= overhead;
        --netCount;
    }
};
} // namespace

inline void kvArenaMemoryPool::countBlock(size_t size, size_t overhead, bool allocation) {
    if (!_updateStatistics)
        return;
    const kvBlockCounters local{_localAllocated,
                                _localFreed,
                                _localNetAllocated,
                                _localNetAllocatedHigh,
                                _localAllocatedWithOverhead,
                                _localFreedWithOverhead,
                                _localNetAllocatedWithOverhead,
                                _localNetAllocatedWithOverheadHigh,
                                _localAllocationCount,
                                _localFreeCount,
                                _localNetAllocationCount,
                                _localNetAllocationCountHigh};
    if (allocation)
        local.add(size, overhead);
    else
        local.subtract(size, overhead);
    if (_updateGlobalStatistics)
        updateGlobalStatistics(size, overhead, allocation);
}

kvMemory* kvArenaMemoryPool::quickMalloc(size_t size) {
    enterAndLock();
    kvArenaCore core(*this);
    void* result = core.malloc(size);
    if (!result) [[unlikely]] {
        if (_messageLevel >= 3)
            kvMemoryReport(
                mE94, kMemoryReportNotice,
                "kvArenaMemoryPool::memoryOperation[%d](E94) - Operation failed on request of %zu bytes\n",
                _poolIndex, size);
        return unlockAndReturn(nullptr);
    }
    u8* c = H::headerOf(result);
    const u32 chunk = H::chunkSize(c);
    if (_messageLevel >= 1 && H::recordedSize(c) != size) [[unlikely]]
        core.blockError(mE65, c, "(E65) Software error - unexpected block size.");
    countBlock(size, chunk, true);
    unlock();
    // The block is the caller's from here on; clearing it needs no lock.
    if (_poolOptionFlags & kZeroMemory)
        std::memset(result, 0, size);
    return static_cast<kvMemory*>(result);
}

bool kvArenaMemoryPool::quickFree(kvMemory* block) {
    auto* user = reinterpret_cast<u8*>(block);
    enterAndLock();
    u8* c = H::headerOf(user);
    // Sentinel blocks, blocks of other pools, gang members and system blocks take the general path.
    if (readWord(user - 4) == kHeadSentinel || H::poolIndex(c) != u32(_poolIndex) ||
        (H::word0(c) & H::kGangMember) || H::isSystemBlock(c)) [[unlikely]] {
        unlock();
        return false;
    }
    countBlock(H::recordedSize(c), H::chunkSize(c), false);
    kvArenaCore(*this).free(user);
    unlock();
    return true;
}

kvMemory* kvArenaMemoryPool::generalMemoryOperation(kvMemory* block, ptrdiff_t size,
                                                    unsigned short alignment) {
    const bool freeing = size == -1;
    if (_poolOptionFlags & kAssertOnMemoryOperation) {
        if (_messageLevel >= 2)
            kvMemoryReport(mE110, kMemoryReportWarning,
                           "kvArenaMemoryPool(E110): Assert-on-memory-operation is in effect and %s was "
                           "requested from pool %s.",
                           freeing ? "a deallocation" : "an allocation", _poolName);
        if (!allocationFailure(size_t(size), kAllocationFailureMemoryOperation, 0))
            return nullptr;
    }
    if (!_isActive && _messageLevel >= 1) {
        displayPoolStatistics(nullptr);
        kvMemoryReport(mInactive, kMemoryReportError,
                       "A memory operation has been attempted on a pool (%s) that has not had its activate "
                       "function called.",
                       _poolName);
    }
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
    kvArenaCore core(*this);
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
                if (_updateStatistics) {
                    ++_localFreeCount;
                    --_localNetAllocationCount;
                    if (_updateGlobalStatistics)
                        updateGlobalBlockCounts(0, 1);
                }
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
    if (_poolOptionFlags & kDelayFree) {
        addDelayedFreeBlock(block, getMemorySize(block));
        return;
    }
    memoryOperation(block, -1, _alignment);
}

kvResult kvArenaMemoryPool::gangAlloc(unsigned short count, const size_t* sizes, kvMemory** blocks) {
    if (_alignment > 8) {
        for (unsigned i = 0; i < count; ++i)
            blocks[i] = nullptr;
        return kFailure;
    }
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
        for (unsigned i = 0; i < count; ++i)
            blocks[i] = nullptr;
        return kFailure;
    }
    int attempt = 0;
    while (_localNetAllocated + total > _maxSize) {
        if (allocationFailure(total, kAllocationFailureMaxSize, attempt++))
            continue;
        if (_poolOptionFlags & kAssertOnMaxSizeReached) {
            if (_messageLevel >= 1) {
                static kvMemoryMessage m;
                kvMemoryReport(m, kMemoryReportError,
                               "kvArenaMemoryPool(E98): Maximum memory size limit of %zu bytes reached in "
                               "pool %s (index %d).  %zu bytes already allocated.",
                               _maxSize, _poolName, _poolIndex, _localNetAllocated);
            }
        } else if (_messageLevel >= 3) {
            kvMemoryReport(mE100, kMemoryReportNotice,
                           "kvMallocMemoryPool(E100) - refused request of %zu bytes\nPool %s (index %d) has "
                           "already allocated %zu bytes of maximum %zu bytes\n",
                           total, _poolName, _poolIndex, _localNetAllocated, _maxSize);
        }
        for (unsigned i = 0; i < count; ++i)
            blocks[i] = nullptr;
        return kFailure;
    }
    auto* master = reinterpret_cast<u8*>(malloc(total));
    if (!master) {
        for (unsigned i = 0; i < count; ++i)
            blocks[i] = nullptr;
        return kFailure;
    }
    if (_updateStatistics) {
        lock();
        _localAllocationCount += count;
        _localNetAllocationCount += count;
        _localNetAllocationCountHigh = std::max(_localNetAllocationCountHigh, _localNetAllocationCount);
        if (_updateGlobalStatistics)
            updateGlobalBlockCounts(count, 0);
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
    if (_updateStatistics) {
        _localFreeCount += live;
        _localNetAllocationCount -= live;
        if (_updateGlobalStatistics)
            updateGlobalBlockCounts(0, live);
    }
    *reinterpret_cast<uint16_t*>(first + 2) = 0;
    unlock();
    free(reinterpret_cast<kvMemory*>(first - 8));
    return kSuccess;
}

kvMemory* kvArenaMemoryPool::selfContiguousMalloc(size_t n) {
    enterAndLock();
    int attempt = 0;
    while (_localNetAllocated + n > _maxSize || n >= kvMaxBlockSize) {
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
                               _maxSize, _localNetAllocated);
        } else if (_messageLevel >= 3) {
            kvMemoryReport(mE83, kMemoryReportNotice,
                           "kvMallocMemoryPool[%d](E83) - refused request of %zu bytes\nPool has already "
                           "allocated %zu bytes of maximum %zu bytes\n",
                           _poolIndex, n, _localNetAllocated, _maxSize);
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
    // A block outside this pool's arenas can only be one of its system blocks; anything else
    // (memory of no pool at all) is not claimed because of what the bytes before it hold.
    bool inArena = containsAddress(block);
    for (size_t i = 0; !inArena && i < getRegisteredPoolCount(); ++i) {
        // A block another arena pool handed over by rewriting its header.
        auto* other = dynamic_cast<kvArenaMemoryPool*>(getRankedPool(i));
        inArena = other && other != this && other->containsAddress(block);
    }
    const u8* c = arenaHeader(block);
    if (!c || (!inArena && !(H::isSystemBlock(c) && (H::word2(c) & 0x7C000000u) == 0)))
        return false;
    return getMemoryPoolByIndex(int(H::poolIndex(c))) == this;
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

bool kvArenaMemoryPool::trim(bool force) {
    if (!_arenaState)
        return false;
    enterAndLock();
    kvArenaCore core(*this);
    core.consolidate();
    kvArenaState* S = _arenaState;
    if (_fixedSize) {
        unlock();
        return false;
    }
    if (S->_arenaTableCount < 0 || S->_arenaTableCount > S->_arenaTableCapacity) {
        if (_messageLevel >= 3)
            kvMemoryReport(mE76, kMemoryReportNotice,
                           "kvArenaMemoryPool::trim(E76): Arena block list data corrupted.");
        unlock();
        return false;
    }
    bool released = false;
    for (int i = S->_arenaTableCount - 2; i >= 0; i -= 2) {
        if (!force && _preSize >= _dynamicSize)
            break;
        const uintptr_t start = S->_arenaTable[i], end = S->_arenaTable[i + 1];
        if (!force && _preSize) {
            // An arena whose release would take the pool below its presize stays.
            const size_t R = (_preSize + S->_pageSize - 1) / S->_pageSize * S->_pageSize;
            if (_dynamicSize < R + (end - start))
                continue;
        }
        // Only an arena whose every chunk is free (or the top) goes back whole.
        bool allFree = true;
        u8* c = reinterpret_cast<u8*>(start);
        if (c != S->_top) {
            while (reinterpret_cast<uintptr_t>(c) + 4 <= end) {
                const u32 size = H::chunkSize(c);
                if (size < _smallestChunkSize || c == S->_top)
                    break;
                u8* next = c + size;
                if (reinterpret_cast<uintptr_t>(next) > end) {
                    allFree = false;
                    break;
                }
                if (reinterpret_cast<uintptr_t>(next) + 4 <= end && H::previousInUse(next)) {
                    allFree = false;
                    break;
                }
                c = next;
            }
        }
        if (!allFree)
            continue;
        for (u32 b = 1; b < 96; ++b) {
            for (u32 r = S->_bins[b].fd; r != kvArenaCore::binRef(b);) {
                u8* fc = core.chunk(r);
                const u32 nextRef = *core.fdPtr(r);
                if (reinterpret_cast<uintptr_t>(fc) >= start && reinterpret_cast<uintptr_t>(fc) < end)
                    core.unlink(fc);
                r = nextRef;
            }
        }
        if (S->_lastRemainder && reinterpret_cast<uintptr_t>(S->_lastRemainder) >= start &&
            reinterpret_cast<uintptr_t>(S->_lastRemainder) < end)
            S->_lastRemainder = nullptr;
        if (S->_top && reinterpret_cast<uintptr_t>(S->_top) >= start &&
            reinterpret_cast<uintptr_t>(S->_top) < end)
            S->_top = nullptr;
        const uintptr_t P = S->_pageSize;
        const uintptr_t from = start / P * P, to = (end + P - 1) / P * P;
        arenaDeallocate(reinterpret_cast<void*>(from), to - from);
        S->_totalArenaBytes -= end - start;
        std::memmove(S->_arenaTable + i, S->_arenaTable + i + 2,
                     sizeof(uintptr_t) * size_t(S->_arenaTableCount - i - 2));
        S->_arenaTableCount -= 2;
        S->_arenaTable[S->_arenaTableCount] = S->_arenaTable[S->_arenaTableCount + 1] = 0;
        released = true;
    }
    if (S->_arenaTableCount == 0)
        _poolPreSized = 0;
    core.systemTrim(S->_topPad, force);
    unlock();
    return released;
}

kvResult kvArenaMemoryPool::checkHeapInternal() {
    if (!_highMemory || !_arenaState || !_arenaState->_maxFastBinSize)
        return kSuccess;
    kvArenaCore core(*this);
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
    kvArenaCore core(*this);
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
