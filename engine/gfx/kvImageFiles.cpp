#include "engine/gfx/kvImageFiles.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvReportHandler.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvObjectStringMap.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvClut.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvImageConvert.h"

namespace Zuz::Gfx {

using namespace Core;
using namespace Fields;

kvPngLoader* _ThisPngLoader = nullptr;
kvImage* _ThisImage = nullptr;

KV_IMPLEMENT_ABSTRACT_CLASS(kvImageLoader, kvObject)
KV_FIELDS(kvImageLoader)
KV_GFX_LIBRARY_START;
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvPngLoader, kvImageLoader)
KV_FIELDS(kvPngLoader)
KV_GFX_LIBRARY_START;
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvTgaLoader, kvImageLoader)
KV_FIELDS(kvTgaLoader)
KV_GFX_LIBRARY_START;
KV_OBJECT_FIELD(_file, kvFile);
blockOf(KV_FIELD(_palette, kvMemoryRefMetaField), kvUnsignedCharMetaField::getMetaField());
blockOf(KV_FIELD(_tempMap, kvMemoryRefMetaField), kvUnsignedCharMetaField::getMetaField());
blockOf(KV_FIELD(_tempRow, kvMemoryRefMetaField), kvUnsignedCharMetaField::getMetaField());
KV_FIELD(_bCount, kvIntMetaField);
KV_FIELD(_bType, kvIntMetaField);
KV_FIELD(_psize, kvIntMetaField);
KV_FIELD(_nextChar, kvIntMetaField);
KV_FIELD(_limitChar, kvIntMetaField);
KV_FIELD(_sbpr, kvIntMetaField);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvFileImagePng, kvFileImage)
KV_FIELDS(kvFileImagePng)
KV_GFX_LIBRARY_START;
KV_OBJECT_FIELD(_file, kvFile);
KV_FIELDS_END

KV_IMPLEMENT_CLASS(kvExternalImageEntry, kvExternalDirEntry)
KV_FIELDS(kvExternalImageEntry)
KV_GFX_LIBRARY_START;
KV_FIELDS_END

namespace {

// Reasons for refusing a file are reported at detail level only: a bad file
// is answered by false, not by a message on the cabinet's output.
void refuse(const char* fileName, const char* why) {
    kvReportDetail("image %s not loaded: %s", fileName ? fileName : "(null)", why);
}

kvFile* openFile(const char* fileName, const char* mode, kvMemoryPool* pool) {
    kvFile* file = kvFile::_instantiateFromPool(pool);
    if (file && !file->fopen(fileName, mode)) {
        file->release();
        return nullptr;
    }
    return file;
}

long fileSize(kvFile* file) {
    const int at = file->ftell();
    if (file->fseek(0, SEEK_END) != 0)
        return -1;
    const long size = file->ftell();
    file->fseek(at, SEEK_SET);
    return size;
}

} // namespace

// The file-type table.

void kvImage::addFileType(const char* name, kvMetaObject* loaderMeta) {
    if (!name || !loaderMeta)
        return;
    if (!_gFileTypeMap)
        _gFileTypeMap = kvObjectStringMap::_instantiate(kvGetMemoryPool(kKVMemoryPoolSystem));
    if (!_gFileTypeMap)
        return;
    _gFileTypeMap->removeByName(name);
    _gFileTypeMap->addObject(name, loaderMeta);
}

void kvImage::useDefaultFileTypes() {
    addFileType("png", kvPngLoader::getClassMetaSafe());
    addFileType("tga", kvTgaLoader::getClassMetaSafe());
}

bool kvImage::loadUsingFileTypeMap(const char* fileName) {
    const char* dot = kvImageUtils::getExt(fileName);
    if (!dot || !_gFileTypeMap)
        return false;
    kvObject* found = _gFileTypeMap->findObject(dot + 1);
    if (!found || !found->isOfType(kvMetaObject::getClassMeta()))
        return false;
    kvObject* loader =
        static_cast<kvMetaObject*>(found)->createInstance(kvGetMemoryPool(kKVMemoryPoolTemporary));
    if (!loader || !loader->isOfType(kvImageLoader::getClassMetaSafe())) {
        if (loader)
            loader->release();
        return false;
    }
    const bool loaded = static_cast<kvImageLoader*>(loader)->load(fileName, this);
    loader->release();
    return loaded;
}

