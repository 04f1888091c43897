#include "engine/math/kvMatrix44f.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

using namespace Zuz::Math;

namespace {

// A matrix of the column-vector convention, as the OpenGL reference pages write it: R[row][col].
struct GlMatrix {
    double r[4][4] = {};
};

// Our row-vector matrix is the transpose of the OpenGL one.
void expectTransposeOf(const kvMatrix44f& ours, const GlMatrix& gl, float tol = 2e-6f) {
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const double ref = gl.r[col][row];
            EXPECT_NEAR(ours(row, col), ref, tol * std::max(1.0, std::fabs(ref)))
                << "element " << row << "," << col;
        }
}

GlMatrix glFrustum(double l, double r, double b, double t, double n, double f) {
    GlMatrix g;
    g.r[0][0] = 2 * n / (r - l);
    g.r[0][2] = (r + l) / (r - l);
    g.r[1][1] = 2 * n / (t - b);
    g.r[1][2] = (t + b) / (t - b);
    g.r[2][2] = -(f + n) / (f - n);
    g.r[2][3] = -2 * f * n / (f - n);
    g.r[3][2] = -1;
    return g;
}

GlMatrix glOrtho(double l, double r, double b, double t, double n, double f) {
    GlMatrix g;
    g.r[0][0] = 2 / (r - l);
    g.r[0][3] = -(r + l) / (r - l);
    g.r[1][1] = 2 / (t - b);
    g.r[1][3] = -(t + b) / (t - b);
    g.r[2][2] = -2 / (f - n);
    g.r[2][3] = -(f + n) / (f - n);
    g.r[3][3] = 1;
    return g;
}

GlMatrix gluPerspective(double fovyDegrees, double aspect, double n, double f) {
    const double ct = 1 / std::tan(fovyDegrees * M_PI / 360);
    GlMatrix g;
    g.r[0][0] = ct / aspect;
    g.r[1][1] = ct;
    g.r[2][2] = (f + n) / (n - f);
    g.r[2][3] = 2 * f * n / (n - f);
    g.r[3][2] = -1;
    return g;
}

GlMatrix gluLookAt(const double eye[3], const double center[3], const double up[3]) {
    double fw[3] = {center[0] - eye[0], center[1] - eye[1], center[2] - eye[2]};
    auto normalise = [](double* v) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
    };
    auto cross = [](const double* a, const double* b, double* o) {
        o[0] = a[1] * b[2] - a[2] * b[1];
        o[1] = a[2] * b[0] - a[0] * b[2];
        o[2] = a[0] * b[1] - a[1] * b[0];
    };
    normalise(fw);
    double s[3], u[3];
    cross(fw, up, s);
    normalise(s);
    cross(s, fw, u);
    GlMatrix g;
    for (int i = 0; i < 3; ++i) {
        g.r[0][i] = s[i];
        g.r[1][i] = u[i];
        g.r[2][i] = -fw[i];
    }
    for (int row = 0; row < 3; ++row)
        g.r[row][3] = -(g.r[row][0] * eye[0] + g.r[row][1] * eye[1] + g.r[row][2] * eye[2]);
    g.r[3][3] = 1;
    return g;
}

kvMatrix44f randomMatrix(std::mt19937& rng, double spread = 1.0) {
    std::uniform_real_distribution<float> d(-1, 1);
    kvMatrix44f m;
    for (float& e : m.m)
        e = d(rng) * spread;
    return m;
}

// Rotation, non-uniform scale in [0.5, 2] and translation, plus a small projective part: well-conditioned.
kvMatrix44f wellConditioned(std::mt19937& rng, bool affine) {
    std::uniform_real_distribution<float> angle(-3, 3), scale(0.5f, 2), shift(-1, 1), small(-0.1f, 0.1f);
    kvMatrix44f r, s;
    r.makeRotationRadians(angle(rng), angle(rng), angle(rng));
    s.makeScale(kvVec3f(scale(rng), scale(rng), scale(rng)));
    kvMatrix44f m;
    m.multiply(s, r);
    m.setTranslation(kvVec3f(shift(rng), shift(rng), shift(rng)));
    if (!affine) {
        m[3] = small(rng), m[7] = small(rng), m[11] = small(rng);
        m[15] = 1 + small(rng);
    }
    return m;
}

