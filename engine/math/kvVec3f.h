#pragma once

#include "engine/math/kvMathEnums.h"
#include "engine/math/kvMathForward.h"

#include <cmath>
#include <cstdint>

namespace Zuz::Math {

// Three-component vector, also an RGB or HSV colour; kvVec3f (float) and kvVec3d (double).
template <class Real> struct kvTVec3 {
    Real x = 0, y = 0, z = 0;

    constexpr kvTVec3() = default;
    constexpr kvTVec3(Real x_, Real y_, Real z_) : x(x_), y(y_), z(z_) {}

    static const kvTVec3 ZeroVector, OneVector, XVector, YVector, ZVector;

    void set(Real x_, Real y_, Real z_) { x = x_, y = y_, z = z_; }
    Real& operator[](int i) { return (&x)[i]; }
    const Real& operator[](int i) const { return (&x)[i]; }

    kvTVec3 operator+(const kvTVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    kvTVec3 operator-(const kvTVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    kvTVec3 operator-() const { return {-x, -y, -z}; }
    kvTVec3 operator*(Real s) const { return {x * s, y * s, z * s}; }
    kvTVec3 operator/(Real s) const { return {x / s, y / s, z / s}; }
    kvTVec3& operator+=(const kvTVec3& o) { return *this = *this + o; }
    kvTVec3& operator-=(const kvTVec3& o) { return *this = *this - o; }
    kvTVec3& operator*=(Real s) { return *this = *this * s; }
    kvTVec3& operator/=(Real s) { return *this = *this / s; }
    bool operator==(const kvTVec3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const kvTVec3& o) const { return !(*this == o); }

    Real dot(const kvTVec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Real lengthSquared() const { return dot(*this); }
    Real length() const { return std::sqrt(lengthSquared()); }
    // No zero test: a zero vector becomes non-finite.
    void normalize() { *this *= Real(1) / length(); }
    kvTVec3 normalized() const {
        kvTVec3 v = *this;
        v.normalize();
        return v;
    }

    void cross(const kvTVec3& a, const kvTVec3& b) {
        const Real cx = a.y * b.z - a.z * b.y, cy = a.z * b.x - a.x * b.z, cz = a.x * b.y - a.y * b.x;
        set(cx, cy, cz);
    }
    void cross(const kvTVec3& b) { cross(kvTVec3(*this), b); }
    void lerp(Real t, const kvTVec3& a, const kvTVec3& b) {
        set(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
    }
    void makeNormal(const kvTVec3& a, const kvTVec3& b, const kvTVec3& c) {
        const kvTVec3 e1 = a - b, e2 = c - b;
        cross(e2, e1);
        normalize();
    }
    void reflect(const kvTVec3& n, const kvTVec3& v, Real k) {
        const Real d = n.dot(v);
        if (d > 0) {
            *this = v;
            return;
        }
        const Real s = d * (1 + k);
        set(v.x - s * n.x, v.y - s * n.y, v.z - s * n.z);
    }
    void bezierInterpolate(Real t, const kvTVec3& p0, const kvTVec3& p1, const kvTVec3& p2,
                           const kvTVec3& p3) {
        kvTVec3 q0, q1, q2, r0, r1;
        q0.lerp(t, p0, p1);
        q1.lerp(t, p1, p2);
        q2.lerp(t, p2, p3);
        r0.lerp(t, q0, q1);
        r1.lerp(t, q1, q2);
        lerp(t, r0, r1);
    }

    void transformVector(const kvTVec3& v, const kvTMatrix44<Real>& m);
    void transformPoint(const kvTVec3& v, const kvTMatrix44<Real>& m);

    KV_MATH_PLANAR_REGION getQuadrant() const { return KV_MATH_PLANAR_REGION((x < 0) * 2 + (y < 0)); }
    KV_MATH_SPATIAL_REGION getOctant() const {
        return KV_MATH_SPATIAL_REGION((x < 0) * 4 + (y < 0) * 2 + (z < 0));
    }

    uint32_t packColor(int format, Real alpha) const;
    void unpackColor(int format, uint32_t packed);
    void convertColor(int from, int to);
};

template <class Real> const kvTVec3<Real> kvTVec3<Real>::ZeroVector{0, 0, 0};
template <class Real> const kvTVec3<Real> kvTVec3<Real>::OneVector{1, 1, 1};
template <class Real> const kvTVec3<Real> kvTVec3<Real>::XVector{1, 0, 0};
template <class Real> const kvTVec3<Real> kvTVec3<Real>::YVector{0, 1, 0};
template <class Real> const kvTVec3<Real> kvTVec3<Real>::ZVector{0, 0, 1};

template <class Real> inline kvTVec3<Real> operator*(Real s, const kvTVec3<Real>& v) {
    return v * s;
}

extern template struct kvTVec3<float>;
extern template struct kvTVec3<double>;

} // namespace Zuz::Math
