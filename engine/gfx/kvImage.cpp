#include "engine/gfx/kvImage.h"

#include <climits>
#include <cstring>
#include <string>

#include "engine/core/io/kvKVBFile.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvObjectStringMap.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvClut.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvGfxPlatform.h"
#include "engine/gfx/kvImageConvert.h"

namespace Zuz::Gfx {

using namespace Core;
using namespace Fields;

KV_IMPLEMENT_CLASS_EX(kvImage, kvObject, true, &kvImage::userRegister, nullptr)
KV_FIELDS(kvImage)
KV_GFX_LIBRARY_START;
KV_FIELD(_px, kvUnsignedIntMetaField);
KV_FIELD(_py, kvUnsignedIntMetaField);
KV_FIELD(_pz, kvUnsignedIntMetaField);
KV_FIELD(_ps, kvUnsignedIntMetaField)->setDefault(1);
KV_FIELD(_order, kvUnsignedIntMetaField)->setDefault(KV_GFX_IMAGE_ORDER_DEFAULT);
KV_FIELD(_bitsRed, kvUnsignedIntMetaField);
KV_FIELD(_bitsGrn, kvUnsignedIntMetaField);
KV_FIELD(_bitsBlu, kvUnsignedIntMetaField);
KV_FIELD(_bitsAlpha, kvUnsignedIntMetaField);
enumOf(KV_FIELD(_pfmt, kvEnumMetaField), &getKV_GFX_TEXTURE_FORMATMetaEnum,
       KV_GFX_TEXTURE_FORMAT_RGBA_8888_32);
KV_FIELD(_imageSize, kvIntMetaField)->setDefault(-2);
{
    // The image frees the pixels itself, and only those it owns (its destruction drops the
    // pointer before the field's own release runs). Pixels read from a scene file become the
    // image's: the file does not free them again when it is released.
    kvMemoryRefMetaField* pixels = KV_FIELD(_pImage, kvMemoryRefMetaField);
    pixels->_memType = kvUnsignedCharMetaField::getMetaField();
    pixels->_destruct = true;
    pixels->_releaseOnCopy = false;
    pixels->_releaseOnReset = false;
    pixels->setPool("Image");
}
blockOf(KV_FIELD(_pName, kvMemoryRefMetaField), kvCharMetaField::getMetaField());
KV_FIELD(_localImage, kvBoolMetaField)->setDefault(true);
KV_FIELD(_bitsInt, kvUnsignedIntMetaField);
KV_OBJECT_FIELD(_pClut, kvClut);
KV_FIELD(_bitsIdx, kvUnsignedIntMetaField);
KV_FIELD(_bytesPerRow, kvIntMetaField)->setDefault(-1);
KV_FIELD(_compressed, kvBoolMetaField);
KV_FIELD(_bitsDepth, kvUnsignedIntMetaField);
KV_FIELD(_pNameString, kvStringMetaField);
KV_FIELDS_END

kvObjectStringMap* kvImage::_gFileTypeMap = nullptr;

void kvImage::userRegister() {
    kvSetPlatformProxy(_Meta, &kvPlatformImageMeta);
    kvMetaObject::registerClassDestructor(&kvImage::userUnregister);
    kvResource* resource = kvResource::getGlobalResource();
    if (resource)
        resource->addAlignmentPair("ImageData", 128);
    if (k_pImage)
        static_cast<kvMemoryRefMetaField*>(k_pImage)->setAlignmentType("ImageData");
    kvDirectory* system = resource ? resource->getDirectory(kvResource::systemDirectoryName) : nullptr;
    if (system) {
        if (kvImageInfo* info = kvImageInfo::_instantiate()) {
            info->setName("image info");
            system->appendInfo(info);
            info->release();
        }
        system->release();
    }
}

void kvImage::userUnregister() {
    if (_gFileTypeMap) {
        _gFileTypeMap->release();
        _gFileTypeMap = nullptr;
    }
    kvResource* resource = kvResource::getGlobalResource();
    kvDirectory* system = resource ? resource->getDirectory(kvResource::systemDirectoryName) : nullptr;
    for (int i = system ? system->getInfoCount() - 1 : -1; i >= 0; --i) {
        kvInfo* info = system->getInfo(i);
        if (info && info->isOfType(kvImageInfo::getClassMeta()))
            system->removeInfo(info);
    }
    if (system)
        system->release();
}

KV_IMPLEMENT_ABSTRACT_CLASS(kvFileImage, kvImage)
KV_FIELDS(kvFileImage)
KV_GFX_LIBRARY_START;
KV_FIELDS_END

KV_IMPLEMENT_ABSTRACT_CLASS(kvMemoryImage, kvImage)
KV_FIELDS(kvMemoryImage)
KV_GFX_LIBRARY_START;
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvImageList, kvObjectList, kvImage)

