#include "engine/gfx/kvIndexArray.h"

#include <cstring>

#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvMemoryPool.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvSmartPointer.h"
#include "engine/gfx/kvGfxFields.h"
#include "engine/gfx/kvGfxLibrary.h"
#include "engine/gfx/kvGfxPlatform.h"

namespace Zuz::Gfx {

using namespace Core;
using namespace Fields;

KV_IMPLEMENT_CLASS_EX(kvIndexArray, kvObject, true, &kvIndexArray::userRegister, nullptr)

KV_FIELDS(kvIndexArray)
KV_GFX_LIBRARY_START;
blockOf(KV_FIELD(_indexData, kvMemoryRefMetaField), kvUnsignedCharMetaField::getMetaField());
KV_FIELD(_numIndices, kvUnsignedIntMetaField);
enumOf(KV_FIELD(_dataSize, kvEnumMetaField), &getKV_GFX_INDEX_DATA_SIZEMetaEnum);
KV_FIELD(_usageFlags, kvUnsignedIntMetaField);
notSaved(KV_OBJECT_FIELD(_memPool, kvMemoryPool));
KV_FIELDS_END

void kvIndexArray::userRegister() {
    kvSetPlatformProxy(_Meta, &kvPlatformIndexArrayMeta);
}

int kvIndexArray::configure(unsigned int count, unsigned int usage, KV_GFX_INDEX_DATA_SIZE size,
                            kvVisualContext*) {
    if (_indexData)
        return 0;
    _numIndices = count;
    _dataSize = size;
    _usageFlags = usage;
    if (!_memPool)
        kvSmartPointerAssign(_memPool, getMemoryPool());
    const size_t bytes = size_t(count) * getIndexSize();
    _indexData = bytes ? static_cast<unsigned char*>(kvCoreHeap::allocate(_memPool, bytes)) : nullptr;
    if (bytes && !_indexData) {
        _numIndices = 0;
        return 0;
    }
    return int(bytes);
}

int kvIndexArray::reconfigure(unsigned int count, unsigned int usage, KV_GFX_INDEX_DATA_SIZE size,
                              kvVisualContext* context) {
    const unsigned keep = count < _numIndices ? count : _numIndices;
    unsigned char* old = _indexData;
    const KV_GFX_INDEX_DATA_SIZE oldSize = _dataSize;
    reset();
    _indexData = nullptr;
    _numIndices = 0;
    const int result = configure(count, usage, size, context);
    if (old && _indexData) {
        for (unsigned i = 0; i < keep; ++i) {
            const uint32_t value = oldSize == KV_GFX_INDEX_SIZE_32_BIT ? reinterpret_cast<uint32_t*>(old)[i]
                                                                       : reinterpret_cast<uint16_t*>(old)[i];
            if (_dataSize == KV_GFX_INDEX_SIZE_32_BIT)
                reinterpret_cast<uint32_t*>(_indexData)[i] = value;
            else
                reinterpret_cast<uint16_t*>(_indexData)[i] = uint16_t(value);
        }
    }
    kvCoreHeap::release(old);
    cache();
    return result;
}

uint16_t* kvIndexArray::getEditableIndices16(unsigned int, unsigned int first, unsigned int) {
    return _indexData ? reinterpret_cast<uint16_t*>(_indexData) + first : nullptr;
}

uint32_t* kvIndexArray::getEditableIndices32(unsigned int, unsigned int first, unsigned int) {
    return _indexData ? reinterpret_cast<uint32_t*>(_indexData) + first : nullptr;
}

void kvIndexArray::setIndex16(unsigned int i, uint16_t value) {
    reinterpret_cast<uint16_t*>(_indexData)[i] = value;
}
void kvIndexArray::setIndex32(unsigned int i, uint32_t value) {
    reinterpret_cast<uint32_t*>(_indexData)[i] = value;
}
uint16_t kvIndexArray::getIndex16(unsigned int i) {
    return reinterpret_cast<uint16_t*>(_indexData)[i];
}
uint32_t kvIndexArray::getIndex32(unsigned int i) {
    return reinterpret_cast<uint32_t*>(_indexData)[i];
}

void kvIndexArray::setIndex(unsigned int i, unsigned int value) {
    if (_dataSize == KV_GFX_INDEX_SIZE_16_BIT)
        setIndex16(i, uint16_t(value));
    else if (_dataSize == KV_GFX_INDEX_SIZE_32_BIT)
        setIndex32(i, value);
}

unsigned int kvIndexArray::getIndex(unsigned int i) {
    if (_dataSize == KV_GFX_INDEX_SIZE_16_BIT)
        return getIndex16(i);
    if (_dataSize == KV_GFX_INDEX_SIZE_32_BIT)
        return getIndex32(i);
    return 0;
}

// Primitive-length arrays.

KV_IMPLEMENT_CLASS_EX(kvPrimLengthArray, kvObject, true, &kvPrimLengthArray::userRegister, nullptr)

KV_FIELDS(kvPrimLengthArray)
KV_GFX_LIBRARY_START;
blockOf(KV_FIELD(_lengthData, kvMemoryRefMetaField), kvUnsignedCharMetaField::getMetaField());
KV_FIELD(_numStrips, kvUnsignedIntMetaField);
KV_FIELD(_dataSize, kvUnsignedIntMetaField)->setDefault(32);
KV_FIELDS_END

namespace {
kvMetaObject* primLength11Meta() {
    return kvPrimLengthArray1_1::getClassMetaSafe();
}
} // namespace

void kvPrimLengthArray::userRegister() {
    kvSetPlatformProxy(_Meta, &primLength11Meta);
}

KV_IMPLEMENT_CLASS(kvPrimLengthArray1_1, kvPrimLengthArray)
KV_FIELDS(kvPrimLengthArray1_1)
KV_GFX_LIBRARY_START;
blockOf(KV_REDECLARE_FIELD(_lengthData, kvMemoryRefMetaField), kvUnsignedIntMetaField::getMetaField());
KV_FIELDS_END

int kvPrimLengthArray::configure(unsigned int count, int dataSize, kvVisualContext*) {
    _dataSize = uint32_t(dataSize);
    _numStrips = count;
    if (count == 0) {
        kvCoreHeap::release(_lengthData);
        _lengthData = nullptr;
        return 0;
    }
    const size_t bytes = size_t(count) * 4;
    void* block = kvCoreHeap::reallocate(
        _lengthData ? kvCoreHeap::containingPool(_lengthData) : getMemoryPool(), _lengthData, bytes);
    if (!block) {
        _numStrips = 0;
        return 0;
    }
    _lengthData = static_cast<unsigned char*>(block);
    return int(bytes);
}

uint32_t* kvPrimLengthArray::getEditablePrimLength(unsigned int, unsigned int first, unsigned int) {
    return _lengthData ? reinterpret_cast<uint32_t*>(_lengthData) + first : nullptr;
}

void kvPrimLengthArray::setPrimLength(unsigned int i, unsigned int length) {
    reinterpret_cast<uint32_t*>(_lengthData)[i] = length;
}

unsigned int kvPrimLengthArray::getPrimLength(unsigned int i) const {
    return reinterpret_cast<const uint32_t*>(_lengthData)[i];
}

} // namespace Zuz::Gfx
