#pragma once

// Shadow-casting shader nodes: a group whose casters throw their depth from a
// light onto the receivers (self shadow) or onto a projected shadow map
// (projective shadow), and an attribute set that flattens geometry onto a
// plane (planar shadow).

#include <cstdint>

#include "engine/attrs/kvAttrLists.h"
#include "engine/attrs/kvConstantAttrs.h"
#include "engine/attrs/kvGeometryAttr.h"
#include "engine/attrs/kvLightAttr.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvRenderDestinationAttr.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/gfx/kvImage.h"
#include "engine/math/kvVec3f.h"
#include "engine/math/kvVec4f.h"
#include "engine/math/kvVolume.h"
#include "engine/sg/kvAttrSet.h"
#include "engine/sg/kvGroup.h"
#include "engine/sg/kvTraversal.h"

namespace Zuz::Sg {

class kvCommonTraversal;

class kvSelfShadowShader : public kvGroup {
    KV_DECLARE_CLASS(kvSelfShadowShader)

public:
    void userAllocateFields(bool construct) override;
    void userInstantiate(bool fromFile) override;
    void userRelease() override;
    void postFileRead() override;
    void reset() override;

    // Draws the casters' depth and the receivers in its shadow; until the
    // render traversal exists this node draws nothing of its own.
    KV_TRAVERSAL_RETURN shade(kvCommonTraversal* traversal);

    bool _inited = false;
    Math::kvVec3f _lightPosition{0, 4, 0};
    Math::kvVec3f _lightDirection{0, -1, 0};
    float _cutoffAngle = 30;
    float _zNear = 0.1f;
    float _zFar = 1000;
    Math::kvVec3f _upVector{1, 0, 0};
    kvNodeList* _shadowCasters = nullptr;
    kvNodeList* _shadowReceivers = nullptr;
    Attrs::kvModelViewMatrixAttr* _lightMVMAttr = nullptr;
    Attrs::kvProjectionMatrixAttr* _lightProjAttr = nullptr;
    Attrs::kvTextureMatrixAttr* _viewToProjectedLightTextureMatrix = nullptr;
    Attrs::kvTextureMatrixAttr* _depthTextureMatrix = nullptr;
    float _zBias = -0.1f;
    Math::kvVec4f _shadowColor{0.4f, 0.4f, 0.4f, 1};
    int32_t _shadowTexW = 512;
    int32_t _shadowTexH = 512;
    int32_t _depthIndex = 1;
    bool _updateDepthMap = true;
    Attrs::kvRenderDestinationAttr* _pShadowTexRD = nullptr;
    Attrs::kvSetRenderDestinationAttr* _pSetShadowTexRD = nullptr;
    Attrs::kvTextureAttr* _pShadowTex = nullptr;
    Attrs::kvTextureBindAttr* _pShadowTexBind0 = nullptr;
    Attrs::kvTextureBindAttr* _pShadowTexBind1 = nullptr;
    Attrs::kvTextureBindAttr* _pShadowTexBind2 = nullptr;
    Attrs::kvCopyRenderDestinationAttr* _shadowCopyBack = nullptr;
    Gfx::kvImage* _shadowCopyBackImage = nullptr;
    Attrs::kvViewportAttr* _shadowViewport = nullptr;
    Attrs::kvVectorConstantAttr* _shadowColorPixelConstant = nullptr;
    Attrs::kvTextureBindAttr* _rampTexBind1 = nullptr;
    Attrs::kvAttr* _shadowEnvironmentColor = nullptr;
    Attrs::kvLightAttr* _light = nullptr;
    Attrs::kvTexGenMatrixAttr* _depthToAlphaMatrix = nullptr;
    Attrs::kvTexGenMatrixAttr* _depthToAlphaMatrixBiased = nullptr;
    Attrs::kvColorAttr* _shadowColorAttr = nullptr;
    bool _useOrthographic = false;
    float _top = 5;
    float _bottom = -5;
    float _right = 5;
    float _left = -5;
    Attrs::kvViewportAttr* _shadowInnerViewport = nullptr;
    KV_FIELD_HANDLES(_inited, _lightPosition, _lightDirection, _cutoffAngle, _zNear, _zFar, _upVector,
                     _shadowCasters, _shadowReceivers, _lightMVMAttr, _lightProjAttr,
                     _viewToProjectedLightTextureMatrix, _depthTextureMatrix, _zBias, _shadowColor,
                     _shadowTexW, _shadowTexH, _depthIndex, _updateDepthMap, _pShadowTexRD, _pSetShadowTexRD,
                     _pShadowTex, _pShadowTexBind0, _pShadowTexBind1, _pShadowTexBind2, _shadowCopyBack,
                     _shadowCopyBackImage, _shadowViewport, _shadowColorPixelConstant, _rampTexBind1,
                     _shadowEnvironmentColor, _light, _depthToAlphaMatrix, _depthToAlphaMatrixBiased,
                     _shadowColorAttr, _useOrthographic, _top, _bottom, _right, _left, _shadowInnerViewport)
};

// Flattens its geometry onto a plane away from its lights and draws it in the
// shadow colour.
class kvPlanarShadowShader : public kvAttrSet {
    KV_DECLARE_CLASS(kvPlanarShadowShader)

public:
    void userInstantiate(bool fromFile) override;
    void userRelease() override;
    void reset() override;
    // Queues a geometry with its model-view and blend matrices for this frame.
    virtual void appendGeometry(kvGeometry* geometry, Attrs::kvModelViewMatrixAttr* modelView,
                                Attrs::kvAttr* blend);
    KV_TRAVERSAL_RETURN shade(kvCommonTraversal* traversal);
    // The plane through distance x normal, perpendicular to the normal.
    void setShadowPlane(const Math::kvVec3f& normal, float distance);
    void addLight(Attrs::kvLightAttr* light);
    // Entry i of _mvmList takes the flattening matrix of light i.
    void computeProjectionMatrices(kvCommonTraversal* traversal);
    // The matrix that moves a point (row vector) to its shadow on the plane
    // seen from the homogeneous light: k v - (plane . v) light, k = plane . light.
    static Math::kvMatrix44f flatteningMatrix(const Math::kvVec4f& plane, const Math::kvVec4f& light);
    static void initializeStatics();
    static void releaseStatics();

