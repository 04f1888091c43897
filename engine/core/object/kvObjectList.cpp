#include "engine/core/object/kvObjectList.h"

#include <cmath>
#include <cstring>

#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvObjectList, kvDataList)
KV_IMPLEMENT_CLASS(kvNonRefCountedObjectList, kvObjectList)

KV_FIELDS(kvObjectList)
kvSetUpListBlockField(KV_REDECLARE_FIELD(_data, kvMemoryRefMetaField), kvObjectRefMetaField::getMetaField());
KV_FIELDS_END

KV_FIELDS(kvNonRefCountedObjectList) {
    kvMemoryRefMetaField* data = KV_REDECLARE_FIELD(_data, kvMemoryRefMetaField);
    kvSetUpListBlockField(data, kvObjectRefMetaField::getMetaField());
    if (data)
        data->_refCounted = false;
}
KV_FIELDS_END

namespace {
constexpr unsigned kSlot = sizeof(kvObject*);
}

void kvObjectList::append(kvObject* object) {
    take(object);
    kvTDataList<kvObject*>::append(object);
}

void kvObjectList::setAll(kvObject* object) {
    for (int i = 0; i < _count; ++i)
        take(object);
    for (int i = 0; i < _count; ++i) {
        kvObject* old = data()[i];
        data()[i] = object;
        drop(old);
    }
}

void kvObjectList::clearAll() {
    for (int i = 0; i < _count; ++i) {
        kvObject* old = data()[i];
        data()[i] = nullptr;
        drop(old);
    }
}

void kvObjectList::concatenate(const kvObjectList* other) {
    if (!other || other->_count == 0)
        return;
    const int n = other->_count;
    for (int i = 0; i < n; ++i)
        take(other->data()[i]);
    if (other == this) {
        kvObject** copy = static_cast<kvObject**>(kvCoreHeap::allocate(nullptr, kSlot * size_t(n)));
        std::memcpy(copy, data(), kSlot * size_t(n));
        kvDataList::append(n, copy, kSlot);
        kvCoreHeap::release(copy);
    } else {
        kvDataList::append(n, other->data(), kSlot);
    }
}

void kvObjectList::setCount(int n) {
    if (n < 0)
        return;
    if (n > _count) {
        const int old = _count;
        kvTDataList<kvObject*>::setCount(n);
        for (int i = old; i < _count; ++i)
            data()[i] = nullptr;
        return;
    }
    for (int i = n; i < _count; ++i) {
        kvObject* old = data()[i];
        data()[i] = nullptr;
        drop(old);
    }
    _count = n;
}

void kvObjectList::remove(int index, int n) {
    if (_count == 0 || index < 0 || index >= _count || n <= 0 || index + n > _count)
        return;
    kvObject* stackCopy[16];
    kvObject** leaving =
        n <= 16 ? stackCopy : static_cast<kvObject**>(kvCoreHeap::allocate(nullptr, kSlot * size_t(n)));
    std::memcpy(leaving, data() + index, kSlot * size_t(n));
    kvDataList::remove(index, n, kSlot);
    std::memset(static_cast<void*>(data() + _count), 0, kSlot * size_t(n));
    // Released after the list is consistent: a release may reach this list.
    for (int i = 0; i < n; ++i)
        drop(leaving[i]);
    if (leaving != stackCopy)
        kvCoreHeap::release(leaving);
}

int kvObjectList::findWith(kvObject* object, ObjectComparator comparator, int start) const {
    for (int i = start < 0 ? 0 : start; i < _count; ++i)
        if (comparator ? comparator(&data()[i], object) == 0 : data()[i] == object)
            return i;
    return -1;
}

int kvObjectList::removeByValue(kvObject* object, int start) {
    return removeByValue(object, nullptr, start);
}

int kvObjectList::removeByValue(kvObject* object, ObjectComparator comparator, int start) {
    const int at = findWith(object, comparator, start);
    if (at < 0)
        return kFailure;
    remove(at, 1);
    return kSuccess;
}

int kvObjectList::removeAllByValue(kvObject* object, int start) {
    return removeAllByValue(object, nullptr, start);
}

int kvObjectList::removeAllByValue(kvObject* object, ObjectComparator comparator, int start) {
    int removed = 0;
    for (int at = findWith(object, comparator, start); at >= 0; at = findWith(object, comparator, at)) {
        remove(at, 1);
        ++removed;
    }
    return removed;
}

int kvObjectList::appendUnique(kvObject* object) {
    return appendUnique(object, nullptr);
}

int kvObjectList::appendUnique(kvObject* object, ObjectComparator comparator) {
    const int at = findWith(object, comparator, 0);
    if (at >= 0)
        return at;
    const int old = _count;
    append(object);
    return old;
}

int kvObjectList::appendMetaUnique(kvObject* object) {
    const int at = object ? findByMeta(object->getMeta(), 0) : -1;
    if (at >= 0)
        return at;
    const int old = _count;
    append(object);
    return old;
}

void kvObjectList::insertAt(int index, kvObject* object) {
    take(object);
    kvDataList::insert(index, 1, &object, kSlot);
}

int kvObjectList::prependUnique(kvObject* object) {
    return prependUnique(object, nullptr);
}

int kvObjectList::prependUnique(kvObject* object, ObjectComparator comparator) {
    const int at = findWith(object, comparator, 0);
    if (at >= 0)
        return at;
    const int old = _count;
    insertAt(0, object);
    return old;
}

