// Render-walk handlers of the animated nodes: actors, segments (which an
// appearance may replace by another node), inverse-kinematics chains,
// multi-resolution meshes, morphs, and the nodes that select matrices from
// the palettes an actor publishes while it draws.

#include <cmath>

#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryRefMetaField.h"
#include "engine/sg/kvActor.h"
#include "engine/sg/kvBlendMatrixSelect.h"
#include "engine/sg/kvCommonTraversal.h"
#include "engine/sg/kvCommonTraversalNodeHandlers.h"
#include "engine/sg/kvInverseKinematics.h"
#include "engine/sg/kvMorphInstance.h"
#include "engine/sg/kvMultiResolutionMesh.h"
#include "engine/sg/kvSegment.h"
#include "engine/sg/kvSkin.h"
#include "engine/sg/kvTransform.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Attrs;
using Math::kvMatrix44f;
using Math::kvVec3f;

namespace {

kvCommonTraversal* common(kvTraversal* t) {
    return static_cast<kvCommonTraversal*>(t);
}

bool isInvisible(const kvNode* node) {
    return (node->_flags & kvNode::IS_INVISIBLE) != 0;
}

KV_TRAVERSAL_RETURN passStop(KV_TRAVERSAL_RETURN r) {
    return r == KV_TRAVERSAL_STOP ? KV_TRAVERSAL_STOP : KV_TRAVERSAL_CONTINUE;
}

// The current model-view matrix (overrides honoured), identity when none.
kvMatrix44f currentModelView(kvCommonTraversal* t) {
    if (auto* mv = static_cast<kvModelViewMatrixAttr*>(
            t->_attrStack->getCurrentAttr(kvModelViewMatrixAttr::getClassMeta())))
        return mv->_m;
    return kvMatrix44f::identityMatrix;
}

// The last published palette of a list, null when none is published.
kvMatrix44f* lastPalette(kvPointerList* palettes) {
    const int n = palettes ? palettes->getCount() : 0;
    return n > 0 ? static_cast<kvMatrix44f*>((*palettes)[n - 1]) : nullptr;
}

} // namespace

KV_TRAVERSAL_RETURN kvCommonTraverseActor(kvTraversal* traversal, kvObject* node) {
    return static_cast<kvActor*>(node)->traverse(common(traversal));
}

// A named segment walks the node an appearance put in its place, if any.
// While the substitute is walked the name has no override, so a segment of
// the same name inside it shows its own children.
KV_TRAVERSAL_RETURN kvCommonTraverseSegment(kvTraversal* traversal, kvObject* node) {
    kvCommonTraversal* t = common(traversal);
    auto* segment = static_cast<kvSegment*>(node);
    const char* name = segment->nameOrEmpty();
    kvNode* substitute = t->getSegmentOverride(name);
    if (!substitute)
        return kvTraverseGroup(traversal, node);
    const kvSmartPointer<kvNode> hold(substitute);
    t->pushSegmentOverride(name, nullptr);
    const KV_TRAVERSAL_RETURN r = traversal->dispatch(substitute);
    t->popSegmentOverride(name);
    return r;
}

KV_TRAVERSAL_RETURN kvCommonTraverseInverseKinematicsHandle(kvTraversal* traversal, kvObject* node) {
    kvCommonTraversal* t = common(traversal);
    auto* handle = static_cast<kvInverseKinematicsHandle*>(node);
    kvMatrix44f* m = combineTransformMatrix(handle, t);
    if (!m)
        return passStop(kvTraverseGroup(traversal, node));
    handle->_globalTransform = *m;
    return finishTransformTraversal(m, handle, t);
}

KV_TRAVERSAL_RETURN kvCommonTraverseInverseKinematicsJoint(kvTraversal* traversal, kvObject* node) {
    kvCommonTraversal* t = common(traversal);
    auto* joint = static_cast<kvInverseKinematicsJoint*>(node);
    joint->update(t->getTimeAsLong());
    const kvMatrix44f* top = t->topModelViewMatrix();
    joint->_exclusiveTransform = top ? *top : kvMatrix44f::identityMatrix;
    return kvCommonTraverseJoint(traversal, node);
}

