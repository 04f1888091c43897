#include "engine/math/kvVec3f.h"
#include "engine/math/kvVec3uc.h"
#include "engine/math/kvVec4f.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zuz::Math;

namespace {

struct HsvRow {
    int r, g, b;
    double h, s, v;
};
struct RgbRow {
    double h, s, v, r, g, b;
};
struct PackRow {
    float r, g, b, a;
    uint32_t rgba;
};
#include "colour_table.inc"

uint32_t bytes(unsigned b0, unsigned b1, unsigned b2, unsigned b3) {
    return b0 | b1 << 8 | b2 << 16 | b3 << 24;
}

} // namespace

TEST(kvColor, PackingMatchesTheReferenceTable) {
    for (const PackRow& row : kPackRows) {
        const kvVec4f c(row.r, row.g, row.b, row.a);
        EXPECT_EQ(c.packColor(KV_MATH_COLORSPACE_FORMAT_RGBA), row.rgba)
            << row.r << " " << row.g << " " << row.b;
        const unsigned r = row.rgba & 0xff, g = row.rgba >> 8 & 0xff, b = row.rgba >> 16 & 0xff,
                       a = row.rgba >> 24;
        EXPECT_EQ(c.packColor(KV_MATH_COLORSPACE_FORMAT_ABGR), bytes(a, b, g, r));
        EXPECT_EQ(c.packColor(KV_MATH_COLORSPACE_FORMAT_ARGB), bytes(a, r, g, b));
        EXPECT_EQ(c.packColor(KV_MATH_COLORSPACE_FORMAT_BGRA), bytes(b, g, r, a));
        EXPECT_EQ(c.packColor(KV_MATH_COLORSPACE_FORMAT_BGR), bytes(b, g, r, 0));
        EXPECT_EQ(c.packColor(KV_MATH_COLORSPACE_FORMAT_RGB), bytes(r, g, b, 0));
        EXPECT_EQ(c.packColor(KV_MATH_COLORSPACE_FORMAT_HSV), 0u);
        EXPECT_EQ(c.packColor(7), 0u);
        EXPECT_EQ(c.packColor(-1), 0u);

        const kvVec3f c3(row.r, row.g, row.b);
        EXPECT_EQ(c3.packColor(KV_MATH_COLORSPACE_FORMAT_RGBA, row.a), row.rgba);
    }
}

TEST(kvColor, PackingExamples) {
    const kvVec4f c(0.5f, 0.25f, 1.0f, 1.0f);
    EXPECT_EQ(c.packColor(KV_MATH_COLORSPACE_FORMAT_RGBA), bytes(128, 64, 255, 255));
    EXPECT_EQ(c.packColor(KV_MATH_COLORSPACE_FORMAT_ABGR), bytes(255, 255, 64, 128));
    const kvVec3f c3(1.5f, -0.2f, 0.5f);
    EXPECT_EQ(c3.packColor(KV_MATH_COLORSPACE_FORMAT_RGB, 0.3f), bytes(255, 0, 128, 0));
    EXPECT_EQ(c3.packColor(KV_MATH_COLORSPACE_FORMAT_RGBA, 2) >> 24, 255u);
    EXPECT_EQ(c3.packColor(KV_MATH_COLORSPACE_FORMAT_RGBA, -1) >> 24, 0u);
    EXPECT_EQ(c3.packColor(KV_MATH_COLORSPACE_FORMAT_RGBA, NAN) >> 24, 0u);
    EXPECT_EQ(kvVec3f(NAN, 0, 0).packColor(KV_MATH_COLORSPACE_FORMAT_RGB, 1) & 0xff, 0u);
    // The double form truncates the unrounded product; the float form rounds it to single precision first.
    const double justBelow = (6.5 - 1e-7) / 255;
    EXPECT_EQ(kvVec3d(justBelow, 0.5, 1).packColor(KV_MATH_COLORSPACE_FORMAT_RGB, 1), bytes(6, 128, 255, 0));
    EXPECT_EQ(kvVec3f(justBelow, 0.5f, 1).packColor(KV_MATH_COLORSPACE_FORMAT_RGB, 1), bytes(7, 128, 255, 0));
    EXPECT_EQ(kvVec3uc(1, 2, 3).packColor(KV_MATH_COLORSPACE_FORMAT_BGRA, 4), bytes(3, 2, 1, 4));
}

