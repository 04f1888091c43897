#pragma once

// System memory: a thin wrapper over the C heap for bookkeeping records, and a page allocator
// for the pools. The page allocator never moves the process's program break (the C library's
// malloc owns it): it reserves one address range at start-up and keeps a private break inside
// it, with a two-bit state per 4096-byte page in page maps indexed by offset into the range.

#include "engine/core/base/kvMemoryTypes.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace Zuz::Core {

class kvMemoryMapList;

struct kvSystemMemoryStatistics {
    long long totalSystemMemorySize, allocationSpan, maximumSpan, allocatedAndInUse, allocatedAndAvailable,
        minimumSize, maximumSize, freeFromTop, codeStart, codeSize, dataStart, dataSize, initializedStart,
        initializedSize, uninitializedStart, uninitializedSize, stackStart, stackSize, fastStart, fastSize,
        virtualStart, virtualSize, heapTop;
};

class kvSystemMemory {
public:
    enum PageState : unsigned { kUnknown = 0, kFree = 1, kBlocked = 2, kAllocated = 3 };

    static constexpr size_t kPageSize = 4096;
    static constexpr size_t kRegionSize = 0x10000;
    static constexpr size_t kMapRegionSize = size_t(64) << 20;
    static constexpr size_t kPagesPerMapRegion = kMapRegionSize / kPageSize;
    static constexpr int kMapRegionCount = 64;
    // What the page allocator answers for "no memory".
    static void* const kFail;

    kvSystemMemory() = default;
    virtual ~kvSystemMemory();
    kvSystemMemory(const kvSystemMemory&) = delete;
    kvSystemMemory& operator=(const kvSystemMemory&) = delete;

    static kvResult startUp();
    static void shutDown();
    static bool isStarted();

    // Heap wrapper.
    virtual void* systemMalloc(size_t size);
    virtual void* systemMemalign(size_t size, size_t alignment);
    virtual void* systemCalloc(size_t count, size_t size);
    virtual void* systemRealloc(void* block, size_t size);
    virtual char* systemStrdup(const char* text);
    virtual void systemFree(void* block);
    virtual size_t getSystemMallocOverhead(const void*) const { return 0; }

    // Page allocator.
    virtual void* systemAllocate(void* address, size_t size);
    virtual kvResult systemDeallocate(void* address, size_t size);
    void* systemAllocateHigh(size_t size) { return systemAllocate(nullptr, size); }
    void* systemMallocPage(size_t size) { return systemAllocate(nullptr, size); }
    kvResult systemFreePage(void* address, size_t size) { return systemDeallocate(address, size); }
    void* systemReallocPage(void* address, size_t newSize, size_t oldSize);
    void* systemMallocPhysical(size_t size) { return systemMallocPage(size); }
    kvResult systemFreePhysical(void* address, size_t size) { return systemFreePage(address, size); }
    void* systemReallocPhysical(void* address, size_t newSize, size_t oldSize) {
        return systemReallocPage(address, newSize, oldSize);
    }
    kvResult preSize(size_t size);
    void* systemMemory(ptrdiff_t change);

    void* getSystemTop();
    void* getSystemBase() const;
    size_t getPageSize() const { return kPageSize; }
    size_t getRegionSize() const { return kRegionSize; }
    uintptr_t getLowestAddress() const { return _lowestAddress; }
    uintptr_t getHighestAddress() const { return _highestAddress; }
    // The reserved range every page lives in.
    uint8_t* getReservedBase() const { return _base; }
    size_t getReservedSize() const { return _reservedSize; }

    unsigned getPageState(const void* address) const;
    bool checkFree(const void* address, size_t size) const;
    void* findFit(size_t size) const;
    kvResult setSystemMemoryInfo(unsigned state, const void* address, size_t size);
    long long getSystemMemoryStatistics(kvSystemMemoryStatistics& record);
    void dumpStatistics();
    void dumpBlock(const void* address, size_t size);
    // Prints the memory map of the chosen sources, in address order; with a file name the items
    // are also written there as the allocation events of an event tracker.
    void dumpMemoryMap(const char* title, const char* fileName, bool platform, bool sections, bool system,
                       bool pools);
    virtual void loadPlatformMemoryMap(kvMemoryMapList*) {}
    virtual void loadSectionMemoryMap(kvMemoryMapList* list);
    virtual void loadSystemMemoryMap(kvMemoryMapList* list);
    virtual void loadPoolMemoryMap(kvMemoryMapList* list);

    static void setMinimumSize(size_t size);
    static void setMaximumSize(size_t size);
    static size_t getOwnedSize() { return _ownedSize; }
    static size_t getAllocatedSize() { return _allocatedSize; }
    static long long getFreeSize() { return _freeSize; }
    static size_t getMinimumSize() { return _minimumSize; }
    static size_t getMaximumSize() { return _maximumSize; }

protected:
    // Moves the private break; answers the old break (page aligned) or kFail.
    virtual void* adjustHeap(ptrdiff_t change);

private:
    bool reserve();
    bool inRange(const void* address, size_t size) const;
    uint32_t* pageMap(size_t region, bool create);
    void systemMemoryClean();

    std::mutex _lock;
    uint8_t* _base = nullptr;
    size_t _reservedSize = 0;
    size_t _break = 0;     // offset of the private break
    size_t _committed = 0; // offset up to which pages are accessible
    uint32_t* _arenaManagers[kMapRegionCount] = {};
    uintptr_t _lowestAddress = ~uintptr_t(0);
    uintptr_t _highestAddress = 0;

    static size_t _ownedSize;
    static size_t _allocatedSize;
    static long long _freeSize;
    static size_t _minimumSize;
    static size_t _maximumSize;
};

class kvLinuxSystemMemory : public kvSystemMemory {
public:
    size_t getSystemMallocOverhead(const void*) const override { return 6; }
};

// A debugging aid: systemMalloc says so on standard output when it hands out this address.
extern void* kvSystemMallocTriggerAddress;

// The active manager; null until system memory is started.
extern kvSystemMemory* kvSystemMemoryManager;

kvResult kvSystemMemoryStartup();
void kvSystemMemoryShutdown();
size_t kvGetPageSize();
size_t kvGetRegionSize();
void* kvSBrk(ptrdiff_t change);

void* kvSystemMalloc(size_t size);
void* kvSystemCalloc(size_t count, size_t size);
void* kvSystemRealloc(void* block, size_t size);
void kvSystemFree(void* block);
char* kvSystemStrdup(const char* text);

} // namespace Zuz::Core
