#include "engine/attrs/kvStateAttrs.h"

#include <algorithm>

#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvAttrRecord.h"
#include "engine/attrs/kvRenderDestinationAttr.h"
#include "engine/attrs/kvTextureAttr.h"
#include "engine/core/object/kvMetaObject.h"
#include "engine/gfx/kvContextExtensions.h"
#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvVisualContext.h"
#include "engine/math/kvMathEnums.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Math;
using namespace Attrs::Fields;

namespace {

uint8_t low8(int32_t v) {
    return uint8_t(v & 0xFF);
}

// A switch: apply and default through one context setter and getter, the
// record one command with the flag as its byte.
template <class X>
bool recordSwitch(void* p, const X* attr, KV_DISPLAY_LIST_ATTR_CMD command, bool on,
                  kvOtherModes other = kvOtherModes::parametersOnly) {
    return kvRecord(p, attr, command, 2, other,
                    [&](kvDisplayListAttrParameters& q) { q._byte[0] = on ? 1 : 0; });
}

// Asked while an instance is being destroyed: it no longer counts itself.
bool lastInstance(kvMetaObject* meta) {
    return !meta || meta->getInstanceCount(true) == 0;
}

} // namespace

#define KV_SWITCH_ATTR_IMPL(X, def, setter, getter, command, other)                                          \
    KV_IMPLEMENT_CLASS(X, kvVisualAttribute)                                                                 \
    KV_FIELDS(X)                                                                                             \
    withDefault(KV_FIELD(_enabled, kvBoolMetaField), bool(def));                                             \
    KV_FIELDS_END                                                                                            \
    void X::apply(kvVisualContext* vc) {                                                                     \
        vc->setter(_enabled);                                                                                \
    }                                                                                                        \
    void X::synchronizeDefault(kvVisualContext* vc) {                                                        \
        setState(vc->getter());                                                                              \
    }                                                                                                        \
    bool X::compile(void* p) const {                                                                         \
        return recordSwitch(p, this, command, _enabled, other);                                              \
    }

KV_SWITCH_ATTR_IMPL(kvAlphaStateAttr, false, setAlphaTestState, getAlphaTestState,
                    KV_DISPLAY_LIST_ATTR_CMD_ALPHA_TEST_STATE, kvOtherModes::parametersOnly)
KV_SWITCH_ATTR_IMPL(kvBlendStateAttr, false, setBlendingState, getBlendingState,
                    KV_DISPLAY_LIST_ATTR_CMD_BLEND_STATE, kvOtherModes::parametersOnly)
KV_SWITCH_ATTR_IMPL(kvClippingStateAttr, true, setViewportClippingState, getViewportClippingState,
                    KV_DISPLAY_LIST_ATTR_CMD_CLIPPING_STATE, kvOtherModes::parametersOnly)
KV_SWITCH_ATTR_IMPL(kvDepthStateAttr, true, setDepthTestState, getDepthTestState,
                    KV_DISPLAY_LIST_ATTR_CMD_DEPTH_STATE, kvOtherModes::parametersOnly)
KV_SWITCH_ATTR_IMPL(kvDepthWriteStateAttr, true, setDepthWriteState, getDepthWriteState,
                    KV_DISPLAY_LIST_ATTR_CMD_DEPTH_WRITE_STATE, kvOtherModes::parametersOnly)
KV_SWITCH_ATTR_IMPL(kvFogStateAttr, false, setFogState, getFogState, KV_DISPLAY_LIST_ATTR_CMD_FOG_STATE,
                    kvOtherModes::parametersOnly)
KV_SWITCH_ATTR_IMPL(kvLightingStateAttr, false, setLightingState, getLightingState,
                    KV_DISPLAY_LIST_ATTR_CMD_LIGHTING_STATE, kvOtherModes::nothing)
KV_SWITCH_ATTR_IMPL(kvStencilStateAttr, false, setStencilState, getStencilState,
                    KV_DISPLAY_LIST_ATTR_CMD_STENCIL_STATE, kvOtherModes::nothing)
KV_SWITCH_ATTR_IMPL(kvVertexBlendStateAttr, false, setVertexBlendingState, getVertexBlendingState,
                    KV_DISPLAY_LIST_ATTR_CMD_VERTEX_BLEND_STATE, kvOtherModes::nothing)
// Normalising normals has no command of its own: the base record.
KV_IMPLEMENT_CLASS(kvNormalizeNormalsStateAttr, kvVisualAttribute)
KV_FIELDS(kvNormalizeNormalsStateAttr)
KV_FIELD(_enabled, kvBoolMetaField);
KV_FIELDS_END
void kvNormalizeNormalsStateAttr::apply(kvVisualContext* vc) {
    vc->setNormalizeNormalsState(_enabled);
}
void kvNormalizeNormalsStateAttr::synchronizeDefault(kvVisualContext* vc) {
    _enabled = vc->getNormalizeNormalsState();
}
bool kvNormalizeNormalsStateAttr::compile(void* p) const {
    return kvAttr::compile(p);
}

// Switches this back end keeps without sending.
KV_IMPLEMENT_CLASS(kvDestinationAlphaStateAttr, kvVisualAttribute)
KV_FIELDS(kvDestinationAlphaStateAttr)
withDefault(KV_FIELD(_enabled, kvBoolMetaField), true);
KV_FIELDS_END
void kvDestinationAlphaStateAttr::apply(kvVisualContext*) {}
void kvDestinationAlphaStateAttr::synchronizeDefault(kvVisualContext*) {}
bool kvDestinationAlphaStateAttr::compile(void* p) const {
    return kvAttr::compile(p);
}

