#include "engine/core/alloc/kvSystemMemory.h"

#include "engine/core/alloc/kvMemoryMap.h"
#include "engine/core/alloc/kvMemoryTrackerHooks.h"
#include "engine/core/base/kvMemoryReport.h"

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define KV_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define KV_LEAK_CHECKER 1
#endif
#endif
#ifdef KV_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Zuz::Core {

void* const kvSystemMemory::kFail = reinterpret_cast<void*>(~uintptr_t(0));

size_t kvSystemMemory::_ownedSize = 0;
size_t kvSystemMemory::_allocatedSize = 0;
long long kvSystemMemory::_freeSize = 0;
size_t kvSystemMemory::_minimumSize = 0;
size_t kvSystemMemory::_maximumSize = 0xFFFFFFFFu;

kvSystemMemory* kvSystemMemoryManager = nullptr;

namespace {

kvLinuxSystemMemory& linuxManager() {
    // Never destroyed: pools may still return pages while static objects are torn down.
    static kvLinuxSystemMemory* manager = new kvLinuxSystemMemory;
    return *manager;
}

std::mutex gStartLock;

constexpr size_t roundUp(size_t v, size_t a) {
    return (v + a - 1) / a * a;
}

} // namespace

kvSystemMemory::~kvSystemMemory() {
    systemMemoryClean();
}

bool kvSystemMemory::reserve() {
    if (_base)
        return true;
    // The engine addresses its arenas by 32-bit offsets from this base, so the range is at most
    // 4 GiB; smaller ranges are tried where the address space is limited.
    for (size_t size : {size_t(4) << 30, size_t(1) << 30, size_t(256) << 20}) {
        void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            _base = static_cast<uint8_t*>(p);
            _reservedSize = size;
            _break = 0;
#ifdef KV_LEAK_CHECKER
            // Engine objects live in this range; the leak checker must see the pointers they
            // hold, or whatever they own on the C++ heap looks lost.
            __lsan_register_root_region(p, size);
#endif
            return true;
        }
    }
    return false;
}

kvResult kvSystemMemory::startUp() {
    std::lock_guard<std::mutex> guard(gStartLock);
    if (kvSystemMemoryManager)
        return kSuccess;
    kvLinuxSystemMemory& manager = linuxManager();
    if (!manager.reserve())
        return kFailure;
    kvSystemMemoryManager = &manager;
    if (_minimumSize)
        manager.preSize(_minimumSize);
    return kSuccess;
}

void kvSystemMemory::shutDown() {
    std::lock_guard<std::mutex> guard(gStartLock);
    if (kvSystemMemoryManager)
        kvSystemMemoryManager->systemMemoryClean();
    kvSystemMemoryManager = nullptr;
}

bool kvSystemMemory::isStarted() {
    return kvSystemMemoryManager != nullptr;
}

void kvSystemMemory::systemMemoryClean() {
    for (auto& map : _arenaManagers) {
        std::free(map);
        map = nullptr;
    }
    if (_base) {
        // Everything still owned goes back; the range itself stays reserved for the process.
        if (_committed) {
            madvise(_base, _committed, MADV_DONTNEED);
            mprotect(_base, _committed, PROT_NONE);
        }
        _break = 0;
        _committed = 0;
    }
    _ownedSize = _allocatedSize = 0;
    _freeSize = 0;
    _lowestAddress = ~uintptr_t(0);
    _highestAddress = 0;
}

void* kvSystemMallocTriggerAddress = nullptr;

void* kvSystemMemory::systemMalloc(size_t size) {
    void* block = std::malloc(size);
    if (block && block == kvSystemMallocTriggerAddress) [[unlikely]] {
        kvMemoryOutput("kvSystemMallocTriggerAddress 0x%08lx hit.\n",
                       (unsigned long)reinterpret_cast<uintptr_t>(block));
        std::fflush(stdout);
    }
    return block;
}
void* kvSystemMemory::systemMemalign(size_t size, size_t) {
    return std::malloc(size);
}
void* kvSystemMemory::systemCalloc(size_t count, size_t size) {
    return std::calloc(count, size);
}
void* kvSystemMemory::systemRealloc(void* block, size_t size) {
    return std::realloc(block, size);
}
void kvSystemMemory::systemFree(void* block) {
    std::free(block);
}

