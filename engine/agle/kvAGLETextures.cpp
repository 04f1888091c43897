// Textures: records in the texture table, their images (the caller's and the
// working copies sent to OpenGL), definition in OpenGL at the first bind,
// texture stages, combiners and the sampler table of pixel shaders.

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/agle/kvAGLESettings.h"
#include "engine/agle/kvAGLEVisualContext.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvClut.h"
#include "engine/gfx/kvCustomState.h"
#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvImageConvert.h"
#include "engine/utils/kvStacks.h"

namespace Zuz::Gfx {

using namespace Core;

bool gDiscardOriginalTextureImages = false;

// Records and tables.

void Texture::initDefault() {
    _format = KV_GFX_TEXTURE_FORMAT_RGB_888_24;
    _minFilter = KV_GFX_TEXTURE_FILTER_NEAREST;
    _magFilter = KV_GFX_TEXTURE_FILTER_NEAREST;
    _wrapS = KV_GFX_TEXTURE_WRAP_REPEAT;
    _wrapT = KV_GFX_TEXTURE_WRAP_REPEAT;
    _source = KV_GFX_TEXTURE_SOURCE_IMAGE;
    _depth = -1;
    _border = 0;
    _width = -1;
    _height = -1;
    _sourceImages = nullptr;
    _uploadImages = nullptr;
    _slotCount = 0;
    _maxLevel = 0;
    _target = GL_TEXTURE_2D;
    _isCubeMap = false;
    _glName = -1;
    _internalFormat = -1;
    _pixelFormat = -1;
    _pixelType = -1;
    _redBits = _greenBits = _blueBits = _alphaBits = 0;
    _palette = nullptr;
    _paletteId = -1;
    _paletteSize = 0;
    _loadState = 0;
    for (uint32_t& mask : _dirtyLevels)
        mask = 0xFFFFFFFFu;
}

void Texture::releaseMemory() {
    if (_sourceImages && _uploadImages) {
        for (int i = 0; i < _slotCount; ++i) {
            if (_sourceImages[i])
                _sourceImages[i]->release();
            if (_uploadImages[i])
                _uploadImages[i]->release();
        }
        kvCoreHeap::release(_sourceImages);
        kvCoreHeap::release(_uploadImages);
    }
    if (_palette) {
        kvCoreHeap::release(_palette);
        _paletteId = -1;
        _paletteSize = 0;
    }
    initDefault();
}

bool textureFormatTable(KV_GFX_TEXTURE_FORMAT format, GLint& pixelFormat, GLint& internalFormat) {
    struct Row {
        KV_GFX_TEXTURE_FORMAT format;
        GLint pixel;
        GLint internal;
    };
    static const Row rows[] = {
        {KV_GFX_TEXTURE_FORMAT_L_8, GL_LUMINANCE, GL_LUMINANCE},
        {KV_GFX_TEXTURE_FORMAT_A_8, GL_ALPHA, GL_ALPHA},
        {KV_GFX_TEXTURE_FORMAT_LA_44_8, GL_LUMINANCE_ALPHA, GL_LUMINANCE4_ALPHA4},
        {KV_GFX_TEXTURE_FORMAT_LA_88_16, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA},
        {KV_GFX_TEXTURE_FORMAT_RGB_332_8, GL_RGB, GL_R3_G3_B2},
        {KV_GFX_TEXTURE_FORMAT_RGB_888_24, GL_RGB, GL_RGB},
        {KV_GFX_TEXTURE_FORMAT_RGBA_2222_8, GL_RGBA, GL_RGBA2},
        {KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, GL_RGBA, GL_RGBA},
        {KV_GFX_TEXTURE_FORMAT_RGBA_5551_16, GL_RGBA, GL_RGB5_A1},
        {KV_GFX_TEXTURE_FORMAT_RGBA_4444_16, GL_RGBA, GL_RGBA4},
        {KV_GFX_TEXTURE_FORMAT_RGB_565_16, GL_RGB, GL_RGB5},
        {KV_GFX_TEXTURE_FORMAT_RGBA_3328_16, GL_RGBA, GL_RGBA},
        {KV_GFX_TEXTURE_FORMAT_RGBA_5553_16, GL_RGBA, GL_RGBA},
        {KV_GFX_TEXTURE_FORMAT_RGB_DXT1, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGB_S3TC_DXT1_EXT},
        {KV_GFX_TEXTURE_FORMAT_RGBA_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT},
        {KV_GFX_TEXTURE_FORMAT_RGBA_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
        {KV_GFX_TEXTURE_FORMAT_RGBA_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
        {KV_GFX_TEXTURE_FORMAT_Z_8, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16},
        {KV_GFX_TEXTURE_FORMAT_Z_16, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16},
        {KV_GFX_TEXTURE_FORMAT_Z_24, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT24},
        {KV_GFX_TEXTURE_FORMAT_Z_32, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT32},
    };
    for (const Row& row : rows)
        if (row.format == format) {
            pixelFormat = row.pixel;
            internalFormat = row.internal;
            return true;
        }
    return false;
}

void Texture::setFormats() {
    GLint pixel = GL_RGBA, internal = GL_RGBA;
    if (!textureFormatTable(_format, pixel, internal)) {
        // Indexed formats have no OpenGL form here; they arrive converted.
        pixel = GL_RGBA;
        internal = GL_RGBA;
    }
    if (_internalFormat == -1)
        _internalFormat = internal;
    _pixelFormat = pixel;
    _pixelType = GL_UNSIGNED_BYTE;
}

namespace {
const GLenum kFilter[] = {GL_NEAREST,
                          GL_LINEAR,
                          GL_NEAREST_MIPMAP_NEAREST,
                          GL_NEAREST_MIPMAP_LINEAR,
                          GL_LINEAR_MIPMAP_NEAREST,
                          GL_LINEAR_MIPMAP_LINEAR};
const GLenum kWrap[] = {GL_CLAMP_TO_EDGE, GL_REPEAT, GL_CLAMP_TO_EDGE, GL_REPEAT};

GLenum filterOf(KV_GFX_TEXTURE_FILTER filter) {
    return unsigned(filter) < 6 ? kFilter[filter] : GL_NEAREST;
}
GLenum wrapOf(KV_GFX_TEXTURE_WRAP wrap) {
    return unsigned(wrap) < 4 ? kWrap[wrap] : GL_REPEAT;
}

bool isPowerOfTwo(int value) {
    return value <= 0 || (value & (value - 1)) == 0;
}

GLint maxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? size : 1;
}
} // namespace

unsigned roundUpToNextTextureSize(unsigned size) {
    unsigned bits = 0;
    for (unsigned v = size; v; v >>= 1)
        ++bits;
    const unsigned rounded = bits >= 32 ? 0x80000000u : 1u << bits;
    return std::min(rounded, unsigned(maxTextureSize()));
}

void defTexture(Texture& t, int anisotropy) {
    if (t._glName == -1) {
        GLuint name = 0;
        glGenTextures(1, &name);
        t._glName = GLint(name);
    }
    glBindTexture(t._target, GLuint(t._glName));
    int smaller = std::min(t._width, t._height);
    uint32_t halvings = 0;
    while (smaller > 4) {
        smaller /= 2;
        ++halvings;
    }
    t._maxLevel = std::min(t._maxLevel, halvings);
    glTexParameteri(t._target, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(t._target, GL_TEXTURE_MAX_LEVEL, GLint(t._maxLevel));
    const int faces = t.faces();
    if (t._source == KV_GFX_TEXTURE_SOURCE_IMAGE || t._source == KV_GFX_TEXTURE_SOURCE_IMAGE_REF) {
        if (t._mode & KV_GFX_TEXTURE_MODE_AUTO_GENERATE_MIPMAPS) {
            kvImage* first = t._uploadImages && t._slotCount > 0 ? t._uploadImages[0] : nullptr;
            if (first && first->_compressed) {
                t._mode = 0;
                t._minFilter = KV_GFX_TEXTURE_FILTER_LINEAR;
                t._maxLevel = 0;
                glTexParameteri(t._target, GL_TEXTURE_MAX_LEVEL, 0);
            } else if (t._uploadImages) {
                for (int face = 0; face < faces; ++face) {
                    if (!(t._dirtyLevels[face] & 1u))
                        continue;
                    for (uint32_t level = 1; level <= t._maxLevel; ++level) {
                        const int slot = int(level) * faces + face;
                        const int above = int(level - 1) * faces + face;
                        if (slot >= t._slotCount || !t._uploadImages[above])
                            break;
                        if (t._uploadImages[slot])
                            t._uploadImages[slot]->release();
                        kvImage* reduced =
                            kvImage::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolDefault));
                        if (reduced && !reduced->reduce(t._uploadImages[above])) {
                            reduced->release();
                            reduced = nullptr;
                        }
                        t._uploadImages[slot] = reduced;
                        t._dirtyLevels[face] |= 1u << level;
                    }
                }
            }
        }
        for (int face = 0; face < faces; ++face) {
            const GLenum target =
                t._isCubeMap ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : GL_TEXTURE_2D;
            for (uint32_t level = 0; level <= t._maxLevel; ++level) {
                if (t._loadState != 0 && !(t._dirtyLevels[face] & (1u << level)))
                    continue;
                const int slot = int(level) * faces + face;
                kvImage* image = t._uploadImages && slot < t._slotCount ? t._uploadImages[slot] : nullptr;
                if (image && image->_pImage) {
                    const int w = level == 0 ? t._width : int(image->_px);
                    const int h = level == 0 ? t._height : int(image->_py);
                    if (image->_compressed)
                        glCompressedTexImage2D(target, GLint(level), GLenum(t._internalFormat), w, h,
                                               t._border, image->_imageSize, image->_pImage);
                    else
                        glTexImage2D(target, GLint(level), t._internalFormat, w, h, t._border,
                                     GLenum(t._pixelFormat), GLenum(t._pixelType), image->_pImage);
                    if (gDiscardOriginalTextureImages) {
                        image->release();
                        t._uploadImages[slot] = nullptr;
                    }
                }
                t._dirtyLevels[face] &= ~(1u << level);
            }
        }
    } else {
        GLint pixel = GL_RGBA, internal = GL_RGBA;
        textureFormatTable(t._format, pixel, internal);
        t._internalFormat = internal;
        t._pixelFormat = pixel;
        t._pixelType = GL_UNSIGNED_BYTE;
        // Depth textures take depth components; colours bytes.
        const GLenum type = pixel == GL_DEPTH_COMPONENT ? GL_UNSIGNED_INT : GL_UNSIGNED_BYTE;
        glTexImage2D(GL_TEXTURE_2D, 0, internal, t._width, t._height, t._border, GLenum(pixel), type,
                     nullptr);
    }
    glTexParameteri(t._target, GL_TEXTURE_WRAP_S, GLint(wrapOf(t._wrapS)));
    glTexParameteri(t._target, GL_TEXTURE_WRAP_T, GLint(wrapOf(t._wrapT)));
    glTexParameteri(t._target, GL_TEXTURE_MAG_FILTER, GLint(filterOf(t._magFilter)));
    glTexParameteri(t._target, GL_TEXTURE_MIN_FILTER, GLint(filterOf(t._minFilter)));
    if (anisotropy > 0)
        glTexParameteri(t._target, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1);
}

// Context operations.

void kvAGLEVisualContext::initTexture() {
    bool discard = gDiscardOriginalTextureImages;
    discard = gfxSetting("discardOriginalTextureImages", discard, true);
    gDiscardOriginalTextureImages = discard;
    void* storage = kvCoreHeap::allocate(getListMemoryPool(), sizeof(ArrayList<Texture>));
    _pTexList = storage ? new (storage) ArrayList<Texture>(64, nullptr, getListMemoryPool()) : nullptr;
    _currentTex = -1;
    for (int s = 0; s < kStages; ++s) {
        _texStageEnable[s] = false;
        _iCurrentTex[s] = -1;
        _texStageArrayEnable[s] = false;
        _bCombinerMode[s] = false;
        _uiStageFuncColor[s] = KV_GFX_TEXTURE_FUNCTION_REPLACE;
        _uiStageFuncAlpha[s] = KV_GFX_TEXTURE_FUNCTION_REPLACE;
        const KV_GFX_TEXTURE_ARGUMENT arguments[3] = {KV_TEX_ARG_TEXTURE, KV_TEX_ARG_PREV_STAGE_OUTPUT,
                                                      KV_TEX_ARG_CONSTANT_COLOR};
        for (int a = 0; a < 3; ++a) {
            _uiStageColorArg[3 * s + a] = arguments[a];
            _uiStageAlphaArg[3 * s + a] = arguments[a];
            _uiStageColorArgModifier[3 * s + a] = 0;
            _uiStageAlphaArgModifier[3 * s + a] = 1;
        }
    }
}

void kvAGLEVisualContext::uninitTexture() {
    if (!_pTexList)
        return;
    for (int handle = int(_pTexList->getElementCount()) - 1; handle >= 0; --handle)
        if (_pTexList->isIndexAllocated(handle))
            deleteTexture(handle);
    _pTexList->~ArrayList();
    kvCoreHeap::release(_pTexList);
    _pTexList = nullptr;
}

Texture* kvAGLEVisualContext::texture(int handle) const {
    return _pTexList && _pTexList->isIndexAllocated(handle) ? &(*_pTexList)[handle] : nullptr;
}

void kvAGLEVisualContext::selectStageUnit(int stage) const {
    glActiveTexture(GL_TEXTURE0 + _textureSamplerTable[stage]);
}

int kvAGLEVisualContext::internalCreateTexture(int width, int height, KV_GFX_TEXTURE_FORMAT format,
                                               KV_GFX_TEXTURE_SOURCE source, unsigned int mode,
                                               unsigned int levels, bool cube) {
    if (!_pTexList)
        return -1;
    const int handle = _pTexList->getFreeElement(4);
    if (handle < 0)
        return -1;
    Texture& t = (*_pTexList)[handle];
    t.initDefault();
    t._format = format;
    t._source = source;
    t._mode = mode;
    t._width = width;
    t._height = height;
    t._isCubeMap = cube;
    if (cube)
        t._target = GL_TEXTURE_CUBE_MAP;
    const GLubyte* vendorText = glGetString(GL_VENDOR);
    const char* vendor = vendorText ? reinterpret_cast<const char*>(vendorText) : "";
    if (std::strstr(vendor, "3Dfx") && height > 0) {
        const bool widthLarger = float(width) / float(height) > 1.0f;
        const int larger = widthLarger ? width : height;
        if (larger > 256) {
            const int factor = larger / 256;
            if (widthLarger) {
                t._width = width / factor;
                if (height > 1)
                    t._height = height / factor;
            } else {
                t._height = height / factor;
                if (width > 1)
                    t._width = width / factor;
            }
        }
    }
    if (mode & KV_GFX_TEXTURE_MODE_AUTO_GENERATE_MIPMAPS) {
        uint32_t count = 0;
        for (int side = std::max(t._width, t._height); side > 1; side >>= 1)
            ++count;
        t._maxLevel = count;
    } else {
        t._maxLevel = levels ? levels - 1 : 0;
    }
    // Every level needs a bit of the dirty masks.
    t._maxLevel = std::min<uint32_t>(t._maxLevel, 31);
    t._slotCount = int(t._maxLevel + 1) * (cube ? 6 : 1);
    t._handle = handle;
    if (source != KV_GFX_TEXTURE_SOURCE_BUFFER && source != KV_GFX_TEXTURE_SOURCE_BUFFER_REF) {
        const size_t bytes = sizeof(kvImage*) * size_t(t._slotCount);
        t._sourceImages = static_cast<kvImage**>(kvCoreHeap::allocateZeroed(getListMemoryPool(), bytes));
        t._uploadImages = static_cast<kvImage**>(kvCoreHeap::allocateZeroed(getListMemoryPool(), bytes));
        if (!t._sourceImages || !t._uploadImages) {
            kvCoreHeap::release(t._sourceImages);
            kvCoreHeap::release(t._uploadImages);
            t.initDefault();
            _pTexList->freeElement(handle);
            return -1;
        }
    }
    return handle;
}

int kvAGLEVisualContext::createTexture(int width, int height, KV_GFX_TEXTURE_FORMAT format,
                                       KV_GFX_TEXTURE_SOURCE source, unsigned int mode, unsigned int levels) {
    return internalCreateTexture(width, height, format, source, mode, levels, false);
}

int kvAGLEVisualContext::createTexture(int width, int height, KV_GFX_TEXTURE_FORMAT format,
                                       KV_GFX_TEXTURE_SOURCE source, unsigned int mode) {
    return createTexture(width, height, format, source, mode, 1u);
}

int kvAGLEVisualContext::createTextureCubeEnvMap(int width, int height, KV_GFX_TEXTURE_FORMAT format,
                                                 KV_GFX_TEXTURE_SOURCE source, unsigned int mode,
                                                 unsigned int levels) {
    if (!_cubeMapSupport)
        return -1;
    return internalCreateTexture(width, height, format, source, mode, levels, true);
}

void kvAGLEVisualContext::getTextureInfo(int handle, int& width, int& height, int& format, int& source,
                                         unsigned int& mode) const {
    if (const Texture* t = texture(handle)) {
        width = t->_width;
        height = t->_height;
        format = t->_format;
        source = t->_source;
        mode = t->_mode;
    }
}

int kvAGLEVisualContext::getTextureID_AGLE(int handle) const {
    const Texture* t = texture(handle);
    return t ? t->_glName : -1;
}

bool kvAGLEVisualContext::setTexture(int handle, int stage) {
    if (stage < 0 || stage >= kStages)
        return false;
    selectStageUnit(stage);
    Texture* next = texture(handle);
    if (handle >= 0 && !next)
        return false;
    if (_texStageEnable[stage]) {
        const Texture* old = texture(_iCurrentTex[stage]);
        if (old && (!next || old->_target != next->_target)) {
            glDisable(old->_target);
            ++gStatStateChangeCount;
        }
        if (next && (!old || old->_target != next->_target)) {
            glEnable(next->_target);
            ++gStatStateChangeCount;
        }
    }
    if (next) {
        switch (next->_loadState) {
        case 0:
        case 4:
            defTexture(*next, _iMaxTexFilterAnisotropy);
            next->_loadState = 3;
            break;
        case 1:
        case 2:
            glBindTexture(next->_target, GLuint(next->_glName));
            next->_loadState = 3;
            break;
        default:
            glBindTexture(next->_target, GLuint(next->_glName));
            break;
        }
    }
    _currentTex = handle;
    _iCurrentTex[stage] = handle;
    return true;
}

void kvAGLEVisualContext::setTextureStageState(int stage, bool on) {
    if (stage < 0 || stage >= kStages)
        return;
    selectStageUnit(stage);
    _texStageEnable[stage] = on;
    if (const Texture* t = texture(_iCurrentTex[stage])) {
        ++gStatStateChangeCount;
        if (on)
            glEnable(t->_target);
        else
            glDisable(t->_target);
    }
}

bool kvAGLEVisualContext::loadTexture(int handle) {
    Texture* t = texture(handle);
    if (!t)
        return false;
    glActiveTexture(GL_TEXTURE0);
    ++gStatStateChangeCount;
    glEnable(t->_target);
    if (t->_loadState == 0 || t->_loadState == 4) {
        defTexture(*t, _iMaxTexFilterAnisotropy);
        t->_loadState = 2;
    } else {
        glBindTexture(t->_target, GLuint(t->_glName));
        t->_loadState = 2;
        _iCurrentTex[0] = handle;
        _currentTex = handle;
    }
    if (!_texStageEnable[0]) {
        ++gStatStateChangeCount;
        glDisable(t->_target);
    }
    return true;
}

void kvAGLEVisualContext::unloadTexture(int handle) {
    Texture* t = texture(handle);
    if (!t || t->_glName == -1)
        return;
    GLuint name = GLuint(t->_glName);
    glDeleteTextures(1, &name);
    t->_glName = -1;
    t->_loadState = 0;
    for (uint32_t& mask : t->_dirtyLevels)
        mask = 0xFFFFFFFFu;
}

void kvAGLEVisualContext::deleteTexture(int handle) {
    Texture* t = texture(handle);
    if (!t)
        return;
    for (int stage = 0; stage < _iNumTexStages && stage < kStages; ++stage)
        if (_iCurrentTex[stage] == handle) {
            selectStageUnit(stage);
            glDisable(t->_target);
            _iCurrentTex[stage] = -1;
        }
    unloadTexture(handle);
    t = texture(handle);
    t->releaseMemory();
    t->_glName = -1;
    _pTexList->freeElement(handle);
}

bool kvAGLEVisualContext::setTextureSource(int handle, int buffer) {
    Texture* t = texture(handle);
    if (!t)
        return false;
    t->_sourceBuffer = buffer;
    return true;
}

void kvAGLEVisualContext::setTextureAddressingMode(int handle, KV_GFX_TEXTURE_WRAP s, KV_GFX_TEXTURE_WRAP t) {
    Texture* record = texture(handle);
    if (!record)
        return;
    record->_wrapS = s;
    record->_wrapT = t;
    for (int stage = 0; stage < kStages; ++stage)
        if (_iCurrentTex[stage] == handle) {
            selectStageUnit(stage);
            glTexParameteri(record->_target, GL_TEXTURE_WRAP_S, GLint(wrapOf(s)));
            glTexParameteri(record->_target, GL_TEXTURE_WRAP_T, GLint(wrapOf(t)));
        }
}

void kvAGLEVisualContext::getTextureAddressingMode(int handle, KV_GFX_TEXTURE_WRAP& s,
                                                   KV_GFX_TEXTURE_WRAP& t) const {
    if (const Texture* record = texture(handle)) {
        s = record->_wrapS;
        t = record->_wrapT;
    }
}

void kvAGLEVisualContext::setTextureMinificationFilter(int handle, KV_GFX_TEXTURE_FILTER filter) {
    Texture* record = texture(handle);
    if (!record)
        return;
    record->_minFilter = filter;
    for (int stage = 0; stage < kStages; ++stage)
        if (_iCurrentTex[stage] == handle) {
            selectStageUnit(stage);
            glTexParameteri(record->_target, GL_TEXTURE_MIN_FILTER, GLint(filterOf(filter)));
        }
}

KV_GFX_TEXTURE_FILTER kvAGLEVisualContext::getTextureMinificationFilter(int handle) const {
    const Texture* record = texture(handle);
    return record ? record->_minFilter : KV_GFX_TEXTURE_FILTER_NEAREST;
}

void kvAGLEVisualContext::setTextureMagnificationFilter(int handle, KV_GFX_TEXTURE_FILTER filter) {
    Texture* record = texture(handle);
    if (!record)
        return;
    record->_magFilter = filter;
    for (int stage = 0; stage < kStages; ++stage)
        if (_iCurrentTex[stage] == handle) {
            selectStageUnit(stage);
            glTexParameteri(record->_target, GL_TEXTURE_MAG_FILTER, GLint(filterOf(filter)));
        }
}

KV_GFX_TEXTURE_FILTER kvAGLEVisualContext::getTextureMagnificationFilter(int handle) const {
    const Texture* record = texture(handle);
    return record ? record->_magFilter : KV_GFX_TEXTURE_FILTER_NEAREST;
}

// Texture sources.

bool kvAGLEVisualContext::setTextureSource(int handle, kvImage* image) {
    return setTextureSource(handle, image, 0u);
}

bool kvAGLEVisualContext::setTextureSource(int handle, kvImage* image, unsigned int level) {
    return internalSetTextureSource(handle, image, level, 0);
}

bool kvAGLEVisualContext::setTextureSourceCubeEnvMap(int handle, kvImage** images, int level) {
    Texture* t = texture(handle);
    if (!t || !t->_isCubeMap)
        return true;
    if (!images || level < 0)
        return false;
    static const unsigned faceOf[6] = {1, 0, 3, 2, 5, 4};
    bool all = true;
    for (int i = 0; i < 6; ++i)
        all = internalSetTextureSource(handle, images[i], unsigned(level), faceOf[i]) && all;
    return all;
}

bool kvAGLEVisualContext::internalSetTextureSource(int handle, kvImage* image, unsigned int level,
                                                   unsigned int face) {
    Texture* t = texture(handle);
    if (!t || !image || face >= 6 || level >= 32)
        return false;
    const int slot = t->_isCubeMap ? int(level) * 6 + int(face) : int(level);
    if ((t->_source != KV_GFX_TEXTURE_SOURCE_IMAGE && t->_source != KV_GFX_TEXTURE_SOURCE_IMAGE_REF) ||
        slot >= t->_slotCount || !t->_sourceImages || !t->_uploadImages)
        return false;
    if (t->_sourceImages[slot])
        t->_sourceImages[slot]->release();
    if (t->_uploadImages[slot])
        t->_uploadImages[slot]->release();
    t->_sourceImages[slot] = nullptr;
    t->_uploadImages[slot] = nullptr;
    if (t->_width < 0)
        t->_width = int(image->_px);
    if (t->_height < 0)
        t->_height = int(image->_py);
    if (t->_depth < 0)
        t->_depth = int(image->_pz);
    bool resize = false;
    if (!isPowerOfTwo(t->_width)) {
        t->_width = int(std::min(roundUpToNextTextureSize(unsigned(t->_width)), unsigned(maxTextureSize())));
        resize = true;
    }
    if (!isPowerOfTwo(t->_height)) {
        t->_height =
            int(std::min(roundUpToNextTextureSize(unsigned(t->_height)), unsigned(maxTextureSize())));
        resize = true;
    }
    if (slot == 0 && (int(image->_px) != t->_width || int(image->_py) != t->_height))
        resize = true;
    const KV_GFX_TEXTURE_FORMAT format = image->getPixelFormat();
    const bool swap = image->_order != KV_GFX_IMAGE_ORDER_DEFAULT;
    bool unpack = false;
    if (!image->_compressed && kvImage::isPacked(format))
        unpack = !_bPackedTexture || (format != KV_GFX_TEXTURE_FORMAT_RGBA_5551_16 &&
                                      format != KV_GFX_TEXTURE_FORMAT_RGBA_4444_16);
    const bool index = kvImage::isIndexed(format) && !_bPalettedTextureSupport;
    kvImage* work = image;
    if (resize || swap || unpack || index) {
        work = kvImage::_instantiateFromPool(getMemoryPool());
        if (!work || !work->copy(image, true)) {
            if (work)
                work->release();
            return false;
        }
    } else {
        work->incrementRefCount();
    }
    t = texture(handle);
    t->_uploadImages[slot] = work;
    if (swap) {
        work->swapComponentOrder();
        work->setComponentOrder(KV_GFX_IMAGE_ORDER_DEFAULT);
    }
    if (unpack) {
        if (format == KV_GFX_TEXTURE_FORMAT_RGB_565_16 && _bPackedTexture) {
            work->convert(KV_GFX_TEXTURE_FORMAT_RGB_888_24, nullptr);
            work->convert(KV_GFX_TEXTURE_FORMAT_RGBA_5551_16, nullptr);
            t->_format = work->getPixelFormat();
        } else {
            work->convert(kvImageConvert::estimateUnpackedFormat(format), nullptr);
        }
    }
    if (index) {
        work->convert(KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, nullptr);
        t->_format = KV_GFX_TEXTURE_FORMAT_RGBA_5551_16;
    } else if (kvImage::isIndexed(work->getPixelFormat()) && work->_pClut) {
        kvClut* clut = work->_pClut;
        clut->_clutDirty = true;
        uint32_t entries = clut->_numEntries;
        if (entries > 1) {
            uint32_t rounded = 1;
            while (rounded < entries)
                rounded <<= 1;
            entries = rounded;
        }
        if (t->_paletteSize != int(entries) || !t->_palette) {
            kvCoreHeap::release(t->_palette);
            t->_palette = static_cast<unsigned char*>(
                kvCoreHeap::allocateZeroed(getDriverDataMemoryPool(), size_t(entries ? entries : 1) * 4));
        }
        if (t->_palette && clut->_pData && clut->_clutSize > 0)
            std::memcpy(t->_palette, clut->_pData,
                        std::min(size_t(clut->_clutSize), size_t(entries ? entries : 1) * 4));
        t->_paletteId = int(getNextUnusedPaletteId_AGLE());
        t->_paletteSize = int(entries);
    }
    if (resize)
        work->scale(t->_width, t->_height, work);
    if (!gDiscardOriginalTextureImages) {
        image->incrementRefCount();
        t->_sourceImages[slot] = image;
    }
    if (t->_loadState != 0)
        t->_loadState = 4;
    t->_dirtyLevels[face] |= 1u << level;
    t->setFormats();
    return true;
}

kvImage* kvAGLEVisualContext::getTextureImage(int handle) const {
    const Texture* t = texture(handle);
    return t && t->_sourceImages && t->_slotCount > 0 ? t->_sourceImages[0] : nullptr;
}

bool kvAGLEVisualContext::setTextureComponentSize(int handle, unsigned int r, unsigned int g, unsigned int b,
                                                  unsigned int a, bool, bool) {
    Texture* t = texture(handle);
    if (!t)
        return false;
    t->_redBits = r;
    t->_greenBits = g;
    t->_blueBits = b;
    t->_alphaBits = a;
    GLint internal = GL_RGBA;
    if (r && g && b) {
        if (a > 0) {
            const unsigned total = r + g + b + a;
            if (total <= 8)
                internal = GL_RGBA2;
            else if (total <= 16)
                internal = a < 2 ? GL_RGB5_A1 : GL_RGBA4;
            else if (total <= 32)
                internal = a < 3 ? GL_RGB10_A2 : GL_RGBA8;
            else if (total <= 36)
                internal = GL_RGBA12;
            else if (total <= 48)
                internal = GL_RGBA16;
        } else {
            const unsigned total = r + g + b;
            internal = total <= 8    ? GL_R3_G3_B2
                       : total <= 12 ? GL_RGB4
                       : total <= 15 ? GL_RGB5
                       : total <= 24 ? GL_RGB8
                       : total <= 32 ? GL_RGB10
                       : total <= 36 ? GL_RGB12
                       : total <= 48 ? GL_RGB16
                                     : GL_RGB;
        }
    } else if (!r && !g && !b && a > 0) {
        internal = a <= 4    ? GL_ALPHA4
                   : a <= 8  ? GL_ALPHA8
                   : a <= 12 ? GL_ALPHA12
                   : a <= 16 ? GL_ALPHA16
                             : GL_ALPHA;
    } else {
        const unsigned L = r ? r : g ? g : b;
        if (a > 0) {
            if (L <= 8)
                internal = a <= 2   ? GL_LUMINANCE6_ALPHA2
                           : a <= 4 ? GL_LUMINANCE4_ALPHA4
                                    : GL_LUMINANCE8_ALPHA8;
            else if (L <= 16)
                internal = a <= 4    ? GL_LUMINANCE12_ALPHA4
                           : a <= 12 ? GL_LUMINANCE12_ALPHA12
                                     : GL_LUMINANCE16_ALPHA16;
            else
                internal = GL_LUMINANCE_ALPHA;
        } else {
            internal = L == 0    ? GL_LUMINANCE
                       : L <= 4  ? GL_LUMINANCE4
                       : L <= 8  ? GL_LUMINANCE8
                       : L <= 12 ? GL_LUMINANCE12
                                 : GL_LUMINANCE16;
        }
    }
    t->_internalFormat = internal;
    return true;
}

void kvAGLEVisualContext::getTextureComponentSize(int handle, unsigned int& r, unsigned int& g,
                                                  unsigned int& b, unsigned int& a, bool& flag) const {
    if (const Texture* t = texture(handle)) {
        r = t->_redBits;
        g = t->_greenBits;
        b = t->_blueBits;
        a = t->_alphaBits;
    }
    flag = false;
}

void kvAGLEVisualContext::setTextureRegion(int handle, int level, int x, int y, int width, int height,
                                           kvImage* image) {
    Texture* t = texture(handle);
    if (!t || !image)
        return;
    if (t->_loadState == 0 || t->_loadState == 4)
        defTexture(*t, _iMaxTexFilterAnisotropy);
    glBindTexture(GL_TEXTURE_2D, GLuint(t->_glName));
    t->_loadState = 3;
    if (width < 0)
        width = int(image->_px);
    if (height < 0)
        height = int(image->_py);
    if (!_bCantTexSubImage) {
        if (image->_compressed)
            glCompressedTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, GLenum(t->_pixelFormat),
                                      image->_imageSize, image->_pImage);
        else
            glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, GLenum(t->_pixelFormat),
                            GLenum(t->_pixelType), image->_pImage);
        return;
    }
    if (level < 0 || level >= t->_slotCount || !t->_uploadImages || !t->_uploadImages[level])
        return;
    kvImage* work = t->_uploadImages[level];
    if (width == int(image->_px) && height == int(image->_py)) {
        work->setSubRegion(image, x, y);
    } else {
        kvImage* part = kvImage::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolDefault));
        if (part) {
            if (part->copySubImage(image, 0, 0, width, height))
                work->setSubRegion(part, x, y);
            part->release();
        }
    }
    glTexImage2D(GL_TEXTURE_2D, level, t->_internalFormat, int(work->_px), int(work->_py), t->_border,
                 GLenum(t->_pixelFormat), GLenum(t->_pixelType), work->_pImage);
}

