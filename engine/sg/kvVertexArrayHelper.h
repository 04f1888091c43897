#pragma once

// An object whose operations edit geometry; the game, the animation code and
// the optimizer make one through its class.

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvObject.h"

namespace Zuz::Sg {

class kvVertexArrayHelper : public Core::kvObject {
    KV_DECLARE_CLASS(kvVertexArrayHelper)
};

} // namespace Zuz::Sg
