#pragma once

// The engine's picture: width, height, pixel format, component order, a block
// of pixel bytes (rows bottom first) and, for indexed formats, a colour table.
// Creating a kvImage from a pool yields the back end's image class.

#include <cstdint>

#include "engine/core/io/kvDirectory.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/object/kvStringRef.h"
#include "engine/gfx/kvGfxEnums.h"
#include "engine/utils/kvObjectRegistryMap.h"

namespace Zuz::Core {
class kvMemoryPool;
class kvObjectStringMap;
} // namespace Zuz::Core

namespace Zuz::Utils {
class kvIntHistogram;
}

namespace Zuz::Gfx {

class kvClut;
class kvImageConvert;

class kvImage : public Core::kvObject {
    KV_DECLARE_CLASS(kvImage)

public:
    // Pixel blocks start on this boundary.
    static constexpr unsigned kPixelAlignment = 128;
    // The largest width or height an image may have.
    static constexpr int kMaxDimension = 16384;

    void userDestruct() override;
    void postRead() override {}
    void postFileRead() override;

    virtual bool copy(const kvImage* source, bool deep);
    virtual bool copySubImage(const kvImage* source, int x, int y, int width, int height);
    virtual bool scale(int width, int height, kvImage* source);
    virtual bool reduce(kvImage* source);
    virtual bool setData(void* pixels, int size);
    virtual void setWidth(int width) { _px = uint32_t(width) & 0xFFFFu; }
    virtual void setHeight(int height) { _py = uint32_t(height) & 0xFFFFu; }
    virtual void setPixelFormat(KV_GFX_TEXTURE_FORMAT format);
    virtual bool allocateImageMemory();
    virtual void setComponentOrder(KV_GFX_IMAGE_ORDER order) { _order = uint32_t(order); }
    virtual bool load(const char* fileName);
    virtual bool swapComponentOrder();
    virtual void setNumComponents(int count) { _pz = uint32_t(count) & 0xFFFFu; }
    virtual void setPixel(int x, int y, const unsigned char* bytes);
    virtual bool load(const void* buffer, KV_GFX_TEXTURE_FORMAT format, KV_GFX_IMAGE_ORDER order, int width,
                      int height);
    virtual bool reduceAux(kvImage* source, bool pick);
    virtual bool platformLoad(const char*) { return false; }
    virtual bool platformConvert(KV_GFX_TEXTURE_FORMAT, const kvImage*) { return false; }
    virtual void correctBytesPerRow(int&) {}
    virtual bool swapComponentOrderAux() = 0;

    // Buffer loads: order 100, then the platform's own form of the pixels.
    bool load(const void* buffer, KV_GFX_TEXTURE_FORMAT format, int width, int height);
    bool loadBuffer(const void* buffer, KV_GFX_TEXTURE_FORMAT format, int width, int height);

    // Format rules.
    int estimateImageSize(KV_GFX_TEXTURE_FORMAT format, int width, int height, int& size,
                          unsigned int& components, int& bytesPerRow);
    static void estimateBitDepths(KV_GFX_TEXTURE_FORMAT format, unsigned int& intensity, unsigned int& index,
                                  unsigned int& red, unsigned int& green, unsigned int& blue,
                                  unsigned int& alpha, unsigned int& depth);
    static void estimateBitDepths(KV_GFX_TEXTURE_FORMAT format, unsigned int& intensity, unsigned int& index,
                                  unsigned int& red, unsigned int& green, unsigned int& blue,
                                  unsigned int& alpha);
    static KV_GFX_TEXTURE_FORMAT guessPixelFormatFromNumComponents(int count);
    static bool isIndexed(KV_GFX_TEXTURE_FORMAT format);
    static bool isPacked(KV_GFX_TEXTURE_FORMAT format);
    static bool isPackedSubByte(KV_GFX_TEXTURE_FORMAT format);
    static bool hasAlpha(KV_GFX_TEXTURE_FORMAT format);
    static bool hasRGB(KV_GFX_TEXTURE_FORMAT format);
    static bool hasGray(KV_GFX_TEXTURE_FORMAT format);
    static bool isUninterpreted(KV_GFX_TEXTURE_FORMAT format) {
        return format == KV_GFX_TEXTURE_FORMAT_UNINTERPRETED;
    }
    static bool isBlockCompressed(KV_GFX_TEXTURE_FORMAT format);
    static KV_GFX_TEXTURE_FORMAT estimateUnpackedFmt2(KV_GFX_TEXTURE_FORMAT) {
        return KV_GFX_TEXTURE_FORMAT_INVALID;
    }
    bool hasComponent(KV_GFX_IMAGE_CMPNT component) const;
    int getOffsetOfComponent(KV_GFX_IMAGE_CMPNT component) const;
    bool getComponentSize(unsigned int& bits, unsigned int& alphaBits, bool& indexed) const;
    static void getIndexFromComponentOrder(KV_GFX_IMAGE_ORDER order, int& red, int& green, int& blue,
                                           int& alpha);
    static KV_GFX_IMAGE_ORDER getPlatformSpecificOrder() { return KV_GFX_IMAGE_ORDER_OGL; }
    void setPlatformSpecificOrder() { _order = KV_GFX_IMAGE_ORDER_OGL; }
    // Sum of the seven bit counts.
    unsigned int getPixelBits() const;

    void autoSetUnfilledParameters();
    void fixBytesPerRowAndReallocate();

