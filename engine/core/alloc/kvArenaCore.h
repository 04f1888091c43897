#pragma once

// The arena pools' allocator core: the state every arena pool keeps, the chunk links, and the
// operations of the allocator on it. Private to the arena pool's own files: kvArenaCore.cpp holds the
// algorithms, kvArenaChecks.cpp the checks, messages and printouts, kvArenaTrim.cpp the return of
// arenas, kvArenaMemoryPool.cpp the pool interface built on them. The core reaches its pool only
// through the pool's kvArenaHost.

#include "engine/core/alloc/kvArenaHost.h"
#include "engine/core/alloc/kvMallocMemory.h"
#include "engine/core/alloc/kvSystemMemory.h"
#include "engine/core/base/kvMemoryReport.h"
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
    // Apart from whatever lies next to it in system memory: the fast-bin word is written on every
    // free, and another thread's pool state on the same cache line would stall both threads.
    u8 _padFront[64];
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
    u8 _padBack[64];
};

// Constants, size classes and the messages of the arena pools (one switch each).
namespace kvArena {

inline constexpr u32 kFastBinCount = 10;
inline constexpr u32 kFastFlagFreed = 1;
inline constexpr u32 kFastFlagHaveFast = 2;
inline constexpr u32 kTopTrimFree = 0x20000;

inline u32 binIndex(u32 s) {
    if (s < 256)
        return s >> 3;
    const u32 x = s >> 8;
    if (x >= 65536)
        return 95;
    const u32 m = 31u - u32(__builtin_clz(x));
    return 32 + 4 * m + ((s >> (m + 6)) & 3u);
}

extern kvMemoryMessage mE1, mE2, mE3, mE4, mE5, mE6, mE10, mE11, mE12, mE13, mE14, mE15, mE16, mE17, mE18,
    mE19, mE20, mE21, mE22, mE23, mE24, mE25, mE26, mE27, mE28, mE32, mE33, mE34, mE35, mE36, mE37, mE38,
    mE39, mE40, mE41, mE42, mE44, mE46, mE47, mE59, mE60, mE64, mE65, mE66, mE67q, mE67, mE68, mE69, mE70,
    mE71, mE72, mE73, mE74, mE75, mE76, mE77, mE78, mE79, mE80, mE81, mE82, mE83, mE88, mE89, mE90, mE91,
    mE92, mE94, mE95, mE96, mE99, mE100, mE101, mE102, mE103, mE104, mE105, mE106, mE107, mE108, mE109, mE110,
    mE111, mE112, mE113, mE115, mE116, mInactive, mGangTwice, mNotActivated[4], mNcopies, mNclears, mNewsize,
    mMapped;

inline const char* const kBlockErrorMessage =
    "%s(name %s)(index %d): Invalid or corrupted block at 0x%lx - %s";
inline const char* const kBlockErrorMessageAddress =
    "%s(name %s)(index %d): Invalid or corrupted block at 0x%lx - %s: 0x%lx";
inline const char* const kQuickBlockCheck =
    "%s(name %s)(index %d):  %s - Possibly corrupt memory block at: 0x%lx";
inline const char* const kErrorMessage = "%s(name %s)(index %d): %s";

} // namespace kvArena
using namespace kvArena;

// The allocator core, kept out of the public header.
struct kvArenaCore {
    const kvArenaHost& p;
    kvArenaState* S;

    explicit kvArenaCore(const kvArenaHost& host) : p(host), S(host._arenaState) {}
    // The same with the state the pool holds at hand.
    kvArenaCore(const kvArenaHost& host, kvArenaState* state) : p(host), S(state) {}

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