// Pixel formats.

namespace {

enum RowRule : uint8_t { kRowW, kRow2W, kRow3W, kRow4W, kRow8W, kRow16W, kRowHalf, kRow4B, kRow8B, kRow16B };
enum SizeRule : uint8_t { kSizeRows, kSize8, kSize16, kSize32, kSize32H8, kSize64H8, kSize64 };

struct FormatRule {
    uint8_t components;
    RowRule row;
    SizeRule size;
    uint8_t bits[7]; // red, green, blue, alpha, intensity, index, depth
    bool packed, alpha, rgb, gray;
};

// Rows 0 to 41 in format order, then the three palette formats.
// clang-format off
const FormatRule kRules[45] = {
    {1, kRowW,   kSizeRows, {0, 0, 0, 0, 8, 0, 0},     false, false, false, true},  // L_8
    {1, kRowW,   kSizeRows, {0, 0, 0, 8, 0, 0, 0},     false, true,  false, false}, // A_8
    {2, kRowW,   kSizeRows, {0, 0, 0, 4, 4, 0, 0},     true,  true,  false, true},  // LA_44_8
    {2, kRow2W,  kSizeRows, {0, 0, 0, 8, 8, 0, 0},     false, true,  false, true},  // LA_88_16
    {3, kRowW,   kSizeRows, {3, 3, 2, 0, 0, 0, 0},     true,  false, true,  false}, // RGB_332_8
    {3, kRow3W,  kSizeRows, {8, 8, 8, 0, 0, 0, 0},     false, false, true,  false}, // RGB_888_24
    {4, kRowW,   kSizeRows, {2, 2, 2, 2, 0, 0, 0},     true,  true,  true,  false}, // RGBA_2222_8
    {4, kRow4W,  kSizeRows, {8, 8, 8, 8, 0, 0, 0},     false, true,  true,  false}, // RGBA_8888_32
    {4, kRow2W,  kSizeRows, {5, 5, 5, 1, 0, 0, 0},     true,  true,  true,  false}, // RGBA_5551_16
    {4, kRow2W,  kSizeRows, {4, 4, 4, 4, 0, 0, 0},     true,  true,  true,  false}, // RGBA_4444_16
    {3, kRow2W,  kSizeRows, {5, 6, 5, 0, 0, 0, 0},     true,  false, true,  false}, // RGB_565_16
    {4, kRow2W,  kSizeRows, {3, 3, 2, 8, 0, 0, 0},     true,  true,  true,  false}, // RGBA_3328_16
    {4, kRow8B,  kSize32,   {4, 4, 4, 4, 0, 0, 0},     true,  true,  true,  false}, // RGBA_5553_16
    {4, kRow8B,  kSize8,    {1, 1, 1, 1, 0, 0, 0},     true,  false, false, false}, // RGB_DXT1
    {4, kRow8B,  kSize8,    {1, 1, 1, 1, 0, 0, 0},     true,  false, false, false}, // RGBA_DXT1
    {4, kRow16B, kSize16,   {2, 2, 2, 2, 0, 0, 0},     true,  false, false, false}, // RGBA_DXT3
    {4, kRow16B, kSize16,   {2, 2, 2, 2, 0, 0, 0},     true,  false, false, false}, // RGBA_DXT5
    {1, kRowW,   kSizeRows, {0, 0, 0, 0, 0, 0, 8},     false, false, false, false}, // Z_8
    {2, kRow2W,  kSizeRows, {0, 0, 0, 0, 0, 0, 16},    false, false, false, false}, // Z_16
    {3, kRow3W,  kSizeRows, {0, 0, 0, 0, 0, 0, 24},    false, false, false, false}, // Z_24
    {4, kRow4W,  kSizeRows, {0, 0, 0, 0, 0, 0, 32},    false, false, false, false}, // Z_32
    {4, kRow8B,  kSize32,   {4, 4, 4, 4, 0, 0, 0},     true,  true,  true,  false}, // TILED_RGBA_5553_16
    {3, kRow8B,  kSize32,   {5, 6, 5, 0, 0, 0, 0},     true,  false, true,  false}, // TILED_RGB_565_16
    {1, kRow4B,  kSize32H8, {0, 0, 0, 0, 8, 0, 0},     false, false, false, false}, // TILED_L_8
    {2, kRow8B,  kSize32,   {0, 0, 0, 8, 8, 0, 0},     false, true,  false, false}, // TILED_LA_88_16
    {2, kRow4B,  kSize32H8, {0, 0, 0, 4, 4, 0, 0},     true,  true,  false, false}, // TILED_LA_44_8
    {1, kRow4B,  kSize64H8, {0, 0, 0, 0, 0, 0, 8},     false, false, false, false}, // TILED_Z_8
    {1, kRow8B,  kSize32,   {0, 0, 0, 0, 0, 0, 16},    false, false, false, false}, // TILED_Z_16
    {1, kRow16B, kSize64,   {0, 0, 0, 0, 0, 0, 32},    false, false, false, false}, // TILED_Z_32
    {2, kRow2W,  kSizeRows, {8, 8, 0, 0, 0, 0, 0},     false, false, false, false}, // V8U8_DX
    {2, kRow4W,  kSizeRows, {16, 16, 0, 0, 0, 0, 0},   false, false, false, false}, // V16U16_DX
    {3, kRow2W,  kSizeRows, {5, 5, 0, 6, 0, 0, 0},     false, false, false, false}, // L6V5U5_DX
    {4, kRow4W,  kSizeRows, {8, 8, 8, 8, 0, 0, 0},     false, false, false, false}, // Q8W8V8U8_DX
    {4, kRow4W,  kSizeRows, {8, 8, 8, 8, 0, 0, 0},     false, false, false, false}, // X8L8V8U8_DX
    {4, kRow8B,  kSize8,    {1, 1, 1, 1, 0, 0, 0},     true,  false, false, false}, // TILED_DXT1
    {4, kRow4W,  kSizeRows, {8, 8, 8, 8, 0, 0, 0},     true,  true,  true,  false}, // TILED_RGBA_8888_32
    {1, kRow2W,  kSizeRows, {16, 0, 0, 0, 0, 0, 0},    false, false, false, false}, // R16F
    {2, kRow4W,  kSizeRows, {16, 16, 0, 0, 0, 0, 0},   false, false, false, false}, // G16R16F
    {1, kRow4W,  kSizeRows, {32, 0, 0, 0, 0, 0, 0},    false, false, false, false}, // R32F
    {2, kRow8W,  kSizeRows, {32, 32, 0, 0, 0, 0, 0},   false, false, false, false}, // G32R32F
    {4, kRow8W,  kSizeRows, {16, 16, 16, 16, 0, 0, 0}, false, false, false, false}, // RGBA_64F
    {4, kRow16W, kSizeRows, {32, 32, 32, 32, 0, 0, 0}, false, false, false, false}, // RGBA_128F
    {1, kRowW,   kSizeRows, {0, 0, 0, 0, 0, 8, 0},     false, false, false, false}, // X_8
    {1, kRowHalf, kSizeRows, {0, 0, 0, 0, 0, 4, 0},    true,  false, false, false}, // X_4
    {2, kRow2W,  kSizeRows, {0, 0, 0, 8, 0, 8, 0},     false, false, false, false}, // XA_88_16
};
// clang-format on

const FormatRule* ruleOf(KV_GFX_TEXTURE_FORMAT format) {
    if (format >= 0 && format <= KV_GFX_TEXTURE_FORMAT_RGBA_128F)
        return &kRules[format];
    if (format >= KV_GFX_TEXTURE_FORMAT_X_8 && format <= KV_GFX_TEXTURE_FORMAT_XA_88_16)
        return &kRules[42 + (format - KV_GFX_TEXTURE_FORMAT_X_8)];
    return nullptr;
}

int64_t atLeastOne(int64_t v) {
    return v == 0 ? 1 : v;
}

} // namespace

