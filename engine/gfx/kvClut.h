#pragma once

// The colour table of an indexed image: an array of entries in one pixel
// format. Also reads and writes 256-colour ".act" palette files.

#include <cstdint>

#include "engine/core/object/kvObject.h"
#include "engine/gfx/kvGfxEnums.h"

namespace Zuz::Gfx {

class kvClut : public Core::kvObject {
    KV_DECLARE_CLASS(kvClut)

public:
    void userDestruct() override;

    virtual bool load(const char* fileName);
    virtual bool load(KV_GFX_TEXTURE_FORMAT format, unsigned int count, const void* data);
    virtual bool loadBuffer(KV_GFX_TEXTURE_FORMAT format, unsigned int count, const void* data);

    static void estimateClutSizeAndStride(KV_GFX_TEXTURE_FORMAT format, unsigned int count, int& size,
                                          int& stride);
    bool loadAct(const char* fileName);
    bool saveAsACT(const char* fileName) const;
    bool resize(unsigned int count);
    unsigned char* getEntry(unsigned int index) const;
    bool copy(const kvClut* source, bool deep);
    bool scaleAlpha();
    bool unScaleAlpha();
    bool scaleAlphaWork();
    bool unScaleAlphaWork();
    bool hasAlpha() const;
    void describe() const {}

    static void userRegister();

    int32_t _fmt = KV_GFX_TEXTURE_FORMAT_INVALID;
    uint32_t _numEntries = 0;
    int32_t _stride = -1;
    unsigned char* _pData = nullptr;
    int32_t _clutSize = -1;
    bool _clutDirty = true;
    bool _isAlphaScaled = false;
    KV_FIELD_HANDLES(_fmt, _numEntries, _stride, _pData, _clutSize, _clutDirty, _isAlphaScaled)

private:
    void freeEntries();
};

} // namespace Zuz::Gfx
