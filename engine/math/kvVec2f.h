#pragma once

#include "engine/math/kvMathEnums.h"

#include <cmath>

namespace Zuz::Math {

struct kvVec2f {
    float x = 0, y = 0;

    constexpr kvVec2f() = default;
    constexpr kvVec2f(float x_, float y_) : x(x_), y(y_) {}

    static const kvVec2f ZeroVector, XVector, YVector;

    void set(float x_, float y_) { x = x_, y = y_; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    kvVec2f operator+(const kvVec2f& o) const { return {x + o.x, y + o.y}; }
    kvVec2f operator-(const kvVec2f& o) const { return {x - o.x, y - o.y}; }
    kvVec2f operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const kvVec2f& o) const { return x == o.x && y == o.y; }
    bool operator!=(const kvVec2f& o) const { return !(*this == o); }
    float dot(const kvVec2f& o) const { return x * o.x + y * o.y; }
    float length() const { return std::sqrt(dot(*this)); }

    void lerp(float t, const kvVec2f& a, const kvVec2f& b) {
        set(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
    }
    KV_MATH_PLANAR_REGION getQuadrant() const { return KV_MATH_PLANAR_REGION((x < 0) * 2 + (y < 0)); }
};

inline const kvVec2f kvVec2f::ZeroVector{0, 0};
inline const kvVec2f kvVec2f::XVector{1, 0};
inline const kvVec2f kvVec2f::YVector{0, 1};

} // namespace Zuz::Math
