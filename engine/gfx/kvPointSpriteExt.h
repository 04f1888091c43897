#pragma once

// Point sprites: camera-facing quads around centre points, each with its own
// colour, size, rotation and texture corners, kept in one bound vertex array.
// This class builds the quads on the processor; the back end's class draws
// simple sprites as device point sprites.

#include <cstdint>

#include "engine/core/object/kvContext.h"
#include "engine/gfx/kvVertexFormat.h"
#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec2f.h"
#include "engine/math/kvVec3f.h"
#include "engine/math/kvVec4f.h"

namespace Zuz::Gfx {

class kvVisualContext;
class kvVertexArray;
class kvIndexArray;

class kvPointSpriteExt : public Core::kvContextExt {
    KV_DECLARE_CLASS(kvPointSpriteExt)

public:
    using kvMatrix44f = Math::kvMatrix44f;
    using kvVec2f = Math::kvVec2f;
    using kvVec3f = Math::kvVec3f;
    using kvVec4f = Math::kvVec4f;

    enum KV_GFX_SPRITE_SIZE_SPACE : int32_t {
        KV_GFX_SPRITE_SIZE_WORLD_COORDINATE = 0,
        KV_GFX_SPRITE_SIZE_SCREEN_COORDINATE = 1
    };
    enum KV_GFX_SPRITE_TYPE : int32_t {
        KV_GFX_SPRITE_TYPE_NONE = 0,
        KV_GFX_SPRITE_TYPE_POINTS = 1,
        KV_GFX_SPRITE_TYPE_QUADS = 2
    };
    static Core::kvMetaEnum* getKV_GFX_SPRITE_SIZE_SPACEMetaEnum();
    static Core::kvMetaEnum* getKV_GFX_SPRITE_TYPEMetaEnum();

    void setContext(Core::kvContext* context) override;

    virtual void beginSpriteDraw();
    virtual void endSpriteDraw();
    virtual void drawSprites(int count, int first);
    virtual void setSize(float size) { _spriteSize = size; }
    virtual void setSizeSpace(KV_GFX_SPRITE_SIZE_SPACE space) { _spriteSizeSpace = space; }
    virtual int configure(kvVertexArray* vertexArray, const kvVertexFormat& format, unsigned int count,
                          unsigned int usage, kvIndexArray* indexArray);
    virtual void setPosition(unsigned int sprite, const kvVec3f& position);
    virtual void getPosition(unsigned int sprite, kvVec3f& position) const;
    virtual void setColor(unsigned int sprite, unsigned int packed);
    virtual void setColor(unsigned int sprite, const kvVec4f& color);
    virtual unsigned int getColor(unsigned int sprite) const;
    virtual void getColor(unsigned int sprite, kvVec4f& color) const;
    virtual void setTextureCoord(unsigned int corner, unsigned int sprite, const kvVec2f& uv);
    virtual void getTextureCoord(unsigned int corner, unsigned int sprite, kvVec2f& uv) const;
    virtual kvVec2f* getTextureCoord(unsigned int corner, unsigned int sprite) const;
    virtual void setPointSpriteSize(unsigned int sprite, float size);
    virtual float getPointSpriteSize(unsigned int sprite) const;
    virtual void setPointSpriteSize(unsigned int sprite, kvVec2f size);
    virtual void getPointSpriteSize(unsigned int sprite, kvVec2f& size) const;
    virtual void setPointSpriteRadian(unsigned int sprite, float radian);
    virtual float getPointSpriteRadian(unsigned int sprite) const;
    virtual bool isHardwareSpriteSupported(const kvVertexFormat&) const { return false; }

    // The sprite index list: six indices per sprite over four vertices.
    void configureIndexArray(kvIndexArray* indexArray, unsigned int count);
    // The pixel projection and the matrix to drawing space (screen space).
    void computeOrthoProjection();
    // The binding users make directly.
    void bindArrays(kvVertexArray* vertexArray, kvIndexArray* indexArray);

    static void userRegister();

    kvVisualContext* _context = nullptr;
    kvVertexArray* _vertexArray = nullptr;
    float _spriteSize = 1.0f;
    bool _inSpriteMode = false;
    KV_GFX_SPRITE_SIZE_SPACE _spriteSizeSpace = KV_GFX_SPRITE_SIZE_WORLD_COORDINATE;
    kvMatrix44f _previousModelview;
    kvMatrix44f _previousProjection;
    kvMatrix44f _orthoMatrix;
    kvMatrix44f _modelviewMatrix;
    kvMatrix44f _modelviewMatrixFrustum;
    int _currentWindowWidth = 0;
    int _currentWindowHeight = 0;
    float _frustumLeft = 0.0f;
    float _frustumRight = 0.0f;
    float _frustumBottom = 0.0f;
    float _frustumTop = 0.0f;
    float _frustumNear = 0.0f;
    float _frustumFar = 0.0f;
    kvIndexArray* _indexArray = nullptr;
    KV_FIELD_HANDLES(_context, _vertexArray, _spriteSize, _inSpriteMode, _spriteSizeSpace, _previousModelview,
                     _previousProjection, _orthoMatrix, _modelviewMatrix, _modelviewMatrixFrustum,
                     _currentWindowWidth, _currentWindowHeight, _frustumLeft, _frustumRight, _frustumBottom,
                     _frustumTop, _frustumNear, _frustumFar, _indexArray)

protected:
    // Vertices per sprite: 4 with an index list, else 6.
    unsigned verticesPerSprite() const { return _indexArray ? 4u : 6u; }
    kvVec3f* centers() const;
};

} // namespace Zuz::Gfx
