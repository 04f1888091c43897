#pragma once

// A binary min-heap of keyed entries (the entry with the smallest key on top),
// and the run-time record of a compiled graph's blend-matrix palettes.

#include <cstdint>

#include "engine/attrs/kvAttr.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/object/kvObjectList.h"

namespace Zuz::Sg {

class kvHeapableList;

// An entry of a heap; _heapPosition is its slot while it is in one.
class kvHeapable : public Core::kvObject {
    KV_DECLARE_CLASS(kvHeapable)

public:
    float _heapKey = 0;
    uint32_t _heapPosition = 0;
    KV_FIELD_HANDLES(_heapKey, _heapPosition)
};

class kvHeap : public Core::kvObject {
    KV_DECLARE_CLASS(kvHeap)

public:
    void userInstantiate(bool bootstrap) override;

    int getCount() const;
    kvHeapable* top() const;
    // Adds an entry (the heap holds a count on it) and restores the order.
    void push(kvHeapable* entry);
    // Takes the entry with the smallest key; the caller receives the heap's count.
    kvHeapable* pop();
    // Takes the entry out wherever it stands; false when it is not in this heap.
    bool remove(kvHeapable* entry);
    // Restores the order after the entry's key changed.
    void reheap(kvHeapable* entry);
    void heapUp(int position);
    void heapDown(int position);

    kvHeapableList* _heap = nullptr;
    KV_FIELD_HANDLES(_heap)

private:
    bool holds(const kvHeapable* entry) const;
    void place(kvHeapable* entry, int position);
};

// Run-time record of a compiled graph: both fields exist only at run time.
class kvBlendListRecord : public Core::kvObject {
    KV_DECLARE_CLASS(kvBlendListRecord)

public:
    Attrs::kvBlendMatrixPaletteAttr* _attr = nullptr;
    Attrs::kvAttr* _fwdPtr = nullptr; // named, not counted
    KV_FIELD_HANDLES(_attr, _fwdPtr)
};

KV_OBJECT_LIST_CLASS(kvHeapableList, kvHeapable)
KV_OBJECT_LIST_CLASS(kvBlendListRecordList, kvBlendListRecord)

} // namespace Zuz::Sg
