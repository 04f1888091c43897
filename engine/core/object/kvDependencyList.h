#pragma once

#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvSpecialMetaFields.h"

namespace Zuz::Core {

class kvStringRefList;

class kvDependencyList : public kvTDataList<kvDependency> {
    KV_DECLARE_CLASS(kvDependencyList)
    KV_FIELD_HANDLES(_data)
};

// Before-and-after relations between objects, kept as scene-file data.
class kvDependencyOrderedList : public kvObject {
    KV_DECLARE_CLASS(kvDependencyOrderedList)

public:
    kvObjectList* _objectList = nullptr;
    kvDependencyList* _dependencies = nullptr;
    kvPointerList* _order = nullptr;
    kvStringRefList* _checkPoints = nullptr;
    bool _hasCircularDependencies = false;
    KV_FIELD_HANDLES(_objectList, _dependencies, _order, _checkPoints, _hasCircularDependencies)
};

} // namespace Zuz::Core
