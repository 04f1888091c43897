#include "engine/math/kvVec4f.h"

#include "engine/math/kvColorPacking.h"
#include "engine/math/kvMatrix44f.h"

namespace Zuz::Math {

void kvVec4f::cross(const kvVec4f& a, const kvVec4f& b) {
    const float cx = a.y * b.z - a.z * b.y, cy = a.z * b.x - a.x * b.z, cz = a.x * b.y - a.y * b.x;
    set(cx, cy, cz, 1.0f);
}

void kvVec4f::lerp(float t, const kvVec4f& a, const kvVec4f& b) {
    set(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.w + t * (b.w - a.w));
}

void kvVec4f::makeNormal(const kvVec4f& a, const kvVec4f& b, const kvVec4f& c) {
    const kvVec4f e1 = a - b, e2 = c - b;
    cross(e2, e1);
    const float inv = 1.0f / length3();
    set(x * inv, y * inv, z * inv, 1.0f);
}

void kvVec4f::reflect(const kvVec4f& n, const kvVec4f& v, float k) {
    const float d = n.dot3(v);
    if (d > 0) {
        *this = v;
        return;
    }
    const float s = d * (1 + k);
    set(v.x - s * n.x, v.y - s * n.y, v.z - s * n.z, v.w - s * n.w);
}

void kvVec4f::bezierInterpolate(float t, const kvVec4f& p0, const kvVec4f& p1, const kvVec4f& p2,
                                const kvVec4f& p3) {
    kvVec4f q0, q1, q2, r0, r1;
    q0.lerp(t, p0, p1);
    q1.lerp(t, p1, p2);
    q2.lerp(t, p2, p3);
    r0.lerp(t, q0, q1);
    r1.lerp(t, q1, q2);
    lerp(t, r0, r1);
}

void kvVec4f::transformVector(const kvVec4f& v, const kvMatrix44f& m) {
    const float* e = m.m;
    set(v.x * e[0] + v.y * e[4] + v.z * e[8], v.x * e[1] + v.y * e[5] + v.z * e[9],
        v.x * e[2] + v.y * e[6] + v.z * e[10], v.w);
}

void kvVec4f::transformPoint(const kvVec4f& v, const kvMatrix44f& m) {
    const float* e = m.m;
    set(v.x * e[0] + v.y * e[4] + v.z * e[8] + v.w * e[12],
        v.x * e[1] + v.y * e[5] + v.z * e[9] + v.w * e[13],
        v.x * e[2] + v.y * e[6] + v.z * e[10] + v.w * e[14],
        v.x * e[3] + v.y * e[7] + v.z * e[11] + v.w * e[15]);
}

void kvVec4f::transformPoint(const kvVec3f& v, const kvMatrix44f& m) {
    transformPoint(kvVec4f(v.x, v.y, v.z, 1.0f), m);
}

void kvVec4f::makeMin(const kvVec4f& v) {
    for (int i = 0; i < 4; ++i)
        if ((*this)[i] > v[i])
            (*this)[i] = v[i];
}

void kvVec4f::makeMax(const kvVec4f& v) {
    for (int i = 0; i < 4; ++i)
        if (v[i] > (*this)[i])
            (*this)[i] = v[i];
}

uint32_t kvVec4f::packColor(int format) const {
    kvVec4f c = *this;
    c.makeMin(OneVector);
    c.makeMax(ZeroVector);
    return ColorPacking::pack(format, {ColorPacking::floatToByte(c.x), ColorPacking::floatToByte(c.y),
                                       ColorPacking::floatToByte(c.z), ColorPacking::floatToByte(c.w)});
}

void kvVec4f::unpack(int format, uint32_t packed, float alphaWithout) {
    ColorPacking::Bytes c;
    bool hasAlpha;
    if (!ColorPacking::unpack(format, packed, c, hasAlpha))
        return;
    set(static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f,
        hasAlpha ? static_cast<float>(c.a) / 255.0f : alphaWithout);
}

void kvVec4f::convertColor(int from, int to) {
    const auto isRgb = [](int f) {
        return f == KV_MATH_COLORSPACE_FORMAT_ABGR || f == KV_MATH_COLORSPACE_FORMAT_RGBA ||
               f == KV_MATH_COLORSPACE_FORMAT_RGB;
    };
    if (from == KV_MATH_COLORSPACE_FORMAT_HSV && isRgb(to)) {
        ColorPacking::hsvToRgb(x, y, z);
        return;
    }
    if (to == KV_MATH_COLORSPACE_FORMAT_HSV && isRgb(from)) {
        ColorPacking::rgbToHsv(x, y, z);
        return;
    }
    unpackColor(from, packColor(KV_MATH_COLORSPACE_FORMAT_RGBA));
    unpackColor(KV_MATH_COLORSPACE_FORMAT_RGBA, packColor(to));
}

} // namespace Zuz::Math
