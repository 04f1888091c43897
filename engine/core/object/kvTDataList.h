#pragma once

#include "engine/core/object/kvDataList.h"

namespace Zuz::Core {

// Typed operations over a data list of T.
template <class T> class kvTDataList : public kvDataList {
public:
    int getElementSize() const override { return int(sizeof(T)); }
    void clean() override {
        if (_count < _capacity)
            setCapacity(_count, sizeof(T));
    }

    T* data() const { return static_cast<T*>(_data); }
    T& operator[](int index) const { return data()[index]; }
    const T& get(int index) const { return data()[index]; }

    void set(int index, const T& value) {
        if (index >= 0 && index < _count)
            data()[index] = value;
    }
    void setCount(int n) {
        if (n < 0)
            return;
        if (n > _capacity)
            resizeAndSetCount(n, sizeof(T));
        else
            _count = n;
    }
    void append(const T& value) {
        const T copy = value;
        if (_count < _capacity)
            ++_count;
        else
            resizeAndSetCount(_count + 1, sizeof(T));
        if (_count > 0)
            data()[_count - 1] = copy;
    }
    void remove(int index) { kvDataList::remove(index, unsigned(sizeof(T))); }
    int find(const T& value, int start = 0) const {
        for (int i = start < 0 ? 0 : start; i < _count; ++i)
            if (data()[i] == value)
                return i;
        return -1;
    }
    int sortedFind(const T& value) const {
        if (_count == 0)
            return -1;
        int position;
        if (search(
                position, [&](int i) { return data()[i] < value; },
                [&](int i) { return data()[i] == value; }))
            return position;
        return data()[position] == value ? position : -1;
    }
    int binaryInsert(const T& value) const {
        if (_count == 0)
            return 0;
        int position;
        if (search(
                position, [&](int i) { return data()[i] < value; },
                [&](int i) { return data()[i] == value; }))
            return position;
        return data()[position] < value ? position + 1 : position;
    }
    void swap(int a, int b) {
        if (a < 0 || b < 0 || a >= _count || b >= _count)
            return;
        T t = data()[a];
        data()[a] = data()[b];
        data()[b] = t;
    }
    void quickSort() {
        if (_count <= 1)
            return;
        if (_count == 2) {
            if (data()[1] < data()[0])
                swap(0, 1);
            return;
        }
        sortRange(0, _count - 1);
    }

private:
    void sortRange(int lo, int hi) {
        T* d = data();
        int i;
        do {
            const int mid = (lo + hi) / 2;
            if (d[mid] < d[lo])
                swap(lo, mid);
            if (d[hi] < d[mid])
                swap(mid, hi);
            if (d[mid] < d[lo])
                swap(lo, mid);
            const T pivot = d[mid];
            i = hi;
            int j = lo;
            do
                --i;
            while (pivot < d[i]);
            do
                ++j;
            while (d[j] < pivot);
            while (j < i) {
                swap(i, j);
                do
                    --i;
                while (pivot < d[i]);
                do
                    ++j;
                while (d[j] < pivot);
            }
            if (lo < i - 1)
                sortRange(lo, i);
            else if (i == lo + 1 && d[lo + 1] < d[lo])
                swap(lo, lo + 1);
            lo = i + 1;
        } while (i < hi - 2);
        if (hi == i + 2 && d[hi] < d[hi - 1])
            swap(hi - 1, hi);
    }
};

// Lists of types without comparison operators.
template <class T> class kvTDataNoOperatorList : public kvDataList {
public:
    int getElementSize() const override { return int(sizeof(T)); }
    void clean() override {
        if (_count < _capacity)
            setCapacity(_count, sizeof(T));
    }
    T* data() const { return static_cast<T*>(_data); }
    T& operator[](int index) const { return data()[index]; }
    void set(int index, const T& value) {
        if (index >= 0 && index < _count)
            data()[index] = value;
    }
    void setCount(int n) {
        if (n < 0)
            return;
        if (n > _capacity)
            resizeAndSetCount(n, sizeof(T));
        else
            _count = n;
    }
    void swap(int a, int b) {
        if (a < 0 || b < 0 || a >= _count || b >= _count)
            return;
        T t = data()[a];
        data()[a] = data()[b];
        data()[b] = t;
    }
};

} // namespace Zuz::Core