TEST(kvColor, UnpackingReversesPacking) {
    kvVec4f v(9, 9, 9, 9);
    v.unpackColor(KV_MATH_COLORSPACE_FORMAT_RGB, bytes(64, 128, 255, 0));
    EXPECT_EQ(v, kvVec4f(64 / 255.0f, 128 / 255.0f, 1, 0));
    v.unpackColor(KV_MATH_COLORSPACE_FORMAT_RGB, bytes(64, 128, 255, 0), 0.5f);
    EXPECT_EQ(v.w, 0.5f);
    v.unpackColor(KV_MATH_COLORSPACE_FORMAT_ARGB, bytes(10, 20, 30, 40));
    EXPECT_EQ(v, kvVec4f(20 / 255.0f, 30 / 255.0f, 40 / 255.0f, 10 / 255.0f));

    const kvVec4f before = v;
    v.unpackColor(KV_MATH_COLORSPACE_FORMAT_HSV, 0x12345678);
    EXPECT_EQ(v, before);
    v.unpackColor(7, 0x12345678);
    EXPECT_EQ(v, before);

    kvVec3uc u;
    u.unpackColor(KV_MATH_COLORSPACE_FORMAT_ABGR, bytes(1, 2, 3, 4));
    EXPECT_EQ(u, kvVec3uc(4, 3, 2));
    kvVec3d d;
    d.unpackColor(KV_MATH_COLORSPACE_FORMAT_BGR, bytes(255, 0, 51, 0));
    EXPECT_DOUBLE_EQ(d.x, 0.2);
    EXPECT_EQ(d.z, 1.0);
}

TEST(kvColor, RgbToHsvAgreesWithColorsys) {
    for (const HsvRow& row : kHsvRows) {
        kvVec3f c3(row.r / 255.0f, row.g / 255.0f, row.b / 255.0f);
        c3.convertColor(KV_MATH_COLORSPACE_FORMAT_RGB, KV_MATH_COLORSPACE_FORMAT_HSV);
        kvVec4f c4(row.r / 255.0f, row.g / 255.0f, row.b / 255.0f, 0.25f);
        c4.convertColor(KV_MATH_COLORSPACE_FORMAT_RGBA, KV_MATH_COLORSPACE_FORMAT_HSV);
        kvVec3d cd(row.r / 255.0, row.g / 255.0, row.b / 255.0);
        cd.convertColor(KV_MATH_COLORSPACE_FORMAT_RGB, KV_MATH_COLORSPACE_FORMAT_HSV);
        for (const auto& got : {kvVec3d(c3.x, c3.y, c3.z), kvVec3d(c4.x, c4.y, c4.z), cd}) {
            EXPECT_NEAR(got.x, row.h, 2e-3) << row.r << "," << row.g << "," << row.b;
            EXPECT_NEAR(got.y, row.s, 1e-6) << row.r << "," << row.g << "," << row.b;
            EXPECT_NEAR(got.z, row.v, 1e-6) << row.r << "," << row.g << "," << row.b;
        }
        EXPECT_EQ(c4.w, 0.25f);
    }
}

