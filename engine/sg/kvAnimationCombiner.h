#pragma once

// Playing animation on a character: the appearance an actor draws, the
// abstract animation system and its concrete combiner, the combiner's per-bone
// records, and the state that plays one animation.

#include <cstdint>

#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvNamedObject.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvObjectPool.h"
#include "engine/core/object/kvStringObj.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec3f.h"
#include "engine/math/kvVec4f.h"
#include "engine/sg/kvAnimation.h"
#include "engine/sg/kvNode.h"
#include "engine/sg/kvSkin.h"

namespace Zuz::Sg {

class kvActor;
class kvAnimationCombinerBoneInfoListList;
class kvAnimationStateList;
class kvAnimationCombinerBoneInfoPool;
class kvAnimationStatePool;
class kvTraversal;

class kvAppearance : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvAppearance)

public:
    kvSkin* _skin = nullptr;
    kvSkinList* _attachedSkins = nullptr;
    kvModelViewMatrixBoneSelectList* _attachedGraphs = nullptr;
    Core::kvStringObjList* _segmentOverrideNameList = nullptr;
    kvNodeList* _segmentOverrideGraphList = nullptr;
    KV_FIELD_HANDLES(_skin, _attachedSkins, _attachedGraphs, _segmentOverrideNameList,
                     _segmentOverrideGraphList)
};

class kvAnimationSystem : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvAnimationSystem)

public:
    kvAnimationHierarchy* _animHierarchy = nullptr;
    KV_FIELD_HANDLES(_animHierarchy)
};

class kvAnimationState : public Core::kvObject {
    KV_DECLARE_CLASS(kvAnimationState)

public:
    enum CombineMode : int32_t { kOverride = 0, kBlend = 1, kTween = 2 };
    enum TransitionMode : int32_t {
        kEaseIn = 0,
        kEaseInReplace = 1,
        kEaseOut = 2,
        kManual = 3,
        kNone = 4,
        kEaseInReplaceAll = 5,
    };
    enum Status : int32_t { kPlaying = 0, kPaused = 1, kAwaitingTransitionPoint = 2, kFinished = 3 };
    static Core::kvMetaEnum* getCombineModeMetaEnum();
    static Core::kvMetaEnum* getTransitionModeMetaEnum();
    static Core::kvMetaEnum* getStatusMetaEnum();

    virtual void activate() {}
    virtual void deactivate() {}
    virtual void preVisit() {}
    virtual void postVisit() {}

    kvAnimation* _animation = nullptr;
    int32_t _combineMode = kOverride;
    int32_t _transitionMode = kEaseIn;
    int32_t _status = kPlaying;
    kvAnimationState* _baseState = nullptr;
    bool _new = true;
    float _currentBlendRatio = 0;
    int64_t _localTime = 0;
    int64_t _baseTransitionTime = 0;
    float _timeScale = 1;
    int64_t _timeBias = 0;
    int64_t _blendStartTime = 0;
    float _blendStartRatio = 0;
    float _blendRatioRange = 0;
    int64_t _blendDuration = 0;
    int64_t _animationStartTime = 0;
    int64_t _cachedCycleTime = 0;
    uint64_t _cachedCycleNumber = 0;
    kvAnimationState* _cycleMatchTargetState = nullptr;
    bool _isCycleMatchTarget = false;
    bool _cycleMatchDisable = false;
    bool _manualCycleMatch = false;
    int64_t _cycleMatchBaseDuration = 0;
    int64_t _cycleMatchDurationRange = 0;
    int64_t _cycleMatchTargetDuration = 0;
    int64_t _timeRequested = 0;
    KV_FIELD_HANDLES(_animation, _combineMode, _transitionMode, _status, _baseState, _new, _currentBlendRatio,
                     _localTime, _baseTransitionTime, _timeScale, _timeBias, _blendStartTime,
                     _blendStartRatio, _blendRatioRange, _blendDuration, _animationStartTime,
                     _cachedCycleTime, _cachedCycleNumber, _cycleMatchTargetState, _isCycleMatchTarget,
                     _cycleMatchDisable, _manualCycleMatch, _cycleMatchBaseDuration, _cycleMatchDurationRange,
                     _cycleMatchTargetDuration, _timeRequested)
};

