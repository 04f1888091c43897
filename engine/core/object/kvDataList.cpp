#include "engine/core/object/kvDataList.h"
#include "engine/core/object/kvClassRegistry.h"

#include <cstring>

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

const int kvDataList::_InitialCapacity = 4;
const int kvDataList::_MaxDoubleCapacity = 1024;

KV_IMPLEMENT_CLASS(kvDataList, kvObject)

KV_FIELDS(kvDataList)
KV_FIELD(_count, kvIntMetaField);
KV_FIELD(_capacity, kvIntMetaField);
{
    kvMemoryRefMetaField* data = KV_FIELD(_data, kvMemoryRefMetaField);
    data->_destruct = true;
    data->_memType = kvUnsignedCharMetaField::getMetaField();
}
KV_FIELDS_END

namespace {
constexpr int kDataFieldIndex = 4;
}

kvMemoryRefMetaField* kvDataListBlockField(const kvObject* list) {
    const kvMetaObject* meta = list->getMeta();
    if (!meta || meta->getMetaFieldCount() <= kDataFieldIndex)
        return nullptr;
    return static_cast<kvMemoryRefMetaField*>(meta->getIndexedMetaField(kDataFieldIndex));
}

void kvDataList::__bootstrapDestruct() {
    kvCoreHeap::release(_data);
    _data = nullptr;
    _count = _capacity = 0;
}

int kvDataList::grownCapacity(int capacity, int count) {
    int grown = capacity < _InitialCapacity ? _InitialCapacity : capacity;
    while (grown < count)
        grown = grown < _MaxDoubleCapacity ? grown * 2 : grown + _MaxDoubleCapacity;
    return grown;
}

void kvDataList::reallocateBlock(int capacity, unsigned elementSize) {
    if (capacity == 0) {
        kvCoreHeap::release(_data);
        _data = nullptr;
        _capacity = 0;
        return;
    }
    kvMemoryRefMetaField* field = kvDataListBlockField(this);
    const size_t bytes = size_t(capacity) * elementSize;
    if (field) {
        const unsigned unit = unsigned(field->elementSize());
        if (field->reallocateFieldMemory(this, unsigned((bytes + unit - 1) / unit), getMemoryPool()) !=
            kSuccess)
            return;
    } else {
        void* block = kvCoreHeap::reallocate(getMemoryPool(), _data, bytes);
        if (!block)
            return;
        _data = block;
    }
    _capacity = capacity;
}

void kvDataList::setCapacity(int capacity, unsigned elementSize) {
    if (capacity < 0 || capacity < _count)
        return;
    reallocateBlock(capacity, elementSize);
}

void kvDataList::resizeAndSetCount(int count, unsigned elementSize) {
    if (count < 0)
        return;
    const int capacity = grownCapacity(_capacity, count);
    reallocateBlock(capacity, elementSize);
    if (_capacity == capacity)
        _count = count;
}

void kvDataList::resizeAndSetCount4For1(uint32_t value) {
    const int at = _count;
    resizeAndSetCount(_count + 1, 4);
    if (_count == at + 1)
        std::memcpy(elementAt(at, 4), &value, 4);
}

void kvDataList::insert(int index, int n, const void* source, unsigned elementSize) {
    if (index < 0 || index > _count || n <= 0)
        return;
    const int old = _count;
    if (old + n > _capacity) {
        resizeAndSetCount(old + n, elementSize);
        if (_count != old + n)
            return;
    } else {
        _count = old + n;
    }
    if (index != old)
        std::memmove(elementAt(index + n, elementSize), elementAt(index, elementSize),
                     size_t(old - index) * elementSize);
    std::memcpy(elementAt(index, elementSize), source, size_t(n) * elementSize);
}

void kvDataList::append(int n, const void* source, unsigned elementSize) {
    if (n <= 0)
        return;
    insert(_count, n, source, elementSize);
}

void kvDataList::remove(int index, int n, unsigned elementSize) {
    if (_count == 0 || index < 0 || index >= _count || n <= 0 || index + n > _count)
        return;
    const int tail = _count - index - n;
    if (tail > 0)
        std::memmove(elementAt(index, elementSize), elementAt(index + n, elementSize),
                     size_t(tail) * elementSize);
    _count -= n;
}

void kvDataList::remove(int index, unsigned elementSize) {
    remove(index, 1, elementSize);
}

int kvDataList::find(const void* key, Comparator comparator, int start, unsigned elementSize) const {
    for (int i = start < 0 ? 0 : start; i < _count; ++i)
        if (comparator(elementAt(i, elementSize), key) == 0)
            return i;
    return -1;
}

int kvDataList::sortedFind(const void* key, Comparator comparator, unsigned elementSize) const {
    if (_count == 0)
        return -1;
    int position;
    if (search(
            position, [&](int i) { return comparator(elementAt(i, elementSize), key) < 0; },
            [&](int i) { return comparator(elementAt(i, elementSize), key) == 0; }))
        return position;
    return comparator(elementAt(position, elementSize), key) == 0 ? position : -1;
}

int kvDataList::binaryInsert(const void* key, Comparator comparator, unsigned elementSize) const {
    if (_count == 0)
        return 0;
    int position;
    if (search(
            position, [&](int i) { return comparator(elementAt(i, elementSize), key) < 0; },
            [&](int i) { return comparator(elementAt(i, elementSize), key) == 0; }))
        return position;
    return comparator(elementAt(position, elementSize), key) < 0 ? position + 1 : position;
}

int kvDataList::findFirstUnsorted(Comparator comparator, unsigned elementSize) const {
    for (int i = 1; i < _count; ++i)
        if (comparator(elementAt(i, elementSize), elementAt(i - 1, elementSize)) < 0)
            return i;
    return -1;
}

void kvDataList::bubbleSort(Comparator comparator, unsigned elementSize) {
    if (_count < 2)
        return;
    unsigned char local[128];
    unsigned char* scratch = elementSize <= 127 ? local : static_cast<unsigned char*>(malloc(elementSize));
    if (!scratch)
        return;
    int start = 1;
    for (;;) {
        int nextStart = -1;
        for (int i = start; i < _count; ++i) {
            void* a = elementAt(i - 1, elementSize);
            void* b = elementAt(i, elementSize);
            if (comparator(a, b) > 0) {
                std::memcpy(scratch, a, elementSize);
                std::memcpy(a, b, elementSize);
                std::memcpy(b, scratch, elementSize);
                if (nextStart < 0)
                    nextStart = i < 2 ? 1 : i - 1;
            }
        }
        if (nextStart < 0)
            break;
        start = nextStart;
    }
    if (scratch != local)
        free(scratch);
}

} // namespace Zuz::Core