// Solve the chains, then walk each chain from its first joint under the
// matrix that joint saw above it.
KV_TRAVERSAL_RETURN kvCommonTraverseInverseKinematicsSolver(kvTraversal* traversal, kvObject* node) {
    kvCommonTraversal* t = common(traversal);
    auto* solver = static_cast<kvInverseKinematicsSolver*>(node);
    solver->solve();
    kvInverseKinematicsHandleList* handles = solver->_ikHandles;
    for (int i = 0; handles && i < handles->getCount(); ++i) {
        kvInverseKinematicsHandle* handle = handles->get(i);
        kvInverseKinematicsJoint* joint = handle ? handle->getJoint(0) : nullptr;
        if (!joint)
            continue;
        auto* mvm = kvTakeFromPool<kvModelViewMatrixAttr>(t->_matrixPool);
        if (!mvm)
            continue;
        mvm->_m = joint->_exclusiveTransform;
        t->_attrStack->pushAttr(mvm);
        kvCommonTraverseInverseKinematicsJoint(traversal, joint);
        t->_attrStack->popAttr(mvm);
    }
    return KV_TRAVERSAL_CONTINUE;
}

// Detail falls from 1 at the near distance to 0 at the far one, linearly,
// squared or by square root of the fraction left.
KV_TRAVERSAL_RETURN kvCommonTraverseMultiResolutionMeshInstance(kvTraversal* traversal, kvObject* node) {
    kvCommonTraversal* t = common(traversal);
    auto* mesh = static_cast<kvMultiResolutionMeshInstance*>(node);
    if (isInvisible(mesh))
        return KV_TRAVERSAL_CONTINUE;
    kvVec3f centre = mesh->_evaluationCenter;
    currentModelView(t).transformPoints(&centre, &centre, 1);
    const float d = centre.length();
    const float nearD = mesh->_nearEvaluationDistance;
    const float farD = mesh->_farEvaluationDistance;
    float r;
    if (d <= nearD || mesh->_evaluationPolicy == kvMultiResolutionMeshInstance::EVALUATION_NONE) {
        r = 1;
    } else if (d >= farD) {
        r = 0;
    } else {
        const float v = (farD - d) / (farD - nearD);
        switch (mesh->_evaluationPolicy) {
        case kvMultiResolutionMeshInstance::EVALUATION_SQUARED:
            r = v * v;
            break;
        case kvMultiResolutionMeshInstance::EVALUATION_SQUARE_ROOT:
            r = std::sqrt(v);
            break;
        default:
            r = v;
            break;
        }
    }
    mesh->setTargetResolution(r);
    return kvCommonTraverseGeometry(traversal, node);
}

KV_TRAVERSAL_RETURN kvCommonTraverseMorphInstance(kvTraversal* traversal, kvObject* node) {
    auto* morph = static_cast<kvMorphInstance*>(node);
    if (isInvisible(morph))
        return KV_TRAVERSAL_CONTINUE;
    morph->update(traversal->getTimeAsLong());
    return kvCommonTraverseGeometry(traversal, node);
}

// Blended morph targets leave normals unnormalised: they are drawn with
// normalisation on.
KV_TRAVERSAL_RETURN kvCommonTraverseMorphInstance2(kvTraversal* traversal, kvObject* node) {
    kvCommonTraversal* t = common(traversal);
    auto* morph = static_cast<kvMorphInstance2*>(node);
    if (isInvisible(morph))
        return KV_TRAVERSAL_CONTINUE;
    morph->update(t->getTimeAsLong());
    kvAttr* normalize = t->_normalizeNormalsEnable;
    if (normalize)
        t->_attrStack->pushAttr(normalize);
    const KV_TRAVERSAL_RETURN r = kvCommonTraverseGeometry(traversal, node);
    if (normalize)
        t->_attrStack->popAttr(normalize);
    return r;
}