bool kvImage::load(const char* fileName) {
    releaseOwnedPixels();
    _localImage = true;
    _bitsRed = _bitsGrn = _bitsBlu = _bitsAlpha = _bitsInt = _bitsIdx = _bitsDepth = 0;
    setName(fileName ? fileName : "");
    if (!fileName)
        return false;
    if (!loadUsingFileTypeMap(fileName) && !platformLoad(fileName))
        return false;
    if (_pfmt < 0 && _pz >= 1 && _pz <= 4) {
        _pfmt = guessPixelFormatFromNumComponents(int(_pz));
        autoSetUnfilledParameters();
    }
    return true;
}

// PNG reading.

namespace {

png_voidp kvPngMalloc(png_structp png, png_alloc_size_t size) {
    kvObject* owner = static_cast<kvObject*>(png_get_mem_ptr(png));
    return kvCoreHeap::allocate(owner ? owner->getMemoryPool() : kvCoreHeap::currentPool(), size_t(size));
}

void kvPngFree(png_structp, png_voidp block) {
    kvCoreHeap::release(block);
}

[[noreturn]] void kvPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void kvPngWarn(png_structp, png_const_charp) {}

void kvPngRead(png_structp png, png_bytep data, size_t length) {
    kvFile* file = static_cast<kvFile*>(png_get_io_ptr(png));
    if (!file || length > size_t(INT32_MAX) || file->fread(data, 1, int(length)) != int(length))
        png_error(png, "short read");
}

void kvImagePngWrite(png_structp png, png_bytep data, size_t length) {
    kvFile* file = static_cast<kvFile*>(png_get_io_ptr(png));
    if (!file || length > size_t(INT32_MAX) || file->fwrite(data, 1, int(length)) != int(length))
        png_error(png, "short write");
}

void kvImagePngFlush(png_structp) {}
void kvPngUserTransform(png_structp, png_row_infop, png_bytep) {}

// Everything a PNG read makes, so that one cleanup releases it whatever
// happens inside libpng.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    unsigned char* pixels = nullptr;
    unsigned char* row = nullptr;
    kvClut* clut = nullptr;
    KV_GFX_TEXTURE_FORMAT format = KV_GFX_TEXTURE_FORMAT_INVALID;
    unsigned width = 0, height = 0;
    int size = 0, bytesPerRow = 0;
    unsigned components = 0;
    const char* why = "not a PNG file";
};

kvImageRowFunction packFunction(const kvImage* image, KV_GFX_TEXTURE_FORMAT format) {
    kvSmartPointer<kvImageConvert> converter;
    converter.adopt(kvImageConvert::_instantiateFromPool(image->getMemoryPool()));
    return converter ? converter->getPackConversionFn(KV_GFX_IMAGE_ORDER_DEFAULT, format, false) : nullptr;
}

