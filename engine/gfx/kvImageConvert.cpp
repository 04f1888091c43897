#include "engine/gfx/kvImageConvert.h"

#include <cctype>
#include <cstring>

#include "engine/core/io/kvFile.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/core/object/kvStringObj.h"
#include "engine/gfx/kvClut.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvGfxPlatform.h"
#include "engine/gfx/kvImage.h"

namespace Zuz::Gfx {

using namespace Core;

KV_IMPLEMENT_ABSTRACT_CLASS(kvImageUtils, kvObject)
KV_FIELDS(kvImageUtils)
KV_GFX_LIBRARY_START;
KV_FIELDS_END

KV_IMPLEMENT_CLASS_EX(kvImageConvert, kvImageUtils, true, &kvImageConvert::userRegister, nullptr)
KV_FIELDS(kvImageConvert)
KV_GFX_LIBRARY_START;
KV_FIELDS_END

void kvImageConvert::userRegister() {
    kvSetPlatformProxy(_Meta, &kvPlatformImageConvertMeta);
}

// Names and list files.

const char* kvImageUtils::getExt(const char* name) {
    return name ? std::strrchr(name, '.') : nullptr;
}

const char* kvImageUtils::getFileName(const char* name) {
    if (!name)
        return nullptr;
    const char* slash = std::strrchr(name, '/');
    const char* backslash = std::strrchr(name, '\\');
    const char* last = slash > backslash ? slash : backslash;
    return last ? last + 1 : name;
}

int kvImageUtils::parseTextFile(kvFile* file, kvStringObjList* list) {
    if (!file || !list)
        return 0;
    int added = 0;
    char line[256];
    while (file->fgets(line, 255)) {
        char* begin = line;
        while (*begin && std::isspace(static_cast<unsigned char>(*begin)))
            ++begin;
        char* end = begin + std::strlen(begin);
        while (end > begin && std::isspace(static_cast<unsigned char>(end[-1])))
            --end;
        *end = '\0';
        if (*begin == '\0' || *begin == '#')
            continue;
        if (std::strcmp(begin, "END") == 0 || std::strcmp(begin, "end") == 0)
            break;
        kvStringObj* text = kvStringObj::_instantiate(list->getMemoryPool());
        if (!text)
            break;
        text->set(begin);
        list->append(text);
        text->release();
        ++added;
    }
    return added;
}

// The converter's own row functions.

kvImageRowFunction kvImageConvert::getPackConversionFn(KV_GFX_IMAGE_ORDER, KV_GFX_TEXTURE_FORMAT, bool) {
    return nullptr;
}

kvImageRowFunction kvImageConvert::getConversionFn(KV_GFX_IMAGE_ORDER, KV_GFX_TEXTURE_FORMAT,
                                                   KV_GFX_TEXTURE_FORMAT, int, int) {
    return nullptr;
}

KV_GFX_TEXTURE_FORMAT kvImageConvert::estimateUnpackedFormat(KV_GFX_TEXTURE_FORMAT format) {
    switch (format) {
    case KV_GFX_TEXTURE_FORMAT_LA_44_8:
        return KV_GFX_TEXTURE_FORMAT_LA_88_16;
    case KV_GFX_TEXTURE_FORMAT_RGB_332_8:
    case KV_GFX_TEXTURE_FORMAT_RGB_565_16:
        return KV_GFX_TEXTURE_FORMAT_RGB_888_24;
    case KV_GFX_TEXTURE_FORMAT_RGBA_2222_8:
    case KV_GFX_TEXTURE_FORMAT_RGBA_5551_16:
    case KV_GFX_TEXTURE_FORMAT_RGBA_4444_16:
    case KV_GFX_TEXTURE_FORMAT_RGBA_3328_16:
    case KV_GFX_TEXTURE_FORMAT_RGBA_5553_16:
        return KV_GFX_TEXTURE_FORMAT_RGBA_8888_32;
    case KV_GFX_TEXTURE_FORMAT_X_4:
        return KV_GFX_TEXTURE_FORMAT_X_8;
    default:
        return kvImage::isPacked(format) ? KV_GFX_TEXTURE_FORMAT_INVALID : format;
    }
}

void kvImageConvert::pal_8_To_pal_4(unsigned char* destination, const unsigned char* source, int count,
                                    void*) {
    int i = 0;
    for (; i + 1 < count; i += 2)
        destination[i / 2] = static_cast<unsigned char>((source[i] & 15) | (source[i + 1] << 4));
    if (i < count)
        destination[i / 2] = static_cast<unsigned char>(source[i] * 16);
}

void kvImageConvert::pal_4_To_pal_8(unsigned char* destination, const unsigned char* source, int count,
                                    void*) {
    for (int i = count - 1; i >= 0; --i) {
        const unsigned char byte = source[i / 2];
        const bool high = (i & 1) || ((count & 1) && i == count - 1);
        destination[i] = static_cast<unsigned char>(high ? byte >> 4 : byte & 15);
    }
}

void kvImageConvert::alpha_8_To_luminance_8(unsigned char* destination, const unsigned char* source,
                                            int count, void*) {
    if (destination != source && count > 0)
        std::memmove(destination, source, size_t(count));
}

void kvImageConvert::luminance_8_To_alpha_8(unsigned char* destination, const unsigned char* source,
                                            int count, void*) {
    if (destination != source && count > 0)
        std::memmove(destination, source, size_t(count));
}

int comparePixel(const unsigned char* a, const unsigned char* b, int n) {
    if (n < 1 || n > 4)
        n = 4;
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return int(a[i]) - int(b[i]);
    return 0;
}

// Conversion of images.

kvImageConvert* kvImage::makeConverter() const {
    return kvImageConvert::_instantiateFromPool(getMemoryPool());
}

bool kvImage::canConvert(KV_GFX_TEXTURE_FORMAT format, kvImageConvert* converter) const {
    if (format == _pfmt)
        return true;
    if (!converter ||
        !converter->getConversionFn(KV_GFX_IMAGE_ORDER(_order), getPixelFormat(), format, int(_px), int(_py)))
        return false;
    if (_pfmt == KV_GFX_TEXTURE_FORMAT_X_8 && format == KV_GFX_TEXTURE_FORMAT_X_4 &&
        (!_pClut || _pClut->_numEntries > 16))
        return false;
    return true;
}

bool kvImage::canConvert(KV_GFX_TEXTURE_FORMAT format) const {
    kvSmartPointer<kvImageConvert> converter;
    converter.adopt(makeConverter());
    return canConvert(format, converter.get());
}

bool kvImage::convert(KV_GFX_TEXTURE_FORMAT format, const kvImage* source) {
    kvSmartPointer<kvImageConvert> converter;
    converter.adopt(makeConverter());
    if (!source)
        source = this;
    if (format == source->_pfmt)
        return copy(source, true);
    if (!source->canConvert(format, converter.get()))
        return false;
    if (platformConvert(format, source))
        return true;
    kvImageRowFunction row =
        converter->getConversionFn(KV_GFX_IMAGE_ORDER(source->_order), source->getPixelFormat(), format,
                                   int(source->_px), int(source->_py));
    if (!row || !source->_pImage)
        return false;

    // The source's pixels and table stay alive until the new block is made.
    kvSmartPointer<kvClut> sourceClut = source->_pClut;
    const KV_GFX_TEXTURE_FORMAT sourceFormat = source->getPixelFormat();
    const bool sourceIsOther = source != this;
    unsigned char* sourcePixels = source->_pImage;
    const int sourceRow = source->_bytesPerRow;
    const bool sourceOwned = source->_localImage;
    const uint32_t width = source->_px, height = source->_py;
    if (sourceIsOther) {
        releaseOwnedPixels();
        setClut(nullptr);
    }
    _order = source->_order;
    setWidth(int(width));
    setHeight(int(height));
    setPixelFormat(format);
    unsigned int components = _pz;
    int size = -1, bytesPerRow = -1;
    estimateImageSize(format, int(width), int(height), size, components, bytesPerRow);
    if (size <= 0)
        return false;
    unsigned char* block = allocatePixels(size_t(size));
    if (!block)
        return false;
    std::memset(block, 0, size_t(size));

    kvClut* keptClut = nullptr;
    if (isIndexed(sourceFormat) && isIndexed(format) && sourceClut) {
        if (sourceIsOther) {
            keptClut = kvClut::_instantiate(kvGetMemoryPool(kKVMemoryPoolClut));
            if (keptClut)
                keptClut->copy(sourceClut.get(), true);
        } else {
            keptClut = sourceClut.get();
            keptClut->incrementRefCount();
        }
    }

    void* user = sourceClut.get();
    if (isBlockCompressed(sourceFormat) || isBlockCompressed(format)) {
        row(block, sourcePixels, int((height << 16) | (width & 0xFFFFu)), user);
        _compressed = true;
    } else {
        for (uint32_t y = 0; y < height; ++y)
            row(block + size_t(y) * size_t(bytesPerRow), sourcePixels + size_t(y) * size_t(sourceRow),
                int(width), user);
    }
    if (!sourceIsOther && sourceOwned)
        freePixels(sourcePixels);
    _pImage = block;
    _localImage = true;
    _imageSize = size;
    _bytesPerRow = bytesPerRow;
    _pz = components;

    if (format == KV_GFX_TEXTURE_FORMAT_TILED_RGBA_5553_16_GAMECUBE ||
        (format >= KV_GFX_TEXTURE_FORMAT_TILED_RGB_565_16_GAMECUBE &&
         format <= KV_GFX_TEXTURE_FORMAT_TILED_LA_44_8_GAMECUBE) ||
        format == KV_GFX_TEXTURE_FORMAT_TILED_DXT1_GAMECUBE ||
        format == KV_GFX_TEXTURE_FORMAT_TILED_RGBA_8888_32_GAMECUBE) {
        if (unsigned char* tiled = allocatePixels(size_t(_imageSize))) {
            std::memset(tiled, 0, size_t(_imageSize));
            makeTiled_Gamecube(this, tiled);
            freePixels(_pImage);
            _pImage = tiled;
        }
    }
    kvSmartPointerAssignNoRef(_pClut, keptClut);
    autoSetUnfilledParameters();
    return true;
}

bool kvImage::unpack(const kvImage* source) {
    const kvImage* from = source ? source : this;
    const KV_GFX_TEXTURE_FORMAT format = from->getPixelFormat();
    if (!isPacked(format))
        return false;
    return convert(kvImageConvert::estimateUnpackedFormat(format), source);
}

bool kvImage::swapComponentOrder() {
    const KV_GFX_TEXTURE_FORMAT format = getPixelFormat();
    kvSmartPointer<kvImageConvert> converter;
    converter.adopt(makeConverter());
    if (!converter)
        return false;
    const int area = int(_px * _py);
    const int words = _bytesPerRow / 2 * int(_py);
    switch (format) {
    case KV_GFX_TEXTURE_FORMAT_RGBA_8888_32:
        if (_pImage)
            converter->swapComponentOrderForRGBA_32(_pImage, area, _order);
        break;
    case KV_GFX_TEXTURE_FORMAT_RGB_888_24:
        for (uint32_t y = 0; _pImage && y < _py; ++y)
            converter->swapComponentOrderForRGB_24(_pImage + size_t(y) * size_t(_bytesPerRow), int(_px),
                                                   _order);
        break;
    case KV_GFX_TEXTURE_FORMAT_RGBA_5551_16:
        if (_pImage)
            converter->swapComponentOrderForRGB5A1_16(_pImage, words, _order);
        break;
    case KV_GFX_TEXTURE_FORMAT_RGBA_4444_16:
        if (_pImage)
            converter->swapComponentOrderForRGBA4_16(_pImage, words, _order);
        break;
    case KV_GFX_TEXTURE_FORMAT_RGB_565_16:
        if (_pImage)
            converter->swapComponentOrderForRG6B_16(_pImage, words, _order);
        break;
    case KV_GFX_TEXTURE_FORMAT_RGBA_3328_16:
        if (_pImage)
            converter->swapComponentOrderForR3G3B2A8_16(_pImage, words, _order);
        break;
    case KV_GFX_TEXTURE_FORMAT_LA_88_16:
        if (_pImage)
            converter->swapComponentOrderForIA_16(_pImage, words, _order);
        break;
    case KV_GFX_TEXTURE_FORMAT_RGB_332_8:
        if (_pImage)
            converter->swapComponentOrderForR3G3B2_8(_pImage, _imageSize, _order);
        break;
    case KV_GFX_TEXTURE_FORMAT_RGBA_2222_8:
        if (_pImage)
            converter->swapComponentOrderForRGBA2_8(_pImage, _imageSize, _order);
        break;
    case KV_GFX_TEXTURE_FORMAT_LA_44_8:
        if (_pImage)
            converter->swapComponentOrderForIA_8(_pImage, _imageSize, _order);
        break;
    case KV_GFX_TEXTURE_FORMAT_L_8:
    case KV_GFX_TEXTURE_FORMAT_A_8:
    case KV_GFX_TEXTURE_FORMAT_RGB_DXT1:
    case KV_GFX_TEXTURE_FORMAT_RGBA_DXT1:
    case KV_GFX_TEXTURE_FORMAT_RGBA_DXT3:
    case KV_GFX_TEXTURE_FORMAT_RGBA_DXT5:
    case KV_GFX_TEXTURE_FORMAT_DDS:
    case KV_GFX_TEXTURE_FORMAT_X_8:
    case KV_GFX_TEXTURE_FORMAT_X_4:
        break;
    case KV_GFX_TEXTURE_FORMAT_RGBA_5553_16:
    case KV_GFX_TEXTURE_FORMAT_TILED_RGBA_5553_16_GAMECUBE:
    case KV_GFX_TEXTURE_FORMAT_TILED_RGB_565_16_GAMECUBE:
    case KV_GFX_TEXTURE_FORMAT_TILED_L_8_GAMECUBE:
    case KV_GFX_TEXTURE_FORMAT_TILED_LA_88_16_GAMECUBE:
    case KV_GFX_TEXTURE_FORMAT_TILED_LA_44_8_GAMECUBE:
    case KV_GFX_TEXTURE_FORMAT_TILED_DXT1_GAMECUBE:
    case KV_GFX_TEXTURE_FORMAT_TILED_RGBA_8888_32_GAMECUBE:
        _order = KV_GFX_IMAGE_ORDER_OGL;
        return true;
    default:
        return false;
    }
    return swapComponentOrderAux();
}

} // namespace Zuz::Gfx
