#include "main/debug/testdrive/CalcPosture.h"

#include <cmath>

namespace {

stVector3 midpoint(const stVector3& a, const stVector3& b) {
    return {0.5f * a.x + 0.5f * b.x, 0.5f * a.y + 0.5f * b.y, 0.5f * a.z + 0.5f * b.z};
}

// The direction from `from` to `to` at unit length; zero when it has no (or no defined) length.
stVector3 unitFromTo(const stVector3& from, const stVector3& to) {
    const stVector3 d{to.x - from.x, to.y - from.y, to.z - from.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(len > 0.0f))
        return {0.0f, 0.0f, 0.0f};
    const float inv = 1.0f / len;
    return {d.x * inv, d.y * inv, d.z * inv};
}

void posture(const stVector3& p0, const stVector3& p1, const stVector3& p2, const stVector3& p3,
             stVector3& side, stVector3& forward, float& height) {
    const stVector3 front = midpoint(p0, p1);
    const stVector3 rear = midpoint(p2, p3);
    const stVector3 side02 = midpoint(p0, p2);
    const stVector3 side13 = midpoint(p1, p3);
    forward = unitFromTo(rear, front);
    side = unitFromTo(side02, side13);
    height = (p0.y + p1.y + p3.y + p2.y) * 0.25f;
}

} // namespace

void CalcPosture(const stVector3* points, stVector3* axes, float* height) {
    CalcPosture(&points[0], &points[1], &points[2], &points[3], axes, height);
}

void CalcPosture(const stVector3* p0, const stVector3* p1, const stVector3* p2, const stVector3* p3,
                 stVector3* axes, float* height) {
    posture(*p0, *p1, *p2, *p3, axes[0], axes[2], *height);
}

void CalcPosture(const stVector3* p0, const stVector3* p1, const stVector3* p2, const stVector3* p3,
                 stMatrix* m) {
    const float tx = m->m[12];
    const float tz = m->m[14];
    stVector3 side{};
    stVector3 forward{};
    float height = 0.0f;
    posture(*p0, *p1, *p2, *p3, side, forward, height);
    for (int i = 0; i < 16; ++i)
        m->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    m->m[0] = side.x;
    m->m[1] = side.y;
    m->m[2] = side.z;
    m->m[8] = forward.x;
    m->m[9] = forward.y;
    m->m[10] = forward.z;
    m->m[12] = tx;
    m->m[13] = height;
    m->m[14] = tz;
}

int ChkCicAndLine(float cx, float cy, float r, float x1, float y1, float x2, float y2) {
    const float r2 = r * r;
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float len2 = dx * dx + dy * dy;
    const float s = (cx - x1) * (cx - x1) + (cy - y1) * (cy - y1);
    if (len2 == 0.0f)
        return s <= r2 ? 1 : 0;
    if (s < r2)
        return 1;
    if ((cx - x2) * (cx - x2) + (cy - y2) * (cy - y2) < r2)
        return 1;
    const float t = (dx * (cx - x1) + dy * (cy - y1)) / len2;
    if (t <= 0.0f || t >= 1.0f)
        return 0;
    return 1;
}