// The decoding itself; only plain data lives in this frame, since libpng
// leaves it by a long jump on an error.
bool decodePng(PngRead& s, kvFile* file, kvImage* image, kvMemoryPool* clutPool) {
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_read_fn(s.png, file, &kvPngRead);
    png_set_sig_bytes(s.png, 4);
    png_set_user_limits(s.png, kvImage::kMaxDimension, kvImage::kMaxDimension);
    png_read_info(s.png, s.info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    const bool palette = colorType == PNG_COLOR_TYPE_PALETTE;
    const bool smallPalette = palette && bitDepth <= 4;
    if (bitDepth == 16)
        png_set_strip_16(s.png);
    if (bitDepth < 8) {
        if (palette)
            png_set_packing(s.png);
        else if (colorType == PNG_COLOR_TYPE_GRAY)
            png_set_expand_gray_1_2_4_to_8(s.png);
    }
    if (png_get_valid(s.png, s.info, PNG_INFO_tRNS) && !(colorType & PNG_COLOR_MASK_ALPHA) && !palette)
        png_set_tRNS_to_alpha(s.png);
    png_set_read_user_transform_fn(s.png, &kvPngUserTransform);
    png_read_update_info(s.png, s.info);
    int updatedDepth = 0, updatedType = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &updatedDepth, &updatedType, &interlace, nullptr, nullptr);
    if (interlace != PNG_INTERLACE_NONE) {
        s.why = "interlaced PNG files are not read";
        return false;
    }
    if (width == 0 || height == 0 || width > unsigned(kvImage::kMaxDimension) ||
        height > unsigned(kvImage::kMaxDimension)) {
        s.why = "image size out of range";
        return false;
    }
    uint8_t sig[5] = {0, 0, 0, 0, 0};
    png_color_8p sbit = nullptr;
    if (png_get_sBIT(s.png, s.info, &sbit) && sbit) {
        sig[0] = sbit->red;
        sig[1] = sbit->green;
        sig[2] = sbit->blue;
        sig[3] = sbit->gray;
        sig[4] = sbit->alpha;
    }
    if (palette) {
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(s.png, s.info, &entries, &count) && count > 0) {
            png_bytep alphas = nullptr;
            int alphaCount = 0;
            png_color_16p unused = nullptr;
            png_get_tRNS(s.png, s.info, &alphas, &alphaCount, &unused);
            if (smallPalette && count > 16)
                count = 16;
            unsigned char rgba[256 * 4];
            for (int i = 0; i < count && i < 256; ++i) {
                rgba[4 * i] = entries[i].red;
                rgba[4 * i + 1] = entries[i].green;
                rgba[4 * i + 2] = entries[i].blue;
                rgba[4 * i + 3] = alphas && i < alphaCount ? alphas[i] : 255;
            }
            s.clut = kvClut::_instantiate(clutPool);
            if (!s.clut || !s.clut->load(KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, unsigned(count), rgba)) {
                s.why = "no memory for the colour table";
                return false;
            }
        }
    }
    KV_GFX_TEXTURE_FORMAT natural = KV_GFX_TEXTURE_FORMAT_INVALID;
    s.format = kvPngLoader::computeFormatPng(bitDepth, updatedType, sig, natural);
    if (s.format == KV_GFX_TEXTURE_FORMAT_INVALID) {
        s.why = "PNG colour type not read";
        return false;
    }
    if (smallPalette && kvImage::isIndexed(s.format))
        s.format = KV_GFX_TEXTURE_FORMAT_X_4;
    kvImageRowFunction pack = nullptr;
    const bool mustPack = kvImage::isPacked(s.format) || smallPalette;
    if (mustPack && s.format != natural) {
        pack = packFunction(image, s.format);
        // Without a way to pack, the rows are kept as they arrive.
        if (!pack)
            s.format = natural;
    }
    s.width = width;
    s.height = height;
    image->estimateImageSize(s.format, int(width), int(height), s.size, s.components, s.bytesPerRow);
    if (s.size <= 0) {
        s.why = "image too large";
        return false;
    }
    s.pixels = kvImage::allocatePixels(size_t(s.size));
    const size_t rowBytes = png_get_rowbytes(s.png, s.info);
    if (pack)
        s.row = static_cast<unsigned char*>(kvCoreHeap::allocate(image->getMemoryPool(), rowBytes + 16));
    if (!s.pixels || (pack && !s.row)) {
        s.why = "no memory for the pixels";
        return false;
    }
    if (!pack && rowBytes > size_t(s.bytesPerRow)) {
        s.why = "unexpected PNG row length";
        return false;
    }
    for (png_uint_32 k = 0; k < height; ++k) {
        unsigned char* target = s.pixels + size_t(height - 1 - k) * size_t(s.bytesPerRow);
        if (pack) {
            png_read_row(s.png, s.row, nullptr);
            pack(target, s.row, int(width), nullptr);
        } else {
            png_read_row(s.png, target, nullptr);
        }
    }
    png_read_end(s.png, s.endInfo);
    return true;
}

} // namespace

