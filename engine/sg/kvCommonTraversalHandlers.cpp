// The node handlers of the render walk: which function the common traversal
// registers for which node class, and what each does. Handlers push and pop
// render state on the traversal's attribute stacks and hand geometry to its
// sorter; nothing here draws.

#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvVertexBlendAttrs.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/math/kvVolume.h"
#include "engine/sg/kvActor.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvBillboard.h"
#include "engine/sg/kvBlendMatrixSelect.h"
#include "engine/sg/kvCommonTraversal.h"
#include "engine/sg/kvCommonTraversalNodeHandlers.h"
#include "engine/sg/kvCompiledGraph.h"
#include "engine/sg/kvInverseKinematics.h"
#include "engine/sg/kvLightSet.h"
#include "engine/sg/kvLod.h"
#include "engine/sg/kvMorphInstance.h"
#include "engine/sg/kvMultiResolutionMesh.h"
#include "engine/sg/kvSegment.h"
#include "engine/sg/kvShader.h"
#include "engine/sg/kvShaderNodes.h"
#include "engine/sg/kvShadowShaders.h"
#include "engine/sg/kvSkin.h"
#include "engine/sg/kvStaticGraph.h"
#include "engine/sg/kvSwitch.h"
#include "engine/sg/kvTimeSwitch.h"
#include "engine/sg/kvTimeTransform.h"
#include "engine/sg/kvTransform.h"
#include "engine/sg/kvTransformRecorder.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Attrs;
using Core::kvSmartPointer;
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

// Attribute sets: push the set's attributes, optionally write the state change
// at this point of the walk, walk the children, pop in reverse order.
KV_TRAVERSAL_RETURN traverseAttributeSet(kvTraversal* traversal, kvObject* object, bool overrides) {
    kvCommonTraversal* t = common(traversal);
    auto* set = static_cast<kvAttrSet*>(object);
    kvAttrStackManager* stacks = t->_attrStack;
    const int n = set->getAttrCount();
    for (int i = 0; i < n; ++i) {
        if (kvAttr* a = set->getAttr(i)) {
            if (overrides)
                stacks->pushOverride(a);
            else
                stacks->pushAttr(a);
        }
    }
    if (set->_trigger && t->_sorter) {
        stacks->flushUpdateAttrs(t->_flushedAttrs);
        for (int i = 0; i < t->_flushedAttrs->getCount(); ++i)
            t->_sorter->contents()->append(t->_flushedAttrs->get(i));
    }
    const KV_TRAVERSAL_RETURN r = kvTraverseGroup(traversal, object);
    for (int i = n - 1; i >= 0; --i) {
        if (kvAttr* a = set->getAttr(i)) {
            if (overrides)
                stacks->popOverride(a);
            else
                stacks->popAttr(a);
        }
    }
    return passStop(r);
}

} // namespace

KV_TRAVERSAL_RETURN kvCommonTraverseAttributeSet(kvTraversal* traversal, kvObject* object) {
    return traverseAttributeSet(traversal, object, false);
}

KV_TRAVERSAL_RETURN kvCommonTraverseOverrideAttributeSet(kvTraversal* traversal, kvObject* object) {
    return traverseAttributeSet(traversal, object, true);
}