// Texture stages.

void kvAGLEVisualContext::initTexStage() {
    for (int s = 0; s < kStages; ++s) {
        _texStageFunc[s] = Gfx::KV_GFX_TEXTURE_FUNCTION_REPLACE;
        _texStageCoordSource[s] = KV_GFX_TEXTURE_COORD_SOURCE_VERTEX;
        _texStageCoordIndex[s] = 0;
        _currentTextureProjectiveState[s] = false;
    }
}

void kvAGLEVisualContext::setTextureStageFunc(int stage, Gfx::KV_GFX_TEXTURE_FUNCTION function) {
    if (stage < 0 || stage >= kStages)
        return;
    _texStageFunc[stage] = function;
    if (_bArbTextureEnvCombineSupport) {
        _bCombinerMode[stage] = false;
        const auto none = KV_TEX_ARG_FLAG_NONE;
        switch (function) {
        case Gfx::KV_GFX_TEXTURE_FUNCTION_REPLACE:
            setTextureStageFunc_AGLE(stage, KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR,
                                     KV_GFX_TEXTURE_FUNCTION_REPLACE);
            setTextureStageArgument_AGLE(stage, KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR, KV_TEX_ARG_0,
                                         KV_TEX_ARG_TEXTURE, none);
            setTextureStageFunc_AGLE(stage, KV_GFX_TEXTURE_FUNCTION_TYPE_ALPHA,
                                     KV_GFX_TEXTURE_FUNCTION_REPLACE);
            setTextureStageArgument_AGLE(stage, KV_GFX_TEXTURE_FUNCTION_TYPE_ALPHA, KV_TEX_ARG_0,
                                         KV_TEX_ARG_TEXTURE, none);
            break;
        case Gfx::KV_GFX_TEXTURE_FUNCTION_MODULATE:
        case Gfx::KV_GFX_TEXTURE_FUNCTION_ADD: {
            const auto f = function == Gfx::KV_GFX_TEXTURE_FUNCTION_MODULATE
                               ? KV_GFX_TEXTURE_FUNCTION_MODULATE
                               : KV_GFX_TEXTURE_FUNCTION_ADD;
            for (auto type : {KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR, KV_GFX_TEXTURE_FUNCTION_TYPE_ALPHA}) {
                setTextureStageFunc_AGLE(stage, type, f);
                setTextureStageArgument_AGLE(stage, type, KV_TEX_ARG_0, KV_TEX_ARG_PREV_STAGE_OUTPUT, none);
                setTextureStageArgument_AGLE(stage, type, KV_TEX_ARG_1, KV_TEX_ARG_TEXTURE, none);
            }
            break;
        }
        default:
            break;
        }
        return;
    }
    _bCombinerMode[stage] = false;
    static const GLint modes[] = {GL_REPLACE, GL_MODULATE, GL_ADD};
    if (unsigned(function) < 3) {
        glActiveTexture(GL_TEXTURE0 + GLenum(stage));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, modes[function]);
    }
}

