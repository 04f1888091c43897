#include "engine/gfx/kvClut.h"

#include <cstring>

#include "engine/core/io/kvFile.h"
#include "engine/core/io/kvResource.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"

namespace Zuz::Gfx {

using namespace Core;
using namespace Fields;

KV_IMPLEMENT_CLASS_EX(kvClut, kvObject, false, &kvClut::userRegister, nullptr)
KV_FIELDS(kvClut)
KV_GFX_LIBRARY_START;
enumOf(KV_FIELD(_fmt, kvEnumMetaField), &getKV_GFX_TEXTURE_FORMATMetaEnum, KV_GFX_TEXTURE_FORMAT_INVALID);
KV_FIELD(_numEntries, kvUnsignedIntMetaField);
KV_FIELD(_stride, kvIntMetaField)->setDefault(-1);
blockOf(KV_FIELD(_pData, kvMemoryRefMetaField), kvUnsignedCharMetaField::getMetaField());
KV_FIELD(_clutSize, kvIntMetaField)->setDefault(-1);
notSaved(KV_FIELD(_clutDirty, kvBoolMetaField))->setDefault(true);
notSaved(KV_FIELD(_isAlphaScaled, kvBoolMetaField));
KV_FIELDS_END

void kvClut::userRegister() {
    if (kvResource* resource = kvResource::getGlobalResource())
        resource->addAlignmentPair("ClutData", 4);
    if (k_pData)
        static_cast<kvMemoryRefMetaField*>(k_pData)->setAlignmentType("ClutData");
}

void kvClut::freeEntries() {
    kvCoreHeap::release(_pData);
    _pData = nullptr;
}

void kvClut::userDestruct() {
    freeEntries();
    kvObject::userDestruct();
}

void kvClut::estimateClutSizeAndStride(KV_GFX_TEXTURE_FORMAT format, unsigned int count, int& size,
                                       int& stride) {
    switch (format) {
    case KV_GFX_TEXTURE_FORMAT_L_8:
    case KV_GFX_TEXTURE_FORMAT_A_8:
    case KV_GFX_TEXTURE_FORMAT_LA_44_8:
    case KV_GFX_TEXTURE_FORMAT_RGB_332_8:
    case KV_GFX_TEXTURE_FORMAT_RGBA_2222_8:
    case KV_GFX_TEXTURE_FORMAT_X_8:
    case KV_GFX_TEXTURE_FORMAT_X_4:
        stride = 1;
        break;
    case KV_GFX_TEXTURE_FORMAT_LA_88_16:
    case KV_GFX_TEXTURE_FORMAT_RGBA_5551_16:
        stride = 2;
        break;
    case KV_GFX_TEXTURE_FORMAT_RGB_888_24:
        stride = 3;
        break;
    case KV_GFX_TEXTURE_FORMAT_RGBA_8888_32:
        stride = 4;
        break;
    default:
        stride = -2;
        size = -2;
        return;
    }
    size = int(count) * stride;
}

bool kvClut::loadBuffer(KV_GFX_TEXTURE_FORMAT format, unsigned int count, const void* data) {
    if (data && data == _pData && format == _fmt && _fmt != KV_GFX_TEXTURE_FORMAT_INVALID)
        return resize(count);
    int size = 0, stride = 0;
    estimateClutSizeAndStride(format, count, size, stride);
    if (stride < 0)
        return false;
    // The source may be this table's own block, which is replaced below.
    unsigned char* block =
        size > 0
            ? static_cast<unsigned char*>(kvCoreHeap::allocateAligned(getMemoryPool(), size_t(size), 128))
            : nullptr;
    if (size > 0 && !block)
        return false;
    if (block) {
        if (data)
            std::memcpy(block, data, size_t(size));
        else
            std::memset(block, 0, size_t(size));
    }
    freeEntries();
    _pData = block;
    _fmt = format;
    _numEntries = count;
    _stride = stride;
    _clutSize = size;
    return true;
}

bool kvClut::load(KV_GFX_TEXTURE_FORMAT format, unsigned int count, const void* data) {
    return loadBuffer(format, count, data);
}

bool kvClut::resize(unsigned int count) {
    if (count == _numEntries)
        return true;
    if (_stride <= 0)
        return false;
    const size_t bytes = size_t(count) * size_t(_stride);
    if (bytes == 0) {
        freeEntries();
    } else {
        void* block = kvCoreHeap::reallocateAligned(
            _pData ? kvCoreHeap::containingPool(_pData) : getMemoryPool(), _pData, bytes, 128);
        if (!block)
            return false;
        _pData = static_cast<unsigned char*>(block);
    }
    _numEntries = count;
    _clutSize = int(bytes);
    return true;
}

unsigned char* kvClut::getEntry(unsigned int index) const {
    if (index >= _numEntries || !_pData || _stride <= 0)
        return nullptr;
    return _pData + size_t(index) * size_t(_stride);
}

bool kvClut::copy(const kvClut* source, bool deep) {
    if (!source || source == this)
        return true;
    freeEntries();
    _fmt = source->_fmt;
    _numEntries = source->_numEntries;
    _stride = source->_stride;
    _isAlphaScaled = source->_isAlphaScaled;
    _clutSize = source->_clutSize;
    if (deep && source->_pData && _clutSize > 0) {
        _pData =
            static_cast<unsigned char*>(kvCoreHeap::allocateAligned(getMemoryPool(), size_t(_clutSize), 128));
        if (!_pData)
            return false;
        std::memcpy(_pData, source->_pData, size_t(_clutSize));
    }
    return true;
}

bool kvClut::scaleAlphaWork() {
    if (_fmt != KV_GFX_TEXTURE_FORMAT_RGBA_8888_32)
        return false;
    for (unsigned i = 0; _pData && i < _numEntries; ++i) {
        unsigned char& a = _pData[4 * i + 3];
        a = static_cast<unsigned char>(a / 2 + (a & 1));
    }
    return true;
}

bool kvClut::unScaleAlphaWork() {
    if (_fmt != KV_GFX_TEXTURE_FORMAT_RGBA_8888_32)
        return false;
    for (unsigned i = 0; _pData && i < _numEntries; ++i) {
        unsigned char& a = _pData[4 * i + 3];
        a = static_cast<unsigned char>(a < 128 ? 2 * a : 2 * (255 - a));
    }
    return true;
}

bool kvClut::scaleAlpha() {
    if (_isAlphaScaled)
        return true;
    const bool result = scaleAlphaWork();
    _isAlphaScaled = true;
    return result;
}

bool kvClut::unScaleAlpha() {
    if (!_isAlphaScaled)
        return true;
    _isAlphaScaled = false;
    return unScaleAlphaWork();
}

bool kvClut::hasAlpha() const {
    if (_fmt != KV_GFX_TEXTURE_FORMAT_RGBA_8888_32 || !_pData || _stride <= 0)
        return false;
    const unsigned limit = _isAlphaScaled ? 128u : 255u;
    for (unsigned i = 0; i < _numEntries; ++i)
        if (_pData[size_t(i) * size_t(_stride) + 3] < limit)
            return true;
    return false;
}

// Palette files.

bool kvClut::load(const char* fileName) {
    const char* dot = fileName ? std::strrchr(fileName, '.') : nullptr;
    if (!dot || (std::strcmp(dot, ".act") != 0 && std::strcmp(dot, ".ACT") != 0))
        return false;
    return loadAct(fileName);
}

bool kvClut::loadAct(const char* fileName) {
    kvSmartPointer<kvFile> file;
    file.adopt(kvFile::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolTemporary)));
    if (!file || !file->fopen(fileName, "rb"))
        return false;
    unsigned char rgb[768];
    const int read = file->fread(rgb, 1, 768);
    file->fclose();
    unsigned char* block =
        static_cast<unsigned char*>(kvCoreHeap::allocateAligned(getMemoryPool(), 1024, 128));
    if (!block)
        return false;
    // Entries the file lacks are black and opaque.
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c)
            block[4 * i + c] = 3 * i + c < read ? rgb[3 * i + c] : 0;
        block[4 * i + 3] = 255;
    }
    freeEntries();
    _pData = block;
    _clutSize = 1024;
    _stride = 4;
    _numEntries = 256;
    _fmt = KV_GFX_TEXTURE_FORMAT_RGBA_8888_32;
    return true;
}

bool kvClut::saveAsACT(const char* fileName) const {
    kvSmartPointer<kvFile> file;
    file.adopt(kvFile::_instantiateFromPool(kvGetMemoryPool(kKVMemoryPoolTemporary)));
    if (!file || !file->fopen(fileName, "wb"))
        return false;
    // Entries lie _stride bytes apart (4 in tables read from palette files);
    // a narrower entry is written with zeros after its bytes.
    unsigned written = 0;
    for (unsigned i = 0; _pData && _stride > 0 && i < _numEntries; ++i, ++written) {
        unsigned char rgb[3] = {0, 0, 0};
        std::memcpy(rgb, _pData + size_t(i) * size_t(_stride), size_t(_stride < 3 ? _stride : 3));
        file->fwrite(rgb, 1, 3);
    }
    static const unsigned char zeros[768] = {};
    if (written < 256)
        file->fwrite(zeros, 1, int(3 * (256 - written)));
    file->fclose();
    return true;
}

} // namespace Zuz::Gfx
