#pragma once

// Key-frame animation as data: named animations with their tracks, bone
// bindings and transitions, the abstract key-frame sequence and bone hierarchy
// bases, and the scene-file infos that gather them.

#include <cstdint>

#include "engine/core/io/kvDirectory.h"
#include "engine/core/object/kvBitMask.h"
#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvNamedObject.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvStringRef.h"
#include "engine/math/kvVec3f.h"
#include "engine/math/kvVec4f.h"
#include "engine/sg/kvTransformSource.h"

namespace Zuz::Sg {

class kvAnimationList;
class kvAnimationBindingList;
class kvAnimationTrackList;
class kvAnimationTransitionDefinitionList;
class kvAnimationTransitionPointList;
class kvAnimationTokenList;
class kvAnimationCombinerList;
class kvAppearanceList;
class kvSkeletonList;
class kvSkinList;

// The bone hierarchy an animation binds to; its concrete form is kvSkeleton.
class kvAnimationHierarchy : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvAnimationHierarchy)

public:
    Math::kvVec3f* _boneTranslationArray = nullptr; // one per bone
    KV_FIELD_HANDLES(_boneTranslationArray)
};

class kvAnimation : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvAnimation)

public:
    int32_t _priority = 0;
    kvAnimationBindingList* _bindingList = nullptr;
    kvAnimationTrackList* _trackList = nullptr;
    kvAnimationTransitionDefinitionList* _transitionList = nullptr;
    int64_t _keyFrameTimeOffset = 0;
    int64_t _startTime = 0;
    int64_t _duration = 0;
    Core::kvBitMask* _useAnimationTransBoolArray = nullptr;
    KV_FIELD_HANDLES(_priority, _bindingList, _trackList, _transitionList, _keyFrameTimeOffset, _startTime,
                     _duration, _useAnimationTransBoolArray)
};

// Binds an animation to one bone hierarchy: the track of each bone.
class kvAnimationBinding : public Core::kvObject {
    KV_DECLARE_CLASS(kvAnimationBinding)

public:
    enum ReflectionType : int32_t { PlaneYZ = 0, PlaneXZ = 1, PlaneXY = 2 };
    static Core::kvMetaEnum* getReflectionTypeMetaEnum();

    kvAnimationHierarchy* _hierarchy = nullptr;
    int32_t* _boneTrackIdxArray = nullptr;
    int32_t _bindCount = 0;
    Core::kvIntList* _chainSwapList = nullptr;
    Core::kvBitMask* _reflectTrack = nullptr;
    KV_FIELD_HANDLES(_hierarchy, _boneTrackIdxArray, _bindCount, _chainSwapList, _reflectTrack)
};

// One bone's track: a transform source, or constants when it has none.
class kvAnimationTrack : public Core::kvNamedObject {
    KV_DECLARE_CLASS(kvAnimationTrack)

public:
    kvTransformSource* _source = nullptr;
    Math::kvVec4f _constantQuaternion;
    Math::kvVec3f _constantTranslation;
    KV_FIELD_HANDLES(_source, _constantQuaternion, _constantTranslation)
};

class kvAnimationTransitionParams : public Core::kvObject {
    KV_DECLARE_CLASS(kvAnimationTransitionParams)

public:
    float _startRatio = 0;
    float _endRatio = 0;
    int64_t _duration = 0;
    int64_t _targetStartTime = 0;
    KV_FIELD_HANDLES(_startRatio, _endRatio, _duration, _targetStartTime)
};

class kvAnimationTransitionPoint : public Core::kvObject {
    KV_DECLARE_CLASS(kvAnimationTransitionPoint)

public:
    int64_t _transitionTime = 0;
    kvAnimationTransitionParams* _transitionParams = nullptr;
    KV_FIELD_HANDLES(_transitionTime, _transitionParams)
};

