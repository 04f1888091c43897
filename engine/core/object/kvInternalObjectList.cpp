#include "engine/core/object/kvInternalObjectList.h"

#include <cstring>

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(__internalNonRefCountedObjectList, kvObject)
KV_IMPLEMENT_CLASS(__internalObjectList, __internalNonRefCountedObjectList)

KV_FIELDS(__internalNonRefCountedObjectList) {
    kvMemoryRefMetaField* data = KV_FIELD(_data, kvMemoryRefMetaField);
    data->_destruct = true;
    data->_refCounted = false;
    data->_persistent = false;
}
KV_FIELD(_count, kvIntMetaField)->_persistent = false;
KV_FIELDS_END

KV_NO_FIELDS(__internalObjectList)

int __internalNonRefCountedObjectList::getCapacity() const {
    return int(kvCoreHeap::sizeOf(_data) / sizeof(kvObject*));
}

void __internalNonRefCountedObjectList::setCapacity(int capacity) {
    const int current = getCapacity();
    if (current >= capacity)
        return;
    int grown = current > 0 ? current : 4;
    while (grown < capacity)
        grown = grown < 512 ? grown * 2 : grown + 512;
    void* block = kvCoreHeap::reallocate(getMemoryPool(), _data, sizeof(kvObject*) * size_t(grown));
    if (!block)
        return;
    _data = static_cast<kvObject**>(block);
    const int now = getCapacity();
    std::memset(_data + current, 0, sizeof(kvObject*) * size_t(now > current ? now - current : 0));
}

void __internalNonRefCountedObjectList::setCount(int count) {
    if (count < 0)
        return;
    if (_counts)
        for (int i = count; i < _count; ++i)
            if (_data[i]) {
                kvObject* old = _data[i];
                _data[i] = nullptr;
                old->decrementRefCount();
            }
    setCapacity(count);
    if (getCapacity() < count)
        return;
    for (int i = _count; i < count; ++i)
        _data[i] = nullptr;
    _count = count;
}

int __internalNonRefCountedObjectList::append(kvObject* object) {
    setCapacity(_count + 1);
    if (getCapacity() <= _count)
        return -1;
    if (_counts && object)
        object->incrementRefCount();
    _data[_count] = object;
    return _count++;
}

void __internalNonRefCountedObjectList::insert(int index, kvObject* object) {
    if (index < 0 || index > _count)
        return;
    setCapacity(_count + 1);
    if (getCapacity() <= _count)
        return;
    if (_counts && object)
        object->incrementRefCount();
    std::memmove(_data + index + 1, _data + index, sizeof(kvObject*) * size_t(_count - index));
    _data[index] = object;
    ++_count;
}

void __internalNonRefCountedObjectList::set(int index, kvObject* object) {
    if (index < 0 || index >= _count)
        return;
    if (_counts) {
        kvObject* slot = _data[index];
        kvSmartPointerAssign(slot, object);
        _data[index] = slot;
    } else {
        _data[index] = object;
    }
}

void __internalNonRefCountedObjectList::remove(int index) {
    if (index < 0 || index >= _count)
        return;
    kvObject* old = _data[index];
    std::memmove(_data + index, _data + index + 1, sizeof(kvObject*) * size_t(_count - index - 1));
    --_count;
    _data[_count] = nullptr;
    if (_counts && old)
        old->decrementRefCount();
}

int __internalNonRefCountedObjectList::remove(kvObject* object) {
    for (int i = _count - 1; i >= 0; --i)
        if (_data[i] == object) {
            remove(i);
            return i;
        }
    return -1;
}

int __internalNonRefCountedObjectList::find(const kvObject* object) const {
    for (int i = 0; i < _count; ++i)
        if (_data[i] == object)
            return i;
    return -1;
}

kvObject* __internalNonRefCountedObjectList::searchMetas(kvMetaField* stringField, const char* text) const {
    if (!stringField || !text)
        return nullptr;
    for (int i = 0; i < _count; ++i) {
        if (!_data[i])
            continue;
        const char* value = *static_cast<const char* const*>(stringField->valueOf(_data[i]));
        if (value && std::strcmp(value, text) == 0)
            return _data[i];
    }
    return nullptr;
}

void __internalNonRefCountedObjectList::clean() {
    const int capacity = getCapacity();
    for (int i = _count; i < capacity; ++i)
        _data[i] = nullptr;
}

void __internalNonRefCountedObjectList::userDestruct() {
    __bootstrapDestruct();
}

void __internalNonRefCountedObjectList::__bootstrapDestruct() {
    if (_counts)
        setCount(0);
    kvCoreHeap::release(_data);
    _data = nullptr;
    _count = 0;
}

} // namespace Zuz::Core
