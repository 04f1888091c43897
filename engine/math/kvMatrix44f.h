#pragma once

#include "engine/math/kvMathResult.h"
#include "engine/math/kvVec3f.h"
#include "engine/math/kvVec4d.h"
#include "engine/math/kvVec4f.h"

#include <type_traits>

namespace Zuz::Math {

template <class Real> struct kvMatrixTraits;
template <> struct kvMatrixTraits<float> {
    using Vec3 = kvVec3f;
    using Vec4 = kvVec4f;
    using Quat = kvQuaternionf;
};
template <> struct kvMatrixTraits<double> {
    using Vec3 = kvVec3d;
    using Vec4 = kvVec4d;
    using Quat = kvQuaterniond;
};

// 4x4 transform stored row by row. Points are row vectors on the left (p' = p.M), the translation
// is in elements 12-14, and A.B applies A first. kvMatrix44f and kvMatrix44d.
template <class Real> class kvTMatrix44 {
public:
    using Vec3 = typename kvMatrixTraits<Real>::Vec3;
    using Vec4 = typename kvMatrixTraits<Real>::Vec4;
    using Quat = typename kvMatrixTraits<Real>::Quat;

    Real m[16] = {};

    constexpr kvTMatrix44() = default;
    constexpr kvTMatrix44(Real m0, Real m1, Real m2, Real m3, Real m4, Real m5, Real m6, Real m7, Real m8,
                          Real m9, Real m10, Real m11, Real m12, Real m13, Real m14, Real m15)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {}

    static const kvTMatrix44 identityMatrix;
    static const kvTMatrix44 zeroMatrix;

    Real& operator[](int k) { return m[k]; }
    const Real& operator[](int k) const { return m[k]; }
    Real& operator()(int row, int col) { return m[4 * row + col]; }
    const Real& operator()(int row, int col) const { return m[4 * row + col]; }

    void makeIdentity() { *this = identityMatrix; }
    static void copyMatrix(Real* dst, const Real* src);
    void transpose(const kvTMatrix44& s);
    void transpose();
    void multiply(const kvTMatrix44& a, const kvTMatrix44& b);
    void multiply(const kvTMatrix44& b);
    void add(const kvTMatrix44& a, const kvTMatrix44& b);
    void subtract(const kvTMatrix44& a, const kvTMatrix44& b);
    void divide(const kvTMatrix44& a, const kvTMatrix44& b);
    bool operator==(const kvTMatrix44& s) const;
    bool operator!=(const kvTMatrix44& s) const { return !(*this == s); }

    void makeTranslation(const Vec3& t);
    void setTranslation(const Vec3& t) { m[12] = t.x, m[13] = t.y, m[14] = t.z; }
    void getTranslation(Vec3& t) const { t.set(m[12], m[13], m[14]); }
    void getTranslation(kvTMatrix44& out, bool full) const;
    void preTranslation(const Vec3& t);
    void postTranslation(const Vec3& t);

    void makeScale(const Vec3& s);
    void makeScale(Real f);
    void makeScale(const Vec3& s, const Vec3& h);
    void setScale(const Vec3& s) { m[0] = s.x, m[5] = s.y, m[10] = s.z; }
    void setScale(const Vec3& s, const Vec3& h);
    void preScale(const Vec3& s);
    void postScale(const Vec3& s);

    void setRotationRadians(Real x, Real y, Real z);
    void setRotationRadians(Real a, const Vec3& axis);
    void makeRotationRadians(Real x, Real y, Real z);
    void makeRotationRadians(Real a, const Vec3& axis);
    void preRotationRadians(Real a, const Vec3& axis);
    void postRotationRadians(Real a, const Vec3& axis);
    void makeRotation(const Vec3& from, const Vec3& to) requires std::is_same_v<Real, float>;
    void getRotationRadians(Real& x, Real& y, Real& z) const;
    void getRotation(kvTMatrix44& out, bool full) const;
    void getScale(kvTMatrix44& out, bool full) const;

    void setQuaternion(const Quat& q);
    void makeQuaternion(const Quat& q);

    kvMathResult decomposeMatrixRadians(const kvTMatrix44& s, Real* v) const;
    void composeMatrixRadians(kvTMatrix44& out, const Real* v) const;
    void composeMatrixDegrees(kvTMatrix44& out, const Real* v) const;

    void makeOrthographicProjection(Real left, Real right, Real bottom, Real top, Real near, Real far);
    void makePerspectiveProjection(Real left, Real right, Real bottom, Real top, Real near, Real far);
    void makePerspectiveProjectionRadians(Real fovX, Real fovY, Real aspect, Real near, Real far);
    void getFrustumParameters(Real& left, Real& right, Real& bottom, Real& top, Real& near, Real& far) const;
    void makeLookAt(const Vec3& eye, const Vec3& center, const Vec3& up);
    // Projections onto a plane: from a point light, and parallel along d.
    void makeShadowMatrix(const kvPlane* plane, const Vec3& light);
    void makeOrthographicProjection(const kvPlane* plane, const Vec3& d);
    void makeLookAtDirection(const Vec3& eye, const Vec3& direction, const Vec3& up);

    kvMathResult invert(const kvTMatrix44& s);
    kvMathResult invertAffine(const kvTMatrix44& s);
    kvMathResult invertOrthonormal(const kvTMatrix44& s);
    kvMathResult invertOrthogonal(const kvTMatrix44& s);
    void adjoint(const kvTMatrix44& s, kvTMatrix44& out) const;
    static Real determinant(const kvTMatrix44& s);

    // Each element is read completely before it is written, so src and dst may be the same array.
    void transformVectors(const Vec3* src, Vec3* dst, unsigned n) const;
    void transformPoints(const Vec3* src, Vec3* dst, unsigned n) const;
    void transformVectors(const Vec4* src, Vec4* dst, unsigned n) const;
    void transformPoints(const Vec4* src, Vec4* dst, unsigned n) const;

    Real getMaxElement() const;

private:
    void setInverseTranslationRow(const kvTMatrix44& s);
};

template <class Real>
const kvTMatrix44<Real> kvTMatrix44<Real>::identityMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
template <class Real> const kvTMatrix44<Real> kvTMatrix44<Real>::zeroMatrix{};

// |a[k] - b[k]| <= tol for all sixteen elements.
bool kvAlmostEqual(const kvMatrix44d& a, const kvMatrix44d& b, double tol);
bool kvAlmostEqualf(const kvMatrix44f& a, const kvMatrix44f& b, float tol);

extern template class kvTMatrix44<float>;
extern template class kvTMatrix44<double>;

} // namespace Zuz::Math