KV_IMPLEMENT_CLASS(kvMatrixOptStateAttr, kvVisualAttribute)
KV_FIELDS(kvMatrixOptStateAttr)
withDefault(KV_FIELD(_enabled, kvBoolMetaField), true);
KV_FIELDS_END
void kvMatrixOptStateAttr::apply(kvVisualContext*) {}
void kvMatrixOptStateAttr::synchronizeDefault(kvVisualContext*) {}
bool kvMatrixOptStateAttr::compile(void* p) const {
    return recordSwitch(p, this, KV_DISPLAY_LIST_ATTR_CMD_MATRIX_OPT_STATE, _enabled, kvOtherModes::nothing);
}

// clang-format off
#define KV_INERT_SWITCH_ATTR_IMPL(X)                                                                       \
    KV_IMPLEMENT_CLASS(X, kvVisualAttribute)                                                               \
    KV_FIELDS(X)                                                                                           \
    KV_FIELD(_state, kvBoolMetaField);                                                                     \
    KV_FIELDS_END
// clang-format on

KV_INERT_SWITCH_ATTR_IMPL(kvBlendingControlStateAttr)
KV_INERT_SWITCH_ATTR_IMPL(kvBlendingCorrectionStateAttr)

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvAlphaFunctionAttr, kvVisualAttribute)
KV_FIELDS(kvAlphaFunctionAttr)
enumOf(KV_FIELD(_func, kvEnumMetaField), &getKV_GFX_ALPHA_FUNCTIONMetaEnum, KV_GFX_ALPHA_FUNCTION_GEQUAL);
KV_FIELD(_refValue, kvFloatMetaField);
KV_FIELDS_END

void kvAlphaFunctionAttr::apply(kvVisualContext* vc) {
    vc->setAlphaFunc(KV_GFX_ALPHA_FUNCTION(_func));
    vc->setAlphaRefValue(_refValue);
}
void kvAlphaFunctionAttr::synchronizeDefault(kvVisualContext* vc) {
    setAlphaFunc(vc->getAlphaFunc());
    setRefValue(vc->getAlphaRefValue());
}
bool kvAlphaFunctionAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_ALPHA_TEST_FUNCTION, 3, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) {
                        q.setValue(0, _refValue);
                        q._byte[1] = low8(_func);
                    });
}

// ---------------------------------------------------------------------------

kvObject* kvBlendFunctionAttr::_extension = nullptr;

KV_IMPLEMENT_CLASS(kvBlendFunctionAttr, kvVisualAttribute)
KV_FIELDS(kvBlendFunctionAttr)
enumOf(KV_FIELD(_src, kvEnumMetaField), &getKV_GFX_BLENDING_FUNCTIONMetaEnum,
       KV_GFX_BLENDING_FUNCTION_SOURCE_ALPHA);
enumOf(KV_FIELD(_dst, kvEnumMetaField), &getKV_GFX_BLENDING_FUNCTIONMetaEnum,
       KV_GFX_BLENDING_FUNCTION_ONE_MINUS_SOURCE_ALPHA);
enumOf(KV_FIELD(_eq, kvEnumMetaField), &getkvEnumMetaEnum, 0);
notCompared(sharedOnCopy(KV_OBJECT_FIELD(_blendEquationExt, kvBlendEquationExt)));
KV_FIELD(_blendConstant, kvUnsignedCharMetaField);
onChange(KV_FIELD(_blendStage, kvShortMetaField), &kvBlendFunctionAttr::synchronizeCachedUnitID);
onChange(notSaved(KV_FIELD(_blendConstantFloat, kvFloatMetaField)), &kvBlendFunctionAttr::constantChanged);
enumOf(KV_FIELD(_blendA, kvEnumMetaField), &kvBlendFunctionAttr::getBLENDING_FUNCTION_COLOR_PSX2MetaEnum, 0);
enumOf(KV_FIELD(_blendB, kvEnumMetaField), &kvBlendFunctionAttr::getBLENDING_FUNCTION_COLOR_PSX2MetaEnum, 2);
enumOf(KV_FIELD(_blendC, kvEnumMetaField), &kvBlendFunctionAttr::getBLENDING_FUNCTION_ALPHA_PSX2MetaEnum, 2);
enumOf(KV_FIELD(_blendD, kvEnumMetaField), &kvBlendFunctionAttr::getBLENDING_FUNCTION_COLOR_PSX2MetaEnum, 1);
KV_FIELDS_END

kvMetaEnum* kvBlendFunctionAttr::getBLENDING_FUNCTION_COLOR_PSX2MetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"KV_BLENDING_COLOR_SOURCE", "KV_BLENDING_COLOR_DESTINATION",
                                        "KV_BLENDING_COLOR_ZERO"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&meta, "BLENDING_FUNCTION_COLOR_PSX2", names, values, 3);
}

kvMetaEnum* kvBlendFunctionAttr::getBLENDING_FUNCTION_ALPHA_PSX2MetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"KV_BLENDING_ALPHA_SOURCE", "KV_BLENDING_ALPHA_DESTINATION",
                                        "KV_BLENDING_ALPHA_FIX"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&meta, "BLENDING_FUNCTION_ALPHA_PSX2", names, values, 3);
}

