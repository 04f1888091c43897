#include "engine/sg/kvAnimation.h"

#include <cstring>

#include "engine/core/io/kvDirEntry.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvAnimFields.h"
#include "engine/sg/kvAnimationCombiner.h"
#include "engine/sg/kvSkin.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Math;
using namespace AnimFields;

KV_IMPLEMENT_ABSTRACT_CLASS(kvAnimationHierarchy, kvNamedObject)
KV_FIELDS(kvAnimationHierarchy)
KV_ANIM_BLOCK_FIELD(_boneTranslationArray, kvVec3fMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvAnimation, kvNamedObject)
KV_FIELDS(kvAnimation)
KV_FIELD(_priority, kvIntMetaField);
constructed(KV_OBJECT_FIELD(_bindingList, kvAnimationBindingList));
constructed(KV_OBJECT_FIELD(_trackList, kvAnimationTrackList));
constructed(KV_OBJECT_FIELD(_transitionList, kvAnimationTransitionDefinitionList));
KV_FIELD(_keyFrameTimeOffset, kvLongMetaField);
KV_FIELD(_startTime, kvLongMetaField);
KV_FIELD(_duration, kvLongMetaField);
KV_OBJECT_FIELD(_useAnimationTransBoolArray, kvBitMask);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvAnimationBinding, kvObject)
KV_FIELDS(kvAnimationBinding)
KV_OBJECT_FIELD(_hierarchy, kvAnimationHierarchy);
KV_ANIM_BLOCK_FIELD(_boneTrackIdxArray, kvIntMetaField);
KV_FIELD(_bindCount, kvIntMetaField);
KV_OBJECT_FIELD(_chainSwapList, kvIntList);
KV_OBJECT_FIELD(_reflectTrack, kvBitMask);
KV_FIELDS_END

kvMetaEnum* kvAnimationBinding::getReflectionTypeMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"PlaneYZ", "PlaneXZ", "PlaneXY"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&meta, "ReflectionType", names, values, 3);
}

KV_IMPLEMENT_CLASS(kvAnimationTrack, kvNamedObject)
KV_FIELDS(kvAnimationTrack)
KV_OBJECT_FIELD(_source, kvTransformSource);
KV_FIELD(_constantQuaternion, kvVec4fMetaField);
KV_FIELD(_constantTranslation, kvVec3fMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvAnimationTransitionParams, kvObject)
KV_FIELDS(kvAnimationTransitionParams)
KV_FIELD(_startRatio, kvFloatMetaField);
KV_FIELD(_endRatio, kvFloatMetaField);
KV_FIELD(_duration, kvLongMetaField);
KV_FIELD(_targetStartTime, kvLongMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvAnimationTransitionPoint, kvObject)
KV_FIELDS(kvAnimationTransitionPoint)
KV_FIELD(_transitionTime, kvLongMetaField);
KV_OBJECT_FIELD(_transitionParams, kvAnimationTransitionParams);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvAnimationTransitionDefinition, kvObject)
KV_FIELDS(kvAnimationTransitionDefinition)
notCounted(KV_OBJECT_FIELD(_baseAnimation, kvAnimation));
constructed(KV_OBJECT_FIELD(_transitionPointList, kvAnimationTransitionPointList));
KV_OBJECT_FIELD(_params, kvAnimationTransitionParams);
KV_FIELDS_END

KV_IMPLEMENT_ABSTRACT_CLASS(kvAnimationSequence, kvTransformSource)
KV_NO_FIELDS(kvAnimationSequence)

kvMetaEnum* kvAnimationSequence::getPLAY_MODEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"REPEAT", "CLAMP", "BOUNCE", "LOOP"};
    static const int values[] = {0, 1, 2, 3};
    return kvLazyMetaEnum(&meta, "PLAY_MODE", names, values, 4);
}

kvMetaEnum* kvAnimationSequence::getDRIVEN_CHANNELMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"TRANSLATION", "QUATERNION_ROTATION", "EULER_ROTATION", "SCALE"};
    static const int values[] = {1, 2, 4, 8};
    return kvLazyMetaEnum(&meta, "DRIVEN_CHANNEL", names, values, 4);
}

KV_IMPLEMENT_CLASS(kvAnimationToken, kvObject)
KV_FIELDS(kvAnimationToken)
KV_FIELD(_transformName, kvStringMetaField);
KV_OBJECT_FIELD(_source, kvTransformSource);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvAnimationInfo, kvInfo)
KV_FIELDS(kvAnimationInfo)
constructed(KV_OBJECT_FIELD(_data, kvAnimationTokenList));
KV_FIELDS_END

