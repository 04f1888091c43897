#pragma once

// A subtree whose state and geometry never change, replaced by one recorded
// display list. What stays live: matrices that move (recorders in a separate
// transform graph write them into the list's matrix slots), the node's own
// children, and the attributes the list leaves changed (emitted again after).

#include "engine/core/object/kvDataLists.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvTraversal.h"

namespace Zuz::Attrs {
class kvDisplayListAttr;
}

namespace Zuz::Sg {

class kvCommonTraversal;

class kvStaticGraph : public kvAttrSet {
    KV_DECLARE_CLASS(kvStaticGraph)

public:
    void userInstantiate(bool bootstrap) override { kvNode::userInstantiate(bootstrap); }
    virtual void configure(kvCommonTraversal* trav);
    virtual KV_TRAVERSAL_RETURN traverse(kvCommonTraversal* trav);

    Attrs::kvDisplayListAttr* _displayListAttr = nullptr;
    Attrs::kvAttrList* _dirtyAttrList = nullptr;
    kvGroup* _transformGraph = nullptr;
    Core::kvIntList* _cachedDirtyAttrIdList = nullptr;
    bool _configured = false;
    KV_FIELD_HANDLES(_displayListAttr, _dirtyAttrList, _transformGraph, _cachedDirtyAttrIdList, _configured)
};

} // namespace Zuz::Sg