void kvAGLEVisualContext::setTextureStageFunc_AGLE(int stage, KV_GFX_TEXTURE_FUNCTION_TYPE type,
                                                   KV_GFX_TEXTURE_STAGE_FUNC function) {
    if (!_bArbTextureEnvCombineSupport || stage < 0 || stage >= kStages)
        return;
    _bCombinerMode[stage] = true;
    if (type == KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR || type == KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR_AND_ALPHA) {
        _uiStageFuncColor[stage] = function;
        applyTextureStage_AGLE(stage, KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR);
    }
    if (type == KV_GFX_TEXTURE_FUNCTION_TYPE_ALPHA || type == KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR_AND_ALPHA) {
        _uiStageFuncAlpha[stage] = function;
        applyTextureStage_AGLE(stage, KV_GFX_TEXTURE_FUNCTION_TYPE_ALPHA);
    }
}

void kvAGLEVisualContext::applyTextureStage_AGLE(int stage, KV_GFX_TEXTURE_FUNCTION_TYPE type) {
    if (!_bArbTextureEnvCombineSupport || stage < 0 || stage >= kStages)
        return;
    if (type != KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR && type != KV_GFX_TEXTURE_FUNCTION_TYPE_ALPHA)
        return;
    static const GLint combine[] = {GL_REPLACE,    GL_MODULATE,    GL_ADD,      GL_SUBTRACT,
                                    GL_ADD_SIGNED, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA};
    const bool color = type == KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR;
    const KV_GFX_TEXTURE_STAGE_FUNC function = color ? _uiStageFuncColor[stage] : _uiStageFuncAlpha[stage];
    glActiveTexture(GL_TEXTURE0 + GLenum(stage));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    if (unsigned(function) < 8)
        glTexEnvi(GL_TEXTURE_ENV, color ? GL_COMBINE_RGB : GL_COMBINE_ALPHA, combine[function]);
    const int arguments = function == KV_GFX_TEXTURE_FUNCTION_REPLACE       ? 1
                          : function == KV_GFX_TEXTURE_FUNCTION_INTERPOLATE ? 3
                                                                            : 2;
    for (int n = 0; n < arguments; ++n)
        applyTextureStageArgument_AGLE(stage, type, KV_TEX_ARG_NUMBER(n));
}

