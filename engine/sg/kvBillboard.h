#pragma once

// A group that turns its subtree to face the eye: about the up axis, about
// an axis of its own, or about its pivot point.

#include <cstdint>

#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec3f.h"
#include "engine/sg/kvGroup.h"

namespace Zuz::Attrs {
class kvModelViewMatrixAttr;
}

namespace Zuz::Sg {

class kvBillboard : public kvGroup {
    KV_DECLARE_CLASS(kvBillboard)

public:
    enum Mode : int32_t { ABOUT_UP = 0, ABOUT_AXIS = 1, ABOUT_POINT_WORLD_UP = 2, ABOUT_POINT_EYE_UP = 3 };

    bool isTransformable() const override { return false; }

    // The model matrix that replaces model (node to world) for the subtree,
    // facing the eye whose world matrix is eye.
    void computeTransform(Math::kvMatrix44f* out, const Math::kvMatrix44f* model,
                          const Math::kvMatrix44f* eye);

    int32_t _mode = ABOUT_UP;
    Math::kvVec3f _axis{0, 0, 1};
    Math::kvVec3f _origin;
    Attrs::kvModelViewMatrixAttr* _mvm = nullptr;
    KV_FIELD_HANDLES(_mode, _axis, _origin, _mvm)
};

// The rotation whose local y axis is up and whose local z axis points along
// the part of dir perpendicular to up.
void g_rotateTo(Math::kvMatrix44f& out, const Math::kvVec3f& up, const Math::kvVec3f& dir);

} // namespace Zuz::Sg