void expectIdentity(const kvMatrix44f& m, float tol) {
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(m[k], kvMatrix44f::identityMatrix[k], tol) << "element " << k;
}

} // namespace

TEST(kvMatrix44f, ProjectionsEqualTheOpenGlReferenceTransposed) {
    struct Bounds {
        float l, r, b, t, n, f;
    };
    const Bounds table[] = {
        {-1, 1, -0.75f, 0.75f, 1, 100},
        {-2, 3, -1, 4, 0.5f, 20},
        {0, 640, 0, 480, -1, 1},
        {-0.1f, 0.3f, 0.2f, 0.9f, 0.01f, 5000},
    };
    for (const Bounds& c : table) {
        kvMatrix44f m;
        m.makeOrthographicProjection(c.l, c.r, c.b, c.t, c.n, c.f);
        expectTransposeOf(m, glOrtho(c.l, c.r, c.b, c.t, c.n, c.f));
        if (c.n > 0) {
            m.makePerspectiveProjection(c.l, c.r, c.b, c.t, c.n, c.f);
            expectTransposeOf(m, glFrustum(c.l, c.r, c.b, c.t, c.n, c.f));
        }
    }
}

TEST(kvMatrix44f, PerspectiveFromAnglesMatchesGluPerspective) {
    const float table[][4] = {
        {60, 4.0f / 3, 1, 1000}, {45, 16.0f / 9, 0.1f, 100}, {90, 1, 2, 3}, {30, 0.5f, 0.5f, 50}};
    for (const auto& c : table) {
        const float fovY = c[0] * float(M_PI) / 180;
        kvMatrix44f m;
        // A negative horizontal angle selects the vertical one.
        m.makePerspectiveProjectionRadians(-1, fovY, c[1], c[2], c[3]);
        expectTransposeOf(m, gluPerspective(c[0], c[1], c[2], c[3]), 1e-5f);

        // The horizontal angle that belongs to that vertical one gives the same matrix.
        const float fovX = 2 * std::atan(std::tan(fovY / 2) * c[1]);
        kvMatrix44f h;
        h.makePerspectiveProjectionRadians(fovX, 0, c[1], c[2], c[3]);
        expectTransposeOf(h, gluPerspective(c[0], c[1], c[2], c[3]), 1e-5f);
    }
}

TEST(kvMatrix44f, LookAtMatchesGluLookAt) {
    const double table[][9] = {
        {0, 0, 5, 0, 0, 0, 0, 1, 0},
        {1, 2, 3, -4, 5, -6, 0, 1, 0},
        {10, -3, 2, 0, 0, 0, 0, 0, 1},
        {0.5, 0.5, 0.5, 0.4, 0.7, -0.2, 0.3, 2, 0.1},
    };
    for (const auto& c : table) {
        kvMatrix44f m;
        m.makeLookAt(kvVec3f(c[0], c[1], c[2]), kvVec3f(c[3], c[4], c[5]), kvVec3f(c[6], c[7], c[8]));
        expectTransposeOf(m, gluLookAt(c, c + 3, c + 6), 1e-5f);

        kvMatrix44f d;
        d.makeLookAtDirection(kvVec3f(c[0], c[1], c[2]), kvVec3f(c[3] - c[0], c[4] - c[1], c[5] - c[2]),
                              kvVec3f(c[6], c[7], c[8]));
        expectTransposeOf(d, gluLookAt(c, c + 3, c + 6), 1e-5f);
    }
}

TEST(kvMatrix44f, ProjectionMapsNearAndFarToTheClipRange) {
    kvMatrix44f m;
    m.makePerspectiveProjection(-1, 1, -1, 1, 2, 50);
    kvVec3f nearPoint, farPoint;
    nearPoint.transformPoint(kvVec3f(0, 0, -2), m);
    farPoint.transformPoint(kvVec3f(0, 0, -50), m);
    EXPECT_NEAR(nearPoint.z, -1, 1e-6);
    EXPECT_NEAR(farPoint.z, 1, 1e-5);
}

