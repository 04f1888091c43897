#pragma once

// Finding nodes in a graph, and references to a node of another scene file.

#include "engine/core/object/kvStringRef.h"
#include "engine/sg/kvNode.h"
#include "engine/utils/kvObjectRegistryMap.h"

namespace Zuz::Sg {

// Match number n (from 0), depth first and pre-order, of the nodes below and
// including node whose class is type (exactly, or derived unless exact) and
// whose name is name; a null type or name matches any.
kvNode* kvFindNode(const kvNode* node, Core::kvMetaObject* type, const char* name, int n, bool exact);

class kvNodeRefResolver : public Utils::kvObjectRefResolver {
    KV_DECLARE_CLASS(kvNodeRefResolver)

public:
    bool resolveObject(Core::kvObject*, Core::kvMetaField*) override;

    Core::kvStringRef _filename;
    Core::kvStringRef _nodeName;
    Core::kvMetaObject* _nodeType = nullptr;
    bool _matchExactType = false;
    int32_t _nthNode = 1;
    KV_FIELD_HANDLES(_filename, _nodeName, _nodeType, _matchExactType, _nthNode)
};

} // namespace Zuz::Sg
