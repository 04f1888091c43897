#pragma once

// The animation that bends a two-bone chain of an actor's skeleton toward a
// goal, and the transform source through which it feeds one bone.

#include <cstdint>

#include "engine/core/object/kvObjectList.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvQuaternionf.h"
#include "engine/math/kvVec3f.h"
#include "engine/sg/kvActor.h"
#include "engine/sg/kvAnimation.h"
#include "engine/sg/kvTransform.h"
#include "engine/sg/kvTransformRecorder.h"

namespace Zuz::Sg {

class kvInverseKinematicsAnimation : public kvAnimation {
    KV_DECLARE_CLASS(kvInverseKinematicsAnimation)

public:
    void postFileRead() override;
    virtual int getChainLength() const;
    virtual bool configure(kvActor* actor, int goalBone);
    virtual bool configure(kvActor* actor, const char* goalBone);
    virtual void update();
    virtual void twoBoneInverseKinematicSolver(const Math::kvVec3f& root, const Math::kvVec3f& middle,
                                               const Math::kvVec3f& end, const Math::kvVec3f& goal,
                                               const Math::kvVec3f& pole, float twist,
                                               Math::kvQuaternionf& rootTurn,
                                               Math::kvQuaternionf& middleTurn);

    Math::kvMatrix44f* _initialMatrixArray = nullptr;
    Math::kvMatrix44f* _solutionMatrixArray = nullptr;
    Math::kvMatrix44f* _resultMatrixArray = nullptr;
    int32_t* _skeletonBoneIndexArray = nullptr;
    int32_t* _skeletonParentBoneIndexArray = nullptr;
    kvActor* _actor = nullptr; // named, not counted
    kvTransformRecorder* _recorder = nullptr;
    int32_t _goalBoneIndex = -1;
    Math::kvMatrix44f _goalMatrix = Math::kvMatrix44f::identityMatrix;
    Math::kvVec3f _solverPoleVector{0, 0, 1};
    float _solverTwistValue = 0;
    KV_FIELD_HANDLES(_initialMatrixArray, _solutionMatrixArray, _resultMatrixArray, _skeletonBoneIndexArray,
                     _skeletonParentBoneIndexArray, _actor, _recorder, _goalBoneIndex, _goalMatrix,
                     _solverPoleVector, _solverTwistValue)
};

// Feeds one bone from an inverse-kinematics animation.
class kvInverseKinematicsSource : public kvAnimationSequence {
    KV_DECLARE_CLASS(kvInverseKinematicsSource)

public:
    using kvTransformSource::getMatrix;
    using kvTransformSource::getQuaternion;
    using kvTransformSource::getQuaternionAndTranslation;
    void getMatrix(Math::kvMatrix44f& out, long long time) override;
    void getQuaternion(Math::kvQuaternionf& out, long long time) override;
    void getQuaternionAndTranslation(Math::kvQuaternionf& q, Math::kvVec3f& t, long long time) override;

    unsigned char getComponentChannels() const override { return TRANSLATION | QUATERNION_ROTATION; }
    int getTranslationCount() const override { return 0; }
    Math::kvVec3f getTranslation(int) const override { return {0, 0, 0}; }
    void removeTranslationChannel() override {}
    int getScaleCount() const override { return 0; }
    Math::kvVec3f getScale(int) const override { return {1, 1, 1}; }
    void removeScaleChannel() override {}
    long long getKeyframeTimeOffset() override { return 0; }
    long long getTimeAsLong(int) const override { return 0; }
    unsigned long long getDuration() override { return 0; }

    virtual void getInterpolatedQuaternion(Math::kvQuaternionf& out, long long time);
    virtual void getInterpolatedQuaternionAndTranslation(Math::kvQuaternionf& q, Math::kvVec3f& t,
                                                         long long time);

    kvInverseKinematicsAnimation* _inverseKinematicsAnimation = nullptr; // named, not counted
    uint32_t _boneIndex = 0;
    bool _evaluated = false;
    KV_FIELD_HANDLES(_inverseKinematicsAnimation, _boneIndex, _evaluated)

private:
    const Math::kvMatrix44f* resultMatrix() const;
};

} // namespace Zuz::Sg
