#include "engine/agle/kvAGLEImage.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "engine/core/io/kvFile.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/core/object/kvStructMetaField.h"
#include "engine/gfx/kvClut.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvImageFiles.h"

namespace Zuz::Gfx {

using namespace Core;
using namespace Fields;

bool gEnableAlternatePNGLoad = false;
bool gEnableAlternateTGALoad = true;

KV_IMPLEMENT_CLASS_EX(kvAGLEImage, kvMemoryImage, false, &kvAGLEImage::userRegister, nullptr)
KV_FIELDS(kvAGLEImage)
KV_GFX_LIBRARY_START;
notSaved(KV_FIELD(_ddsHeader, kvStructMetaField))->setRecordType<DDS_HEADER>();
KV_FIELDS_END

void kvAGLEImage::userRegister() {
    kvSetWriteProxy(_Meta, &kvImage::getClassTypeSafe);
}

KV_IMPLEMENT_CLASS_EX(kvAGLEImageConvert, kvImageConvert, false, &kvAGLEImageConvert::userRegister, nullptr)
KV_NO_FIELDS(kvAGLEImageConvert)

void kvAGLEImageConvert::userRegister() {
    kvSetWriteProxy(_Meta, &kvImageConvert::getClassTypeSafe);
}

KV_IMPLEMENT_CLASS(kvAGLEImageUtils, kvObject)
KV_NO_FIELDS(kvAGLEImageUtils)

// DDS helpers.

namespace {

uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

unsigned blockBytes(unsigned long long fourCC) {
    return fourCC == kFourCC_DXT1 ? 8u : 16u;
}

// Reverses the four index bytes of a DXT1 colour block (one byte per pixel row).
void flipColorBlock(unsigned char* block) {
    std::swap(block[4], block[7]);
    std::swap(block[5], block[6]);
}

} // namespace

void decodeDdsHeader(const unsigned char* bytes, DDS_HEADER& header) {
    uint32_t words[31];
    for (int i = 0; i < 31; ++i)
        words[i] = le32(bytes + 4 * i);
    static_assert(sizeof words == sizeof header);
    std::memcpy(&header, words, sizeof header);
}

unsigned long long decodePixelFormat(const DDS_HEADER& header) {
    const uint32_t code = header.ddspf.fourCC;
    return isDxtFormat(code) ? code : 0;
}

bool isDxtFormat(unsigned long long fourCC) {
    return fourCC == kFourCC_DXT1 || fourCC == kFourCC_DXT3 || fourCC == kFourCC_DXT5;
}

unsigned long computeBytesPerRowForDxt(unsigned long long fourCC, unsigned long width, unsigned long) {
    return std::max(1ul, width / 4) * blockBytes(fourCC);
}

void flipDxt5AlphaBlock(DXT3AlphaBlock* block) {
    if (!block)
        return;
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block->bytes[2 + i]) << (8 * i);
    uint64_t flipped = 0;
    for (int row = 0; row < 4; ++row)
        flipped |= ((bits >> (12 * row)) & 0xFFFu) << (12 * (3 - row));
    for (int i = 0; i < 6; ++i)
        block->bytes[2 + i] = uint8_t(flipped >> (8 * i));
}

KV_GFX_TEXTURE_FORMAT kvAGLEImage::computeKvTextureFormat(unsigned long long fourCC) {
    switch (fourCC) {
    case kFourCC_DXT1:
        return KV_GFX_TEXTURE_FORMAT_RGBA_DXT1;
    case kFourCC_DXT3:
        return KV_GFX_TEXTURE_FORMAT_RGBA_DXT3;
    case kFourCC_DXT5:
        return KV_GFX_TEXTURE_FORMAT_RGBA_DXT5;
    default:
        return KV_GFX_TEXTURE_FORMAT_INVALID;
    }
}

void kvAGLEImage::makeDxtHeader(DDS_HEADER& header, KV_GFX_TEXTURE_FORMAT format, uint32_t width,
                                uint32_t height) {
    header = DDS_HEADER{};
    header.size = 124;
    header.flags = 0x81007;
    header.height = height;
    header.width = width;
    header.depth = 0;
    header.mipMapCount = 1;
    header.ddspf.size = 32;
    header.ddspf.flags = 4;
    uint32_t perBlock = 16;
    switch (format) {
    case KV_GFX_TEXTURE_FORMAT_RGB_DXT1:
    case KV_GFX_TEXTURE_FORMAT_RGBA_DXT1:
        header.ddspf.fourCC = kFourCC_DXT1;
        perBlock = 8;
        break;
    case KV_GFX_TEXTURE_FORMAT_RGBA_DXT3:
        header.ddspf.fourCC = kFourCC_DXT3;
        break;
    default:
        header.ddspf.fourCC = kFourCC_DXT5;
        break;
    }
    header.pitchOrLinearSize = (width / 4) * (height / 4) * perBlock;
}