    // The one-word in-use header for a request of n in a chunk of size: previousInUse of the old
    // word kept, and with keepFlags its gang flags.
    static u32 shortInUseWord(u32 old, u32 n, u32 size, u32 index, bool keepFlags) {
        const u32 rounded = (n + 3u) & ~3u;
        u32 w =
            ((((size - 4u - rounded) / 4u) & 0xFu) << 1) | (n << 5) | (index << 21) | (old & H::kPrevInUse);
        if (keepFlags)
            w |= old & (H::kGangMember | H::kLongGangLink);
        return w;
    }
    [[gnu::always_inline]] void writeInUse(u8* c, u32 n, u32 size, bool keepFlags, bool forceExt = false) {
        const u32 old = H::word0(c);
        // The one-word form, whose flags all live in word 0.
        if (n <= 65535u && size != 0 && index() <= 255u && !forceExt && !(keepFlags && (old & H::kExtended)))
            [[likely]] {
            H::word0(c) = shortInUseWord(old, n, size, index(), keepFlags);
            return;
        }
        writeInUseExtended(c, n, size, keepFlags, forceExt);
    }
    [[gnu::noinline]] void writeInUseExtended(u8* c, u32 n, u32 size, bool keepFlags, bool forceExt) {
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
    [[gnu::cold, gnu::noinline]] void blockError(kvMemoryMessage& m, const u8* c, const char* text);
    [[gnu::cold, gnu::noinline]] void blockErrorValue(kvMemoryMessage& m, const u8* c, const char* text,
                                                      uintptr_t value);
    [[gnu::cold, gnu::noinline]] void plainError(kvMemoryMessage& m, const char* text);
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
    [[gnu::cold, gnu::noinline]] void quickCheckFailed(kvMemoryMessage& m, const u8* c, const char* text);

    // Chunk checks.
    void checkChunk(const u8* c);
    bool isFree(const u8* c) const { return c != S->_top && !H::previousInUse(c + H::chunkSize(c)); }
    void checkFreeChunk(u8* c);
    void checkInUseChunk(u8* c);

    // A chunk about to be handed out again for a chunk size of nb.
    void checkRemallocedChunk(const u8* c, u32 nb);
    void checkMallocedChunk(const u8* c, u32 nb);
    // The checks of a chunk taken by an allocation, once its header is written.
    void checkTaken(u8* c, u32 nb);

    // State check.
    void checkState();

    // Initialisation.
    void initState();

    u32 request2size(size_t n) const { return chunkSizeFor(n, p._poolIndex, p._smallestChunkSize); }
    // The chunk size of a request of n in the pool of that index and smallest chunk.
    static u32 chunkSizeFor(size_t n, int poolIndex, u32 smallestChunkSize) {
        const u32 h = (n > 65535 || poolIndex > 255) ? 12u : 4u;
        return std::max<u32>(u32((n + h + 7) & ~size_t(7)), smallestChunkSize);
    }

    bool consolidate();

    void* splitOff(u8* victim, u32 size, u32 nb, size_t n, bool keepFlags, bool setLastRemainder);

    // A request that a fast bin serves takes no call; everything else, and every request while
    // whole-heap checks run, goes the whole way.
    void* malloc(size_t n) {
        if (n < kvMaxBlockSize && check() < kvArenaHost::kHeavyChecking) [[likely]] {
            const u32 nb = request2size(n);
            if (!(p._poolOptionFlags & kvArenaHost::kContiguous) && (S->_maxFastBinSize & kFastFlagFreed) &&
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
        if (check() >= kvArenaHost::kLightChecking)
            checkRemallocedChunk(victim, nb);
        S->_fastBins[i] = fd(victim);
        writeInUse(victim, u32(n), nb, false);
        if (check() >= kvArenaHost::kLightChecking)
            checkInUseChunk(victim);
        return H::userOf(victim);
    }
    [[gnu::noinline]] void* mallocFull(size_t n);

    // Steps 1 to 6 of an allocation: everything but the top and growth (part of mallocFull).
    [[gnu::always_inline]] void* tryBins(u32 nb, size_t n);

    // Growth from system memory.
    void* systemMalloc(u32 nb, size_t n);

    void arenaBlockManagement(uintptr_t address, ptrdiff_t change);

    bool systemTrim(size_t pad, bool force);

    // Giving whole arenas back (kvArenaTrim.cpp): the pool trim, one arena of the arena table,
    // the free chunks of an address range taken out of the bins, and a free chunk made the top.
    bool trim(bool force);
    kvResult trimArenaBlock(int index, uintptr_t start, uintptr_t end, bool force);
    kvResult trimFreeBlockRange(uintptr_t start, uintptr_t end);
    kvResult moveFreeBlockToTop(void* at, size_t size);

    void free(void* user) {
        if (!user)
            return;
        if (check() >= kvArenaHost::kHeavyChecking)
            p.checkHeapInternal();
        u8* c = H::headerOf(user);
        const u32 size = H::chunkSize(c);
        if (check() >= kvArenaHost::kLightChecking)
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
    [[gnu::noinline]] void freeChunk(u8* c, u32 size);

    void* realloc(void* user, size_t n);

    void* finishKept(u8* c, void* user, bool wasExt, bool needExt, bool forceExt, size_t n, u32 size,
                     u32 oldUser);

    void* memalign(size_t alignment, size_t n);

    // Independent allocation: one block cut into element chunks, each freeable on its own.
    void** independentAlloc(size_t count, const size_t* sizes, int flags, void** array);

    // State printout.
    static void dumpHeader(const u8* c);
    void dumpArenas();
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
    void dumpFastBins(unsigned long long& blocks, unsigned long long& bytes);
    void dumpBins(unsigned long long fastBlocks, unsigned long long fastBytes);

    // Whole-heap check.
    bool walkArena(int index, uintptr_t start, uintptr_t end, kvArenaHost::WalkCallback callback, void* data,
                   bool report);

    bool checkArena();
};

} // namespace Zuz::Core
