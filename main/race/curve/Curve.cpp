#include "main/race/curve/Curve.h"

#include "main/race/geo/CAngle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Vorq {

extern const float InvFreqTable[1024];

namespace {

float Norm(float x, float x1, float x0) {
    return (x - x0) / (x1 - x0);
}

// The curves go through the 16-bit angle so that they step exactly as the stored angles do.
float AngleRad(float rad) {
    return geo::CAngle::FromRad(rad).Rad();
}

} // namespace

float Wedge(float x, float x1, float x0) {
    const float t = Norm(x, x1, x0);
    if (t < 0.0f)
        return 0.0f;
    return t < 1.0f ? t : 1.0f;
}

float Parabolic(float x, float x1, float x0) {
    const float t = Norm(x, x1, x0);
    if (t < 0.0f)
        return 0.0f;
    return t <= 1.0f ? t * t : 2.0f * t - 1.0f;
}

float ParabolicCut(float x, float x1, float x0) {
    const float t = Norm(x, x1, x0);
    if (t < 0.0f)
        return 0.0f;
    return t <= 1.0f ? t * t : 1.0f;
}

float Quadlic(float x, float k, float x1, float x0) {
    const float t = Norm(x, x1, x0);
    if (t < 0.0f)
        return 0.0f;
    if (t <= 1.0f)
        return k * t + (1.0f - k) * t * t;
    return k * t + (1.0f - k) * (2.0f * t - 1.0f);
}

float QuadlicCut(float x, float k, float x1, float x0) {
    const float t = Norm(x, x1, x0);
    if (t < 0.0f)
        return 0.0f;
    return t <= 1.0f ? k * t + (1.0f - k) * t * t : 1.0f;
}

float AreaCos(float x, float x1, float x0) {
    const float t = Norm(x, x1, x0);
    if (t < 0.0f)
        return 0.0f;
    if (t > 1.0f)
        return 1.0f;
    return (1.0f - std::cos(AngleRad(geo::CAngle::PIF * t))) * 0.5f;
}

float AreaSin(float x, float x1, float x0) {
    const float t = Norm(x, x1, x0);
    if (t < 0.0f)
        return 0.0f;
    if (t > 1.0f)
        return 1.0f;
    return std::sin(AngleRad(geo::CAngle::PIFHALF * t));
}

float SoleSmooth(float x, float xk, float x1, float x0) {
    const float u = std::clamp(Norm(x, x1, x0), 0.0f, 1.0f);
    const float s = Norm(xk, x1, x0);
    if (u < s)
        return u * u / (s * (2.0f - s));
    return (2.0f * u - s) / (2.0f - s);
}

float SoleSmoothSym(float x, float xk, float x1, float x0) {
    const float u = std::clamp(Norm(x, x1, x0), 0.0f, 1.0f);
    const float s = Norm(xk, x1, x0);
    if (u < s)
        return 2.0f * u / (1.0f + s);
    const float v = 1.0f - u;
    return 1.0f - v * v / (1.0f - s * s);
}

float Smooth(float x, float xa, float xb, float x1, float x0) {
    const float u = std::clamp(Norm(x, x1, x0), 0.0f, 1.0f);
    const float sa = Norm(xa, x1, x0);
    const float sb = Norm(xb, x1, x0);
    const float D = 1.0f + sb - sa;
    if (u < sa)
        return u * u / (sa * D);
    if (u < sb)
        return (2.0f * u - sa) / D;
    const float v = 1.0f - u;
    return 1.0f - v * v / (D * (1.0f - sb));
}

float UnivWedge(float x, float x0, float x1, float y0, float y1) {
    const float y = y0 + (x - x0) * (y1 - y0) / (x1 - x0);
    return std::clamp(y, std::min(y0, y1), std::max(y0, y1));
}

float LimiterSmoothReguler(float x, float k) {
    if (x < k)
        return x;
    if (x < 2.0f - k) {
        const float d = 2.0f - x - k;
        return 1.0f - d * d / (4.0f * (1.0f - k));
    }
    return 1.0f;
}

float LimiterSmooth(float x, float k, float L) {
    return L * LimiterSmoothReguler(x / L, k / L);
}

float GetInvFreq(float x) {
    const float y = x * 1024.0f;
    // Beyond 2^40 every float is a whole number of periods; NaN and infinities take entry 0.
    if (!(std::fabs(y) < 1099511627776.0f))
        return InvFreqTable[0];
    const int64_t i = static_cast<int64_t>(y);
    return InvFreqTable[static_cast<uint64_t>(i) & 1023u];
}

} // namespace Vorq
