#pragma once

namespace Zuz::Math {

// A field kind and list element only; no operations of its own.
struct kvVec4uc {
    unsigned char x = 0, y = 0, z = 0, w = 0;

    constexpr kvVec4uc() = default;
    constexpr kvVec4uc(unsigned char x_, unsigned char y_, unsigned char z_, unsigned char w_)
        : x(x_), y(y_), z(z_), w(w_) {}
    bool operator==(const kvVec4uc& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

} // namespace Zuz::Math