char* kvSystemMemory::systemStrdup(const char* text) {
    if (!text)
        text = "";
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(systemMalloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

void* kvSystemMemory::adjustHeap(ptrdiff_t change) {
    if (!_base)
        return kFail;
    // Pages are made accessible a granule at a time, so that a growing heap does not pay one
    // protection change per page; pages given back lose their contents at once.
    constexpr size_t kGranule = size_t(1) << 20;
    const size_t start = change >= 0 ? roundUp(_break, kPageSize) : _break;
    if (change >= 0) {
        if (size_t(change) > _reservedSize - start)
            return kFail;
        const size_t end = start + size_t(change);
        if (end > _committed) {
            const size_t to = std::min(roundUp(end, kGranule), _reservedSize);
            if (mprotect(_base + _committed, to - _committed, PROT_READ | PROT_WRITE) != 0)
                return kFail;
            _committed = to;
        }
        _break = end;
        return _base + start;
    }
    const size_t shrink = size_t(-change);
    if (shrink > _break)
        return kFail;
    const size_t end = _break - shrink;
    const size_t from = roundUp(end, kPageSize);
    const size_t to = roundUp(_break, kPageSize);
    if (to > from)
        madvise(_base + from, to - from, MADV_DONTNEED);
    const size_t keep = roundUp(end, kGranule) + kGranule;
    if (_committed > keep) {
        mprotect(_base + keep, _committed - keep, PROT_NONE);
        _committed = keep;
    }
    const size_t old = _break;
    _break = end;
    return _base + old;
}

void* kvSystemMemory::getSystemTop() {
    if (!_base)
        return kFail;
    _break = roundUp(_break, kPageSize);
    return _base + _break;
}

void* kvSystemMemory::getSystemBase() const {
    return _lowestAddress == ~uintptr_t(0) ? nullptr : reinterpret_cast<void*>(_lowestAddress);
}

bool kvSystemMemory::inRange(const void* address, size_t size) const {
    const auto* p = static_cast<const uint8_t*>(address);
    return _base && p >= _base && size <= _reservedSize && size_t(p - _base) <= _reservedSize - size;
}

uint32_t* kvSystemMemory::pageMap(size_t region, bool create) {
    if (region >= kMapRegionCount)
        return nullptr;
    if (!_arenaManagers[region] && create)
        _arenaManagers[region] =
            static_cast<uint32_t*>(std::calloc(kPagesPerMapRegion / 16, sizeof(uint32_t)));
    return _arenaManagers[region];
}

unsigned kvSystemMemory::getPageState(const void* address) const {
    if (!inRange(address, 0))
        return kUnknown;
    const size_t page = size_t(static_cast<const uint8_t*>(address) - _base) / kPageSize;
    const uint32_t* map = _arenaManagers[page / kPagesPerMapRegion];
    if (!map)
        return kUnknown;
    const size_t p = page % kPagesPerMapRegion;
    return (map[p / 16] >> (2 * (p % 16))) & 3u;
}

kvResult kvSystemMemory::setSystemMemoryInfo(unsigned state, const void* address, size_t size) {
    if (!inRange(address, size))
        return kSuccess;
    const size_t first = size_t(static_cast<const uint8_t*>(address) - _base) / kPageSize;
    const size_t last = (size_t(static_cast<const uint8_t*>(address) - _base) + size) / kPageSize;
    size_t owned = 0, allocated = 0, freePages = 0;
    for (size_t page = first; page < last; ++page) {
        uint32_t* map = pageMap(page / kPagesPerMapRegion, true);
        if (!map)
            break;
        const size_t p = page % kPagesPerMapRegion;
        const unsigned old = (map[p / 16] >> (2 * (p % 16))) & 3u;
        owned += (old == kFree || old == kAllocated);
        allocated += (old == kAllocated);
        freePages += (old == kFree);
        map[p / 16] = (map[p / 16] & ~(3u << (2 * (p % 16)))) | ((state & 3u) << (2 * (p % 16)));
    }
    owned *= kPageSize;
    allocated *= kPageSize;
    freePages *= kPageSize;
    switch (state) {
    case kUnknown:
    case kBlocked:
        _ownedSize -= owned;
        _allocatedSize -= allocated;
        _freeSize -= (long long)freePages;
        break;
    case kFree:
        _allocatedSize -= allocated;
        _freeSize += (long long)size - (long long)freePages;
        _ownedSize += size - owned;
        break;
    case kAllocated:
        _allocatedSize += size - allocated;
        _ownedSize += size - owned;
        _freeSize -= (long long)freePages;
        break;
    }
    _lowestAddress = std::min(_lowestAddress, reinterpret_cast<uintptr_t>(address));
    _highestAddress = std::max(_highestAddress, reinterpret_cast<uintptr_t>(address) + size);
    return kSuccess;
}

bool kvSystemMemory::checkFree(const void* address, size_t size) const {
    if (size == 0 || !inRange(address, size))
        return false;
    const size_t first = size_t(static_cast<const uint8_t*>(address) - _base) / kPageSize;
    size_t need = size / kPageSize;
    size_t page = first;
    if (getPageState(_base + page * kPageSize) != kFree)
        return false;
    while (true) {
        if (need == 0)
            return true;
        if (page * kPageSize >= _reservedSize || getPageState(_base + page * kPageSize) != kFree)
            return false;
        --need;
        ++page;
    }
}

void* kvSystemMemory::findFit(size_t size) const {
    if (_lowestAddress == ~uintptr_t(0) || !_base || size == 0)
        return kFail;
    const size_t need = (size + kPageSize - 1) / kPageSize;
    const size_t firstPage = (_lowestAddress - reinterpret_cast<uintptr_t>(_base)) / kPageSize;
    const size_t endPage = (_highestAddress - reinterpret_cast<uintptr_t>(_base) + kPageSize - 1) / kPageSize;
    size_t runStart = 0, run = 0;
    for (size_t page = firstPage; page < endPage;) {
        const uint32_t* map = _arenaManagers[page / kPagesPerMapRegion];
        if (!map) {
            run = 0;
            page = (page / kPagesPerMapRegion + 1) * kPagesPerMapRegion;
            continue;
        }
        const size_t p = page % kPagesPerMapRegion;
        const uint32_t word = map[p / 16];
        if (p % 16 == 0 && (word == 0 || word == 0xFFFFFFFFu) && page + 16 <= endPage) {
            run = 0;
            page += 16;
            continue;
        }
        if (((word >> (2 * (p % 16))) & 3u) == kFree) {
            if (run++ == 0)
                runStart = page;
            if (run >= need)
                return _base + runStart * kPageSize;
        } else {
            run = 0;
        }
        ++page;
    }
    return kFail;
}

void* kvSystemMemory::systemAllocate(void* address, size_t size) {
    if (size > 0x7FFFFFFFu || size == 0)
        return kFail;
    std::lock_guard<std::mutex> guard(_lock);
    uint8_t* result = nullptr;
    if (address) {
        auto* a = static_cast<uint8_t*>(address);
        if (checkFree(a, size)) {
            result = a;
        } else {
            auto* top = static_cast<uint8_t*>(getSystemTop());
            if (a == top) {
                if (_ownedSize + size > _maximumSize)
                    return kFail;
                void* grant = adjustHeap(ptrdiff_t(size));
                if (grant != a) {
                    if (grant != kFail)
                        adjustHeap(-ptrdiff_t(size));
                    return kFail;
                }
                result = a;
            } else if (a < top && top < a + size && checkFree(a, size_t(top - a))) {
                const size_t missing = size_t(a + size - top);
                if (_ownedSize + missing > _maximumSize)
                    return kFail;
                void* grant = adjustHeap(ptrdiff_t(missing));
                if (grant != top) {
                    if (grant != kFail)
                        adjustHeap(-ptrdiff_t(missing));
                    return kFail;
                }
                result = a;
            } else {
                return kFail;
            }
        }
    } else {
        void* fit = findFit(size);
        if (fit != kFail) {
            result = static_cast<uint8_t*>(fit);
        } else {
            if (_ownedSize + size > _maximumSize)
                return kFail;
            void* grant = adjustHeap(ptrdiff_t(size));
            if (grant == kFail)
                return kFail;
            result = static_cast<uint8_t*>(grant);
        }
    }
    setSystemMemoryInfo(kAllocated, result, size);
    return result;
}

kvResult kvSystemMemory::systemDeallocate(void* address, size_t size) {
    if (size > 0x7FFFFFFFu)
        return kFailure;
    std::lock_guard<std::mutex> guard(_lock);
    auto* a = static_cast<uint8_t*>(address);
    if (!inRange(a, size))
        return kFailure;
    if (size_t(a - _base) + size == _break) {
        if (adjustHeap(-ptrdiff_t(size)) == kFail)
            return kFailure;
        setSystemMemoryInfo(kUnknown, a, size);
        return kSuccess;
    }
    setSystemMemoryInfo(kFree, a, size);
    return kSuccess;
}

void* kvSystemMemory::systemReallocPage(void* address, size_t newSize, size_t oldSize) {
    auto* a = static_cast<uint8_t*>(address);
    if (newSize <= oldSize) {
        if (newSize < oldSize)
            systemDeallocate(a + newSize, oldSize - newSize);
        return address;
    }
    if (systemAllocate(a + oldSize, newSize - oldSize) != kFail)
        return address;
    void* fresh = systemAllocate(nullptr, newSize);
    if (fresh == kFail)
        return nullptr;
    std::memcpy(fresh, address, oldSize);
    systemDeallocate(address, oldSize);
    return fresh;
}

kvResult kvSystemMemory::preSize(size_t size) {
    std::lock_guard<std::mutex> guard(_lock);
    void* grant = adjustHeap(ptrdiff_t(size));
    if (grant == kFail)
        return kFailure;
    setSystemMemoryInfo(kFree, grant, size);
    return kSuccess;
}

void* kvSystemMemory::systemMemory(ptrdiff_t change) {
    if (change < 0) {
        auto* top = static_cast<uint8_t*>(getSystemTop());
        systemDeallocate(top + change, size_t(-change));
    }
    if (change <= 0)
        return getSystemTop();
    void* r = systemAllocate(getSystemTop(), size_t(change));
    if (r == kFail)
        r = systemAllocate(nullptr, size_t(change));
    return r;
}

void kvSystemMemory::setMinimumSize(size_t size) {
    _minimumSize = size;
    if (kvSystemMemoryManager && size && _ownedSize < size)
        kvSystemMemoryManager->preSize(size - _ownedSize);
}

void kvSystemMemory::setMaximumSize(size_t size) {
    _maximumSize = size;
}

long long kvSystemMemory::getSystemMemoryStatistics(kvSystemMemoryStatistics& r) {
    long long* fields = &r.totalSystemMemorySize;
    for (size_t i = 0; i < sizeof r / sizeof(long long); ++i)
        fields[i] = -1;
    void* top = getSystemTop();
    const uintptr_t topAddress = top == kFail ? _highestAddress : reinterpret_cast<uintptr_t>(top);
    r.allocationSpan = (long long)(topAddress - _lowestAddress);
    r.maximumSpan = (long long)(_highestAddress - _lowestAddress);
    r.allocatedAndInUse = (long long)_allocatedSize;
    r.allocatedAndAvailable = _freeSize;
    r.minimumSize = (long long)_minimumSize;
    r.maximumSize = (long long)_maximumSize;
    return r.allocationSpan;
}

void kvSystemMemory::dumpStatistics() {
    static const char* const names[] = {"totalSystemMemorySize",
                                        "allocationSpan",
                                        "maximumSpan",
                                        "allocatedAndInUse",
                                        "allocatedAndAvailable",
                                        "minimumSize",
                                        "maximumSize",
                                        "freeFromTop",
                                        "codeStart",
                                        "codeSize",
                                        "dataStart",
                                        "dataSize",
                                        "initializedStart",
                                        "initializedSize",
                                        "uninitializedStart",
                                        "uninitializedSize",
                                        "stackStart",
                                        "stackSize",
                                        "fastStart",
                                        "fastSize",
                                        "virtualStart",
                                        "virtualSize",
                                        "heapTop"};
    kvSystemMemoryStatistics r;
    getSystemMemoryStatistics(r);
    const long long* fields = &r.totalSystemMemorySize;
    kvMemoryOutput("System memory statistics:\n");
    for (size_t i = 0; i < 23; ++i)
        kvMemoryOutput("    %-26s%lld (0x%llx)\n", names[i], fields[i], (unsigned long long)fields[i]);
}

void kvSystemMemory::dumpBlock(const void* address, size_t size) {
    if (size == 0 || !inRange(address, size))
        return;
    const auto* start = static_cast<const uint8_t*>(address);
    std::string line;
    size_t n = 0;
    for (size_t off = 0; off < size; off += kPageSize, ++n) {
        if (n % 64 == 0) {
            if (!line.empty())
                kvMemoryOutput("%s\n", line.c_str());
            char head[32];
            std::snprintf(head, sizeof head, "%p:  ", static_cast<const void*>(start + off));
            line = head;
        }
        line += char('0' + getPageState(start + off));
    }
    if (!line.empty())
        kvMemoryOutput("%s\n", line.c_str());
}

void kvSystemMemory::loadSectionMemoryMap(kvMemoryMapList* list) {
    kvSystemMemoryStatistics r;
    getSystemMemoryStatistics(r);
    const struct {
        long long start, size;
        const char* annotation;
    } sections[] = {
        {r.codeStart, r.codeSize, "Section Code"},
        {r.dataStart, r.dataSize, "Section Data"},
        {r.initializedStart, r.initializedSize, "Section Initialized Data"},
        {r.uninitializedStart, r.uninitializedSize, "Section Uninitialized Data"},
        {r.stackStart, r.stackSize, "Section Stack Data"},
    };
    for (const auto& s : sections)
        if (s.start != -1)
            list->add(uintptr_t(s.start), size_t(s.size), s.annotation, "Program");
}

void kvSystemMemory::loadSystemMemoryMap(kvMemoryMapList* list) {
    static const char* const annotations[] = {"Heap Unknown", "Heap Free", "Heap Blocked", "Heap Allocated"};
    struct Run {
        uintptr_t start;
        size_t size;
        unsigned state;
    };
    // The runs are taken under the lock, the items made after it: making one may need pages.
    std::vector<Run> runs;
    {
        std::lock_guard<std::mutex> guard(_lock);
        for (int region = 0; region < kMapRegionCount; ++region) {
            const uint32_t* map = _arenaManagers[region];
            if (!map)
                continue;
            const uint8_t* base = _base + size_t(region) * kMapRegionSize;
            auto stateOf = [map](size_t p) { return (map[p / 16] >> (2 * (p % 16))) & 3u; };
            for (size_t page = 0; page < kPagesPerMapRegion;) {
                const unsigned state = stateOf(page);
                size_t end = page + 1;
                while (end < kPagesPerMapRegion && stateOf(end) == state)
                    ++end;
                runs.push_back(
                    {reinterpret_cast<uintptr_t>(base + page * kPageSize), (end - page) * kPageSize, state});
                page = end;
            }
        }
    }
    for (const Run& run : runs)
        list->add(run.start, run.size, annotations[run.state], "SystemHeap");
    kvSystemMemoryStatistics r;
    getSystemMemoryStatistics(r);
    if (r.heapTop != -1 && r.freeFromTop != -1)
        list->add(uintptr_t(r.heapTop), size_t(r.freeFromTop), "Heap Free from top", "SystemHeap");
}

void kvSystemMemory::loadPoolMemoryMap(kvMemoryMapList* list) {
    if (const auto load = kvGetMemoryPoolRegistryHooks().loadPoolMemoryMap)
        load(list);
}

void kvSystemMemory::dumpMemoryMap(const char* title, const char* fileName, bool platform, bool sections,
                                   bool system, bool pools) {
    kvMemoryOutput("%s:\n\n", title ? title : "Memory Map");
    kvMemoryMapList list(1024);
    if (platform)
        loadPlatformMemoryMap(&list);
    if (sections)
        loadSectionMemoryMap(&list);
    if (system)
        loadSystemMemoryMap(&list);
    if (pools)
        loadPoolMemoryMap(&list);
    if (fileName && list.getCount())
        if (const auto write = kvGetMemoryTrackerHooks().writeMemoryMap)
            write(list, fileName);
    kvMemoryOutput("%10s %10s %10s %-18s %s \n\n", "Start", "End", "Size", "Pool Name", "Annotation");
    for (int i = 0; i < list.getCount(); ++i) {
        const kvMemoryMapItem* item = list.get(i);
        kvMemoryOutput("0x%08lx 0x%08lx 0x%08zx %-18s %s\n", (unsigned long)item->_start,
                       (unsigned long)(item->_start + item->_size), item->_size, item->_poolName,
                       item->_annotation);
    }
    list.clear();
    kvMemoryOutput("\n");
}

kvResult kvSystemMemoryStartup() {
    return kvSystemMemory::startUp();
}
void kvSystemMemoryShutdown() {
    kvSystemMemory::shutDown();
}

size_t kvGetPageSize() {
    return kvSystemMemory::kPageSize;
}
size_t kvGetRegionSize() {
    return kvSystemMemory::kRegionSize;
}

void* kvSBrk(ptrdiff_t change) {
    if (!kvSystemMemoryManager)
        kvSystemMemory::startUp();
    return kvSystemMemoryManager ? kvSystemMemoryManager->systemMemory(change) : kvSystemMemory::kFail;
}

namespace {
kvSystemMemory* manager() {
    if (!kvSystemMemoryManager)
        kvSystemMemory::startUp();
    return kvSystemMemoryManager;
}
} // namespace

void* kvSystemMalloc(size_t size) {
    kvSystemMemory* m = manager();
    return m ? m->systemMalloc(size) : std::malloc(size);
}
void* kvSystemCalloc(size_t count, size_t size) {
    kvSystemMemory* m = manager();
    return m ? m->systemCalloc(count, size) : std::calloc(count, size);
}
void* kvSystemRealloc(void* block, size_t size) {
    kvSystemMemory* m = manager();
    return m ? m->systemRealloc(block, size) : std::realloc(block, size);
}
void kvSystemFree(void* block) {
    kvSystemMemory* m = manager();
    if (m)
        m->systemFree(block);
    else
        std::free(block);
}
char* kvSystemStrdup(const char* text) {
    kvSystemMemory* m = manager();
    if (m)
        return m->systemStrdup(text);
    const size_t n = std::strlen(text ? text : "") + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy)
        std::memcpy(copy, text ? text : "", n);
    return copy;
}

} // namespace Zuz::Core
