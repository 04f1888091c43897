#include "engine/sg/kvTransform.h"

#include "engine/attrs/kvAttr.h"
#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/sg/kvCommonTraversal.h"
#include "engine/sg/kvTransformSource.h"
#include "engine/sg/kvTraversal.h"
#include "engine/utils/kvValueObjects.h"

namespace Zuz::Sg {

using namespace Core;
using Math::kvMatrix44f;

KV_IMPLEMENT_CLASS(kvTransform, kvGroup)
KV_FIELDS(kvTransform)
KV_FIELD(_m, Math::kvMatrix44fMetaField)->setDefault(kvMatrix44f::identityMatrix);
KV_FIELD(_target, kvIntMetaField);
Attrs::Fields::notSaved(KV_OBJECT_FIELD(_mvm, Attrs::kvVisualAttribute));
KV_OBJECT_FIELD(_transformInput, kvTransformSource);
KV_FIELDS_END

kvMetaEnum* kvTransform::getTARGETMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {
        "MODEL_VIEW_MATRIX",     "VERTEX_BLEND_MATRIX_0", "VERTEX_BLEND_MATRIX_1", "VERTEX_BLEND_MATRIX_2",
        "VERTEX_BLEND_MATRIX_3", "VERTEX_BLEND_MATRIX_4", "VERTEX_BLEND_MATRIX_5", "VERTEX_BLEND_MATRIX_6",
        "VERTEX_BLEND_MATRIX_7", "TEXTURE_MATRIX_0",      "TEXTURE_MATRIX",        "TEXTURE_MATRIX_1",
        "TEXTURE_MATRIX_2",      "TEXTURE_MATRIX_3",      "TEXTURE_MATRIX_4",      "TEXTURE_MATRIX_5",
        "TEXTURE_MATRIX_6",      "TEXTURE_MATRIX_7"};
    static const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 10, 11, 12, 13, 14, 15, 16};
    return kvLazyMetaEnum(&meta, "TARGET", names, values, 18);
}

void kvTransform::userInstantiate(bool bootstrap) {
    kvGroup::userInstantiate(bootstrap);
    setFlags(HAS_TRANSFORM, true);
}

void kvTransform::setMatrix(const kvMatrix44f* m) {
    if (m)
        _m = *m;
}

void kvTransform::update(long long time) {
    if (_transformInput)
        _transformInput->getMatrix(_m, time);
}

bool kvTransform::isTransformable() const {
    if (getParentCount() > 1)
        return false;
    return _transformInput ? _transformInput->isTransformable() : true;
}

void kvTransform::transform(const kvMatrix44f& m) {
    if (_transformInput)
        _transformInput->transform(m);
    else
        _m.multiply(kvMatrix44f(_m), m);
}

void kvTransform::reset() {
    if (!_transformInput)
        return;
    _transformInput->reset();
    _m = kvMatrix44f::identityMatrix;
}

KV_IMPLEMENT_OBJECT_LIST(kvTransformList, kvObjectList, kvTransform)
KV_IMPLEMENT_OBJECT_LIST(kvTransformListList, kvObjectList, kvTransformList)
KV_IMPLEMENT_OBJECT_LIST(kvNonRefCountedTransformList, kvNonRefCountedObjectList, kvTransform)

KV_IMPLEMENT_CLASS(kvTransformStack, Utils::kvNonRefCountedObjectStack)
KV_NO_FIELDS(kvTransformStack)

KV_IMPLEMENT_CLASS(kvJoint, kvTransform)
KV_FIELDS(kvJoint)
KV_FIELD(_inverseOriginalTransform, Math::kvMatrix44fMetaField);
KV_OBJECT_FIELD(_blendingMatrix, Utils::kvMatrixObject);
KV_FIELDS_END

namespace {

// A non-joint child of a joint sees the joint's matrix as its model-view
// matrix; a walk without attribute stacks dispatches it as it is.
void dispatchWithMatrix(kvTraversal* trav, kvNode* child, kvMatrix44f matrix) {
    if (!trav)
        return;
    if (!trav->isOfType(kvCommonTraversal::getClassMeta())) {
        trav->dispatch(child);
        return;
    }
    auto* common = static_cast<kvCommonTraversal*>(trav);
    auto* attr = static_cast<Attrs::kvModelViewMatrixAttr*>(common->pushMatrix(&matrix));
    trav->dispatch(child);
    if (attr)
        common->popMatrix(attr);
}

} // namespace

void kvJoint::traverseJoint(kvTraversal* trav, const kvMatrix44f& parent, long long time) {
    update(time);
    kvMatrix44f world;
    world.multiply(_m, parent);
    // Every joint should have its matrix object; one read from a damaged
    // file may not, and then has no skinning matrix to write.
    if (_blendingMatrix)
        _blendingMatrix->_m.multiply(_inverseOriginalTransform, world);
    for (int i = 0; i < getChildCount(); ++i) {
        kvNode* child = getChild(i);
        if (!child)
            continue;
        if (child->getMeta() == kvJoint::getClassMeta())
            static_cast<kvJoint*>(child)->traverseJoint(trav, world, time);
        else
            dispatchWithMatrix(trav, child, world);
    }
}

} // namespace Zuz::Sg