bool kvImage::isIndexed(KV_GFX_TEXTURE_FORMAT format) {
    return format >= KV_GFX_TEXTURE_FORMAT_X_8 && format <= KV_GFX_TEXTURE_FORMAT_XA_88_16;
}
bool kvImage::isPacked(KV_GFX_TEXTURE_FORMAT format) {
    const FormatRule* rule = ruleOf(format);
    return rule && rule->packed;
}
bool kvImage::isPackedSubByte(KV_GFX_TEXTURE_FORMAT format) {
    return format == KV_GFX_TEXTURE_FORMAT_X_4;
}
bool kvImage::hasAlpha(KV_GFX_TEXTURE_FORMAT format) {
    const FormatRule* rule = ruleOf(format);
    return rule && rule->alpha;
}
bool kvImage::hasRGB(KV_GFX_TEXTURE_FORMAT format) {
    const FormatRule* rule = ruleOf(format);
    return rule && rule->rgb;
}
bool kvImage::hasGray(KV_GFX_TEXTURE_FORMAT format) {
    const FormatRule* rule = ruleOf(format);
    return rule && rule->gray;
}
bool kvImage::isBlockCompressed(KV_GFX_TEXTURE_FORMAT format) {
    return (format >= KV_GFX_TEXTURE_FORMAT_RGB_DXT1 && format <= KV_GFX_TEXTURE_FORMAT_RGBA_DXT5) ||
           format == KV_GFX_TEXTURE_FORMAT_TILED_DXT1_GAMECUBE;
}