namespace {

// The view-space centre of a node's bound, when it has one and a model-view matrix is pushed.
bool viewCentre(kvCommonTraversal* t, kvGeometry* geometry, kvVec3f& centre) {
    kvMatrix44f* mv = t->topModelViewMatrix();
    if (!geometry->_bound || !mv)
        return false;
    geometry->_bound->getCenter(centre);
    mv->transformPoints(&centre, &centre, 1);
    return true;
}

// A private copy of the current vertex-blend matrix list for one geometry:
// the bone matrices are copied into matrix objects of the walk's pool, so
// the geometry draws with this frame's pose even when the shared list moves
// on before the display list is applied.
kvVertexBlendMatrixListAttr* copyBlendMatrixList(kvCommonTraversal* t,
                                                 const kvVertexBlendMatrixListAttr* top) {
    auto* copy = kvTakeFromPool<kvVertexBlendMatrixListAttr>(t->_vertexBlendMatListPool);
    if (!copy || !copy->_matrixList)
        return nullptr;
    const int n = top->_matrixList ? top->_matrixList->getCount() : 0;
    copy->_matrixList->setCount(0);
    if (n > 0 && copy->_currentMatrixCount < n) {
        if (copy->_matrixCache)
            kvCoreHeap::release(copy->_matrixCache);
        copy->_matrixCache =
            kvCoreHeap::allocateAligned(copy->getMemoryPool(), size_t(n) * sizeof(kvMatrix44f), 16);
        copy->_currentMatrixCount = copy->_matrixCache ? n : -1;
    }
    copy->setSkeletonTransform(top->_skeletonTransform, top->_skeletonInverseTransform);
    for (int i = 0; i < n; ++i) {
        auto* bone = kvTakeFromPool<Utils::kvMatrixObject>(t->_matrixObjectPool);
        if (!bone)
            return nullptr;
        // An entry that is no matrix object (a file can hold anything) counts as identity.
        kvObject* entry = top->_matrixList->kvObjectList::get(i);
        bone->_m = entry && entry->isOfType(Utils::kvMatrixObject::getClassMeta())
                       ? static_cast<Utils::kvMatrixObject*>(entry)->_m
                       : kvMatrix44f::identityMatrix;
        copy->_matrixList->append(bone);
    }
    return copy;
}

} // namespace

