#include "engine/sg/kvActor.h"

#include "engine/core/object/kvMetaEnum.h"
#include "engine/sg/kvAnimFields.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Math;
using namespace AnimFields;

KV_IMPLEMENT_CLASS(kvAnimationModifier, kvObject)
KV_FIELDS(kvAnimationModifier)
KV_FIELD(_boneIndex, kvIntMetaField)->setDefault(-1);
KV_OBJECT_FIELD(_transform, kvTransform);
enumOf(KV_FIELD(_type, kvEnumMetaField), &kvAnimationModifier::getModifierTypeMetaEnum, kOverride);
KV_FIELDS_END

kvMetaEnum* kvAnimationModifier::getModifierTypeMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"kPre", "kPost", "kOverride", "kOverrideOrientation"};
    static const int values[] = {0, 1, 2, 3};
    return kvLazyMetaEnum(&meta, "ModifierType", names, values, 4);
}

KV_IMPLEMENT_OBJECT_LIST(kvAnimationModifierList, kvObjectList, kvAnimationModifier)

KV_IMPLEMENT_CLASS(kvActor, kvGroup)
KV_FIELDS(kvActor)
KV_OBJECT_FIELD(_animationSystem, kvAnimationSystem);
KV_ANIM_BLOCK_FIELD(_boneMatrixCacheArray, kvMatrix44fMetaField);
KV_ANIM_BLOCK_FIELD(_blendMatrixCacheArray, kvMatrix44fMetaField);
KV_OBJECT_FIELD(_appearance, kvAppearance);
KV_OBJECT_FIELD(_animationDatabase, kvAnimationDatabase);
constructed(KV_OBJECT_FIELD(_modifierList, kvAnimationModifierList));
identity(KV_FIELD(_transform, kvMatrix44fMetaField));
notSaved(KV_FIELD(_forceActorCacheUse, kvBoolMetaField));
notSaved(KV_FIELD(_actorCacheUsed, kvBoolMetaField));
notSaved(identity(KV_FIELD(_mvmWhenTraversed, kvMatrix44fMetaField)));
notSaved(identity(KV_FIELD(_inverseViewWhenTraversed, kvMatrix44fMetaField)));
notSaved(withDefault(KV_FIELD(_update, kvBoolMetaField), true));
notSaved(withDefault(KV_FIELD(_render, kvBoolMetaField), true));
KV_FIELDS_END

KV_TRAVERSAL_RETURN kvActor::traverse(kvCommonTraversal* traversal) {
    return updateAndRender(traversal);
}

// Posing and drawing the appearance belong to the animation system's
// traversal work; until then an actor adds nothing to a traversal.
KV_TRAVERSAL_RETURN kvActor::updateAndRender(kvCommonTraversal*) {
    _actorCacheUsed = false;
    return KV_TRAVERSAL_CONTINUE;
}

KV_IMPLEMENT_CLASS(kvActorInfo, kvInfo)
KV_FIELDS(kvActorInfo)
KV_OBJECT_FIELD(_actor, kvActor);
constructed(KV_OBJECT_FIELD(_actorList, kvActorList));
KV_OBJECT_FIELD(_animationDatabase, kvAnimationDatabase);
constructed(KV_OBJECT_FIELD(_combinerList, kvAnimationCombinerList));
constructed(KV_OBJECT_FIELD(_appearanceList, kvAppearanceList));
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvActorList, kvObjectList, kvActor)
KV_IMPLEMENT_OBJECT_LIST(kvActorInfoList, kvObjectList, kvActorInfo)

} // namespace Zuz::Sg
