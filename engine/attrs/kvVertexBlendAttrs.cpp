#include "engine/attrs/kvVertexBlendAttrs.h"

#include <cmath>

#include "engine/attrs/kvAttrFields.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Math;
using namespace Utils;
using namespace Attrs::Fields;

KV_IMPLEMENT_CLASS(kvRefVertexBlendMatrixAttr, kvVisualAttribute)
KV_FIELDS(kvRefVertexBlendMatrixAttr)
KV_OBJECT_FIELD(_m, kvMatrixObject);
onChange(KV_FIELD(_blendMatID, kvUnsignedShortMetaField),
         &kvRefVertexBlendMatrixAttr::synchronizeCachedUnitID);
KV_FIELDS_END

void kvRefVertexBlendMatrixAttr::setMatrixObject(kvMatrixObject* m) {
    kvSmartPointerAssign(_m, m);
}

void kvRefVertexBlendMatrixAttr::apply(kvVisualContext* vc) {
    if (_m)
        vc->setMatrix(KV_GFX_MATRIX_STACK(KV_GFX_MATRIX_STACK_VERTEX_BLEND_0 + _blendMatID), _m->_m);
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvVertexBlendMatrixListAttr, kvVisualAttribute)
KV_FIELDS(kvVertexBlendMatrixListAttr)
constructed(KV_OBJECT_FIELD(_matrixList, kvMatrixObjectList));
KV_FIELD(_skeletonTransform, kvMatrix44fMetaField);
KV_FIELD(_skeletonInverseTransform, kvMatrix44fMetaField);
runTimeHandle(KV_FIELD(_matrixCache, kvRawRefMetaField));
notSaved(KV_FIELD(_isSkeletonTransformIdentity, kvBoolMetaField));
notSaved(KV_FIELD(_isSkeletonTransformSet, kvBoolMetaField));
notSaved(withDefault(KV_FIELD(_currentMatrixCount, kvIntMetaField), int32_t(-1)));
KV_FIELDS_END

void kvVertexBlendMatrixListAttr::setSkeletonTransform(const kvMatrix44f& transform,
                                                       const kvMatrix44f& inverse) {
    bool identity = true;
    for (int k = 0; k < 16; ++k)
        if (!(std::fabs(transform[k] - kvMatrix44f::identityMatrix[k]) <= 1e-6f))
            identity = false;
    _isSkeletonTransformIdentity = identity;
    _skeletonTransform = transform;
    _skeletonInverseTransform = inverse;
    _isSkeletonTransformSet = true;
}

void kvVertexBlendMatrixListAttr::apply(kvVisualContext* vc) {
    const int n = _matrixList ? _matrixList->getCount() : 0;
    if (!_isSkeletonTransformSet)
        setSkeletonTransform(_skeletonTransform, _skeletonInverseTransform);
    // The palette is made at the first apply and grows with a longer list.
    if (n > 0 && (!_matrixCache || n > _currentMatrixCount)) {
        if (_matrixCache)
            kvCoreHeap::release(_matrixCache);
        _matrixCache = kvCoreHeap::allocateAligned(getMemoryPool(), size_t(n) * sizeof(kvMatrix44f), 16);
        _currentMatrixCount = _matrixCache ? n : -1;
        if (!_matrixCache)
            return;
    }
    auto* palette = static_cast<kvMatrix44f*>(_matrixCache);
    for (int i = 0; i < n; ++i) {
        kvObject* entry = _matrixList->kvObjectList::get(i);
        // An entry that is no matrix object (a file can hold anything) counts as identity.
        const kvMatrix44f& bone = entry && entry->isOfType(kvMatrixObject::getClassMeta())
                                      ? static_cast<kvMatrixObject*>(entry)->_m
                                      : kvMatrix44f::identityMatrix;
        if (_isSkeletonTransformIdentity)
            palette[i] = bone;
        else
            palette[i].multiply(_skeletonTransform, bone);
    }
    vc->setBlendingMatrices(unsigned(n), n > 0 ? palette : nullptr);
}

void kvVertexBlendMatrixListAttr::userDestruct() {
    if (_matrixCache)
        kvCoreHeap::release(_matrixCache);
    _matrixCache = nullptr;
    _currentMatrixCount = -1;
    kvVisualAttribute::userDestruct();
}

KV_IMPLEMENT_OBJECT_LIST(kvBlendMatrixPaletteAttrList, kvObjectList, kvBlendMatrixPaletteAttr)

} // namespace Zuz::Attrs
