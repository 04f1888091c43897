#include "main/race/boundary/VorqConv.h"

#include <gtest/gtest.h>

using namespace Vorq;

TEST(Boundary, VectorsCopyComponentwise) {
    const Zuz::Math::kvVec3f e(1.5f, -2.0f, 3.25f);
    const geo::CVector3 g = ConvVec(e);
    EXPECT_EQ(g.x, 1.5f);
    EXPECT_EQ(g.y, -2.0f);
    EXPECT_EQ(g.z, 3.25f);
    Zuz::Math::kvVec3f back;
    ConvVec(&back, g);
    EXPECT_TRUE(back == e);
    EXPECT_TRUE(ConvVec(g) == e);
}

TEST(Boundary, MatricesKeepRowsAndCompleteTheFourthColumn) {
    geo::CMatrix m;
    m.Set(geo::CAngle(5000), 1, {10, 20, 30});
    m.m[0][3] = 77.0f; // carried in the simulation's matrix but not part of the engine's
    const Zuz::Math::kvMatrix44f k = ConvMat(m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(k.m[4 * r + c], m.m[r][c]);
    EXPECT_EQ(k.m[3], 0.0f);
    EXPECT_EQ(k.m[7], 0.0f);
    EXPECT_EQ(k.m[11], 0.0f);
    EXPECT_EQ(k.m[15], 1.0f);
    EXPECT_EQ(k.m[12], 10.0f); // translation in elements 12 to 14
    Zuz::Math::kvMatrix44f filled = Zuz::Math::kvMatrix44f::zeroMatrix;
    filled.m[3] = 5.0f;
    ConvMat(&filled, m);
    EXPECT_TRUE(filled == k);
    const geo::CMatrix back = ConvMat(k);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(back.m[r][c], m.m[r][c]);
    // the engine transforms a point as the simulation does
    const geo::CVector3 p{1, 2, 3};
    const geo::CVector3 q = m.GetMul(p);
    const float x = p.x * k.m[0] + p.y * k.m[4] + p.z * k.m[8] + k.m[12];
    EXPECT_FLOAT_EQ(x, q.x);
}
