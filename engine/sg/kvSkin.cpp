#include "engine/sg/kvSkin.h"

#include <cstring>

#include "engine/sg/kvAnimFields.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Math;
using namespace AnimFields;

KV_IMPLEMENT_CLASS(kvSkin, kvNamedObject)
KV_FIELDS(kvSkin)
KV_OBJECT_FIELD(_skinnedGraph, kvNode);
KV_OBJECT_FIELD(_bound, kvAABox);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvSkeletonBoneInfo, kvNamedObject)
KV_FIELDS(kvSkeletonBoneInfo)
KV_FIELD(_parentIdx, kvIntMetaField);
KV_FIELD(_bmIdx, kvIntMetaField)->setDefault(-1);
KV_FIELD(_flags, kvIntMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvSkeleton, kvAnimationHierarchy)
KV_FIELDS(kvSkeleton)
constructed(KV_OBJECT_FIELD(_boneInfoList, kvSkeletonBoneInfoList));
KV_ANIM_BLOCK_FIELD(_invJointArray, kvMatrix44fMetaField);
KV_FIELD(_jointCount, kvIntMetaField);
KV_FIELDS_END

// Posing bones belongs to the animation system that drives the actor.
void kvSkeleton::update(kvTraversal*, kvActor*, const kvMatrix44f*, kvMatrix44f*, kvMatrix44f*,
                        kvAnimationModifierList*) {}

int kvSkeleton::getBoneCount() const {
    return _boneInfoList ? _boneInfoList->getCount() : 0;
}

const kvSkeletonBoneInfo* kvSkeleton::bone(int index) const {
    return index >= 0 && index < getBoneCount() ? _boneInfoList->get(index) : nullptr;
}

const char* kvSkeleton::getBoneName(int index) const {
    const kvSkeletonBoneInfo* info = bone(index);
    return info ? info->getName() : nullptr;
}

const kvStringRef* kvSkeleton::getBoneNameRef(int index) const {
    const kvSkeletonBoneInfo* info = bone(index);
    return info ? &info->_name : nullptr;
}

int kvSkeleton::findBoneIndex(const char* name) const {
    if (!name)
        return -1;
    for (int i = 0; i < getBoneCount(); ++i) {
        const char* boneName = getBoneName(i);
        if (boneName && std::strcmp(boneName, name) == 0)
            return i;
    }
    return -1;
}

int kvSkeleton::getParent(int index) const {
    const kvSkeletonBoneInfo* info = bone(index);
    return info ? info->_parentIdx : -1;
}

int kvSkeleton::getChild(int index, int& iterator) const {
    for (int i = iterator < 0 ? 0 : iterator; i < getBoneCount(); ++i) {
        if (i != index && getParent(i) == index) {
            iterator = i + 1;
            return i;
        }
    }
    iterator = getBoneCount();
    return -1;
}

int kvSkeleton::getChildCount(int index) const {
    int count = 0;
    for (int it = 0; getChild(index, it) >= 0;)
        ++count;
    return count;
}

int kvSkeleton::getSpecifiedChild(int index, int n) const {
    int it = 0;
    for (int child = getChild(index, it); child >= 0; child = getChild(index, it))
        if (n-- == 0)
            return child;
    return -1;
}

KV_IMPLEMENT_CLASS(kvModelViewMatrixBoneSelect, kvGroup)
KV_FIELDS(kvModelViewMatrixBoneSelect)
KV_FIELD(_matrixIndex, kvIntMetaField)->setDefault(-1);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvSkinList, kvObjectList, kvSkin)
KV_IMPLEMENT_OBJECT_LIST(kvSkeletonList, kvObjectList, kvSkeleton)
KV_IMPLEMENT_OBJECT_LIST(kvSkeletonBoneInfoList, kvObjectList, kvSkeletonBoneInfo)
KV_IMPLEMENT_OBJECT_LIST(kvModelViewMatrixBoneSelectList, kvObjectList, kvModelViewMatrixBoneSelect)

} // namespace Zuz::Sg
