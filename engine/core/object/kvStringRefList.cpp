#include "engine/core/object/kvStringRefList.h"
#include "engine/core/object/kvClassRegistry.h"

#include <cstring>
#include <new>

#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/core/object/kvStringMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_DATA_LIST(kvStringRefList, kvDataList, kvStringMetaField)

void kvStringRefList::userDestruct() {
    setCount(0);
}

void kvStringRefList::clearAll() {
    for (int i = 0; i < _count; ++i)
        data()[i] = kvStringRef();
}

void kvStringRefList::concatenate(const kvStringRefList* other) {
    if (!other || other == this)
        return;
    for (int i = 0; i < other->_count; ++i)
        append(other->data()[i]);
}

void kvStringRefList::setCount(int n) {
    if (n < 0)
        return;
    for (int i = n; i < _count; ++i)
        data()[i] = kvStringRef();
    if (n > _capacity) {
        const int old = _count;
        resizeAndSetCount(n, sizeof(kvStringRef));
        for (int i = old; i < _count; ++i)
            new (&data()[i]) kvStringRef();
    } else {
        for (int i = _count; i < n; ++i)
            new (&data()[i]) kvStringRef();
        _count = n;
    }
}

void kvStringRefList::remove(int index, int n) {
    if (_count == 0 || index < 0 || index >= _count || n <= 0 || index + n > _count)
        return;
    for (int i = index; i < index + n; ++i)
        data()[i] = kvStringRef();
    kvDataList::remove(index, n, sizeof(kvStringRef));
    std::memset(static_cast<void*>(data() + _count), 0, sizeof(kvStringRef) * size_t(n));
}

int kvStringRefList::findWith(const kvStringRef& ref, StringComparator comparator, int start) const {
    for (int i = start < 0 ? 0 : start; i < _count; ++i)
        if (comparator ? comparator(&data()[i], &ref) == 0 : data()[i] == ref)
            return i;
    return -1;
}

int kvStringRefList::removeByValue(const kvStringRef& ref, int start) {
    return removeByValue(ref, nullptr, start);
}

int kvStringRefList::removeByValue(const kvStringRef& ref, StringComparator comparator, int start) {
    const int at = findWith(ref, comparator, start);
    if (at < 0)
        return kFailure;
    remove(at, 1);
    return kSuccess;
}

int kvStringRefList::removeAllByValue(const kvStringRef& ref, int start) {
    return removeAllByValue(ref, nullptr, start);
}

int kvStringRefList::removeAllByValue(const kvStringRef& ref, StringComparator comparator, int start) {
    const kvStringRef key = ref;
    int removed = 0;
    for (int at = findWith(key, comparator, start); at >= 0; at = findWith(key, comparator, at)) {
        remove(at, 1);
        ++removed;
    }
    return removed;
}

int kvStringRefList::appendUnique(const kvStringRef& ref) {
    return appendUnique(ref, nullptr);
}

int kvStringRefList::appendUnique(const kvStringRef& ref, StringComparator comparator) {
    const int at = findWith(ref, comparator, 0);
    if (at >= 0)
        return at;
    const int old = _count;
    append(ref);
    return old;
}

void kvStringRefList::insertAt(int index, const kvStringRef& ref) {
    const kvStringRef copy = ref;
    const kvStringRef blank;
    kvDataList::insert(index, 1, &blank, sizeof(kvStringRef));
    if (index >= 0 && index < _count)
        data()[index] = copy;
}

int kvStringRefList::prependUnique(const kvStringRef& ref) {
    return prependUnique(ref, nullptr);
}

int kvStringRefList::prependUnique(const kvStringRef& ref, StringComparator comparator) {
    const int at = findWith(ref, comparator, 0);
    if (at >= 0)
        return at;
    const int old = _count;
    insertAt(0, ref);
    return old;
}

int kvStringRefList::sortedRemoveAllByValue(const kvStringRef& ref) {
    const int at = sortedFind(ref);
    if (at < 0)
        return 0;
    int first = at, last = at;
    while (first > 0 && data()[first - 1] == ref)
        --first;
    while (last + 1 < _count && data()[last + 1] == ref)
        ++last;
    const int n = last - first + 1;
    remove(first, n);
    return n;
}

} // namespace Zuz::Core
