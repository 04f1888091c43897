#pragma once

// The OpenGL forms of the context extensions: blend equations, texture-stage
// combiners and point sprites.

#include <cstdint>

#include "engine/gfx/kvContextExtensions.h"
#include "engine/gfx/kvPointSpriteExt.h"

namespace Zuz::Gfx {

class kvAGLEVisualContext;

class kvAGLEBlendEquationExt : public kvBlendEquationExt {
    KV_DECLARE_CLASS(kvAGLEBlendEquationExt)

public:
    enum BLEND_EQUATION : int32_t { MIN = 3, MAX = 4 };
    static Core::kvMetaEnum* getBLEND_EQUATIONMetaEnum();

    void setContext(Core::kvContext* context) override;
    void applyEquation() override;

    kvAGLEVisualContext* _context = nullptr;
    KV_FIELD_HANDLES(_context)
};

class kvAGLEMultiTextureExt : public kvMultiTextureExt {
    KV_DECLARE_CLASS(kvAGLEMultiTextureExt)

public:
    enum TEXTURE_FUNCTION_AGLE : int32_t {
        KV_MULTITEXTURE_FUNCTION_REPLACE = 0,
        KV_MULTITEXTURE_FUNCTION_MODULATE = 1,
        KV_MULTITEXTURE_FUNCTION_ADD = 2,
        KV_MULTITEXTURE_FUNCTION_SUBTRACT = 3,
        KV_MULTITEXTURE_FUNCTION_ADD_SIGNED = 4,
        KV_MULTITEXTURE_FUNCTION_INTERPOLATE = 5,
        KV_MULTITEXTURE_FUNCTION_DOTPRODUCT3_RGB = 6,
        KV_MULTITEXTURE_FUNCTION_DOTPRODUCT3_RGBA = 7
    };
    static Core::kvMetaEnum* getTEXTURE_FUNCTION_AGLEMetaEnum();

    void setContext(Core::kvContext* context) override;
    void setTextureStageType(int, TEXTURE_FUNCTION_TYPE, TEXTURE_STAGE_TYPE) override {}
    void setTextureStageFunction(int stage, TEXTURE_FUNCTION_TYPE type, TEXTURE_FUNCTION function) override;
    void setTextureStageArgument(int stage, TEXTURE_FUNCTION_TYPE type, int argumentNumber,
                                 TEXTURE_ARGUMENT argument, unsigned int modifierFlags) override;

    kvAGLEVisualContext* _context = nullptr;
    KV_FIELD_HANDLES(_context)
};

class kvAGLEPointSpriteExt : public kvPointSpriteExt {
    KV_DECLARE_CLASS(kvAGLEPointSpriteExt)

public:
    void setContext(Core::kvContext* context) override;
    void beginSpriteDraw() override;
    void endSpriteDraw() override;
    void drawSprites(int count, int first) override;
    int configure(kvVertexArray* vertexArray, const kvVertexFormat& format, unsigned int count,
                  unsigned int usage, kvIndexArray* indexArray) override;
    using kvPointSpriteExt::getColor;
    using kvPointSpriteExt::getPosition;
    using kvPointSpriteExt::setColor;
    void setPosition(unsigned int sprite, const kvVec3f& position) override;
    void getPosition(unsigned int sprite, kvVec3f& position) const override;
    void setColor(unsigned int sprite, unsigned int packed) override;
    void setColor(unsigned int sprite, const kvVec4f& color) override;
    unsigned int getColor(unsigned int sprite) const override;
    void getColor(unsigned int sprite, kvVec4f& color) const override;
    bool isHardwareSpriteSupported(const kvVertexFormat& format) const override;

    virtual void setMinSize_OGL(float size);
    virtual float getMinSize_OGL() const { return _minSize; }
    virtual void setMaxSize_OGL(float size);
    virtual float getMaxSize_OGL() const { return _maxSize; }
    virtual void setAttenuation_OGL(const kvVec3f& attenuation);
    virtual void getAttenuation_OGL(kvVec3f& attenuation) const;

    bool _useSwVertexProcessing = false;
    float _minSize = 1.0f;
    float _maxSize = 64.0f;
    float _attenuation[3] = {1.0f, 0.0f, 0.0f};
    KV_FIELD_HANDLES(_useSwVertexProcessing, _minSize, _maxSize, _attenuation)

private:
    bool hardwareArray() const;
};

} // namespace Zuz::Gfx