KV_TRAVERSAL_RETURN kvCommonTraverseGeometry(kvTraversal* traversal, kvObject* object) {
    kvCommonTraversal* t = common(traversal);
    auto* geometry = static_cast<kvGeometry*>(object);
    if (!geometry->_trigger || isInvisible(geometry) || !t->_sorter)
        return KV_TRAVERSAL_CONTINUE;
    kvAttrStackManager* stacks = t->_attrStack;
    kvVec3f centre;
    bool haveCentre = false;
    kvAttr* pushedBone = nullptr;
    kvAttr* pushedList = nullptr;
    kvAttr* pushedIdentity = nullptr;
    kvAttrStack* lists = stacks->getStack(kvVertexBlendMatrixListAttr::getClassMeta());
    if (kvAttr* top = lists ? lists->topEntry() : nullptr) {
        // Skinned geometry: the bones carry the whole transform.
        haveCentre = viewCentre(t, geometry, centre);
        pushedIdentity = kvModelViewMatrixAttr::getIdentityAttr();
        stacks->pushAttr(pushedIdentity);
        pushedList = copyBlendMatrixList(t, static_cast<kvVertexBlendMatrixListAttr*>(top));
        if (pushedList)
            stacks->pushAttr(pushedList);
    } else {
        auto* blend = static_cast<kvVertexBlendStateAttr*>(
            stacks->getCurrentAttr(kvVertexBlendStateAttr::getClassMeta()));
        if (blend && blend->_enabled) {
            haveCentre = viewCentre(t, geometry, centre);
            if (t->_boneMatrixPaletteList->getCount() > 0) {
                auto* palette = static_cast<kvMatrix44f*>(
                    (*t->_boneMatrixPaletteList)[t->_boneMatrixPaletteList->getCount() - 1]);
                if (palette)
                    pushedBone = t->pushMatrix(palette);
            }
        }
    }
    t->_sorter->addGeometry(geometry, stacks, haveCentre ? &centre : nullptr);
    if (pushedList)
        stacks->popAttr(pushedList);
    if (pushedIdentity)
        stacks->popAttr(pushedIdentity);
    if (pushedBone)
        stacks->popAttr(pushedBone);
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN kvCommonTraverseStaticGraph(kvTraversal* traversal, kvObject* object) {
    auto* graph = static_cast<kvStaticGraph*>(object);
    if (!graph->_configured)
        graph->configure(common(traversal));
    return passStop(graph->traverse(common(traversal)));
}

KV_TRAVERSAL_RETURN kvCommonTraverseSwitch(kvTraversal* traversal, kvObject* object) {
    auto* node = static_cast<kvSwitch*>(object);
    const int count = node->getChildCount();
    for (int i = 0; i < count; ++i) {
        if (!node->_childMask || unsigned(i) >= node->_childMask->getBitCount() ||
            !node->_childMask->getBit(unsigned(i)))
            continue;
        const KV_TRAVERSAL_RETURN r = traversal->dispatch(node->getChild(i));
        if (r == KV_TRAVERSAL_PRUNE)
            return KV_TRAVERSAL_CONTINUE;
        if (r == KV_TRAVERSAL_STOP)
            return KV_TRAVERSAL_STOP;
    }
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN kvCommonTraverseLod(kvTraversal* traversal, kvObject* object) {
    auto* node = static_cast<kvLod*>(object);
    kvVec3f centre = node->_center;
    if (Attrs::kvAttr* mv =
            common(traversal)->_attrStack->getCurrentAttr(kvModelViewMatrixAttr::getClassMeta()))
        static_cast<kvModelViewMatrixAttr*>(mv)->_m.transformPoints(&centre, &centre, 1);
    kvNode* child = node->select(centre.x * centre.x + centre.y * centre.y + centre.z * centre.z);
    return child ? passStop(traversal->dispatch(child)) : KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN kvCommonTraverseTimeSwitch(kvTraversal* traversal, kvObject* object) {
    auto* node = static_cast<kvTimeSwitch*>(object);
    const long long t = traversal->getTimeAsLong();
    const double seconds = double(t / 1'000'000'000LL) + double(t % 1'000'000'000LL) / 1e9;
    kvNode* child = node->getNode(seconds);
    if (!child)
        return KV_TRAVERSAL_CONTINUE;
    const kvSmartPointer<kvNode> hold(child); // the child may leave the graph while it is walked
    return traversal->dispatch(child);
}

KV_TRAVERSAL_RETURN kvCommonTraverseTimeTransform(kvTraversal* traversal, kvObject* object) {
    kvCommonTraversal* t = common(traversal);
    auto* node = static_cast<kvTimeTransform*>(object);
    const long long local = node->getTransformedTime(t->getTimeAsLong());
    t->pushTime(local);
    auto* time = kvTakeFromPool<kvTimeAttr>(t->_timePool);
    if (time) {
        time->_time = local;
        t->_attrStack->pushAttr(time);
    }
    const KV_TRAVERSAL_RETURN r = kvTraverseGroup(traversal, object);
    if (time)
        t->_attrStack->popAttr(time);
    t->popTime();
    return passStop(r);
}

KV_TRAVERSAL_RETURN kvCommonTraverseBillboard(kvTraversal* traversal, kvObject* object) {
    kvCommonTraversal* t = common(traversal);
    auto* node = static_cast<kvBillboard*>(object);
    kvMatrix44f world = kvMatrix44f::identityMatrix;
    if (kvMatrix44f* top = t->topModelViewMatrix())
        world.multiply(*top, t->_viewMatInv);
    kvMatrix44f result;
    node->computeTransform(&result, &world, &t->_viewMatInv);
    auto* mvm = kvTakeFromPool<kvModelViewMatrixAttr>(t->_matrixPool);
    if (!mvm)
        return kvTraverseGroup(traversal, object);
    mvm->_m.multiply(result, t->_viewMat);
    kvSmartPointerAssign(node->_mvm, mvm);
    t->_attrStack->pushAttr(mvm);
    const KV_TRAVERSAL_RETURN r = kvTraverseGroup(traversal, object);
    t->_attrStack->popAttr(mvm);
    return passStop(r);
}

namespace {

// The matrix of a model-view, texture or vertex-blend matrix attribute.
kvMatrix44f* matrixOf(kvAttr* a) {
    if (!a)
        return nullptr;
    if (a->isOfType(kvModelViewMatrixAttr::getClassMeta()))
        return &static_cast<kvModelViewMatrixAttr*>(a)->_m;
    if (a->isOfType(kvTextureMatrixAttr::getClassMeta()))
        return &static_cast<kvTextureMatrixAttr*>(a)->_m;
    if (a->isOfType(kvVertexBlendMatrixAttr::getClassMeta()))
        return &static_cast<kvVertexBlendMatrixAttr*>(a)->_m;
    return nullptr;
}

} // namespace

kvMatrix44f* combineTransformMatrix(kvTransform* transform, kvCommonTraversal* t) {
    transform->update(t->getTimeAsLong());
    const int target = transform->_target;
    kvAttr* attr = nullptr;
    if (target == kvTransform::MODEL_VIEW_MATRIX) {
        attr = kvTakeFromPool<kvModelViewMatrixAttr>(t->_matrixPool);
    } else if (target >= 9 && target <= 16) {
        auto* tex = kvTakeFromPool<kvTextureMatrixAttr>(t->_texMatPool);
        if (tex) {
            tex->_outputElementCount = -1;
            tex->_isProjective = false;
            tex->setUnitID(short(target - 9));
        }
        attr = tex;
    } else if (target >= 1 && target <= 8) {
        auto* blend = kvTakeFromPool<kvVertexBlendMatrixAttr>(t->_blendMatrixPool);
        if (blend)
            blend->setUnitID(short(target - 1));
        attr = blend;
    }
    // A target outside the table, or a unit this context has no stack for, moves nothing.
    const int index = t->_attrStack->stackIndexOf(attr);
    kvAttrStack* stack = t->_attrStack->getStack(index);
    kvMatrix44f* m = matrixOf(attr);
    if (!stack || !m)
        return nullptr;
    if (kvMatrix44f* parent = matrixOf(stack->topEntry()))
        m->multiply(transform->_m, *parent);
    else
        *m = transform->_m;
    t->_attrStack->pushAttr(attr, index);
    kvSmartPointerAssign(transform->_mvm, static_cast<kvVisualAttribute*>(attr));
    return m;
}

KV_TRAVERSAL_RETURN finishTransformTraversal(kvMatrix44f*, kvTransform* transform, kvCommonTraversal* t) {
    const KV_TRAVERSAL_RETURN r = kvTraverseGroup(t, transform);
    t->_attrStack->popAttr(transform->_mvm);
    return passStop(r);
}

KV_TRAVERSAL_RETURN kvCommonTraverseTransform(kvTraversal* traversal, kvObject* object) {
    kvCommonTraversal* t = common(traversal);
    auto* transform = static_cast<kvTransform*>(object);
    kvMatrix44f* m = combineTransformMatrix(transform, t);
    if (!m)
        return passStop(kvTraverseGroup(traversal, object));
    return finishTransformTraversal(m, transform, t);
}

KV_TRAVERSAL_RETURN kvCommonTraverseJoint(kvTraversal* traversal, kvObject* object) {
    kvCommonTraversal* t = common(traversal);
    kvMatrix44f* top = t->topModelViewMatrix();
    static_cast<kvJoint*>(object)->traverseJoint(traversal, top ? *top : kvMatrix44f::identityMatrix,
                                                 t->getTimeAsLong());
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN kvCommonTraverseLightStateSet(kvTraversal* traversal, kvObject* object) {
    kvCommonTraversal* t = common(traversal);
    auto* set = static_cast<kvLightStateSet*>(object);
    kvLightStateAttrList* enables = set->_lightEnables;
    const int n = enables ? enables->getCount() : 0;
    for (int i = 0; i < n; ++i)
        t->_attrStack->pushLightState(enables->get(i), false);
    kvTraverseGroup(traversal, object);
    for (int i = n - 1; i >= 0; --i)
        t->_attrStack->popLightState(enables->get(i), false);
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN kvCommonTraverseLightSet(kvTraversal* traversal, kvObject* object) {
    kvCommonTraversal* t = common(traversal);
    auto* set = static_cast<kvLightSet*>(object);
    if (t->_sorter)
        t->_sorter->addLightSet(set, t->_attrStack);
    kvMatrix44f world = t->_viewMatInv;
    if (auto* mv = static_cast<kvModelViewMatrixAttr*>(
            t->_attrStack->getCurrentAttr(kvModelViewMatrixAttr::getClassMeta())))
        world.multiply(mv->_m, t->_viewMatInv);
    for (int i = 0; set->_lights && i < set->_lights->getCount(); ++i) {
        kvLightAttr* light = set->_lights->get(i);
        if (!light)
            continue;
        world.transformPoints(&light->_position, &light->_cachedPosition, 1);
        if (light->_lightType == Gfx::KV_GFX_LIGHT_TYPE_DIRECTIONAL ||
            light->_lightType == Gfx::KV_GFX_LIGHT_TYPE_SPOT)
            world.transformVectors(&light->_direction, &light->_cachedDirection, 1);
    }
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN kvCommonTraverseTransformRecorder(kvTraversal* traversal, kvObject* object) {
    kvCommonTraversal* t = common(traversal);
    kvMetaObject* meta = object->getMeta();
    if (meta && meta->isOfType(kvTransformRecorder::getClassMeta()))
        static_cast<kvTransformRecorder*>(object)->traverse(t);
    else
        static_cast<kvStoreTransform*>(object)->traverse(t);
    return passStop(kvTraverseGroup(traversal, object));
}

namespace {

// Classes of other parts of the module are matched by registered name.
template <const char* Name> kvMetaObject* byName() {
    return kvMetaObject::findType(Name);
}
constexpr char kOverrideAttrSet[] = "kvOverrideAttrSet";

// In table order: the first row whose class the registering class is decides.
const kvCommonTraversalRow kRows[] = {
    {&kvActor::getClassTypeLazy, &kvCommonTraverseActor},
    {&kvProjectiveShadowShader::getClassTypeLazy, &kvCommonTraverseProjectiveShadowShader},
    {&kvSelfShadowShader::getClassTypeLazy, &kvCommonTraverseSelfShadowShader},
    {&kvDOFShader::getClassTypeLazy, &kvCommonTraverseDOFShader},
    {&kvSegment::getClassTypeLazy, &kvCommonTraverseSegment},
    {&kvEnvironmentMapShader2::getClassTypeLazy, &kvCommonTraverseEnvironmentMapShader2},
    {&kvInverseKinematicsHandle::getClassTypeLazy, &kvCommonTraverseInverseKinematicsHandle},
    {&kvInverseKinematicsSolver::getClassTypeLazy, &kvCommonTraverseInverseKinematicsSolver},
    {&kvInverseKinematicsJoint::getClassTypeLazy, &kvCommonTraverseInverseKinematicsJoint},
    {&kvMultiTextureShader::getClassTypeLazy, &kvCommonTraverseMultiTextureShader},
    {&kvMultiResolutionMeshInstance::getClassTypeLazy, &kvCommonTraverseMultiResolutionMeshInstance},
    {&kvCartoonShader::getClassTypeLazy, &kvCommonTraverseCartoonShader},
    {&kvBumpMapShader::getClassTypeLazy, &kvCommonTraverseBumpMapShader},
    {&kvJoint::getClassTypeLazy, &kvCommonTraverseJoint},
    {&kvMorphInstance::getClassTypeLazy, &kvCommonTraverseMorphInstance},
    {&kvMorphInstance2::getClassTypeLazy, &kvCommonTraverseMorphInstance2},
    {&kvLod::getClassTypeLazy, &kvCommonTraverseLod},
    {&kvLightStateSet::getClassTypeLazy, &kvCommonTraverseLightStateSet},
    {&kvLightSet::getClassTypeLazy, &kvCommonTraverseLightSet},
    {&kvGeometry::getClassTypeLazy, &kvCommonTraverseGeometry},
    {&kvPlanarShadowShader::getClassTypeLazy, &kvCommonTraversePlanarShadowShader},
    {&kvShader::getClassTypeLazy, &kvCommonTraverseShader},
    {&kvShader2::getClassTypeLazy, &kvCommonTraverseShader2},
    {&kvBlendMatrixSelect::getClassTypeLazy, &kvCommonTraverseBlendMatrixSelect},
    {&byName<kOverrideAttrSet>, &kvCommonTraverseOverrideAttributeSet},
    {&kvStaticGraph::getClassTypeLazy, &kvCommonTraverseStaticGraph},
    {&kvAttrSet::getClassTypeLazy, &kvCommonTraverseAttributeSet},
    {&kvTransform::getClassTypeLazy, &kvCommonTraverseTransform},
    {&kvBillboard::getClassTypeLazy, &kvCommonTraverseBillboard},
    {&kvSwitch::getClassTypeLazy, &kvCommonTraverseSwitch},
    {&kvTransformRecorder::getClassTypeLazy, &kvCommonTraverseTransformRecorder},
    {&kvStoreTransform::getClassTypeLazy, &kvCommonTraverseTransformRecorder},
    {&kvTimeTransform::getClassTypeLazy, &kvCommonTraverseTimeTransform},
    {&kvCompiledGraph::getClassTypeLazy, &kvCommonTraverseCompiledGraph},
    {&kvModelViewMatrixBoneSelect::getClassTypeLazy, &kvCommonTraverseModelViewMatrixBoneSelect},
    {&kvTimeSwitch::getClassTypeLazy, &kvCommonTraverseTimeSwitch},
};

} // namespace

const kvCommonTraversalRow* kvCommonTraversalRows(int& count) {
    count = int(sizeof kRows / sizeof kRows[0]);
    return kRows;
}

} // namespace Zuz::Sg
