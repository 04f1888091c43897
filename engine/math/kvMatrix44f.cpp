#include "engine/math/kvMatrix44f.h"

#include "engine/math/kvQuaternionf.h"

#include <cfloat>
#include <cmath>

namespace Zuz::Math {

namespace {

template <class Real> struct Limits;
template <> struct Limits<float> {
    static constexpr float invertMin = FLT_MIN;
    static constexpr float normaliseMin = FLT_MIN;
    static constexpr float degree = 0.0174532924f;
};
template <> struct Limits<double> {
    static constexpr double invertMin = kvMathEpsilon;
    static constexpr double normaliseMin = DBL_MIN;
    static constexpr double degree = 0.0174532925199433;
};

constexpr float eps6 = 1e-6f;
constexpr float singlePi = 3.14159274f;

template <class Vec> void normaliseIfLong(Vec& v, double minSquared) {
    const auto sq = v.lengthSquared();
    if (sq > minSquared)
        v *= decltype(sq)(1) / std::sqrt(sq);
}

template <class Real> void sinCos(Real angle, Real& s, Real& c) {
    if (angle == 0) {
        s = 0;
        c = 1;
    } else {
        s = std::sin(angle);
        c = std::cos(angle);
    }
}

// Rows of the upper 3x3 made orthonormal by Gram-Schmidt; the scales and shears are the raw projections.
template <class Real> struct Orthonormal {
    kvTVec3<Real> r0, r1, r2;
    Real sx, sy, sz, hxy, hxz, hyz;
    bool reflected;
};

template <class Real> Orthonormal<Real> orthonormalise(kvTVec3<Real> r0, kvTVec3<Real> r1, kvTVec3<Real> r2) {
    Orthonormal<Real> o;
    o.sx = r0.length();
    r0 *= Real(1) / o.sx;
    o.hxy = r0.dot(r1);
    r1 -= r0 * o.hxy;
    o.sy = r1.length();
    r1 *= Real(1) / o.sy;
    o.hxz = r0.dot(r2);
    r2 -= r0 * o.hxz;
    o.hyz = r1.dot(r2);
    r2 -= r1 * o.hyz;
    o.sz = r2.length();
    r2 *= Real(1) / o.sz;
    kvTVec3<Real> c;
    c.cross(r1, r2);
    o.reflected = r0.dot(c) < 0;
    if (o.reflected) {
        r0 = -r0, r1 = -r1, r2 = -r2;
    }
    o.r0 = r0, o.r1 = r1, o.r2 = r2;
    return o;
}

template <class Real> Orthonormal<Real> orthonormaliseScaled(const kvTMatrix44<Real>& mat) {
    kvTVec3<Real> r0(mat[0], mat[1], mat[2]), r1(mat[4], mat[5], mat[6]), r2(mat[8], mat[9], mat[10]);
    if (mat[15] != 1) {
        const Real inv = Real(1) / mat[15];
        r0 *= inv, r1 *= inv, r2 *= inv;
    }
    return orthonormalise(r0, r1, r2);
}

template <class Real> void eulerFromRows(const Orthonormal<Real>& o, Real& x, Real& y, Real& z) {
    Real k = -o.r0.z;
    if (!(k > -1))
        k = -1;
    else if (k >= 1)
        k = 1;
    y = std::asin(k);
    if (std::cos(y) == 0) {
        x = std::atan2(o.r1.x, o.r1.y);
        z = 0;
    } else {
        x = std::atan2(o.r1.z, o.r2.z);
        z = std::atan2(o.r0.y, o.r0.x);
    }
}

// Cofactors are summed in double: the float inverse then stays accurate to its last bits.
template <class Real> double minor3(const kvTMatrix44<Real>& s, int row, int col) {
    int r[3], c[3];
    for (int i = 0, n = 0; i < 4; ++i)
        if (i != row)
            r[n++] = i;
    for (int j = 0, n = 0; j < 4; ++j)
        if (j != col)
            c[n++] = j;
    const auto e = [&](int i, int j) { return static_cast<double>(s(r[i], c[j])); };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
           e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

} // namespace

template <class Real> void kvTMatrix44<Real>::copyMatrix(Real* dst, const Real* src) {
    for (int k = 0; k < 16; ++k)
        dst[k] = src[k];
}

template <class Real> void kvTMatrix44<Real>::transpose(const kvTMatrix44& s) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            (*this)(r, c) = s(c, r);
}

template <class Real> void kvTMatrix44<Real>::transpose() {
    const kvTMatrix44 s = *this;
    transpose(s);
}

template <class Real> void kvTMatrix44<Real>::multiply(const kvTMatrix44& a, const kvTMatrix44& b) {
    kvTMatrix44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
    *this = r;
}

template <class Real> void kvTMatrix44<Real>::multiply(const kvTMatrix44& b) {
    multiply(b, kvTMatrix44(*this));
}

template <class Real> void kvTMatrix44<Real>::add(const kvTMatrix44& a, const kvTMatrix44& b) {
    for (int k = 0; k < 16; ++k)
        m[k] = a.m[k] + b.m[k];
}

template <class Real> void kvTMatrix44<Real>::subtract(const kvTMatrix44& a, const kvTMatrix44& b) {
    for (int k = 0; k < 16; ++k)
        m[k] = a.m[k] - b.m[k];
}

template <class Real> void kvTMatrix44<Real>::divide(const kvTMatrix44& a, const kvTMatrix44& b) {
    for (int k = 0; k < 16; ++k)
        m[k] = a.m[k] / b.m[k];
}

template <class Real> bool kvTMatrix44<Real>::operator==(const kvTMatrix44& s) const {
    for (int k = 0; k < 16; ++k)
        if (!(static_cast<float>(std::fabs(s.m[k] - m[k])) < kvMathEpsilon))
            return false;
    return true;
}

template <class Real> void kvTMatrix44<Real>::makeTranslation(const Vec3& t) {
    makeIdentity();
    setTranslation(t);
}

template <class Real> void kvTMatrix44<Real>::getTranslation(kvTMatrix44& out, bool full) const {
    if (full)
        out.makeTranslation(Vec3(m[12], m[13], m[14]));
    else
        out.setTranslation(Vec3(m[12], m[13], m[14]));
}

template <class Real> void kvTMatrix44<Real>::preTranslation(const Vec3& t) {
    for (int c = 0; c < 4; ++c)
        m[12 + c] += t.x * m[c] + t.y * m[4 + c] + t.z * m[8 + c];
}

template <class Real> void kvTMatrix44<Real>::postTranslation(const Vec3& t) {
    for (int r = 0; r < 4; ++r) {
        const Real w = m[4 * r + 3];
        m[4 * r] += w * t.x;
        m[4 * r + 1] += w * t.y;
        m[4 * r + 2] += w * t.z;
    }
}

template <class Real> void kvTMatrix44<Real>::makeScale(const Vec3& s) {
    makeIdentity();
    setScale(s);
}

template <class Real> void kvTMatrix44<Real>::makeScale(Real f) {
    makeIdentity();
    m[0] = m[5] = m[10] = f;
}

template <class Real> void kvTMatrix44<Real>::makeScale(const Vec3& s, const Vec3& h) {
    makeIdentity();
    setScale(s, h);
}

template <class Real> void kvTMatrix44<Real>::setScale(const Vec3& s, const Vec3& h) {
    m[0] = s.x;
    m[4] = s.y * h.x;
    m[5] = s.y;
    m[8] = s.z * h.y;
    m[9] = s.z * h.z;
    m[10] = s.z;
}

template <class Real> void kvTMatrix44<Real>::preScale(const Vec3& s) {
    for (int c = 0; c < 4; ++c) {
        m[c] *= s.x;
        m[4 + c] *= s.y;
        m[8 + c] *= s.z;
    }
}

template <class Real> void kvTMatrix44<Real>::postScale(const Vec3& s) {
    for (int r = 0; r < 4; ++r) {
        m[4 * r] *= s.x;
        m[4 * r + 1] *= s.y;
        m[4 * r + 2] *= s.z;
    }
}

template <class Real> void kvTMatrix44<Real>::setRotationRadians(Real x, Real y, Real z) {
    Real sx, cx, sy, cy, sz, cz;
    sinCos(x, sx, cx);
    sinCos(y, sy, cy);
    sinCos(z, sz, cz);
    m[0] = cy * cz;
    m[1] = cy * sz;
    m[2] = -sy;
    m[4] = sx * sy * cz - cx * sz;
    m[5] = sx * sy * sz + cx * cz;
    m[6] = sx * cy;
    m[8] = cx * sy * cz + sx * sz;
    m[9] = cx * sy * sz - sx * cz;
    m[10] = cx * cy;
}

template <class Real> void kvTMatrix44<Real>::setRotationRadians(Real a, const Vec3& u) {
    const Real c = std::cos(a), s = std::sin(a), t = 1 - c;
    m[0] = t * u.x * u.x + c;
    m[1] = t * u.x * u.y + s * u.z;
    m[2] = t * u.x * u.z - s * u.y;
    m[4] = t * u.y * u.x - s * u.z;
    m[5] = t * u.y * u.y + c;
    m[6] = t * u.y * u.z + s * u.x;
    m[8] = t * u.z * u.x + s * u.y;
    m[9] = t * u.z * u.y - s * u.x;
    m[10] = t * u.z * u.z + c;
}

namespace {
template <class Real> void clearProjective(kvTMatrix44<Real>& mat) {
    mat[3] = mat[7] = mat[11] = 0;
    mat[12] = mat[13] = mat[14] = 0;
    mat[15] = 1;
}
} // namespace

template <class Real> void kvTMatrix44<Real>::makeRotationRadians(Real x, Real y, Real z) {
    setRotationRadians(x, y, z);
    clearProjective(*this);
}

template <class Real> void kvTMatrix44<Real>::makeRotationRadians(Real a, const Vec3& axis) {
    setRotationRadians(a, axis);
    clearProjective(*this);
}

template <class Real> void kvTMatrix44<Real>::preRotationRadians(Real a, const Vec3& axis) {
    kvTMatrix44 r;
    r.makeRotationRadians(a, axis);
    multiply(r, kvTMatrix44(*this));
}

template <class Real> void kvTMatrix44<Real>::postRotationRadians(Real a, const Vec3& axis) {
    kvTMatrix44 r;
    r.makeRotationRadians(a, axis);
    multiply(kvTMatrix44(*this), r);
}

template <class Real>
void kvTMatrix44<Real>::makeRotation(const Vec3& from, const Vec3& to) requires std::is_same_v<Real, float> {
    const Real d = to.dot(from);
    if (std::fabs(d - 1) <= eps6) {
        makeIdentity();
        return;
    }
    if (std::fabs(d + 1) <= eps6) {
        Vec3 a;
        a.cross(to, Vec3::XVector);
        if (a.lengthSquared() <= eps6)
            a.cross(to, Vec3::YVector);
        a.normalize();
        makeRotationRadians(singlePi, a);
        return;
    }
    Vec3 a, b;
    a.cross(from, to);
    a.normalize();
    b.cross(a, from);
    kvTMatrix44 f = identityMatrix;
    f(0, 0) = from.x, f(0, 1) = from.y, f(0, 2) = from.z;
    f(1, 0) = b.x, f(1, 1) = b.y, f(1, 2) = b.z;
    f(2, 0) = a.x, f(2, 1) = a.y, f(2, 2) = a.z;
    const Vec3 c(to.dot(from), to.dot(b), to.dot(a));
    kvTMatrix44 g = identityMatrix;
    g(0, 0) = c.x, g(0, 1) = c.y, g(0, 2) = c.z;
    g(1, 0) = -c.y, g(1, 1) = c.x, g(1, 2) = c.z;
    kvTMatrix44 ft;
    ft.transpose(f);
    multiply(ft, g);
    multiply(kvTMatrix44(*this), f);
}

template <class Real> void kvTMatrix44<Real>::getRotationRadians(Real& x, Real& y, Real& z) const {
    eulerFromRows(orthonormaliseScaled(*this), x, y, z);
}

template <class Real> void kvTMatrix44<Real>::getRotation(kvTMatrix44& out, bool full) const {
    const Orthonormal<Real> o = orthonormaliseScaled(*this);
    out[0] = o.r0.x, out[1] = o.r0.y, out[2] = o.r0.z;
    out[4] = o.r1.x, out[5] = o.r1.y, out[6] = o.r1.z;
    out[8] = o.r2.x, out[9] = o.r2.y, out[10] = o.r2.z;
    if (full)
        clearProjective(out);
}

template <class Real> void kvTMatrix44<Real>::getScale(kvTMatrix44& out, bool full) const {
    const Orthonormal<Real> o = orthonormaliseScaled(*this);
    if (full)
        out.makeIdentity();
    const Real sign = o.reflected ? Real(-1) : Real(1);
    out[0] = sign * o.sx;
    out[4] = o.hxy;
    out[5] = sign * o.sy;
    out[8] = o.hxz;
    out[9] = o.hyz;
    out[10] = sign * o.sz;
}

template <class Real> void kvTMatrix44<Real>::setQuaternion(const Quat& q) {
    const Real len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    const Real x = q.x / len, y = q.y / len, z = q.z / len, w = q.w / len;
    m[0] = 1 - 2 * (y * y + z * z);
    m[1] = 2 * (x * y - z * w);
    m[2] = 2 * (z * x + w * y);
    m[4] = 2 * (x * y + z * w);
    m[5] = 1 - 2 * (z * z + x * x);
    m[6] = 2 * (y * z - x * w);
    m[8] = 2 * (z * x - w * y);
    m[9] = 2 * (y * z + x * w);
    m[10] = 1 - 2 * (x * x + y * y);
}

template <class Real> void kvTMatrix44<Real>::makeQuaternion(const Quat& q) {
    setQuaternion(q);
    clearProjective(*this);
}

template <class Real>
kvMathResult kvTMatrix44<Real>::decomposeMatrixRadians(const kvTMatrix44& s, Real* v) const {
    kvTMatrix44 w = s;
    if (w[15] == 0)
        return kFailure;
    if (w[15] != 1) {
        const Real h = w[15];
        for (Real& e : w.m)
            e /= h;
    }
    w[3] = w[7] = w[11] = 0;
    w[15] = 1;
    if (determinant(w) == 0)
        return kFailure;
    v[0] = w[12], v[1] = w[13], v[2] = w[14];
    const Orthonormal<Real> o = orthonormalise(
        kvTVec3<Real>(w[0], w[1], w[2]), kvTVec3<Real>(w[4], w[5], w[6]), kvTVec3<Real>(w[8], w[9], w[10]));
    v[9] = o.hxy / o.sy;
    v[10] = o.hxz / o.sz;
    v[11] = o.hyz / o.sz;
    const Real sign = o.reflected ? Real(-1) : Real(1);
    v[6] = sign * o.sx, v[7] = sign * o.sy, v[8] = sign * o.sz;
    eulerFromRows(o, v[3], v[4], v[5]);
    return kSuccess;
}

template <class Real> void kvTMatrix44<Real>::composeMatrixRadians(kvTMatrix44& out, const Real* v) const {
    kvTMatrix44 s;
    s.makeScale(Vec3(v[6], v[7], v[8]), Vec3(v[9], v[10], v[11]));
    out.makeRotationRadians(v[3], v[4], v[5]);
    out.multiply(s, kvTMatrix44(out));
    out[12] = v[0], out[13] = v[1], out[14] = v[2];
}

template <class Real> void kvTMatrix44<Real>::composeMatrixDegrees(kvTMatrix44& out, const Real* v) const {
    Real radians[12];
    for (int i = 0; i < 12; ++i)
        radians[i] = v[i];
    for (int i = 3; i < 6; ++i)
        radians[i] = v[i] * Limits<Real>::degree;
    composeMatrixRadians(out, radians);
}

template <class Real>
void kvTMatrix44<Real>::makeOrthographicProjection(Real l, Real r, Real b, Real t, Real n, Real f) {
    *this = zeroMatrix;
    m[0] = 2 / (r - l);
    m[5] = 2 / (t - b);
    m[10] = -2 / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    m[15] = 1;
}

template <class Real>
void kvTMatrix44<Real>::makePerspectiveProjection(Real l, Real r, Real b, Real t, Real n, Real f) {
    *this = zeroMatrix;
    m[0] = 2 * n / (r - l);
    m[5] = 2 * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    m[11] = -1;
    m[14] = -2 * f * n / (f - n);
}

template <class Real>
void kvTMatrix44<Real>::makePerspectiveProjectionRadians(Real fovX, Real fovY, Real aspect, Real n, Real f) {
    Real h, v;
    if (!(fovX < 0)) {
        h = fovX;
        v = 2 * std::atan(std::tan(fovX / 2) * n / aspect / n);
    } else {
        v = fovY;
        h = 2 * std::atan(std::tan(fovY / 2) * n * aspect / n);
    }
    const Real r = std::tan(h / 2) * n, l = -r;
    const Real b = -std::tan(v / 2) * n, t = -b;
    makePerspectiveProjection(l, r, b, t, n, f);
}

template <class Real>
void kvTMatrix44<Real>::getFrustumParameters(Real& l, Real& r, Real& b, Real& t, Real& n, Real& f) const {
    const Real k = m[14] / 2, a = 1 - m[10], c = m[10] + 1;
    if (a == 0 || c == 0 || m[0] == 0)
        return;
    n = -k * (c / a + 1);
    f = k * (a / c + 1);
    const Real kx = n / m[0];
    l = -(1 - m[8]) * kx;
    r = l + 2 * kx;
    const Real ky = n / m[5];
    b = -(1 - m[9]) * ky;
    t = b + 2 * ky;
}

template <class Real>
void kvTMatrix44<Real>::makeLookAt(const Vec3& eye, const Vec3& center, const Vec3& up) {
    makeLookAtDirection(eye, center - eye, up);
}

template <class Real>
void kvTMatrix44<Real>::makeLookAtDirection(const Vec3& eye, const Vec3& direction, const Vec3& up) {
    Vec3 z = -direction, u = up, x, y;
    normaliseIfLong(z, Limits<Real>::normaliseMin);
    normaliseIfLong(u, Limits<Real>::normaliseMin);
    x.cross(u, z);
    normaliseIfLong(x, Limits<Real>::normaliseMin);
    y.cross(z, x);
    m[0] = x.x, m[1] = y.x, m[2] = z.x, m[3] = 0;
    m[4] = x.y, m[5] = y.y, m[6] = z.y, m[7] = 0;
    m[8] = x.z, m[9] = y.z, m[10] = z.z, m[11] = 0;
    m[12] = -x.dot(eye), m[13] = -y.dot(eye), m[14] = -z.dot(eye), m[15] = 1;
}

template <class Real> void kvTMatrix44<Real>::adjoint(const kvTMatrix44& s, kvTMatrix44& out) const {
    kvTMatrix44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r(j, i) = static_cast<Real>(((i + j) & 1 ? -1.0 : 1.0) * minor3(s, i, j));
    out = r;
}

template <class Real> Real kvTMatrix44<Real>::determinant(const kvTMatrix44& s) {
    return static_cast<Real>(s[0] * minor3(s, 0, 0) - s[1] * minor3(s, 0, 1) + s[2] * minor3(s, 0, 2) -
                             s[3] * minor3(s, 0, 3));
}

template <class Real> kvMathResult kvTMatrix44<Real>::invert(const kvTMatrix44& s) {
    kvTMatrix44 t;
    adjoint(s, t);
    const Real d = determinant(s);
    if (std::fabs(d) < Limits<Real>::invertMin)
        return kFailure;
    const Real inv = 1 / d;
    for (int k = 0; k < 16; ++k)
        m[k] = t[k] * inv;
    return kSuccess;
}

template <class Real> void kvTMatrix44<Real>::setInverseTranslationRow(const kvTMatrix44& s) {
    for (int c = 0; c < 3; ++c)
        m[12 + c] = -(s[12] * m[c] + s[13] * m[4 + c] + s[14] * m[8 + c]);
    m[3] = m[7] = m[11] = 0;
    m[15] = 1;
}

template <class Real> kvMathResult kvTMatrix44<Real>::invertAffine(const kvTMatrix44& s) {
    const Real terms[6] = {s[0] * s[5] * s[10], s[1] * s[6] * s[8],   s[2] * s[4] * s[9],
                           -s[2] * s[5] * s[8], -s[1] * s[4] * s[10], -s[0] * s[6] * s[9]};
    Real pos = 0, neg = 0;
    for (Real term : terms)
        (term >= 0 ? pos : neg) += term;
    const Real det = pos + neg;
    if (pos - neg == 0 || std::fabs(det / (pos - neg)) < kvMathEpsilon)
        return invert(s);
    const Real i = 1 / det;
    m[0] = (s[5] * s[10] - s[6] * s[9]) * i;
    m[1] = -(s[1] * s[10] - s[9] * s[2]) * i;
    m[2] = (s[1] * s[6] - s[5] * s[2]) * i;
    m[4] = -(s[4] * s[10] - s[8] * s[6]) * i;
    m[5] = (s[0] * s[10] - s[8] * s[2]) * i;
    m[6] = -(s[0] * s[6] - s[4] * s[2]) * i;
    m[8] = (s[4] * s[9] - s[8] * s[5]) * i;
    m[9] = -(s[0] * s[9] - s[8] * s[1]) * i;
    m[10] = (s[0] * s[5] - s[4] * s[1]) * i;
    setInverseTranslationRow(s);
    return kSuccess;
}

template <class Real> kvMathResult kvTMatrix44<Real>::invertOrthonormal(const kvTMatrix44& s) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            (*this)(r, c) = s(c, r);
    setInverseTranslationRow(s);
    return kSuccess;
}

