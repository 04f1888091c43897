#include "engine/utils/kvCompression.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zuz::Utils;
using Zuz::Math::kvVec3f;
using Zuz::Math::kvVec4f;

TEST(Compression, OneElementSpansTheCodes) {
    const float v[3] = {1, 2, 3};
    float minimum, range;
    Compression::findRange(v, 3, minimum, range);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(range, 2);
    unsigned short codes[3];
    Compression::compress(v, 3, minimum, range, codes);
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 32767);
    EXPECT_EQ(codes[2], 65535);
    kvVec3f out;
    kvUncompressVec3fArray(codes, minimum, range, &out, 1);
    EXPECT_EQ(out.x, 1);
    EXPECT_NEAR(out.y, 1.99998, 1e-5);
    EXPECT_FLOAT_EQ(out.z, 3);
}

TEST(Compression, RangeIsSharedByAllComponents) {
    const float v[3] = {0, 0, 10};
    float minimum, range;
    Compression::findRange(v, 3, minimum, range);
    unsigned short codes[3];
    Compression::compress(v, 3, minimum, range, codes);
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 0);
    EXPECT_EQ(codes[2], 65535);
}

TEST(Compression, ZeroRangeGivesZeroCodesWithoutDividing) {
    const float v[8] = {4.5f, 4.5f, 4.5f, 4.5f, 4.5f, 4.5f, 4.5f, 4.5f};
    float minimum, range;
    Compression::findRange(v, 8, minimum, range);
    EXPECT_EQ(range, 0);
    unsigned short codes[8];
    std::fill(codes, codes + 8, 7);
    Compression::compress(v, 8, minimum, range, codes);
    for (unsigned short c : codes)
        EXPECT_EQ(c, 0);
    kvVec4f out[2];
    kvUncompressVec4fArray(codes, minimum, range, out, 2);
    EXPECT_EQ(out[1], kvVec4f(4.5f, 4.5f, 4.5f, 4.5f));
}

TEST(Compression, OutOfRangeValuesWrapAndNonFiniteOnesGiveZero) {
    const float v[4] = {-1, 2, NAN, INFINITY};
    unsigned short codes[4];
    Compression::compress(v, 4, 0, 1, codes);
    EXPECT_EQ(codes[0], 1); // -65535 wraps
    EXPECT_EQ(codes[1], static_cast<unsigned short>(131070));
    EXPECT_EQ(codes[2], 0);
    EXPECT_EQ(codes[3], 0);
    const float neg[1] = {-0.5f};
    Compression::compress(neg, 1, 0, 1, codes);
    EXPECT_EQ(codes[0], static_cast<unsigned short>(-32767));
}

TEST(Compression, RoundTripErrorStaysWithinOneStep) {
    float v[300];
    for (int i = 0; i < 300; ++i)
        v[i] = std::sin(i * 0.37f) * 50 + i * 0.1f;
    float minimum, range;
    Compression::findRange(v, 300, minimum, range);
    unsigned short codes[300];
    Compression::compress(v, 300, minimum, range, codes);
    kvVec3f out[100];
    kvUncompressVec3fArray(codes, minimum, range, out, 100);
    for (int i = 0; i < 300; ++i)
        EXPECT_NEAR((&out[0].x)[i], v[i], range / 65535 * 1.01f);
}