KV_GFX_TEXTURE_FORMAT kvPngLoader::computeFormatPng(int bitDepth, int colorType, const uint8_t sig[5],
                                                    KV_GFX_TEXTURE_FORMAT& natural) {
    const uint8_t r = sig ? sig[0] : 0, g = sig ? sig[1] : 0, b = sig ? sig[2] : 0;
    const uint8_t grey = sig ? sig[3] : 0, a = sig ? sig[4] : 0;
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
        natural = KV_GFX_TEXTURE_FORMAT_L_8;
        return KV_GFX_TEXTURE_FORMAT_L_8;
    case PNG_COLOR_TYPE_RGB:
        natural = KV_GFX_TEXTURE_FORMAT_RGB_888_24;
        if (r == 3 && g == 3 && b == 2)
            return KV_GFX_TEXTURE_FORMAT_RGB_332_8;
        if (r == 5 && g == 6 && b == 5)
            return KV_GFX_TEXTURE_FORMAT_RGB_565_16;
        return KV_GFX_TEXTURE_FORMAT_RGB_888_24;
    case PNG_COLOR_TYPE_PALETTE:
        natural = KV_GFX_TEXTURE_FORMAT_X_8;
        return bitDepth <= 4 ? KV_GFX_TEXTURE_FORMAT_X_4 : KV_GFX_TEXTURE_FORMAT_X_8;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        natural = KV_GFX_TEXTURE_FORMAT_LA_88_16;
        return grey == 4 && a == 4 ? KV_GFX_TEXTURE_FORMAT_LA_44_8 : KV_GFX_TEXTURE_FORMAT_LA_88_16;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        natural = KV_GFX_TEXTURE_FORMAT_RGBA_8888_32;
        if (r == 5 && g == 5 && b == 5 && a == 1)
            return KV_GFX_TEXTURE_FORMAT_RGBA_5551_16;
        if (r == 2 && g == 2 && b == 2 && a == 2)
            return KV_GFX_TEXTURE_FORMAT_RGBA_2222_8;
        if (r == 4 && g == 4 && b == 4 && a == 4)
            return KV_GFX_TEXTURE_FORMAT_RGBA_4444_16;
        return KV_GFX_TEXTURE_FORMAT_RGBA_8888_32;
    default:
        natural = KV_GFX_TEXTURE_FORMAT_INVALID;
        return KV_GFX_TEXTURE_FORMAT_INVALID;
    }
}

bool kvPngLoader::load(const char* fileName, kvImage* image) {
    if (!image || !fileName)
        return false;
    _ThisPngLoader = this;
    kvSmartPointer<kvFile> file;
    file.adopt(openFile(fileName, "rb", getMemoryPool()));
    if (!file) {
        refuse(fileName, "cannot open");
        return false;
    }
    png_byte signature[4];
    if (file->fread(signature, 1, 4) != 4 || png_sig_cmp(signature, 0, 4) != 0) {
        file->fclose();
        refuse(fileName, "not a PNG file");
        return false;
    }
    PngRead s;
    s.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, &kvPngError, &kvPngWarn, this,
                                     &kvPngMalloc, &kvPngFree);
    if (s.png) {
        s.info = png_create_info_struct(s.png);
        s.endInfo = png_create_info_struct(s.png);
    }
    bool ok = s.png && s.info && s.endInfo && decodePng(s, file.get(), image, image->getMemoryPool());
    if (ok) {
        image->releaseOwnedPixels();
        image->_pImage = s.pixels;
        image->_localImage = true;
        s.pixels = nullptr;
        ok = image->loadBuffer(image->_pImage, s.format, int(s.width), int(s.height));
        image->setName(fileName);
        image->setClut(kvImage::isIndexed(s.format) ? s.clut : nullptr);
    } else {
        refuse(fileName, s.why);
    }
    if (s.png)
        png_destroy_read_struct(&s.png, s.info ? &s.info : nullptr, s.endInfo ? &s.endInfo : nullptr);
    kvCoreHeap::release(s.row);
    kvImage::freePixels(s.pixels);
    if (s.clut)
        s.clut->release();
    file->fclose();
    _ThisPngLoader = nullptr;
    return ok;
}

// PNG writing.

void kvImage::computeBitDepthAndColorTypePng(KV_GFX_TEXTURE_FORMAT format, int& bitDepth, int& colorType) {
    switch (format) {
    case KV_GFX_TEXTURE_FORMAT_L_8:
        bitDepth = 8, colorType = PNG_COLOR_TYPE_GRAY;
        break;
    case KV_GFX_TEXTURE_FORMAT_LA_88_16:
        bitDepth = 8, colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        break;
    case KV_GFX_TEXTURE_FORMAT_RGB_888_24:
        bitDepth = 8, colorType = PNG_COLOR_TYPE_RGB;
        break;
    case KV_GFX_TEXTURE_FORMAT_RGBA_8888_32:
        bitDepth = 8, colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        break;
    case KV_GFX_TEXTURE_FORMAT_X_8:
        bitDepth = 8, colorType = PNG_COLOR_TYPE_PALETTE;
        break;
    case KV_GFX_TEXTURE_FORMAT_X_4:
        bitDepth = 4, colorType = PNG_COLOR_TYPE_PALETTE;
        break;
    default:
        bitDepth = -1, colorType = -1;
        break;
    }
}

namespace {

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    unsigned char* row = nullptr;
};

