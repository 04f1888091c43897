#pragma once

#include <cstdint>

#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvObject.h"

namespace Zuz::Core {

class kvInternalStringPool;

// An engine object that owns a private string pool.
class kvStringPool : public kvObject {
    KV_DECLARE_CLASS(kvStringPool)

public:
    void userDestruct() override;

    void setStringPoolParameters(uint32_t containerSize, uint32_t initialCapacity) {
        _containerSize = containerSize;
        _initialCapacity = initialCapacity;
    }
    void activate();

    kvInternalStringPool* _pool = nullptr;
    uint32_t _containerSize = 16384;
    uint32_t _initialCapacity = 1024;
    KV_FIELD_HANDLES(_pool, _containerSize, _initialCapacity)
};

} // namespace Zuz::Core
