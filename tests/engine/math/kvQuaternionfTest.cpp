#include "engine/math/kvQuaternionf.h"
#include "engine/math/kvMatrix44f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Zuz::Math;

namespace {

const float kAngles[][3] = {{0.3f, -0.2f, 1.1f},  {0, 0, 0},          {-2.5f, 1.2f, 3}, {1, -1.5f, -0.1f},
                            {3.1f, 0.01f, -3.1f}, {0.5f, 0.5f, 0.5f}, {-1, 0, 2}};

void expectNear(const kvMatrix44f& a, const kvMatrix44f& b, float tol) {
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(a[k], b[k], tol) << "element " << k;
}

// The spherical weights the polynomial stands in for.
void exactSlerpWeights(float t, float d, double& w0, double& w1) {
    const double theta = std::acos(double(d));
    w0 = std::sin((1 - t) * theta) / std::sin(theta);
    w1 = std::sin(t * theta) / std::sin(theta);
}

} // namespace

TEST(kvQuaternionf, EulerRotationMatchesTheMatrixOne) {
    for (const auto& a : kAngles) {
        kvQuaternionf q;
        q.setRotationRadians(a[0], a[1], a[2]);
        EXPECT_NEAR(q.dot(q), 1, 1e-6);
        kvMatrix44f fromQ, fromM;
        q.getMatrix(fromQ);
        fromM.makeRotationRadians(a[0], a[1], a[2]);
        expectNear(fromQ, fromM, 2e-6f);

        float x, y, z;
        q.getRotationRadians(x, y, z);
        EXPECT_NEAR(x, a[0], 2e-5);
        EXPECT_NEAR(y, a[1], 2e-5);
        EXPECT_NEAR(z, a[2], 2e-5);
    }
}

TEST(kvQuaternionf, MatrixRoundTrips) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f);
    for (int i = 0; i < 300; ++i) {
        kvMatrix44f m, back;
        m.makeRotationRadians(angle(rng), angle(rng), angle(rng));
        kvQuaternionf q;
        q.setMatrix(m);
        EXPECT_NEAR(q.dot(q), 1, 1e-5);
        q.getMatrix(back);
        expectNear(back, m, 1e-5f);

        kvQuaternionf again;
        back.makeQuaternion(q);
        again.setMatrix(back);
        // q and -q are the same rotation.
        const float sign = again.dot(q) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(again.x * sign, q.x, 1e-5);
        EXPECT_NEAR(again.y * sign, q.y, 1e-5);
        EXPECT_NEAR(again.z * sign, q.z, 1e-5);
        EXPECT_NEAR(again.w * sign, q.w, 1e-5);
    }
}

TEST(kvQuaternionf, SetMatrixBranches) {
    kvQuaternionf q;
    q.setMatrix(kvMatrix44f::identityMatrix);
    EXPECT_EQ(q, kvQuaternionf(0, 0, 0, 1));

    kvMatrix44f aboutX = kvMatrix44f::identityMatrix;
    aboutX[5] = aboutX[10] = -1;
    q.setMatrix(aboutX);
    EXPECT_EQ(q, kvQuaternionf(1, 0, 0, 0));

    kvMatrix44f aboutY = kvMatrix44f::identityMatrix;
    aboutY[0] = aboutY[10] = -1;
    q.setMatrix(aboutY);
    EXPECT_EQ(q, kvQuaternionf(0, 1, 0, 0));

    kvMatrix44f aboutZ = kvMatrix44f::identityMatrix;
    aboutZ[0] = aboutZ[5] = -1;
    q.setMatrix(aboutZ);
    EXPECT_EQ(q, kvQuaternionf(0, 0, 1, 0));
}

TEST(kvQuaternionf, AxisRotationIsTheNegatedVectorPart) {
    const kvVec3f axis(0, 0.6f, 0.8f);
    const float a = 0.9f;
    kvMatrix44f m;
    m.makeRotationRadians(a, axis);
    const kvQuaternionf q(-axis.x * std::sin(a / 2), -axis.y * std::sin(a / 2), -axis.z * std::sin(a / 2),
                          std::cos(a / 2));
    kvMatrix44f fromQ;
    fromQ.makeQuaternion(q);
    expectNear(fromQ, m, 1e-6f);
}