void kvAGLEVisualContext::setTextureStageArgument_AGLE(int stage, KV_GFX_TEXTURE_FUNCTION_TYPE type,
                                                       KV_TEX_ARG_NUMBER number,
                                                       KV_GFX_TEXTURE_ARGUMENT argument,
                                                       KV_GFX_TEXTURE_ARGUMENT_MODIFIER_FLAGS modifier) {
    if (!_bArbTextureEnvCombineSupport || stage < 0 || stage >= kStages || unsigned(number) >= 3)
        return;
    _bCombinerMode[stage] = true;
    const int at = 3 * stage + int(number);
    if (type == KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR || type == KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR_AND_ALPHA) {
        _uiStageColorArg[at] = argument;
        _uiStageColorArgModifier[at] = 2 * int(modifier);
        applyTextureStageArgument_AGLE(stage, KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR, number);
    }
    if (type == KV_GFX_TEXTURE_FUNCTION_TYPE_ALPHA || type == KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR_AND_ALPHA) {
        _uiStageAlphaArg[at] = argument;
        _uiStageAlphaArgModifier[at] = 2 * int(modifier) + 1;
        applyTextureStageArgument_AGLE(stage, KV_GFX_TEXTURE_FUNCTION_TYPE_ALPHA, number);
    }
}

