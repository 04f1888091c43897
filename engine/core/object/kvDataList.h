#pragma once

#include <cstdint>

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvObject.h"

namespace Zuz::Core {

// The engine's growable array of fixed-size elements. The block is a
// memory-reference field, so copying, comparison, printing and scene files
// handle a list's contents like any other field. Untyped: operations take
// the element size.
class kvDataList : public kvObject {
    KV_DECLARE_CLASS(kvDataList)

public:
    using Comparator = int (*)(const void* element, const void* key);

    static const int _InitialCapacity;
    static const int _MaxDoubleCapacity;

    void __bootstrapDestruct() override;

    virtual int getElementSize() const { return -1; }

    int getCount() const { return _count; }
    int getCapacity() const { return _capacity; }
    void* getData() const { return _data; }
    void* elementAt(int index, unsigned elementSize) const {
        return static_cast<char*>(_data) + size_t(index) * elementSize;
    }

    // A capacity below the count is refused (the elements would be lost).
    void setCapacity(int capacity, unsigned elementSize);
    void resizeAndSetCount(int count, unsigned elementSize);
    void resizeAndSetCount4For1(uint32_t value);
    void insert(int index, int n, const void* source, unsigned elementSize);
    void append(int n, const void* source, unsigned elementSize);
    void remove(int index, int n, unsigned elementSize);
    void remove(int index, unsigned elementSize);
    int find(const void* key, Comparator comparator, int start, unsigned elementSize) const;
    int sortedFind(const void* key, Comparator comparator, unsigned elementSize) const;
    int binaryInsert(const void* key, Comparator comparator, unsigned elementSize) const;
    int findFirstUnsorted(Comparator comparator, unsigned elementSize) const;
    void bubbleSort(Comparator comparator, unsigned elementSize);

    int find4(const void* key, Comparator comparator, int start) const {
        return find(key, comparator, start, 4);
    }
    void insert4(int index, int n, const void* source) { insert(index, n, source, 4); }
    void append4(int n, const void* source) { append(n, source, 4); }
    void remove4(int index, int n) { remove(index, n, 4); }
    void remove4(int index) { remove(index, 4u); }
    int sortedFind4(const void* key, Comparator comparator) const { return sortedFind(key, comparator, 4); }
    int binaryInsert4(const void* key, Comparator comparator) const {
        return binaryInsert(key, comparator, 4);
    }
    void bubbleSort4(Comparator comparator) { bubbleSort(comparator, 4); }

    // The growth rule: from 4, doubling up to 1024, then in steps of 1024.
    static int grownCapacity(int capacity, int count);

    int _count = 0;
    int _capacity = 0;
    void* _data = nullptr;
    KV_FIELD_HANDLES(_count, _capacity, _data)

protected:
    void reallocateBlock(int capacity, unsigned elementSize);
    // Binary search shared by sortedFind and binaryInsert: true on a hit.
    template <class Less, class Equal> bool search(int& position, Less below, Equal equal) const {
        int lo = 0, hi = _count - 1;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (below(mid)) {
                lo = mid + 1;
            } else if (equal(mid)) {
                position = mid;
                return true;
            } else {
                hi = mid - 1;
            }
        }
        position = lo;
        return false;
    }
};

// The memory-reference field that holds a list's block, as its class
// declares it.
class kvMemoryRefMetaField;
kvMemoryRefMetaField* kvDataListBlockField(const kvObject* list);

} // namespace Zuz::Core