void kvBlendFunctionAttr::apply(kvVisualContext* vc) {
    vc->setBlendingSourceDestination(KV_GFX_BLENDING_FUNCTION(_src), KV_GFX_BLENDING_FUNCTION(_dst));
    if (auto* ext = static_cast<kvBlendEquationExt*>(_extension)) {
        ext->_equation = _eq;
        ext->applyEquation();
    }
}

void kvBlendFunctionAttr::synchronizeDefault(kvVisualContext* vc) {
    setSource(vc->getBlendingSource());
    setDestination(vc->getBlendingDestination());
    if (!_extension)
        _extension = vc->getExt("kvBlendEquationExt");
}

bool kvBlendFunctionAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_BLEND_FUNCTION, 31, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) {
                        q._byte[1] = low8(_src);
                        q._byte[2] = low8(_dst);
                    });
}

void kvBlendFunctionAttr::setUnitID(short unit) {
    _blendStage = unit;
    kvAttr::setUnitID(unit);
}

void kvBlendFunctionAttr::postFileRead() {
    kvAttr::postFileRead();
    kvAttr::setUnitID(_blendStage);
}

void kvBlendFunctionAttr::synchronizeCachedUnitID(kvObject* o) {
    auto* self = static_cast<kvBlendFunctionAttr*>(o);
    self->_cachedUnitID = self->_blendStage;
}

void kvBlendFunctionAttr::constantChanged(kvObject* o) {
    auto* self = static_cast<kvBlendFunctionAttr*>(o);
    self->_blendConstant = uint8_t(int(self->_blendConstantFloat * 255.0f) & 0xFF);
}

void kvBlendFunctionAttr::reset() {
    _extension = nullptr;
}

void kvBlendFunctionAttr::userDestruct() {
    if (lastInstance(getMeta()))
        _extension = nullptr;
    kvVisualAttribute::userDestruct();
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvBlendMatricesAttr, kvVisualAttribute)
KV_FIELDS(kvBlendMatricesAttr)
blockOf(KV_FIELD(_matrixCache, kvMemoryRefMetaField), kvMatrix44fMetaField::getMetaField());
KV_FIELD(_currentMatrixCount, kvUnsignedIntMetaField);
KV_FIELD(_matrixCacheCapacity, kvUnsignedIntMetaField);
KV_FIELDS_END

void kvBlendMatricesAttr::apply(kvVisualContext* vc) {
    vc->setBlendingMatrices(_currentMatrixCount, _matrixCache);
}

void kvBlendMatricesAttr::postFileRead() {
    if (_matrixCacheCapacity == 0)
        _matrixCacheCapacity = _currentMatrixCount;
}

KV_IMPLEMENT_CLASS(kvBlendMatrixPaletteAttr, kvVisualAttribute)
KV_FIELDS(kvBlendMatrixPaletteAttr)
blockOf(KV_FIELD(_matrixCache, kvMemoryRefMetaField), kvMatrix44fMetaField::getMetaField());
blockOf(KV_FIELD(_matrixIndices, kvMemoryRefMetaField), kvUnsignedIntMetaField::getMetaField());
KV_FIELD(_currentMatrixCount, kvUnsignedIntMetaField);
KV_FIELD(_capacity, kvUnsignedIntMetaField);
KV_FIELDS_END

void kvBlendMatrixPaletteAttr::apply(kvVisualContext* vc) {
    vc->setBlendingMatrices(_currentMatrixCount, _matrixCache);
}

void kvBlendMatrixPaletteAttr::postFileRead() {
    if (_capacity == 0)
        _capacity = _currentMatrixCount;
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvClearAttr, kvVisualAttribute)
KV_FIELDS(kvClearAttr)
KV_FIELD(_clearMode, kvUnsignedIntMetaField);
withDefault(KV_FIELD(_color, kvVec4fMetaField), kvVec4f(0, 0, 0, 1));
KV_FIELD(_accum, kvVec4fMetaField);
withDefault(KV_FIELD(_depth, kvDoubleMetaField), 1.0);
KV_FIELD(_stencil, kvUnsignedIntMetaField);
notSaved(withDefault(KV_FIELD(_colorPacked, kvUnsignedIntMetaField), 0xFFFFFFFFu));
notSaved(withDefault(KV_FIELD(_depthF, kvFloatMetaField), 1.0f));
KV_FIELDS_END

void kvClearAttr::derive() {
    _colorPacked = _color.packColor(KV_MATH_COLORSPACE_FORMAT_RGBA);
    _depthF = float(_depth);
}

void kvClearAttr::userConstruct() {
    kvVisualAttribute::userConstruct();
    derive();
}

void kvClearAttr::postFileRead() {
    kvVisualAttribute::postFileRead();
    derive();
}

void kvClearAttr::apply(kvVisualContext* vc) {
    vc->setClearDepth(_depthF);
    vc->setClearColor(_colorPacked);
    vc->setClearStencil(_stencil);
    if (_clearMode != 0)
        vc->clearRenderDestination(_clearMode);
}

void kvClearAttr::synchronizeDefault(kvVisualContext* vc) {
    _stencil = vc->getClearStencil();
    _depthF = vc->getClearDepth();
    _depth = _depthF;
    _colorPacked = vc->getClearColor();
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvColorAttr, kvVisualAttribute)
KV_FIELDS(kvColorAttr)
onChange(withDefault(KV_FIELD(_color, kvVec4fMetaField), kvVec4f(1, 1, 1, 1)), &kvColorAttr::colorChanged);
notSaved(withDefault(KV_FIELD(_colorPacked, kvUnsignedIntMetaField), 0xFFFFFFFFu));
KV_FIELDS_END