int kvImage::estimateImageSize(KV_GFX_TEXTURE_FORMAT format, int width, int height, int& size,
                               unsigned int& components, int& bytesPerRow) {
    if (isUninterpreted(format)) {
        size = -1;
        return -1;
    }
    const FormatRule* rule = ruleOf(format);
    if (!rule)
        return size;
    const int64_t w = width < 0 ? 0 : width;
    const int64_t h = height < 0 ? 0 : height;
    const int64_t bw = atLeastOne(w / 4), bh = atLeastOne(h / 4), bh8 = atLeastOne(h / 8);
    int64_t row = 0;
    switch (rule->row) {
    case kRowW:
        row = w;
        break;
    case kRow2W:
        row = 2 * w;
        break;
    case kRow3W:
        row = 3 * w;
        break;
    case kRow4W:
        row = 4 * w;
        break;
    case kRow8W:
        row = 8 * w;
        break;
    case kRow16W:
        row = 16 * w;
        break;
    case kRowHalf:
        row = (w + 1) / 2;
        break;
    case kRow4B:
        row = 4 * bw;
        break;
    case kRow8B:
        row = 8 * bw;
        break;
    case kRow16B:
        row = 16 * bw;
        break;
    }
    int64_t total = 0;
    switch (rule->size) {
    case kSizeRows: {
        int adjusted = int(row);
        correctBytesPerRow(adjusted);
        row = adjusted;
        total = h * row;
        break;
    }
    case kSize8:
        total = 8 * bw * bh;
        break;
    case kSize16:
        total = 16 * bw * bh;
        break;
    case kSize32:
        total = 32 * bw * bh;
        break;
    case kSize32H8:
        total = 32 * bw * bh8;
        break;
    case kSize64H8:
        total = 64 * bw * bh8;
        break;
    case kSize64:
        total = 64 * bw * bh;
        break;
    }
    // Too large to address: no valid size.
    if (total > INT_MAX || row > INT_MAX)
        total = -1;
    components = rule->components;
    bytesPerRow = int(row);
    size = int(total);
    return size;
}

void kvImage::estimateBitDepths(KV_GFX_TEXTURE_FORMAT format, unsigned int& intensity, unsigned int& index,
                                unsigned int& red, unsigned int& green, unsigned int& blue,
                                unsigned int& alpha, unsigned int& depth) {
    if (isUninterpreted(format))
        return;
    intensity = index = red = green = blue = alpha = depth = 0;
    if (const FormatRule* rule = ruleOf(format)) {
        red = rule->bits[0];
        green = rule->bits[1];
        blue = rule->bits[2];
        alpha = rule->bits[3];
        intensity = rule->bits[4];
        index = rule->bits[5];
        depth = rule->bits[6];
    }
}

void kvImage::estimateBitDepths(KV_GFX_TEXTURE_FORMAT format, unsigned int& intensity, unsigned int& index,
                                unsigned int& red, unsigned int& green, unsigned int& blue,
                                unsigned int& alpha) {
    unsigned int depth = 0;
    estimateBitDepths(format, intensity, index, red, green, blue, alpha, depth);
}

KV_GFX_TEXTURE_FORMAT kvImage::guessPixelFormatFromNumComponents(int count) {
    switch (count) {
    case 1:
        return KV_GFX_TEXTURE_FORMAT_L_8;
    case 2:
        return KV_GFX_TEXTURE_FORMAT_LA_88_16;
    case 3:
        return KV_GFX_TEXTURE_FORMAT_RGB_888_24;
    case 4:
        return KV_GFX_TEXTURE_FORMAT_RGBA_8888_32;
    default:
        return KV_GFX_TEXTURE_FORMAT_INVALID;
    }
}

