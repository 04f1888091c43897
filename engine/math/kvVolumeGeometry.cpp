#include "engine/math/kvVolumeGeometry.h"

#include <algorithm>
#include <cmath>

namespace Zuz::Math::VolumeGeometry {

namespace {

constexpr Containment NONE = KV_MATH_CONTAINMENT_RESULTS_NONE;
constexpr Containment PARTIAL = KV_MATH_CONTAINMENT_RESULTS_PARTIAL;
constexpr Containment ALL = KV_MATH_CONTAINMENT_RESULTS_ALL;

float sq(float v) {
    return v * v;
}

bool inside(const Plane& p, const kvVec3f& point) {
    return p.norm.dot(point) - p.offset <= 0;
}

} // namespace

// Boxes -----------------------------------------------------------------------------------------

void empty(Box& b) {
    b = Box{};
}

bool isEmpty(const Box& b) {
    return b.min.x > b.max.x;
}

kvVec3f center(const Box& b) {
    return {b.max.x * 0.5f + b.min.x * 0.5f, b.max.y * 0.5f + b.min.y * 0.5f,
            b.max.z * 0.5f + b.min.z * 0.5f};
}

void corners(const Box& b, kvVec3f* eight) {
    for (int k = 0; k < 8; ++k)
        eight[k].set(k & 4 ? b.max.x : b.min.x, k & 2 ? b.max.y : b.min.y, k & 1 ? b.max.z : b.min.z);
}

bool corner(const Box& b, int region, kvVec3f& out) {
    if (region < 0 || region > 7)
        return false;
    out.set(region & 4 ? b.min.x : b.max.x, region & 2 ? b.min.y : b.max.y, region & 1 ? b.min.z : b.max.z);
    return true;
}

Containment contains(const Box& b, const kvVec3f& p) {
    for (int i = 0; i < 3; ++i)
        if (!(b.min[i] <= p[i] && p[i] <= b.max[i]))
            return NONE;
    return ALL;
}

void extendBy(Box& b, const kvVec3f& p) {
    for (int i = 0; i < 3; ++i) {
        if (p[i] < b.min[i])
            b.min[i] = p[i];
        if (p[i] > b.max[i])
            b.max[i] = p[i];
    }
}

void extendBy(Box& b, const Box& other) {
    if (isEmpty(other))
        return;
    for (int i = 0; i < 3; ++i) {
        b.min[i] = std::min(b.min[i], other.min[i]);
        b.max[i] = std::max(b.max[i], other.max[i]);
    }
}

void extendBy(Box& b, const Sphere& s) {
    if (s.radius < 0)
        return;
    for (int i = 0; i < 3; ++i) {
        b.min[i] = std::min(b.min[i], s.center[i] - s.radius);
        b.max[i] = std::max(b.max[i], s.center[i] + s.radius);
    }
}

void extendBy(Box& b, const Ray& r) {
    extendBy(b, r.pos);
    extendBy(b, r.end());
}

bool intersects(const Box& a, const Box& b) {
    for (int i = 0; i < 3; ++i)
        if (!(a.max[i] >= b.min[i] && b.max[i] >= a.min[i]))
            return false;
    return true;
}

bool intersects(const Box& b, const Sphere& s) {
    if (isEmpty(b) || s.radius < 0)
        return false;
    float d2 = 0;
    for (int i = 0; i < 3; ++i) {
        if (s.center[i] < b.min[i])
            d2 += sq(s.center[i] - b.min[i]);
        else if (s.center[i] > b.max[i])
            d2 += sq(s.center[i] - b.max[i]);
    }
    return d2 <= sq(s.radius);
}

bool intersects(const Box& b, const Plane& p) {
    if (isEmpty(b))
        return false;
    kvVec3f c;
    if (!corner(b, ~p.octant & 7, c))
        return false;
    return inside(p, c);
}

bool intersects(const Box& b, const Ray& r) {
    if (contains(b, r.pos) == ALL)
        return true;
    float tmin = -Fmax, tmax = Fmax;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(r.dir[i]) < kvMathEpsilon) {
            if (r.pos[i] > b.max[i] || r.pos[i] < b.min[i])
                return false;
            continue;
        }
        const float t1 = (b.min[i] - r.pos[i]) / r.dir[i];
        const float t2 = (b.max[i] - r.pos[i]) / r.dir[i];
        tmin = std::max(tmin, std::min(t1, t2));
        tmax = std::min(tmax, std::max(t1, t2));
        if (tmin > tmax || tmax < 0)
            return false;
    }
    return r.len >= std::fabs(tmin);
}

