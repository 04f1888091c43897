#pragma once

// A group the render traversal handles on its own; its subtree never takes a
// transform into its geometry.

#include "engine/sg/kvGroup.h"

namespace Zuz::Sg {

class kvSegment : public kvGroup {
    KV_DECLARE_CLASS(kvSegment)

public:
    bool isTransformable() const override { return false; }
};

} // namespace Zuz::Sg