// Loading.

bool kvAGLEImage::platformLoad(const char* fileName) {
    const char* ext = kvImageUtils::getExt(fileName);
    if (!ext)
        return true;
    if (strcasecmp(ext, ".dds") == 0) {
        setName(fileName);
        return platformLoadDds(fileName);
    }
    if (strcasecmp(ext, ".png") == 0 && !gEnableAlternatePNGLoad) {
        setName(kvImageUtils::getFileName(fileName));
        kvSmartPointer<kvPngLoader> loader;
        loader.adopt(kvPngLoader::_instantiateFromPool(getMemoryPool()));
        return loader && loader->load(fileName, this);
    }
    if (strcasecmp(ext, ".tga") == 0 && !gEnableAlternateTGALoad) {
        kvSmartPointer<kvTgaLoader> loader;
        loader.adopt(kvTgaLoader::_instantiateFromPool(getMemoryPool()));
        return loader && loader->load(fileName, this);
    }
    return true;
}

bool kvAGLEImage::platformLoadDds(const char* fileName) {
    kvSmartPointer<kvFile> file;
    file.adopt(kvFile::_instantiateFromPool(getMemoryPool()));
    if (!file || !file->fopen(fileName, "rb"))
        return false;
    auto fail = [&] {
        file->fclose();
        return false;
    };
    unsigned char magic[4] = {};
    if (file->fread(magic, 1, 4) != 4 || std::memcmp(magic, "DDS ", 4) != 0)
        return fail();
    unsigned char raw[124];
    if (file->fread(raw, 1, 124) != 124)
        return fail();
    decodeDdsHeader(raw, _ddsHeader);
    // Cube maps and volume textures are not read here; nor are sizes no
    // image may have.
    if ((_ddsHeader.caps2 & 0xFE00u) != 0 || ((_ddsHeader.flags & 0x800000u) && _ddsHeader.depth != 0))
        return fail();
    if (_ddsHeader.width == 0 || _ddsHeader.height == 0 || _ddsHeader.width > uint32_t(kMaxDimension) ||
        _ddsHeader.height > uint32_t(kMaxDimension))
        return fail();
    const unsigned long long fourCC = decodePixelFormat(_ddsHeader);
    // Only DXT1, DXT3 and DXT5 pictures have a size this loader knows.
    if (!isDxtFormat(fourCC))
        return fail();
    _py = _ddsHeader.height;
    _px = _ddsHeader.width;
    _compressed = true;
    _pfmt = computeKvTextureFormat(fourCC);
    int size = 0, bytesPerRow = 0;
    unsigned int components = 0;
    estimateImageSize(getPixelFormat(), int(_px), int(_py), size, components, bytesPerRow);
    _pz = components ? components : 4;
    const uint32_t blocks =
        std::max(1u, _ddsHeader.width / 4) * std::max(1u, _ddsHeader.height / 4) * blockBytes(fourCC);
    if (_ddsHeader.pitchOrLinearSize == 0)
        _ddsHeader.pitchOrLinearSize = blocks;
    // The top level is exactly its blocks; a header that claims otherwise
    // would have the flip run past the pixels or read a wrong amount.
    _imageSize = int32_t(blocks);
    _bytesPerRow = int32_t(computeBytesPerRowForDxt(fourCC, _px, _py));
    _order = KV_GFX_IMAGE_ORDER_DX;
    releaseOwnedPixels();
    _pImage = allocatePixels(size_t(_imageSize));
    if (!_pImage)
        return fail();
    _localImage = true;
    if (file->fread(_pImage, 1, _imageSize) != _imageSize) {
        // A truncated file is refused rather than shown with stale bytes.
        freePixels(_pImage);
        _pImage = nullptr;
        return fail();
    }
    flipDdsImage(fourCC);
    file->fclose();
    return true;
}

