#pragma once

// The group that moves its subtree: its matrix (child coordinates to its
// own) is stored in the node or produced for a time by an animation source.
// Also the joint of a skeleton, which computes its bone's skinning matrix.

#include <cstdint>

#include "engine/math/kvMatrix44f.h"
#include "engine/sg/kvGroup.h"
#include "engine/utils/kvStacks.h"

namespace Zuz::Core {
class kvMetaEnum;
}
namespace Zuz::Attrs {
class kvVisualAttribute;
}
namespace Zuz::Utils {
class kvMatrixObject;
}

namespace Zuz::Sg {

class kvTransformSource;
class kvTraversal;

class kvTransform : public kvGroup {
    KV_DECLARE_CLASS(kvTransform)

public:
    enum TARGET : int32_t {
        MODEL_VIEW_MATRIX = 0,
        VERTEX_BLEND_MATRIX_0 = 1,
        VERTEX_BLEND_MATRIX_1,
        VERTEX_BLEND_MATRIX_2,
        VERTEX_BLEND_MATRIX_3,
        VERTEX_BLEND_MATRIX_4,
        VERTEX_BLEND_MATRIX_5,
        VERTEX_BLEND_MATRIX_6,
        VERTEX_BLEND_MATRIX_7,
        TEXTURE_MATRIX_0 = 9,
        TEXTURE_MATRIX = 9,
        TEXTURE_MATRIX_1 = 10,
        TEXTURE_MATRIX_2,
        TEXTURE_MATRIX_3,
        TEXTURE_MATRIX_4,
        TEXTURE_MATRIX_5,
        TEXTURE_MATRIX_6,
        TEXTURE_MATRIX_7,
    };
    static Core::kvMetaEnum* getTARGETMetaEnum();

    void userInstantiate(bool bootstrap) override;
    bool isTransformable() const override;
    void transform(const Math::kvMatrix44f& m) override;
    int getInherantFlags() override { return HAS_TRANSFORM; }
    void reset() override;

    virtual void setMatrix(const Math::kvMatrix44f* m);
    virtual void setTarget(int target) { _target = target; }
    // Lets the animation source, if any, write the matrix for time (ns).
    virtual void update(long long time);

    Math::kvMatrix44f _m = Math::kvMatrix44f::identityMatrix;
    int32_t _target = MODEL_VIEW_MATRIX;
    Attrs::kvVisualAttribute* _mvm = nullptr;
    kvTransformSource* _transformInput = nullptr;
    KV_FIELD_HANDLES(_m, _target, _mvm, _transformInput)
};

KV_OBJECT_LIST_CLASS(kvTransformList, kvTransform)
KV_OBJECT_LIST_CLASS(kvTransformListList, kvTransformList)
KV_NON_REF_COUNTED_OBJECT_LIST_CLASS(kvNonRefCountedTransformList, kvTransform)

class kvTransformStack : public Utils::kvNonRefCountedObjectStack {
    KV_DECLARE_CLASS(kvTransformStack)
};

class kvJoint : public kvTransform {
    KV_DECLARE_CLASS(kvJoint)

public:
    // Computes this bone's skinning matrix and those of the joints below it,
    // with parent the matrix of the joint above in the skeleton root's frame.
    // Other children are dispatched with the joint's matrix in force on the
    // render walk's model-view stack.
    void traverseJoint(kvTraversal* trav, const Math::kvMatrix44f& parent, long long time);

    Math::kvMatrix44f _inverseOriginalTransform{};
    Utils::kvMatrixObject* _blendingMatrix = nullptr;
    KV_FIELD_HANDLES(_inverseOriginalTransform, _blendingMatrix)
};

} // namespace Zuz::Sg