    unsigned char* getPixel(int x, int y) const;
    void setName(const char* name) { _pNameString.set(name); }
    void setName(const Core::kvStringRef& name) { _pNameString = name; }
    const char* getName() const { return _pNameString.get(); }
    void setClut(kvClut* clut);
    KV_GFX_TEXTURE_FORMAT getPixelFormat() const { return KV_GFX_TEXTURE_FORMAT(_pfmt); }

    // Alpha held in the range 0 to 128 and back.
    bool scaleAlpha();
    bool unScaleAlpha();
    static void scaleAlpha(unsigned char* pixels, int count);
    static void unScaleAlpha(unsigned char* pixels, int count);
    bool validateIndicesForClut() const;
    int diff(const kvImage* other, int threshold);
    void describeMiddleRow() const {}

    // Conversion.
    bool convert(KV_GFX_TEXTURE_FORMAT format, const kvImage* source);
    bool canConvert(KV_GFX_TEXTURE_FORMAT format, kvImageConvert* converter) const;
    bool canConvert(KV_GFX_TEXTURE_FORMAT format) const;
    bool unpack(const kvImage* source);

    // Pixel editing.
    bool flipV(kvImage* source);
    bool flipH(kvImage* source);
    bool rotate(kvImage* source, float degrees);
    bool setSubRegion(const kvImage* subImage, int x, int y);
    bool extractComponent(const kvImage* source, KV_GFX_IMAGE_CMPNT component);
    bool setComponent(const kvImage* source, KV_GFX_IMAGE_CMPNT component);
    bool computeHistogram(KV_GFX_IMAGE_CMPNT component, Utils::kvIntHistogram* histogram) const;

    // Files.
    static void addFileType(const char* name, Core::kvMetaObject* loaderMeta);
    static void useDefaultFileTypes();
    bool loadUsingFileTypeMap(const char* fileName);
    bool saveAsPNG(const char* fileName);
    static void computeBitDepthAndColorTypePng(KV_GFX_TEXTURE_FORMAT format, int& bitDepth, int& colorType);
    static Core::kvObjectStringMap* _gFileTypeMap;

    static void userRegister();
    static void userUnregister();

    // Pixel memory from the image pool, 128-byte aligned.
    static unsigned char* allocatePixels(size_t bytes);
    static void freePixels(void* pixels);
    void releaseOwnedPixels();

    uint32_t _px = 0;
    uint32_t _py = 0;
    uint32_t _pz = 0;
    uint32_t _ps = 1;
    uint32_t _order = KV_GFX_IMAGE_ORDER_DEFAULT;
    uint32_t _bitsRed = 0;
    uint32_t _bitsGrn = 0;
    uint32_t _bitsBlu = 0;
    uint32_t _bitsAlpha = 0;
    int32_t _pfmt = KV_GFX_TEXTURE_FORMAT_RGBA_8888_32;
    int32_t _imageSize = -2;
    unsigned char* _pImage = nullptr;
    char* _pName = nullptr;
    bool _localImage = true;
    uint32_t _bitsInt = 0;
    kvClut* _pClut = nullptr;
    uint32_t _bitsIdx = 0;
    int32_t _bytesPerRow = -1;
    bool _compressed = false;
    uint32_t _bitsDepth = 0;
    Core::kvStringRef _pNameString;
    KV_FIELD_HANDLES(_px, _py, _pz, _ps, _order, _bitsRed, _bitsGrn, _bitsBlu, _bitsAlpha, _pfmt, _imageSize,
                     _pImage, _pName, _localImage, _bitsInt, _pClut, _bitsIdx, _bytesPerRow, _compressed,
                     _bitsDepth, _pNameString)

protected:
    // Takes over the parameters of another image (copy of the header only).
    void takeHeader(const kvImage* source);
    kvImageConvert* makeConverter() const;
};

class kvFileImage : public kvImage {
    KV_DECLARE_CLASS(kvFileImage)
};

class kvMemoryImage : public kvImage {
    KV_DECLARE_CLASS(kvMemoryImage)
};

KV_OBJECT_LIST_CLASS(kvImageList, kvImage)

// Writes the image's pixels in the tile order of the Gamecube formats.
void makeTiled_Gamecube(const kvImage* image, unsigned char* destination);
void makeCompressedTiled_Gamecube(const kvImage* image, unsigned char* destination);

// The cache of images that scene files name by file instead of storing.
class kvImageInfo : public Core::kvInfo {
    KV_DECLARE_CLASS(kvImageInfo)

public:
    static constexpr const char* KEY = "__IMAGE_";

    bool attemptResolve(Core::kvDirectory* directory, void* object) override;
    void* resolve(const char* key, Core::kvDirectory* directory) override;
    void releaseCachedResources() override;
    // "__IMAGE_" and the image's file name, from pool; the caller frees it.
    static char* generateKey(const kvImage* image, Core::kvMemoryPool* pool);

    kvImageList* _imageList = nullptr;
    KV_FIELD_HANDLES(_imageList)
};

class kvImageRefResolver : public Utils::kvObjectRefResolver {
    KV_DECLARE_CLASS(kvImageRefResolver)

public:
    bool resolveObject(Core::kvObject* object, Core::kvMetaField* field) override;

    Core::kvStringRef _filename;
    KV_FIELD_HANDLES(_filename)
};

} // namespace Zuz::Gfx