bool encodePng(PngWrite& s, kvFile* file, kvImage* image, KV_GFX_TEXTURE_FORMAT written, int bitDepth,
               int colorType, kvImageRowFunction unpack) {
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_write_fn(s.png, file, &kvImagePngWrite, &kvImagePngFlush);
    png_set_IHDR(s.png, s.info, image->_px, image->_py, bitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        kvClut* clut = image->_pClut;
        if (!clut || clut->_fmt != KV_GFX_TEXTURE_FORMAT_RGBA_8888_32 || !clut->_pData ||
            clut->_numEntries == 0 || clut->_numEntries > 256)
            return false;
        clut->_clutDirty = true;
        png_color colors[256];
        png_byte alphas[256];
        int lastTranslucent = -1;
        for (unsigned i = 0; i < clut->_numEntries; ++i) {
            const unsigned char* e = clut->_pData + 4 * size_t(i);
            colors[i].red = e[0];
            colors[i].green = e[1];
            colors[i].blue = e[2];
            alphas[i] = e[3];
            if (e[3] != 255)
                lastTranslucent = int(i);
        }
        png_set_PLTE(s.png, s.info, colors, int(clut->_numEntries));
        if (lastTranslucent >= 0)
            png_set_tRNS(s.png, s.info, alphas, lastTranslucent + 1, nullptr);
    } else {
        png_color_8 sig{};
        if (colorType & PNG_COLOR_MASK_COLOR) {
            sig.red = png_byte(image->_bitsRed);
            sig.green = png_byte(image->_bitsGrn);
            sig.blue = png_byte(image->_bitsBlu);
        } else {
            sig.gray = png_byte(image->_bitsInt);
        }
        if (colorType & PNG_COLOR_MASK_ALPHA)
            sig.alpha = png_byte(image->_bitsAlpha);
        png_set_sBIT(s.png, s.info, &sig);
    }
    png_write_info(s.png, s.info);
    if (written == KV_GFX_TEXTURE_FORMAT_X_4)
        png_set_packswap(s.png);
    if (image->_order == KV_GFX_IMAGE_ORDER_DX)
        png_set_bgr(s.png);
    for (unsigned k = 0; k < image->_py; ++k) {
        unsigned char* stored = image->_pImage + size_t(image->_py - 1 - k) * size_t(image->_bytesPerRow);
        if (unpack) {
            unpack(s.row, stored, int(image->_px), nullptr);
            png_write_row(s.png, s.row);
        } else {
            png_write_row(s.png, stored);
        }
    }
    png_write_end(s.png, s.endInfo);
    return true;
}

// The writer's own callbacks: the same allocation, release and silent
// error handling as the reader's.
png_voidp kvImagePngMalloc(png_structp png, png_alloc_size_t size) {
    return kvPngMalloc(png, size);
}
void kvImagePngFree(png_structp png, png_voidp block) {
    kvPngFree(png, block);
}
[[noreturn]] void kvImagePngError(png_structp png, png_const_charp text) {
    kvPngError(png, text);
}
void kvImagePngWarn(png_structp, png_const_charp) {}

} // namespace

bool kvImage::saveAsPNG(const char* fileName) {
    const char* name = fileName ? fileName : _pName;
    if (!name || isUninterpreted(getPixelFormat()) || !_pImage || _px == 0 || _py == 0)
        return false;
    KV_GFX_TEXTURE_FORMAT written = getPixelFormat();
    kvImageRowFunction unpackRow = nullptr;
    kvSmartPointer<kvImageConvert> converter;
    if (isPacked(written) && written != KV_GFX_TEXTURE_FORMAT_X_4) {
        converter.adopt(makeConverter());
        unpackRow =
            converter ? converter->getPackConversionFn(KV_GFX_IMAGE_ORDER(_order), written, true) : nullptr;
        if (!unpackRow)
            return false;
        written = kvImageConvert::estimateUnpackedFormat(written);
    }
    int bitDepth = -1, colorType = -1;
    computeBitDepthAndColorTypePng(written, bitDepth, colorType);
    if (bitDepth < 0)
        return false;
    kvSmartPointer<kvFile> file;
    file.adopt(openFile(name, "wb", getMemoryPool()));
    if (!file)
        return false;
    _ThisImage = this;
    PngWrite s;
    s.png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, &kvImagePngError, &kvImagePngWarn, this,
                                      &kvImagePngMalloc, &kvImagePngFree);
    if (s.png) {
        s.info = png_create_info_struct(s.png);
        s.endInfo = png_create_info_struct(s.png);
    }
    if (unpackRow)
        s.row = static_cast<unsigned char*>(kvCoreHeap::allocate(getMemoryPool(), size_t(_px) * 4 + 16));
    const bool ok = s.png && s.info && s.endInfo && (!unpackRow || s.row) &&
                    encodePng(s, file.get(), this, written, bitDepth, colorType, unpackRow);
    if (s.png) {
        if (s.endInfo)
            png_destroy_info_struct(s.png, &s.endInfo);
        png_destroy_write_struct(&s.png, s.info ? &s.info : nullptr);
    }
    kvCoreHeap::release(s.row);
    file->fclose();
    _ThisImage = nullptr;
    return ok;
}

