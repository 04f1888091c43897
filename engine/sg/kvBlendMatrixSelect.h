#pragma once

// An attribute set that carries blend-matrix indices and a skeleton transform.

#include "engine/core/object/kvDataLists.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/sg/kvAttrSet.h"

namespace Zuz::Sg {

class kvBlendMatrixSelect : public kvAttrSet {
    KV_DECLARE_CLASS(kvBlendMatrixSelect)

public:
    Core::kvIntList* _blendMatrixIndices = nullptr;
    Math::kvMatrix44f _skeletonTransform = Math::kvMatrix44f::identityMatrix;
    Math::kvMatrix44f _skeletonInverseTransform = Math::kvMatrix44f::identityMatrix;
    KV_FIELD_HANDLES(_blendMatrixIndices, _skeletonTransform, _skeletonInverseTransform)
};

} // namespace Zuz::Sg
