// Blending two fog values.
#include "main/render/clFogObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FogObject, InterpolationWeighsEveryFieldAlikeAndClampsOutsideZeroToOne) {
    const clFogObject a(100, 10, 0.5f, 0.0f, 0.2f, 0.4f, 1.0f);
    const clFogObject b(500, 50, 1.5f, 1.0f, 0.6f, 0.0f, 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct {
        float t;
        float wa;
    } const rows[] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}, {-0.5f, 1.0f}, {0.25f, 0.75f}, {nan, 1.0f}};
    for (const auto& row : rows) {
        const clFogObject f = clFogObject::interpolation(a, b, row.t);
        const float wb = 1.0f - row.wa;
        EXPECT_FLOAT_EQ(f.m_far, row.wa * a.m_far + wb * b.m_far) << row.t;
        EXPECT_FLOAT_EQ(f.m_near, row.wa * a.m_near + wb * b.m_near) << row.t;
        EXPECT_FLOAT_EQ(f.m_density, row.wa * a.m_density + wb * b.m_density) << row.t;
        EXPECT_FLOAT_EQ(f.m_red, row.wa * a.m_red + wb * b.m_red) << row.t;
        EXPECT_FLOAT_EQ(f.m_green, row.wa * a.m_green + wb * b.m_green) << row.t;
        EXPECT_FLOAT_EQ(f.m_blue, row.wa * a.m_blue + wb * b.m_blue) << row.t;
        EXPECT_FLOAT_EQ(f.m_alpha, row.wa * a.m_alpha + wb * b.m_alpha) << row.t;
    }
}

} // namespace