void kvAGLEImage::flipDdsImage(unsigned long long fourCC) {
    if (!_pImage || _bytesPerRow <= 0)
        return;
    const bool dxt = isDxtFormat(fourCC);
    const uint32_t rows = dxt ? std::max(1u, _py / 4) : _py;
    const uint32_t perRow = dxt ? std::max(1u, _px / 4) : 0;
    const size_t rowBytes = size_t(_bytesPerRow);
    if (size_t(rows) * rowBytes > size_t(std::max(_imageSize, 0)))
        return;
    unsigned char* scratch = allocatePixels(rowBytes);
    if (!scratch)
        return;
    for (uint32_t i = 0; i < rows / 2; ++i) {
        unsigned char* a = _pImage + size_t(i) * rowBytes;
        unsigned char* b = _pImage + size_t(rows - 1 - i) * rowBytes;
        std::memcpy(scratch, a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, scratch, rowBytes);
    }
    freePixels(scratch);
    if (!dxt)
        return;
    const unsigned bytes = blockBytes(fourCC);
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t k = 0; k < perRow; ++k) {
            unsigned char* block = _pImage + size_t(r) * rowBytes + size_t(k) * bytes;
            if (fourCC == kFourCC_DXT1) {
                flipColorBlock(block);
            } else if (fourCC == kFourCC_DXT3) {
                std::swap(block[0], block[6]);
                std::swap(block[1], block[7]);
                std::swap(block[2], block[4]);
                std::swap(block[3], block[5]);
                flipColorBlock(block + 8);
            } else {
                flipDxt5AlphaBlock(reinterpret_cast<DXT3AlphaBlock*>(block));
                flipColorBlock(block + 8);
            }
        }
    }
}

void kvAGLEImage::postRead() {
    kvMemoryImage::postRead();
    switch (getPixelFormat()) {
    case KV_GFX_TEXTURE_FORMAT_RGB_DXT1:
    case KV_GFX_TEXTURE_FORMAT_RGBA_DXT1:
    case KV_GFX_TEXTURE_FORMAT_RGBA_DXT3:
    case KV_GFX_TEXTURE_FORMAT_RGBA_DXT5:
        _compressed = true;
        makeDxtHeader(_ddsHeader, getPixelFormat(), _px, _py);
        break;
    default:
        break;
    }
}

bool kvAGLEImage::platformConvert(KV_GFX_TEXTURE_FORMAT format, const kvImage* source) {
    if (source && source->getPixelFormat() == KV_GFX_TEXTURE_FORMAT_RGBA_8888_32 &&
        isBlockCompressed(format) && format != KV_GFX_TEXTURE_FORMAT_DDS)
        makeDxtHeader(_ddsHeader, format, source->_px, source->_py);
    return false;
}

void kvAGLEImage::makeConcrete(kvMetaObject* meta) {
    kvMemoryImage::makeConcrete(meta);
    if (_order == 0)
        _order = KV_GFX_IMAGE_ORDER_OGL;
}

void kvAGLEImage::makeAbstract(kvMetaObject* meta) {
    if (_order == KV_GFX_IMAGE_ORDER_DX)
        swapComponentOrder();
    kvMemoryImage::makeAbstract(meta);
}

bool kvAGLEImage::swapComponentOrderAux() {
    if (_order == KV_GFX_IMAGE_ORDER_OGL) {
        _order = KV_GFX_IMAGE_ORDER_DX;
        return true;
    }
    if (_order == KV_GFX_IMAGE_ORDER_DX) {
        _order = KV_GFX_IMAGE_ORDER_OGL;
        return true;
    }
    return false;
}

// Pixel conversion. 16-bit words are native words in memory.

namespace {

uint16_t word(const unsigned char* p) {
    uint16_t w;
    std::memcpy(&w, p, 2);
    return w;
}

void putWord(unsigned char* p, uint16_t w) {
    std::memcpy(p, &w, 2);
}

inline unsigned char widen5(unsigned x) {
    return static_cast<unsigned char>(x * 8 + x / 4);
}
inline unsigned char widen6(unsigned x) {
    return static_cast<unsigned char>(x * 4 + x / 16);
}
inline unsigned char widen4(unsigned x) {
    return static_cast<unsigned char>(x * 17);
}

} // namespace