void kvAGLEVisualContext::applyTextureStageArgument_AGLE(int stage, KV_GFX_TEXTURE_FUNCTION_TYPE type,
                                                         KV_TEX_ARG_NUMBER number) {
    if (stage < 0 || stage >= kStages || unsigned(number) >= 3)
        return;
    glActiveTexture(GL_TEXTURE0 + GLenum(stage));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    _bCombinerMode[stage] = true;
    static const GLint sources[] = {GL_PREVIOUS, GL_PRIMARY_COLOR, GL_CONSTANT, GL_TEXTURE};
    static const GLint operands[] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR,
                                     GL_ONE_MINUS_SRC_ALPHA};
    static const GLenum sourceNames[2][3] = {{GL_SOURCE0_RGB, GL_SOURCE1_RGB, GL_SOURCE2_RGB},
                                             {GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA, GL_SOURCE2_ALPHA}};
    static const GLenum operandNames[2][3] = {{GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB},
                                              {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA}};
    int which = -1;
    if (type == KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR)
        which = 0;
    else if (type == KV_GFX_TEXTURE_FUNCTION_TYPE_ALPHA)
        which = 1;
    if (which < 0)
        return;
    const int at = 3 * stage + int(number);
    KV_GFX_TEXTURE_ARGUMENT* arguments = which == 0 ? _uiStageColorArg : _uiStageAlphaArg;
    const int32_t* modifiers = which == 0 ? _uiStageColorArgModifier : _uiStageAlphaArgModifier;
    // Stage 0 has no previous stage: its output is the vertex colour.
    if (which == 0 && stage == 0 && arguments[at] == KV_TEX_ARG_PREV_STAGE_OUTPUT)
        arguments[at] = KV_TEX_ARG_DIFFUSE;
    if (unsigned(arguments[at]) < 4)
        glTexEnvi(GL_TEXTURE_ENV, sourceNames[which][int(number)], sources[arguments[at]]);
    if (unsigned(modifiers[at]) < 4)
        glTexEnvi(GL_TEXTURE_ENV, operandNames[which][int(number)], operands[modifiers[at]]);
}