// TGA reading.

void kvTgaLoader::userDestruct() {
    cleanup(false);
    kvImageLoader::userDestruct();
}

int kvTgaLoader::estimateImageFormat(int imageType, int pixelBytes, int width, KV_GFX_TEXTURE_FORMAT& format,
                                     int& readBytes, KV_GFX_IMAGE_ORDER& order, bool& runLength) {
    struct Kind {
        int type, bytes;
        KV_GFX_TEXTURE_FORMAT format;
    };
    static const Kind kinds[12] = {
        {1, 1, KV_GFX_TEXTURE_FORMAT_X_8},           {1, 2, KV_GFX_TEXTURE_FORMAT_X_8},
        {2, 2, KV_GFX_TEXTURE_FORMAT_RGBA_5551_16},  {2, 3, KV_GFX_TEXTURE_FORMAT_RGB_888_24},
        {2, 4, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32},  {3, 1, KV_GFX_TEXTURE_FORMAT_L_8},
        {9, 1, KV_GFX_TEXTURE_FORMAT_X_8},           {9, 2, KV_GFX_TEXTURE_FORMAT_X_8},
        {10, 2, KV_GFX_TEXTURE_FORMAT_RGBA_5551_16}, {10, 3, KV_GFX_TEXTURE_FORMAT_RGB_888_24},
        {10, 4, KV_GFX_TEXTURE_FORMAT_RGBA_8888_32}, {11, 1, KV_GFX_TEXTURE_FORMAT_L_8},
    };
    for (int k = 0; k < 12; ++k) {
        if (kinds[k].type != imageType || kinds[k].bytes != pixelBytes)
            continue;
        format = kinds[k].format;
        runLength = imageType >= 9;
        readBytes = runLength ? 1024 : pixelBytes * width;
        order = KV_GFX_IMAGE_ORDER_DEFAULT;
        return k + 1;
    }
    return 0;
}

bool kvTgaLoader::fillBuffer() {
    _nextChar = 0;
    _limitChar = _file && _tempRow ? _file->fread(_tempRow, 1, _sbpr) : 0;
    if (_limitChar < 0)
        _limitChar = 0;
    return _limitChar > 0;
}

int kvTgaLoader::getNextChar() {
    if (isBufEmpty() && !fillBuffer())
        return 255;
    return _tempRow[_nextChar++];
}

void kvTgaLoader::cGetPixel(unsigned char* pixel) {
    --_bCount;
    if (_bCount > 0) {
        if (_bType == 0)
            for (int i = 0; i < _psize; ++i)
                pixel[i] = static_cast<unsigned char>(getNextChar());
        return;
    }
    const int header = getNextChar();
    if (header & 0x80) {
        _bType = 1;
        _bCount = (header & 127) + 1;
    } else {
        _bType = 0;
        _bCount = header + 1;
    }
    for (int i = 0; i < _psize; ++i)
        pixel[i] = static_cast<unsigned char>(getNextChar());
}

bool kvTgaLoader::cleanup(bool result) {
    if (_file) {
        _file->fclose();
        _file->release();
        _file = nullptr;
    }
    kvCoreHeap::release(_palette);
    kvCoreHeap::release(_tempMap);
    kvCoreHeap::release(_tempRow);
    _palette = _tempMap = _tempRow = nullptr;
    _bCount = 0;
    _bType = 0;
    return result;
}

namespace {

unsigned char widen5(unsigned v) {
    return static_cast<unsigned char>((v & 31u) * 255u / 31u);
}

// The file's 1-5-5-5 word (attribute bit on top) as 5-5-5-1 with the alpha bit
// at the bottom.
uint16_t tgaWord(const unsigned char* p) {
    const uint16_t v = uint16_t((p[0] | (p[1] << 8)) ^ 0x8000);
    return uint16_t((v << 1) | (v >> 15));
}

} // namespace