Containment contains(const Box& b, const Box& other) {
    if (isEmpty(b) || isEmpty(other) || !intersects(b, other))
        return NONE;
    for (int i = 0; i < 3; ++i)
        if (!(other.min[i] >= b.min[i] && other.max[i] <= b.max[i]))
            return PARTIAL;
    return ALL;
}

Containment contains(const Box& b, const Plane& p) {
    if (isEmpty(b))
        return NONE;
    return intersects(b, p) ? PARTIAL : NONE;
}

Containment contains(const Box& b, const Sphere& s) {
    if (!intersects(b, s))
        return NONE;
    const float r2 = sq(s.radius);
    for (int i = 0; i < 3; ++i)
        if (r2 > sq(s.center[i] - b.min[i]) || r2 > sq(s.center[i] - b.max[i]))
            return PARTIAL;
    return ALL;
}

Containment contains(const Box& b, const Ray& r) {
    if (isEmpty(b))
        return NONE;
    const bool a = contains(b, r.pos) == ALL;
    const bool e = contains(b, r.end()) == ALL;
    if (a && e)
        return ALL;
    if (!a && !e && !intersects(b, r))
        return NONE;
    return PARTIAL;
}

void transform(Box& b, const kvMatrix44f& m) {
    if (isEmpty(b))
        return;
    Box out;
    out.min.set(m[12], m[13], m[14]);
    out.max = out.min;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const float e = m[4 * j + i];
            const float lo = e * b.min[j], hi = e * b.max[j];
            out.min[i] += std::min(lo, hi);
            out.max[i] += std::max(lo, hi);
        }
    b = out;
}

// Spheres ---------------------------------------------------------------------------------------

void empty(Sphere& s) {
    s.radius = -1.0f;
}

bool isEmpty(const Sphere& s) {
    return s.radius < 0;
}

Containment contains(const Sphere& s, const kvVec3f& p) {
    if (s.radius < 0)
        return NONE;
    return (s.center - p).lengthSquared() <= sq(s.radius) ? ALL : NONE;
}

bool intersects(const Sphere& a, const Sphere& b) {
    if (a.radius < 0 || b.radius < 0)
        return false;
    return sq(a.radius + b.radius) >= (a.center - b.center).lengthSquared();
}

bool intersects(const Sphere& s, const Plane& p) {
    if (s.radius < 0)
        return false;
    return p.norm.dot(s.center) - p.offset <= s.radius;
}

bool intersects(const Sphere& s, const Ray& r) {
    if (s.radius < 0)
        return false;
    const kvVec3f d = s.center - r.pos;
    const float b = d.dot(r.dir);
    const float q = sq(s.radius) + sq(b) - d.lengthSquared();
    if (q < 0)
        return false;
    const float root = std::sqrt(q);
    const float near = b - root, far = b + root;
    return (0 <= near && near <= r.len) || (0 <= far && far <= r.len);
}

Containment contains(const Sphere& s, const Sphere& other) {
    if (s.radius < 0)
        return NONE;
    const float d2 = (s.center - other.center).lengthSquared();
    if (s.radius >= other.radius && d2 <= sq(s.radius - other.radius))
        return ALL;
    if (d2 <= sq(s.radius + other.radius))
        return PARTIAL;
    return NONE;
}

Containment contains(const Sphere& s, const Box& b) {
    if (s.radius < 0)
        return NONE;
    float farSum = 0, nearSum = 0;
    for (int i = 0; i < 3; ++i) {
        const float dmin = sq(s.center[i] - b.min[i]), dmax = sq(s.center[i] - b.max[i]);
        farSum += std::max(dmin, dmax);
        nearSum += std::min(dmin, dmax);
    }
    const float r2 = sq(s.radius);
    if (r2 >= farSum)
        return ALL;
    return nearSum <= r2 ? PARTIAL : NONE;
}

Containment contains(const Sphere& s, const Plane& p) {
    if (s.radius < 0)
        return NONE;
    return intersects(s, p) ? PARTIAL : NONE;
}

Containment contains(const Sphere& s, const Ray& r) {
    if (s.radius < 0)
        return NONE;
    const bool a = contains(s, r.pos) != NONE;
    const bool e = contains(s, r.end()) != NONE;
    if (a && e)
        return ALL;
    if (!a && !e && !intersects(s, r))
        return NONE;
    return PARTIAL;
}

void extendBy(Sphere& s, const kvVec3f& p) {
    if (s.radius < 0) {
        s.center = p;
        s.radius = 0;
        return;
    }
    const float d2 = (s.center - p).lengthSquared();
    if (d2 <= sq(s.radius))
        return;
    const float d = std::sqrt(d2);
    const float k = s.radius / d;
    const kvVec3f far = s.center + (s.center - p) * k;
    s.center = (p + far) * 0.5f;
    s.radius = (d + s.radius) * 0.5f;
}