void kvAGLEImageConvert::pal_8_To_rgba_32_AGLE(unsigned char* dst, const unsigned char* src, int count,
                                               void* extra) {
    auto* clut = static_cast<kvClut*>(extra);
    const unsigned entries = clut && clut->_pData ? clut->_numEntries : 0;
    const unsigned stride = clut && clut->_stride > 0 ? unsigned(clut->_stride) : 4;
    for (int i = count - 1; i >= 0; --i) {
        unsigned index = src[i];
        unsigned char rgba[4] = {0, 0, 0, 0};
        if (entries) {
            if (index >= entries)
                index = entries - 1;
            std::memcpy(rgba, clut->_pData + size_t(index) * stride, std::min(stride, 4u));
        }
        std::memcpy(dst + 4 * size_t(i), rgba, 4);
    }
    if (clut)
        clut->_clutDirty = true;
}

void kvAGLEImageConvert::rgb5a1_16_To_rgba_32_AGLE(unsigned char* dst, const unsigned char* src, int count,
                                                   void*) {
    for (int i = count - 1; i >= 0; --i) {
        const unsigned w = word(src + 2 * size_t(i));
        unsigned char* out = dst + 4 * size_t(i);
        out[0] = widen5((w >> 11) & 31);
        out[1] = widen5((w >> 6) & 31);
        out[2] = widen5((w >> 1) & 31);
        out[3] = (w & 1) ? 255 : 0;
    }
}

void kvAGLEImageConvert::rgba_32_To_rgb5a1_16_AGLE(unsigned char* dst, const unsigned char* src, int count,
                                                   void*) {
    for (int i = 0; i < count; ++i) {
        const unsigned char* in = src + 4 * size_t(i);
        putWord(dst + 2 * size_t(i), uint16_t((in[0] >> 3) << 11 | (in[1] >> 3) << 6 | (in[2] >> 3) << 1 |
                                              (in[3] >= 128 ? 1 : 0)));
    }
}

void kvAGLEImageConvert::rg6b_16_To_rgb_24_AGLE(unsigned char* dst, const unsigned char* src, int count,
                                                void*) {
    for (int i = count - 1; i >= 0; --i) {
        const unsigned w = word(src + 2 * size_t(i));
        unsigned char* out = dst + 3 * size_t(i);
        out[0] = widen5((w >> 11) & 31);
        out[1] = widen6((w >> 5) & 63);
        out[2] = widen5(w & 31);
    }
}

void kvAGLEImageConvert::rgba4_16_To_rgba_32_AGLE(unsigned char* dst, const unsigned char* src, int count,
                                                  void*) {
    for (int i = count - 1; i >= 0; --i) {
        const unsigned w = word(src + 2 * size_t(i));
        unsigned char* out = dst + 4 * size_t(i);
        out[0] = widen4((w >> 12) & 15);
        out[1] = widen4((w >> 8) & 15);
        out[2] = widen4((w >> 4) & 15);
        out[3] = widen4(w & 15);
    }
}

void kvAGLEImageConvert::rgb_24_To_rgba_32_AGLE(unsigned char* dst, const unsigned char* src, int count,
                                                void* extra) {
    const unsigned char alpha = extra ? *static_cast<const unsigned char*>(extra) : 255;
    for (int i = count - 1; i >= 0; --i) {
        const unsigned char r = src[3 * size_t(i)], g = src[3 * size_t(i) + 1], b = src[3 * size_t(i) + 2];
        unsigned char* out = dst + 4 * size_t(i);
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = alpha;
    }
}

void kvAGLEImageConvert::rgb_24_To_rgb5a1_16_AGLE(unsigned char* dst, const unsigned char* src, int count,
                                                  void* extra) {
    const unsigned alphaBit = extra ? (*static_cast<const unsigned char*>(extra) >> 7) : 1u;
    for (int i = 0; i < count; ++i) {
        const unsigned char* in = src + 3 * size_t(i);
        putWord(dst + 2 * size_t(i),
                uint16_t((in[0] >> 3) << 11 | (in[1] >> 3) << 6 | (in[2] >> 3) << 1 | alphaBit));
    }
}

void kvAGLEImageConvert::rgb_24_To_rg6b_16_AGLE(unsigned char* dst, const unsigned char* src, int count,
                                                void*) {
    for (int i = 0; i < count; ++i) {
        const unsigned char* in = src + 3 * size_t(i);
        putWord(dst + 2 * size_t(i), uint16_t((in[0] >> 3) << 11 | (in[1] >> 2) << 5 | (in[2] >> 3)));
    }
}

