#include "engine/math/kvConvertStringToArray.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int selector = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    static const int sizes[] = {1, 2, 4, 8};
    alignas(8) unsigned char out[16 * 8];
    const int count = 1 + (selector & 15);
    const bool isFloat = selector & 16;
    const int elementSize = isFloat ? ((selector & 32) ? 8 : 4) : sizes[(selector >> 5) & 3];
    const int consumed = Zuz::Math::kvConvertStringToArray(text.c_str(), out, count, elementSize, isFloat);
    if (consumed < 0 || static_cast<size_t>(consumed) > text.size())
        __builtin_trap();
    return 0;
}