bool kvImage::hasComponent(KV_GFX_IMAGE_CMPNT component) const {
    const KV_GFX_TEXTURE_FORMAT format = getPixelFormat();
    switch (component) {
    case KV_GFX_IMAGE_CMPNT_R:
    case KV_GFX_IMAGE_CMPNT_G:
    case KV_GFX_IMAGE_CMPNT_B:
        return hasRGB(format);
    case KV_GFX_IMAGE_CMPNT_A:
        return hasAlpha(format);
    case KV_GFX_IMAGE_CMPNT_L:
        return hasGray(format);
    case KV_GFX_IMAGE_CMPNT_X:
        return isIndexed(format);
    default:
        return false;
    }
}

int kvImage::getOffsetOfComponent(KV_GFX_IMAGE_CMPNT component) const {
    switch (_pfmt) {
    case KV_GFX_TEXTURE_FORMAT_LA_88_16:
        return component == KV_GFX_IMAGE_CMPNT_A ? 1 : 0;
    case KV_GFX_TEXTURE_FORMAT_RGB_888_24:
        return component == KV_GFX_IMAGE_CMPNT_G ? 1 : component == KV_GFX_IMAGE_CMPNT_B ? 2 : 0;
    case KV_GFX_TEXTURE_FORMAT_RGBA_8888_32:
        return component == KV_GFX_IMAGE_CMPNT_G   ? 1
               : component == KV_GFX_IMAGE_CMPNT_B ? 2
               : component == KV_GFX_IMAGE_CMPNT_A ? 3
                                                   : 0;
    default:
        return 0;
    }
}

bool kvImage::getComponentSize(unsigned int& bits, unsigned int& alphaBits, bool& indexed) const {
    alphaBits = _bitsAlpha;
    indexed = isIndexed(getPixelFormat());
    bits = indexed ? _bitsIdx : _bitsInt;
    return indexed;
}

void kvImage::getIndexFromComponentOrder(KV_GFX_IMAGE_ORDER order, int& red, int& green, int& blue,
                                         int& alpha) {
    switch (order) {
    case KV_GFX_IMAGE_ORDER_ABGR:
        red = 3, green = 2, blue = 1, alpha = 0;
        break;
    case KV_GFX_IMAGE_ORDER_ARGB:
    case KV_GFX_IMAGE_ORDER_GAMECUBE:
        red = 1, green = 2, blue = 3, alpha = 0;
        break;
    case KV_GFX_IMAGE_ORDER_BGRA:
    case KV_GFX_IMAGE_ORDER_DX:
        red = 2, green = 1, blue = 0, alpha = 3;
        break;
    default:
        red = 0, green = 1, blue = 2, alpha = 3;
        break;
    }
}

unsigned int kvImage::getPixelBits() const {
    return _bitsRed + _bitsGrn + _bitsBlu + _bitsAlpha + _bitsInt + _bitsIdx + _bitsDepth;
}

void kvImage::setPixelFormat(KV_GFX_TEXTURE_FORMAT format) {
    _pfmt = format;
    if (isUninterpreted(format))
        return;
    estimateBitDepths(format, _bitsInt, _bitsIdx, _bitsRed, _bitsGrn, _bitsBlu, _bitsAlpha, _bitsDepth);
    if (const FormatRule* rule = ruleOf(format))
        _pz = rule->components;
}

void kvImage::autoSetUnfilledParameters() {
    if (isUninterpreted(getPixelFormat()))
        return;
    if (_pfmt < 0 && _pz >= 1 && _pz <= 4)
        _pfmt = guessPixelFormatFromNumComponents(int(_pz));
    const KV_GFX_TEXTURE_FORMAT format = getPixelFormat();
    if (isBlockCompressed(format))
        _compressed = true;
    if (!ruleOf(format))
        return;
    unsigned int components = _pz;
    estimateImageSize(format, int(_px), int(_py), _imageSize, components, _bytesPerRow);
    _pz = components;
    estimateBitDepths(format, _bitsInt, _bitsIdx, _bitsRed, _bitsGrn, _bitsBlu, _bitsAlpha, _bitsDepth);
}

// Pixel memory.

