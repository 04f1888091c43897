#pragma once

// The record a scene file keeps beside its graph: the root, the textures
// and cameras found in it, the time span of its animations and its up
// direction. The lists are snapshots made by the update operations.

#include <cstdint>

#include "engine/attrs/kvAttrLists.h"
#include "engine/core/io/kvDirectory.h"
#include "engine/math/kvVec3f.h"
#include "engine/sg/kvGraphPath.h"
#include "engine/sg/kvNode.h"

namespace Zuz::Sg {

class kvSceneInfo : public Core::kvInfo {
    KV_DECLARE_CLASS(kvSceneInfo)

public:
    void* resolve(const char* name, Core::kvDirectory* directory) override;

    void setSceneGraph(kvNode* root);
    void updateAnimationTime();
    void updateAnimationTime(Core::kvDirectory* directory);
    void updateTextureList();
    void updateCameraList();

    kvNode* _sceneGraph = nullptr;
    Attrs::kvTextureList* _textures = nullptr;
    // One graph path from the root to each camera, per route.
    kvGraphPathList* _cameras = nullptr;
    int64_t _animationBegin = 0;
    int64_t _animationEnd = 0;
    Math::kvVec3f _upVector{0, 1, 0};
    kvNodeList* _sceneGraphList = nullptr;
    KV_FIELD_HANDLES(_sceneGraph, _textures, _cameras, _animationBegin, _animationEnd, _upVector,
                     _sceneGraphList)

private:
    // A directory of the root and everything reachable from it (null without a root).
    Core::kvDirectory* reachableFromRoot() const;
};

} // namespace Zuz::Sg
