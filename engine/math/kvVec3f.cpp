#include "engine/math/kvVec3f.h"

#include "engine/math/kvColorPacking.h"
#include "engine/math/kvMatrix44f.h"

#include <type_traits>

namespace Zuz::Math {

namespace {

template <class Real> unsigned toByte(Real c) {
    if constexpr (std::is_same_v<Real, float>)
        return ColorPacking::floatToByte(c);
    else
        return ColorPacking::doubleToByte(c);
}

template <class Real> Real fromByte(unsigned b) {
    if constexpr (std::is_same_v<Real, float>)
        return static_cast<float>(b) / 255.0f;
    else
        return static_cast<double>(b) * (1.0 / 255.0);
}

template <class Real> Real clampChannel(Real c) {
    if (c > 1)
        c = 1;
    if (c < 0)
        c = 0;
    return c;
}

} // namespace

template <class Real> void kvTVec3<Real>::transformVector(const kvTVec3& v, const kvTMatrix44<Real>& m) {
    const Real* e = m.m;
    set(v.x * e[0] + v.y * e[4] + v.z * e[8], v.x * e[1] + v.y * e[5] + v.z * e[9],
        v.x * e[2] + v.y * e[6] + v.z * e[10]);
}

template <class Real> void kvTVec3<Real>::transformPoint(const kvTVec3& v, const kvTMatrix44<Real>& m) {
    const Real* e = m.m;
    const Real px = v.x * e[0] + v.y * e[4] + v.z * e[8] + e[12];
    const Real py = v.x * e[1] + v.y * e[5] + v.z * e[9] + e[13];
    const Real pz = v.x * e[2] + v.y * e[6] + v.z * e[10] + e[14];
    const Real w = v.x * e[3] + v.y * e[7] + v.z * e[11] + e[15];
    set(px, py, pz);
    if (w != 1) {
        const Real d = std::fabs(static_cast<float>(w)) < kvMathEpsilon ? Real(kvMathEpsilon) : w;
        *this *= Real(1) / d;
    }
}

template <class Real> uint32_t kvTVec3<Real>::packColor(int format, Real alpha) const {
    if (!(alpha > 0))
        alpha = 0;
    else if (!(alpha < 1))
        alpha = 1;
    return ColorPacking::pack(
        format, {toByte(clampChannel(x)), toByte(clampChannel(y)), toByte(clampChannel(z)), toByte(alpha)});
}

template <class Real> void kvTVec3<Real>::unpackColor(int format, uint32_t packed) {
    ColorPacking::Bytes c;
    bool hasAlpha;
    if (ColorPacking::unpack(format, packed, c, hasAlpha))
        set(fromByte<Real>(c.r), fromByte<Real>(c.g), fromByte<Real>(c.b));
}

template <class Real> void kvTVec3<Real>::convertColor(int from, int to) {
    const bool fromHsv = from == KV_MATH_COLORSPACE_FORMAT_HSV;
    const bool toHsv = to == KV_MATH_COLORSPACE_FORMAT_HSV;
    const auto isRgbOrBgr = [](int f) {
        return f == KV_MATH_COLORSPACE_FORMAT_RGB || f == KV_MATH_COLORSPACE_FORMAT_BGR;
    };

    if (fromHsv && isRgbOrBgr(to)) {
        ColorPacking::hsvToRgb(x, y, z);
    } else {
        unpackColor(from, packColor(KV_MATH_COLORSPACE_FORMAT_RGBA, 1));
        if (toHsv && isRgbOrBgr(from)) {
            ColorPacking::rgbToHsv(x, y, z);
            return;
        }
    }
    unpackColor(KV_MATH_COLORSPACE_FORMAT_RGBA, packColor(to, 1));
}

template struct kvTVec3<float>;
template struct kvTVec3<double>;

} // namespace Zuz::Math
