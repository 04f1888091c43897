// Posture from four corner points and the circle-and-segment test.
#include "main/debug/testdrive/CalcPosture.h"

#include <gtest/gtest.h>

TEST(CalcPosture, AxesAndHeightFromCorners) {
    struct Case {
        const char* name;
        stVector3 p[4];
        stVector3 side, forward;
        float height;
    } const cases[] = {
        {"flat square", {{-1, 2, 1}, {1, 2, 1}, {-1, 2, -1}, {1, 2, -1}}, {1, 0, 0}, {0, 0, 1}, 2},
        {"heights 1 to 4",
         {{-1, 1, 1}, {1, 2, 1}, {-1, 3, -1}, {1, 4, -1}},
         {0.89442719f, 0.44721359f, 0},
         {0, -0.70710677f, 0.70710677f},
         2.5f},
        {"all equal", {{3, 7, 4}, {3, 7, 4}, {3, 7, 4}, {3, 7, 4}}, {0, 0, 0}, {0, 0, 0}, 7},
    };
    for (const Case& c : cases) {
        stVector3 axes[3] = {{9, 9, 9}, {5, 6, 7}, {9, 9, 9}};
        float h = 0;
        CalcPosture(c.p, axes, &h);
        EXPECT_NEAR(axes[0].x, c.side.x, 1e-6f) << c.name;
        EXPECT_NEAR(axes[0].y, c.side.y, 1e-6f) << c.name;
        EXPECT_NEAR(axes[0].z, c.side.z, 1e-6f) << c.name;
        EXPECT_NEAR(axes[2].x, c.forward.x, 1e-6f) << c.name;
        EXPECT_NEAR(axes[2].y, c.forward.y, 1e-6f) << c.name;
        EXPECT_NEAR(axes[2].z, c.forward.z, 1e-6f) << c.name;
        EXPECT_FLOAT_EQ(h, c.height) << c.name;
        EXPECT_EQ(axes[1].x, 5) << c.name; // up axis untouched
        EXPECT_EQ(axes[1].z, 7) << c.name;

        stMatrix m{};
        for (float& e : m.m)
            e = 3;
        m.m[12] = 11;
        m.m[14] = 13;
        CalcPosture(&c.p[0], &c.p[1], &c.p[2], &c.p[3], &m);
        EXPECT_EQ(m.m[0], axes[0].x) << c.name;
        EXPECT_EQ(m.m[10], axes[2].z) << c.name;
        EXPECT_EQ(m.m[12], 11) << c.name;
        EXPECT_EQ(m.m[13], h) << c.name;
        EXPECT_EQ(m.m[14], 13) << c.name;
        EXPECT_EQ(m.m[3], 0) << c.name;
        EXPECT_EQ(m.m[15], 1) << c.name;
    }
}

TEST(CalcPosture, CircleAndSegment) {
    struct Case {
        float cx, cy, r, x1, y1, x2, y2;
        int want;
    } const cases[] = {
        {3, 4, 5, 0, 0, 0, 0, 1},    // degenerate, centre exactly r away: inclusive
        {3, 4, 5, 0, 0, -1, 0, 0},   // start exactly r away, projection at t <= 0: strict
        {0, 0, 1, 0.5f, 0, 5, 0, 1}, // start inside
        {10, 0, 1, 0, 0, 5, 0, 0},   // beyond the end, far from both ends
        {2, 0.5f, 1, 0, 0, 5, 0, 1}, // projection inside the segment
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChkCicAndLine(c.cx, c.cy, c.r, c.x1, c.y1, c.x2, c.y2), c.want) << c.cx << "," << c.cy;
}
