#include "engine/agle/kvAGLEContextExtensions.h"

#include "engine/agle/kvAGLEGL.h"
#include "engine/agle/kvAGLESettings.h"
#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvVertexArray1_1.h"

namespace Zuz::Gfx {

using namespace Core;
using namespace Fields;

// Blend equations.

KV_IMPLEMENT_CLASS(kvAGLEBlendEquationExt, kvBlendEquationExt)
KV_FIELDS(kvAGLEBlendEquationExt)
KV_GFX_LIBRARY_START;
KV_FIELD(_context, kvRawRefMetaField);
KV_FIELDS_END

kvMetaEnum* kvAGLEBlendEquationExt::getBLEND_EQUATIONMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"MIN", "MAX"};
    static const int values[] = {MIN, MAX};
    return kvLazyMetaEnum(&meta, "BLEND_EQUATION", names, values, 2);
}

void kvAGLEBlendEquationExt::setContext(kvContext* context) {
    if (context && !_context && context->isOfType(kvAGLEVisualContext::getClassMetaSafe()))
        _context = static_cast<kvAGLEVisualContext*>(context);
}

void kvAGLEBlendEquationExt::applyEquation() {
    if (_context)
        _context->setBlendingEquation_AGLE(KV_GFX_BLENDING_EQUATION(_equation));
}

// Texture-stage combiners.

KV_IMPLEMENT_CLASS(kvAGLEMultiTextureExt, kvMultiTextureExt)
KV_FIELDS(kvAGLEMultiTextureExt)
KV_GFX_LIBRARY_START;
KV_FIELD(_context, kvRawRefMetaField);
KV_FIELDS_END

kvMetaEnum* kvAGLEMultiTextureExt::getTEXTURE_FUNCTION_AGLEMetaEnum() {
    static kvMetaEnum* meta = nullptr;
    static const char* const names[] = {"KV_MULTITEXTURE_FUNCTION_REPLACE",
                                        "KV_MULTITEXTURE_FUNCTION_MODULATE",
                                        "KV_MULTITEXTURE_FUNCTION_ADD",
                                        "KV_MULTITEXTURE_FUNCTION_SUBTRACT",
                                        "KV_MULTITEXTURE_FUNCTION_ADD_SIGNED",
                                        "KV_MULTITEXTURE_FUNCTION_INTERPOLATE",
                                        "KV_MULTITEXTURE_FUNCTION_DOTPRODUCT3_RGB",
                                        "KV_MULTITEXTURE_FUNCTION_DOTPRODUCT3_RGBA"};
    static const int values[] = {0, 1, 2, 3, 4, 5, 6, 7};
    return kvLazyMetaEnum(&meta, "TEXTURE_FUNCTION_AGLE", names, values, 8);
}

void kvAGLEMultiTextureExt::setContext(kvContext* context) {
    if (context && !_context && context->isOfType(kvAGLEVisualContext::getClassMetaSafe()))
        _context = static_cast<kvAGLEVisualContext*>(context);
}

void kvAGLEMultiTextureExt::setTextureStageFunction(int stage, TEXTURE_FUNCTION_TYPE type,
                                                    TEXTURE_FUNCTION function) {
    if (!_context)
        return;
    using C = kvAGLEVisualContext;
    const auto f = C::KV_GFX_TEXTURE_STAGE_FUNC(function);
    if (type == KV_MULTITEXTURE_FUNCTION_TYPE_COLOR_AND_ALPHA) {
        _context->setTextureStageFunc_AGLE(stage, C::KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR, f);
        _context->setTextureStageFunc_AGLE(stage, C::KV_GFX_TEXTURE_FUNCTION_TYPE_ALPHA, f);
    } else {
        _context->setTextureStageFunc_AGLE(stage, C::KV_GFX_TEXTURE_FUNCTION_TYPE(type), f);
    }
}