class kvAnimationTransitionDefinition : public Core::kvObject {
    KV_DECLARE_CLASS(kvAnimationTransitionDefinition)

public:
    kvAnimation* _baseAnimation = nullptr; // named, not counted
    kvAnimationTransitionPointList* _transitionPointList = nullptr;
    kvAnimationTransitionParams* _params = nullptr;
    KV_FIELD_HANDLES(_baseAnimation, _transitionPointList, _params)
};

// The base of the concrete key-frame sources that are not transform sequences.
class kvAnimationSequence : public kvTransformSource {
    KV_DECLARE_CLASS(kvAnimationSequence)

public:
    enum PLAY_MODE : int32_t { REPEAT = 0, CLAMP = 1, BOUNCE = 2, LOOP = 3 };
    enum DRIVEN_CHANNEL : int32_t { TRANSLATION = 1, QUATERNION_ROTATION = 2, EULER_ROTATION = 4, SCALE = 8 };
    static Core::kvMetaEnum* getPLAY_MODEMetaEnum();
    static Core::kvMetaEnum* getDRIVEN_CHANNELMetaEnum();

    virtual unsigned char getComponentChannels() const = 0;
    virtual int getTranslationCount() const = 0;
    virtual Math::kvVec3f getTranslation(int key) const = 0;
    virtual void removeTranslationChannel() = 0;
    virtual int getScaleCount() const = 0;
    virtual Math::kvVec3f getScale(int key) const = 0;
    virtual void removeScaleChannel() = 0;
    virtual long long getKeyframeTimeOffset() = 0;
    virtual long long getTimeAsLong(int key) const = 0;
    virtual unsigned long long getDuration() = 0;
};

// Names an animated transform and its source.
class kvAnimationToken : public Core::kvObject {
    KV_DECLARE_CLASS(kvAnimationToken)

public:
    Core::kvStringRef _transformName;
    kvTransformSource* _source = nullptr;
    KV_FIELD_HANDLES(_transformName, _source)
};

// Scene-file info of named transform sources.
class kvAnimationInfo : public Core::kvInfo {
    KV_DECLARE_CLASS(kvAnimationInfo)

public:
    bool attemptResolve(Core::kvDirectory* target, void* p) override;
    void* resolve(const char* key, Core::kvDirectory* directory) override;

    kvAnimationTokenList* _data = nullptr;
    KV_FIELD_HANDLES(_data)
};

// Scene-file info that gathers skeletons, animations, skins, appearances and
// combiners.
class kvAnimationDatabase : public Core::kvInfo {
    KV_DECLARE_CLASS(kvAnimationDatabase)

public:
    bool attemptResolve(Core::kvDirectory* target, void* p) override;
    void* resolve(const char* key, Core::kvDirectory* directory) override;

    kvSkeletonList* _skeletonList = nullptr;
    kvAnimationList* _animationList = nullptr;
    kvSkinList* _skinList = nullptr;
    kvAppearanceList* _appearanceList = nullptr;
    kvAnimationCombinerList* _combinerList = nullptr;
    KV_FIELD_HANDLES(_skeletonList, _animationList, _skinList, _appearanceList, _combinerList)
};

KV_OBJECT_LIST_CLASS(kvAnimationList, kvAnimation)
KV_OBJECT_LIST_CLASS(kvAnimationBindingList, kvAnimationBinding)
KV_OBJECT_LIST_CLASS(kvAnimationTrackList, kvAnimationTrack)
KV_OBJECT_LIST_CLASS(kvAnimationTransitionPointList, kvAnimationTransitionPoint)
KV_OBJECT_LIST_CLASS(kvAnimationTransitionDefinitionList, kvAnimationTransitionDefinition)
KV_OBJECT_LIST_CLASS(kvAnimationTokenList, kvAnimationToken)
KV_OBJECT_LIST_CLASS(kvAnimationDatabaseList, kvAnimationDatabase)

} // namespace Zuz::Sg