int kvObjectList::prependMetaUnique(kvObject* object) {
    const int at = object ? findByMeta(object->getMeta(), 0) : -1;
    if (at >= 0)
        return at;
    const int old = _count;
    insertAt(0, object);
    return old;
}

int kvObjectList::findByMeta(const kvMetaObject* meta, int start) const {
    if (!meta)
        return -1;
    for (int i = start < 0 ? 0 : start; i < _count; ++i)
        if (data()[i] && data()[i]->isOfType(meta))
            return i;
    return -1;
}

int kvObjectList::sortedFindByMeta(const kvMetaObject* meta, int start) const {
    for (int i = start < 0 ? 0 : start; i < _count; ++i)
        if (data()[i] == meta)
            return i;
    return -1;
}

kvObject* kvObjectList::search(const kvStringMetaField* field, const char* text) const {
    if (!field || !text)
        return nullptr;
    for (int i = 0; i < _count; ++i) {
        kvObject* o = data()[i];
        if (!o)
            continue;
        const char* value = *static_cast<const char* const*>(field->valueOf(o));
        if (value && std::strcmp(value, text) == 0)
            return o;
    }
    return nullptr;
}

kvObject* kvObjectList::search(const kvRefMetaField* field, const void* pointer) const {
    if (!field)
        return nullptr;
    for (int i = 0; i < _count; ++i)
        if (kvObject* o = data()[i])
            if (field->pointerAt(o) == pointer)
                return o;
    return nullptr;
}

kvObject* kvObjectList::search(const kvIntMetaField* field, int value) const {
    if (!field)
        return nullptr;
    for (int i = 0; i < _count; ++i)
        if (kvObject* o = data()[i]) {
            int v;
            std::memcpy(&v, field->valueOf(o), sizeof v);
            if (v == value)
                return o;
        }
    return nullptr;
}

kvObject* kvObjectList::search(const kvFloatMetaField* field, float value) const {
    if (!field)
        return nullptr;
    for (int i = 0; i < _count; ++i)
        if (kvObject* o = data()[i]) {
            float v;
            std::memcpy(&v, field->valueOf(o), sizeof v);
            if (v == value)
                return o;
        }
    return nullptr;
}

uintptr_t kvObjectList::keyOf(const kvObject* object, const kvRefMetaField* field) {
    return reinterpret_cast<uintptr_t>(field->pointerAt(object));
}

int kvObjectList::fastBinaryFind(const kvRefMetaField* field, const void* key) const {
    if (!field)
        return -1;
    if (_count == 0)
        return 0;
    const uintptr_t k = reinterpret_cast<uintptr_t>(key);
    int position;
    if (kvDataList::search(
            position, [&](int i) { return keyOf(data()[i], field) < k; },
            [&](int i) { return keyOf(data()[i], field) == k; }))
        return position;
    return keyOf(data()[position], field) < k ? position + 1 : position;
}

kvObject* kvObjectList::binarySearch(const kvRefMetaField* field, const void* key) const {
    if (!field)
        return nullptr;
    const int at = fastBinaryFind(field, key);
    if (at < 0 || at >= _count)
        return nullptr;
    kvObject* o = data()[at];
    return o && field->pointerAt(o) == key ? o : nullptr;
}

int kvObjectList::sortedAdd(kvObject* object, const kvRefMetaField* field) {
    if (!field || !object)
        return -1;
    const int at = fastBinaryFind(field, field->pointerAt(object));
    if (at < _count && data()[at] == object)
        return at;
    insertAt(at, object);
    return at;
}

int kvObjectList::fastBinaryInsert(const kvRefMetaField* field, kvObject* object) {
    if (!field || !object)
        return -1;
    const int at = fastBinaryFind(field, field->pointerAt(object));
    if (at >= _count) {
        append(object);
        return at;
    }
    if (data()[at] != object)
        insertAt(at, object);
    return at;
}

void kvObjectList::bubbleSort(const kvRefMetaField* field) {
    if (!field || _count < 2)
        return;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int i = 1; i < _count; ++i)
            if (keyOf(data()[i], field) < keyOf(data()[i - 1], field)) {
                kvObject* t = data()[i];
                data()[i] = data()[i - 1];
                data()[i - 1] = t;
                swapped = true;
            }
    }
}

int kvObjectList::sortedRemoveAllByValue(kvObject* object) {
    const int at = kvTDataList<kvObject*>::sortedFind(object);
    if (at < 0)
        return 0;
    int first = at, last = at;
    while (first > 0 && data()[first - 1] == object)
        --first;
    while (last + 1 < _count && data()[last + 1] == object)
        ++last;
    remove(first, last - first + 1);
    return last - first + 1;
}

int kvObjectList::sortedRemoveAllByValue(kvObject* object, ObjectComparator comparator) {
    if (!comparator)
        return sortedRemoveAllByValue(object);
    const int at = kvDataList::sortedFind(object, reinterpret_cast<Comparator>(comparator), kSlot);
    if (at < 0)
        return 0;
    int first = at, last = at;
    while (first > 0 && comparator(&data()[first - 1], object) == 0)
        --first;
    while (last + 1 < _count && comparator(&data()[last + 1], object) == 0)
        ++last;
    remove(first, last - first + 1);
    return last - first + 1;
}

} // namespace Zuz::Core
