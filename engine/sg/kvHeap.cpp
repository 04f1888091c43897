#include "engine/sg/kvHeap.h"

#include "engine/sg/kvAnimFields.h"

namespace Zuz::Sg {

using namespace Core;
using namespace AnimFields;

KV_IMPLEMENT_CLASS(kvHeapable, kvObject)
KV_FIELDS(kvHeapable)
KV_FIELD(_heapKey, kvFloatMetaField);
KV_FIELD(_heapPosition, kvUnsignedIntMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvHeap, kvObject)
KV_FIELDS(kvHeap)
constructed(KV_OBJECT_FIELD(_heap, kvHeapableList));
KV_FIELDS_END

void kvHeap::userInstantiate(bool) {
    if (!_heap)
        _heap = kvHeapableList::_instantiate(getMemoryPool());
}

int kvHeap::getCount() const {
    return _heap ? _heap->getCount() : 0;
}

kvHeapable* kvHeap::top() const {
    return getCount() ? _heap->get(0) : nullptr;
}

bool kvHeap::holds(const kvHeapable* entry) const {
    return entry && entry->_heapPosition < unsigned(getCount()) &&
           _heap->get(int(entry->_heapPosition)) == entry;
}

// Moves an entry the list already holds into a slot without touching counts.
void kvHeap::place(kvHeapable* entry, int position) {
    _heap->data()[position] = entry;
    entry->_heapPosition = uint32_t(position);
}

void kvHeap::heapUp(int position) {
    if (position < 0 || position >= getCount())
        return;
    kvHeapable* entry = _heap->get(position);
    while (position > 0) {
        const int parent = (position - 1) / 2;
        kvHeapable* above = _heap->get(parent);
        if (!(entry->_heapKey < above->_heapKey))
            break;
        place(above, position);
        position = parent;
    }
    place(entry, position);
}

void kvHeap::heapDown(int position) {
    const int n = getCount();
    if (position < 0 || position >= n)
        return;
    kvHeapable* entry = _heap->get(position);
    for (;;) {
        int child = 2 * position + 1;
        if (child >= n)
            break;
        if (child + 1 < n && _heap->get(child + 1)->_heapKey < _heap->get(child)->_heapKey)
            ++child;
        kvHeapable* below = _heap->get(child);
        if (!(below->_heapKey < entry->_heapKey))
            break;
        place(below, position);
        position = child;
    }
    place(entry, position);
}

void kvHeap::push(kvHeapable* entry) {
    if (!entry || !_heap || holds(entry))
        return;
    _heap->append(entry);
    entry->_heapPosition = uint32_t(getCount() - 1);
    heapUp(getCount() - 1);
}

kvHeapable* kvHeap::pop() {
    kvHeapable* first = top();
    if (!first)
        return nullptr;
    first->ref();
    remove(first);
    return first;
}

bool kvHeap::remove(kvHeapable* entry) {
    if (!holds(entry))
        return false;
    const int position = int(entry->_heapPosition);
    const int last = getCount() - 1;
    if (position != last) {
        kvHeapable* moved = _heap->get(last);
        // Swap the slots so the list's counts stay with their objects.
        place(moved, position);
        place(entry, last);
        _heap->remove(last);
        heapDown(position);
        heapUp(position);
    } else {
        _heap->remove(last);
    }
    return true;
}

void kvHeap::reheap(kvHeapable* entry) {
    if (!holds(entry))
        return;
    const int position = int(entry->_heapPosition);
    heapUp(position);
    heapDown(int(entry->_heapPosition));
}

KV_IMPLEMENT_CLASS(kvBlendListRecord, kvObject)
KV_FIELDS(kvBlendListRecord)
notSaved(KV_OBJECT_FIELD(_attr, Attrs::kvBlendMatrixPaletteAttr));
notSaved(notCounted(KV_OBJECT_FIELD(_fwdPtr, Attrs::kvAttr)));
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvHeapableList, kvObjectList, kvHeapable)
KV_IMPLEMENT_OBJECT_LIST(kvBlendListRecordList, kvObjectList, kvBlendListRecord)

} // namespace Zuz::Sg