    Attrs::kvLightList* _lights = nullptr;
    Attrs::kvModelViewMatrixAttrList* _mvmList = nullptr;
    Math::kvVec4f _shadowPlane{0, 1, 0, 0};
    Math::kvVec4f _shadowColor{0, 0, 0, 1};
    bool _shadowUseBlend = false;
    bool _shadowUseStencil = false;
    Attrs::kvModelViewMatrixAttrList* _mats = nullptr;
    kvGeometryList* _geoms = nullptr;
    Attrs::kvAttrList* _blendmats = nullptr;
    Math::kvVolume* _savedBounds = nullptr;
    Math::kvVolume* _unused = nullptr;
    Attrs::kvColorAttr* _shadowColorAttr = nullptr;
    Attrs::kvStencilStateAttr* _stencilState = nullptr;
    KV_FIELD_HANDLES(_lights, _mvmList, _shadowPlane, _shadowColor, _shadowUseBlend, _shadowUseStencil, _mats,
                     _geoms, _blendmats, _savedBounds, _unused, _shadowColorAttr, _stencilState)
};

// Renders the casters from the light into a shadow texture (blurred when
// asked) and projects it onto the receivers.
class kvProjectiveShadowShader : public kvGroup {
    KV_DECLARE_CLASS(kvProjectiveShadowShader)

public:
    void userInstantiate(bool fromFile) override;
    void userRelease() override;
    void postFileRead() override;
    void reset() override;
    KV_TRAVERSAL_RETURN shade(kvCommonTraversal* traversal);