void kvAGLEVisualContext::setTextureEnvColor_AGLE(int stage, kvVec4f& color) {
    if (stage < 0 || stage >= kStages)
        return;
    glActiveTexture(GL_TEXTURE0 + GLenum(stage));
    _texEnvColor = color;
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, &_texEnvColor.x);
}

void kvAGLEVisualContext::setTextureStageCoordSource(int stage, KV_GFX_TEXTURE_COORD_SOURCE source,
                                                     int index) {
    if (stage < 0 || stage >= kStages)
        return;
    glActiveTexture(GL_TEXTURE0 + GLenum(stage));
    _texStageCoordIndex[stage] = index;
    _texStageCoordSource[stage] = source;
    auto set = [](GLenum coordinate, bool on) { on ? glEnable(coordinate) : glDisable(coordinate); };
    switch (source) {
    case KV_GFX_TEXTURE_COORD_SOURCE_VERTEX:
        set(GL_TEXTURE_GEN_S, false);
        set(GL_TEXTURE_GEN_T, false);
        set(GL_TEXTURE_GEN_Q, false);
        set(GL_TEXTURE_GEN_R, false);
        if (index < 0)
            _texStageCoordIndex[stage] = 0;
        break;
    case KV_GFX_TEXTURE_COORD_SOURCE_CAMERA_SPACE_POSITION: {
        static const GLfloat planes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        static const GLenum coords[4] = {GL_S, GL_T, GL_R, GL_Q};
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        for (GLenum gen : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
            set(gen, true);
        for (GLenum c : coords)
            glTexGeni(c, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        for (int i = 0; i < 4; ++i)
            glTexGenfv(coords[i], GL_EYE_PLANE, planes[i]);
        glPopMatrix();
        gStatStateChangeCount += 12;
        break;
    }
    case KV_GFX_TEXTURE_COORD_SOURCE_SPHERE_MAP:
        set(GL_TEXTURE_GEN_S, true);
        set(GL_TEXTURE_GEN_T, true);
        set(GL_TEXTURE_GEN_Q, false);
        set(GL_TEXTURE_GEN_R, false);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        gStatStateChangeCount += 6;
        break;
    case KV_GFX_TEXTURE_COORD_SOURCE_CAMERA_SPACE_NORMAL:
    case KV_GFX_TEXTURE_COORD_SOURCE_CAMERA_SPACE_REFLECTION_VEC: {
        const GLint mode =
            source == KV_GFX_TEXTURE_COORD_SOURCE_CAMERA_SPACE_NORMAL ? GL_NORMAL_MAP : GL_REFLECTION_MAP;
        set(GL_TEXTURE_GEN_S, true);
        set(GL_TEXTURE_GEN_T, true);
        set(GL_TEXTURE_GEN_R, true);
        set(GL_TEXTURE_GEN_Q, false);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, mode);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, mode);
        glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, mode);
        gStatStateChangeCount += 7;
        break;
    }
    default:
        break;
    }
}

