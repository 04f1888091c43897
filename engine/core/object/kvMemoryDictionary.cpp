#include "engine/core/object/kvMemoryDictionary.h"

#include "engine/core/alloc/kvSystemMemory.h"
#include "engine/core/object/kvMemoryPool.h"

#include <cstring>
#include <new>

namespace Zuz::Core {

void* kvMemoryDictionary::operator new(size_t size) {
    void* p = kvSystemMalloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void kvMemoryDictionary::operator delete(void* p) {
    kvSystemFree(p);
}

kvMemoryDictionary::~kvMemoryDictionary() {
    kvMemoryDictionary::deactivate();
}

void kvMemoryDictionary::userDestruct() {
    deactivate();
    kvObject::userDestruct();
}

kvMemoryDictionary::Slot* kvMemoryDictionary::allocateTable(int capacity) {
    const size_t bytes = sizeof(Slot) * size_t(capacity);
    void* p = _tablePool ? static_cast<void*>(_tablePool->malloc(bytes)) : kvSystemMalloc(bytes);
    return static_cast<Slot*>(p);
}

void kvMemoryDictionary::freeTable(Slot* table) {
    if (!table)
        return;
    if (_tablePool)
        _tablePool->free(reinterpret_cast<kvMemory*>(table));
    else
        kvSystemFree(table);
}

kvResult kvMemoryDictionary::activate() {
    if (_tableSlots < _capacity) {
        Slot* table = allocateTable(_capacity);
        if (!table)
            return kFailure;
        freeTable(_memoryEntries);
        _memoryEntries = table;
        _tableSlots = _capacity;
    }
    reset();
    return kSuccess;
}

void kvMemoryDictionary::deactivate() {
    freeTable(_memoryEntries);
    _memoryEntries = nullptr;
    _tableSlots = 0;
    _count = 0;
    _cachedIndex = 0;
}

void kvMemoryDictionary::reset() {
    for (int i = 0; i < _tableSlots; ++i)
        _memoryEntries[i] = Slot{0, kEmpty};
    _count = 0;
    _cachedIndex = 0;
}

int kvMemoryDictionary::hash(void* address) const {
    return _capacity ? int(uint32_t(reinterpret_cast<uintptr_t>(address)) % uint32_t(_capacity)) : 0;
}

kvResult kvMemoryDictionary::find(void* address, int& index) {
    if (!_capacity || !_memoryEntries)
        return kFailure;
    const auto a = reinterpret_cast<uintptr_t>(address);
    Slot& cached = _memoryEntries[_cachedIndex];
    if (cached.address == a && a) {
        if (index == -1) {
            index = cached.index;
            return kSuccess;
        }
        if (index == cached.index)
            return kSuccess;
    }
    int slot = hash(address);
    for (int passed = 0; passed < _capacity; ++passed, slot = slot + 1 == _capacity ? 0 : slot + 1) {
        Slot& s = _memoryEntries[slot];
        if (s.address == a && a) {
            if (index == -1) {
                index = s.index;
                _cachedIndex = slot;
                return kSuccess;
            }
            if (index == s.index) {
                _cachedIndex = slot;
                return kSuccess;
            }
        } else if (s.index == kEmpty) {
            return kFailure;
        }
    }
    return kFailure;
}

kvResult kvMemoryDictionary::add(void* address, int index) {
    if (!_capacity || !_memoryEntries)
        return kFailure;
    const auto a = reinterpret_cast<uintptr_t>(address);
    int slot = hash(address);
    for (int passed = 0; passed < _capacity; ++passed, slot = slot + 1 == _capacity ? 0 : slot + 1) {
        Slot& s = _memoryEntries[slot];
        if (s.address == a && a) {
            if (s.index == kEmpty || s.index == kFreed || s.index == index) {
                s.index = index;
                _cachedIndex = slot;
                return kSuccess;
            }
            continue;
        }
        if (s.address == 0) {
            s = Slot{a, index};
            ++_count;
            if (passed < _capacity / 2)
                return kSuccess;
            // The pair is stored either way; a table that cannot grow keeps everything it holds.
            rehash(_capacity * 2);
            return kSuccess;
        }
    }
    return kFailure;
}

kvResult kvMemoryDictionary::remove(void* address, int index) {
    if (!_capacity || !_memoryEntries)
        return kSuccess;
    const auto a = reinterpret_cast<uintptr_t>(address);
    int slot = hash(address);
    bool removed = false;
    for (int passed = 0; passed < _capacity; ++passed, slot = slot + 1 == _capacity ? 0 : slot + 1) {
        Slot& s = _memoryEntries[slot];
        if (s.address == a && a && (index == -1 || s.index == index)) {
            const int next = slot + 1 == _capacity ? 0 : slot + 1;
            s.address = 0;
            s.index =
                _memoryEntries[next].address == 0 && _memoryEntries[next].index == kEmpty ? kEmpty : kFreed;
            --_count;
            if (index != -1)
                return kSuccess;
            removed = true;
        } else if (s.address != a && s.index == kEmpty) {
            return removed ? kSuccess : kFailure;
        }
    }
    return removed ? kSuccess : kFailure;
}

kvResult kvMemoryDictionary::rehash(int capacity) {
    if (capacity <= 0)
        return kFailure;
    Slot* table = allocateTable(capacity);
    if (!table)
        return kFailure; // the old table stays as it was
    Slot* old = _memoryEntries;
    const int oldSlots = _tableSlots;
    _memoryEntries = table;
    _tableSlots = capacity;
    _capacity = capacity;
    _cachedIndex = 0;
    reset();
    for (int i = 0; i < oldSlots; ++i)
        if (old[i].address)
            add(reinterpret_cast<void*>(old[i].address), old[i].index);
    freeTable(old);
    return kSuccess;
}

} // namespace Zuz::Core
