#include "engine/sg/kvNodeRef.h"

#include <cstring>

#include "engine/core/io/kvDirectory.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/core/object/kvStringMetaField.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvSceneInfo.h"

namespace Zuz::Sg {

using namespace Core;

namespace {

bool matches(const kvNode* node, kvMetaObject* type, const char* name, bool exact) {
    if (type && (exact ? node->getMeta() != type : !node->isOfType(type)))
        return false;
    return !name || std::strcmp(node->nameOrEmpty(), name) == 0;
}

// Pre-order walk; counts matches down in n.
kvNode* find(const kvNode* node, kvMetaObject* type, const char* name, int& n, bool exact, int depth) {
    if (!node || depth > 4096) // a graph read from a file could loop
        return nullptr;
    if (matches(node, type, name, exact) && n-- == 0)
        return const_cast<kvNode*>(node);
    if (node->isOfType(kvGroup::getClassMeta())) {
        auto* group = static_cast<const kvGroup*>(node);
        for (int i = 0; i < group->getChildCount(); ++i)
            if (kvNode* found = find(group->getChild(i), type, name, n, exact, depth + 1))
                return found;
    }
    return nullptr;
}

} // namespace

kvNode* kvFindNode(const kvNode* node, kvMetaObject* type, const char* name, int n, bool exact) {
    if (n < 0)
        return nullptr;
    return find(node, type, name, n, exact, 0);
}

KV_IMPLEMENT_CLASS(kvNodeRefResolver, Utils::kvObjectRefResolver)
KV_FIELDS(kvNodeRefResolver)
KV_FIELD(_filename, kvStringMetaField);
KV_FIELD(_nodeName, kvStringMetaField);
KV_OBJECT_FIELD(_nodeType, kvMetaObject);
KV_FIELD(_matchExactType, kvBoolMetaField);
KV_FIELD(_nthNode, kvIntMetaField)->setDefault(1);
KV_FIELDS_END

bool kvNodeRefResolver::resolveObject(kvObject*, kvMetaField*) {
    kvSmartPointerAssign(_resolvedObject, static_cast<kvObject*>(nullptr));
    const char* file = _filename.get();
    if (!file || !*file)
        return false;
    kvResource* resource = kvResource::getGlobalResource();
    if (!resource)
        return false;
    kvSmartPointer<kvDirectory> directory(resource->load(file));
    if (!directory)
        return false;
    kvSmartPointer<kvSceneInfo> info;
    for (int i = 0; i < directory->getInfoCount(); ++i)
        if (kvInfo* candidate = directory->getInfo(i);
            candidate && candidate->isOfType(kvSceneInfo::getClassMetaSafe())) {
            info = static_cast<kvSceneInfo*>(candidate);
            break;
        }
    if (!info)
        return false;
    resource->unload(file);
    kvNode* found = nullptr;
    if (info->_sceneGraph)
        found = kvFindNode(info->_sceneGraph, _nodeType, _nodeName.get(), _nthNode - 1, _matchExactType);
    kvSmartPointerAssign(_resolvedObject, static_cast<kvObject*>(found));
    return found != nullptr;
}

} // namespace Zuz::Sg