void kvAGLEMultiTextureExt::setTextureStageArgument(int stage, TEXTURE_FUNCTION_TYPE type, int argumentNumber,
                                                    TEXTURE_ARGUMENT argument, unsigned int modifierFlags) {
    if (!_context)
        return;
    using C = kvAGLEVisualContext;
    const auto n = C::KV_TEX_ARG_NUMBER(argumentNumber);
    const auto a = C::KV_GFX_TEXTURE_ARGUMENT(argument);
    const auto m = C::KV_GFX_TEXTURE_ARGUMENT_MODIFIER_FLAGS(modifierFlags);
    if (type == KV_MULTITEXTURE_FUNCTION_TYPE_COLOR_AND_ALPHA) {
        _context->setTextureStageArgument_AGLE(stage, C::KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR, n, a, m);
        _context->setTextureStageArgument_AGLE(stage, C::KV_GFX_TEXTURE_FUNCTION_TYPE_ALPHA, n, a, m);
    } else {
        _context->setTextureStageArgument_AGLE(stage, C::KV_GFX_TEXTURE_FUNCTION_TYPE(type), n, a, m);
    }
}

// Point sprites.

namespace {
PFNGLPOINTPARAMETERFVPROC gPointParameterfv = nullptr;
} // namespace

KV_IMPLEMENT_CLASS(kvAGLEPointSpriteExt, kvPointSpriteExt)
KV_FIELDS(kvAGLEPointSpriteExt)
KV_GFX_LIBRARY_START;
KV_FIELD(_useSwVertexProcessing, kvBoolMetaField);
KV_FIELD(_minSize, kvFloatMetaField)->setDefault(1.0f);
KV_FIELD(_maxSize, kvFloatMetaField)->setDefault(64.0f);
{
    auto* attenuation = arrayOf(KV_FIELD(_attenuation, kvFloatArrayMetaField), 3);
    attenuation->setDefault(0u, 1.0f);
    attenuation->setDefault(1u, 0.0f);
    attenuation->setDefault(2u, 0.0f);
}
KV_FIELDS_END

void kvAGLEPointSpriteExt::setContext(kvContext* context) {
    kvPointSpriteExt::setContext(context);
    auto* agle = context && context->isOfType(kvAGLEVisualContext::getClassMetaSafe())
                     ? static_cast<kvAGLEVisualContext*>(context)
                     : nullptr;
    gPointParameterfv =
        agle ? reinterpret_cast<PFNGLPOINTPARAMETERFVPROC>(agle->getGLProcAddress("glPointParameterfv"))
             : nullptr;
    _useSwVertexProcessing = gfxSetting("forceSoftwarePointSprites", _useSwVertexProcessing, false);
    if (!gPointParameterfv) {
        _useSwVertexProcessing = true;
    } else {
        setMinSize_OGL(_minSize);
        setMaxSize_OGL(_maxSize);
    }
}

bool kvAGLEPointSpriteExt::isHardwareSpriteSupported(const kvVertexFormat& format) const {
    return !_useSwVertexProcessing && _spriteSizeSpace == KV_GFX_SPRITE_SIZE_SCREEN_COORDINATE &&
           format.getTextureCoordCount() == 0 && format.getSpriteSizeCount() == 0 &&
           !format.hasSpriteRadian();
}

bool kvAGLEPointSpriteExt::hardwareArray() const {
    return _vertexArray && (_vertexArray->_usageFlags & KV_GFX_USAGE_POINT_SPRITES) != 0;
}

int kvAGLEPointSpriteExt::configure(kvVertexArray* vertexArray, const kvVertexFormat& format,
                                    unsigned int count, unsigned int usage, kvIndexArray* indexArray) {
    bindArrays(vertexArray, indexArray);
    if (isHardwareSpriteSupported(format)) {
        if (!vertexArray)
            return 0;
        const int bytes = vertexArray->configure(format, count, usage | KV_GFX_USAGE_POINT_SPRITES, _context);
        return bytes < 0 ? 0 : bytes;
    }
    return kvPointSpriteExt::configure(
        vertexArray, format, count,
        (usage & ~unsigned(KV_GFX_USAGE_POINT_SPRITES)) | KV_GFX_USAGE_UPDATE_AFTER_DRAW, indexArray);
}

