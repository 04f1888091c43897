#include "engine/attrs/kvTextureAttr.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/agle/kvAGLERecords.h"
#include "engine/attrs/kvAttrFields.h"
#include "engine/attrs/kvAttrRecord.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvCapabilityManager.h"
#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvVisualContext.h"

namespace Zuz::Attrs {

using namespace Core;
using namespace Gfx;
using namespace Attrs::Fields;

KV_IMPLEMENT_OBJECT_LIST(kvImageMipMapList, kvObjectList, kvImage)

KV_IMPLEMENT_CLASS(kvTextureAttr, kvVisualAttribute)
KV_FIELDS(kvTextureAttr)
KV_FIELD(_bColor, kvUnsignedIntMetaField);
enumOf(KV_FIELD(_magFilter, kvEnumMetaField), &getKV_GFX_TEXTURE_FILTERMetaEnum, 0);
enumOf(KV_FIELD(_minFilter, kvEnumMetaField), &getKV_GFX_TEXTURE_FILTERMetaEnum, 0);
enumOf(KV_FIELD(_wrapS, kvEnumMetaField), &getKV_GFX_TEXTURE_WRAPMetaEnum, KV_GFX_TEXTURE_WRAP_REPEAT);
enumOf(KV_FIELD(_wrapT, kvEnumMetaField), &getKV_GFX_TEXTURE_WRAPMetaEnum, KV_GFX_TEXTURE_WRAP_REPEAT);
runTimeHandle(withDefault(KV_FIELD(_texId, kvIntMetaField), int32_t(-1)));
enumOf(KV_FIELD(_mipmapMode, kvEnumMetaField), &getKV_GFX_TEXTURE_MODEMetaEnum, 0);
enumOf(KV_FIELD(_source, kvEnumMetaField), &getKV_GFX_TEXTURE_SOURCEMetaEnum, 0);
KV_OBJECT_FIELD(_image, kvImage);
KV_FIELD(_paging, kvBoolMetaField);
KV_OBJECT_FIELD(_tu, kvTextureUnloadAttr);
withDefault(KV_FIELD(_imageCount, kvIntMetaField), int32_t(1));
constructed(KV_OBJECT_FIELD(_imageMipMaps, kvImageMipMapList));
runTimeShared(KV_OBJECT_FIELD(_vc, kvVisualContext));
notSaved(KV_FIELD(_videoBuffer, kvRawRefMetaField));
KV_FIELDS_END

void kvTextureAttr::setVisualContext(kvVisualContext* vc) {
    kvSmartPointerAssign(_vc, vc);
}

// ---------------------------------------------------------------------------
// Keys

const char* const IMAGEKEY = "__T_IMG ";

const char* getStrippedPath(const char* path) {
    if (!path)
        return nullptr;
    const char* name = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\')
            name = c + 1;
    return name;
}

namespace {

const char* keyName(const kvImage* image) {
    const char* name = image ? image->getName() : nullptr;
    return name ? getStrippedPath(name) : "NO_IMAGE";
}

} // namespace

char* kvTextureAttr::generateKey(bool, kvMemoryPool* pool) {
    char buffer[kTextureKeyBufferSize];
    const int length =
        std::snprintf(buffer, sizeof buffer, "%s %d %d %d %d %d %d %d %d", keyName(_image), int32_t(_bColor),
                      _magFilter, _minFilter, _wrapS, _wrapT, _mipmapMode, _source, _paging ? 1 : 0);
    // A key cut short would name another texture.
    if (length < 0 || length >= int(sizeof buffer))
        return nullptr;
    auto* key = static_cast<char*>(kvCoreHeap::allocate(
        pool ? pool : kvCoreHeap::poolByHandle(kKVMemoryPoolDefault), size_t(length) + 1));
    if (key)
        std::memcpy(key, buffer, size_t(length) + 1);
    return key;
}

bool kvTextureAttr::isKeyForAttr(const char* key) {
    if (!key)
        return false;
    const char* at = key;
    auto skipBlanks = [&] {
        while (*at && std::isspace(static_cast<unsigned char>(*at)))
            ++at;
    };
    skipBlanks();
    const char* word = at;
    while (*at && !std::isspace(static_cast<unsigned char>(*at)))
        ++at;
    const size_t wordLength = size_t(at - word);
    // The word is read into a buffer of the key size with its terminator.
    if (wordLength == 0 || wordLength >= size_t(kTextureKeyBufferSize))
        return false;
    int32_t values[8];
    for (int32_t& value : values) {
        skipBlanks();
        char* end = nullptr;
        errno = 0;
        const long long parsed = std::strtoll(at, &end, 10);
        if (end == at || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX)
            return false;
        value = int32_t(parsed);
        at = end;
    }
    const char* name = keyName(_image);
    const int32_t fields[8] = {int32_t(_bColor), _magFilter,  _minFilter, _wrapS,
                               _wrapT,           _mipmapMode, _source,    _paging ? 1 : 0};
    return std::strlen(name) == wordLength && std::strncmp(name, word, wordLength) == 0 &&
           std::equal(values, values + 8, fields);
}

void kvTextureAttr::setImage(kvImage* image, int index) {
    if (index == 0) {
        kvSmartPointerAssign(_image, image);
        return;
    }
    if (index < 0 || !_imageMipMaps)
        return;
    if (_imageMipMaps->getCount() == 0 && _imageCount > 1)
        _imageMipMaps->setCount(_imageCount - 1);
    if (index - 1 >= _imageMipMaps->getCount())
        return;
    if (image)
        image->ref();
    if (kvObject* old = _imageMipMaps->get(index - 1))
        old->release();
    _imageMipMaps->data()[index - 1] = image;
}

kvImage* kvTextureAttr::getImage(int index) const {
    if (index == 0)
        return _image;
    if (index < 0 || !_imageMipMaps || index - 1 >= _imageMipMaps->getCount())
        return nullptr;
    return _imageMipMaps->get(index - 1);
}

void kvTextureAttr::apply(kvVisualContext* vc) {
    if (_texId < 0) {
        if (!_image)
            return;
        const auto format = KV_GFX_TEXTURE_FORMAT(_image->_pfmt);
        const int w = int(_image->_px), h = int(_image->_py);
        switch (_source) {
        case KV_GFX_TEXTURE_SOURCE_VIDEO:
            _texId = vc->createTexture(w, h, format, KV_GFX_TEXTURE_SOURCE_VIDEO, 0, 1);
            break;
        case KV_GFX_TEXTURE_SOURCE_BUFFER:
        case KV_GFX_TEXTURE_SOURCE_BUFFER_REF:
            _texId = vc->createTexture(w, h, format, KV_GFX_TEXTURE_SOURCE_BUFFER, 0, 1);
            break;
        default: {
            // The level count is outside input: never more levels than images.
            const int levels = _imageCount < 1 ? 1 : _imageCount;
            _texId = vc->createTexture(w, h, format, KV_GFX_TEXTURE_SOURCE_IMAGE, unsigned(_mipmapMode),
                                       unsigned(levels));
            if (_texId >= 0)
                for (int level = 0; level < levels; ++level)
                    if (kvImage* image = getImage(level))
                        vc->setTextureSource(_texId, image, unsigned(level));
            if (_texId >= 0 && gDiscardOriginalTextureImages)
                discardPixels();
            break;
        }
        }
        if (_texId < 0)
            return;
        setVisualContext(vc);
    }
    if (_source == KV_GFX_TEXTURE_SOURCE_VIDEO)
        vc->setTextureSource(_texId, _videoBuffer);
    vc->setTextureAddressingMode(_texId, KV_GFX_TEXTURE_WRAP(_wrapS), KV_GFX_TEXTURE_WRAP(_wrapT));
    vc->setTextureMinificationFilter(_texId, KV_GFX_TEXTURE_FILTER(_minFilter));
    vc->setTextureMagnificationFilter(_texId, KV_GFX_TEXTURE_FILTER(_magFilter));
}

// The device holds the texels now: level 0 keeps its description (size,
// format, name) and gives its pixels back.
void kvTextureAttr::discardPixels() {
    kvImage* bare = kvImage::_instantiateFromPool(getMemoryPool());
    if (!bare)
        return;
    if (bare->copy(_image, false))
        setImage(bare, 0);
    bare->release();
}

void kvTextureAttr::reset() {
    if (_texId != -1 && _vc)
        _vc->deleteTexture(_texId);
    _texId = -1;
    setVisualContext(nullptr);
}

void kvTextureAttr::userDestruct() {
    reset();
    kvVisualAttribute::userDestruct();
}

void kvTextureAttr::postFileRead() {
    if (_imageCount == 0)
        _imageCount = 1;
    kvVisualAttribute::postFileRead();
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvTextureBindAttr, kvVisualAttribute)
KV_FIELDS(kvTextureBindAttr)
KV_OBJECT_FIELD(_texture, kvTextureAttr);
onChange(KV_FIELD(_unitID, kvIntMetaField), &kvTextureBindAttr::synchronizeCachedUnitID);
KV_FIELDS_END

int kvTextureBindAttr::getUnitCount(kvCapabilityManager* caps) {
    return caps ? caps->getCapability(KV_GFX_CAPABILITY_MAX_TEXTURE_STAGES) : 1;
}

void kvTextureBindAttr::setTexture(kvTextureAttr* texture) {
    kvSmartPointerAssign(_texture, texture);
}

void kvTextureBindAttr::apply(kvVisualContext* vc) {
    if (!_texture)
        return;
    _texture->apply(vc);
    if (_texture->_texId >= 0)
        vc->setTexture(_texture->_texId, _unitID);
}

void kvTextureBindAttr::applyFast(kvVisualContext* vc) {
    vc->setTexture(_texture ? _texture->_texId : -1, _unitID);
}

void kvTextureBindAttr::reset() {
    if (_texture)
        _texture->reset();
}

void kvTextureBindAttr::setup(kvVisualContext* vc) {
    if (_texture)
        _texture->setup(vc);
}

// A texture made from images is bound by its handle; others, and a bind
// without a texture, are applied through the attribute itself.
bool kvTextureBindAttr::compile(void* raw) const {
    auto* p = static_cast<kvDisplayListAttrParameters*>(raw);
    if (p->_compileMode != KV_DISPLAY_LIST_ATTR_COMPILE_ATTRIBUTE)
        return true;
    if (!_texture || _texture->_source != KV_GFX_TEXTURE_SOURCE_IMAGE) {
        p->recordDefault(this);
        return true;
    }
    p->appendCommand(KV_DISPLAY_LIST_ATTR_CMD_TEXTURE_BIND);
    p->_word[0] = uint32_t(_texture->_texId);
    p->_word[1] = uint32_t(int32_t(int16_t(_unitID)));
    p->_byte[1] = uint8_t(_texture->_wrapS);
    p->_byte[2] = uint8_t(_texture->_wrapT);
    p->_byte[3] = uint8_t(_texture->_minFilter);
    p->_byte[4] = uint8_t(_texture->_magFilter);
    p->_kind = 22;
    p->_keep = true;
    p->storeParameters(this);
    return true;
}

KV_IMPLEMENT_CLASS(kvSubTextureBindAttr, kvTextureBindAttr)
KV_FIELDS(kvSubTextureBindAttr)
enumOf(KV_FIELD(_wrapS, kvEnumMetaField), &getKV_GFX_TEXTURE_WRAPMetaEnum, KV_GFX_TEXTURE_WRAP_REPEAT);
enumOf(KV_FIELD(_wrapT, kvEnumMetaField), &getKV_GFX_TEXTURE_WRAPMetaEnum, KV_GFX_TEXTURE_WRAP_REPEAT);
KV_FIELD(_minU, kvUnsignedIntMetaField);
KV_FIELD(_minV, kvUnsignedIntMetaField);
KV_FIELD(_maxU, kvUnsignedIntMetaField);
KV_FIELD(_maxV, kvUnsignedIntMetaField);
KV_FIELDS_END

void kvSubTextureBindAttr::apply(kvVisualContext* vc) {
    if (!_texture)
        return;
    if (_texture->_texId == -1)
        _texture->apply(vc);
    if (_texture->_texId >= 0)
        vc->setTexture(_texture->_texId, _unitID);
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS(kvTextureUnloadAttr, kvVisualAttribute)
KV_FIELDS(kvTextureUnloadAttr)
if (auto* texture = KV_OBJECT_FIELD(_texture, kvTextureAttr))
    texture->_refCounted = false;
onChange(KV_FIELD(_unitID, kvIntMetaField), &kvTextureUnloadAttr::synchronizeCachedUnitID);
KV_FIELDS_END

int kvTextureUnloadAttr::getUnitCount(kvCapabilityManager* caps) {
    return caps ? caps->getCapability(KV_GFX_CAPABILITY_MAX_TEXTURE_STAGES) : 1;
}

void kvTextureUnloadAttr::apply(kvVisualContext* vc) {
    if (_texture && _texture->_texId != -1)
        vc->unloadTexture(_texture->_texId);
}

} // namespace Zuz::Attrs