TEST(kvMatrix44f, FrustumParametersInvertThePerspectiveMatrix) {
    kvMatrix44f m;
    m.makePerspectiveProjection(-1, 1, -0.75f, 0.75f, 1, 100);
    float l = 0, r = 0, b = 0, t = 0, n = 0, f = 0;
    m.getFrustumParameters(l, r, b, t, n, f);
    EXPECT_NEAR(l, -1, 1e-5);
    EXPECT_NEAR(r, 1, 1e-5);
    EXPECT_NEAR(b, -0.75, 1e-5);
    EXPECT_NEAR(t, 0.75, 1e-5);
    EXPECT_NEAR(n, 1, 1e-4);
    EXPECT_NEAR(f, 100, 1e-2);

    const struct {
        int element;
        float value;
    } degenerate[] = {{0, 0}, {10, 1}, {10, -1}};
    for (const auto& d : degenerate) {
        kvMatrix44f bad = m;
        bad[d.element] = d.value;
        float out[6] = {7, 7, 7, 7, 7, 7};
        bad.getFrustumParameters(out[0], out[1], out[2], out[3], out[4], out[5]);
        for (float o : out)
            EXPECT_EQ(o, 7) << "element " << d.element << " = " << d.value;
    }
}

TEST(kvMatrix44f, InverseTimesMatrixIsIdentity) {
    std::mt19937 rng(6);
    for (int i = 0; i < 200; ++i) {
        const kvMatrix44f m = wellConditioned(rng, i % 2 == 0);
        kvMatrix44f inv, product;
        ASSERT_EQ(inv.invert(m), Zuz::kSuccess);
        product.multiply(inv, m);
        expectIdentity(product, 1e-5f);
        product.multiply(m, inv);
        expectIdentity(product, 1e-5f);
    }
}

TEST(kvMatrix44f, SpecialInversesAgreeWithTheGeneralOne) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> angle(-3, 3), shift(-10, 10), scale(0.3f, 3);
    for (int i = 0; i < 100; ++i) {
        kvMatrix44f rigid;
        rigid.makeRotationRadians(angle(rng), angle(rng), angle(rng));
        rigid.setTranslation(kvVec3f(shift(rng), shift(rng), shift(rng)));

        kvMatrix44f uniform = rigid;
        uniform.preScale(kvVec3f(1, 1, 1) * scale(rng));
        const kvMatrix44f affine = wellConditioned(rng, true);

        kvMatrix44f general, special, product;
        ASSERT_EQ(general.invert(rigid), Zuz::kSuccess);
        ASSERT_EQ(special.invertOrthonormal(rigid), Zuz::kSuccess);
        EXPECT_TRUE(kvAlmostEqualf(general, special, 1e-5f));

        ASSERT_EQ(general.invert(uniform), Zuz::kSuccess);
        ASSERT_EQ(special.invertOrthogonal(uniform), Zuz::kSuccess);
        EXPECT_TRUE(kvAlmostEqualf(general, special, 1e-5f));

        ASSERT_EQ(special.invertAffine(affine), Zuz::kSuccess);
        product.multiply(special, affine);
        expectIdentity(product, 1e-5f);
    }
}

TEST(kvMatrix44f, SingularMatricesFailAndLeaveTheTargetUnchanged) {
    kvMatrix44f singular = kvMatrix44f::identityMatrix;
    singular[5] = 0;
    kvMatrix44f target = kvMatrix44f::identityMatrix;
    target[12] = 42;
    const kvMatrix44f before = target;
    EXPECT_EQ(target.invert(singular), Zuz::kFailure);
    EXPECT_EQ(std::memcmp(target.m, before.m, sizeof target.m), 0);

    kvMatrix44f zeroUpper = kvMatrix44f::identityMatrix;
    zeroUpper[0] = zeroUpper[5] = zeroUpper[10] = 0;
    EXPECT_EQ(target.invertAffine(zeroUpper), Zuz::kFailure);
    EXPECT_EQ(std::memcmp(target.m, before.m, sizeof target.m), 0);
}

