#pragma once

// Ready-made processors of simple shaders: a texture-matrix movie, a projected
// texture, a planar shadow, a cartoon ramp and a billboard.

#include <cstdint>

#include "engine/attrs/kvConstantAttrs.h"
#include "engine/attrs/kvLightAttr.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/math/kvVec3f.h"
#include "engine/math/kvVec4f.h"
#include "engine/sg/kvShader.h"

namespace Zuz::Sg {

// Steps a texture matrix through the cells of a movie laid out in a grid.
class kvTextureTransformMovieProcessor : public kvShaderProcessor {
    KV_DECLARE_CLASS(kvTextureTransformMovieProcessor)

public:
    bool configure(kvSimpleShader* shader, Gfx::kvCapabilityManager* capabilities) override;
    void update(kvSimpleShader* shader, kvCommonTraversal* traversal) override;
    // The cell shown at time (nanoseconds), the one after it, and how far the
    // time has gone from the first to the second (0..1).
    virtual void getAnimationCells(const long long& time, int* cell, int* nextCell, float* blend);

    // Recomputes the frame and cycle lengths after the frame rate changed.
    static void frameRateChanged(Core::kvObject* processor);

    float _framesPerSecond = 0;
    int32_t _cellCountX = 1;
    int32_t _cellCountY = 1;
    int32_t _totalCellCount = 1;
    Attrs::kvTextureMatrixAttr* _currentTextureMatrix = nullptr;
    Attrs::kvTextureMatrixAttr* _nextTextureMatrix = nullptr;
    bool _interpolateFrames = false;
    Attrs::kvVectorConstantAttr* _blendFactor = nullptr;
    float _secondsPerFrame = 0;
    float _secondsPerCycle = 0;
    float _scaleX = 0;
    float _scaleY = 0;
    float _previousCycleTime = 0;
    int64_t _previousFrameTime = 0;
    int32_t _previousCell = 0;
    float _previousBlendFactor = 0;
    KV_FIELD_HANDLES(_framesPerSecond, _cellCountX, _cellCountY, _totalCellCount, _currentTextureMatrix,
                     _nextTextureMatrix, _interpolateFrames, _blendFactor, _secondsPerFrame, _secondsPerCycle,
                     _scaleX, _scaleY, _previousCycleTime, _previousFrameTime, _previousCell,
                     _previousBlendFactor)
};

class kvProjectiveTextureProcessor : public kvShaderProcessor {
    KV_DECLARE_CLASS(kvProjectiveTextureProcessor)

public:
    bool configure(kvSimpleShader* shader, Gfx::kvCapabilityManager* capabilities) override;
    void update(kvSimpleShader* shader, kvCommonTraversal* traversal) override;

    Attrs::kvTextureMatrixAttr* _textureMatrix = nullptr;
    Math::kvVec3f _lightPosition{0, 0, 0};
    Math::kvVec3f _lightDirection{0, 1, 0};
    float _cutOffAngle = 45;
    float _zNear = 1;
    float _zFar = 1000;
    Math::kvVec3f _upVector{1, 0, 0};
    bool _isPerspective = true;
    Attrs::kvLightAttr* _light = nullptr;
    Attrs::kvTextureAttr* _lightMapTexture = nullptr;
    KV_FIELD_HANDLES(_textureMatrix, _lightPosition, _lightDirection, _cutOffAngle, _zNear, _zFar, _upVector,
                     _isPerspective, _light, _lightMapTexture)
};

class kvPlanarShadowProcessor : public kvShaderProcessor {
    KV_DECLARE_CLASS(kvPlanarShadowProcessor)

public:
    bool configure(kvSimpleShader* shader, Gfx::kvCapabilityManager* capabilities) override;
    void update(kvSimpleShader* shader, kvCommonTraversal* traversal) override;

    Attrs::kvModelViewMatrixAttr* _modelViewMatrix = nullptr;
    Attrs::kvProjectionMatrixAttr* _projectionMatrix = nullptr;
    Math::kvVec4f _shadowPlane{0, 1, 0, 0};
    Math::kvVec3f _lightPosition{0, 0, 0};
    Math::kvVec3f _lightDirection{0, 1, 0};
    bool _isPerspective = true;
    Attrs::kvLightAttr* _light = nullptr;
    KV_FIELD_HANDLES(_modelViewMatrix, _projectionMatrix, _shadowPlane, _lightPosition, _lightDirection,
                     _isPerspective, _light)
};

class kvCartoonShaderProcessor : public kvShaderProcessor {
    KV_DECLARE_CLASS(kvCartoonShaderProcessor)

public:
    bool configure(kvSimpleShader* shader, Gfx::kvCapabilityManager* capabilities) override;
    void update(kvSimpleShader* shader, kvCommonTraversal* traversal) override;

    Attrs::kvTextureMatrixAttr* _cartoonTextureMatrix = nullptr;
    Attrs::kvTextureAttr* _cartoonTexture = nullptr;
    Math::kvVec3f _lightDirection{0, 0, 1};
    Attrs::kvLightAttr* _light = nullptr;
    Math::kvVec3f _eyeDirection{0, 0, 1};
    KV_FIELD_HANDLES(_cartoonTextureMatrix, _cartoonTexture, _lightDirection, _light, _eyeDirection)
};

class kvBillboardProcessor : public kvShaderProcessor {
    KV_DECLARE_CLASS(kvBillboardProcessor)

public:
    enum BillboardMode : int32_t {
        ABOUT_UP = 0,
        ABOUT_AXIS = 1,
        ABOUT_POINT_WORLD_UP = 2,
        ABOUT_POINT_EYE_UP = 3,
    };
    static Core::kvMetaEnum* getBillboardModeMetaEnum();
    static inline Core::kvMetaEnum* BillboardMode_Meta = nullptr;

    bool configure(kvSimpleShader* shader, Gfx::kvCapabilityManager* capabilities) override;
    void update(kvSimpleShader* shader, kvCommonTraversal* traversal) override;

    int32_t _mode = ABOUT_POINT_EYE_UP;
    Math::kvVec3f _axis{0, 1, 0};
    Math::kvVec3f _origin{0, 0, 0};
    Attrs::kvModelViewMatrixAttr* _modelViewMatrix = nullptr;
    KV_FIELD_HANDLES(_mode, _axis, _origin, _modelViewMatrix)
};

} // namespace Zuz::Sg