void extendBy(Sphere& s, const Sphere& other) {
    if (other.radius < 0)
        return;
    if (s.radius < 0) {
        s = other;
        return;
    }
    const kvVec3f d = s.center - other.center;
    const float d2 = d.lengthSquared();
    if (d2 <= kvMathEpsilon) {
        s.radius = std::max(s.radius, other.radius);
        return;
    }
    if (d2 < sq(s.radius - other.radius)) {
        if (other.radius > s.radius)
            s = other;
        return;
    }
    const float len = std::sqrt(d2);
    const kvVec3f u = d / len;
    const kvVec3f far1 = s.center + u * s.radius, far2 = other.center - u * other.radius;
    s.center = (far1 + far2) * 0.5f;
    s.radius = (len + s.radius + other.radius) * 0.5f;
}

void extendBy(Sphere& s, const Box& b) {
    if (isEmpty(b))
        return;
    if (s.radius >= 0) {
        kvVec3f c[8];
        corners(b, c);
        for (const kvVec3f& p : c)
            extendBy(s, p);
        return;
    }
    s.center = center(b);
    s.radius = (b.max - s.center).length();
}

void extendBy(Sphere& s, const Ray& r) {
    extendBy(s, r.pos);
    extendBy(s, r.end());
}

void transform(Sphere& s, const kvMatrix44f& m) {
    if (s.radius < 0)
        return;
    float s2 = 0;
    for (int row = 0; row < 3; ++row)
        s2 = std::max(s2, sq(m[4 * row]) + sq(m[4 * row + 1]) + sq(m[4 * row + 2]));
    s.radius = std::sqrt(s2) * s.radius;
    kvVec3f c;
    c.transformPoint(s.center, m);
    s.center = c;
}

// Planes ----------------------------------------------------------------------------------------

kvVec3f center(const Plane& p) {
    return p.norm * p.offset;
}

Containment contains(const Plane& p, const kvVec3f& point) {
    return inside(p, point) ? ALL : NONE;
}

void extendBy(Plane& p, const kvVec3f& point) {
    p.offset = std::max(p.offset, p.norm.dot(point));
}

void extendBy(Plane& p, const Box& b) {
    if (isEmpty(b))
        return;
    kvVec3f c[8];
    corners(b, c);
    for (const kvVec3f& point : c)
        extendBy(p, point);
}

void extendBy(Plane& p, const Sphere& s) {
    if (s.radius < 0)
        return;
    extendBy(p, s.center + p.norm * s.radius);
}

void extendBy(Plane& p, const Ray& r) {
    extendBy(p, r.pos);
    extendBy(p, r.end());
}

bool intersects(const Plane& a, const Plane& b) {
    if ((a.norm + b.norm).lengthSquared() >= kvMathEpsilon)
        return true;
    return a.offset + b.offset >= 0;
}

bool intersects(const Plane& p, const Ray& r) {
    const float d0 = p.norm.dot(r.pos) - p.offset;
    return d0 <= 0 || d0 + p.norm.dot(r.dir) * r.len <= 0;
}

Containment contains(const Plane& p, const Box& b) {
    if (isEmpty(b))
        return NONE;
    kvVec3f far, near;
    if (!corner(b, p.octant, far) || !corner(b, ~p.octant & 7, near))
        return NONE;
    if (inside(p, far))
        return ALL;
    return inside(p, near) ? PARTIAL : NONE;
}

Containment contains(const Plane& p, const Sphere& s) {
    if (s.radius < 0)
        return NONE;
    const float d = p.norm.dot(s.center) - p.offset;
    if (d <= -s.radius)
        return ALL;
    return d <= s.radius ? PARTIAL : NONE;
}

Containment contains(const Plane& p, const Plane& other) {
    const float k = p.norm.dot(other.norm);
    if (std::fabs(k - 1) < kvMathEpsilon)
        return other.offset <= p.offset ? ALL : NONE;
    if (std::fabs(k + 1) < kvMathEpsilon)
        return inside(p, other.norm * other.offset) ? ALL : NONE;
    return PARTIAL;
}

Containment contains(const Plane& p, const Ray& r) {
    const bool a = inside(p, r.pos), e = inside(p, r.end());
    if (a && e)
        return ALL;
    return a || e ? PARTIAL : NONE;
}

void setNormal(Plane& p, const kvVec3f& v) {
    p.norm = v / v.length();
    p.octant = p.norm.getOctant();
}

void create(Plane& p, const kvVec3f& point, const kvVec3f& normal) {
    setNormal(p, normal);
    p.offset = p.norm.dot(point);
}

void create(Plane& p, const kvVec3f& normal, float offset) {
    setNormal(p, normal);
    p.offset = offset;
}