unsigned char* kvImage::allocatePixels(size_t bytes) {
    return static_cast<unsigned char*>(
        kvCoreHeap::allocateAligned(kvGetMemoryPool(kKVMemoryPoolImage), bytes, kPixelAlignment));
}

void kvImage::freePixels(void* pixels) {
    kvCoreHeap::release(pixels);
}

void kvImage::releaseOwnedPixels() {
    if (_localImage && _pImage)
        freePixels(_pImage);
    _pImage = nullptr;
}

void kvImage::userDestruct() {
    kvCoreHeap::release(_pName);
    _pName = nullptr;
    releaseOwnedPixels();
    kvObject::userDestruct();
}

bool kvImage::allocateImageMemory() {
    releaseOwnedPixels();
    autoSetUnfilledParameters();
    _localImage = true;
    if (_imageSize <= 0)
        return false;
    _pImage = allocatePixels(size_t(_imageSize));
    return _pImage != nullptr;
}

bool kvImage::setData(void* pixels, int size) {
    releaseOwnedPixels();
    _pImage = static_cast<unsigned char*>(pixels);
    _localImage = false;
    autoSetUnfilledParameters();
    _imageSize = size;
    return true;
}

bool kvImage::load(const void* buffer, KV_GFX_TEXTURE_FORMAT format, KV_GFX_IMAGE_ORDER order, int width,
                   int height) {
    setPixelFormat(format);
    setWidth(width);
    setHeight(height);
    setComponentOrder(order);
    if (buffer && buffer == _pImage) {
        _localImage = true;
        autoSetUnfilledParameters();
        return true;
    }
    if (!allocateImageMemory())
        return false;
    if (buffer)
        std::memcpy(_pImage, buffer, size_t(_imageSize));
    return true;
}

bool kvImage::load(const void* buffer, KV_GFX_TEXTURE_FORMAT format, int width, int height) {
    const bool loaded = load(buffer, format, KV_GFX_IMAGE_ORDER_DEFAULT, width, height);
    makeConcrete(kvImage::getClassMeta());
    return loaded;
}

bool kvImage::loadBuffer(const void* buffer, KV_GFX_TEXTURE_FORMAT format, int width, int height) {
    setWidth(width);
    setHeight(height);
    setComponentOrder(KV_GFX_IMAGE_ORDER_DEFAULT);
    setPixelFormat(format);
    if (buffer && buffer == _pImage) {
        _localImage = true;
        autoSetUnfilledParameters();
        return true;
    }
    if (!allocateImageMemory())
        return false;
    if (buffer)
        std::memcpy(_pImage, buffer, size_t(_imageSize));
    return true;
}

unsigned char* kvImage::getPixel(int x, int y) const {
    if (!_pImage)
        return nullptr;
    return _pImage + ptrdiff_t(y) * _bytesPerRow + ptrdiff_t(x) * _pz;
}

void kvImage::setPixel(int x, int y, const unsigned char* bytes) {
    const unsigned length = getPixelBits() / 8;
    if (!_pImage || !bytes || x < 0 || y < 0 || x >= int(_px) || y >= int(_py))
        return;
    const ptrdiff_t at = ptrdiff_t(y) * _bytesPerRow + ptrdiff_t(x) * length;
    if (at < 0 || at + ptrdiff_t(length) > _imageSize)
        return;
    std::memcpy(_pImage + at, bytes, length);
}

void kvImage::setClut(kvClut* clut) {
    kvSmartPointerAssign(_pClut, clut);
}

void kvImage::takeHeader(const kvImage* source) {
    _px = source->_px;
    _py = source->_py;
    _ps = source->_ps;
    _pz = source->_pz;
    _compressed = source->_compressed;
    _order = source->_order;
    _pfmt = source->_pfmt;
    _pNameString = source->_pNameString;
    _bytesPerRow = source->_bytesPerRow;
    _imageSize = source->_imageSize;
    _bitsRed = source->_bitsRed;
    _bitsGrn = source->_bitsGrn;
    _bitsBlu = source->_bitsBlu;
    _bitsAlpha = source->_bitsAlpha;
    _bitsInt = source->_bitsInt;
    _bitsIdx = source->_bitsIdx;
    _bitsDepth = source->_bitsDepth;
}

