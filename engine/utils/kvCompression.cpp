#include "engine/utils/kvCompression.h"

#include <cmath>
#include <cstdint>

namespace Zuz::Utils {

namespace Compression {

namespace {
constexpr float stepPerCode = 1.5259022e-05f;

unsigned short toCode(float scaled)
{
    // Truncated toward zero and wrapped to 16 bits; non-finite or huge values have no code and give 0.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18f)
        return 0;
    return static_cast<unsigned short>(static_cast<uint64_t>(static_cast<int64_t>(scaled)));
}
} // namespace

void findRange(const float* components, size_t count, float& minimum, float& range)
{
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

void compress(const float* components, size_t count, float minimum, float range, unsigned short* codes)
{
    const float scale = range != 0 ? 65535.0f / range : 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const float scaled = (components[i] - minimum) * scale;
        codes[i] = toCode(scaled);
    }
}

void expand(const unsigned short* codes, size_t count, float minimum, float range, float* components)
{
    const float step = range * stepPerCode;
    for (size_t i = 0; i < count; ++i)
        components[i] = static_cast<float>(codes[i]) * step + minimum;
}

} // namespace Compression

void kvUncompressVec3fArray(const unsigned short* codes, float minimum, float range, Math::kvVec3f* out, int count)
{
    if (count > 0)
        Compression::expand(codes, static_cast<size_t>(count) * 3, minimum, range, &out->x);
}

void kvUncompressVec4fArray(const unsigned short* codes, float minimum, float range, Math::kvVec4f* out, int count)
{
    if (count > 0)
        Compression::expand(codes, static_cast<size_t>(count) * 4, minimum, range, &out->x);
}

} // namespace Zuz::Utils
