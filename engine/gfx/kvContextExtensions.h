#pragma once

// Optional capabilities of a render context, found by class name through
// kvContext::getExt. The back end supplies the blend equation, the
// texture-stage combiners and point sprites; the other classes are declared so
// that lookups by name find them and answer null.

#include <cstdint>

#include "engine/core/object/kvContext.h"
#include "engine/core/object/kvMetaEnum.h"

namespace Zuz::Gfx {

class kvBlendEquationExt : public Core::kvContextExt {
    KV_DECLARE_CLASS(kvBlendEquationExt)

public:
    enum BLEND_EQUATION : int32_t {
        ADD = 0,
        SUBTRACT = 1,
        REVERSE_SUBTRACT = 2,
        BLEND_EQUATION_COUNT = 3,
        BLEND_CUSTOM_PSX2 = 4
    };
    static Core::kvMetaEnum* getBLEND_EQUATIONMetaEnum();

    // Sends _equation to the context.
    virtual void applyEquation() {}

    static void userRegister();

    int32_t _equation = 0;
    KV_FIELD_HANDLES(_equation)
};

class kvMultiTextureExt : public Core::kvContextExt {
    KV_DECLARE_CLASS(kvMultiTextureExt)

public:
    enum TEXTURE_FUNCTION_TYPE : int32_t {
        KV_MULTITEXTURE_FUNCTION_TYPE_COLOR = 0,
        KV_MULTITEXTURE_FUNCTION_TYPE_ALPHA = 1,
        KV_MULTITEXTURE_FUNCTION_TYPE_COLOR_AND_ALPHA = 2
    };
    enum TEXTURE_STAGE_TYPE : int32_t {
        KV_MULTITEXTURE_STAGE_DISABLE = 0,
        KV_MULTITEXTURE_STAGE_COMBINE1 = 1,
        KV_MULTITEXTURE_STAGE_COMBINE2 = 2
    };
    enum TEXTURE_FUNCTION : int32_t {
        KV_MULTITEXTURE_FUNCTION_REPLACE = 0,
        KV_MULTITEXTURE_FUNCTION_MODULATE = 1,
        KV_MULTITEXTURE_FUNCTION_ADD = 2
    };
    enum TEXTURE_ARGUMENT : int32_t {
        KV_MULTITEXTURE_ARGUMENT_PREV_STAGE_OUTPUT = 0,
        KV_MULTITEXTURE_ARGUMENT_DIFFUSE = 1,
        KV_MULTITEXTURE_ARGUMENT_SPECULAR = 2,
        KV_MULTITEXTURE_ARGUMENT_TEXTURE = 3
    };
    static Core::kvMetaEnum* getTEXTURE_FUNCTION_TYPEMetaEnum();
    static Core::kvMetaEnum* getTEXTURE_STAGE_TYPEMetaEnum();
    static Core::kvMetaEnum* getTEXTURE_FUNCTIONMetaEnum();
    static Core::kvMetaEnum* getTEXTURE_ARGUMENTMetaEnum();

    virtual void setTextureStageType(int, TEXTURE_FUNCTION_TYPE, TEXTURE_STAGE_TYPE) {}
    virtual void setTextureStageFunction(int, TEXTURE_FUNCTION_TYPE, TEXTURE_FUNCTION) {}
    virtual void setTextureStageArgument(int, TEXTURE_FUNCTION_TYPE, int, TEXTURE_ARGUMENT, unsigned int) {}

    static void userRegister();
};

class kvLineWidthExt : public Core::kvContextExt {
    KV_DECLARE_CLASS(kvLineWidthExt)

public:
    float _fWidth = 1.0f;
    KV_FIELD_HANDLES(_fWidth)
};

class kvDecalExt : public Core::kvContextExt {
    KV_DECLARE_CLASS(kvDecalExt)

public:
    uint32_t _decalOffset = 0;
    KV_FIELD_HANDLES(_decalOffset)
};

class kvDisableExt : public Core::kvContextExt {
    KV_DECLARE_CLASS(kvDisableExt)

public:
    enum KV_GFX_DISABLE_STATE : int32_t {
        KV_GFX_DISABLE_TEXTURE = 0,
        KV_GFX_DISABLE_LIGHTING = 1,
        KV_GFX_DISABLE_BLENDING = 2,
        KV_GFX_DISABLE_TEXTUREMATRIX = 3,
        KV_GFX_DISABLE_FOG = 4,
        KV_GFX_DISABLE_DEPTHTEST = 5,
        KV_GFX_DISABLE_VERTEXBLENDING = 6,
        KV_GFX_DISABLE_ALPHATEST = 7,
        KV_GFX_DISABLE_CLIPPING = 8,
        KV_GFX_DISABLE_CULLFACE = 9,
        KV_GFX_DISABLE_VERTEXBLENDING_VU1 = 10,
        KV_GFX_DISABLE_MATRIX_OPTIMIZATION = 11,
        KV_GFX_DISABLE_PARTICLERENDER_VU1 = 12
    };
    static Core::kvMetaEnum* getKV_GFX_DISABLE_STATEMetaEnum();
};

class kvScissorExt : public Core::kvContextExt {
    KV_DECLARE_CLASS(kvScissorExt)
};

class kvUserUCodeExt : public Core::kvContextExt {
    KV_DECLARE_CLASS(kvUserUCodeExt)
};

} // namespace Zuz::Gfx
