#pragma once

// An attribute set whose attributes override those set below it; it differs
// from a plain attribute set only by its class, which the render traversal
// dispatches on.

#include "engine/sg/kvAttrSet.h"

namespace Zuz::Sg {

class kvOverrideAttrSet : public kvAttrSet {
    KV_DECLARE_CLASS(kvOverrideAttrSet)
};

} // namespace Zuz::Sg