TEST(kvMatrix44f, InvertMayWriteIntoItsSource) {
    std::mt19937 rng(8);
    kvMatrix44f m = wellConditioned(rng, false), expected;
    ASSERT_EQ(expected.invert(m), Zuz::kSuccess);
    ASSERT_EQ(m.invert(m), Zuz::kSuccess);
    EXPECT_EQ(std::memcmp(m.m, expected.m, sizeof m.m), 0);
}

TEST(kvMatrix44f, MultiplyAppliesTheLeftMatrixFirstAndAllowsAliasing) {
    std::mt19937 rng(9);
    const kvMatrix44f a = randomMatrix(rng), b = randomMatrix(rng);
    kvMatrix44f third;
    third.multiply(a, b);

    kvMatrix44f x = a;
    x.multiply(x, b);
    EXPECT_EQ(std::memcmp(x.m, third.m, sizeof x.m), 0);
    kvMatrix44f y = b;
    y.multiply(a, y);
    EXPECT_EQ(std::memcmp(y.m, third.m, sizeof y.m), 0);
    kvMatrix44f z = b;
    z.multiply(a); // a applied first: a.b
    EXPECT_EQ(std::memcmp(z.m, third.m, sizeof z.m), 0);

    // p.(a.b) == (p.a).b
    const kvVec4f p(0.3f, -2, 5, 1);
    kvVec4f viaProduct, viaA, viaBoth;
    viaProduct.transformPoint(p, third);
    viaA.transformPoint(p, a);
    viaBoth.transformPoint(viaA, b);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(viaProduct[i], viaBoth[i], 1e-5);
}

TEST(kvMatrix44f, RotationsFollowTheRightHandedConvention) {
    kvMatrix44f euler, axis;
    euler.makeRotationRadians(0, 0, float(M_PI / 2));
    axis.makeRotationRadians(float(M_PI / 2), kvVec3f::ZVector);
    kvVec3f v;
    v.transformVector(kvVec3f::XVector, euler);
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.y, 1, 1e-6);
    EXPECT_NEAR(v.z, 0, 1e-6);
    EXPECT_TRUE(euler == axis);

    // About x, y turns towards z; about y, z turns towards x.
    euler.makeRotationRadians(float(M_PI / 2), 0, 0);
    v.transformVector(kvVec3f::YVector, euler);
    EXPECT_NEAR(v.z, 1, 1e-6);
    euler.makeRotationRadians(0, float(M_PI / 2), 0);
    v.transformVector(kvVec3f::ZVector, euler);
    EXPECT_NEAR(v.x, 1, 1e-6);
}

TEST(kvMatrix44f, EulerAnglesRoundTrip) {
    const float table[][3] = {
        {0.3f, -0.2f, 1.1f}, {-2.5f, 1.2f, 3}, {0, 0, 0}, {1, -1.5f, -0.1f}, {3.1f, 0.01f, -3.1f}};
    for (const auto& a : table) {
        kvMatrix44f m;
        m.makeRotationRadians(a[0], a[1], a[2]);
        for (const float w : {1.0f, 2.0f}) {
            kvMatrix44f scaled = m;
            for (int k : {0, 1, 2, 4, 5, 6, 8, 9, 10, 15})
                scaled[k] *= w;
            float x, y, z;
            scaled.getRotationRadians(x, y, z);
            EXPECT_NEAR(x, a[0], 2e-5);
            EXPECT_NEAR(y, a[1], 2e-5);
            EXPECT_NEAR(z, a[2], 2e-5);
        }
    }
}