void kvAGLEPointSpriteExt::setPosition(unsigned int sprite, const kvVec3f& position) {
    if (hardwareArray())
        _vertexArray->setPosition(sprite, position);
    else
        kvPointSpriteExt::setPosition(sprite, position);
}

void kvAGLEPointSpriteExt::getPosition(unsigned int sprite, kvVec3f& position) const {
    if (hardwareArray())
        _vertexArray->getPosition(sprite, position);
    else
        kvPointSpriteExt::getPosition(sprite, position);
}

void kvAGLEPointSpriteExt::setColor(unsigned int sprite, unsigned int packed) {
    if (hardwareArray())
        _vertexArray->setColor(sprite, packed);
    else
        kvPointSpriteExt::setColor(sprite, packed);
}

void kvAGLEPointSpriteExt::setColor(unsigned int sprite, const kvVec4f& color) {
    if (hardwareArray())
        _vertexArray->setColor(sprite, color);
    else
        kvPointSpriteExt::setColor(sprite, color);
}

unsigned int kvAGLEPointSpriteExt::getColor(unsigned int sprite) const {
    return hardwareArray() ? _vertexArray->getColor(sprite) : kvPointSpriteExt::getColor(sprite);
}

void kvAGLEPointSpriteExt::getColor(unsigned int sprite, kvVec4f& color) const {
    if (hardwareArray())
        _vertexArray->getColor(sprite, color);
    else
        kvPointSpriteExt::getColor(sprite, color);
}

void kvAGLEPointSpriteExt::beginSpriteDraw() {
    if (_context)
        bindArrays(_context->getVertexArray(), _context->getIndexArray());
    if (hardwareArray() && _spriteSizeSpace == KV_GFX_SPRITE_SIZE_SCREEN_COORDINATE) {
        _inSpriteMode = true;
        glEnable(GL_POINT_SPRITE_ARB);
        glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
        return;
    }
    kvPointSpriteExt::beginSpriteDraw();
}

void kvAGLEPointSpriteExt::endSpriteDraw() {
    if (hardwareArray() && _spriteSizeSpace == KV_GFX_SPRITE_SIZE_SCREEN_COORDINATE) {
        _inSpriteMode = false;
        glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_FALSE);
        glDisable(GL_POINT_SPRITE_ARB);
        return;
    }
    kvPointSpriteExt::endSpriteDraw();
}

void kvAGLEPointSpriteExt::drawSprites(int count, int first) {
    if (hardwareArray()) {
        glPointSize(_spriteSize);
        if (_context)
            _context->draw(KV_GFX_DRAW_POINTS, count, first);
        return;
    }
    kvPointSpriteExt::drawSprites(count, first);
}

void kvAGLEPointSpriteExt::setMinSize_OGL(float size) {
    _minSize = size;
    if (gPointParameterfv)
        gPointParameterfv(GL_POINT_SIZE_MIN, &_minSize);
}

void kvAGLEPointSpriteExt::setMaxSize_OGL(float size) {
    _maxSize = size;
    if (gPointParameterfv)
        gPointParameterfv(GL_POINT_SIZE_MAX, &_maxSize);
}

void kvAGLEPointSpriteExt::setAttenuation_OGL(const kvVec3f& attenuation) {
    _attenuation[0] = attenuation.x;
    _attenuation[1] = attenuation.y;
    _attenuation[2] = attenuation.z;
    if (gPointParameterfv)
        gPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, _attenuation);
}

void kvAGLEPointSpriteExt::getAttenuation_OGL(kvVec3f& attenuation) const {
    attenuation = kvVec3f(_attenuation[0], _attenuation[1], _attenuation[2]);
}

} // namespace Zuz::Gfx
