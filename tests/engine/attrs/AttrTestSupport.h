#pragma once

// Shared helpers of the attribute tests.

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/attrs/kvAttrsLibrary.h"
#include "engine/attrs/kvDisplayListAttr.h"
#include "engine/core/object/kvCoreHeap.h"

// The compiled stream of a display list, byte by byte.
inline std::vector<uint8_t> streamOf(const Zuz::Attrs::kvDisplayListAttr* list) {
    if (!list->_attributeArray)
        return {};
    const size_t n = Zuz::Core::kvCoreHeap::sizeOf(list->_attributeArray);
    return std::vector<uint8_t>(list->_attributeArray, list->_attributeArray + n);
}

template <class T> void appendBytes(std::vector<uint8_t>& out, const T& value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}