void kvColorAttr::colorChanged(kvObject* o) {
    auto* self = static_cast<kvColorAttr*>(o);
    self->_colorPacked = self->_color.packColor(KV_MATH_COLORSPACE_FORMAT_RGBA);
}

void kvColorAttr::userConstruct() {
    kvVisualAttribute::userConstruct();
    colorChanged(this);
}

void kvColorAttr::postFileRead() {
    kvVisualAttribute::postFileRead();
    colorChanged(this);
}

void kvColorAttr::set(const kvVec4f& color) {
    _color = color;
    colorChanged(this);
}

void kvColorAttr::apply(kvVisualContext* vc) {
    vc->setColor(_colorPacked);
}
void kvColorAttr::synchronizeDefault(kvVisualContext* vc) {
    _colorPacked = vc->getColor();
}

bool kvColorAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_COLOR, 15, kvOtherModes::alignedParameters,
                    [&](kvDisplayListAttrParameters& q) {
                        kvVec4f c;
                        c.unpackColor(KV_MATH_COLORSPACE_FORMAT_RGBA, _colorPacked);
                        q._word[0] = c.packColor(KV_MATH_COLORSPACE_FORMAT_RGBA);
                    });
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvColorMaskAttr, kvVisualAttribute)
KV_FIELDS(kvColorMaskAttr)
withDefault(KV_FIELD(_red, kvBoolMetaField), true);
withDefault(KV_FIELD(_green, kvBoolMetaField), true);
withDefault(KV_FIELD(_blue, kvBoolMetaField), true);
withDefault(KV_FIELD(_alpha, kvBoolMetaField), true);
KV_FIELD(_unused, kvUnsignedIntMetaField);
KV_FIELDS_END

void kvColorMaskAttr::setMask(bool r, bool g, bool b, bool a) {
    _red = r;
    _green = g;
    _blue = b;
    _alpha = a;
}
void kvColorMaskAttr::apply(kvVisualContext* vc) {
    vc->setColorMask(_red, _green, _blue, _alpha);
}
void kvColorMaskAttr::synchronizeDefault(kvVisualContext* vc) {
    vc->getColorMask(_red, _green, _blue, _alpha);
}

KV_IMPLEMENT_CLASS(kvColorScalerStateAttr, kvVisualAttribute)
KV_FIELDS(kvColorScalerStateAttr)
enumOf(KV_FIELD(_state, kvEnumMetaField), &getkvEnumMetaEnum, 1);
KV_FIELDS_END

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvCopyRenderDestinationAttr, kvVisualAttribute)
KV_FIELDS(kvCopyRenderDestinationAttr)
enumOf(KV_FIELD(_copyType, kvEnumMetaField), &kvCopyRenderDestinationAttr::getCopyTypeMetaEnum, 0);
KV_OBJECT_FIELD(_pRDAttr, kvRenderDestinationAttr);
KV_OBJECT_FIELD(_pImage, kvImage);
KV_OBJECT_FIELD(_pTextureAttr, kvTextureAttr);
KV_FIELD(_sourceX, kvIntMetaField);
KV_FIELD(_sourceY, kvIntMetaField);
KV_FIELD(_destinationX, kvIntMetaField);
KV_FIELD(_destinationY, kvIntMetaField);
KV_FIELD(_sizeW, kvIntMetaField);
KV_FIELD(_sizeH, kvIntMetaField);
KV_FIELDS_END

kvMetaEnum* kvCopyRenderDestinationAttr::getCopyTypeMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {
        "NOT_SET", "FROM_RENDERDESTINATION_TO_TEXTURE", "FROM_RENDERDESTINATION_TO_MEMORY",
        "FROM_RENDERDESTINATION_DEPTH_TO_TEXTURE", "FROM_RENDERDESTINATION_DEPTH_TO_MEMORY"};
    static const int values[] = {0, 1, 2, 3, 4};
    return kvLazyMetaEnum(&meta, "CopyType", names, values, 5);
}

void kvCopyRenderDestinationAttr::apply(kvVisualContext* vc) {
    const int source = _pRDAttr ? _pRDAttr->_iRDHandle : vc->getCurrentRenderDestination();
    switch (_copyType) {
    case 1:
        if (!_pTextureAttr)
            return;
        if (_pTextureAttr->_texId < 0)
            _pTextureAttr->apply(vc);
        vc->copyRenderDestinationToTexture(source, _pTextureAttr->_texId, _sourceX, _sourceY, _sizeW, _sizeH,
                                           _destinationX, _destinationY);
        break;
    case 2:
        vc->copyRenderDestinationToMemory(source, _pImage, _sourceX, _sourceY, _sizeW, _sizeH);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvCullFaceAttr, kvVisualAttribute)
KV_FIELDS(kvCullFaceAttr)
KV_FIELD(_enabled, kvBoolMetaField);
enumOf(KV_FIELD(_mode, kvEnumMetaField), &getKV_GFX_CULL_FACE_MODEMetaEnum, KV_GFX_CULL_FACE_MODE_BACK);
KV_FIELDS_END

void kvCullFaceAttr::apply(kvVisualContext* vc) {
    vc->setCullFaceState(_enabled);
    vc->setCullFaceMode(KV_GFX_CULL_FACE_MODE(_mode));
}
void kvCullFaceAttr::synchronizeDefault(kvVisualContext* vc) {
    setState(vc->getCullFaceState());
    setMode(vc->getCullFaceMode());
}
bool kvCullFaceAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_CULLFACE, 6, kvOtherModes::parametersOnly,
                    [&](kvDisplayListAttrParameters& q) {
                        q._byte[0] = _enabled ? 1 : 0;
                        q._byte[1] = low8(_mode);
                    });
}

