#include "engine/sg/kvTransformRecorder.h"

#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/math/kvMathMetaField.h"
#include "engine/sg/kvAttrStackManager.h"
#include "engine/sg/kvCommonTraversal.h"

namespace Zuz::Sg {

using namespace Core;
using Math::kvMatrix44f;

namespace {

const kvMatrix44f* currentModelView(kvCommonTraversal* trav) {
    return trav ? trav->topModelViewMatrix() : nullptr;
}

const kvMatrix44f* currentTextureMatrix(kvCommonTraversal* trav) {
    kvAttrStackManager* stacks = trav ? trav->getAttrStackManager() : nullptr;
    kvAttrStack* stack = stacks ? stacks->getStack(Attrs::kvTextureMatrixAttr::getClassMeta(), 0) : nullptr;
    Attrs::kvAttr* top = stack ? stack->topEntry() : nullptr;
    return top ? &static_cast<Attrs::kvTextureMatrixAttr*>(top)->_m : nullptr;
}

} // namespace

KV_IMPLEMENT_CLASS(kvTransformRecorder, kvGroup)
KV_FIELDS(kvTransformRecorder)
KV_FIELD(_m, Math::kvMatrix44fMetaField);
KV_FIELD(_mvm, Math::kvMatrix44fMetaField);
KV_FIELDS_END

void kvTransformRecorder::traverse(kvCommonTraversal* trav) {
    const kvMatrix44f* mv = currentModelView(trav);
    if (!mv)
        return;
    kvMatrix44f world;
    world.multiply(*mv, trav->_viewMatInv);
    setMatrix(&world);
    setMvmMatrix(mv);
}

void kvTransformRecorder::setMatrix(const kvMatrix44f* m) {
    if (m)
        _m = *m;
}

void kvTransformRecorder::setMvmMatrix(const kvMatrix44f* m) {
    if (m)
        _mvm = *m;
}

KV_IMPLEMENT_CLASS(kvStoreTransform, kvGroup)
KV_FIELDS(kvStoreTransform)
Attrs::Fields::notSaved(KV_FIELD(_pMatrix, kvRawRefMetaField));
KV_FIELDS_END

void kvStoreTransform::traverse(kvCommonTraversal* trav) {
    const kvMatrix44f* mv = currentModelView(trav);
    if (_pMatrix && mv)
        *_pMatrix = *mv;
}

KV_IMPLEMENT_CLASS(kvModelViewTransformRecorder, kvStoreTransform)
KV_FIELDS(kvModelViewTransformRecorder)
KV_OBJECT_FIELD(_attr, Attrs::kvModelViewMatrixAttr);
KV_FIELDS_END

void kvModelViewTransformRecorder::traverse(kvCommonTraversal* trav) {
    const kvMatrix44f* mv = currentModelView(trav);
    if (!mv)
        return;
    if (_attr)
        _attr->setMatrix(*mv);
    else if (_pMatrix)
        *_pMatrix = *mv;
}

KV_IMPLEMENT_CLASS(kvTextureTransformRecorder, kvStoreTransform)
KV_FIELDS(kvTextureTransformRecorder)
KV_OBJECT_FIELD(_attr, Attrs::kvTextureMatrixAttr);
KV_FIELDS_END

void kvTextureTransformRecorder::traverse(kvCommonTraversal* trav) {
    const kvMatrix44f* tm = currentTextureMatrix(trav);
    if (!tm)
        return;
    if (_attr)
        _attr->setMatrix(*tm);
    else if (_pMatrix)
        *_pMatrix = *tm;
}

} // namespace Zuz::Sg
