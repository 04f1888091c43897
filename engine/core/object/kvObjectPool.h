#pragma once

#include "engine/core/object/kvObjectList.h"

namespace Zuz::Core {

// A free list of ready-made instances of one class: entries below
// _freeIndex are in use, the rest wait to be taken.
class kvObjectPool : public kvObjectList {
    KV_DECLARE_CLASS(kvObjectPool)

public:
    void setPoolCapacityByMeta(int count, kvMetaObject* meta);
    // Takes a ready instance, growing the pool when none is free; the pool
    // keeps its reference and wants the object back through deallocate.
    kvObject* allocate(kvMetaObject* meta);
    void deallocate(kvObject* object);
    int getFreeIndex() const { return _freeIndex; }

    int _freeIndex = 0;
    int _capabilityIncrease = 50;
    bool _resetMode = true;
    KV_FIELD_HANDLES(_freeIndex, _capabilityIncrease, _resetMode)
};

} // namespace Zuz::Core
