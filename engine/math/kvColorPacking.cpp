#include "engine/math/kvColorPacking.h"

#include "engine/math/kvMathEnums.h"

#include <algorithm>
#include <cmath>

namespace Zuz::Math::ColorPacking {

uint32_t pack(int format, const Bytes& c) {
    switch (static_cast<unsigned>(format)) {
    case KV_MATH_COLORSPACE_FORMAT_ABGR:
        return c.a | c.b << 8 | c.g << 16 | c.r << 24;
    case KV_MATH_COLORSPACE_FORMAT_RGBA:
        return c.r | c.g << 8 | c.b << 16 | c.a << 24;
    case KV_MATH_COLORSPACE_FORMAT_ARGB:
        return c.a | c.r << 8 | c.g << 16 | c.b << 24;
    case KV_MATH_COLORSPACE_FORMAT_BGR:
        return c.b | c.g << 8 | c.r << 16;
    case KV_MATH_COLORSPACE_FORMAT_RGB:
        return c.r | c.g << 8 | c.b << 16;
    case KV_MATH_COLORSPACE_FORMAT_BGRA:
        return c.b | c.g << 8 | c.r << 16 | c.a << 24;
    default:
        return 0;
    }
}

bool unpack(int format, uint32_t word, Bytes& c, bool& hasAlpha) {
    const unsigned b0 = word & 0xff, b1 = (word >> 8) & 0xff, b2 = (word >> 16) & 0xff, b3 = word >> 24;
    hasAlpha = true;
    switch (static_cast<unsigned>(format)) {
    case KV_MATH_COLORSPACE_FORMAT_ABGR:
        c = {b3, b2, b1, b0};
        return true;
    case KV_MATH_COLORSPACE_FORMAT_RGBA:
        c = {b0, b1, b2, b3};
        return true;
    case KV_MATH_COLORSPACE_FORMAT_ARGB:
        c = {b1, b2, b3, b0};
        return true;
    case KV_MATH_COLORSPACE_FORMAT_BGRA:
        c = {b2, b1, b0, b3};
        return true;
    case KV_MATH_COLORSPACE_FORMAT_BGR:
        hasAlpha = false;
        c = {b2, b1, b0, 0};
        return true;
    case KV_MATH_COLORSPACE_FORMAT_RGB:
        hasAlpha = false;
        c = {b0, b1, b2, 0};
        return true;
    default:
        return false;
    }
}

// Channels are clamped by the caller; a NaN that got through becomes 0 rather than an undefined cast.
unsigned floatToByte(float channel) {
    const float scaled = channel * 255.0f + 0.5f;
    if (!(scaled >= 0.0f))
        return 0;
    if (scaled >= 256.0f)
        return 255;
    return static_cast<unsigned>(scaled);
}

unsigned doubleToByte(double channel) {
    const double scaled = channel * 255.0 + 0.5;
    if (!(scaled >= 0.0))
        return 0;
    if (scaled >= 256.0)
        return 255;
    return static_cast<unsigned>(scaled);
}

template <class Real> void rgbToHsv(Real& r, Real& g, Real& b) {
    const Real maxC = std::max(r, std::max(g, b));
    const Real minC = std::min(r, std::min(g, b));
    const Real delta = maxC - minC;
    const Real v = maxC;
    const Real s = maxC != 0 ? delta / maxC : Real(0);
    Real h = -1;
    if (s != 0) {
        const Real rc = (maxC - r) / delta, gc = (maxC - g) / delta, bc = (maxC - b) / delta;
        if (r == maxC)
            h = bc - gc;
        else if (g == maxC)
            h = 2 + rc - bc;
        else
            h = 4 + gc - rc;
        h = 60 * h;
        if (h < 0)
            h += 360;
    }
    r = h;
    g = s;
    b = v;
}

template <class Real> bool hsvToRgb(Real& x, Real& y, Real& z) {
    const Real hue = x, s = y, v = z;
    if (s == 0) {
        const Real grey = hue < 0 ? v : Real(0);
        x = y = z = grey;
        return true;
    }
    Real h = (hue == 360 ? Real(0) : hue) / 60;
    const Real fl = std::floor(h);
    if (!(fl >= 0 && fl <= 5))
        return false;
    const int i = static_cast<int>(fl);
    const Real f = h - fl;
    const Real p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0:
        x = v, y = t, z = p;
        break;
    case 1:
        x = q, y = v, z = p;
        break;
    case 2:
        x = p, y = v, z = t;
        break;
    case 3:
        x = p, y = q, z = v;
        break;
    case 4:
        x = t, y = p, z = v;
        break;
    default:
        x = v, y = p, z = q;
        break;
    }
    return true;
}

template void rgbToHsv<float>(float&, float&, float&);
template void rgbToHsv<double>(double&, double&, double&);
template bool hsvToRgb<float>(float&, float&, float&);
template bool hsvToRgb<double>(double&, double&, double&);

} // namespace Zuz::Math::ColorPacking
