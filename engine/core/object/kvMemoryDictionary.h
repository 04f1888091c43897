#pragma once

// Maps block addresses to pool indices for the pools that cannot tell from their own address
// ranges whether they own a block. An open-addressed table with linear probing. It is an engine
// object (registered with the pool classes) so that the table can be inspected and a subclass can
// change its hashing; the one the pools share is made before the class registry exists, in
// memory of the system allocator, and is deleted with plain delete.

#include "engine/core/base/kvMemoryTypes.h"

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvObject.h"

#include <cstddef>
#include <cstdint>

namespace Zuz::Core {

class kvMemoryDictionary : public kvObject {
    KV_DECLARE_CLASS(kvMemoryDictionary)

public:
    static constexpr int kEmpty = -1;
    static constexpr int kFreed = -2;

    // Plain new takes memory of the system allocator (the pools' own dictionary exists before
    // any pool can hold it); the registry constructs in place.
    static void* operator new(size_t size);
    static void* operator new(size_t, void* at) noexcept { return at; }
    static void operator delete(void* p);
    static void operator delete(void*, void*) noexcept {}

    kvMemoryDictionary() = default;
    kvMemoryDictionary(const kvMemoryDictionary&) = delete;
    kvMemoryDictionary& operator=(const kvMemoryDictionary&) = delete;

    // The table goes with the object, however it was made.
    void userDestruct() override;

    virtual int getCapacity() const { return _capacity; }
    virtual void setCapacity(int capacity) { _capacity = capacity > 0 ? capacity : 0; }
    virtual kvResult activate();
    virtual void deactivate();
    virtual void reset();
    virtual bool isActive() const { return _capacity != 0; }
    virtual int getCount() const { return _count; }
    // index is in-out: -1 matches any pool index and receives the stored one.
    virtual kvResult find(void* address, int& index);
    virtual kvResult add(void* address, int index);
    virtual kvResult remove(void* address, int index);
    virtual int hash(void* address) const;
    virtual kvResult rehash(int capacity);
    // Last in the table, after the operations above.
    virtual ~kvMemoryDictionary();

    KV_FIELD_HANDLES(_capacity, _count, _memoryEntries, _cachedIndex)

    // Where the table comes from; null means the C heap.
    void setTablePool(kvMemoryPool* pool) { _tablePool = pool; }

protected:
    struct Slot {
        uintptr_t address;
        int32_t index;
    };
    Slot* allocateTable(int capacity);
    void freeTable(Slot* table);

    int _capacity = 0;
    int _count = 0;
    // Pairs of (address, pool index), one per slot; full-width addresses.
    Slot* _memoryEntries = nullptr;
    int _tableSlots = 0;
    int _cachedIndex = 0;
    kvMemoryPool* _tablePool = nullptr;
};

} // namespace Zuz::Core