// The bone's matrix of the last published bone palette, on top of the
// palette's root, is the model-view of the children. Without a palette (or
// without a bone) the children are not drawn.
KV_TRAVERSAL_RETURN kvCommonTraverseModelViewMatrixBoneSelect(kvTraversal* traversal, kvObject* node) {
    kvCommonTraversal* t = common(traversal);
    auto* select = static_cast<kvModelViewMatrixBoneSelect*>(node);
    kvMatrix44f* palette = lastPalette(t->_boneMatrixPaletteList);
    if (!palette || select->_matrixIndex < 0)
        return KV_TRAVERSAL_CONTINUE;
    auto* mvm = kvTakeFromPool<kvModelViewMatrixAttr>(t->_matrixPool);
    if (!mvm)
        return KV_TRAVERSAL_CONTINUE;
    mvm->_m.multiply(palette[select->_matrixIndex], palette[0]);
    t->_attrStack->pushAttr(mvm);
    const KV_TRAVERSAL_RETURN r = kvTraverseGroup(traversal, node);
    t->_attrStack->popAttr(kvModelViewMatrixAttr::getClassMeta(), 0);
    return passStop(r);
}

// The node's indices pick matrices of the last published blend palette into
// a blend-matrices attribute, pushed around the node's own attribute set.
// Indices the palette does not hold (or no palette) leave the blend
// matrices out: the node then acts as a plain attribute set.
KV_TRAVERSAL_RETURN kvCommonTraverseBlendMatrixSelect(kvTraversal* traversal, kvObject* node) {
    kvCommonTraversal* t = common(traversal);
    auto* select = static_cast<kvBlendMatrixSelect*>(node);
    kvPointerList* palettes = t->_blendMatrixPaletteList;
    kvMatrix44f* palette = lastPalette(palettes);
    const int published = palettes ? palettes->getCount() : 0;
    kvIntList* lengths = t->_blendMatrixPaletteLengths;
    const int length =
        lengths && published > 0 && lengths->getCount() == published ? (*lengths)[published - 1] : -1;
    kvIntList* indices = select->_blendMatrixIndices;
    const int n = indices ? indices->getCount() : 0;
    bool usable = palette != nullptr && length >= 0;
    for (int k = 0; usable && k < n; ++k)
        usable = (*indices)[k] >= 0 && (*indices)[k] < length;
    kvBlendMatricesAttr* blend =
        usable ? kvTakeFromPool<kvBlendMatricesAttr>(t->_blendMatricesAttrPool) : nullptr;
    if (blend) {
        auto* cacheField = static_cast<kvMemoryRefMetaField*>(kvBlendMatricesAttr::k_matrixCache);
        if (blend->_matrixCacheCapacity < unsigned(n) || !blend->_matrixCache) {
            kvCoreHeap::release(blend->_matrixCache);
            cacheField->setBlock(blend, nullptr);
            blend->_matrixCacheCapacity = 0;
            void* block =
                kvCoreHeap::allocateAligned(nullptr, size_t(n > 0 ? n : 1) * sizeof(kvMatrix44f), 16);
            if (block) {
                cacheField->setBlock(blend, block);
                blend->_matrixCacheCapacity = unsigned(n);
            }
        }
        if (!blend->_matrixCache) {
            blend = nullptr;
        } else {
            blend->_currentMatrixCount = unsigned(n);
            for (int k = 0; k < n; ++k)
                blend->_matrixCache[k] = palette[(*indices)[k]];
        }
    }
    if (blend)
        t->_attrStack->pushAttr(blend);
    const KV_TRAVERSAL_RETURN r = kvCommonTraverseAttributeSet(traversal, node);
    if (blend)
        t->_attrStack->popAttr(blend);
    return passStop(r);
}

} // namespace Zuz::Sg