    Math::kvVec3f _lightPos{0, 4, 0};
    Math::kvVec3f _lightDir{0, -1, 0};
    float _cutoff = 30;
    kvNodeList* _shadowCasters = nullptr;
    kvNodeList* _shadowReceivers = nullptr;
    float _shadowFactor = 0.3f;
    int32_t _shadowTexW = 128;
    int32_t _shadowTexH = 128;
    float _shadowLightness = 0.5f;
    Attrs::kvNonRefCountedAttrList* _viewToProjectedLightTextureMatrixpAttrList = nullptr;
    Attrs::kvModelViewMatrixAttr* _lightMVMAttr = nullptr;
    Attrs::kvProjectionMatrixAttr* _lightProjAttr = nullptr;
    Attrs::kvModelViewMatrixAttr* _blurMVMAttr = nullptr;
    Attrs::kvProjectionMatrixAttr* _blurProjAttr = nullptr;
    int32_t _inited = 0;
    kvGeometry* _quadsGeom = nullptr;
    Attrs::kvGeometryAttr* _unused = nullptr;
    Attrs::kvColorAttr* _shadowColor = nullptr;
    bool _blurState = true;
    float _zNear = 0.1f;
    float _zFar = 1000;
    Math::kvVec3f _upVector{1, 0, 0};
    Attrs::kvTextureMatrixAttr* _viewToProjectedLightTextureMatrix = nullptr;
    bool _drawReceiver = true;
    bool _updateShadowMap = true;
    Attrs::kvRenderDestinationAttr* _pShadowTexRD = nullptr;
    Attrs::kvSetRenderDestinationAttr* _pSetShadowTexRD = nullptr;
    Attrs::kvTextureAttr* _pShadowTex = nullptr;
    Attrs::kvTextureBindAttr* _pShadowTexBind = nullptr;
    Attrs::kvRenderDestinationAttr* _pBlurTexRD = nullptr;
    Attrs::kvSetRenderDestinationAttr* _pSetBlurTexRD = nullptr;
    Attrs::kvTextureAttr* _pBlurTex = nullptr;
    Attrs::kvTextureBindAttr* _pBlurTexBind = nullptr;
    Attrs::kvCopyRenderDestinationAttr* _shadowCopyBack = nullptr;
    Gfx::kvImage* _shadowCopyBackImage = nullptr;
    Attrs::kvViewportAttr* _shadowViewport = nullptr;
    Attrs::kvViewportAttr* _shadowInnerViewport = nullptr;
    Attrs::kvLightAttr* _light = nullptr;
    Attrs::kvTextureBindAttr* _pShadowTexBind1 = nullptr;
    bool _useOrthographic = false;
    float _top = 5;
    float _bottom = -5;
    float _right = 5;
    float _left = -5;
    Attrs::kvTextureUnloadAttr* _unloadShadowTexRD = nullptr;
    Attrs::kvTextureUnloadAttr* _unloadBlurTexRD = nullptr;
    bool _releaseRenderDestinationAfterDraw = false;
    bool _useShadowFactor = true;
    KV_FIELD_HANDLES(_lightPos, _lightDir, _cutoff, _shadowCasters, _shadowReceivers, _shadowFactor,
                     _shadowTexW, _shadowTexH, _shadowLightness, _viewToProjectedLightTextureMatrixpAttrList,
                     _lightMVMAttr, _lightProjAttr, _blurMVMAttr, _blurProjAttr, _inited, _quadsGeom, _unused,
                     _shadowColor, _blurState, _zNear, _zFar, _upVector, _viewToProjectedLightTextureMatrix,
                     _drawReceiver, _updateShadowMap, _pShadowTexRD, _pSetShadowTexRD, _pShadowTex,
                     _pShadowTexBind, _pBlurTexRD, _pSetBlurTexRD, _pBlurTex, _pBlurTexBind, _shadowCopyBack,
                     _shadowCopyBackImage, _shadowViewport, _shadowInnerViewport, _light, _pShadowTexBind1,
                     _useOrthographic, _top, _bottom, _right, _left, _unloadShadowTexRD, _unloadBlurTexRD,
                     _releaseRenderDestinationAfterDraw, _useShadowFactor)
};

} // namespace Zuz::Sg
