#pragma once

#include <cstdint>

namespace Zuz::Math {

// Red, green and blue as bytes.
struct kvVec3uc {
    unsigned char x = 0, y = 0, z = 0;

    constexpr kvVec3uc() = default;
    constexpr kvVec3uc(unsigned char x_, unsigned char y_, unsigned char z_) : x(x_), y(y_), z(z_) {}

    void set(unsigned char x_, unsigned char y_, unsigned char z_) { x = x_, y = y_, z = z_; }
    bool operator==(const kvVec3uc& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const kvVec3uc& o) const { return !(*this == o); }

    void lerp(float t, const kvVec3uc& a, const kvVec3uc& b);
    uint32_t packColor(int format, unsigned char alpha) const;
    void unpackColor(int format, uint32_t packed);
    void convertColor(int from, int to);
};

} // namespace Zuz::Math
