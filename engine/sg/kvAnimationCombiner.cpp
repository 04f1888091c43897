#include "engine/sg/kvAnimationCombiner.h"

#include "engine/core/io/kvRegistry.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvAnimFields.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Math;
using namespace AnimFields;

KV_IMPLEMENT_CLASS(kvAppearance, kvNamedObject)
KV_FIELDS(kvAppearance)
KV_OBJECT_FIELD(_skin, kvSkin);
constructed(KV_OBJECT_FIELD(_attachedSkins, kvSkinList));
constructed(KV_OBJECT_FIELD(_attachedGraphs, kvModelViewMatrixBoneSelectList));
constructed(KV_OBJECT_FIELD(_segmentOverrideNameList, kvStringObjList));
constructed(KV_OBJECT_FIELD(_segmentOverrideGraphList, kvNodeList));
KV_FIELDS_END

KV_IMPLEMENT_ABSTRACT_CLASS(kvAnimationSystem, kvNamedObject)
KV_FIELDS(kvAnimationSystem)
KV_OBJECT_FIELD(_animHierarchy, kvAnimationHierarchy);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvAnimationState, kvObject)
KV_FIELDS(kvAnimationState)
resetByReference(KV_OBJECT_FIELD(_animation, kvAnimation));
enumOf(KV_FIELD(_combineMode, kvEnumMetaField), &kvAnimationState::getCombineModeMetaEnum, kOverride);
enumOf(KV_FIELD(_transitionMode, kvEnumMetaField), &kvAnimationState::getTransitionModeMetaEnum, kEaseIn);
enumOf(KV_FIELD(_status, kvEnumMetaField), &kvAnimationState::getStatusMetaEnum, kPlaying);
resetByReference(KV_OBJECT_FIELD(_baseState, kvAnimationState));
withDefault(KV_FIELD(_new, kvBoolMetaField), true);
KV_FIELD(_currentBlendRatio, kvFloatMetaField);
KV_FIELD(_localTime, kvLongMetaField);
KV_FIELD(_baseTransitionTime, kvLongMetaField);
KV_FIELD(_timeScale, kvFloatMetaField)->setDefault(1.0f);
KV_FIELD(_timeBias, kvLongMetaField);
KV_FIELD(_blendStartTime, kvLongMetaField);
KV_FIELD(_blendStartRatio, kvFloatMetaField);
KV_FIELD(_blendRatioRange, kvFloatMetaField);
KV_FIELD(_blendDuration, kvLongMetaField);
KV_FIELD(_animationStartTime, kvLongMetaField);
notSaved(KV_FIELD(_cachedCycleTime, kvLongMetaField));
notSaved(KV_FIELD(_cachedCycleNumber, kvUnsignedLongMetaField));
resetByReference(KV_OBJECT_FIELD(_cycleMatchTargetState, kvAnimationState));
KV_FIELD(_isCycleMatchTarget, kvBoolMetaField);
KV_FIELD(_cycleMatchDisable, kvBoolMetaField);
KV_FIELD(_manualCycleMatch, kvBoolMetaField);
KV_FIELD(_cycleMatchBaseDuration, kvLongMetaField);
KV_FIELD(_cycleMatchDurationRange, kvLongMetaField);
KV_FIELD(_cycleMatchTargetDuration, kvLongMetaField);
notSaved(KV_FIELD(_timeRequested, kvLongMetaField));
KV_FIELDS_END

kvMetaEnum* kvAnimationState::getCombineModeMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"kOverride", "kBlend", "kTween"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&meta, "CombineMode", names, values, 3);
}

kvMetaEnum* kvAnimationState::getTransitionModeMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"kEaseIn", "kEaseInReplace", "kEaseOut",
                                        "kManual", "kNone",          "kEaseInReplaceAll"};
    static const int values[] = {0, 1, 2, 3, 4, 5};
    return kvLazyMetaEnum(&meta, "TransitionMode", names, values, 6);
}

kvMetaEnum* kvAnimationState::getStatusMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"kPlaying", "kPaused", "kAwaitingTransitionPoint", "kFinished"};
    static const int values[] = {0, 1, 2, 3};
    return kvLazyMetaEnum(&meta, "Status", names, values, 4);
}

KV_IMPLEMENT_CLASS(kvAnimationCombinerBoneInfo, kvObject)
KV_FIELDS(kvAnimationCombinerBoneInfo)
resetByReference(KV_OBJECT_FIELD(_animationState, kvAnimationState));
resetByReference(KV_OBJECT_FIELD(_transformSource, kvTransformSource));
KV_FIELD(_constantQuaternion, kvVec4fMetaField);
KV_FIELD(_constantTranslation, kvVec3fMetaField);
KV_FIELD(_priority, kvIntMetaField);
KV_FIELD(_useAnimationTranslation, kvBoolMetaField);
notSaved(KV_FIELD(_lastKeyframe, kvIntMetaField))->setDefault(1);
KV_FIELD(_reflect, kvIntMetaField)->setDefault(-1);
KV_FIELDS_END

kvAnimationCombinerBoneInfoPool* kvAnimationCombiner::boneInfoPool = nullptr;
kvAnimationStatePool* kvAnimationCombiner::statePool = nullptr;
kvAnimation* kvAnimationCombiner::pausedDummyAnim = nullptr;
bool kvAnimationCombiner::cleanStatesState = false;