void kvAGLEVisualContext::getTextureStageCoordSource(int stage, KV_GFX_TEXTURE_COORD_SOURCE& source,
                                                     int& index) const {
    if (stage < 0 || stage >= kStages)
        return;
    source = _texStageCoordSource[stage];
    index = _texStageCoordIndex[stage];
}

void kvAGLEVisualContext::setTextureMatrixProjectiveState_AGLE(int stage, bool projective) {
    if (stage < 0 || stage >= kStages)
        return;
    _currentTextureProjectiveState[stage] = projective;
    setTextureMatrixState(stage, _texMatrixEnable[stage]);
}

bool kvAGLEVisualContext::isNormalNeededByTexGen() const {
    for (KV_GFX_TEXTURE_COORD_SOURCE source : _texStageCoordSource)
        if (source == KV_GFX_TEXTURE_COORD_SOURCE_SPHERE_MAP ||
            source == KV_GFX_TEXTURE_COORD_SOURCE_CAMERA_SPACE_NORMAL ||
            source == KV_GFX_TEXTURE_COORD_SOURCE_CAMERA_SPACE_REFLECTION_VEC)
            return true;
    return false;
}

void kvAGLEVisualContext::applyTextureEnvironment(int stage) {
    if (stage < 0 || stage >= kStages)
        return;
    if (_bCombinerMode[stage]) {
        applyTextureStage_AGLE(stage, KV_GFX_TEXTURE_FUNCTION_TYPE_COLOR);
        applyTextureStage_AGLE(stage, KV_GFX_TEXTURE_FUNCTION_TYPE_ALPHA);
    } else {
        setTextureStageFunc(stage, _texStageFunc[stage]);
    }
}

