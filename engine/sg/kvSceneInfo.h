#pragma once

// The info that names a scene: its root node or nodes and its cameras.

#include "engine/core/kvDirectory.h"
#include "engine/sg/kvNode.h"

namespace Zuz::Sg {

class kvSceneInfo : public Core::kvInfo {
    KV_DECLARE_CLASS(kvSceneInfo)

public:
    kvNode* _sceneGraph = nullptr;
    Core::kvObjectList* _sceneGraphList = nullptr;
    Core::kvObject* _cameras = nullptr;
    KV_FIELD_HANDLES(_sceneGraph, _sceneGraphList, _cameras)
};

} // namespace Zuz::Sg