// ---------------------------------------------------------------------------

kvObject* kvDecalAttr::_extension = nullptr;

KV_IMPLEMENT_CLASS(kvDecalAttr, kvVisualAttribute)
KV_FIELDS(kvDecalAttr)
KV_FIELD(_decalOffset, kvUnsignedIntMetaField);
KV_FIELDS_END

// The decal extension carries its offset as a field; a context that offers
// one reads it from there.
void kvDecalAttr::apply(kvVisualContext*) {
    if (auto* ext = static_cast<kvDecalExt*>(_extension))
        ext->_decalOffset = _decalOffset;
}

void kvDecalAttr::synchronizeDefault(kvVisualContext* vc) {
    if (!_extension)
        _extension = vc->getExt("kvDecalExt");
    if (auto* ext = static_cast<kvDecalExt*>(_extension))
        _decalOffset = ext->_decalOffset;
}

void kvDecalAttr::userDestruct() {
    if (lastInstance(getMeta()))
        _extension = nullptr;
    kvVisualAttribute::userDestruct();
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvDepthFunctionAttr, kvVisualAttribute)
KV_FIELDS(kvDepthFunctionAttr)
enumOf(KV_FIELD(_func, kvEnumMetaField), &getKV_GFX_DEPTH_TEST_FUNCTIONMetaEnum,
       KV_GFX_DEPTH_TEST_FUNCTION_LEQUAL);
KV_FIELDS_END

void kvDepthFunctionAttr::apply(kvVisualContext* vc) {
    vc->setDepthTestFunction(KV_GFX_DEPTH_TEST_FUNCTION(_func));
}
void kvDepthFunctionAttr::synchronizeDefault(kvVisualContext* vc) {
    setFunc(vc->getDepthTestFunction());
}
bool kvDepthFunctionAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_DEPTH_FUNCTION, 8, kvOtherModes::parametersOnly,
                    [&](kvDisplayListAttrParameters& q) { q._byte[1] = low8(_func); });
}

KV_IMPLEMENT_CLASS(kvDestinationAlphaAttr, kvVisualAttribute)
KV_FIELDS(kvDestinationAlphaAttr)
KV_FIELD(_enabled, kvBoolMetaField);
withDefault(KV_FIELD(_alpha, kvUnsignedCharMetaField), uint8_t(255));
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvDestinationAlphaFunctionAttr, kvVisualAttribute)
KV_FIELDS(kvDestinationAlphaFunctionAttr)
withDefault(KV_FIELD(_refValue, kvFloatMetaField), 1.0f);
KV_FIELDS_END

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvDitherStateAttr, kvVisualAttribute)
KV_FIELDS(kvDitherStateAttr)
KV_FIELD(_enabled, kvBoolMetaField);
withDefault(KV_FIELD(_matrix, kvUnsignedLongMetaField), uint64_t(0x4071263571603524ull));
KV_FIELDS_END

void kvDitherStateAttr::apply(kvVisualContext* vc) {
    vc->setDitherState(_enabled);
}
void kvDitherStateAttr::synchronizeDefault(kvVisualContext* vc) {
    setState(vc->_ditherState);
}
bool kvDitherStateAttr::compile(void* p) const {
    return recordSwitch(p, this, KV_DISPLAY_LIST_ATTR_CMD_DITHER_STATE, _enabled);
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvFogAttr, kvVisualAttribute)
KV_FIELDS(kvFogAttr)
enumOf(KV_FIELD(_mode, kvEnumMetaField), &getKV_GFX_FOG_MODEMetaEnum, KV_GFX_FOG_MODE_EXP2);
KV_FIELD(_nearVal, kvFloatMetaField);
withDefault(KV_FIELD(_farVal, kvFloatMetaField), 1000.0f);
KV_FIELD(_density, kvFloatMetaField);
withDefault(KV_FIELD(_color, kvVec4fMetaField), kvVec4f(0, 0, 0, 1));
KV_FIELDS_END

void kvFogAttr::apply(kvVisualContext* vc) {
    vc->setFogMode(KV_GFX_FOG_MODE(_mode));
    vc->setFogDensity(_density);
    vc->setFogColor(_color);
    vc->setFogNear(_nearVal);
    vc->setFogFar(_farVal);
}

void kvFogAttr::synchronizeDefault(kvVisualContext* vc) {
    _mode = vc->getFogMode();
    _density = vc->getFogDensity();
    vc->getFogColor(_color);
    _nearVal = vc->getFogNear();
    _farVal = vc->getFogFar();
}

bool kvFogAttr::compile(void* raw) const {
    auto* p = static_cast<kvDisplayListAttrParameters*>(raw);
    p->padForWord();
    if (p->_compileMode != KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE)
        return true;
    p->appendByte(KV_DISPLAY_LIST_ATTR_CMD_FOG);
    p->setValue(0, _nearVal);
    p->setValue(1, _farVal);
    p->setValue(2, _density);
    p->_color[0] = _color;
    p->_byte[1] = low8(_mode);
    p->_kind = 10;
    p->storeParameters(this);
    return true;
}

// ---------------------------------------------------------------------------