TEST(kvColor, HsvToRgbAgreesWithColorsys) {
    for (const RgbRow& row : kRgbRows) {
        kvVec4f c(row.h, row.s, row.v, 0.75f);
        c.convertColor(KV_MATH_COLORSPACE_FORMAT_HSV, KV_MATH_COLORSPACE_FORMAT_RGBA);
        EXPECT_NEAR(c.x, row.r, 2e-6) << row.h;
        EXPECT_NEAR(c.y, row.g, 2e-6) << row.h;
        EXPECT_NEAR(c.z, row.b, 2e-6) << row.h;
        EXPECT_EQ(c.w, 0.75f);

        // The three-component form quantises to bytes on the way out.
        kvVec3f c3(row.h, row.s, row.v);
        c3.convertColor(KV_MATH_COLORSPACE_FORMAT_HSV, KV_MATH_COLORSPACE_FORMAT_RGB);
        EXPECT_NEAR(c3.x, std::floor(row.r * 255 + 0.5) / 255, 1e-6) << row.h;
        EXPECT_NEAR(c3.y, std::floor(row.g * 255 + 0.5) / 255, 1e-6) << row.h;
        EXPECT_NEAR(c3.z, std::floor(row.b * 255 + 0.5) / 255, 1e-6) << row.h;
    }
}

TEST(kvColor, ConversionEdgeCases) {
    kvVec3f c(1, 0.5f, 0);
    c.convertColor(KV_MATH_COLORSPACE_FORMAT_RGB, KV_MATH_COLORSPACE_FORMAT_HSV);
    EXPECT_NEAR(c.x, 60 * (128 / 255.0), 1e-3); // 0.5 is quantised to 128/255 first
    EXPECT_EQ(c.y, 1);
    EXPECT_EQ(c.z, 1);

    const float primaries[][4] = {{0, 1, 0, 120}, {0, 0, 1, 240}, {1, 0, 1, 300}};
    for (const auto& p : primaries) {
        kvVec3f v(p[0], p[1], p[2]);
        v.convertColor(KV_MATH_COLORSPACE_FORMAT_RGB, KV_MATH_COLORSPACE_FORMAT_HSV);
        EXPECT_EQ(v, kvVec3f(p[3], 1, 1));
    }
    kvVec3f grey(0.5f, 0.5f, 0.5f);
    grey.convertColor(KV_MATH_COLORSPACE_FORMAT_RGB, KV_MATH_COLORSPACE_FORMAT_HSV);
    EXPECT_EQ(grey.x, -1);
    EXPECT_EQ(grey.y, 0);

    const struct {
        kvVec4f in, out;
    } hsv4[] = {
        {{-1, 0, 0.3f, 1}, {0.3f, 0.3f, 0.3f, 1}},
        {{10, 0, 0.3f, 1}, {0, 0, 0, 1}},
        {{360, 1, 1, 1}, {1, 0, 0, 1}},
        {{400, 1, 1, 1}, {400, 1, 1, 1}},
        {{-30, 1, 1, 1}, {-30, 1, 1, 1}},
    };
    for (const auto& row : hsv4) {
        kvVec4f v = row.in;
        v.convertColor(KV_MATH_COLORSPACE_FORMAT_HSV, KV_MATH_COLORSPACE_FORMAT_RGBA);
        EXPECT_EQ(v, row.out) << row.in.x;
    }

    kvVec3f g3(-1, 0, 0.3f);
    g3.convertColor(KV_MATH_COLORSPACE_FORMAT_HSV, KV_MATH_COLORSPACE_FORMAT_RGB);
    EXPECT_EQ(g3, kvVec3f(77 / 255.0f, 77 / 255.0f, 77 / 255.0f));

    kvVec3uc u(10, 20, 30);
    u.convertColor(KV_MATH_COLORSPACE_FORMAT_RGB, KV_MATH_COLORSPACE_FORMAT_HSV);
    EXPECT_EQ(u, kvVec3uc(0, 0, 0));

    // Re-ordering: a BGR colour re-expressed as RGB swaps red and blue.
    kvVec3uc bgr(1, 2, 3);
    bgr.convertColor(KV_MATH_COLORSPACE_FORMAT_BGR, KV_MATH_COLORSPACE_FORMAT_RGB);
    EXPECT_EQ(bgr, kvVec3uc(3, 2, 1));
    kvVec3f f(0.2f, 0.4f, 0.6f);
    f.convertColor(KV_MATH_COLORSPACE_FORMAT_RGB, KV_MATH_COLORSPACE_FORMAT_BGR);
    EXPECT_EQ(f, kvVec3f(153 / 255.0f, 102 / 255.0f, 51 / 255.0f));
}