KV_IMPLEMENT_CLASS_EX(kvAnimationCombiner, kvAnimationSystem, false, &kvAnimationCombiner::userRegister,
                      nullptr)
KV_FIELDS(kvAnimationCombiner)
constructed(KV_OBJECT_FIELD(_boneInfoListList, kvAnimationCombinerBoneInfoListList));
constructed(KV_OBJECT_FIELD(_boneInfoListBase, kvIntList));
constructed(KV_OBJECT_FIELD(_animationStateList, kvAnimationStateList));
KV_ANIM_BLOCK_FIELD(_resultQuaternionArray, kvVec4fMetaField);
KV_ANIM_BLOCK_FIELD(_animationCacheMatrixArray, kvMatrix44fMetaField);
KV_FIELD(_cacheTime, kvLongMetaField);
KV_FIELD(_cacheValid, kvBoolMetaField);
notSaved(KV_FIELD(_hierarchyUpdated, kvBoolMetaField));
KV_ANIM_BLOCK_FIELD(_boneMatrixArray, kvMatrix44fMetaField);
KV_ANIM_BLOCK_FIELD(_blendMatrixArray, kvMatrix44fMetaField);
KV_FIELD(_animationStateTime, kvLongMetaField)->setDefault(int64_t(-1));
KV_FIELD(_lastCleanStatesTime, kvLongMetaField);
KV_FIELD(_cleanStatesTimeThreshold, kvLongMetaField)->setDefault(int64_t(100000000));
KV_FIELD(_cleanStatesTransitionMargin, kvLongMetaField)->setDefault(int64_t(16700000));
kvMetaObject::registerClassDestructor(&kvAnimationCombiner::userUnregister);
KV_FIELDS_END

void kvAnimationCombiner::userRegister() {
    kvMemoryPool* pool = kvCoreHeap::poolByHandle(kKVMemoryPoolStatic);
    if (!boneInfoPool) {
        boneInfoPool = kvAnimationCombinerBoneInfoPool::_instantiate(pool);
        if (boneInfoPool)
            boneInfoPool->_resetMode = false;
    }
    if (!statePool)
        statePool = kvAnimationStatePool::_instantiate(pool);
    if (!pausedDummyAnim)
        pausedDummyAnim = kvAnimation::_instantiate(pool);
    bool clean = false;
    if (kvRegistry* registry = kvRegistry::getMainRegistry())
        registry->getValue(kvRegistry::kSg, "cleanCombinerStates", clean, false, false);
    cleanStatesState = clean;
}

void kvAnimationCombiner::userUnregister() {
    if (boneInfoPool)
        boneInfoPool->release();
    boneInfoPool = nullptr;
    if (statePool)
        statePool->release();
    statePool = nullptr;
    if (pausedDummyAnim)
        pausedDummyAnim->release();
    pausedDummyAnim = nullptr;
}

void kvAnimationCombiner::userRelease() {
    if (_animationStateList)
        _animationStateList->setCount(0);
}

void kvAnimationCombiner::postFileRead() {
    _hierarchyUpdated = false;
    _cacheValid = false;
}

int kvAnimationCombiner::boneCount() const {
    auto* skeleton = dynamic_cast<kvSkeleton*>(_animHierarchy);
    return skeleton ? skeleton->getBoneCount() : 0;
}

int kvAnimationCombiner::jointCount() const {
    auto* skeleton = dynamic_cast<kvSkeleton*>(_animHierarchy);
    return skeleton ? skeleton->getJointCount() : 0;
}

bool kvAnimationCombiner::configured() {
    return _animHierarchy != nullptr;
}

// Posing is the animation system's run-time work; here it only marks the cache.
void kvAnimationCombiner::update(kvTraversal*, kvActor*) {
    _cacheValid = false;
}

kvMatrix44f* kvAnimationCombiner::getBoneMatrix(unsigned int bone) {
    const size_t have = _boneMatrixArray ? kvCoreHeap::sizeOf(_boneMatrixArray) / sizeof(kvMatrix44f) : 0;
    return bone < have ? _boneMatrixArray + bone : nullptr;
}

kvMatrix44f* kvAnimationCombiner::getBlendMatrix(unsigned int joint) {
    const size_t have = _blendMatrixArray ? kvCoreHeap::sizeOf(_blendMatrixArray) / sizeof(kvMatrix44f) : 0;
    return joint < have ? _blendMatrixArray + joint : nullptr;
}

KV_IMPLEMENT_OBJECT_LIST(kvAppearanceList, kvObjectList, kvAppearance)
KV_IMPLEMENT_OBJECT_LIST(kvAnimationCombinerList, kvObjectList, kvAnimationCombiner)
KV_IMPLEMENT_OBJECT_LIST(kvAnimationCombinerBoneInfoList, kvObjectList, kvAnimationCombinerBoneInfo)
KV_IMPLEMENT_OBJECT_LIST(kvAnimationCombinerBoneInfoListList, kvObjectList, kvAnimationCombinerBoneInfoList)
KV_IMPLEMENT_OBJECT_LIST(kvAnimationStateList, kvObjectList, kvAnimationState)
KV_IMPLEMENT_OBJECT_LIST(kvAnimationCombinerBoneInfoPool, kvObjectPool, kvAnimationCombinerBoneInfo)
KV_IMPLEMENT_OBJECT_LIST(kvAnimationStatePool, kvObjectPool, kvAnimationState)

} // namespace Zuz::Sg
