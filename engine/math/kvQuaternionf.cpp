#include "engine/math/kvQuaternionf.h"

#include "engine/math/kvMatrix44f.h"

#include <cmath>

namespace Zuz::Math {

namespace {

constexpr float slerpLinearThreshold = 0.08f;

// Coefficients of the two weights as bivariate cubics: rows are powers of t, columns powers of d.
constexpr float weightA[4][4] = {
    {0.99863404f, 0.0039327261f, -0.00403263187f, 0.00146585365f},
    {0.0465055406f, -1.67769766f, 0.932855904f, -0.301663756f},
    {-1.48254812f, 2.26251626f, -1.13500059f, 0.355032355f},
    {0.436042517f, -0.584818542f, 0.202144668f, -0.0533686206f},
};
constexpr float weightB[4][4] = {
    {-0.00136594765f, 0.00393273169f, -0.0040326342f, 0.00146585039f},
    {1.61046302f, -1.09287894f, 0.730710685f, -0.248294786f},
    {-0.17442055f, 0.508060098f, -0.528565109f, 0.194925562f},
    {-0.436042488f, 0.58481884f, -0.202145636f, 0.0533692576f},
};

float evaluate(const float (&c)[4][4], float t, float d) {
    const float dp[4] = {1.0f, d, d * d, d * d * d};
    const float tp[4] = {1.0f, t, t * t, t * t * t};
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            sum += c[i][j] * (tp[i] * dp[j]);
    return sum;
}

} // namespace

void kvQuaternionf::setMatrix(const kvMatrix44f& mat) {
    const float* m = mat.m;
    const float tr = m[0] + m[5] + m[10];
    if (tr >= 0) {
        const float s = std::sqrt(tr + 1.0f), k = 0.5f / s;
        set((m[9] - m[6]) * k, (m[2] - m[8]) * k, (m[4] - m[1]) * k, s / 2);
        return;
    }
    int i = m[0] < m[5] ? 1 : 0;
    if ((i == 0 ? m[0] : m[5]) < m[10])
        i = 2;
    if (i == 0) {
        const float s = std::sqrt((m[0] - (m[10] + m[5])) + m[15]), k = 0.5f / s;
        set(s / 2, (m[4] + m[1]) * k, (m[2] + m[8]) * k, (m[9] - m[6]) * k);
    } else if (i == 1) {
        const float s = std::sqrt((m[5] - (m[10] + m[0])) + m[15]), k = 0.5f / s;
        set((m[4] + m[1]) * k, s / 2, (m[9] + m[6]) * k, (m[2] - m[8]) * k);
    } else {
        const float s = std::sqrt((m[10] - (m[0] + m[5])) + m[15]), k = 0.5f / s;
        set((m[2] + m[8]) * k, (m[9] + m[6]) * k, s / 2, (m[4] - m[1]) * k);
    }
}

void kvQuaternionf::setRotationRadians(float ax, float ay, float az) {
    const float cx = std::cos(-ax / 2), sx = std::sin(-ax / 2);
    const float cy = std::cos(-ay / 2), sy = std::sin(-ay / 2);
    const float cz = std::cos(-az / 2), sz = std::sin(-az / 2);
    set(cx * sy * sz + sx * cy * cz, sy * cx * cz - cy * sx * sz, sz * cx * cy + cz * sx * sy,
        cx * cz * cy - sx * sz * sy);
}

void kvQuaternionf::getRotationMatrix(kvMatrix44f& out) const {
    float* m = out.m;
    m[0] = 1 - (2 * y * y + 2 * z * z);
    m[1] = 2 * y * x - 2 * z * w;
    m[2] = 2 * y * w + 2 * z * x;
    m[4] = 2 * y * x + 2 * z * w;
    m[5] = 1 - (2 * z * z + 2 * x * x);
    m[6] = 2 * z * y - 2 * x * w;
    m[8] = 2 * z * x - 2 * y * w;
    m[9] = 2 * z * y + 2 * x * w;
    m[10] = 1 - (2 * x * x + 2 * y * y);
}

void kvQuaternionf::getMatrix(kvMatrix44f& out) const {
    getRotationMatrix(out);
    out[3] = out[7] = out[11] = 0;
    out[12] = out[13] = out[14] = 0;
    out[15] = 1;
}

void kvQuaternionf::getRotationRadians(float& ax, float& ay, float& az) const {
    kvMatrix44f m = kvMatrix44f::identityMatrix;
    m.makeQuaternion(*this);
    float k = -m[2];
    if (!(k > -1))
        k = -1;
    else if (k >= 1)
        k = 1;
    ay = std::asin(k);
    if (std::cos(ay) == 0) {
        ax = std::atan2(m[4], m[5]);
        az = 0;
    } else {
        ax = std::atan2(m[6], m[10]);
        az = std::atan2(m[1], m[0]);
    }
}

void kvQuaternionf::multiply(const kvQuaternionf& a, const kvQuaternionf& b) {
    const float rx = a.w * b.x + b.w * a.x + a.y * b.z - a.z * b.y;
    const float ry = a.w * b.y + b.w * a.y + a.z * b.x - a.x * b.z;
    const float rz = a.w * b.z + b.w * a.z + a.x * b.y - a.y * b.x;
    const float rw = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    set(rx, ry, rz, rw);
}

void kvQuaternionf::conjugate(const kvQuaternionf& a) {
    set(-a.x, -a.y, -a.z, a.w);
}

void kvQuaternionf::invert(const kvQuaternionf& a) {
    const float inv = 1.0f / a.dot(a);
    set(-a.x * inv, -a.y * inv, -a.z * inv, a.w * inv);
}

void kvQuaternionf::lerp(float t, const kvQuaternionf& a, const kvQuaternionf& b) {
    const float sign = a.dot(b) < 0 ? -1.0f : 1.0f;
    const float u = 1 - t;
    set(u * a.x + t * (sign * b.x), u * a.y + t * (sign * b.y), u * a.z + t * (sign * b.z),
        u * a.w + t * (sign * b.w));
    const float inv = 1.0f / std::sqrt(dot(*this));
    set(x * inv, y * inv, z * inv, w * inv);
}

void kvQuaternionf::slerp(float t, const kvQuaternionf& a, const kvQuaternionf& b) {
    float d = a.dot(b);
    float sign = 1.0f;
    if (d < 0) {
        sign = -1.0f;
        d = -d;
    }
    float w0, w1;
    if (1 - d <= slerpLinearThreshold) {
        w0 = 1 - t;
        w1 = t;
    } else {
        w0 = evaluate(weightA, t, d);
        w1 = evaluate(weightB, t, d);
    }
    w1 *= sign;
    set(w0 * a.x + w1 * b.x, w0 * a.y + w1 * b.y, w0 * a.z + w1 * b.z, w0 * a.w + w1 * b.w);
}

void kvQuaternionf::fastInterpolation(float t, const kvQuaternionf& a, kvQuaternionf& b) {
    const float u = 1 - t;
    set(u * a.x + t * b.x, u * a.y + t * b.y, u * a.z + t * b.z, u * a.w + t * b.w);
}

} // namespace Zuz::Math