namespace {
kvVec4f clamp01(const kvVec4f& c) {
    auto f = [](float v) { return std::min(std::max(v, 0.0f), 1.0f); };
    return kvVec4f(f(c.x), f(c.y), f(c.z), f(c.w));
}
} // namespace

KV_IMPLEMENT_CLASS(kvMaterialAttr, kvVisualAttribute)
KV_FIELDS(kvMaterialAttr)
KV_FIELD(_shininess, kvFloatMetaField);
withDefault(KV_FIELD(_diffuse, kvVec4fMetaField), kvVec4f(0, 0, 0, 1));
withDefault(KV_FIELD(_ambient, kvVec4fMetaField), kvVec4f(0, 0, 0, 1));
withDefault(KV_FIELD(_emission, kvVec4fMetaField), kvVec4f(0, 0, 0, 1));
withDefault(KV_FIELD(_specular, kvVec4fMetaField), kvVec4f(0, 0, 0, 1));
KV_FIELD(_flags, kvUnsignedIntMetaField);
KV_FIELDS_END

void kvMaterialAttr::setDiffuse(const kvVec4f& c) {
    _diffuse = clamp01(c);
}
void kvMaterialAttr::setEmissive(const kvVec4f& c) {
    _emission = clamp01(c);
}
void kvMaterialAttr::setAmbient(const kvVec4f& c) {
    _ambient = clamp01(c);
}
void kvMaterialAttr::setSpecular(const kvVec4f& c) {
    _specular = clamp01(c);
}

void kvMaterialAttr::apply(kvVisualContext* vc) {
    vc->setMaterial(_ambient, _diffuse, _specular, _emission, _shininess);
}

void kvMaterialAttr::synchronizeDefault(kvVisualContext* vc) {
    kvVec4f c;
    vc->getMaterialAmbient(c);
    setAmbient(c);
    vc->getMaterialDiffuse(c);
    setDiffuse(c);
    vc->getMaterialSpecular(c);
    setSpecular(c);
    vc->getMaterialEmissive(c);
    setEmissive(c);
    setShininess(vc->getMaterialShininess());
}

bool kvMaterialAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_MATERIAL, 14, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) {
                        q._color[0] = _ambient;
                        q._color[1] = _diffuse;
                        q._color[2] = _specular;
                        q._color[3] = _emission;
                        q.setValue(0, _shininess);
                    });
}

KV_IMPLEMENT_CLASS(kvMaterialModeAttr, kvVisualAttribute)
KV_FIELDS(kvMaterialModeAttr)
enumOf(KV_FIELD(_mode, kvEnumMetaField), &getKV_GFX_MATERIAL_COMPONENTMetaEnum,
       KV_GFX_MATERIAL_COMPONENT_NONE);
KV_FIELDS_END

void kvMaterialModeAttr::apply(kvVisualContext* vc) {
    vc->setMaterialColorMode(KV_GFX_MATERIAL_COMPONENT(_mode));
}
void kvMaterialModeAttr::synchronizeDefault(kvVisualContext* vc) {
    _mode = vc->getMaterialColorMode();
}
bool kvMaterialModeAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_MATERIAL_MODE, 8, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) { q._byte[1] = low8(_mode); });
}

KV_IMPLEMENT_CLASS(kvMaterialSpecularStateAttr, kvVisualAttribute)
KV_FIELDS(kvMaterialSpecularStateAttr)
KV_FIELD(_state, kvBoolMetaField);
KV_FIELDS_END

void kvMaterialSpecularStateAttr::apply(kvVisualContext* vc) {
    vc->setMaterialSpecularState(_state);
}
void kvMaterialSpecularStateAttr::synchronizeDefault(kvVisualContext* vc) {
    _state = vc->getMaterialSpecularState();
}
bool kvMaterialSpecularStateAttr::compile(void* p) const {
    return recordSwitch(p, this, KV_DISPLAY_LIST_ATTR_CMD_MATERIAL_SPECULAR_STATE, _state,
                        kvOtherModes::nothing);
}

KV_IMPLEMENT_CLASS(kvSceneAmbientColorAttr, kvVisualAttribute)
KV_FIELDS(kvSceneAmbientColorAttr)
KV_FIELD(_color, kvVec4fMetaField);
KV_FIELDS_END

void kvSceneAmbientColorAttr::apply(kvVisualContext* vc) {
    vc->setSceneAmbient(_color);
}
void kvSceneAmbientColorAttr::synchronizeDefault(kvVisualContext* vc) {
    vc->getSceneAmbient(_color);
}
bool kvSceneAmbientColorAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_SCENE_AMBIENT_COLOR, 13, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) { q._color[0] = _color; });
}

KV_IMPLEMENT_CLASS(kvShadeModelAttr, kvVisualAttribute)
KV_FIELDS(kvShadeModelAttr)
enumOf(KV_FIELD(_mode, kvEnumMetaField), &getKV_GFX_SHADING_MODEMetaEnum, KV_GFX_SHADING_MODE_SMOOTH);
KV_FIELDS_END

