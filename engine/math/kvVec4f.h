#pragma once

#include "engine/math/kvMathEnums.h"
#include "engine/math/kvMathForward.h"

#include <cmath>
#include <cstdint>

namespace Zuz::Math {

// Four-component vector, also an RGBA colour (w = alpha).
struct kvVec4f {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr kvVec4f() = default;
    constexpr kvVec4f(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const kvVec4f ZeroVector, OneVector, XVector, YVector, ZVector, TVector;

    void set(float x_, float y_, float z_, float w_) { x = x_, y = y_, z = z_, w = w_; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    kvVec4f operator+(const kvVec4f& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    kvVec4f operator-(const kvVec4f& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    kvVec4f operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    bool operator==(const kvVec4f& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const kvVec4f& o) const { return !(*this == o); }
    float dot(const kvVec4f& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    float dot3(const kvVec4f& o) const { return x * o.x + y * o.y + z * o.z; }
    float length3() const { return std::sqrt(dot3(*this)); }

    void cross(const kvVec4f& a, const kvVec4f& b);
    void cross(const kvVec4f& b) { cross(kvVec4f(*this), b); }
    void lerp(float t, const kvVec4f& a, const kvVec4f& b);
    void makeNormal(const kvVec4f& a, const kvVec4f& b, const kvVec4f& c);
    void reflect(const kvVec4f& n, const kvVec4f& v, float k);
    void bezierInterpolate(float t, const kvVec4f& p0, const kvVec4f& p1, const kvVec4f& p2,
                           const kvVec4f& p3);
    void transformVector(const kvVec4f& v, const kvMatrix44f& m);
    void transformPoint(const kvVec4f& v, const kvMatrix44f& m);
    void transformPoint(const kvVec3f& v, const kvMatrix44f& m);

    KV_MATH_PLANAR_REGION getQuadrant() const { return KV_MATH_PLANAR_REGION((x < 0) * 2 + (y < 0)); }
    KV_MATH_SPATIAL_REGION getOctant() const {
        return KV_MATH_SPATIAL_REGION((x < 0) * 4 + (y < 0) * 2 + (z < 0));
    }
    // A NaN on either side keeps this vector's component.
    void makeMin(const kvVec4f& v);
    void makeMax(const kvVec4f& v);

    uint32_t packColor(int format) const;
    void unpackColor(int format, uint32_t packed) { unpack(format, packed, 0.0f); }
    void unpackColor(int format, uint32_t packed, float alpha) { unpack(format, packed, alpha); }
    void convertColor(int from, int to);

private:
    void unpack(int format, uint32_t packed, float alphaWithout);
};

inline const kvVec4f kvVec4f::ZeroVector{0, 0, 0, 0};
inline const kvVec4f kvVec4f::OneVector{1, 1, 1, 1};
inline const kvVec4f kvVec4f::XVector{1, 0, 0, 0};
inline const kvVec4f kvVec4f::YVector{0, 1, 0, 0};
inline const kvVec4f kvVec4f::ZVector{0, 0, 1, 0};
inline const kvVec4f kvVec4f::TVector{0, 0, 0, 1};

} // namespace Zuz::Math
