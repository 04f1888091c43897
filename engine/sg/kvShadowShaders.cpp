#include "engine/sg/kvShadowShaders.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvShaderFields.h"

namespace Zuz::Sg {

using namespace Core;
using namespace Math;
using namespace Sg::Fields;

// kvSelfShadowShader ---------------------------------------------------------

KV_IMPLEMENT_CLASS(kvSelfShadowShader, kvGroup)
KV_FIELDS(kvSelfShadowShader)
notSaved(KV_FIELD(_inited, kvBoolMetaField));
KV_FIELD(_lightPosition, kvVec3fMetaField)->setDefault(kvVec3f(0, 4, 0));
KV_FIELD(_lightDirection, kvVec3fMetaField)->setDefault(kvVec3f(0, -1, 0));
KV_FIELD(_cutoffAngle, kvFloatMetaField)->setDefault(30.0f);
KV_FIELD(_zNear, kvFloatMetaField)->setDefault(0.1f);
KV_FIELD(_zFar, kvFloatMetaField)->setDefault(1000.0f);
KV_FIELD(_upVector, kvVec3fMetaField)->setDefault(kvVec3f(1, 0, 0));
constructed(KV_OBJECT_FIELD(_shadowCasters, kvNodeList));
KV_OBJECT_FIELD(_shadowReceivers, kvNodeList);
notSaved(constructed(KV_OBJECT_FIELD(_lightMVMAttr, Attrs::kvModelViewMatrixAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_lightProjAttr, Attrs::kvProjectionMatrixAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_viewToProjectedLightTextureMatrix, Attrs::kvTextureMatrixAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_depthTextureMatrix, Attrs::kvTextureMatrixAttr)));
KV_FIELD(_zBias, kvFloatMetaField)->setDefault(-0.1f);
KV_FIELD(_shadowColor, kvVec4fMetaField)->setDefault(kvVec4f(0.4f, 0.4f, 0.4f, 1));
KV_FIELD(_shadowTexW, kvIntMetaField)->setDefault(512);
KV_FIELD(_shadowTexH, kvIntMetaField)->setDefault(512);
KV_FIELD(_depthIndex, kvIntMetaField)->setDefault(1);
KV_FIELD(_updateDepthMap, kvBoolMetaField)->setDefault(true);
notSaved(constructed(KV_OBJECT_FIELD(_pShadowTexRD, Attrs::kvRenderDestinationAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_pSetShadowTexRD, Attrs::kvSetRenderDestinationAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_pShadowTex, Attrs::kvTextureAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_pShadowTexBind0, Attrs::kvTextureBindAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_pShadowTexBind1, Attrs::kvTextureBindAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_pShadowTexBind2, Attrs::kvTextureBindAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_shadowCopyBack, Attrs::kvCopyRenderDestinationAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_shadowCopyBackImage, Gfx::kvImage)));
notSaved(constructed(KV_OBJECT_FIELD(_shadowViewport, Attrs::kvViewportAttr)));
notSaved(KV_OBJECT_FIELD(_shadowColorPixelConstant, Attrs::kvVectorConstantAttr));
notSaved(constructed(KV_OBJECT_FIELD(_rampTexBind1, Attrs::kvTextureBindAttr)));
notSaved(KV_OBJECT_FIELD(_shadowEnvironmentColor, Attrs::kvAttr));
KV_OBJECT_FIELD(_light, Attrs::kvLightAttr);
notSaved(constructed(KV_OBJECT_FIELD(_depthToAlphaMatrix, Attrs::kvTexGenMatrixAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_depthToAlphaMatrixBiased, Attrs::kvTexGenMatrixAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_shadowColorAttr, Attrs::kvColorAttr)));
KV_FIELD(_useOrthographic, kvBoolMetaField);
KV_FIELD(_top, kvFloatMetaField)->setDefault(5.0f);
KV_FIELD(_bottom, kvFloatMetaField)->setDefault(-5.0f);
KV_FIELD(_right, kvFloatMetaField)->setDefault(5.0f);
KV_FIELD(_left, kvFloatMetaField)->setDefault(-5.0f);
notSaved(constructed(KV_OBJECT_FIELD(_shadowInnerViewport, Attrs::kvViewportAttr)));
KV_FIELDS_END

void kvSelfShadowShader::userAllocateFields(bool construct) {
    kvGroup::userAllocateFields(construct);
}

void kvSelfShadowShader::userInstantiate(bool fromFile) {
    kvGroup::userInstantiate(fromFile);
}

void kvSelfShadowShader::userRelease() {
    kvGroup::userRelease();
}

void kvSelfShadowShader::postFileRead() {
    kvGroup::postFileRead();
    _inited = false;
}

// The depth map is made again at the next draw.
void kvSelfShadowShader::reset() {
    _inited = false;
    _updateDepthMap = true;
    kvGroup::reset();
}

KV_TRAVERSAL_RETURN kvSelfShadowShader::shade(kvCommonTraversal*) {
    return KV_TRAVERSAL_CONTINUE;
}

// kvPlanarShadowShader -------------------------------------------------------

KV_IMPLEMENT_CLASS(kvPlanarShadowShader, kvAttrSet)
KV_FIELDS(kvPlanarShadowShader)
constructed(KV_OBJECT_FIELD(_lights, Attrs::kvLightList));
constructed(KV_OBJECT_FIELD(_mvmList, Attrs::kvModelViewMatrixAttrList));
KV_FIELD(_shadowPlane, kvVec4fMetaField)->setDefault(kvVec4f(0, 1, 0, 0));
KV_FIELD(_shadowColor, kvVec4fMetaField)->setDefault(kvVec4f(0, 0, 0, 1));
KV_FIELD(_shadowUseBlend, kvBoolMetaField);
KV_FIELD(_shadowUseStencil, kvBoolMetaField);
notSaved(constructed(KV_OBJECT_FIELD(_mats, Attrs::kvModelViewMatrixAttrList)));
notSaved(constructed(KV_OBJECT_FIELD(_geoms, kvGeometryList)));
notSaved(constructed(KV_OBJECT_FIELD(_blendmats, Attrs::kvAttrList)));
notSaved(KV_OBJECT_FIELD(_savedBounds, Math::kvVolume));
notSaved(KV_OBJECT_FIELD(_unused, Math::kvVolume));
notSaved(constructed(KV_OBJECT_FIELD(_shadowColorAttr, Attrs::kvColorAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_stencilState, Attrs::kvStencilStateAttr)));
KV_FIELDS_END

void kvPlanarShadowShader::userInstantiate(bool fromFile) {
    kvAttrSet::userInstantiate(fromFile);
}

namespace {
void clearQueued(kvPlanarShadowShader* shader) {
    if (shader->_mats)
        shader->_mats->setCount(0);
    if (shader->_geoms)
        shader->_geoms->setCount(0);
    if (shader->_blendmats)
        shader->_blendmats->setCount(0);
}
} // namespace

void kvPlanarShadowShader::userRelease() {
    clearQueued(this);
    kvAttrSet::userRelease();
}

void kvPlanarShadowShader::reset() {
    clearQueued(this);
    kvAttrSet::reset();
}

// The three queues stay parallel: one entry each per geometry.
void kvPlanarShadowShader::appendGeometry(kvGeometry* geometry, Attrs::kvModelViewMatrixAttr* modelView,
                                          Attrs::kvAttr* blend) {
    if (!geometry || !_geoms || !_mats || !_blendmats)
        return;
    _geoms->append(geometry);
    _mats->append(modelView);
    _blendmats->append(blend);
}

KV_TRAVERSAL_RETURN kvPlanarShadowShader::shade(kvCommonTraversal*) {
    clearQueued(this);
    return KV_TRAVERSAL_CONTINUE;
}

// kvProjectiveShadowShader ---------------------------------------------------

KV_IMPLEMENT_CLASS(kvProjectiveShadowShader, kvGroup)
KV_FIELDS(kvProjectiveShadowShader)
KV_FIELD(_lightPos, kvVec3fMetaField)->setDefault(kvVec3f(0, 4, 0));
KV_FIELD(_lightDir, kvVec3fMetaField)->setDefault(kvVec3f(0, -1, 0));
KV_FIELD(_cutoff, kvFloatMetaField)->setDefault(30.0f);
constructed(KV_OBJECT_FIELD(_shadowCasters, kvNodeList));
KV_OBJECT_FIELD(_shadowReceivers, kvNodeList);
KV_FIELD(_shadowFactor, kvFloatMetaField)->setDefault(0.3f);
KV_FIELD(_shadowTexW, kvIntMetaField)->setDefault(128);
KV_FIELD(_shadowTexH, kvIntMetaField)->setDefault(128);
KV_FIELD(_shadowLightness, kvFloatMetaField)->setDefault(0.5f);
notSaved(constructed(KV_OBJECT_FIELD(_viewToProjectedLightTextureMatrixpAttrList,
                                     Attrs::kvNonRefCountedAttrList)));
notSaved(constructed(KV_OBJECT_FIELD(_lightMVMAttr, Attrs::kvModelViewMatrixAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_lightProjAttr, Attrs::kvProjectionMatrixAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_blurMVMAttr, Attrs::kvModelViewMatrixAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_blurProjAttr, Attrs::kvProjectionMatrixAttr)));
notSaved(KV_FIELD(_inited, kvIntMetaField))->setDefault(0);
notSaved(constructed(KV_OBJECT_FIELD(_quadsGeom, kvGeometry)));
notSaved(KV_OBJECT_FIELD(_unused, Attrs::kvGeometryAttr));
notSaved(constructed(KV_OBJECT_FIELD(_shadowColor, Attrs::kvColorAttr)));
KV_FIELD(_blurState, kvBoolMetaField)->setDefault(true);
KV_FIELD(_zNear, kvFloatMetaField)->setDefault(0.1f);
KV_FIELD(_zFar, kvFloatMetaField)->setDefault(1000.0f);
KV_FIELD(_upVector, kvVec3fMetaField)->setDefault(kvVec3f(1, 0, 0));
notSaved(constructed(KV_OBJECT_FIELD(_viewToProjectedLightTextureMatrix, Attrs::kvTextureMatrixAttr)));
KV_FIELD(_drawReceiver, kvBoolMetaField)->setDefault(true);
KV_FIELD(_updateShadowMap, kvBoolMetaField)->setDefault(true);
notSaved(constructed(KV_OBJECT_FIELD(_pShadowTexRD, Attrs::kvRenderDestinationAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_pSetShadowTexRD, Attrs::kvSetRenderDestinationAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_pShadowTex, Attrs::kvTextureAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_pShadowTexBind, Attrs::kvTextureBindAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_pBlurTexRD, Attrs::kvRenderDestinationAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_pSetBlurTexRD, Attrs::kvSetRenderDestinationAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_pBlurTex, Attrs::kvTextureAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_pBlurTexBind, Attrs::kvTextureBindAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_shadowCopyBack, Attrs::kvCopyRenderDestinationAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_shadowCopyBackImage, Gfx::kvImage)));
notSaved(constructed(KV_OBJECT_FIELD(_shadowViewport, Attrs::kvViewportAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_shadowInnerViewport, Attrs::kvViewportAttr)));
KV_OBJECT_FIELD(_light, Attrs::kvLightAttr);
notSaved(constructed(KV_OBJECT_FIELD(_pShadowTexBind1, Attrs::kvTextureBindAttr)));
KV_FIELD(_useOrthographic, kvBoolMetaField);
KV_FIELD(_top, kvFloatMetaField)->setDefault(5.0f);
KV_FIELD(_bottom, kvFloatMetaField)->setDefault(-5.0f);
KV_FIELD(_right, kvFloatMetaField)->setDefault(5.0f);
KV_FIELD(_left, kvFloatMetaField)->setDefault(-5.0f);
notSaved(constructed(KV_OBJECT_FIELD(_unloadShadowTexRD, Attrs::kvTextureUnloadAttr)));
notSaved(constructed(KV_OBJECT_FIELD(_unloadBlurTexRD, Attrs::kvTextureUnloadAttr)));
KV_FIELD(_releaseRenderDestinationAfterDraw, kvBoolMetaField);
notSaved(KV_FIELD(_useShadowFactor, kvBoolMetaField))->setDefault(true);
KV_FIELDS_END

void kvProjectiveShadowShader::userInstantiate(bool fromFile) {
    kvGroup::userInstantiate(fromFile);
}

void kvProjectiveShadowShader::userRelease() {
    kvGroup::userRelease();
}

// Run-time state starts afresh after reading: the shadow map is made again and
// the shadow factor is in use.
void kvProjectiveShadowShader::postFileRead() {
    kvGroup::postFileRead();
    _inited = 0;
    _useShadowFactor = true;
}

void kvProjectiveShadowShader::reset() {
    _inited = 0;
    _updateShadowMap = true;
    kvGroup::reset();
}

KV_TRAVERSAL_RETURN kvProjectiveShadowShader::shade(kvCommonTraversal*) {
    return KV_TRAVERSAL_CONTINUE;
}

} // namespace Zuz::Sg
