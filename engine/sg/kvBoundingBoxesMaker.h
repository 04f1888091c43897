#pragma once

// Computes, sets and removes the bounding boxes of a subtree; its fields are
// the settings of that computation.

#include <cstdint>

#include "engine/attrs/kvGeometryAttr.h"
#include "engine/core/object/kvObjectListList.h"
#include "engine/core/object/kvObjectStringMap.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/core/object/kvStringObj.h"
#include "engine/math/kvAABox.h"
#include "engine/sg/kvActor.h"

namespace Zuz::Attrs {
class kvGeometryAttr2;
class kvPatchAttr;
} // namespace Zuz::Attrs

namespace Zuz::Sg {

class kvBoundingBoxesMaker : public Core::kvObject {
    KV_DECLARE_CLASS(kvBoundingBoxesMaker)

public:
    // Computes and stores the box of every node of the subtree that may have
    // one. False for a null root.
    bool apply(Core::kvSmartPointer<kvNode> root);
    // The subtree's box without changing any node; the walk's result (whether
    // the box could have been stored).
    bool getBoundingBox(kvNode* node, Math::kvAABox* box);
    // The same into a new box of the node's pool, which the caller owns.
    Math::kvAABox* getBoundingBox(kvNode* node);

    // The axis-aligned box of the attribute's vertex data, scaled by `_scale`
    // about its centre; false (and the corners untouched) when it has none.
    bool computeBound(Attrs::kvGeometryAttr* geometry, Math::kvVec3f* min, Math::kvVec3f* max);
    bool computeBound(Attrs::kvGeometryAttr2* geometry, Math::kvVec3f* min, Math::kvVec3f* max);
    bool computeBound(Attrs::kvPatchAttr* patch, Math::kvVec3f* min, Math::kvVec3f* max);

    // Extends box by the subtree below node (skinned extents go to skinned);
    // answers whether the node's box, and so its parents', may be stored.
    bool extendByBoundsOfSubtree(Math::kvAABox* box, Math::kvAABox* skinned, kvNode* node, kvNode* parent,
                                 bool useWholeAnimation, bool setBoxes, long long time);
    bool computeActorBounds(Math::kvAABox* box, Math::kvAABox* skinned, kvActor* actor,
                            bool useWholeAnimation, long long time);
    void extendActorBoundByAnimation(kvActor* actor, kvAnimation* animation);

    // Clears the stored boxes of the subtree, except those of the kept
    // classes and of the nodes the exclusion list names.
    bool removeAll(kvNode* node);
    // Drops boxes that only repeat the box of a group's single child.
    void optimize(kvNode* node);
    // Gives the actors of the subtree the boxes `_bboxList` holds under their
    // names, brought into the actor's own space.
    bool setBoundingBoxes(kvNode* node);

    // Factor applied to every computed geometry box about its centre.
    static Math::kvVec3f _scale;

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

// Whether the volume (in node's space) lies wholly inside a stored box of the
// node or, failing that, of every path of parents above it.
bool checkParentBoundingBox(kvNode* node, Math::kvVolume* volume);

} // namespace Zuz::Sg
