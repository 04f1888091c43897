#pragma once

// Computes, sets and removes the bounding boxes of a subtree; its fields are
// the settings of that computation.

#include <cstdint>

#include "engine/attrs/kvGeometryAttr.h"
#include "engine/core/kvObjectListList.h"
#include "engine/core/kvObjectStringMap.h"
#include "engine/core/kvStringObj.h"
#include "engine/math/kvAABox.h"
#include "engine/sg/kvActor.h"

namespace Zuz::Sg {

class kvBoundingBoxesMaker : public Core::kvObject {
    KV_DECLARE_CLASS(kvBoundingBoxesMaker)

public:
    // The axis-aligned box of the attribute's vertex data; false (and the
    // corners untouched) when it has none.
    bool computeBound(Attrs::kvGeometryAttr* geometry, Math::kvVec3f* min, Math::kvVec3f* max);

    int64_t _time = -1;
    bool _useWholeAnimation = true;
    bool _setBoundingBoxes = true;
    Math::kvAABox* _skinnedBox = nullptr;
    Core::kvObjectStringMap* _bboxList = nullptr;
    bool _preserveActorBoxes = true;
    Core::kvStringObj* _exclusionList = nullptr;
    Core::kvMetaObjectList* _metaObjectList = nullptr;
    kvActorInfoList* _actorInfoList = nullptr;
    KV_FIELD_HANDLES(_time, _useWholeAnimation, _setBoundingBoxes, _skinnedBox, _bboxList,
                     _preserveActorBoxes, _exclusionList, _metaObjectList, _actorInfoList)
};

} // namespace Zuz::Sg
