#pragma once

// Groups that capture, while the render walk passes them, the matrices in
// force at their place in the graph, for applications and shader nodes.

#include "engine/math/kvMatrix44f.h"
#include "engine/sg/kvGroup.h"

namespace Zuz::Attrs {
class kvModelViewMatrixAttr;
class kvTextureMatrixAttr;
} // namespace Zuz::Attrs

namespace Zuz::Sg {

class kvCommonTraversal;

// Records the world and model-view matrices at its place.
class kvTransformRecorder : public kvGroup {
    KV_DECLARE_CLASS(kvTransformRecorder)

public:
    virtual void traverse(kvCommonTraversal* trav);
    virtual void setMatrix(const Math::kvMatrix44f* m);
    virtual void setMvmMatrix(const Math::kvMatrix44f* m);

    Math::kvMatrix44f _m{};
    Math::kvMatrix44f _mvm{};
    KV_FIELD_HANDLES(_m, _mvm)
};

// Copies the model-view matrix into a matrix its owner keeps.
class kvStoreTransform : public kvGroup {
    KV_DECLARE_CLASS(kvStoreTransform)

public:
    virtual void traverse(kvCommonTraversal* trav);

    Math::kvMatrix44f* _pMatrix = nullptr;
    KV_FIELD_HANDLES(_pMatrix)
};

// Gives the model-view matrix to an attribute, or else to the kept matrix.
class kvModelViewTransformRecorder : public kvStoreTransform {
    KV_DECLARE_CLASS(kvModelViewTransformRecorder)

public:
    void traverse(kvCommonTraversal* trav) override;

    Attrs::kvModelViewMatrixAttr* _attr = nullptr;
    KV_FIELD_HANDLES(_attr)
};

// The same with the unit-0 texture matrix.
class kvTextureTransformRecorder : public kvStoreTransform {
    KV_DECLARE_CLASS(kvTextureTransformRecorder)

public:
    void traverse(kvCommonTraversal* trav) override;

    Attrs::kvTextureMatrixAttr* _attr = nullptr;
    KV_FIELD_HANDLES(_attr)
};

} // namespace Zuz::Sg
