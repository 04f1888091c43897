#pragma once

// Image utilities and the pixel-format converter. The converter's row
// functions come from the back end's class, which every kvImageConvert is.

#include <cstdint>

#include "engine/core/object/kvObject.h"
#include "engine/gfx/kvGfxEnums.h"

namespace Zuz::Core {
class kvFile;
class kvStringObjList;
} // namespace Zuz::Core

namespace Zuz::Gfx {

// Converts count pixels of one row (or, for block formats, the whole picture
// with count = height << 16 | width); user is the source's colour table.
using kvImageRowFunction = void (*)(unsigned char* destination, const unsigned char* source, int count,
                                    void* user);

class kvImageUtils : public Core::kvObject {
    KV_DECLARE_CLASS(kvImageUtils)

public:
    // The last "." of the name, or null.
    static const char* getExt(const char* name);
    // The text after the last "/" or "\", or the whole name.
    static const char* getFileName(const char* name);
    // Reads a list file into list: trimmed lines, "#" comments and empty lines
    // skipped, "END" or "end" stops; answers the number of entries added.
    static int parseTextFile(Core::kvFile* file, Core::kvStringObjList* list);
    static void describe(Core::kvStringObjList*) {}
};

class kvImageConvert : public kvImageUtils {
    KV_DECLARE_CLASS(kvImageConvert)

public:
    virtual kvImageRowFunction getPackConversionFn(KV_GFX_IMAGE_ORDER order, KV_GFX_TEXTURE_FORMAT format,
                                                   bool unpack);
    virtual kvImageRowFunction getConversionFn(KV_GFX_IMAGE_ORDER order, KV_GFX_TEXTURE_FORMAT from,
                                               KV_GFX_TEXTURE_FORMAT to, int width, int height);
    virtual void swapComponentOrderForRGBA_32(unsigned char*, int, uint32_t&) {}
    virtual void swapComponentOrderForRGB_24(unsigned char*, int, uint32_t&) {}
    virtual void swapComponentOrderForRGB5A1_16(unsigned char*, int, uint32_t&) {}
    virtual void swapComponentOrderForRGBA4_16(unsigned char*, int, uint32_t&) {}
    virtual void swapComponentOrderForRG6B_16(unsigned char*, int, uint32_t&) {}
    virtual void swapComponentOrderForR3G3B2_8(unsigned char*, int, uint32_t&) {}
    virtual void swapComponentOrderForIA_16(unsigned char*, int, uint32_t&) {}
    virtual void swapComponentOrderForRGBA2_8(unsigned char*, int, uint32_t&) {}
    virtual void swapComponentOrderForIA_8(unsigned char*, int, uint32_t&) {}
    virtual void swapComponentOrderForR3G3B2A8_16(unsigned char*, int, uint32_t&) {}

    // The unpacked format of a packed one; INVALID for a packed format without
    // one; an unpacked format answers itself.
    static KV_GFX_TEXTURE_FORMAT estimateUnpackedFormat(KV_GFX_TEXTURE_FORMAT format);
    // 8-bit to 4-bit palette indices: two a byte, the even pixel in the low nibble.
    static void pal_8_To_pal_4(unsigned char* destination, const unsigned char* source, int count,
                               void* user);
    // The reverse; works from the end of the row, so one buffer may serve both.
    static void pal_4_To_pal_8(unsigned char* destination, const unsigned char* source, int count,
                               void* user);
    static void alpha_8_To_luminance_8(unsigned char* destination, const unsigned char* source, int count,
                                       void* user);
    static void luminance_8_To_alpha_8(unsigned char* destination, const unsigned char* source, int count,
                                       void* user);
    static void assertAndReturnOnUndef() {}

    static void userRegister();
};

// The difference of the first differing byte of two pixels of n bytes (1 to
// 4, any other n compares four), or 0.
int comparePixel(const unsigned char* a, const unsigned char* b, int n);

} // namespace Zuz::Gfx