TEST(kvQuaternionf, ProductMatrixIsTheMatrixProductInOrder) {
    for (const auto& a : kAngles)
        for (const auto& b : kAngles) {
            kvQuaternionf qa, qb, q;
            qa.setRotationRadians(a[0], a[1], a[2]);
            qb.setRotationRadians(b[0], b[1], b[2]);
            q.multiply(qa, qb);
            kvMatrix44f ma, mb, product, fromQ;
            qa.getMatrix(ma);
            qb.getMatrix(mb);
            product.multiply(ma, mb);
            q.getMatrix(fromQ);
            expectNear(fromQ, product, 1e-5f);

            kvQuaternionf aliased = qa;
            aliased.multiply(aliased, qb);
            EXPECT_EQ(aliased, q);
        }
}

TEST(kvQuaternionf, InverseAndConjugate) {
    const kvQuaternionf q(1, 2, 3, 4);
    kvQuaternionf inv, product;
    inv.invert(q);
    product.multiply(q, inv);
    EXPECT_NEAR(product.x, 0, 1e-6);
    EXPECT_NEAR(product.y, 0, 1e-6);
    EXPECT_NEAR(product.z, 0, 1e-6);
    EXPECT_NEAR(product.w, 1, 1e-6);
    kvQuaternionf c = q;
    c.conjugate(c);
    EXPECT_EQ(c, kvQuaternionf(-1, -2, -3, 4));
}

TEST(kvQuaternionf, SlerpLinearBranchAndSignCorrection) {
    kvQuaternionf a;
    a.setRotationRadians(0.3f, -0.2f, 1.1f);
    const kvQuaternionf negA(-a.x, -a.y, -a.z, -a.w);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        kvQuaternionf q;
        q.slerp(t, a, a);
        EXPECT_NEAR(q.x, a.x, 1e-7);
        EXPECT_NEAR(q.w, a.w, 1e-7);
        q.slerp(t, a, negA);
        EXPECT_NEAR(q.x, a.x, 1e-7);
        EXPECT_NEAR(q.y, a.y, 1e-7);
        EXPECT_NEAR(q.z, a.z, 1e-7);
        EXPECT_NEAR(q.w, a.w, 1e-7);
    }
}

TEST(kvQuaternionf, SlerpPolynomialWeights) {
    // a.b = 0.9 selects the polynomials: at t = 0 the weights are not exactly 1 and 0.
    const kvQuaternionf a(1, 0, 0, 0), b(0.9f, std::sqrt(1 - 0.81f), 0, 0);
    kvQuaternionf q;
    q.slerp(0, a, b);
    const float d = a.dot(b);
    const float w1 = q.y / b.y;
    const float w0 = q.x - w1 * b.x;
    EXPECT_NEAR(w0, 0.99998, 2e-5);
    EXPECT_NEAR(w1, -0.00002, 2e-5);
    EXPECT_NE(w1, 0);

    // Over its range the approximation stays near the exact spherical weights.
    for (float dd = 0; dd <= 0.92f; dd += 0.04f)
        for (float t = 0; t <= 1.0f; t += 0.125f) {
            const kvQuaternionf p(1, 0, 0, 0), r(dd, std::sqrt(1 - dd * dd), 0, 0);
            kvQuaternionf s;
            s.slerp(t, p, r);
            const float gotW1 = s.y / r.y, gotW0 = s.x - gotW1 * r.x;
            double e0, e1;
            exactSlerpWeights(t, p.dot(r), e0, e1);
            EXPECT_NEAR(gotW0, e0, 0.0015) << "d " << dd << " t " << t;
            EXPECT_NEAR(gotW1, e1, 0.0015) << "d " << dd << " t " << t;
        }
    (void)d;
}

TEST(kvQuaternionf, LerpTakesTheShorterArcAndNormalises) {
    const kvQuaternionf a(0, 0, 0, 1), b(0, 0, -0.6f, -0.8f);
    kvQuaternionf q;
    q.lerp(1, a, b);
    EXPECT_NEAR(q.z, 0.6, 1e-6);
    EXPECT_NEAR(q.w, 0.8, 1e-6);
    q.lerp(0.5f, a, b);
    EXPECT_NEAR(q.dot(q), 1, 1e-6);
    EXPECT_GT(q.w, 0);

    kvQuaternionf fast;
    kvQuaternionf bb = b;
    fast.fastInterpolation(0.5f, a, bb);
    EXPECT_EQ(fast.x, 0);
    EXPECT_FLOAT_EQ(fast.z, -0.3f);
    EXPECT_FLOAT_EQ(fast.w, 0.1f); // no sign correction, no normalisation
}
