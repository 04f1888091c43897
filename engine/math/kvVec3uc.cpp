#include "engine/math/kvVec3uc.h"

#include "engine/math/kvColorPacking.h"
#include "engine/math/kvMathEnums.h"

namespace Zuz::Math {

namespace {

// The step rounds toward a; the sum wraps like the byte it is stored in.
unsigned char lerpByte(float t, unsigned char a, unsigned char b) {
    const float step = static_cast<float>(static_cast<int>(b) - static_cast<int>(a)) * t;
    int whole = 0;
    if (step == step && step < 2147483520.0f && step > -2147483520.0f)
        whole = static_cast<int>(step);
    return static_cast<unsigned char>(static_cast<unsigned>(a) + static_cast<unsigned>(whole));
}

} // namespace

void kvVec3uc::lerp(float t, const kvVec3uc& a, const kvVec3uc& b) {
    set(lerpByte(t, a.x, b.x), lerpByte(t, a.y, b.y), lerpByte(t, a.z, b.z));
}

uint32_t kvVec3uc::packColor(int format, unsigned char alpha) const {
    return ColorPacking::pack(format, {x, y, z, alpha});
}

void kvVec3uc::unpackColor(int format, uint32_t packed) {
    ColorPacking::Bytes c;
    bool hasAlpha;
    if (ColorPacking::unpack(format, packed, c, hasAlpha))
        set(static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
            static_cast<unsigned char>(c.b));
}

void kvVec3uc::convertColor(int from, int to) {
    unpackColor(from, packColor(KV_MATH_COLORSPACE_FORMAT_RGBA, 255));
    unpackColor(KV_MATH_COLORSPACE_FORMAT_RGBA, packColor(to, 255));
}

} // namespace Zuz::Math
