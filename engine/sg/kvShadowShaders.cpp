#include "engine/sg/kvShadowShaders.h"

#include <initializer_list>
#include <iterator>

#include "engine/attrs/kvGeometryAttr2.h"
#include "engine/attrs/kvMatrixAttrs.h"
#include "engine/attrs/kvStateAttrs.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/sg/kvAttrStackManager.h"
#include "engine/sg/kvCommonTraversal.h"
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

// The depth-map technique needs render-to-texture depth comparison this back
// end does not offer: the subtree is drawn without the shadow.
KV_TRAVERSAL_RETURN kvSelfShadowShader::shade(kvCommonTraversal* traversal) {
    return traversal ? kvTraverseGroup(traversal, this) : KV_TRAVERSAL_CONTINUE;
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

// Render states every planar shadow pushes, shared by all instances.
struct PlanarShadowStatics {
    Attrs::kvBlendFunctionAttr* bf_blend = nullptr;
    Attrs::kvBlendFunctionAttr* bf_black = nullptr;
    Attrs::kvBlendStateAttr* blendEnable0 = nullptr;
    Attrs::kvLightingStateAttr* lightDisable0 = nullptr;
    Attrs::kvTextureStateAttr* textureDisable0 = nullptr;
    Attrs::kvAlphaStateAttr* alphaDisable = nullptr;
    Attrs::kvGeometryMaskAttr* gm = nullptr;
    Attrs::kvStencilFunctionAttr* sf = nullptr;
    Attrs::kvCullFaceAttr* cullingDisable = nullptr;
    bool staticsInited = false;
};
static PlanarShadowStatics gPlanar;

void kvPlanarShadowShader::initializeStatics() {
    if (gPlanar.staticsInited)
        return;
    kvMemoryPool* pool = kvGetMemoryPool(kKVMemoryPoolStatic);
    gPlanar.bf_blend = Attrs::kvBlendFunctionAttr::_instantiate(pool);
    gPlanar.bf_black = Attrs::kvBlendFunctionAttr::_instantiate(pool);
    gPlanar.bf_black->setSource(Gfx::KV_GFX_BLENDING_FUNCTION_ZERO);
    gPlanar.bf_black->setDestination(Gfx::KV_GFX_BLENDING_FUNCTION_ZERO);
    gPlanar.blendEnable0 = Attrs::kvBlendStateAttr::_instantiate(pool);
    gPlanar.blendEnable0->setState(true);
    gPlanar.lightDisable0 = Attrs::kvLightingStateAttr::_instantiate(pool);
    gPlanar.lightDisable0->setState(false);
    gPlanar.textureDisable0 = Attrs::kvTextureStateAttr::_instantiate(pool);
    gPlanar.textureDisable0->setState(false);
    gPlanar.alphaDisable = Attrs::kvAlphaStateAttr::_instantiate(pool);
    gPlanar.alphaDisable->setState(false);
    gPlanar.gm = Attrs::kvGeometryMaskAttr::_instantiate(pool);
    gPlanar.gm->_mask = 1;
    gPlanar.sf = Attrs::kvStencilFunctionAttr::_instantiate(pool);
    gPlanar.sf->setRefVal(0);
    gPlanar.sf->setFunction(Gfx::KV_GFX_STENCIL_FUNCTION_EQUAL);
    gPlanar.sf->setOps(Gfx::KV_GFX_STENCIL_OPERATION_KEEP, Gfx::KV_GFX_STENCIL_OPERATION_INCR,
                       Gfx::KV_GFX_STENCIL_OPERATION_INCR);
    gPlanar.cullingDisable = Attrs::kvCullFaceAttr::_instantiate(pool);
    gPlanar.cullingDisable->setState(false);
    gPlanar.staticsInited = true;
}

void kvPlanarShadowShader::releaseStatics() {
    if (!gPlanar.staticsInited)
        return;
    for (kvObject* o : std::initializer_list<kvObject*>{
             gPlanar.bf_blend, gPlanar.bf_black, gPlanar.blendEnable0, gPlanar.lightDisable0,
             gPlanar.textureDisable0, gPlanar.alphaDisable, gPlanar.gm, gPlanar.sf, gPlanar.cullingDisable})
        if (o)
            o->release();
    gPlanar = PlanarShadowStatics();
}

void kvPlanarShadowShader::userRelease() {
    clearQueued(this);
    // The last shader takes the shared states with it.
    if (getMeta()->getInstanceCount(false) <= 1)
        releaseStatics();
    kvAttrSet::userRelease();
}

void kvPlanarShadowShader::reset() {
    clearQueued(this);
    if (_savedBounds)
        _savedBounds->release();
    _savedBounds = nullptr;
    if (_unused)
        _unused->release();
    _unused = nullptr;
    releaseStatics();
    kvAttrSet::reset();
}

void kvPlanarShadowShader::setShadowPlane(const kvVec3f& normal, float distance) {
    _shadowPlane = kvVec4f(normal.x, normal.y, normal.z, -distance * normal.dot(normal));
}

void kvPlanarShadowShader::addLight(Attrs::kvLightAttr* light) {
    if (!light || !_lights || !_mvmList)
        return;
    _lights->append(light);
    if (auto* mvm = Attrs::kvModelViewMatrixAttr::_instantiate(getMemoryPool())) {
        _mvmList->append(mvm);
        mvm->release();
    }
}

kvMatrix44f kvPlanarShadowShader::flatteningMatrix(const kvVec4f& plane, const kvVec4f& light) {
    const float p[4] = {plane.x, plane.y, plane.z, plane.w};
    const float l[4] = {light.x, light.y, light.z, light.w};
    const float k = p[0] * l[0] + p[1] * l[1] + p[2] * l[2] + p[3] * l[3];
    kvMatrix44f s;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            s(row, column) = (row == column ? k : 0.0f) - p[row] * l[column];
    return s;
}

namespace {
kvVec4f homogeneousLight(const Attrs::kvLightAttr* light) {
    if (light->_lightType == Gfx::KV_GFX_LIGHT_TYPE_POINT)
        return kvVec4f(light->_cachedPosition.x, light->_cachedPosition.y, light->_cachedPosition.z, 1);
    return kvVec4f(-light->_cachedDirection.x, -light->_cachedDirection.y, -light->_cachedDirection.z, 0);
}
} // namespace

void kvPlanarShadowShader::computeProjectionMatrices(kvCommonTraversal*) {
    for (int i = 0; _lights && _mvmList && i < _lights->getCount() && i < _mvmList->getCount(); ++i) {
        Attrs::kvLightAttr* light = _lights->get(i);
        Attrs::kvModelViewMatrixAttr* mvm = _mvmList->get(i);
        if (light && mvm)
            mvm->_m = flatteningMatrix(_shadowPlane, homogeneousLight(light));
    }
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

// The children are drawn once per light that is on, flattened onto the plane
// in the shadow colour; the casters themselves are drawn by the rest of the
// scene, not here.
KV_TRAVERSAL_RETURN kvPlanarShadowShader::shade(kvCommonTraversal* traversal) {
    if (!traversal || !traversal->_attrStack)
        return KV_TRAVERSAL_CONTINUE;
    initializeStatics();
    kvAttrStackManager* stacks = traversal->_attrStack;
    if (_shadowColorAttr)
        _shadowColorAttr->set(_shadowColor);
    if (_stencilState)
        _stencilState->setState(_shadowUseStencil);
    Attrs::kvAttr* const overrides[] = {gPlanar.blendEnable0,
                                        gPlanar.lightDisable0,
                                        gPlanar.textureDisable0,
                                        _shadowColorAttr,
                                        gPlanar.alphaDisable,
                                        gPlanar.gm,
                                        _stencilState,
                                        gPlanar.sf,
                                        gPlanar.cullingDisable,
                                        _shadowUseBlend ? static_cast<Attrs::kvAttr*>(gPlanar.bf_blend)
                                                        : static_cast<Attrs::kvAttr*>(gPlanar.bf_black)};
    for (Attrs::kvAttr* a : overrides)
        if (a)
            stacks->pushOverride(a);
    computeProjectionMatrices(traversal);
    for (int i = 0; _lights && _mvmList && i < _lights->getCount() && i < _mvmList->getCount(); ++i) {
        Attrs::kvLightAttr* light = _lights->get(i);
        if (!light || !stacks->getLightState(light) || !_mvmList->get(i))
            continue;
        kvMatrix44f m, viewSpace;
        m.multiply(traversal->_viewMatInv, _mvmList->get(i)->_m);
        viewSpace.multiply(m, traversal->_viewMat);
        auto* projection = kvTakeFromPool<Attrs::kvProjectionMatrixAttr>(traversal->_projectionMatrixPool);
        if (!projection)
            break;
        auto* current = static_cast<Attrs::kvProjectionMatrixAttr*>(
            stacks->getCurrentAttr(Attrs::kvProjectionMatrixAttr::getClassMeta()));
        if (current)
            projection->_m.multiply(viewSpace, current->_m);
        else
            projection->_m = viewSpace;
        stacks->pushAttr(projection);
        kvTraverseGroup(traversal, this);
        stacks->popAttr(projection);
    }
    for (int i = int(std::size(overrides)) - 1; i >= 0; --i)
        if (overrides[i])
            stacks->popOverride(overrides[i]);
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

// The subtree is drawn as it is; the projected shadow texture is not laid
// over it by this back end.
KV_TRAVERSAL_RETURN kvProjectiveShadowShader::shade(kvCommonTraversal* traversal) {
    return traversal ? kvTraverseGroup(traversal, this) : KV_TRAVERSAL_CONTINUE;
}

} // namespace Zuz::Sg