void kvShadeModelAttr::apply(kvVisualContext* vc) {
    vc->setShadingMode(KV_GFX_SHADING_MODE(_mode));
}
void kvShadeModelAttr::synchronizeDefault(kvVisualContext* vc) {
    setMode(vc->getShadingMode());
}
bool kvShadeModelAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_SHADE_MODEL, 8, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) { q._byte[1] = low8(_mode); });
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvStencilFunctionAttr, kvVisualAttribute)
KV_FIELDS(kvStencilFunctionAttr)
KV_FIELD(_refVal, kvUnsignedIntMetaField);
enumOf(KV_FIELD(_func, kvEnumMetaField), &getKV_GFX_STENCIL_FUNCTIONMetaEnum, KV_GFX_STENCIL_FUNCTION_ALWAYS);
withDefault(KV_FIELD(_writeMask, kvUnsignedIntMetaField), 0xFFFFFFFFu);
withDefault(KV_FIELD(_readMask, kvUnsignedIntMetaField), 0xFFFFFFFFu);
enumOf(KV_FIELD(_stenFailOp, kvEnumMetaField), &getKV_GFX_STENCIL_OPERATIONMetaEnum, 0);
enumOf(KV_FIELD(_stenPassZPassOp, kvEnumMetaField), &getKV_GFX_STENCIL_OPERATIONMetaEnum, 0);
enumOf(KV_FIELD(_stenPassZFailOp, kvEnumMetaField), &getKV_GFX_STENCIL_OPERATIONMetaEnum, 0);
KV_FIELDS_END

void kvStencilFunctionAttr::getOps(KV_GFX_STENCIL_OPERATION* fail, KV_GFX_STENCIL_OPERATION* passZPass,
                                   KV_GFX_STENCIL_OPERATION* passZFail) const {
    if (fail)
        *fail = KV_GFX_STENCIL_OPERATION(_stenFailOp);
    if (passZPass)
        *passZPass = KV_GFX_STENCIL_OPERATION(_stenPassZPassOp);
    if (passZFail)
        *passZFail = KV_GFX_STENCIL_OPERATION(_stenPassZFailOp);
}

void kvStencilFunctionAttr::setOps(KV_GFX_STENCIL_OPERATION fail, KV_GFX_STENCIL_OPERATION passZPass,
                                   KV_GFX_STENCIL_OPERATION passZFail) {
    _stenFailOp = fail;
    _stenPassZPassOp = passZPass;
    _stenPassZFailOp = passZFail;
}

void kvStencilFunctionAttr::apply(kvVisualContext* vc) {
    vc->setStencilOps(KV_GFX_STENCIL_OPERATION(_stenFailOp), KV_GFX_STENCIL_OPERATION(_stenPassZPassOp),
                      KV_GFX_STENCIL_OPERATION(_stenPassZFailOp));
    vc->setStencilRefVal(_refVal);
    vc->setStencilFunc(KV_GFX_STENCIL_FUNCTION(_func));
    vc->setStencilReadMask(_readMask);
    vc->setStencilWriteMask(_writeMask);
}

void kvStencilFunctionAttr::synchronizeDefault(kvVisualContext* vc) {
    setRefVal(vc->getStencilRefVal());
    setFunction(vc->getStencilFunc());
}

bool kvStencilFunctionAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_STENCIL_FUNCTION, 24, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) {
                        KV_GFX_STENCIL_OPERATION ops[3];
                        getOps(&ops[0], &ops[1], &ops[2]);
                        q._word[0] = getRefVal();
                        q._word[1] = _readMask;
                        q._word[2] = _writeMask;
                        q._byte[1] = low8(_func);
                        q._byte[2] = low8(ops[0]);
                        q._byte[3] = low8(ops[1]);
                        q._byte[4] = low8(ops[2]);
                    });
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvScissorAttr, kvVisualAttribute)
KV_FIELDS(kvScissorAttr)
KV_FIELD(_enb, kvBoolMetaField);
KV_FIELD(_x, kvIntMetaField);
KV_FIELD(_y, kvIntMetaField);
withDefault(KV_FIELD(_w, kvIntMetaField), int32_t(640));
withDefault(KV_FIELD(_h, kvIntMetaField), int32_t(480));
KV_FIELDS_END

void kvScissorAttr::setRegion(int x, int y, int w, int h) {
    _x = x;
    _y = y;
    _w = w;
    _h = h;
}
void kvScissorAttr::apply(kvVisualContext* vc) {
    vc->setScissor(_x, _y, _w, _h);
}
void kvScissorAttr::synchronizeDefault(kvVisualContext* vc) {
    vc->getScissor(_x, _y, _w, _h);
}
bool kvScissorAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_SCISSOR, 26, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) {
                        q._word[0] = uint32_t(_x);
                        q._word[1] = uint32_t(_y);
                        q._word[2] = uint32_t(_w);
                        q._word[3] = uint32_t(_h);
                    });
}

KV_IMPLEMENT_CLASS(kvScissorTypeAttr, kvVisualAttribute)
KV_FIELDS(kvScissorTypeAttr)
enumOf(KV_FIELD(_type, kvEnumMetaField), &getKV_GFX_SCISSOR_TYPEMetaEnum,
       KV_GFX_SCISSOR_TYPE_EQUALS_VIEWPORT);
KV_FIELDS_END

void kvScissorTypeAttr::apply(kvVisualContext* vc) {
    vc->setScissorType(KV_GFX_SCISSOR_TYPE(_type));
}
void kvScissorTypeAttr::synchronizeDefault(kvVisualContext* vc) {
    _type = vc->getScissorType();
}
bool kvScissorTypeAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_SCISSOR_TYPE, 8, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) { q._byte[1] = low8(_type); });
}