namespace {

// Entries of an info's lists are published under their names.
bool publishNamed(kvInfo* info, kvDirectory* target, void* p, kvObjectList* list) {
    if (!list)
        return false;
    for (int i = 0; i < list->getCount(); ++i) {
        auto* named = dynamic_cast<kvNamedObject*>(list->get(i));
        if (named == p && named->getName())
            return kvExternalInfoEntry::addToDirectory(target, info, named->getName(), p);
    }
    return false;
}

kvObject* findNamed(kvObjectList* list, const char* key) {
    if (!list)
        return nullptr;
    for (int i = 0; i < list->getCount(); ++i) {
        auto* named = dynamic_cast<kvNamedObject*>(list->get(i));
        if (named && named->getName() && std::strcmp(named->getName(), key) == 0)
            return named;
    }
    return nullptr;
}

} // namespace

bool kvAnimationInfo::attemptResolve(kvDirectory* target, void* p) {
    if (kvInfo::attemptResolve(target, p))
        return true;
    if (!target || !p || !_data)
        return false;
    for (int i = 0; i < _data->getCount(); ++i) {
        kvAnimationToken* token = _data->get(i);
        if (token && token->_source == p && token->_transformName.get())
            return kvExternalInfoEntry::addToDirectory(target, this, token->_transformName.get(), p);
    }
    return false;
}

void* kvAnimationInfo::resolve(const char* key, kvDirectory* directory) {
    if (void* found = kvInfo::resolve(key, directory))
        return found;
    if (!key || !_data)
        return nullptr;
    for (int i = 0; i < _data->getCount(); ++i) {
        kvAnimationToken* token = _data->get(i);
        if (token && token->_transformName.get() && std::strcmp(token->_transformName.get(), key) == 0)
            return token->_source;
    }
    return nullptr;
}

KV_IMPLEMENT_CLASS(kvAnimationDatabase, kvInfo)
KV_FIELDS(kvAnimationDatabase)
constructed(KV_OBJECT_FIELD(_skeletonList, kvSkeletonList));
constructed(KV_OBJECT_FIELD(_animationList, kvAnimationList));
constructed(KV_OBJECT_FIELD(_skinList, kvSkinList));
constructed(KV_OBJECT_FIELD(_appearanceList, kvAppearanceList));
constructed(KV_OBJECT_FIELD(_combinerList, kvAnimationCombinerList));
KV_FIELDS_END

bool kvAnimationDatabase::attemptResolve(kvDirectory* target, void* p) {
    if (kvInfo::attemptResolve(target, p))
        return true;
    if (!target || !p)
        return false;
    kvObjectList* lists[] = {_skeletonList, _animationList, _skinList, _appearanceList, _combinerList};
    for (kvObjectList* list : lists)
        if (publishNamed(this, target, p, list))
            return true;
    return false;
}

void* kvAnimationDatabase::resolve(const char* key, kvDirectory* directory) {
    if (void* found = kvInfo::resolve(key, directory))
        return found;
    if (!key)
        return nullptr;
    kvObjectList* lists[] = {_skeletonList, _animationList, _skinList, _appearanceList, _combinerList};
    for (kvObjectList* list : lists)
        if (kvObject* found = findNamed(list, key))
            return found;
    return nullptr;
}

KV_IMPLEMENT_OBJECT_LIST(kvAnimationList, kvObjectList, kvAnimation)
KV_IMPLEMENT_OBJECT_LIST(kvAnimationBindingList, kvObjectList, kvAnimationBinding)
KV_IMPLEMENT_OBJECT_LIST(kvAnimationTrackList, kvObjectList, kvAnimationTrack)
KV_IMPLEMENT_OBJECT_LIST(kvAnimationTransitionPointList, kvObjectList, kvAnimationTransitionPoint)
KV_IMPLEMENT_OBJECT_LIST(kvAnimationTransitionDefinitionList, kvObjectList, kvAnimationTransitionDefinition)
KV_IMPLEMENT_OBJECT_LIST(kvAnimationTokenList, kvObjectList, kvAnimationToken)
KV_IMPLEMENT_OBJECT_LIST(kvAnimationDatabaseList, kvObjectList, kvAnimationDatabase)

} // namespace Zuz::Sg
