#include "engine/math/kvMatrix44f.h"
#include "engine/math/kvVec2f.h"
#include "engine/math/kvVec3f.h"
#include "engine/math/kvVec3uc.h"
#include "engine/math/kvVec4f.h"
#include "engine/math/kvVectorKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

using namespace Zuz::Math;

static_assert(sizeof(kvVec3f) == 12 && sizeof(kvVec4f) == 16 && sizeof(kvVec3uc) == 3 &&
              sizeof(kvMatrix44f) == 64);
static_assert(sizeof(kvVec3d) == 24 && sizeof(kvMatrix44d) == 128);
static_assert(std::is_trivially_copyable_v<kvVec3f> && std::is_trivially_copyable_v<kvMatrix44f>);

TEST(kvVec3f, NormalReflectAndBezier) {
    kvVec3f n;
    n.makeNormal({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(n, kvVec3f(0, 0, 1));

    kvVec4f n4;
    n4.makeNormal({0, 0, 0, 7}, {1, 0, 0, 7}, {0, 1, 0, 7});
    EXPECT_EQ(n4, kvVec4f(0, 0, 1, 1));

    kvVec3f r;
    r.reflect({0, 1, 0}, {1, -1, 0}, 1);
    EXPECT_EQ(r, kvVec3f(1, 1, 0));
    r.reflect({0, 1, 0}, {1, -1, 0}, 0);
    EXPECT_EQ(r, kvVec3f(1, 0, 0));
    for (float k : {0.0f, 0.5f, 1.0f}) {
        r.reflect({0, 1, 0}, {1, 1, 0}, k);
        EXPECT_EQ(r, kvVec3f(1, 1, 0));
    }

    const kvVec3f p0(0, 0, 0), p1(1, 2, 0), p2(3, 2, 0), p3(4, 0, 0);
    kvVec3f b;
    b.bezierInterpolate(0, p0, p1, p2, p3);
    EXPECT_EQ(b, p0);
    b.bezierInterpolate(1, p0, p1, p2, p3);
    EXPECT_EQ(b, p3);
    b.bezierInterpolate(0.5f, p0, p1, p2, p3);
    EXPECT_FLOAT_EQ(b.x, 2);
    EXPECT_FLOAT_EQ(b.y, 1.5f);
}

TEST(kvVec3f, CrossMayWriteIntoAnOperand) {
    kvVec3f a(1, 2, 3);
    a.cross(a, kvVec3f(4, 5, 6));
    EXPECT_EQ(a, kvVec3f(-3, 6, -3));
    kvVec3f x = kvVec3f::XVector;
    x.cross(kvVec3f::YVector);
    EXPECT_EQ(x, kvVec3f::ZVector);
    kvVec4f w(1, 0, 0, 5);
    w.cross(kvVec4f(0, 1, 0, 9));
    EXPECT_EQ(w, kvVec4f(0, 0, 1, 1));
}

TEST(kvVec3f, TransformPointDividesOnlyWhenWIsNotOne) {
    kvMatrix44f m = kvMatrix44f::identityMatrix;
    m.setTranslation({1, 2, 3});
    kvVec3f p;
    p.transformPoint({1, 1, 1}, m);
    EXPECT_EQ(p, kvVec3f(2, 3, 4));
    p.transformVector({1, 1, 1}, m);
    EXPECT_EQ(p, kvVec3f(1, 1, 1));

    m[15] = 0;
    m.setTranslation({0, 0, 0});
    p.transformPoint({1, 0, 0}, m);
    EXPECT_FLOAT_EQ(p.x, 1 / 5e-7f);

    kvVec3d pd;
    kvMatrix44d md = kvMatrix44d::identityMatrix;
    md[15] = -1e-9; // |w| below the single-precision tolerance: the divisor becomes +5e-7
    pd.transformPoint({1, 0, 0}, md);
    EXPECT_GT(pd.x, 0);

    kvVec4f q;
    q.transformPoint(kvVec3f(1, 2, 3), m);
    EXPECT_EQ(q, kvVec4f(1, 2, 3, 0));
}

TEST(kvVec3f, QuadrantsAndOctants) {
    EXPECT_EQ(kvVec2f(-0.0f, 1).getQuadrant(), KV_MATH_PLANAR_REGION_XP_YP);
    EXPECT_EQ(kvVec2f(-1, -1).getQuadrant(), KV_MATH_PLANAR_REGION_XN_YN);
    EXPECT_EQ(kvVec3f(1, -1, 0).getQuadrant(), KV_MATH_PLANAR_REGION_XP_YN);
    EXPECT_EQ(kvVec3f(-1, 2, -3).getOctant(), KV_MATH_SPATIAL_REGION_XN_YP_ZN);
    EXPECT_EQ(kvVec3d(1, -2, -3).getOctant(), KV_MATH_SPATIAL_REGION_XP_YN_ZN);
    EXPECT_EQ(kvVec4f(-1, -2, -3, 0).getOctant(), KV_MATH_SPATIAL_REGION_XN_YN_ZN);
}

TEST(kvVec3uc, LerpRoundsTheStepTowardTheStart) {
    kvVec3uc v;
    v.lerp(0.5f, {0, 0, 10}, {255, 1, 3});
    EXPECT_EQ(v, kvVec3uc(127, 0, 7));
    v.lerp(2.0f, {200, 0, 0}, {250, 0, 0}); // extrapolates and wraps like a byte
    EXPECT_EQ(v.x, static_cast<unsigned char>(300));
}

TEST(kvVec4f, MinMaxKeepTheirComponentAgainstNaN) {
    kvVec4f v(2, -1, NAN, 0.5f);
    v.makeMin(kvVec4f(1, 1, 1, NAN));
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, -1);
    EXPECT_TRUE(std::isnan(v.z));
    EXPECT_EQ(v.w, 0.5f);
    v.makeMax(kvVec4f(0, 0, 0, 0));
    EXPECT_EQ(v.y, 0);
}

TEST(kvVectorKernels, BlendingSkipsNegligibleWeights) {
    kvMatrix44f mats[2];
    mats[0].makeTranslation({10, 0, 0});
    mats[1].makeScale(2.0f);
    const kvVec4f src[3] = {{1, 1, 1, 99}, {2, 0, 0, 99}, {0, 3, 0, 99}};
    const float weights[6] = {0.5f, 0.5f, 1.0f, 0.0001f, 0.0001f, 0.0001f};
    const unsigned char indices[6] = {0, 1, 0, 1, 1, 0};
    kvVec3f dst[3];
    indexedBlendAligned4Vectors(src, 3, weights, indices, 2, mats, dst, sizeof(kvVec3f));
    EXPECT_EQ(dst[0], kvVec3f(6.5f, 1.5f, 1.5f));
    EXPECT_EQ(dst[1], kvVec3f(12, 0, 0));
    EXPECT_EQ(dst[2], kvVec3f(0, 0, 0));

    indexedBlendAligned4Vectors(src, 3, weights, indices, 0, mats, dst, sizeof(kvVec3f));
    EXPECT_EQ(dst[0], kvVec3f(0, 0, 0));

    indexedBlendAligned4VectorsOneWeight(src, 3, nullptr, indices, 2, mats, dst, sizeof(kvVec3f));
    EXPECT_EQ(dst[0], kvVec3f(11, 1, 1));
    EXPECT_EQ(dst[1], kvVec3f(12, 0, 0));
    EXPECT_EQ(dst[2], kvVec3f(0, 6, 0));
}

TEST(kvVectorKernels, MorphingSumsWeightedTargetsWithAStride) {
    const kvVec3f base[2] = {{1, 1, 1}, {0, 0, 0}};
    const kvVec3f t0[2] = {{1, 0, 0}, {0, 2, 0}}, t1[2] = {{0, 0, 4}, {1, 1, 1}};
    const kvVec3f* targets[2] = {t0, t1};
    const float weights[2] = {0.5f, 0.25f};
    struct Vertex {
        kvVec3f position;
        float pad;
    } out[2] = {};
    morphNonAligned(base, targets, weights, 2, 2, &out[0].position, sizeof(Vertex));
    EXPECT_EQ(out[0].position, kvVec3f(1.5f, 1, 2));
    EXPECT_EQ(out[1].position, kvVec3f(0.25f, 1.25f, 0.25f));
    EXPECT_EQ(out[0].pad, 0);
}