void kvAGLEImageConvert::rgba_32_To_rgb_24_AGLE(unsigned char* dst, const unsigned char* src, int count,
                                                void*) {
    for (int i = 0; i < count; ++i) {
        const unsigned char r = src[4 * size_t(i)], g = src[4 * size_t(i) + 1], b = src[4 * size_t(i) + 2];
        dst[3 * size_t(i)] = r;
        dst[3 * size_t(i) + 1] = g;
        dst[3 * size_t(i) + 2] = b;
    }
}

void kvAGLEImageConvert::rgba_32_To_rgba4_16_AGLE(unsigned char* dst, const unsigned char* src, int count,
                                                  void*) {
    for (int i = 0; i < count; ++i) {
        const unsigned char* in = src + 4 * size_t(i);
        putWord(dst + 2 * size_t(i),
                uint16_t((in[0] >> 4) << 12 | (in[1] >> 4) << 8 | (in[2] >> 4) << 4 | (in[3] >> 4)));
    }
}

void kvAGLEImageConvert::luminanceAlpha_8_To_luminanceAlpha_16_AGLE(unsigned char* dst,
                                                                    const unsigned char* src, int count,
                                                                    void*) {
    for (int i = count - 1; i >= 0; --i) {
        const unsigned char v = src[i];
        dst[2 * size_t(i)] = widen4(v >> 4);
        dst[2 * size_t(i) + 1] = widen4(v & 15);
    }
}

void kvAGLEImageConvert::luminanceAlpha_16_To_luminanceAlpha_8_AGLE(unsigned char* dst,
                                                                    const unsigned char* src, int count,
                                                                    void*) {
    for (int i = 0; i < count; ++i)
        dst[i] = static_cast<unsigned char>((src[2 * size_t(i)] & 0xF0) | (src[2 * size_t(i) + 1] >> 4));
}

void kvAGLEImageConvert::luminanceAlpha_16_To_rgba_32_AGLE(unsigned char* dst, const unsigned char* src,
                                                           int count, void*) {
    for (int i = 0; i < count; ++i) {
        const unsigned char l = src[2 * size_t(i)], a = src[2 * size_t(i) + 1];
        unsigned char* out = dst + 4 * size_t(i);
        out[0] = out[1] = out[2] = l;
        out[3] = a;
    }
}

kvImageRowFunction kvAGLEImageConvert::getConversionFn(KV_GFX_IMAGE_ORDER, KV_GFX_TEXTURE_FORMAT from,
                                                       KV_GFX_TEXTURE_FORMAT to, int, int) {
    struct Pair {
        KV_GFX_TEXTURE_FORMAT from, to;
        kvImageRowFunction fn;
    };
    static const Pair table[] = {
        {KV_GFX_TEXTURE_FORMAT_L_8, KV_GFX_TEXTURE_FORMAT_A_8, &kvImageConvert::luminance_8_To_alpha_8},
        {KV_GFX_TEXTURE_FORMAT_A_8, KV_GFX_TEXTURE_FORMAT_L_8, &kvImageConvert::alpha_8_To_luminance_8},
        {KV_GFX_TEXTURE_FORMAT_LA_44_8, KV_GFX_TEXTURE_FORMAT_LA_88_16,
         &luminanceAlpha_8_To_luminanceAlpha_16_AGLE},
        {KV_GFX_TEXTURE_FORMAT_LA_88_16, KV_GFX_TEXTURE_FORMAT_LA_44_8,
         &luminanceAlpha_16_To_luminanceAlpha_8_AGLE},
        {KV_GFX_TEXTURE_FORMAT_LA_88_16, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32,
         &luminanceAlpha_16_To_rgba_32_AGLE},
        {KV_GFX_TEXTURE_FORMAT_RGB_888_24, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, &rgb_24_To_rgba_32_AGLE},
        {KV_GFX_TEXTURE_FORMAT_RGB_888_24, KV_GFX_TEXTURE_FORMAT_RGBA_5551_16, &rgb_24_To_rgb5a1_16_AGLE},
        {KV_GFX_TEXTURE_FORMAT_RGB_888_24, KV_GFX_TEXTURE_FORMAT_RGB_565_16, &rgb_24_To_rg6b_16_AGLE},
        {KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, KV_GFX_TEXTURE_FORMAT_RGB_888_24, &rgba_32_To_rgb_24_AGLE},
        {KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, KV_GFX_TEXTURE_FORMAT_RGBA_5551_16, &rgba_32_To_rgb5a1_16_AGLE},
        {KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, KV_GFX_TEXTURE_FORMAT_RGBA_4444_16, &rgba_32_To_rgba4_16_AGLE},
        {KV_GFX_TEXTURE_FORMAT_RGBA_5551_16, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, &rgb5a1_16_To_rgba_32_AGLE},
        {KV_GFX_TEXTURE_FORMAT_RGBA_4444_16, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, &rgba4_16_To_rgba_32_AGLE},
        {KV_GFX_TEXTURE_FORMAT_RGB_565_16, KV_GFX_TEXTURE_FORMAT_RGB_888_24, &rg6b_16_To_rgb_24_AGLE},
        {KV_GFX_TEXTURE_FORMAT_X_8, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, &pal_8_To_rgba_32_AGLE},
        {KV_GFX_TEXTURE_FORMAT_X_8, KV_GFX_TEXTURE_FORMAT_X_4, &kvImageConvert::pal_8_To_pal_4},
        {KV_GFX_TEXTURE_FORMAT_X_4, KV_GFX_TEXTURE_FORMAT_X_8, &kvImageConvert::pal_4_To_pal_8},
    };
    for (const Pair& pair : table)
        if (pair.from == from && pair.to == to)
            return pair.fn;
    return nullptr;
}

