#pragma once

// The base of every scene-graph node.

#include "engine/core/kvClassMacros.h"
#include "engine/core/kvObjectList.h"

namespace Zuz::Sg {

using Core::kvNonRefCountedObjectList;

class kvNode : public Core::kvObject {
    KV_DECLARE_CLASS(kvNode)

public:
    // Plain pointers: a child never keeps its parents alive.
    kvNonRefCountedObjectList* _parentList = nullptr;
    KV_FIELD_HANDLES(_parentList)
};

} // namespace Zuz::Sg