template <class Real> kvMathResult kvTMatrix44<Real>::invertOrthogonal(const kvTMatrix44& s) {
    const Real q = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
    if (std::fabs(q) < kvMathEpsilon)
        return invert(s);
    const Real inv = 1 / q;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            (*this)(r, c) = s(c, r) * inv;
    setInverseTranslationRow(s);
    return kSuccess;
}

template <class Real> void kvTMatrix44<Real>::transformVectors(const Vec3* src, Vec3* dst, unsigned n) const {
    // A local copy: stores through dst could otherwise alias the elements and force reloads.
    const kvTMatrix44 local = *this;
    const Real* e = local.m;
    for (unsigned i = 0; i < n; ++i) {
        const Vec3 v = src[i];
        dst[i].set(v.x * e[0] + v.y * e[4] + v.z * e[8], v.x * e[1] + v.y * e[5] + v.z * e[9],
                   v.x * e[2] + v.y * e[6] + v.z * e[10]);
    }
}

template <class Real> void kvTMatrix44<Real>::transformPoints(const Vec3* src, Vec3* dst, unsigned n) const {
    // A local copy: stores through dst could otherwise alias the elements and force reloads.
    const kvTMatrix44 local = *this;
    const Real* e = local.m;
    for (unsigned i = 0; i < n; ++i) {
        const Vec3 v = src[i];
        Real x = v.x * e[0] + v.y * e[4] + v.z * e[8] + e[12];
        Real y = v.x * e[1] + v.y * e[5] + v.z * e[9] + e[13];
        Real z = v.x * e[2] + v.y * e[6] + v.z * e[10] + e[14];
        const Real w = v.x * e[3] + v.y * e[7] + v.z * e[11] + e[15];
        if (w != 1) {
            const Real inv =
                Real(1) / (std::fabs(static_cast<float>(w)) < kvMathEpsilon ? Real(kvMathEpsilon) : w);
            x *= inv, y *= inv, z *= inv;
        }
        dst[i].set(x, y, z);
    }
}