void create(Plane& p, const kvVec3f& p1, const kvVec3f& p2, const kvVec3f& p3) {
    p.norm.makeNormal(p1, p2, p3);
    p.offset = p1.dot(p.norm);
    p.octant = p.norm.getOctant();
}

void transform(Plane& p, const kvMatrix44f& m) {
    const kvVec3f q = p.norm * p.offset;
    kvVec3f n, moved;
    n.transformVector(p.norm, m);
    n.normalize();
    moved.transformPoint(q, m);
    p.norm = n;
    p.offset = n.dot(moved);
    p.octant = n.getOctant();
}

void findClosestPoint(const Plane& p, const kvVec3f& point, kvVec3f& out) {
    out = point + p.norm * (p.offset - p.norm.dot(point));
}

bool findIntersectionPoint(const Plane& p, const Ray& r, kvVec3f& out) {
    const float dn = p.norm.dot(r.dir);
    if (std::fabs(dn) < kvMathEpsilon)
        return false;
    const float t = (p.offset - p.norm.dot(r.pos)) / dn;
    out = r.pos + r.dir * t;
    if (t < 0)
        return false;
    return r.len < 0 || t <= r.len;
}

// Rays ------------------------------------------------------------------------------------------

void make(Ray& r, const kvVec3f& start, const kvVec3f& end) {
    r.pos = start;
    r.dir = end - start;
    r.len = r.dir.length();
    if (r.len > kvMathEpsilon)
        r.dir = r.dir / r.len;
}

void transform(Ray& r, const kvMatrix44f& m) {
    const kvVec3f end = r.end();
    kvVec3f a, b;
    a.transformPoint(r.pos, m);
    b.transformPoint(end, m);
    r.pos = a;
    r.dir = b - a;
    r.len = r.dir.length();
    r.dir = r.dir / r.len;
}

float intersectRayTriangle(const Ray& r, const kvVec3f& p0, const kvVec3f& p1, const kvVec3f& p2,
                           kvVec3f& hit, kvVec3f& normal, unsigned sides) {
    kvVec3f n;
    n.cross(p1 - p0, p2 - p0);
    n.normalize();
    normal = n;
    const float a = n.dot(r.dir);
    if (std::fabs(a) <= kvMathEpsilon || std::isnan(a))
        return -2.0f;
    const bool againstNormal = std::signbit(a);
    if ((sides == 0 && !againstNormal) || (sides == 1 && againstNormal) || sides > 2)
        return -2.0f;
    const float t = -n.dot(r.pos - p0) / a;
    if (std::signbit(t) || t > r.len)
        return -3.0f;
    const kvVec3f h = r.pos + r.dir * t;
    hit = h;
    kvVec3f c0, c1, c2;
    c0.cross(p0 - h, p1 - h);
    c1.cross(p1 - h, p2 - h);
    c2.cross(p2 - h, p0 - h);
    const int negatives = std::signbit(n.dot(c0)) + std::signbit(n.dot(c1)) + std::signbit(n.dot(c2));
    return negatives == 0 || negatives == 3 ? t : -4.0f;
}

// Plane projections -----------------------------------------------------------------------------

template <class Real>
void makeShadowMatrix(kvTMatrix44<Real>& m, const kvVec3f& norm, float offset, const kvTVec3<Real>& light) {
    const Real plane[4] = {norm.x, norm.y, norm.z, -Real(offset)};
    const Real lh[4] = {light.x, light.y, light.z, 1};
    const Real k = plane[0] * lh[0] + plane[1] * lh[1] + plane[2] * lh[2] + plane[3];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m(r, c) = (r == c ? k : Real(0)) - plane[r] * lh[c];
}

template <class Real>
void makeOrthographicProjection(kvTMatrix44<Real>& m, const kvVec3f& norm, float offset,
                                const kvTVec3<Real>& d) {
    const Real n[3] = {norm.x, norm.y, norm.z};
    const Real nd = n[0] * d.x + n[1] * d.y + n[2] * d.z;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m(r, c) = (r == c ? nd : Real(0)) - n[r] * d[c];
    for (int c = 0; c < 3; ++c)
        m(3, c) = Real(offset) * d[c];
    m[3] = m[7] = m[11] = 0;
    m[15] = nd;
}

template void makeShadowMatrix<float>(kvMatrix44f&, const kvVec3f&, float, const kvVec3f&);
template void makeShadowMatrix<double>(kvMatrix44d&, const kvVec3f&, float, const kvVec3d&);
template void makeOrthographicProjection<float>(kvMatrix44f&, const kvVec3f&, float, const kvVec3f&);
template void makeOrthographicProjection<double>(kvMatrix44d&, const kvVec3f&, float, const kvVec3d&);

} // namespace Zuz::Math::VolumeGeometry
