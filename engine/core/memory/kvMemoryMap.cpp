#include "engine/core/memory/kvMemoryMap.h"

#include "engine/core/memory/kvMemory.h"
#include "engine/core/memory/kvMemoryPool.h"
#include "engine/core/memory/kvSystemMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace Zuz::Core {

namespace {

void* allocate(size_t size, kvMemoryPool*& from) {
    from = kvMemoryPool::getNonTrackedMemoryPool();
    if (from) {
        if (void* p = from->malloc(size))
            return p;
    }
    from = nullptr;
    return kvSystemMalloc(size);
}

void release(void* block, kvMemoryPool* from) {
    if (from)
        from->free(block);
    else
        kvSystemFree(block);
}

void copyText(char* to, const char* text) {
    std::snprintf(to, kvMemoryMapItem::kTextSize, "%s", text ? text : "");
}

} // namespace

kvMemoryMapItem* kvMemoryMapItem::create(uintptr_t start, size_t size, const char* annotation,
                                         const char* poolName) {
    kvMemoryPool* from = nullptr;
    void* storage = allocate(sizeof(kvMemoryMapItem), from);
    if (!storage)
        return nullptr;
    auto* item = new (storage) kvMemoryMapItem;
    item->_pool = from;
    item->_start = start;
    item->_size = size;
    item->setAnnotation(annotation);
    item->setPoolName(poolName);
    return item;
}

void kvMemoryMapItem::destroy(kvMemoryMapItem* item) {
    if (item)
        release(item, item->_pool);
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
        release(_items, _pool);
}

bool kvMemoryMapList::reserve(int capacity) {
    if (capacity <= _capacity)
        return true;
    kvMemoryPool* from = nullptr;
    auto* items = static_cast<kvMemoryMapItem**>(allocate(sizeof(kvMemoryMapItem*) * size_t(capacity), from));
    if (!items)
        return false;
    if (_count)
        std::memcpy(items, _items, sizeof(kvMemoryMapItem*) * size_t(_count));
    if (_items)
        release(_items, _pool);
    _items = items;
    _pool = from;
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

// The pools' part of the map, and their dumps.

void kvMemoryPool::dump(unsigned kind, unsigned count, unsigned width, const char* name) {
    if (_rawMemory)
        kvMemory::dump(kind, count, width, _rawMemory, _fixedSize, name);
}

void kvMemoryPool::loadPoolMemoryMap(kvMemoryMapList* list) {
    if (!list || !_isActive || getPoolSize() == 0)
        return;
    char annotation[kvMemoryMapItem::kTextSize];
    std::snprintf(annotation, sizeof annotation, "Pool %s", getClassName());
    list->add(reinterpret_cast<uintptr_t>(_rawMemory), _fixedSize, annotation, _poolName);
}

void kvMemoryPool::loadAllPoolMemoryMap(kvMemoryMapList* list) {
    std::vector<kvMemoryPool*> pools;
    for (size_t i = 0; i < getRegisteredPoolCount(); ++i)
        if (kvMemoryPool* pool = getRankedPool(i); pool && pool->_isActive)
            pools.push_back(pool);
    std::sort(pools.begin(), pools.end(),
              [](const kvMemoryPool* a, const kvMemoryPool* b) { return a->_poolIndex < b->_poolIndex; });
    for (kvMemoryPool* pool : pools)
        pool->loadPoolMemoryMap(list);
}

} // namespace Zuz::Core
