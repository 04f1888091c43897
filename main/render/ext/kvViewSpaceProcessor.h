#pragma once
// The game's shader processor: before each shade it refreshes the eye position (world space) and
// the world matrix of the geometry below the shader from the traversal's camera, so the shader's
// passes hand current values to their programs.
#include "engine/sg/kvShader.h"
#include "main/render/ext/kvGameStateAttrs.h"

namespace Zuz {

class kvViewSpaceProcessor : public Sg::kvShaderProcessor {
    KV_DECLARE_CLASS(kvViewSpaceProcessor)

public:
    bool configure(Sg::kvSimpleShader* shader, Gfx::kvCapabilityManager* capabilities) override;
    void update(Sg::kvSimpleShader* shader, Sg::kvCommonTraversal* traversal) override;

    kvEyePositionAttr* _eyePosition = nullptr;
    kvWorldMatrixAttr* _worldTransform = nullptr;
    KV_FIELD_HANDLES(_eyePosition, _worldTransform)
};

} // namespace Zuz