void kvAGLEVisualContext::makeTexModesCurrent() {
    for (int stage = 0; stage < _iNumTexStages && stage < kStages; ++stage) {
        setTextureStageState(stage, _texStageEnable[stage]);
        const int handle = _iCurrentTex[stage];
        if (!_texStageEnable[stage] || handle < 0 || !texture(handle))
            continue;
        setTexture(handle, stage);
        const Texture record = *texture(handle);
        setTextureMinificationFilter(handle, record._minFilter);
        setTextureMagnificationFilter(handle, record._magFilter);
        setTextureAddressingMode(handle, record._wrapS, record._wrapT);
        applyTextureEnvironment(stage);
        setTextureStageCoordSource(stage, _texStageCoordSource[stage], _texStageCoordIndex[stage]);
    }
    glGetError();
}

void kvAGLEVisualContext::changeTextureSamplerTable(const kvTextureSamplerSourceList* samplers) {
    uint32_t freeUnits = 0xFFFFFFFFu, unassigned = 0xFFFFFFFFu;
    for (int i = 0; samplers && i < samplers->getCount(); ++i) {
        const kvTextureSamplerSource* source = samplers->get(i);
        if (!source)
            continue;
        const uint32_t stage = source->_textureUnit;
        const uint32_t unit = source->_samplerNumber;
        // Stages 0 to 7 and units 0 to 31 only.
        if (stage >= uint32_t(kStages) || unit >= 32)
            continue;
        _textureSamplerTable[stage] = unit;
        freeUnits &= ~(1u << unit);
        unassigned &= ~(1u << stage);
    }
    unsigned cursor = 0;
    for (int stage = 0; stage < _iNumTexStages && stage < kStages; ++stage) {
        if (!(unassigned & (1u << stage)))
            continue;
        while (cursor < 32 && !(freeUnits & (1u << cursor)))
            ++cursor;
        if (cursor >= 32)
            break;
        _textureSamplerTable[stage] = cursor;
        freeUnits &= ~(1u << cursor);
        unassigned &= ~(1u << stage);
    }
}

void kvAGLEVisualContext::refreshTextureSamplers() {
    for (int stage = 0; stage < _iNumTexStages && stage < kStages; ++stage) {
        glActiveTexture(GL_TEXTURE0 + _textureSamplerTable[stage]);
        gStatStateChangeCount += 3;
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_3D);
        const Texture* t = texture(_iCurrentTex[stage]);
        if (_texStageEnable[stage] && t) {
            glBindTexture(t->_target, GLuint(t->_glName));
            ++gStatStateChangeCount;
            glEnable(t->_target);
        }
    }
    glGetError();
}

} // namespace Zuz::Gfx