bool kvTgaLoader::load(const char* fileName, kvImage* image) {
    if (!image || !fileName)
        return false;
    cleanup(false);
    _file = openFile(fileName, "rb", getMemoryPool());
    if (!_file) {
        refuse(fileName, "cannot open");
        return false;
    }
    const long total = fileSize(_file);
    unsigned char h[18];
    if (total < 18 || _file->fread(h, 1, 18) != 18) {
        refuse(fileName, "TGA header cut short");
        return cleanup(false);
    }
    const int idLength = h[0];
    const int mapType = h[1];
    const int imageType = h[2];
    const int firstIndex = h[3] | (h[4] << 8);
    const int mapLength = h[5] | (h[6] << 8);
    const int mapBits = h[7];
    const int width = h[12] | (h[13] << 8);
    const int height = h[14] | (h[15] << 8);
    const int bits = h[16] == 15 ? 16 : h[16];
    const bool topOrigin = (h[17] & 0x20) != 0;
    _psize = bits / 8;
    KV_GFX_TEXTURE_FORMAT format = KV_GFX_TEXTURE_FORMAT_INVALID;
    int readBytes = 0;
    KV_GFX_IMAGE_ORDER order = KV_GFX_IMAGE_ORDER_DEFAULT;
    bool runLength = false;
    const int kind = estimateImageFormat(imageType, _psize, width, format, readBytes, order, runLength);
    if (kind == 0) {
        refuse(fileName, "TGA image type not read");
        return cleanup(false);
    }
    if (width <= 0 || height <= 0 || width > kvImage::kMaxDimension || height > kvImage::kMaxDimension) {
        refuse(fileName, "TGA image size out of range");
        return cleanup(false);
    }
    // Every field is checked against the file before any pixel is read.
    const bool hasMap = mapType != 0 && mapLength != 0;
    const int entryBytes = (mapBits == 15 ? 16 : mapBits) / 8;
    const long mapBytes = hasMap ? long(mapLength) * entryBytes : 0;
    const long pixelStart = 18 + idLength + (hasMap ? firstIndex + mapBytes : 0);
    const long pixelBytes = long(width) * height * _psize;
    if (pixelStart > total || (!runLength && pixelStart + pixelBytes > total)) {
        refuse(fileName, "TGA file cut short");
        return cleanup(false);
    }
    const bool colourMapped = kind == 1 || kind == 2 || kind == 7 || kind == 8;
    _file->fseek(18 + idLength, SEEK_SET);
    kvSmartPointer<kvClut> clut;
    if (hasMap) {
        if (entryBytes < 2 || entryBytes > 4) {
            refuse(fileName, "TGA colour map entry size not read");
            return cleanup(false);
        }
        _file->fseek(firstIndex, SEEK_CUR);
        _tempMap = static_cast<unsigned char*>(kvCoreHeap::allocate(getMemoryPool(), size_t(mapBytes)));
        if (!_tempMap || _file->fread(_tempMap, 1, int(mapBytes)) != int(mapBytes))
            return cleanup(false);
        if (colourMapped) {
            _palette =
                static_cast<unsigned char*>(kvCoreHeap::allocate(getMemoryPool(), size_t(mapLength) * 4));
            if (!_palette)
                return cleanup(false);
            for (int i = 0; i < mapLength; ++i) {
                const unsigned char* e = _tempMap + size_t(i) * entryBytes;
                unsigned char* out = _palette + 4 * size_t(i);
                if (entryBytes == 4) {
                    out[0] = e[2], out[1] = e[1], out[2] = e[0], out[3] = e[3];
                } else if (entryBytes == 3) {
                    out[0] = e[2], out[1] = e[1], out[2] = e[0], out[3] = 255;
                } else {
                    const unsigned v = unsigned(e[0] | (e[1] << 8));
                    out[0] = widen5(v >> 10), out[1] = widen5(v >> 5), out[2] = widen5(v), out[3] = 255;
                }
            }
        }
        kvCoreHeap::release(_tempMap);
        _tempMap = nullptr;
        if (colourMapped) {
            clut.adopt(kvClut::_instantiate(kvGetMemoryPool(kKVMemoryPoolClut)));
            if (!clut || !clut->load(KV_GFX_TEXTURE_FORMAT_RGBA_8888_32, unsigned(mapLength), _palette))
                return cleanup(false);
        }
    }
    _sbpr = readBytes;
    _tempRow = static_cast<unsigned char*>(
        kvCoreHeap::allocateAligned(kvGetMemoryPool(kKVMemoryPoolTemporary), size_t(_sbpr), 128));
    int size = 0, bytesPerRow = 0;
    unsigned components = 0;
    image->estimateImageSize(format, width, height, size, components, bytesPerRow);
    unsigned char* pixels = size > 0 ? kvImage::allocatePixels(size_t(size)) : nullptr;
    if (!_tempRow || !pixels) {
        kvImage::freePixels(pixels);
        return cleanup(false);
    }
    _bCount = 0;
    _bType = 0;
    _nextChar = _limitChar = 0;
    unsigned char pixel[4] = {0, 0, 0, 0};
    for (int y = 0; y < height; ++y) {
        unsigned char* row = pixels + size_t(y) * size_t(bytesPerRow);
        if (!runLength) {
            if (_file->fread(_tempRow, 1, readBytes) != readBytes) {
                kvImage::freePixels(pixels);
                return cleanup(false);
            }
        }
        for (int x = 0; x < width; ++x) {
            const unsigned char* p;
            if (runLength) {
                cGetPixel(pixel);
                p = pixel;
            } else {
                p = _tempRow + size_t(x) * size_t(_psize);
            }
            switch (kind) {
            case 1:
            case 6:
            case 7:
            case 12: // one byte: index or grey
            case 2:
            case 8: // 16-bit index: its low byte
                row[x] = p[0];
                break;
            case 3:
            case 9: { // 16-bit colour
                const uint16_t word = tgaWord(p);
                std::memcpy(row + 2 * size_t(x), &word, 2);
                break;
            }
            case 4:
            case 10: // blue, green, red
                row[3 * x] = p[2], row[3 * x + 1] = p[1], row[3 * x + 2] = p[0];
                break;
            default: // blue, green, red, alpha
                row[4 * x] = p[2], row[4 * x + 1] = p[1], row[4 * x + 2] = p[0], row[4 * x + 3] = p[3];
                break;
            }
        }
    }
    if (topOrigin) {
        std::vector<unsigned char> swap(static_cast<size_t>(bytesPerRow));
        for (int k = 0; k < height / 2; ++k) {
            unsigned char* a = pixels + size_t(k) * bytesPerRow;
            unsigned char* b = pixels + size_t(height - 1 - k) * bytesPerRow;
            std::memcpy(swap.data(), a, swap.size());
            std::memcpy(a, b, swap.size());
            std::memcpy(b, swap.data(), swap.size());
        }
    }
    image->releaseOwnedPixels();
    image->_pImage = pixels;
    image->_localImage = true;
    image->loadBuffer(pixels, format, width, height);
    image->setClut(kvImage::isIndexed(format) ? clut.get() : nullptr);
    return cleanup(true);
}

