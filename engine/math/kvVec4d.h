#pragma once

namespace Zuz::Math {

// A field kind and list element only; no operations of its own.
struct kvVec4d {
    double x = 0, y = 0, z = 0, w = 0;

    constexpr kvVec4d() = default;
    constexpr kvVec4d(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
    bool operator==(const kvVec4d& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

} // namespace Zuz::Math
