#include "engine/sg/kvInverseKinematicsAnimation.h"

#include "engine/core/object/kvCoreHeap.h"
#include "engine/sg/kvAnimFields.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Math;
using namespace AnimFields;

KV_IMPLEMENT_CLASS(kvInverseKinematicsAnimation, kvAnimation)
KV_FIELDS(kvInverseKinematicsAnimation)
KV_ANIM_BLOCK_FIELD(_initialMatrixArray, kvMatrix44fMetaField);
notSaved(KV_ANIM_BLOCK_FIELD(_solutionMatrixArray, kvMatrix44fMetaField));
notSaved(KV_ANIM_BLOCK_FIELD(_resultMatrixArray, kvMatrix44fMetaField));
KV_ANIM_BLOCK_FIELD(_skeletonBoneIndexArray, kvIntMetaField);
KV_ANIM_BLOCK_FIELD(_skeletonParentBoneIndexArray, kvIntMetaField);
notCounted(KV_OBJECT_FIELD(_actor, kvActor));
KV_OBJECT_FIELD(_recorder, kvTransformRecorder);
KV_FIELD(_goalBoneIndex, kvIntMetaField)->setDefault(-1);
identity(KV_FIELD(_goalMatrix, kvMatrix44fMetaField));
withDefault(KV_FIELD(_solverPoleVector, kvVec3fMetaField), kvVec3f(0, 0, 1));
KV_FIELD(_solverTwistValue, kvFloatMetaField);
KV_FIELDS_END

void kvInverseKinematicsAnimation::postFileRead() {}

int kvInverseKinematicsAnimation::getChainLength() const {
    return _skeletonBoneIndexArray ? int(kvCoreHeap::sizeOf(_skeletonBoneIndexArray) / sizeof(int32_t)) : 0;
}

bool kvInverseKinematicsAnimation::configure(kvActor* actor, int goalBone) {
    if (!actor || goalBone < 0)
        return false;
    _actor = actor;
    _goalBoneIndex = goalBone;
    return true;
}

bool kvInverseKinematicsAnimation::configure(kvActor* actor, const char* goalBone) {
    auto* combiner = actor ? dynamic_cast<kvAnimationSystem*>(actor->_animationSystem) : nullptr;
    auto* skeleton = combiner ? dynamic_cast<kvSkeleton*>(combiner->_animHierarchy) : nullptr;
    return skeleton && configure(actor, skeleton->findBoneIndex(goalBone));
}

void kvInverseKinematicsAnimation::update() {}

void kvInverseKinematicsAnimation::twoBoneInverseKinematicSolver(const kvVec3f&, const kvVec3f&,
                                                                 const kvVec3f&, const kvVec3f&,
                                                                 const kvVec3f&, float,
                                                                 kvQuaternionf& rootTurn,
                                                                 kvQuaternionf& middleTurn) {
    rootTurn = kvQuaternionf();
    middleTurn = kvQuaternionf();
}

KV_IMPLEMENT_CLASS(kvInverseKinematicsSource, kvAnimationSequence)
KV_FIELDS(kvInverseKinematicsSource)
notCounted(KV_OBJECT_FIELD(_inverseKinematicsAnimation, kvInverseKinematicsAnimation));
KV_FIELD(_boneIndex, kvUnsignedIntMetaField);
notSaved(KV_FIELD(_evaluated, kvBoolMetaField));
KV_FIELDS_END

// The bone's matrix in the animation's result block, when it has one.
const kvMatrix44f* kvInverseKinematicsSource::resultMatrix() const {
    const kvInverseKinematicsAnimation* animation = _inverseKinematicsAnimation;
    if (!animation || !animation->_resultMatrixArray)
        return nullptr;
    const size_t count = kvCoreHeap::sizeOf(animation->_resultMatrixArray) / sizeof(kvMatrix44f);
    return _boneIndex < count ? animation->_resultMatrixArray + _boneIndex : nullptr;
}

void kvInverseKinematicsSource::getMatrix(kvMatrix44f& out, long long) {
    const kvMatrix44f* m = resultMatrix();
    out = m ? *m : kvMatrix44f::identityMatrix;
    _evaluated = true;
}

void kvInverseKinematicsSource::getQuaternion(kvQuaternionf& out, long long time) {
    kvMatrix44f m;
    getMatrix(m, time);
    out.setMatrix(m);
}

void kvInverseKinematicsSource::getQuaternionAndTranslation(kvQuaternionf& q, kvVec3f& t, long long time) {
    kvMatrix44f m;
    getMatrix(m, time);
    q.setMatrix(m);
    m.getTranslation(t);
}

void kvInverseKinematicsSource::getInterpolatedQuaternion(kvQuaternionf& out, long long time) {
    getQuaternion(out, time);
}

void kvInverseKinematicsSource::getInterpolatedQuaternionAndTranslation(kvQuaternionf& q, kvVec3f& t,
                                                                        long long time) {
    getQuaternionAndTranslation(q, t, time);
}

} // namespace Zuz::Sg
