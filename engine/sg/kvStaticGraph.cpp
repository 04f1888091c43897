#include "engine/sg/kvStaticGraph.h"

#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvDisplayListAttr.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/sg/kvAttrStackManager.h"
#include "engine/sg/kvCommonTraversal.h"
#include "engine/sg/kvCompileTraversal.h"
#include "engine/sg/kvFrustCullTraversal.h"
#include "engine/sg/kvSorter.h"
#include "engine/sg/kvTransformRecorder.h"

namespace Zuz::Sg {

using namespace Core;

namespace {

kvTraversalFunction functionOf(kvTraversalFunctionList* table, kvMetaObject* type) {
    return table && type && type->_id >= 0 && type->_id < table->getCount() ? table->get(type->_id) : nullptr;
}

} // namespace

KV_IMPLEMENT_CLASS(kvStaticGraph, kvAttrSet)
KV_FIELDS(kvStaticGraph)
KV_OBJECT_FIELD(_displayListAttr, Attrs::kvDisplayListAttr);
KV_OBJECT_FIELD(_dirtyAttrList, Attrs::kvAttrList)->_construct = true;
KV_OBJECT_FIELD(_transformGraph, kvGroup);
if (auto* ids = KV_OBJECT_FIELD(_cachedDirtyAttrIdList, kvIntList)) {
    ids->_construct = true;
    ids->_persistent = false;
}
Attrs::Fields::notSaved(KV_FIELD(_configured, kvBoolMetaField));
KV_FIELDS_END

void kvStaticGraph::configure(kvCommonTraversal* trav) {
    if (!trav)
        return;
    kvAttrStackManager* stacks = trav->getAttrStackManager();
    const int dirty = _dirtyAttrList ? _dirtyAttrList->getCount() : 0;
    if (_cachedDirtyAttrIdList && stacks && _cachedDirtyAttrIdList->getCount() != dirty) {
        _cachedDirtyAttrIdList->setCount(0);
        for (int i = 0; i < dirty; ++i) {
            Attrs::kvAttr* attr = _dirtyAttrList->get(i);
            _cachedDirtyAttrIdList->append(attr ? stacks->stackIndexOf(attr) : -1);
        }
    }
    if (_displayListAttr) {
        if (trav->_vc) // the list's attributes apply themselves to the context
            _displayListAttr->setup(trav->_vc);
        g_modelViewRecorderCount = g_textureRecorderCount = 0;
        kvStaticGraph* outer = g_configuringStaticGraph;
        g_configuringStaticGraph = this;
        kvTraversalFunctionList* table = trav->_travProcs;
        kvMetaObject* recorders[] = {kvStoreTransform::getClassMeta(),
                                     kvModelViewTransformRecorder::getClassMeta(),
                                     kvTextureTransformRecorder::getClassMeta()};
        kvTraversalFunction kept[3];
        for (int i = 0; i < 3; ++i) {
            kept[i] = functionOf(table, recorders[i]);
            kvTraversal::_setFunction(table, recorders[i], &kvCompileTraverseTransformRecorder);
        }
        const bool culling = trav->isOfType(kvFrustCullTraversal::getClassMeta()) &&
                             (trav->_modeMask & kvFrustCullTraversal::FRUST_CULL);
        if (culling)
            trav->_modeMask &= ~int32_t(kvFrustCullTraversal::FRUST_CULL);
        if (_transformGraph)
            kvTraverseGroup(trav, _transformGraph);
        g_configuringStaticGraph = outer;
        for (int i = 0; i < 3; ++i)
            kvTraversal::_setFunction(table, recorders[i], kept[i]);
        if (culling)
            trav->_modeMask |= kvFrustCullTraversal::FRUST_CULL;
    }
    _configured = true;
}

KV_TRAVERSAL_RETURN kvStaticGraph::traverse(kvCommonTraversal* trav) {
    if (!trav)
        return KV_TRAVERSAL_CONTINUE;
    if (_transformGraph)
        kvTraverseGroup(trav, _transformGraph);
    kvSorter* sorter = trav->getSorter();
    kvAttrStackManager* stacks = trav->getAttrStackManager();
    if (sorter)
        sorter->closeDisplayList(stacks);
    Attrs::kvNonRefCountedAttrList* out = sorter ? sorter->contents() : nullptr;
    if (out) {
        if (_displayListAttr)
            out->append(_displayListAttr);
        else
            for (int i = 0; i < getAttrCount(); ++i)
                if (Attrs::kvAttr* attr = getAttr(i))
                    out->append(attr);
    }
    if (kvTraverseGroup(trav, this) == KV_TRAVERSAL_STOP)
        return KV_TRAVERSAL_STOP;
    for (int i = 0; out && stacks && _cachedDirtyAttrIdList && i < _cachedDirtyAttrIdList->getCount(); ++i)
        if (kvAttrStack* stack = stacks->getStack(_cachedDirtyAttrIdList->get(i)))
            if (Attrs::kvAttr* attr = stack->current())
                out->append(attr);
    return KV_TRAVERSAL_CONTINUE;
}

} // namespace Zuz::Sg
