#include "engine/utils/kvCompression.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/utils/kvUtilsLibrary.h"

#include <cmath>
#include <cstdint>

namespace Zuz::Utils {

namespace Compression {

namespace {
constexpr float stepPerCode = 1.5259022e-05f;

unsigned short toCode(float scaled) {
    // Truncated toward zero and wrapped to 16 bits; non-finite or huge values have no code and give 0.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18f)
        return 0;
    return static_cast<unsigned short>(static_cast<uint64_t>(static_cast<int64_t>(scaled)));
}
} // namespace

void findRange(const float* components, size_t count, float& minimum, float& range) {
    if (count == 0) {
        minimum = range = 0;
        return;
    }
    float lo = components[0], hi = components[0];
    for (size_t i = 0; i < count; ++i) {
        if (components[i] < lo)
            lo = components[i];
        if (components[i] > hi)
            hi = components[i];
    }
    minimum = lo;
    range = hi - lo;
}

void compress(const float* components, size_t count, float minimum, float range, unsigned short* codes) {
    const float scale = range != 0 ? 65535.0f / range : 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const float scaled = (components[i] - minimum) * scale;
        codes[i] = toCode(scaled);
    }
}

void expand(const unsigned short* codes, size_t count, float minimum, float range, float* components) {
    const float step = range * stepPerCode;
    for (size_t i = 0; i < count; ++i)
        components[i] = static_cast<float>(codes[i]) * step + minimum;
}

} // namespace Compression

KV_IMPLEMENT_CLASS(kvCompression, ::Zuz::Core::kvObject)
KV_FIELDS(kvCompression)
KV_UTILS_LIBRARY_START;
KV_FIELDS_END

namespace {
template <class List>
void compressList(const List& list, int components, unsigned short* codes, float* minimum, float* range) {
    const size_t n = list.getCount() > 0 ? size_t(list.getCount()) * size_t(components) : 0;
    float lo = 0, span = 0;
    Compression::findRange(n ? &list.data()->x : nullptr, n, lo, span);
    if (minimum)
        *minimum = lo;
    if (range)
        *range = span;
    if (n && codes)
        Compression::compress(&list.data()->x, n, lo, span, codes);
}
template <class List>
void compressListRange(const List& list, int components, float minimum, float range, unsigned short* codes) {
    if (list.getCount() > 0 && codes)
        Compression::compress(&list.data()->x, size_t(list.getCount()) * size_t(components), minimum, range,
                              codes);
}
} // namespace

void kvCompressVec3fList(const Math::kvVec3fList& list, unsigned short* codes, float* minimum, float* range) {
    compressList(list, 3, codes, minimum, range);
}
void kvCompressVec3fListRange(const Math::kvVec3fList& list, float minimum, float range,
                              unsigned short* codes) {
    compressListRange(list, 3, minimum, range, codes);
}
void kvCompressVec4fList(const Math::kvVec4fList& list, unsigned short* codes, float* minimum, float* range) {
    compressList(list, 4, codes, minimum, range);
}
void kvCompressVec4fListRange(const Math::kvVec4fList& list, float minimum, float range,
                              unsigned short* codes) {
    compressListRange(list, 4, minimum, range, codes);
}

void kvUncompressVec3fArray(const unsigned short* codes, float minimum, float range, Math::kvVec3f* out,
                            int count) {
    if (count > 0)
        Compression::expand(codes, static_cast<size_t>(count) * 3, minimum, range, &out->x);
}

void kvUncompressVec4fArray(const unsigned short* codes, float minimum, float range, Math::kvVec4f* out,
                            int count) {
    if (count > 0)
        Compression::expand(codes, static_cast<size_t>(count) * 4, minimum, range, &out->x);
}

} // namespace Zuz::Utils
