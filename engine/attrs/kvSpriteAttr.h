#pragma once

// Point sprites drawn through the context's point-sprite extension, and
// their size.

#include <cstdint>

#include "engine/attrs/kvAttr.h"
#include "engine/gfx/kvPointSpriteExt.h"
#include "engine/gfx/kvVertexArray.h"

namespace Zuz::Attrs {

class kvSpriteAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvSpriteAttr)
    KV_ATTR_OVERLOADS

public:
    void userDestruct() override;
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    void reset() override;
    void configurePointSprite(Gfx::kvPointSpriteExt::KV_GFX_SPRITE_TYPE type, unsigned int count,
                              unsigned int first);

    int32_t _spriteType = 0;
    uint32_t _numPrims = 0;
    uint32_t _offset = 0;
    Gfx::kvVertexArray* _vertexArray = nullptr;
    int32_t _spriteSpace = 0;
    bool _autoVertexShader = true;
    KV_FIELD_HANDLES(_spriteType, _numPrims, _offset, _vertexArray, _spriteSpace, _autoVertexShader)

    static Core::kvObject* _extension; // the context's kvPointSpriteExt
};

class kvPointSpriteSizeAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvPointSpriteSizeAttr)
    KV_ATTR_OVERLOADS

public:
    void userDestruct() override;
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext* vc) override;
    void reset() override { _extension = nullptr; }
    virtual void set(float size) { _size = size; }

    float _size = 0.1f;
    KV_FIELD_HANDLES(_size)

    static Core::kvObject* _extension; // the context's kvPointSpriteExt
};

} // namespace Zuz::Attrs
