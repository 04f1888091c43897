#include "engine/gfx/kvContextExtensions.h"

#include "engine/core/object/kvPlatformClass.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvGfxPlatform.h"

namespace Zuz::Gfx {

using namespace Core;
using namespace Fields;

KV_IMPLEMENT_CLASS_EX(kvBlendEquationExt, kvContextExt, true, &kvBlendEquationExt::userRegister, nullptr)
KV_FIELDS(kvBlendEquationExt)
KV_GFX_LIBRARY_START;
enumOf(KV_FIELD(_equation, kvEnumMetaField), &getkvEnumMetaEnum);
KV_FIELDS_END

void kvBlendEquationExt::userRegister() {
    kvSetPlatformProxy(_Meta, &kvPlatformBlendEquationExtMeta);
}

kvMetaEnum* kvBlendEquationExt::getBLEND_EQUATIONMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"ADD", "SUBTRACT", "REVERSE_SUBTRACT", "BLEND_EQUATION_COUNT",
                                        "BLEND_CUSTOM_PSX2"};
    static const int values[] = {0, 1, 2, 3, 4};
    return kvLazyMetaEnum(&meta, "BLEND_EQUATION", names, values, 5);
}

KV_IMPLEMENT_CLASS_EX(kvMultiTextureExt, kvContextExt, true, &kvMultiTextureExt::userRegister, nullptr)
KV_FIELDS(kvMultiTextureExt)
KV_GFX_LIBRARY_START;
KV_FIELDS_END

void kvMultiTextureExt::userRegister() {
    kvSetPlatformProxy(_Meta, &kvPlatformMultiTextureExtMeta);
}

kvMetaEnum* kvMultiTextureExt::getTEXTURE_FUNCTION_TYPEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"KV_MULTITEXTURE_FUNCTION_TYPE_COLOR",
                                        "KV_MULTITEXTURE_FUNCTION_TYPE_ALPHA",
                                        "KV_MULTITEXTURE_FUNCTION_TYPE_COLOR_AND_ALPHA"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&meta, "TEXTURE_FUNCTION_TYPE", names, values, 3);
}

kvMetaEnum* kvMultiTextureExt::getTEXTURE_STAGE_TYPEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"KV_MULTITEXTURE_STAGE_DISABLE", "KV_MULTITEXTURE_STAGE_COMBINE1",
                                        "KV_MULTITEXTURE_STAGE_COMBINE2"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&meta, "TEXTURE_STAGE_TYPE", names, values, 3);
}

kvMetaEnum* kvMultiTextureExt::getTEXTURE_FUNCTIONMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"KV_MULTITEXTURE_FUNCTION_REPLACE",
                                        "KV_MULTITEXTURE_FUNCTION_MODULATE", "KV_MULTITEXTURE_FUNCTION_ADD"};
    static const int values[] = {0, 1, 2};
    return kvLazyMetaEnum(&meta, "TEXTURE_FUNCTION", names, values, 3);
}

kvMetaEnum* kvMultiTextureExt::getTEXTURE_ARGUMENTMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {
        "KV_MULTITEXTURE_ARGUMENT_PREV_STAGE_OUTPUT", "KV_MULTITEXTURE_ARGUMENT_DIFFUSE",
        "KV_MULTITEXTURE_ARGUMENT_SPECULAR", "KV_MULTITEXTURE_ARGUMENT_TEXTURE"};
    static const int values[] = {0, 1, 2, 3};
    return kvLazyMetaEnum(&meta, "TEXTURE_ARGUMENT", names, values, 4);
}

KV_IMPLEMENT_ABSTRACT_CLASS(kvLineWidthExt, kvContextExt)
KV_FIELDS(kvLineWidthExt)
KV_GFX_LIBRARY_START;
KV_FIELD(_fWidth, kvFloatMetaField)->setDefault(1.0f);
KV_FIELDS_END

KV_IMPLEMENT_ABSTRACT_CLASS(kvDecalExt, kvContextExt)
KV_FIELDS(kvDecalExt)
KV_GFX_LIBRARY_START;
KV_FIELD(_decalOffset, kvUnsignedIntMetaField);
KV_FIELDS_END

KV_IMPLEMENT_ABSTRACT_CLASS(kvDisableExt, kvContextExt)
KV_FIELDS(kvDisableExt)
KV_GFX_LIBRARY_START;
getKV_GFX_DISABLE_STATEMetaEnum();
KV_FIELDS_END

kvMetaEnum* kvDisableExt::getKV_GFX_DISABLE_STATEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"KV_GFX_DISABLE_TEXTURE",
                                        "KV_GFX_DISABLE_LIGHTING",
                                        "KV_GFX_DISABLE_BLENDING",
                                        "KV_GFX_DISABLE_TEXTUREMATRIX",
                                        "KV_GFX_DISABLE_FOG",
                                        "KV_GFX_DISABLE_DEPTHTEST",
                                        "KV_GFX_DISABLE_VERTEXBLENDING",
                                        "KV_GFX_DISABLE_ALPHATEST",
                                        "KV_GFX_DISABLE_CLIPPING",
                                        "KV_GFX_DISABLE_CULLFACE",
                                        "KV_GFX_DISABLE_VERTEXBLENDING_VU1",
                                        "KV_GFX_DISABLE_MATRIX_OPTIMIZATION",
                                        "KV_GFX_DISABLE_PARTICLERENDER_VU1"};
    static const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    return kvLazyMetaEnum(&meta, "KV_GFX_DISABLE_STATE", names, values, 13);
}

KV_IMPLEMENT_ABSTRACT_CLASS(kvScissorExt, kvContextExt)
KV_FIELDS(kvScissorExt)
KV_GFX_LIBRARY_START;
KV_FIELDS_END

KV_IMPLEMENT_ABSTRACT_CLASS(kvUserUCodeExt, kvContextExt)
KV_FIELDS(kvUserUCodeExt)
KV_GFX_LIBRARY_START;
KV_FIELDS_END

} // namespace Zuz::Gfx
