#pragma once

namespace Zuz::Math {

// A field kind and list element only; no operations of its own.
struct kvVec2d {
    double x = 0, y = 0;

    constexpr kvVec2d() = default;
    constexpr kvVec2d(double x_, double y_) : x(x_), y(y_) {}
    bool operator==(const kvVec2d& o) const { return x == o.x && y == o.y; }
};

} // namespace Zuz::Math
