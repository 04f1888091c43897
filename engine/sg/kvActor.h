#pragma once

// The node that carries an animated character, its scene-file info, and the
// per-bone modifiers an actor applies over its animation.

#include <cstdint>

#include "engine/core/io/kvDirectory.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/sg/kvAnimation.h"
#include "engine/sg/kvAnimationCombiner.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvTransform.h"
#include "engine/sg/kvTraversal.h"

namespace Zuz::Sg {

class kvCommonTraversal;
class kvActorList;

// A transform applied to one bone of an actor.
class kvAnimationModifier : public Core::kvObject {
    KV_DECLARE_CLASS(kvAnimationModifier)

public:
    enum ModifierType : int32_t { kPre = 0, kPost = 1, kOverride = 2, kOverrideOrientation = 3 };
    static Core::kvMetaEnum* getModifierTypeMetaEnum();

    int32_t _boneIndex = -1;
    kvTransform* _transform = nullptr;
    int32_t _type = kOverride;
    KV_FIELD_HANDLES(_boneIndex, _transform, _type)
};

KV_OBJECT_LIST_CLASS(kvAnimationModifierList, kvAnimationModifier)

class kvActor : public kvGroup {
    KV_DECLARE_CLASS(kvActor)

public:
    bool isTransformable() const override { return false; }
    // Hands the traversal to updateAndRender.
    virtual KV_TRAVERSAL_RETURN traverse(kvCommonTraversal* traversal);
    // The actor's traversal work: updating its pose and rendering its appearance.
    KV_TRAVERSAL_RETURN updateAndRender(kvCommonTraversal* traversal);

    kvAnimationSystem* _animationSystem = nullptr;
    Math::kvMatrix44f* _boneMatrixCacheArray = nullptr;
    Math::kvMatrix44f* _blendMatrixCacheArray = nullptr;
    kvAppearance* _appearance = nullptr;
    kvAnimationDatabase* _animationDatabase = nullptr;
    kvAnimationModifierList* _modifierList = nullptr;
    Math::kvMatrix44f _transform = Math::kvMatrix44f::identityMatrix;
    bool _forceActorCacheUse = false;
    bool _actorCacheUsed = false;
    Math::kvMatrix44f _mvmWhenTraversed = Math::kvMatrix44f::identityMatrix;
    Math::kvMatrix44f _inverseViewWhenTraversed = Math::kvMatrix44f::identityMatrix;
    bool _update = true;
    bool _render = true;
    KV_FIELD_HANDLES(_animationSystem, _boneMatrixCacheArray, _blendMatrixCacheArray, _appearance,
                     _animationDatabase, _modifierList, _transform, _forceActorCacheUse, _actorCacheUsed,
                     _mvmWhenTraversed, _inverseViewWhenTraversed, _update, _render)
};

class kvActorInfo : public Core::kvInfo {
    KV_DECLARE_CLASS(kvActorInfo)

public:
    kvActor* _actor = nullptr;
    kvActorList* _actorList = nullptr;
    kvAnimationDatabase* _animationDatabase = nullptr;
    kvAnimationCombinerList* _combinerList = nullptr;
    kvAppearanceList* _appearanceList = nullptr;
    KV_FIELD_HANDLES(_actor, _actorList, _animationDatabase, _combinerList, _appearanceList)
};

KV_OBJECT_LIST_CLASS(kvActorList, kvActor)
KV_OBJECT_LIST_CLASS(kvActorInfoList, kvActorInfo)

} // namespace Zuz::Sg