template <class Real> void kvTMatrix44<Real>::transformVectors(const Vec4* src, Vec4* dst, unsigned n) const {
    // A local copy: stores through dst could otherwise alias the elements and force reloads.
    const kvTMatrix44 local = *this;
    const Real* e = local.m;
    for (unsigned i = 0; i < n; ++i) {
        const Vec4 v = src[i];
        dst[i].x = v.x * e[0] + v.y * e[4] + v.z * e[8];
        dst[i].y = v.x * e[1] + v.y * e[5] + v.z * e[9];
        dst[i].z = v.x * e[2] + v.y * e[6] + v.z * e[10];
        dst[i].w = v.w;
    }
}

template <class Real> void kvTMatrix44<Real>::transformPoints(const Vec4* src, Vec4* dst, unsigned n) const {
    // A local copy: stores through dst could otherwise alias the elements and force reloads.
    const kvTMatrix44 local = *this;
    const Real* e = local.m;
    for (unsigned i = 0; i < n; ++i) {
        const Vec4 v = src[i];
        dst[i].x = v.x * e[0] + v.y * e[4] + v.z * e[8] + v.w * e[12];
        dst[i].y = v.x * e[1] + v.y * e[5] + v.z * e[9] + v.w * e[13];
        dst[i].z = v.x * e[2] + v.y * e[6] + v.z * e[10] + v.w * e[14];
        dst[i].w = v.x * e[3] + v.y * e[7] + v.z * e[11] + v.w * e[15];
    }
}

template <class Real> Real kvTMatrix44<Real>::getMaxElement() const {
    Real largest = 0;
    for (Real e : m)
        if (std::fabs(e) > largest)
            largest = std::fabs(e);
    return largest;
}

bool kvAlmostEqual(const kvMatrix44d& a, const kvMatrix44d& b, double tol) {
    for (int k = 0; k < 16; ++k)
        if (!(std::fabs(a[k] - b[k]) <= tol))
            return false;
    return true;
}

bool kvAlmostEqualf(const kvMatrix44f& a, const kvMatrix44f& b, float tol) {
    for (int k = 0; k < 16; ++k)
        if (!(static_cast<float>(std::fabs(a[k] - b[k])) <= tol))
            return false;
    return true;
}

template class kvTMatrix44<float>;
template class kvTMatrix44<double>;

} // namespace Zuz::Math
