// The node handlers of the render walk: which function the common traversal
// registers for which node class, and what each does. Handlers push and pop
// render state on the traversal's attribute stacks and hand geometry to its
// sorter; nothing here draws.

#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/kvMetaObject.h"
#include "engine/math/kvVolume.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvCommonTraversal.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Attrs;
using Math::kvMatrix44f;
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

namespace {

// Classes of other parts of the module are matched by registered name.
template <const char* Name>
kvMetaObject* byName() {
    return kvMetaObject::findType(Name);
}
constexpr char kOverrideAttrSet[] = "kvOverrideAttrSet";

// In table order: the first row whose class the registering class is decides.
const kvCommonTraversalRow kRows[] = {
    {&kvGeometry::getClassTypeLazy, &kvCommonTraverseGeometry},
    {&byName<kOverrideAttrSet>, &kvCommonTraverseOverrideAttributeSet},
    {&kvAttrSet::getClassTypeLazy, &kvCommonTraverseAttributeSet},
};

} // namespace

const kvCommonTraversalRow* kvCommonTraversalRows(int& count) {
    count = int(sizeof kRows / sizeof kRows[0]);
    return kRows;
}

} // namespace Zuz::Sg
