#pragma once

// The back end's images: DDS files with DXT compression (only the top level,
// flipped to rows bottom first), the bookkeeping between the OpenGL and
// DirectX component orders, and the pixel converter's tables.

#include <cstdint>

#include "engine/gfx/kvImage.h"
#include "engine/gfx/kvImageConvert.h"

namespace Zuz::Gfx {

// The DirectDraw Surface pixel format and header (the 124 bytes after the
// magic "DDS "), in the published field order.
struct DDS_PIXELFORMAT {
    uint32_t size;
    uint32_t flags;
    uint32_t fourCC;
    uint32_t rgbBitCount;
    uint32_t rBitMask;
    uint32_t gBitMask;
    uint32_t bBitMask;
    uint32_t aBitMask;
};

struct DDS_HEADER {
    uint32_t size;
    uint32_t flags;
    uint32_t height;
    uint32_t width;
    uint32_t pitchOrLinearSize;
    uint32_t depth;
    uint32_t mipMapCount;
    uint32_t reserved1[11];
    DDS_PIXELFORMAT ddspf;
    uint32_t caps;
    uint32_t caps2;
    uint32_t caps3;
    uint32_t caps4;
    uint32_t reserved2;
};
static_assert(sizeof(DDS_HEADER) == 124);

// The alpha half of a DXT3 or DXT5 block.
struct DXT3AlphaBlock {
    uint8_t bytes[8];
};

constexpr uint32_t kFourCC_DXT1 = 0x31545844; // "DXT1"
constexpr uint32_t kFourCC_DXT3 = 0x33545844; // "DXT3"
constexpr uint32_t kFourCC_DXT5 = 0x35545844; // "DXT5"

// The header's FourCC when it is DXT1, DXT3 or DXT5, else 0.
unsigned long long decodePixelFormat(const DDS_HEADER& header);
bool isDxtFormat(unsigned long long fourCC);
// Bytes of one row of 4x4 blocks.
unsigned long computeBytesPerRowForDxt(unsigned long long fourCC, unsigned long width, unsigned long height);
// Keeps the two alpha bytes and reverses the order of the four 12-bit rows.
void flipDxt5AlphaBlock(DXT3AlphaBlock* block);
// Reads the header from its 124 little-endian bytes.
void decodeDdsHeader(const unsigned char* bytes, DDS_HEADER& header);

class kvAGLEImage : public kvMemoryImage {
    KV_DECLARE_CLASS(kvAGLEImage)

public:
    void postRead() override;
    void makeAbstract(Core::kvMetaObject* meta) override;
    void makeConcrete(Core::kvMetaObject* meta) override;
    bool copy(const kvImage* source, bool deep) override { return kvImage::copy(source, deep); }
    bool platformLoad(const char* fileName) override;
    bool platformConvert(KV_GFX_TEXTURE_FORMAT format, const kvImage* source) override;
    bool swapComponentOrderAux() override;

    bool platformLoadDds(const char* fileName);
    void flipDdsImage(unsigned long long fourCC);
    static KV_GFX_TEXTURE_FORMAT computeKvTextureFormat(unsigned long long fourCC);
    // The header of a DXT image of the given format and size.
    static void makeDxtHeader(DDS_HEADER& header, KV_GFX_TEXTURE_FORMAT format, uint32_t width,
                              uint32_t height);

    static void userRegister();

    DDS_HEADER _ddsHeader{};
    KV_FIELD_HANDLES(_ddsHeader)
};

// PNG files go through the engine's loader unless this is set (nothing sets it).
extern bool gEnableAlternatePNGLoad;
// TGA files are left to the registered file types while this is set (it stays set).
extern bool gEnableAlternateTGALoad;

class kvAGLEImageConvert : public kvImageConvert {
    KV_DECLARE_CLASS(kvAGLEImageConvert)

public:
    kvImageRowFunction getPackConversionFn(KV_GFX_IMAGE_ORDER order, KV_GFX_TEXTURE_FORMAT format,
                                           bool unpack) override;
    kvImageRowFunction getConversionFn(KV_GFX_IMAGE_ORDER order, KV_GFX_TEXTURE_FORMAT from,
                                       KV_GFX_TEXTURE_FORMAT to, int width, int height) override;
    void swapComponentOrderForRGBA_32(unsigned char* pixels, int count, uint32_t& order) override;
    void swapComponentOrderForRGB_24(unsigned char* pixels, int count, uint32_t& order) override;
    void swapComponentOrderForRGB5A1_16(unsigned char* pixels, int count, uint32_t& order) override;
    void swapComponentOrderForRGBA4_16(unsigned char* pixels, int count, uint32_t& order) override;
    void swapComponentOrderForIA_8(unsigned char* pixels, int count, uint32_t& order) override;

    static void pal_8_To_rgba_32_AGLE(unsigned char* dst, const unsigned char* src, int count, void* extra);
    static void rgb5a1_16_To_rgba_32_AGLE(unsigned char* dst, const unsigned char* src, int count,
                                          void* extra);
    static void rgba_32_To_rgb5a1_16_AGLE(unsigned char* dst, const unsigned char* src, int count,
                                          void* extra);
    static void rg6b_16_To_rgb_24_AGLE(unsigned char* dst, const unsigned char* src, int count, void* extra);
    static void rgba4_16_To_rgba_32_AGLE(unsigned char* dst, const unsigned char* src, int count,
                                         void* extra);
    static void rgb_24_To_rgba_32_AGLE(unsigned char* dst, const unsigned char* src, int count, void* extra);
    static void rgb_24_To_rgb5a1_16_AGLE(unsigned char* dst, const unsigned char* src, int count,
                                         void* extra);
    static void rgb_24_To_rg6b_16_AGLE(unsigned char* dst, const unsigned char* src, int count, void* extra);
    static void rgba_32_To_rgb_24_AGLE(unsigned char* dst, const unsigned char* src, int count, void* extra);
    static void rgba_32_To_rgba4_16_AGLE(unsigned char* dst, const unsigned char* src, int count,
                                         void* extra);
    static void luminanceAlpha_8_To_luminanceAlpha_16_AGLE(unsigned char* dst, const unsigned char* src,
                                                           int count, void* extra);
    static void luminanceAlpha_16_To_luminanceAlpha_8_AGLE(unsigned char* dst, const unsigned char* src,
                                                           int count, void* extra);
    static void luminanceAlpha_16_To_rgba_32_AGLE(unsigned char* dst, const unsigned char* src, int count,
                                                  void* extra);

    static void userRegister();
};

class kvAGLEImageUtils : public Core::kvObject {
    KV_DECLARE_CLASS(kvAGLEImageUtils)
};

} // namespace Zuz::Gfx
