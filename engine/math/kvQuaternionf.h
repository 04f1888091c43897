#pragma once

#include "engine/math/kvMathForward.h"

namespace Zuz::Math {

// Rotation quaternion: (x, y, z) the vector part, w the scalar part. The matrix of a.b is
// matrix(a).matrix(b): a is applied first.
struct kvQuaternionf {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr kvQuaternionf() = default;
    constexpr kvQuaternionf(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    void set(float x_, float y_, float z_, float w_) { x = x_, y = y_, z = z_, w = w_; }
    bool operator==(const kvQuaternionf& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const kvQuaternionf& o) const { return !(*this == o); }
    float dot(const kvQuaternionf& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }

    void setMatrix(const kvMatrix44f& m);
    void setRotationRadians(float x, float y, float z);
    void getMatrix(kvMatrix44f& out) const;
    void getRotationMatrix(kvMatrix44f& out) const;
    void getRotationMatrixAligned_PSX2(kvMatrix44f&, unsigned int) const {}
    void getRotationRadians(float& x, float& y, float& z) const;

    void multiply(const kvQuaternionf& a, const kvQuaternionf& b);
    void conjugate(const kvQuaternionf& a);
    // A zero quaternion gives non-finite components.
    void invert(const kvQuaternionf& a);
    void lerp(float t, const kvQuaternionf& a, const kvQuaternionf& b);
    // A fixed polynomial approximation of spherical interpolation; key-framed animation depends on its
    // exact weights. The result is not normalised.
    void slerp(float t, const kvQuaternionf& a, const kvQuaternionf& b);
    void fastInterpolation(float t, const kvQuaternionf& a, kvQuaternionf& b);
};

// The double-precision form that kvMatrix44d accepts; no operations of its own.
struct kvQuaterniond {
    double x = 0, y = 0, z = 0, w = 1;

    constexpr kvQuaterniond() = default;
    constexpr kvQuaterniond(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
};

} // namespace Zuz::Math