TEST(kvMatrix44f, DecompositionComposesBackToTheMatrix) {
    const float table[][12] = {
        {1, 2, 3, 0.3f, -0.2f, 1.1f, 1, 1, 1, 0, 0, 0},
        {-5, 0, 7, 1.0f, 0.5f, -2.0f, 2, 0.5f, 3, 0.2f, -0.3f, 0.1f},
        {0, 0, 0, -0.4f, 1.2f, 0.1f, 0.1f, 4, 1.5f, 0, 0.5f, 0},
    };
    for (const auto& v : table) {
        kvMatrix44f m, back;
        m.composeMatrixRadians(m, v);
        float out[12];
        ASSERT_EQ(m.decomposeMatrixRadians(m, out), Zuz::kSuccess);
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(out[i], v[i], 1e-4) << "index " << i;
        back.composeMatrixRadians(back, out);
        EXPECT_TRUE(kvAlmostEqualf(m, back, 2e-5f));

        float degrees[12];
        std::copy(v, v + 12, degrees);
        for (int i = 3; i < 6; ++i)
            degrees[i] = v[i] * float(180 / M_PI);
        back.composeMatrixDegrees(back, degrees);
        EXPECT_TRUE(kvAlmostEqualf(m, back, 2e-5f));
    }
}

TEST(kvMatrix44f, MirrorDecomposesWithNegativeScales) {
    kvMatrix44f mirror;
    mirror.makeScale(-2.0f);
    float v[12];
    ASSERT_EQ(mirror.decomposeMatrixRadians(mirror, v), Zuz::kSuccess);
    EXPECT_FLOAT_EQ(v[6], -2);
    EXPECT_FLOAT_EQ(v[7], -2);
    EXPECT_FLOAT_EQ(v[8], -2);
}

TEST(kvMatrix44f, DecompositionFailuresLeaveTheArrayAlone) {
    kvMatrix44f noW = kvMatrix44f::identityMatrix;
    noW[15] = 0;
    kvMatrix44f flat = kvMatrix44f::identityMatrix;
    flat[0] = flat[5] = flat[10] = 0;
    for (const kvMatrix44f& m : {noW, flat}) {
        float v[12];
        std::fill(v, v + 12, 9.0f);
        EXPECT_EQ(m.decomposeMatrixRadians(m, v), Zuz::kFailure);
        for (float e : v)
            EXPECT_EQ(e, 9.0f);
    }
}

TEST(kvMatrix44f, MakeRotationTurnsFromOntoTo) {
    const float table[][6] = {{1, 0, 0, 0, 1, 0},  {0, 0, 1, 0.6f, 0.8f, 0},
                              {1, 0, 0, 1, 0, 0},  {1, 0, 0, -1, 0, 0},
                              {0, 1, 0, 0, -1, 0}, {0.48f, 0.6f, 0.64f, -0.8f, 0, 0.6f}};
    for (const auto& c : table) {
        const kvVec3f from(c[0], c[1], c[2]), to(c[3], c[4], c[5]);
        kvMatrix44f m;
        m.makeRotation(from, to);
        kvVec3f turned;
        turned.transformVector(from, m);
        EXPECT_NEAR(turned.x, to.x, 1e-5);
        EXPECT_NEAR(turned.y, to.y, 1e-5);
        EXPECT_NEAR(turned.z, to.z, 1e-5);
        EXPECT_NEAR(kvMatrix44f::determinant(m), 1, 1e-5);
    }
}

TEST(kvMatrix44f, TranslationScaleAndPrePostForms) {
    std::mt19937 rng(10);
    const kvMatrix44f m = randomMatrix(rng);
    const kvVec3f t(1, -2, 3), s(2, 3, 0.5f);
    kvMatrix44f tm, sm, expected, actual;

    tm.makeTranslation(t);
    expected.multiply(tm, m);
    actual = m;
    actual.preTranslation(t);
    EXPECT_TRUE(kvAlmostEqualf(actual, expected, 1e-6f));
    expected.multiply(m, tm);
    actual = m;
    actual.postTranslation(t);
    EXPECT_TRUE(kvAlmostEqualf(actual, expected, 1e-6f));

    sm.makeScale(s);
    expected.multiply(sm, m);
    actual = m;
    actual.preScale(s);
    EXPECT_TRUE(kvAlmostEqualf(actual, expected, 1e-6f));
    expected.multiply(m, sm);
    actual = m;
    actual.postScale(s);
    EXPECT_TRUE(kvAlmostEqualf(actual, expected, 1e-6f));

    kvMatrix44f r;
    r.makeRotationRadians(0.7f, kvVec3f(0, 0.6f, 0.8f));
    expected.multiply(r, m);
    actual = m;
    actual.preRotationRadians(0.7f, kvVec3f(0, 0.6f, 0.8f));
    EXPECT_TRUE(kvAlmostEqualf(actual, expected, 1e-6f));
    expected.multiply(m, r);
    actual = m;
    actual.postRotationRadians(0.7f, kvVec3f(0, 0.6f, 0.8f));
    EXPECT_TRUE(kvAlmostEqualf(actual, expected, 1e-6f));

    kvVec3f got;
    actual.setTranslation(t);
    actual.getTranslation(got);
    EXPECT_EQ(got, t);
}

