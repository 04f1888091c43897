#pragma once

// The engine's memory map: one item per address range of interest (page runs of system memory,
// the pools' arenas and raw blocks), kept in start-address order for the map listing.

#include <cstddef>
#include <cstdint>

namespace Zuz::Core {

class kvMemoryMapList;

// What system memory and the map need of the pool registry, which sits above them: the pool
// that keeps untracked memory (the map's items live there) and the pools' part of the map. The
// pools install the table when the first of them is registered; until then the items come from
// the C heap and no pool is listed (there is none).
struct kvMemoryPoolRegistryHooks {
    // A block of size bytes from the untracked pool, or null (no such pool, or it is full);
    // *from is what release needs to give it back.
    void* (*allocate)(size_t size, void** from) = nullptr;
    void (*release)(void* block, void* from) = nullptr;
    // Adds the ranges of every active pool, in pool-index order.
    void (*loadPoolMemoryMap)(kvMemoryMapList* list) = nullptr;
};

// The table stays the caller's; null puts back the empty table.
void kvSetMemoryPoolRegistryHooks(const kvMemoryPoolRegistryHooks* hooks);
// Never null.
const kvMemoryPoolRegistryHooks& kvGetMemoryPoolRegistryHooks();

class kvMemoryMapItem {
public:
    static constexpr size_t kTextSize = 80;

    // Items live in the pool of handle kKVMemoryPoolNonTracked (the C heap before one exists).
    static kvMemoryMapItem* create(uintptr_t start, size_t size, const char* annotation,
                                   const char* poolName);
    static void destroy(kvMemoryMapItem* item);

    // Each copies at most 79 characters and always terminates.
    void setAnnotation(const char* text);
    void setPoolName(const char* text);

    uintptr_t _start = 0;
    size_t _size = 0;
    char _annotation[kTextSize] = {};
    char _poolName[kTextSize] = {};

private:
    kvMemoryMapItem() = default;
    // Where the item's memory came from (null: the C heap).
    void* _from = nullptr;
};

// Orders items by start address: negative, zero or positive.
int kvMemoryMapItemCompareFunction(const kvMemoryMapItem* a, const kvMemoryMapItem* b);

// The items of one listing, sorted by start; owns them.
class kvMemoryMapList {
public:
    explicit kvMemoryMapList(int capacity = 1024);
    ~kvMemoryMapList();
    kvMemoryMapList(const kvMemoryMapList&) = delete;
    kvMemoryMapList& operator=(const kvMemoryMapList&) = delete;

    // Takes the item; false (and the item destroyed) when the list cannot grow.
    bool insert(kvMemoryMapItem* item);
    // Makes an item and inserts it.
    bool add(uintptr_t start, size_t size, const char* annotation, const char* poolName);
    int getCount() const { return _count; }
    kvMemoryMapItem* get(int index) const { return index >= 0 && index < _count ? _items[index] : nullptr; }
    void clear();

private:
    bool reserve(int capacity);

    kvMemoryMapItem** _items = nullptr;
    int _count = 0;
    int _capacity = 0;
    void* _from = nullptr;
};

} // namespace Zuz::Core