bool kvImage::copy(const kvImage* source, bool deep) {
    if (!source)
        return false;
    if (source == this) {
        if ((_localImage && _pImage) || !deep || !_pImage || _imageSize <= 0)
            return true;
        unsigned char* own = allocatePixels(size_t(_imageSize));
        if (!own)
            return false;
        std::memcpy(own, _pImage, size_t(_imageSize));
        _pImage = own;
        _localImage = true;
        return true;
    }
    takeHeader(source);
    releaseOwnedPixels();
    _localImage = true;
    setClut(nullptr);
    if (!deep)
        return true;
    if (source->_pImage && _imageSize > 0) {
        _pImage = allocatePixels(size_t(_imageSize));
        if (!_pImage)
            return false;
        std::memcpy(_pImage, source->_pImage, size_t(_imageSize));
    }
    if (source->_pClut) {
        kvClut* clut = kvClut::_instantiate(getMemoryPool());
        if (clut) {
            clut->copy(source->_pClut, true);
            kvSmartPointerAssignNoRef(_pClut, clut);
        }
    }
    return true;
}

// Alpha scaling.

void kvImage::scaleAlpha(unsigned char* pixels, int count) {
    for (int i = 0; pixels && i < count; ++i) {
        unsigned char& a = pixels[4 * i + 3];
        a = static_cast<unsigned char>(a / 2 + (a & 1));
    }
}

void kvImage::unScaleAlpha(unsigned char* pixels, int count) {
    for (int i = 0; pixels && i < count; ++i) {
        unsigned char& a = pixels[4 * i + 3];
        a = static_cast<unsigned char>(a < 128 ? 2 * a : 2 * (255 - a));
    }
}

bool kvImage::scaleAlpha() {
    const KV_GFX_TEXTURE_FORMAT format = getPixelFormat();
    if (!hasAlpha(format) && !isIndexed(format))
        return true;
    if (format == KV_GFX_TEXTURE_FORMAT_RGBA_8888_32 && _pImage && _imageSize > 0)
        scaleAlpha(_pImage, _imageSize / 4);
    if (isIndexed(format))
        return _pClut ? _pClut->scaleAlpha() : true;
    return true;
}

bool kvImage::unScaleAlpha() {
    const KV_GFX_TEXTURE_FORMAT format = getPixelFormat();
    if (!hasAlpha(format) && !isIndexed(format))
        return true;
    if (format == KV_GFX_TEXTURE_FORMAT_RGBA_8888_32 && _pImage && _imageSize > 0)
        unScaleAlpha(_pImage, _imageSize / 4);
    if (isIndexed(format))
        return _pClut ? _pClut->unScaleAlpha() : true;
    return true;
}

bool kvImage::validateIndicesForClut() const {
    const KV_GFX_TEXTURE_FORMAT format = getPixelFormat();
    if (!isIndexed(format) || !_pImage || !_pClut || _pClut->_numEntries == 256)
        return true;
    const unsigned entries = _pClut->_numEntries;
    for (unsigned y = 0; y < _py; ++y) {
        const unsigned char* row = _pImage + size_t(y) * size_t(_bytesPerRow);
        if (format == KV_GFX_TEXTURE_FORMAT_X_8) {
            for (unsigned x = 0; x < _px; ++x)
                if (row[x] >= entries)
                    return false;
        } else if (format == KV_GFX_TEXTURE_FORMAT_X_4) {
            for (unsigned x = 0; x < _px; ++x) {
                const unsigned char byte = row[x / 2];
                // Pixels pair up even-low, odd-high; a lone last pixel sits high.
                const bool lone = (_px & 1) && x == _px - 1;
                const unsigned index = lone || (x & 1) ? unsigned(byte >> 4) : unsigned(byte & 15);
                if (index >= entries)
                    return false;
            }
        }
    }
    return true;
}

int kvImage::diff(const kvImage* other, int threshold) {
    if (!other || !_pImage || !other->_pImage)
        return 0;
    const int n = _imageSize < other->_imageSize ? _imageSize : other->_imageSize;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const int d =
            int(static_cast<signed char>(static_cast<unsigned char>(_pImage[i] - other->_pImage[i])));
        const int magnitude = d < 0 ? -d : d;
        if (magnitude > threshold) {
            _pImage[i] = 255;
            ++count;
        } else {
            _pImage[i] = 0;
        }
    }
    return count;
}

// Scene files.

void kvImage::postFileRead() {
    kvObject::postFileRead();
    // Whatever the writer's image did with its pixels, the block read from the file is this one's.
    if (_pImage)
        _localImage = true;
    if (_pName) {
        _pNameString.set(_pName);
        kvCoreHeap::release(_pName);
        _pName = nullptr;
    }
    fixBytesPerRowAndReallocate();
}