// External image entries.

void kvExternalImageEntry::userConstruct() {
    kvExternalDirEntry::userConstruct();
    setDirectoryName(kvResource::imageDirectoryName);
}

bool kvExternalImageEntry::loadWork(kvImage* image) {
    if (!image)
        return false;
    const char* entry = _entryName.get() ? _entryName.get() : "";
    if (image->load(entry))
        return true;
    const char* folder = _externalFilePath.get();
    if (!folder)
        return false;
    const std::string path = std::string(folder) + "/" + entry;
    return image->load(path.c_str());
}

bool kvExternalImageEntry::load(bool (*)(kvExternalDirEntry*)) {
    kvImage* image = kvImage::_instantiateFromPool(getMemoryPool());
    if (!image)
        return false;
    const bool loaded = loadWork(image);
    if (loaded)
        setRef(image);
    image->release();
    return loaded;
}

bool kvLoadImageFunction(kvExternalDirEntry* entry) {
    if (!entry || !entry->isOfType(kvExternalImageEntry::getClassMetaSafe()))
        return false;
    kvImage* image = kvImage::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolTemporary));
    if (!image)
        return false;
    const bool loaded = static_cast<kvExternalImageEntry*>(entry)->loadWork(image);
    if (loaded)
        entry->setRef(image);
    image->release();
    return loaded;
}

} // namespace Zuz::Gfx
