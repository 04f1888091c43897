#include "main/race/geo/CAngle.h"
#include "main/race/geo/CMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using geo::CAngle;
using geo::CEuler;
using geo::CMatrix;
using geo::CVector2;
using geo::CVector3;

namespace {

void ExpectVec(const CVector3& v, float x, float y, float z, float eps = 1e-5f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

} // namespace

TEST(Angle, WrapsAndConverts) {
    EXPECT_EQ(CAngle::FromRad(CAngle::PIF).Units(), -32768);
    EXPECT_EQ((CAngle(32767) + CAngle(1)).Units(), -32768);
    // Across +-pi the difference takes the short way round.
    EXPECT_EQ((CAngle(-32000) - CAngle(32000)).Units(), 1536);
    EXPECT_EQ(CAngle::FromRad(-0.5f * CAngle::ANG2RAD).Units(), 0); // toward zero
    EXPECT_EQ(CAngle::FromRad(CAngle::PIFHALF).Units(), 16384);
    EXPECT_EQ(CAngle::aPIF.Units(), 32767);
    EXPECT_EQ(CAngle::aPIF2.Units(), 32767);
    EXPECT_NEAR(CAngle(16384).Rad(), CAngle::PIFHALF, 1e-6f);
}

TEST(Angle, OutOfRangeInputIsClampedNotUndefined) {
    EXPECT_EQ(CAngle::FromRad(std::numeric_limits<float>::quiet_NaN()).Units(), 0);
    // Large values keep the low 16 bits of the clamped integer; they must simply not trap.
    (void)CAngle::FromRad(1e30f);
    (void)CAngle::FromRad(-1e30f);
    (void)CAngle::FromRad(std::numeric_limits<float>::infinity());
    EXPECT_EQ(CAngle::FromRad(2.0f * CAngle::PIF2 + CAngle::PIFHALF).Units(), 16384);
}

TEST(Matrix, SingleAxisRotations) {
    CMatrix m;
    m.Set(CAngle(16384), 2, {});
    ExpectVec(m.GetMul(CVector3{1, 0, 0}), 0, 1, 0);
    m.Set(CAngle(16384), 1, {});
    ExpectVec(m.GetMul(CVector3{0, 0, 1}), 1, 0, 0); // about Y, Z turns toward X
    m.Set(CAngle(16384), 0, {5, 6, 7});
    ExpectVec(m.GetMul(CVector3{0, 1, 0}), 5, 6, 8); // about X, Y turns toward Z
}

TEST(Matrix, FrameProductExpressesChildInParent) {
    CMatrix a;
    a.Set(CAngle(16384), 1, {});
    CMatrix b = CMatrix::Identity();
    b.SetPos({1, 0, 0});
    const CMatrix r = a.GetMul(b);
    ExpectVec(r.GetPos(), 0, 0, -1);
    ExpectVec(r.Row(0), 0, 0, -1);
}

TEST(Matrix, TransposeAndOrthogonizeClearPosition) {
    CMatrix m;
    m.Set(CAngle(3000), 1, {10, 20, 30});
    CMatrix t = m;
    t.Transpose();
    ExpectVec(t.GetPos(), 0, 0, 0);
    ExpectVec(t.GetMul(m.GetMul(CVector3{1, 2, 3}) - m.GetPos()), 1, 2, 3, 1e-4f);

    CMatrix s = m;
    s.SetRow(0, s.Row(0) * 3.0f + CVector3{0.1f, 0, 0});
    s.Orthogonize();
    ExpectVec(s.GetPos(), 0, 0, 0);
    EXPECT_NEAR(s.Row(0).Dot(s.Row(1)), 0.0f, 1e-5f);
    EXPECT_NEAR(s.Row(0).Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(s.Row(2).Dot(m.Row(2)), 1.0f, 1e-5f);
}

TEST(Matrix, PlanarTransformIgnoresRowThree) {
    CMatrix m = CMatrix::Identity();
    m.SetPos({100, 200, 300});
    const CVector2 p = m.GetMul(CVector2{3, 4});
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, 4.0f);
    m.m[2][0] = 7; // row 2 is the planar translation
    EXPECT_FLOAT_EQ(m.GetMul(CVector2{3, 4}).x, 10.0f);
}

TEST(Matrix, LookAtPointsZBackToEye) {
    CMatrix m;
    m.LookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
    ExpectVec(m.Row(2), 0, 0, 1);
    ExpectVec(m.Row(0), 1, 0, 0);
    ExpectVec(m.Row(1), 0, 1, 0);
    ExpectVec(m.GetPos(), 0, 0, 10);
}

TEST(Euler, RoundTripsEveryOrder) {
    const int16_t angles[][3] = {{1000, -2000, 3000}, {-7000, 5000, 12000}, {300, 9000, -15000}};
    for (int o = 0; o < 6; ++o) {
        for (const auto& a : angles) {
            const CEuler e{CAngle(a[0]), CAngle(a[1]), CAngle(a[2]), CEuler::Eorder(o)};
            CMatrix m;
            m.Set(e, {});
            CEuler back;
            back.Set(m, CEuler::Eorder(o));
            EXPECT_EQ(back.order, o);
            EXPECT_NEAR(back.x.Units(), a[0], 2) << "order " << o;
            EXPECT_NEAR(back.y.Units(), a[1], 2) << "order " << o;
            EXPECT_NEAR(back.z.Units(), a[2], 2) << "order " << o;
        }
    }
}

TEST(Euler, OrdersMatchSingleAxisProducts) {
    // Orders 0,1,4,5 equal the product of the single-axis rotations (first axis applied first);
    // orders 2 and 3 the same with negated angles.
    const CVector3 p{0.3f, -0.7f, 1.1f};
    const int16_t a[3] = {2500, -4100, 6100};
    for (int o = 0; o < 6; ++o) {
        const int* ax = CEuler::eul_order[o];
        const float sign = (o == 2 || o == 3) ? -1.0f : 1.0f;
        const CEuler e{CAngle(a[0]), CAngle(a[1]), CAngle(a[2]), CEuler::Eorder(o)};
        CMatrix m;
        m.Set(e, {});
        CVector3 q = p;
        for (int n = 0; n < 3; ++n) {
            CMatrix r;
            r.Set(CAngle(static_cast<int16_t>(sign * a[ax[n]])), ax[n], {});
            q = r.GetMul(q);
        }
        const CVector3 got = m.GetMul(p);
        ExpectVec(got, q.x, q.y, q.z, 1e-4f);
    }
}

TEST(Euler, GimbalLockPutsTurnIntoFirstAngle) {
    CMatrix m;
    m.Set(CEuler(CAngle(4000), CAngle(16384), CAngle(0), CEuler::XYZ), {});
    CEuler e;
    e.Set(m, CEuler::XYZ);
    EXPECT_EQ(e.z.Units(), 0);
    EXPECT_NEAR(e.y.Units(), 16384, 2);
    CMatrix back;
    back.Set(e, {});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(back.m[r][c], m.m[r][c], 2e-3f);
}