void kvImage::fixBytesPerRowAndReallocate() {
    int stored = _bytesPerRow;
    if (stored <= 0)
        stored = _py > 0 ? _imageSize / int(_py) : 0;
    const int oldSize = _imageSize;
    autoSetUnfilledParameters();
    if (!_pImage || stored == _bytesPerRow || stored <= 0 || _imageSize <= 0 || _bytesPerRow <= 0)
        return;
    unsigned char* block = allocatePixels(size_t(_imageSize));
    if (!block)
        return;
    std::memset(block, 0, size_t(_imageSize));
    const int copyBytes = stored < _bytesPerRow ? stored : _bytesPerRow;
    for (unsigned y = 0; y < _py; ++y) {
        const int64_t from = int64_t(y) * stored;
        const int64_t to = int64_t(y) * _bytesPerRow;
        // Rows the stored block does not hold stay zero.
        if (from + copyBytes > oldSize || to + copyBytes > _imageSize)
            break;
        std::memcpy(block + to, _pImage + from, size_t(copyBytes));
    }
    if (_localImage)
        freePixels(_pImage);
    _pImage = block;
    _localImage = true;
}

// The cache of external images.

KV_IMPLEMENT_CLASS(kvImageInfo, kvInfo)
KV_FIELDS(kvImageInfo)
KV_GFX_LIBRARY_START;
KV_OBJECT_FIELD(_imageList, kvImageList)->_construct = true;
KV_FIELDS_END

char* kvImageInfo::generateKey(const kvImage* image, kvMemoryPool* pool) {
    if (!image || !pool)
        return nullptr;
    const char* name = kvImageUtils::getFileName(image->getName() ? image->getName() : "");
    const size_t length = std::strlen(KEY) + std::strlen(name) + 1;
    char* key = static_cast<char*>(kvCoreHeap::allocate(pool, length));
    if (key) {
        std::strcpy(key, KEY);
        std::strcat(key, name);
    }
    return key;
}

bool kvImageInfo::attemptResolve(kvDirectory* directory, void* object) {
    if (!_imageList || _imageList->getCount() == 0 || !object)
        return false;
    kvObject* candidate = static_cast<kvObject*>(object);
    if (_imageList->find(candidate) < 0)
        return false;
    char* key = generateKey(static_cast<kvImage*>(candidate), kvCoreHeap::currentPool());
    const bool entered = key && kvExternalInfoEntry::addToDirectory(directory, this, key, object);
    kvCoreHeap::release(key);
    return entered;
}

void* kvImageInfo::resolve(const char* key, kvDirectory* directory) {
    const size_t prefix = std::strlen(KEY);
    if (!key || std::strncmp(key, KEY, prefix) != 0 || !_imageList)
        return nullptr;
    const char* name = key + prefix;
    for (int i = 0; i < _imageList->getCount(); ++i) {
        kvImage* image = _imageList->get(i);
        if (image && image->getName() && std::strcmp(image->getName(), name) == 0)
            return image;
    }
    std::string path = name;
    if (directory && directory->isOfType(kvKVBFile::getClassMetaSafe())) {
        const char* folder = static_cast<kvKVBFile*>(directory)->basePath();
        if (folder && folder[0])
            path = std::string(folder) + "/" + name;
    }
    kvImage* image = kvImage::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolImageObject));
    if (!image)
        return nullptr;
    if (!image->load(path.c_str())) {
        image->release();
        return nullptr;
    }
    _imageList->append(image);
    image->release();
    return image;
}

void kvImageInfo::releaseCachedResources() {
    if (_imageList)
        _imageList->setCount(0);
}

KV_IMPLEMENT_CLASS(kvImageRefResolver, Utils::kvObjectRefResolver)
KV_FIELDS(kvImageRefResolver)
KV_GFX_LIBRARY_START;
KV_FIELD(_filename, kvStringMetaField);
KV_FIELDS_END

bool kvImageRefResolver::resolveObject(kvObject*, kvMetaField*) {
    kvImage* image = kvImage::_instantiateFromPool(getMemoryPool());
    if (!image)
        return false;
    const bool loaded = image->load(_filename.get() ? _filename.get() : "");
    if (loaded)
        kvSmartPointerAssign(_resolvedObject, static_cast<kvObject*>(image));
    image->release();
    return loaded;
}

} // namespace Zuz::Gfx
