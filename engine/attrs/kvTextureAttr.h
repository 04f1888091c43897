#pragma once

// A texture and the attributes that bind it to a unit or free its device copy.

#include <cstdint>

#include "engine/attrs/kvUnitAttr.h"
#include "engine/gfx/kvGfxEnums.h"
#include "engine/gfx/kvImage.h"

namespace Zuz::Core {
class kvMemoryPool;
}
namespace Zuz::Gfx {
class kvImage;
class kvVisualContext;
} // namespace Zuz::Gfx

namespace Zuz::Attrs {

class kvTextureUnloadAttr;

// Keys are formatted and parsed in buffers of this size.
inline constexpr int kTextureKeyBufferSize = 8192;
// The prefix of the key of a shared texture's image.
extern const char* const IMAGEKEY;
// The part of path after its last '/' or '\\' (the whole text without
// either; null for null). Points into path.
const char* getStrippedPath(const char* path);

KV_OBJECT_LIST_CLASS(kvImageMipMapList, Gfx::kvImage)

class kvTextureAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvTextureAttr)
    KV_ATTR_OVERLOADS

public:
    void userDestruct() override;
    void postFileRead() override;
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext*) override {}
    void reset() override;

    virtual void setMagnificationFilter(Gfx::KV_GFX_TEXTURE_FILTER f) { _magFilter = f; }
    virtual void setMinificationFilter(Gfx::KV_GFX_TEXTURE_FILTER f) { _minFilter = f; }
    virtual void setWrapS(Gfx::KV_GFX_TEXTURE_WRAP w) { _wrapS = w; }
    virtual void setWrapT(Gfx::KV_GFX_TEXTURE_WRAP w) { _wrapT = w; }
    virtual void setVisualContext(Gfx::kvVisualContext* vc);
    // The texture's key: its image's file name (or "NO_IMAGE") and the eight
    // settings that tell textures of one image apart, in a new buffer from
    // pool (the default pool when null) that the caller frees. Null when the
    // key does not fit the key buffer.
    virtual char* generateKey(bool, Core::kvMemoryPool* pool);
    // Whether key names this texture: one word and eight integers that
    // match the image name and the settings.
    virtual bool isKeyForAttr(const char* key);

    void setImage(Gfx::kvImage* image, int index);
    Gfx::kvImage* getImage(int index) const;

    uint32_t _bColor = 0;
    int32_t _magFilter = 0;
    int32_t _minFilter = 0;
    int32_t _wrapS = 1;
    int32_t _wrapT = 1;
    int32_t _texId = -1;
    int32_t _mipmapMode = 0;
    int32_t _source = 0;
    Gfx::kvImage* _image = nullptr;
    bool _paging = false;
    kvTextureUnloadAttr* _tu = nullptr;
    int32_t _imageCount = 1;
    kvImageMipMapList* _imageMipMaps = nullptr;
    Gfx::kvVisualContext* _vc = nullptr;
    void* _videoBuffer = nullptr;
    KV_FIELD_HANDLES(_bColor, _magFilter, _minFilter, _wrapS, _wrapT, _texId, _mipmapMode, _source, _image,
                     _paging, _tu, _imageCount, _imageMipMaps, _vc, _videoBuffer)

private:
    void discardPixels();
};

class kvTextureBindAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvTextureBindAttr)
    KV_ATTR_OVERLOADS
    KV_UNIT_ATTR(kvTextureBindAttr, _unitID)

public:
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext*) override {}
    void reset() override;
    void setup(Gfx::kvVisualContext* vc) override;
    bool compile(void* parameters) const override;
    int getUnitCount(Gfx::kvCapabilityManager* caps) override;
    virtual void applyFast(Gfx::kvVisualContext* vc);
    virtual void setTexture(kvTextureAttr* texture);

    kvTextureAttr* _texture = nullptr;
    int32_t _unitID = 0;
    KV_FIELD_HANDLES(_texture, _unitID)
};

class kvSubTextureBindAttr : public kvTextureBindAttr {
    KV_DECLARE_CLASS(kvSubTextureBindAttr)
    KV_ATTR_OVERLOADS

public:
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext*) override {}
    int32_t _wrapS = 1;
    int32_t _wrapT = 1;
    uint32_t _minU = 0;
    uint32_t _minV = 0;
    uint32_t _maxU = 0;
    uint32_t _maxV = 0;
    KV_FIELD_HANDLES(_wrapS, _wrapT, _minU, _minV, _maxU, _maxV)
};

class kvTextureUnloadAttr : public kvVisualAttribute {
    KV_DECLARE_CLASS(kvTextureUnloadAttr)
    KV_ATTR_OVERLOADS
    KV_UNIT_ATTR(kvTextureUnloadAttr, _unitID)

public:
    void apply(Gfx::kvVisualContext* vc) override;
    void synchronizeDefault(Gfx::kvVisualContext*) override {}
    int getUnitCount(Gfx::kvCapabilityManager* caps) override;
    virtual void setTexture(kvTextureAttr* texture) { _texture = texture; }
    kvTextureAttr* _texture = nullptr; // not counted
    int32_t _unitID = 0;
    KV_FIELD_HANDLES(_texture, _unitID)
};

} // namespace Zuz::Attrs