class kvAnimationCombinerBoneInfo : public Core::kvObject {
    KV_DECLARE_CLASS(kvAnimationCombinerBoneInfo)

public:
    kvAnimationState* _animationState = nullptr;
    kvTransformSource* _transformSource = nullptr;
    Math::kvVec4f _constantQuaternion;
    Math::kvVec3f _constantTranslation;
    int32_t _priority = 0;
    bool _useAnimationTranslation = false;
    int32_t _lastKeyframe = 1;
    int32_t _reflect = -1;
    KV_FIELD_HANDLES(_animationState, _transformSource, _constantQuaternion, _constantTranslation, _priority,
                     _useAnimationTranslation, _lastKeyframe, _reflect)
};

// Combines the animation states it plays into one pose of its hierarchy.
class kvAnimationCombiner : public kvAnimationSystem {
    KV_DECLARE_CLASS(kvAnimationCombiner)

public:
    static void userRegister();
    static void userUnregister();

    void userRelease() override;
    void postFileRead() override;
    virtual bool configured();
    virtual void update(kvTraversal* traversal, kvActor* actor);
    virtual bool getHierarchyUpdated() const { return _hierarchyUpdated; }
    virtual void setHierarchyUpdated(bool on) { _hierarchyUpdated = on; }
    virtual Math::kvMatrix44f* getBoneMatrixArray() { return _boneMatrixArray; }
    virtual Math::kvMatrix44f* getBoneMatrix(unsigned int bone);
    virtual Math::kvMatrix44f* getBlendMatrixArray() { return _blendMatrixArray; }
    virtual Math::kvMatrix44f* getBlendMatrix(unsigned int joint);

    kvAnimationCombinerBoneInfoListList* _boneInfoListList = nullptr;
    Core::kvIntList* _boneInfoListBase = nullptr;
    kvAnimationStateList* _animationStateList = nullptr;
    Math::kvVec4f* _resultQuaternionArray = nullptr;
    Math::kvMatrix44f* _animationCacheMatrixArray = nullptr;
    int64_t _cacheTime = 0;
    bool _cacheValid = false;
    bool _hierarchyUpdated = false;
    Math::kvMatrix44f* _boneMatrixArray = nullptr;
    Math::kvMatrix44f* _blendMatrixArray = nullptr;
    int64_t _animationStateTime = -1;
    int64_t _lastCleanStatesTime = 0;
    int64_t _cleanStatesTimeThreshold = 100000000;
    int64_t _cleanStatesTransitionMargin = 16700000;
    KV_FIELD_HANDLES(_boneInfoListList, _boneInfoListBase, _animationStateList, _resultQuaternionArray,
                     _animationCacheMatrixArray, _cacheTime, _cacheValid, _hierarchyUpdated, _boneMatrixArray,
                     _blendMatrixArray, _animationStateTime, _lastCleanStatesTime, _cleanStatesTimeThreshold,
                     _cleanStatesTransitionMargin)

    // Class-wide objects, made by the registration hook.
    static kvAnimationCombinerBoneInfoPool* boneInfoPool;
    static kvAnimationStatePool* statePool;
    static kvAnimation* pausedDummyAnim;
    static bool cleanStatesState;

private:
    int boneCount() const;
    int jointCount() const;
};

KV_OBJECT_LIST_CLASS(kvAppearanceList, kvAppearance)
KV_OBJECT_LIST_CLASS(kvAnimationCombinerList, kvAnimationCombiner)
KV_OBJECT_LIST_CLASS(kvAnimationCombinerBoneInfoList, kvAnimationCombinerBoneInfo)
KV_OBJECT_LIST_CLASS(kvAnimationCombinerBoneInfoListList, kvAnimationCombinerBoneInfoList)
KV_OBJECT_LIST_CLASS(kvAnimationStateList, kvAnimationState)

// Free lists of ready-made records.
class kvAnimationCombinerBoneInfoPool : public Core::kvObjectPool {
    KV_DECLARE_CLASS(kvAnimationCombinerBoneInfoPool)
};
class kvAnimationStatePool : public Core::kvObjectPool {
    KV_DECLARE_CLASS(kvAnimationStatePool)
};

} // namespace Zuz::Sg
