#pragma once

// Image files: the loaders behind kvImage::load (PNG through libpng, TGA of
// our own), the PNG image class and the external image entry of scene files.

#include <cstdint>

#include "engine/core/io/kvDirEntry.h"
#include "engine/gfx/kvImage.h"

namespace Zuz::Core {
class kvFile;
}

namespace Zuz::Gfx {

class kvClut;

class kvImageLoader : public Core::kvObject {
    KV_DECLARE_CLASS(kvImageLoader)

public:
    virtual bool load(const char*, kvImage*) { return false; }
};

class kvPngLoader : public kvImageLoader {
    KV_DECLARE_CLASS(kvPngLoader)

public:
    bool load(const char* fileName, kvImage* image) override;

    // The format of a decoded PNG and, in natural, the format its rows
    // arrive in; INVALID when the colour type is not read.
    static KV_GFX_TEXTURE_FORMAT computeFormatPng(int bitDepth, int colorType,
                                                  const uint8_t significantBits[5],
                                                  KV_GFX_TEXTURE_FORMAT& natural);
};

class kvTgaLoader : public kvImageLoader {
    KV_DECLARE_CLASS(kvTgaLoader)

public:
    void userDestruct() override;
    bool load(const char* fileName, kvImage* image) override;

    // The reading kind (1 to 12) of an image type and pixel size, with the
    // format, the bytes read per row, the order and whether it is run-length
    // coded; 0 for a combination that is not read.
    static int estimateImageFormat(int imageType, int pixelBytes, int width, KV_GFX_TEXTURE_FORMAT& format,
                                   int& readBytes, KV_GFX_IMAGE_ORDER& order, bool& runLength);
    bool fillBuffer();
    bool isBufEmpty() const { return _nextChar >= _limitChar; }
    int getNextChar();
    void cGetPixel(unsigned char* pixel);
    bool cleanup(bool result);

    Core::kvFile* _file = nullptr;
    unsigned char* _palette = nullptr;
    unsigned char* _tempMap = nullptr;
    unsigned char* _tempRow = nullptr;
    int32_t _bCount = 0;
    int32_t _bType = 0;
    int32_t _psize = 0;
    int32_t _nextChar = 0;
    int32_t _limitChar = 0;
    int32_t _sbpr = 0;
    KV_FIELD_HANDLES(_file, _palette, _tempMap, _tempRow, _bCount, _bType, _psize, _nextChar, _limitChar,
                     _sbpr)
};

class kvFileImagePng : public kvFileImage {
    KV_DECLARE_CLASS(kvFileImagePng)

public:
    using kvImage::load;
    bool load(const char*) override { return false; }
    bool save(const char*) { return false; }
    bool swapComponentOrderAux() override { return true; }

    Core::kvFile* _file = nullptr;
    KV_FIELD_HANDLES(_file)
};

// A directory entry of a scene file that names an image file.
class kvExternalImageEntry : public Core::kvExternalDirEntry {
    KV_DECLARE_CLASS(kvExternalImageEntry)

public:
    void userConstruct() override;
    bool load(bool (*callback)(Core::kvExternalDirEntry*));
    bool loadWork(kvImage* image);
};

// Loads the image of an external image entry; false for any other entry.
bool kvLoadImageFunction(Core::kvExternalDirEntry* entry);

// The loader and image the libpng allocation callbacks are working for.
extern kvPngLoader* _ThisPngLoader;
extern kvImage* _ThisImage;

} // namespace Zuz::Gfx
