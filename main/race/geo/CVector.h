#pragma once

#include <cmath>

namespace geo {

// Horizontal points and directions are stored as (world z, world x).
struct CVector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr CVector2() = default;
    constexpr CVector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr CVector2 operator+(const CVector2& b) const { return {x + b.x, y + b.y}; }
    constexpr CVector2 operator-(const CVector2& b) const { return {x - b.x, y - b.y}; }
    constexpr CVector2 operator-() const { return {-x, -y}; }
    constexpr CVector2 operator*(float s) const { return {x * s, y * s}; }
    CVector2& operator+=(const CVector2& b) {
        x += b.x;
        y += b.y;
        return *this;
    }
    CVector2& operator-=(const CVector2& b) {
        x -= b.x;
        y -= b.y;
        return *this;
    }
    CVector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }

    constexpr float Dot(const CVector2& b) const { return x * b.x + y * b.y; }
    // z component of the 3D cross product
    constexpr float Cross(const CVector2& b) const { return x * b.y - y * b.x; }
    float Length() const { return std::sqrt(x * x + y * y); }
    float Length2() const { return x * x + y * y; }
    CVector2 GetNormalize() const {
        const float l = Length();
        return l > 0.0f ? CVector2{x / l, y / l} : CVector2{};
    }
    void Normalize() { *this = GetNormalize(); }
};

inline constexpr CVector2 operator*(float s, const CVector2& v) {
    return v * s;
}

struct CVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr CVector3() = default;
    constexpr CVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr CVector3 operator+(const CVector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    constexpr CVector3 operator-(const CVector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    constexpr CVector3 operator-() const { return {-x, -y, -z}; }
    constexpr CVector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    CVector3& operator+=(const CVector3& b) {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    CVector3& operator-=(const CVector3& b) {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    CVector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    constexpr float Dot(const CVector3& b) const { return x * b.x + y * b.y + z * b.z; }
    constexpr CVector3 Cross(const CVector3& b) const {
        return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
    }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    float Length2() const { return x * x + y * y + z * z; }
    CVector3 GetNormalize() const {
        const float l = Length();
        return l > 0.0f ? CVector3{x / l, y / l, z / l} : CVector3{};
    }
    void Normalize() { *this = GetNormalize(); }
};

inline constexpr CVector3 operator*(float s, const CVector3& v) {
    return v * s;
}

} // namespace geo
