#include "engine/core/object/kvBitMask.h"

#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvDependencyList.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvObjectStringMap.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/core/object/kvStringRefList.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvBitMask, kvUnsignedIntList)
KV_FIELDS(kvBitMask)
KV_FIELD(_bitCount, kvUnsignedIntMetaField);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvBitMaskList, kvObjectList, kvBitMask)

void kvBitMask::setAll() {
    for (int i = 0; i < getCount(); ++i)
        set(i, 0xFFFFFFFFu);
}

void kvBitMask::clearAll() {
    for (int i = 0; i < getCount(); ++i)
        set(i, 0u);
}

void kvBitMask::setBitCount(uint32_t n) {
    const uint32_t old = _bitCount;
    _bitCount = n;
    const int words = int((uint64_t(n) + 31) / 32);
    if (old >= n) {
        setCount(words);
        return;
    }
    const int oldWords = int((uint64_t(old) + 31) / 32);
    setCount(words);
    if (old % 32 != 0 && oldWords > 0)
        set(oldWords - 1, get(oldWords - 1) & ((1u << (old % 32)) - 1u));
    for (int i = oldWords; i < words; ++i)
        set(i, 0u);
}

bool kvBitMask::getBit(uint32_t index) const {
    if (index >= _bitCount)
        return false;
    return (get(int(index / 32)) >> (index % 32)) & 1u;
}

void kvBitMask::setBit(uint32_t index, bool value) {
    if (index >= _bitCount)
        return;
    const int word = int(index / 32);
    const uint32_t bit = 1u << (index % 32);
    set(word, value ? get(word) | bit : get(word) & ~bit);
}

void kvBitMask::addBit(bool value) {
    setBitCount(_bitCount + 1);
    setBit(_bitCount - 1, value);
}

void kvBitMask::removeBit(uint32_t index) {
    if (index >= _bitCount)
        return;
    for (uint32_t j = index; j + 1 < _bitCount; ++j)
        setBit(j, getBit(j + 1));
    setBitCount(_bitCount - 1);
}

// Object string maps.

KV_IMPLEMENT_CLASS(kvObjectStringMap, kvObject)
KV_FIELDS(kvObjectStringMap)
KV_OBJECT_FIELD(_names, kvNamedObjectList)->_construct = true;
KV_OBJECT_FIELD(_data, kvObjectList)->_construct = true;
KV_FIELDS_END

void kvObjectStringMap::addObject(const char* name, kvObject* object) {
    if (!_names || !_data)
        return;
    kvNamedObject* entry = kvNamedObject::_instantiate(getMemoryPool());
    if (!entry)
        return;
    entry->setName(name);
    _names->append(entry);
    _data->append(object);
    entry->release();
}

int kvObjectStringMap::find(const char* name) const {
    if (!_names || !name)
        return -1;
    kvObject* entry = _names->search(static_cast<const kvStringMetaField*>(kvNamedObject::k_name), name);
    return entry ? _names->kvTDataList<kvObject*>::find(entry, 0) : -1;
}

kvObject* kvObjectStringMap::findObject(const char* name) const {
    const int at = find(name);
    return at >= 0 ? _data->get(at) : nullptr;
}

const char* kvObjectStringMap::getObjectName(int index) const {
    const kvNamedObject* entry = _names->get(index);
    if (!entry)
        return nullptr;
    return entry->getName() ? entry->getName() : "";
}

int kvObjectStringMap::removeByName(const char* name) {
    const int at = find(name);
    if (at < 0)
        return kFailure;
    removeByIndex(at);
    return kSuccess;
}

void kvObjectStringMap::removeSwappingLast(kvObjectList* list, int index) {
    const int last = list->getCount() - 1;
    if (index < 0 || index > last)
        return;
    kvObject* moved = list->get(last);
    if (index != last) {
        if (moved)
            moved->incrementRefCount();
        kvObject* old = list->get(index);
        list->data()[index] = moved;
        if (old)
            old->decrementRefCount();
    }
    list->remove(last, 1);
}

void kvObjectStringMap::removeByIndex(int index) {
    if (!_names || !_data || index < 0 || index >= _names->getCount())
        return;
    removeSwappingLast(_data, index);
    removeSwappingLast(_names, index);
}

void kvObjectStringMap::removeAll() {
    if (_names)
        _names->setCount(0);
    if (_data)
        _data->setCount(0);
}

void kvObjectStringMap::copy(const kvObjectStringMap* other) {
    if (!other || other == this)
        return;
    if (_names && other->_names)
        _names->kvObject::copy(other->_names, kvObject::kDeepCopy);
    if (_data && other->_data)
        _data->kvObject::copy(other->_data, kvObject::kDeepCopy);
}

// Dependency lists.

KV_IMPLEMENT_DATA_LIST(kvDependencyList, kvDataList, kvDependencyMetaField)

KV_IMPLEMENT_CLASS(kvDependencyOrderedList, kvObject)
KV_FIELDS(kvDependencyOrderedList)
KV_OBJECT_FIELD(_objectList, kvObjectList)->_construct = true;
KV_OBJECT_FIELD(_dependencies, kvDependencyList)->_construct = true;
KV_OBJECT_FIELD(_order, kvPointerList)->_construct = true;
KV_OBJECT_FIELD(_checkPoints, kvStringRefList)->_construct = true;
KV_FIELD(_hasCircularDependencies, kvBoolMetaField);
KV_FIELDS_END

} // namespace Zuz::Core
