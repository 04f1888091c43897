#pragma once

// Skinning records: the skin (a graph drawn with bone matrices), the skeleton
// with its bones and inverse joint matrices, and the group that draws its
// children with one bone's matrix.

#include <cstdint>

#include "engine/core/object/kvNamedObject.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/math/kvAABox.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/sg/kvAnimation.h"
#include "engine/sg/kvGroup.h"

namespace Zuz::Sg {

class kvActor;
class kvAnimationModifierList;
class kvSkeletonBoneInfoList;
class kvTraversal;

class kvSkin : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvSkin)

public:
    kvNode* _skinnedGraph = nullptr;
    Math::kvAABox* _bound = nullptr;
    KV_FIELD_HANDLES(_skinnedGraph, _bound)
};

class kvSkeletonBoneInfo : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvSkeletonBoneInfo)

public:
    int32_t _parentIdx = 0;
    int32_t _bmIdx = -1; // joint index, -1 for a bone without a joint
    int32_t _flags = 0;
    KV_FIELD_HANDLES(_parentIdx, _bmIdx, _flags)
};

class kvSkeleton : public kvAnimationHierarchy {
    KV_DECLARE_CLASS(kvSkeleton)

public:
    virtual void update(kvTraversal* traversal, kvActor* actor, const Math::kvMatrix44f* pose,
                        Math::kvMatrix44f* boneMatrices, Math::kvMatrix44f* blendMatrices,
                        kvAnimationModifierList* modifiers);
    virtual int getBoneCount() const;
    virtual int getJointCount() const { return _jointCount; }
    virtual const char* getBoneName(int bone) const;
    virtual const Core::kvStringRef* getBoneNameRef(int bone) const;
    virtual int findBoneIndex(const char* name) const;
    virtual int getParent(int bone) const;
    // The next direct child of bone after the iterator (which starts at 0), -1 at the end.
    virtual int getChild(int bone, int& iterator) const;
    virtual int getChildCount(int bone) const;
    virtual int getSpecifiedChild(int bone, int n) const;

    kvSkeletonBoneInfoList* _boneInfoList = nullptr;
    Math::kvMatrix44f* _invJointArray = nullptr; // one per joint
    int32_t _jointCount = 0;
    KV_FIELD_HANDLES(_boneInfoList, _invJointArray, _jointCount)

private:
    const kvSkeletonBoneInfo* bone(int index) const;
};

// Draws its children with the matrix of one bone of the actor above it.
class kvModelViewMatrixBoneSelect : public kvGroup {
    KV_DECLARE_CLASS(kvModelViewMatrixBoneSelect)

public:
    int32_t _matrixIndex = -1;
    KV_FIELD_HANDLES(_matrixIndex)
};

KV_OBJECT_LIST_CLASS(kvSkinList, kvSkin)
KV_OBJECT_LIST_CLASS(kvSkeletonList, kvSkeleton)
KV_OBJECT_LIST_CLASS(kvSkeletonBoneInfoList, kvSkeletonBoneInfo)
KV_OBJECT_LIST_CLASS(kvModelViewMatrixBoneSelectList, kvModelViewMatrixBoneSelect)

} // namespace Zuz::Sg
