#pragma once

// A node with children.

#include "engine/sg/kvNode.h"

namespace Zuz::Sg {

class kvGroup : public kvNode {
    KV_DECLARE_CLASS(kvGroup)

public:
    Core::kvObjectList* _childList = nullptr;
    KV_FIELD_HANDLES(_childList)
};

} // namespace Zuz::Sg
