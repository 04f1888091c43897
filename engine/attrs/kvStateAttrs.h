#pragma once

// The attributes that each carry one piece of fixed-function render state:
// alpha test, blending, clearing, colour, culling, depth, dithering, fog,
// lighting switches and material, stencil, scissor, viewport and polygon mode.

#include <cstdint>

#include "engine/attrs/kvAttr.h"
#include "engine/gfx/kvGfxEnums.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec4f.h"

namespace Zuz::Core {
class kvMetaEnum;
}
namespace Zuz::Gfx {
class kvImage;
}

namespace Zuz::Attrs {

class kvTextureAttr;
class kvRenderDestinationAttr;

// The operations every state attribute overrides.
#define KV_STATE_ATTR_OPERATIONS                                                                             \
    KV_ATTR_OVERLOADS                                                                                        \
    void apply(Gfx::kvVisualContext* vc) override;                                                           \
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;                                              \
    bool compile(void* parameters) const override;

// A state attribute that is one switch, set through setState.
// clang-format off
#define KV_SWITCH_ATTR(X)                                                                                  \
    class X : public kvVisualAttribute {                                                                   \
        KV_DECLARE_CLASS(X)                                                                                \
        KV_STATE_ATTR_OPERATIONS                                                                           \
        virtual void setState(bool on) { _enabled = on; }                                                  \
        bool _enabled = false;                                                                             \
        KV_FIELD_HANDLES(_enabled)                                                                         \
    };
// clang-format on

KV_SWITCH_ATTR(kvAlphaStateAttr)
KV_SWITCH_ATTR(kvBlendStateAttr)
KV_SWITCH_ATTR(kvClippingStateAttr)
KV_SWITCH_ATTR(kvDepthStateAttr)
KV_SWITCH_ATTR(kvDepthWriteStateAttr)
KV_SWITCH_ATTR(kvDestinationAlphaStateAttr)
KV_SWITCH_ATTR(kvFogStateAttr)
KV_SWITCH_ATTR(kvLightingStateAttr)
KV_SWITCH_ATTR(kvStencilStateAttr)
KV_SWITCH_ATTR(kvVertexBlendStateAttr)
KV_SWITCH_ATTR(kvMatrixOptStateAttr)
KV_SWITCH_ATTR(kvNormalizeNormalsStateAttr)

// A switch that this back end keeps, saves and compares but never sends.
// clang-format off
#define KV_INERT_SWITCH_ATTR(X)                                                                            \
    class X : public kvVisualAttribute {                                                                   \
        KV_DECLARE_CLASS(X)                                                                                \
    public:                                                                                                \
        bool _state = false;                                                                               \
        KV_FIELD_HANDLES(_state)                                                                           \
    };
// clang-format on

KV_INERT_SWITCH_ATTR(kvBlendingControlStateAttr)
KV_INERT_SWITCH_ATTR(kvBlendingCorrectionStateAttr)

class kvAlphaFunctionAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvAlphaFunctionAttr)
    KV_STATE_ATTR_OPERATIONS
    virtual void setAlphaFunc(Gfx::KV_GFX_ALPHA_FUNCTION f) { _func = f; }
    virtual void setRefValue(float v) { _refValue = v; }
    int32_t _func = 0;
    float _refValue = 0;
    KV_FIELD_HANDLES(_func, _refValue)
};

class kvBlendFunctionAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvBlendFunctionAttr)
    KV_STATE_ATTR_OPERATIONS
    void setUnitID(short unit) override;
    void postFileRead() override;
    void reset() override;
    void userDestruct() override;
    virtual void setSource(Gfx::KV_GFX_BLENDING_FUNCTION f) { _src = f; }
    virtual void setDestination(Gfx::KV_GFX_BLENDING_FUNCTION f) { _dst = f; }
    static void synchronizeCachedUnitID(Core::kvObject* o);
    static void constantChanged(Core::kvObject* o);
    static Core::kvMetaEnum* getBLENDING_FUNCTION_COLOR_PSX2MetaEnum();
    static Core::kvMetaEnum* getBLENDING_FUNCTION_ALPHA_PSX2MetaEnum();

    int32_t _src = 0;
    int32_t _dst = 0;
    int32_t _eq = 0;
    Core::kvObject* _blendEquationExt = nullptr;
    uint8_t _blendConstant = 0;
    int16_t _blendStage = 0;
    float _blendConstantFloat = 0;
    int32_t _blendA = 0;
    int32_t _blendB = 0;
    int32_t _blendC = 0;
    int32_t _blendD = 0;
    KV_FIELD_HANDLES(_src, _dst, _eq, _blendEquationExt, _blendConstant, _blendStage, _blendConstantFloat,
                     _blendA, _blendB, _blendC, _blendD)

    static Core::kvObject* _extension; // the context's kvBlendEquationExt
};

class kvBlendMatricesAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvBlendMatricesAttr)
    KV_ATTR_OVERLOADS
    void apply(Gfx::kvVisualContext* vc) override;
    void postFileRead() override;
    Math::kvMatrix44f* _matrixCache = nullptr;
    uint32_t _currentMatrixCount = 0;
    uint32_t _matrixCacheCapacity = 0;
    KV_FIELD_HANDLES(_matrixCache, _currentMatrixCount, _matrixCacheCapacity)
};

class kvBlendMatrixPaletteAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvBlendMatrixPaletteAttr)
    KV_ATTR_OVERLOADS
    void apply(Gfx::kvVisualContext* vc) override;
    void postFileRead() override;
    Math::kvMatrix44f* _matrixCache = nullptr;
    uint32_t* _matrixIndices = nullptr;
    uint32_t _currentMatrixCount = 0;
    uint32_t _capacity = 0;
    KV_FIELD_HANDLES(_matrixCache, _matrixIndices, _currentMatrixCount, _capacity)
};

class kvClearAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvClearAttr)
    KV_ATTR_OVERLOADS
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    void userConstruct() override;
    void postFileRead() override;
    uint32_t _clearMode = 0;
    Math::kvVec4f _color;
    Math::kvVec4f _accum;
    double _depth = 1.0;
    uint32_t _stencil = 0;
    uint32_t _colorPacked = 0xFFFFFFFFu;
    float _depthF = 1.0f;
    KV_FIELD_HANDLES(_clearMode, _color, _accum, _depth, _stencil, _colorPacked, _depthF)

private:
    void derive();
};

class kvColorAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvColorAttr)
    KV_STATE_ATTR_OPERATIONS
    void userConstruct() override;
    void postFileRead() override;
    virtual void set(const Math::kvVec4f& color);
    static void colorChanged(Core::kvObject* o);
    Math::kvVec4f _color;
    uint32_t _colorPacked = 0xFFFFFFFFu;
    KV_FIELD_HANDLES(_color, _colorPacked)
};

class kvColorMaskAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvColorMaskAttr)
    KV_ATTR_OVERLOADS
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    virtual void setMask(bool r, bool g, bool b, bool a);
    bool _red = true;
    bool _green = true;
    bool _blue = true;
    bool _alpha = true;
    uint32_t _unused = 0;
    KV_FIELD_HANDLES(_red, _green, _blue, _alpha, _unused)
};

class kvColorScalerStateAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvColorScalerStateAttr)
public:
    int32_t _state = 1;
    KV_FIELD_HANDLES(_state)
};

class kvCopyRenderDestinationAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvCopyRenderDestinationAttr)
    KV_ATTR_OVERLOADS
    void apply(Gfx::kvVisualContext* vc) override;
    static Core::kvMetaEnum* getCopyTypeMetaEnum();
    int32_t _copyType = 0;
    kvRenderDestinationAttr* _pRDAttr = nullptr;
    Gfx::kvImage* _pImage = nullptr;
    kvTextureAttr* _pTextureAttr = nullptr;
    int32_t _sourceX = 0;
    int32_t _sourceY = 0;
    int32_t _destinationX = 0;
    int32_t _destinationY = 0;
    int32_t _sizeW = 0;
    int32_t _sizeH = 0;
    KV_FIELD_HANDLES(_copyType, _pRDAttr, _pImage, _pTextureAttr, _sourceX, _sourceY, _destinationX,
                     _destinationY, _sizeW, _sizeH)
};

class kvCullFaceAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvCullFaceAttr)
    KV_STATE_ATTR_OPERATIONS
    virtual void setMode(Gfx::KV_GFX_CULL_FACE_MODE mode) { _mode = mode; }
    virtual void setState(bool on) { _enabled = on; }
    bool _enabled = false;
    int32_t _mode = 0;
    KV_FIELD_HANDLES(_enabled, _mode)
};

class kvDecalAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvDecalAttr)
    KV_ATTR_OVERLOADS
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    void userDestruct() override;
    uint32_t _decalOffset = 0;
    KV_FIELD_HANDLES(_decalOffset)
    static Core::kvObject* _extension; // the context's kvDecalExt
};

class kvDepthFunctionAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvDepthFunctionAttr)
    KV_STATE_ATTR_OPERATIONS
    virtual void setFunc(Gfx::KV_GFX_DEPTH_TEST_FUNCTION f) { _func = f; }
    int32_t _func = 0;
    KV_FIELD_HANDLES(_func)
};

class kvDestinationAlphaAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvDestinationAlphaAttr)
public:
    bool _enabled = false;
    uint8_t _alpha = 255;
    KV_FIELD_HANDLES(_enabled, _alpha)
};

class kvDestinationAlphaFunctionAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvDestinationAlphaFunctionAttr)
public:
    virtual void setRefValue(float v) { _refValue = v; }
    float _refValue = 1.0f;
    KV_FIELD_HANDLES(_refValue)
};

class kvDitherStateAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvDitherStateAttr)
    KV_STATE_ATTR_OPERATIONS
    virtual void setState(bool on) { _enabled = on; }
    virtual void setMatrix(unsigned long long m) { _matrix = m; }
    bool _enabled = false;
    uint64_t _matrix = 0;
    KV_FIELD_HANDLES(_enabled, _matrix)
};

class kvFogAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvFogAttr)
    KV_STATE_ATTR_OPERATIONS
    int32_t _mode = 0;
    float _nearVal = 0;
    float _farVal = 1000.0f;
    float _density = 0;
    Math::kvVec4f _color;
    KV_FIELD_HANDLES(_mode, _nearVal, _farVal, _density, _color)
};

class kvMaterialAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvMaterialAttr)
    KV_STATE_ATTR_OPERATIONS
    virtual void setShininess(float s) { _shininess = s; }
    virtual void setDiffuse(const Math::kvVec4f& c);
    virtual void setEmissive(const Math::kvVec4f& c);
    virtual void setAmbient(const Math::kvVec4f& c);
    virtual void setSpecular(const Math::kvVec4f& c);
    float _shininess = 0;
    Math::kvVec4f _diffuse;
    Math::kvVec4f _ambient;
    Math::kvVec4f _emission;
    Math::kvVec4f _specular;
    uint32_t _flags = 0;
    KV_FIELD_HANDLES(_shininess, _diffuse, _ambient, _emission, _specular, _flags)
};

class kvMaterialModeAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvMaterialModeAttr)
    KV_STATE_ATTR_OPERATIONS
    int32_t _mode = 0;
    KV_FIELD_HANDLES(_mode)
};

class kvMaterialSpecularStateAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvMaterialSpecularStateAttr)
    KV_STATE_ATTR_OPERATIONS
    bool _state = false;
    KV_FIELD_HANDLES(_state)
};

class kvSceneAmbientColorAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvSceneAmbientColorAttr)
    KV_STATE_ATTR_OPERATIONS
    virtual void set(const Math::kvVec4f& c) { _color = c; }
    Math::kvVec4f _color;
    KV_FIELD_HANDLES(_color)
};

class kvShadeModelAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvShadeModelAttr)
    KV_STATE_ATTR_OPERATIONS
    virtual void setMode(Gfx::KV_GFX_SHADING_MODE mode) { _mode = mode; }
    int32_t _mode = 1;
    KV_FIELD_HANDLES(_mode)
};

class kvStencilFunctionAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvStencilFunctionAttr)
    KV_STATE_ATTR_OPERATIONS
    virtual void getOps(Gfx::KV_GFX_STENCIL_OPERATION* fail, Gfx::KV_GFX_STENCIL_OPERATION* passZPass,
                        Gfx::KV_GFX_STENCIL_OPERATION* passZFail) const;
    virtual void setRefVal(unsigned int v) { _refVal = v; }
    virtual unsigned int getRefVal() const { return _refVal; }
    virtual void setFunction(Gfx::KV_GFX_STENCIL_FUNCTION f) { _func = f; }
    virtual void setOps(Gfx::KV_GFX_STENCIL_OPERATION fail, Gfx::KV_GFX_STENCIL_OPERATION passZPass,
                        Gfx::KV_GFX_STENCIL_OPERATION passZFail);
    virtual void setReadMask(unsigned int m) { _readMask = m; }
    virtual void setWriteMask(unsigned int m) { _writeMask = m; }
    uint32_t _refVal = 0;
    int32_t _func = 7;
    uint32_t _writeMask = 0xFFFFFFFFu;
    uint32_t _readMask = 0xFFFFFFFFu;
    int32_t _stenFailOp = 0;
    int32_t _stenPassZPassOp = 0;
    int32_t _stenPassZFailOp = 0;
    KV_FIELD_HANDLES(_refVal, _func, _writeMask, _readMask, _stenFailOp, _stenPassZPassOp, _stenPassZFailOp)
};

class kvScissorAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvScissorAttr)
    KV_STATE_ATTR_OPERATIONS
    virtual void setRegion(int x, int y, int w, int h);
    bool _enb = false;
    int32_t _x = 0;
    int32_t _y = 0;
    int32_t _w = 640;
    int32_t _h = 480;
    KV_FIELD_HANDLES(_enb, _x, _y, _w, _h)
};

class kvScissorTypeAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvScissorTypeAttr)
    KV_STATE_ATTR_OPERATIONS
    int32_t _type = 0;
    KV_FIELD_HANDLES(_type)
};

class kvViewportAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvViewportAttr)
    KV_STATE_ATTR_OPERATIONS
    virtual void setRegion(int x, int y, int w, int h, float nearZ, float farZ);
    int32_t _x = 0;
    int32_t _y = 0;
    int32_t _w = 639;
    int32_t _h = 447;
    Core::kvObject* _scissorExt = nullptr;
    float _nearZ = 0;
    float _farZ = 1.0f;
    KV_FIELD_HANDLES(_x, _y, _w, _h, _scissorExt, _nearZ, _farZ)
};

class kvPolygonModeAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvPolygonModeAttr)
    KV_STATE_ATTR_OPERATIONS
    virtual void setMode(Gfx::KV_GFX_RENDER_MODE mode) { _mode = mode; }
    int32_t _mode = 0;
    KV_FIELD_HANDLES(_mode)
};

class kvLineWidthAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvLineWidthAttr)
    KV_ATTR_OVERLOADS
    void synchronizeDefault(Gfx::kvVisualContext*) override { _width = 1.0f; }
    float _width = 1.0f;
    KV_FIELD_HANDLES(_width)
};

class kvMultiPassStateAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvMultiPassStateAttr)
    KV_ATTR_OVERLOADS
    bool compile(void* parameters) const override;
    virtual void setNumPasses(int n) { _numPasses = n; }
    int32_t _numPasses = 0;
    KV_FIELD_HANDLES(_numPasses)
};

class kvRenderListAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvRenderListAttr)
    KV_ATTR_OVERLOADS
    void apply(Gfx::kvVisualContext* vc) override;
    void reset() override;
    void userDestruct() override;
    virtual void setVisualContext(Gfx::kvVisualContext* vc);
    int32_t _handle = -1;
    Gfx::kvVisualContext* _vc = nullptr;
    KV_FIELD_HANDLES(_handle, _vc)
};

class kvMacroTextureRegionAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvMacroTextureRegionAttr)
    KV_ATTR_OVERLOADS
    bool compile(void* parameters) const override;
    uint32_t _minU = 0;
    uint32_t _minV = 0;
    uint32_t _maxU = 0;
    uint32_t _maxV = 0;
    KV_FIELD_HANDLES(_minU, _minV, _maxU, _maxV)
};

class kvMipMapAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvMipMapAttr)
    KV_ATTR_OVERLOADS
    bool compile(void* parameters) const override;
    int32_t _l = 0;
    float _k = -4.0f;
    KV_FIELD_HANDLES(_l, _k)
};

class kvTimeAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvTimeAttr)
    KV_ATTR_OVERLOADS
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    int64_t _time = 0;
    KV_FIELD_HANDLES(_time)
};

} // namespace Zuz::Attrs