TEST(kvMatrix44f, TransformPointsDivideByWAndGuardASmallW) {
    kvMatrix44f m = kvMatrix44f::identityMatrix;
    m[15] = 2;
    kvVec3f p[2] = {{2, 4, 6}, {1, 1, 1}};
    m.transformPoints(p, p, 2);
    EXPECT_EQ(p[0], kvVec3f(1, 2, 3));

    m[15] = 0;
    kvVec3f q[1] = {{1, 0, 0}};
    m.transformPoints(q, q, 1);
    EXPECT_FLOAT_EQ(q[0].x, 1 / 5e-7f);

    m[3] = -1; // w = -1e-8 after the point: still replaced by +5e-7
    m[15] = 1 - 1e-8f;
    kvVec3f r[1] = {{1, 0, 0}};
    m.transformPoints(r, r, 1);
    EXPECT_GT(r[0].x, 0);
}

TEST(kvMatrix44f, EqualityUsesTheSmallNumberTolerance) {
    kvMatrix44f a = kvMatrix44f::identityMatrix, b = a;
    for (float& e : b.m)
        e += 4e-7f;
    EXPECT_TRUE(a == b);
    b = a;
    b[7] += 1e-6f;
    EXPECT_FALSE(a == b);
    b = a;
    b[3] = NAN;
    EXPECT_FALSE(a == b);
}

TEST(kvMatrix44f, DeterminantAndAdjoint) {
    std::mt19937 rng(11);
    const kvMatrix44f m = randomMatrix(rng);
    kvMatrix44f adj, product;
    m.adjoint(m, adj);
    product.multiply(m, adj);
    const float det = kvMatrix44f::determinant(m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product(r, c), r == c ? det : 0, 1e-5);
    EXPECT_EQ(kvMatrix44f::zeroMatrix.getMaxElement(), 0);
    kvMatrix44f neg = kvMatrix44f::identityMatrix;
    neg[9] = -3;
    EXPECT_EQ(neg.getMaxElement(), 3);
}

TEST(kvMatrix44d, SharesTheOperationsInDoublePrecision) {
    std::mt19937 rng(12);
    for (int i = 0; i < 50; ++i) {
        const kvMatrix44f f = wellConditioned(rng, false);
        kvMatrix44d d, inv, product;
        for (int k = 0; k < 16; ++k)
            d[k] = f[k];
        ASSERT_EQ(inv.invert(d), Zuz::kSuccess);
        product.multiply(inv, d);
        EXPECT_TRUE(kvAlmostEqual(product, kvMatrix44d::identityMatrix, 1e-12));
    }
    kvMatrix44d tiny = kvMatrix44d::identityMatrix;
    tiny[0] = tiny[5] = tiny[10] = 1e-3; // det 1e-9: below the double form's threshold
    kvMatrix44d out;
    EXPECT_EQ(out.invert(tiny), Zuz::kFailure);
    kvMatrix44f tinyF = kvMatrix44f::identityMatrix;
    tinyF[0] = tinyF[5] = tinyF[10] = 1e-3f;
    kvMatrix44f outF;
    EXPECT_EQ(outF.invert(tinyF), Zuz::kSuccess);
}
