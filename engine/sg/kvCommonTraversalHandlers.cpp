// The node handlers of the render walk: which function the common traversal
// registers for which node class, and what each does. Handlers push and pop
// render state on the traversal's attribute stacks and hand geometry to its
// sorter; nothing here draws.

#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/kvMetaObject.h"
#include "engine/core/kvSmartPointer.h"
#include "engine/math/kvVolume.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvBillboard.h"
#include "engine/sg/kvLod.h"
#include "engine/sg/kvSwitch.h"
#include "engine/sg/kvTimeSwitch.h"
#include "engine/sg/kvTimeTransform.h"
#include "engine/sg/kvCommonTraversal.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Attrs;
using Math::kvMatrix44f;
using Core::kvSmartPointer;
using Math::kvVec3f;

namespace {

kvCommonTraversal* common(kvTraversal* t) { return static_cast<kvCommonTraversal*>(t); }

bool isInvisible(const kvNode* node) { return (node->_flags & kvNode::IS_INVISIBLE) != 0; }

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

KV_TRAVERSAL_RETURN kvCommonTraverseGeometry(kvTraversal* traversal, kvObject* object) {
    kvCommonTraversal* t = common(traversal);
    auto* geometry = static_cast<kvGeometry*>(object);
    if (!geometry->_trigger || isInvisible(geometry) || !t->_sorter)
        return KV_TRAVERSAL_CONTINUE;
    kvAttrStackManager* stacks = t->_attrStack;
    kvVec3f centre;
    bool haveCentre = false;
    kvAttr* pushedBone = nullptr;
    auto* blend = static_cast<kvVertexBlendStateAttr*>(stacks->getCurrentAttr(kvVertexBlendStateAttr::getClassMeta()));
    if (blend && blend->_enabled) {
        kvMatrix44f* mv = t->topModelViewMatrix();
        if (geometry->_bound && mv) {
            geometry->_bound->getCenter(centre);
            mv->transformPoints(&centre, &centre, 1);
            haveCentre = true;
        }
        if (t->_boneMatrixPaletteList->getCount() > 0) {
            auto* palette = static_cast<kvMatrix44f*>(
                (*t->_boneMatrixPaletteList)[t->_boneMatrixPaletteList->getCount() - 1]);
            if (palette)
                pushedBone = t->pushMatrix(palette);
        }
    }
    t->_sorter->addGeometry(geometry, stacks, haveCentre ? &centre : nullptr);
    if (pushedBone)
        stacks->popAttr(pushedBone);
    return KV_TRAVERSAL_CONTINUE;
}

KV_TRAVERSAL_RETURN kvCommonTraverseSwitch(kvTraversal* traversal, kvObject* object) {
    auto* node = static_cast<kvSwitch*>(object);
    const int count = node->getChildCount();
    for (int i = 0; i < count; ++i) {
        if (!node->_childMask || unsigned(i) >= node->_childMask->getBitCount() || !node->_childMask->getBit(unsigned(i)))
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
    if (Attrs::kvAttr* mv = common(traversal)->_attrStack->getCurrentAttr(kvModelViewMatrixAttr::getClassMeta()))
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

// Classes of other parts of the module are matched by registered name.
template <const char* Name>
kvMetaObject* byName() {
    return kvMetaObject::findType(Name);
}
constexpr char kOverrideAttrSet[] = "kvOverrideAttrSet";

// In table order: the first row whose class the registering class is decides.
const kvCommonTraversalRow kRows[] = {
    {&kvLod::getClassTypeLazy, &kvCommonTraverseLod},
    {&kvGeometry::getClassTypeLazy, &kvCommonTraverseGeometry},
    {&byName<kOverrideAttrSet>, &kvCommonTraverseOverrideAttributeSet},
    {&kvAttrSet::getClassTypeLazy, &kvCommonTraverseAttributeSet},
    {&kvBillboard::getClassTypeLazy, &kvCommonTraverseBillboard},
    {&kvSwitch::getClassTypeLazy, &kvCommonTraverseSwitch},
    {&kvTimeTransform::getClassTypeLazy, &kvCommonTraverseTimeTransform},
    {&kvTimeSwitch::getClassTypeLazy, &kvCommonTraverseTimeSwitch},
};

} // namespace

const kvCommonTraversalRow* kvCommonTraversalRows(int& count) {
    count = int(sizeof kRows / sizeof kRows[0]);
    return kRows;
}

} // namespace Zuz::Sg
