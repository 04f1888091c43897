#pragma once

// Vertex-blend matrices held by reference: one bone matrix from a shared
// matrix object, or a whole bone palette sent to the context at once.

#include <cstdint>

#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvUnitAttr.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/utils/kvValueObjects.h"

namespace Zuz::Attrs {

class kvRefVertexBlendMatrixAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvRefVertexBlendMatrixAttr)
    KV_ATTR_OVERLOADS
    KV_UNIT_ATTR(kvRefVertexBlendMatrixAttr, _blendMatID)

public:
    // Loads blend stack _blendMatID with the matrix object's matrix; nothing
    // without a matrix object.
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext*) override {}
    virtual void setMatrixObject(Utils::kvMatrixObject* m);

    Utils::kvMatrixObject* _m = nullptr;
    uint16_t _blendMatID = 0;
    KV_FIELD_HANDLES(_m, _blendMatID)
};

class kvVertexBlendMatrixListAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvVertexBlendMatrixListAttr)
    KV_ATTR_OVERLOADS

public:
    void userDestruct() override;
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext*) override {}
    void setSkeletonTransform(const Math::kvMatrix44f& transform, const Math::kvMatrix44f& inverse);

    Utils::kvMatrixObjectList* _matrixList = nullptr;
    Math::kvMatrix44f _skeletonTransform;
    Math::kvMatrix44f _skeletonInverseTransform;
    void* _matrixCache = nullptr; // one kvMatrix44f per bone, 16-byte aligned
    bool _isSkeletonTransformIdentity = false;
    bool _isSkeletonTransformSet = false;
    int32_t _currentMatrixCount = -1;
    KV_FIELD_HANDLES(_matrixList, _skeletonTransform, _skeletonInverseTransform, _matrixCache,
                     _isSkeletonTransformIdentity, _isSkeletonTransformSet, _currentMatrixCount)
};

KV_OBJECT_LIST_CLASS(kvBlendMatrixPaletteAttrList, kvBlendMatrixPaletteAttr)

} // namespace Zuz::Attrs
