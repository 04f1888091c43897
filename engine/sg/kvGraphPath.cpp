#include "engine/sg/kvGraphPath.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvTimeTransform.h"
#include "engine/sg/kvTransform.h"

namespace Zuz::Sg {

using namespace Core;
using Math::kvMatrix44f;

KV_IMPLEMENT_CLASS(kvGraphPath, kvObject)
KV_FIELDS(kvGraphPath) {
    kvObjectRefMetaField* path = KV_OBJECT_FIELD(_path, kvNodeList);
    path->_construct = true;
    path->_resetMethod = kvMetaField::kResetByNoReset;
}
KV_FIELD(_center, Math::kvVec3fMetaField);
KV_FIELD(_length, kvFloatMetaField)->setDefault(1.0f);
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvGraphPathList, kvObjectList, kvGraphPath)
KV_IMPLEMENT_OBJECT_LIST(kvIntersectPathList, kvObjectList, kvNodeList)

kvResult kvGraphPath::configure(const kvNode* root, const kvNode* target, int n) {
    if (!_path)
        return Core::kFailure;
    _path->setCount(0);
    if (!root || !target || n < 0)
        return Core::kFailure;
    return recurse(root, target, n) ? Core::kSuccess : Core::kFailure;
}

bool kvGraphPath::recurse(const kvNode* node, const kvNode* target, int& n) {
    _path->append(const_cast<kvNode*>(node));
    if (node == target) {
        if (n == 0)
            return true;
        --n;
    }
    if (node->isOfType(kvGroup::getClassTypeLazy())) {
        const auto* group = static_cast<const kvGroup*>(node);
        for (int i = 0; i < group->getChildCount(); ++i) {
            const kvNode* child = group->getChild(i);
            if (child && recurse(child, target, n) && n == 0)
                return true;
        }
    }
    _path->remove(_path->getCount() - 1);
    return false;
}

void kvGraphPath::configure(kvNode* node) {
    if (_path && node)
        _path->append(node);
}

void kvGraphPath::configure(kvGraphPath* other) {
    if (!_path || !other || other == this)
        return;
    _path->setCount(0);
    if (other->_path)
        for (int i = 0; i < other->_path->getCount(); ++i)
            _path->append(other->_path->get(i));
}

void kvGraphPath::configure(kvNodeList* list) {
    if (!_path || list == _path)
        return;
    _path->setCount(0);
    if (list)
        for (int i = 0; i < list->getCount(); ++i)
            _path->append(list->get(i));
}

void kvGraphPath::pushNode(int i) {
    kvNode* top = getTop();
    if (!top || !top->isOfType(kvGroup::getClassTypeLazy()))
        return;
    auto* group = static_cast<kvGroup*>(top);
    if (i >= 0 && i < group->getChildCount() && group->getChild(i))
        _path->append(group->getChild(i));
}

kvNode* kvGraphPath::popNode() {
    if (getDepth() <= 1)
        return nullptr;
    kvNode* top = getTop();
    _path->remove(_path->getCount() - 1);
    return top;
}

kvNode* kvGraphPath::getTop() const {
    return getDepth() > 0 ? _path->get(getDepth() - 1) : nullptr;
}

kvNode* kvGraphPath::getParent() const {
    return getDepth() > 1 ? _path->get(getDepth() - 2) : nullptr;
}

int kvGraphPath::getTopIndex() const {
    const kvNode* parent = getParent();
    if (!parent || !parent->isOfType(kvGroup::getClassTypeLazy()))
        return -1;
    const auto* group = static_cast<const kvGroup*>(parent);
    const kvNode* top = getTop();
    for (int i = 0; i < group->getChildCount(); ++i)
        if (group->getChild(i) == top)
            return i;
    return -1;
}

void kvGraphPath::getTransformMatrix(int count, kvMatrix44f* out, long long time) const {
    if (!out)
        return;
    *out = kvMatrix44f::identityMatrix;
    for (int i = 0; i < count && i < getDepth(); ++i) {
        kvNode* node = _path->get(i);
        if (!node)
            continue;
        if (node->isOfType(kvTransform::getClassTypeLazy())) {
            auto* xf = static_cast<kvTransform*>(node);
            if (xf->_target != kvTransform::MODEL_VIEW_MATRIX)
                continue;
            xf->update(time);
            out->multiply(kvMatrix44f(xf->_m), kvMatrix44f(*out));
        } else if (node->isOfType(kvTimeTransform::getClassTypeLazy())) {
            time = static_cast<kvTimeTransform*>(node)->getTransformedTime(time);
        }
    }
}

} // namespace Zuz::Sg
