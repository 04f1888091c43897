#pragma once

#include "engine/core/object/kvClassMacros.h"
#include "engine/math/kvMathLists.h"
#include "engine/math/kvVec3f.h"
#include "engine/math/kvVec4f.h"

#include <cstddef>

namespace Zuz::Utils {

// 16-bit quantisation of float vectors between one minimum and one range shared by every component.
namespace Compression {
// Minimum and range of count floats; count must be at least 1 (an empty input gives 0 and 0).
void findRange(const float* components, size_t count, float& minimum, float& range);
// A zero range gives code 0 for every component rather than dividing by zero; values outside the
// range wrap in 16 bits.
void compress(const float* components, size_t count, float minimum, float range, unsigned short* codes);
void expand(const unsigned short* codes, size_t count, float minimum, float range, float* components);
} // namespace Compression

// Groups the list forms; no fields.
class kvCompression : public Core::kvObject {
    KV_DECLARE_CLASS(kvCompression)
};

// Minimum and range of the list (at least one element; an empty list gives 0 and 0 and no codes), then
// three (four) codes per element.
void kvCompressVec3fList(const Math::kvVec3fList& list, unsigned short* codes, float* minimum, float* range);
void kvCompressVec3fListRange(const Math::kvVec3fList& list, float minimum, float range,
                              unsigned short* codes);
void kvCompressVec4fList(const Math::kvVec4fList& list, unsigned short* codes, float* minimum, float* range);
void kvCompressVec4fListRange(const Math::kvVec4fList& list, float minimum, float range,
                              unsigned short* codes);

void kvUncompressVec3fArray(const unsigned short* codes, float minimum, float range, Math::kvVec3f* out,
                            int count);
void kvUncompressVec4fArray(const unsigned short* codes, float minimum, float range, Math::kvVec4f* out,
                            int count);

} // namespace Zuz::Utils