KV_IMPLEMENT_CLASS(kvViewportAttr, kvVisualAttribute)
KV_FIELDS(kvViewportAttr)
KV_FIELD(_x, kvIntMetaField);
KV_FIELD(_y, kvIntMetaField);
withDefault(KV_FIELD(_w, kvIntMetaField), int32_t(639));
withDefault(KV_FIELD(_h, kvIntMetaField), int32_t(447));
runTimeShared(KV_OBJECT_FIELD(_scissorExt, kvScissorExt));
KV_FIELD(_nearZ, kvFloatMetaField);
withDefault(KV_FIELD(_farZ, kvFloatMetaField), 1.0f);
KV_FIELDS_END

void kvViewportAttr::setRegion(int x, int y, int w, int h, float nearZ, float farZ) {
    _x = x;
    _y = y;
    _w = w;
    _h = h;
    _nearZ = nearZ;
    _farZ = farZ;
}
void kvViewportAttr::apply(kvVisualContext* vc) {
    vc->setViewport(_x, _y, _w, _h, _nearZ, _farZ);
}
void kvViewportAttr::synchronizeDefault(kvVisualContext* vc) {
    vc->getViewport(_x, _y, _w, _h, _nearZ, _farZ);
}
bool kvViewportAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_VIEWPORT, 29, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) {
                        q._word[0] = uint32_t(_x);
                        q._word[1] = uint32_t(_y);
                        q._word[2] = uint32_t(_w);
                        q._word[3] = uint32_t(_h);
                        q.setValue(0, _nearZ);
                        q.setValue(1, _farZ);
                    });
}

KV_IMPLEMENT_CLASS(kvPolygonModeAttr, kvVisualAttribute)
KV_FIELDS(kvPolygonModeAttr)
enumOf(KV_FIELD(_mode, kvEnumMetaField), &getKV_GFX_RENDER_MODEMetaEnum, KV_GFX_RENDER_MODE_FILL);
KV_FIELDS_END

void kvPolygonModeAttr::apply(kvVisualContext* vc) {
    vc->setRenderMode(KV_GFX_RENDER_MODE(_mode));
}
void kvPolygonModeAttr::synchronizeDefault(kvVisualContext* vc) {
    setMode(vc->getRenderMode());
}
bool kvPolygonModeAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_POLYGON_MODE, 8, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) { q._byte[1] = low8(_mode); });
}

KV_IMPLEMENT_CLASS(kvLineWidthAttr, kvVisualAttribute)
KV_FIELDS(kvLineWidthAttr)
withDefault(KV_FIELD(_width, kvFloatMetaField), 1.0f);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvMultiPassStateAttr, kvVisualAttribute)
KV_FIELDS(kvMultiPassStateAttr)
KV_FIELD(_numPasses, kvIntMetaField);
KV_FIELDS_END

bool kvMultiPassStateAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_MULTIPASS_STATE, 15, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) { q._word[0] = uint32_t(_numPasses); });
}

KV_IMPLEMENT_CLASS(kvRenderListAttr, kvVisualAttribute)
KV_FIELDS(kvRenderListAttr)
notSaved(withDefault(KV_FIELD(_handle, kvIntMetaField), int32_t(-1)));
runTimeShared(KV_OBJECT_FIELD(_vc, kvVisualContext));
KV_FIELDS_END

void kvRenderListAttr::apply(kvVisualContext* vc) {
    if (_handle >= 0)
        vc->executeRenderList(_handle);
}

void kvRenderListAttr::reset() {
    if (_handle != -1 && _vc)
        _vc->deleteRenderList(_handle);
    _handle = -1;
    setVisualContext(nullptr);
}

void kvRenderListAttr::userDestruct() {
    reset();
    kvVisualAttribute::userDestruct();
}

void kvRenderListAttr::setVisualContext(kvVisualContext* vc) {
    kvSmartPointerAssign(_vc, vc);
}

KV_IMPLEMENT_CLASS(kvMacroTextureRegionAttr, kvVisualAttribute)
KV_FIELDS(kvMacroTextureRegionAttr)
KV_FIELD(_minU, kvUnsignedIntMetaField);
KV_FIELD(_minV, kvUnsignedIntMetaField);
KV_FIELD(_maxU, kvUnsignedIntMetaField);
KV_FIELD(_maxV, kvUnsignedIntMetaField);
KV_FIELDS_END

bool kvMacroTextureRegionAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_MACRO_TEXTURE_REGION, 26, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) {
                        q._word[0] = _minU;
                        q._word[1] = _maxU;
                        q._word[2] = _minV;
                        q._word[3] = _maxV;
                    });
}

KV_IMPLEMENT_CLASS(kvMipMapAttr, kvVisualAttribute)
KV_FIELDS(kvMipMapAttr)
KV_FIELD(_l, kvIntMetaField);
withDefault(KV_FIELD(_k, kvFloatMetaField), -4.0f);
KV_FIELDS_END

bool kvMipMapAttr::compile(void* p) const {
    return kvRecord(p, this, KV_DISPLAY_LIST_ATTR_CMD_MIPMAP, 19, kvOtherModes::nothing,
                    [&](kvDisplayListAttrParameters& q) {
                        q._word[0] = uint32_t(_l);
                        q.setValue(0, _k);
                    });
}

KV_IMPLEMENT_CLASS(kvTimeAttr, kvVisualAttribute)
KV_FIELDS(kvTimeAttr)
KV_FIELD(_time, kvLongMetaField);
KV_FIELDS_END

void kvTimeAttr::apply(kvVisualContext* vc) {
    vc->_renderingTime = _time;
}
void kvTimeAttr::synchronizeDefault(kvVisualContext* vc) {
    _time = vc->_renderingTime;
}

} // namespace Zuz::Attrs