kvImageRowFunction kvAGLEImageConvert::getPackConversionFn(KV_GFX_IMAGE_ORDER, KV_GFX_TEXTURE_FORMAT format,
                                                           bool unpack) {
    switch (format) {
    case KV_GFX_TEXTURE_FORMAT_RGBA_5551_16:
        return unpack ? &rgb5a1_16_To_rgba_32_AGLE : &rgba_32_To_rgb5a1_16_AGLE;
    case KV_GFX_TEXTURE_FORMAT_RGBA_4444_16:
        return unpack ? &rgba4_16_To_rgba_32_AGLE : &rgba_32_To_rgba4_16_AGLE;
    case KV_GFX_TEXTURE_FORMAT_RGB_565_16:
        return unpack ? &rg6b_16_To_rgb_24_AGLE : &rgb_24_To_rg6b_16_AGLE;
    case KV_GFX_TEXTURE_FORMAT_LA_44_8:
        return unpack ? &luminanceAlpha_8_To_luminanceAlpha_16_AGLE
                      : &luminanceAlpha_16_To_luminanceAlpha_8_AGLE;
    case KV_GFX_TEXTURE_FORMAT_X_4:
        return unpack ? &kvImageConvert::pal_4_To_pal_8 : &kvImageConvert::pal_8_To_pal_4;
    default:
        return nullptr;
    }
}

// Component-order swaps, in place.

void kvAGLEImageConvert::swapComponentOrderForRGBA_32(unsigned char* pixels, int count, uint32_t&) {
    for (int i = 0; i < count; ++i)
        std::swap(pixels[4 * size_t(i)], pixels[4 * size_t(i) + 2]);
}

void kvAGLEImageConvert::swapComponentOrderForRGB_24(unsigned char* pixels, int count, uint32_t&) {
    for (int i = 0; i < count; ++i)
        std::swap(pixels[3 * size_t(i)], pixels[3 * size_t(i) + 2]);
}

void kvAGLEImageConvert::swapComponentOrderForRGB5A1_16(unsigned char* pixels, int count, uint32_t& order) {
    const bool fromOpenGL = order == KV_GFX_IMAGE_ORDER_OGL;
    for (int i = 0; i < count; ++i) {
        const uint16_t w = word(pixels + 2 * size_t(i));
        putWord(pixels + 2 * size_t(i), fromOpenGL ? uint16_t(w >> 1 | w << 15) : uint16_t(w << 1 | w >> 15));
    }
}

void kvAGLEImageConvert::swapComponentOrderForRGBA4_16(unsigned char* pixels, int count, uint32_t& order) {
    const bool fromOpenGL = order == KV_GFX_IMAGE_ORDER_OGL;
    for (int i = 0; i < count; ++i) {
        const uint16_t w = word(pixels + 2 * size_t(i));
        putWord(pixels + 2 * size_t(i), fromOpenGL ? uint16_t(w >> 4 | w << 12) : uint16_t(w << 4 | w >> 12));
    }
}

void kvAGLEImageConvert::swapComponentOrderForIA_8(unsigned char* pixels, int count, uint32_t&) {
    for (int i = 0; i < count; ++i)
        pixels[i] = static_cast<unsigned char>(pixels[i] << 4 | pixels[i] >> 4);
}

} // namespace Zuz::Gfx
