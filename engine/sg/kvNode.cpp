#include "engine/sg/kvNode.h"

#include <cstring>

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/math/kvVolume.h"
#include "engine/sg/kvGroup.h"

namespace Zuz::Sg {

using namespace Core;

unsigned kvNode::flagMask = HAS_LIGHT | HAS_TRANSFORM;

KV_IMPLEMENT_CLASS(kvNode, kvNamedObject)
KV_FIELDS(kvNode)
KV_OBJECT_FIELD(_bound, Math::kvVolume);
if (auto* parents = KV_OBJECT_FIELD(_parentList, kvNonRefCountedNodeList)) {
    parents->_construct = true;
    parents->_resetMethod = kvMetaField::kResetByNoReset;
    parents->_persistent = false;
    parents->_shallowCopyMethod = kvMetaField::kCopyByNoCopy;
    parents->_deepCopyMethod = kvMetaField::kCopyByNoCopy;
}
KV_FIELD(_flags, kvIntMetaField);
if (auto* handle = KV_FIELD(_handle, kvIntMetaField)) {
    handle->setDefault(-1);
    handle->_persistent = false;
}
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvNodeList, kvObjectList, kvNode)
KV_IMPLEMENT_OBJECT_LIST(kvNonRefCountedNodeList, kvNonRefCountedObjectList, kvNode)
KV_IMPLEMENT_OBJECT_LIST(kvNodeListList, kvObjectList, kvNodeList)

kvMetaEnum* kvNode::getNODE_FLAGSMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"START_BIT",
                                        "HAS_LIGHT",
                                        "HAS_TRANSFORM",
                                        "USE_RENDER_LIST",
                                        "USE_RENDER_LIST_DELETE_ORIGINAL",
                                        "IS_COLLIDABLE",
                                        "IS_INVISIBLE",
                                        "IS_DYNAMIC",
                                        "ENDBIT"};
    static const int values[] = {1, 1, 2, 4, 8, 16, 32, 64, 64};
    return kvLazyMetaEnum(&meta, "NODE_FLAGS", names, values, 9);
}

void kvNode::cacheHandle() {
    if (kvMetaObject* meta = getMeta())
        _handle = meta->_id;
}

void kvNode::userInstantiate(bool bootstrap) {
    kvNamedObject::userInstantiate(bootstrap);
    if (!bootstrap)
        setFlags(getInherantFlags(), true);
}

void kvNode::userResetFields(bool deep) {
    kvNamedObject::userResetFields(deep);
    cacheHandle();
}

// The parent list is not stored: a node read from a file starts with an
// empty one, which its groups fill again.
void kvNode::ensureParentList() {
    if (!_parentList)
        _parentList = kvNonRefCountedNodeList::_instantiate(getMemoryPool());
}

void kvNode::postFileRead() {
    kvNamedObject::postFileRead();
    cacheHandle();
}

int kvNode::getParentCount() const {
    return _parentList ? _parentList->getCount() : 0;
}

kvNode* kvNode::getParent(int i) const {
    return _parentList && i >= 0 && i < _parentList->getCount() ? _parentList->get(i) : nullptr;
}

bool kvNode::addParent(kvNode* parent) {
    ensureParentList();
    if (_parentList)
        _parentList->append(parent);
    return true;
}

bool kvNode::removeParent(kvNode* parent) {
    if (!_parentList)
        return false;
    for (int i = 0; i < _parentList->getCount(); ++i)
        if (_parentList->get(i) == parent) {
            _parentList->remove(i);
            return true;
        }
    return false;
}

void kvNode::setFlags(int bits, bool on) {
    if (on)
        _flags |= bits;
    else
        _flags &= ~bits;
}

void kvNode::propagateFlagsUp(unsigned bits) {
    const unsigned m = bits & flagMask;
    if ((unsigned(_flags) & m) == m)
        return;
    _flags |= int32_t(m);
    for (int i = 0; i < getParentCount(); ++i)
        if (kvNode* parent = getParent(i))
            parent->propagateFlagsUp(unsigned(_flags));
}

void kvNode::insertGroupAbove(kvGroup* group) {
    if (!group)
        return;
    kvSmartPointer<kvNode> self(this);
    for (int slot = getParentCount() - 1; slot >= 0; --slot) {
        auto* parent = static_cast<kvGroup*>(getParent(slot));
        if (!parent || !parent->isOfType(kvGroup::getClassMeta()))
            continue;
        int index = -1;
        for (int i = 0; i < parent->getChildCount(); ++i)
            if (parent->getChild(i) == this) {
                index = i;
                break;
            }
        if (index < 0)
            continue;
        parent->insertChild(index, group);
        parent->removeChild(this);
    }
    group->appendChild(this);
}

const char* kvNode::nameOrEmpty() const {
    const char* name = getName();
    return name ? name : "";
}

kvNode* kvNode::findNamedNodeOfType(kvNode* root, const char* name, kvMetaObject* type) {
    if (!root || !name || !type)
        return nullptr;
    if (root->isOfType(type) && std::strcmp(root->nameOrEmpty(), name) == 0)
        return root;
    if (root->isOfType(kvGroup::getClassMeta())) {
        auto* group = static_cast<kvGroup*>(root);
        for (int i = 0; i < group->getChildCount(); ++i)
            if (kvNode* found = findNamedNodeOfType(group->getChild(i), name, type))
                return found;
    }
    return nullptr;
}

} // namespace Zuz::Sg
