#include "engine/core/alloc/kvMemoryMap.h"

#include "engine/core/alloc/kvSystemMemory.h"
#include "engine/core/base/kvHookTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace Zuz::Core {

namespace {

constinit kvHookTable<kvMemoryPoolRegistryHooks> gRegistry;

void* allocate(size_t size, void*& from) {
    from = nullptr;
    if (const auto poolAllocate = kvGetMemoryPoolRegistryHooks().allocate)
        if (void* p = poolAllocate(size, &from))
            return p;
    from = nullptr;
    return kvSystemMalloc(size);
}

void release(void* block, void* from) {
    if (from)
        kvGetMemoryPoolRegistryHooks().release(block, from);
    else
        kvSystemFree(block);
}

void copyText(char* to, const char* text) {
    std::snprintf(to, kvMemoryMapItem::kTextSize, "%s", text ? text : "");
}

} // namespace

void kvSetMemoryPoolRegistryHooks(const kvMemoryPoolRegistryHooks* hooks) {
    gRegistry.install(hooks);
}

const kvMemoryPoolRegistryHooks& kvGetMemoryPoolRegistryHooks() {
    return gRegistry.get();
}

kvMemoryMapItem* kvMemoryMapItem::create(uintptr_t start, size_t size, const char* annotation,
                                         const char* poolName) {
    void* from = nullptr;
    void* storage = allocate(sizeof(kvMemoryMapItem), from);
    if (!storage)
        return nullptr;
    auto* item = new (storage) kvMemoryMapItem;
    item->_from = from;
    item->_start = start;
    item->_size = size;
    item->setAnnotation(annotation);
    item->setPoolName(poolName);
    return item;
}

void kvMemoryMapItem::destroy(kvMemoryMapItem* item) {
    if (item)
        release(item, item->_from);
}

void kvMemoryMapItem::setAnnotation(const char* text) {
    copyText(_annotation, text);
}
void kvMemoryMapItem::setPoolName(const char* text) {
    copyText(_poolName, text);
}

int kvMemoryMapItemCompareFunction(const kvMemoryMapItem* a, const kvMemoryMapItem* b) {
    return a->_start < b->_start ? -1 : a->_start > b->_start ? 1 : 0;
}

kvMemoryMapList::kvMemoryMapList(int capacity) {
    reserve(std::max(capacity, 1024));
}

kvMemoryMapList::~kvMemoryMapList() {
    clear();
    if (_items)
        release(_items, _from);
}

bool kvMemoryMapList::reserve(int capacity) {
    if (capacity <= _capacity)
        return true;
    void* from = nullptr;
    auto* items = static_cast<kvMemoryMapItem**>(allocate(sizeof(kvMemoryMapItem*) * size_t(capacity), from));
    if (!items)
        return false;
    if (_count)
        std::memcpy(items, _items, sizeof(kvMemoryMapItem*) * size_t(_count));
    if (_items)
        release(_items, _from);
    _items = items;
    _from = from;
    _capacity = capacity;
    return true;
}

bool kvMemoryMapList::insert(kvMemoryMapItem* item) {
    if (!item)
        return false;
    if (_count == _capacity && !reserve(_capacity * 2)) {
        kvMemoryMapItem::destroy(item);
        return false;
    }
    // After every item that does not start later, so equal starts keep their order of arrival.
    kvMemoryMapItem** at = std::upper_bound(_items, _items + _count, item, [](auto* a, auto* b) {
        return kvMemoryMapItemCompareFunction(a, b) < 0;
    });
    std::memmove(at + 1, at, sizeof(kvMemoryMapItem*) * size_t(_items + _count - at));
    *at = item;
    ++_count;
    return true;
}

bool kvMemoryMapList::add(uintptr_t start, size_t size, const char* annotation, const char* poolName) {
    return insert(kvMemoryMapItem::create(start, size, annotation, poolName));
}

void kvMemoryMapList::clear() {
    for (int i = 0; i < _count; ++i)
        kvMemoryMapItem::destroy(_items[i]);
    _count = 0;
}

} // namespace Zuz::Core
