#pragma once

// Maps block addresses to pool indices for the pools that cannot tell from their own address
// ranges whether they own a block. An open-addressed table with linear probing.

#include "engine/core/base/kvMemoryTypes.h"

#include <cstdint>

namespace Zuz::Core {

class kvMemoryDictionary {
public:
    static constexpr int kEmpty = -1;
    static constexpr int kFreed = -2;

    kvMemoryDictionary() = default;
    ~kvMemoryDictionary();
    kvMemoryDictionary(const kvMemoryDictionary&) = delete;
    kvMemoryDictionary& operator=(const kvMemoryDictionary&) = delete;

    int getCapacity() const { return _capacity; }
    void setCapacity(int capacity) { _capacity = capacity > 0 ? capacity : 0; }
    kvResult activate();
    void deactivate();
    void reset();
    bool isActive() const { return _capacity != 0; }
    int getCount() const { return _count; }
    // index is in-out: -1 matches any pool index and receives the stored one.
    kvResult find(void* address, int& index);
    kvResult add(void* address, int index);
    kvResult remove(void* address, int index);
    int hash(void* address) const;
    kvResult rehash(int capacity);

    // Where the table comes from; null means the C heap.
    void setTablePool(kvMemoryPool* pool) { _tablePool = pool; }

private:
    struct Slot {
        uintptr_t address;
        int32_t index;
    };
    Slot* allocateTable(int capacity);
    void freeTable(Slot* table);

    int _capacity = 0;
    int _count = 0;
    Slot* _entries = nullptr;
    int _tableSlots = 0;
    int _cachedIndex = 0;
    kvMemoryPool* _tablePool = nullptr;
};

} // namespace Zuz::Core
