#include "engine/sg/kvGroup.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include <algorithm>

#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvCoreOutput.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/sg/kvSgGraphCheck.h"

namespace Zuz::Sg {

using namespace Core;

KV_IMPLEMENT_CLASS(kvGroup, kvNode)
KV_FIELDS(kvGroup)
if (auto* children = KV_OBJECT_FIELD(_childList, kvNodeList)) {
    children->_construct = true;
    children->_resetMethod = kvMetaField::kResetByNoReset;
    children->_deepCopyMethod = kvMetaField::kCopyByValue;
    children->_shallowCopyMethod = kvMetaField::kCopyByValueShallow;
}
KV_FIELDS_END

int kvGroup::getChildCount() const {
    return _childList ? _childList->getCount() : 0;
}

kvNode* kvGroup::getChild(int i) const {
    return _childList && i >= 0 && i < _childList->getCount() ? _childList->get(i) : nullptr;
}

bool kvGroup::hasChildren() {
    return getChildCount() > 0;
}

bool kvGroup::isTransformable() const {
    if (getParentCount() > 1)
        return false;
    for (int i = 0; i < getChildCount(); ++i)
        if (kvNode* child = getChild(i); child && !child->isTransformable())
            return false;
    return true;
}

void kvGroup::transform(const Math::kvMatrix44f& m) {
    for (int i = 0; i < getChildCount(); ++i)
        if (kvNode* child = getChild(i))
            child->transform(m);
}

bool kvGroup::insertChild(int index, kvNode* child) {
    if (!child || !_childList || index < 0 || index > _childList->getCount())
        return false;
    if (!child->addParent(this))
        return false;
    child->ref();
    kvObject* entry = child;
    _childList->insert(index, 1, &entry, unsigned(sizeof entry));
    propagateFlagsUp(unsigned(child->_flags));
    return true;
}

int kvGroup::appendChild(kvNode* child) {
    return insertChild(getChildCount(), child) ? getChildCount() : -1;
}

kvSmartPointer<kvNode> kvGroup::removeChild(int index) {
    if (!_childList || index < 0 || index >= _childList->getCount())
        return {};
    kvSmartPointer<kvNode> child(_childList->get(index));
    if (child)
        child->removeParent(this);
    _childList->remove(index); // drops the list's reference
    if (child)
        removeFlagsUp(unsigned(child->_flags));
    return child;
}

int kvGroup::removeChild(kvNode* child) {
    for (int i = 0; i < getChildCount(); ++i)
        if (getChild(i) == child) {
            kvGroup::removeChild(i);
            return i;
        }
    return -1;
}

void kvGroup::removeFlagsUp(unsigned bits) {
    unsigned r = bits & flagMask & ~unsigned(getInherantFlags());
    if (!r)
        return;
    unsigned used = 0;
    for (int i = 0; i < getChildCount(); ++i)
        if (kvNode* child = getChild(i))
            used |= unsigned(child->_flags);
    r &= ~used;
    if (!r)
        return;
    setFlags(int(r), false);
    for (int i = 0; i < getParentCount(); ++i)
        if (auto* parent = static_cast<kvGroup*>(getParent(i));
            parent && parent->isOfType(kvGroup::getClassMeta()))
            parent->removeFlagsUp(r);
}

void kvGroup::userRelease() {
    for (int i = 0; i < getChildCount(); ++i)
        if (kvNode* child = getChild(i))
            child->removeParent(this);
    kvNode::userRelease();
}

// Parent lists are not stored: each child learns its groups again, once per
// slot it holds. A file is outside input: a child list that does not hold
// what it claims is refused (the group keeps no children) with an error. A
// group below itself is found by the file's read check, in one walk over all
// of the file's groups once they are read, and refused the same way.
void kvGroup::postFileRead() {
    kvNode::postFileRead();
    std::string error;
    if (_childList && !kvSgChildListIsWhole(this, &error)) {
        Core::kvCoreReportError("kvGroup::postFileRead - scene graph refused: %s\n", error.c_str());
        refuseChildren();
        _childrenRefused = true;
        return;
    }
    for (int i = 0; i < getChildCount(); ++i) {
        kvNode* child = getChild(i);
        if (!child)
            continue;
        int held = 0;
        for (int k = 0; k < getChildCount(); ++k)
            held += getChild(k) == child;
        int known = 0;
        for (int k = 0; k < child->getParentCount(); ++k)
            known += child->getParent(k) == this;
        for (; known < held; ++known)
            child->addParent(this);
        for (; known > held; --known)
            child->removeParent(this);
    }
}

void kvGroup::refuseChildren() {
    if (!_childList)
        return;
    // Only the entries the list really holds are children to let go of.
    const size_t held =
        _childList->getData() ? Core::kvCoreHeap::sizeOf(_childList->getData()) / sizeof(void*) : 0;
    const int claimed = std::max(_childList->_count, 0);
    _childList->_count =
        int(std::min<size_t>({size_t(claimed), held, size_t(std::max(_childList->_capacity, 0))}));
    while (getChildCount() > 0)
        kvGroup::removeChild(getChildCount() - 1);
}

} // namespace Zuz::Sg
