#pragma once

#include "engine/core/object/kvDataLists.h"
#include "engine/core/object/kvObjectList.h"

namespace Zuz::Core {

// A growable set of bits in 32-bit words; bit i is bit i mod 32 of word i / 32.
class kvBitMask : public kvUnsignedIntList {
    KV_DECLARE_CLASS(kvBitMask)

public:
    void setAll();
    void clearAll();
    void setBitCount(uint32_t n);
    uint32_t getBitCount() const { return _bitCount; }
    void addBit(bool value);
    void removeBit(uint32_t index);
    bool getBit(uint32_t index) const;
    void setBit(uint32_t index, bool value);

    uint32_t _bitCount = 0;
    KV_FIELD_HANDLES(_bitCount)
};

KV_OBJECT_LIST_CLASS(kvBitMaskList, kvBitMask)

} // namespace Zuz::Core
