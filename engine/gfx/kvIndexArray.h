#pragma once

// Index arrays (16- or 32-bit indices) and primitive-length arrays (32-bit
// strip and fan lengths). Creating an index array yields the back end's class;
// a primitive-length array comes back as kvPrimLengthArray1_1.

#include <cstdint>

#include "engine/core/object/kvObject.h"
#include "engine/gfx/kvGfxEnums.h"

namespace Zuz::Core {
class kvMemoryPool;
}

namespace Zuz::Gfx {

class kvVisualContext;

class kvIndexArray : public Core::kvObject {
    KV_DECLARE_CLASS(kvIndexArray)

public:
    virtual int configure(unsigned int count, unsigned int usage, KV_GFX_INDEX_DATA_SIZE size,
                          kvVisualContext* context);
    virtual int reconfigure(unsigned int count, unsigned int usage, KV_GFX_INDEX_DATA_SIZE size,
                            kvVisualContext* context);
    virtual uint16_t* getEditableIndices16(unsigned int, unsigned int first, unsigned int);
    virtual uint32_t* getEditableIndices32(unsigned int, unsigned int first, unsigned int);
    virtual void commitIndexEdits(uint16_t*, unsigned int, unsigned int, unsigned int) {}
    virtual void commitIndexEdits(uint32_t*, unsigned int, unsigned int, unsigned int) {}
    virtual void setIndex16(unsigned int i, uint16_t value);
    virtual void setIndex32(unsigned int i, uint32_t value);
    virtual void setIndex(unsigned int i, unsigned int value);
    virtual uint16_t getIndex16(unsigned int i);
    virtual uint32_t getIndex32(unsigned int i);
    virtual unsigned int getIndex(unsigned int i);
    virtual void reset() {}
    virtual void cache() {}

    unsigned int getIndexSize() const { return _dataSize == KV_GFX_INDEX_SIZE_32_BIT ? 4u : 2u; }

    static void userRegister();

    Core::kvMemoryPool* _memPool = nullptr;
    unsigned char* _indexData = nullptr;
    uint32_t _numIndices = 0;
    KV_GFX_INDEX_DATA_SIZE _dataSize = KV_GFX_INDEX_SIZE_16_BIT;
    uint32_t _usageFlags = 0;
    KV_FIELD_HANDLES(_memPool, _indexData, _numIndices, _dataSize, _usageFlags)
};

class kvPrimLengthArray : public Core::kvObject {
    KV_DECLARE_CLASS(kvPrimLengthArray)

public:
    virtual int configure(unsigned int count, int dataSize, kvVisualContext* context);
    virtual uint32_t* getEditablePrimLength(unsigned int, unsigned int first, unsigned int);
    virtual void commitPrimLengthEdits(uint32_t*, unsigned int, unsigned int, unsigned int) {}
    virtual void setPrimLength(unsigned int i, unsigned int length);
    virtual unsigned int getPrimLength(unsigned int i) const;

    static void userRegister();

    unsigned char* _lengthData = nullptr;
    uint32_t _numStrips = 0;
    uint32_t _dataSize = 32;
    KV_FIELD_HANDLES(_lengthData, _numStrips, _dataSize)
};

class kvPrimLengthArray1_1 : public kvPrimLengthArray {
    KV_DECLARE_CLASS(kvPrimLengthArray1_1)

public:
    void makeConcrete(Core::kvMetaObject*) override {}
};

} // namespace Zuz::Gfx
