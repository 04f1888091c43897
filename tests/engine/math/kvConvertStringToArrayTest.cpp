#include "engine/math/kvConvertStringToArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace Zuz::Math;

namespace {

struct FloatCase {
    const char* text;
    int count;
    int consumed;
    float values[3];
};

} // namespace

TEST(kvConvertStringToArray, FloatGrammar) {
    const FloatCase table[] = {
        {"(1, 2, 3)", 3, 9, {1, 2, 3}},
        {"1 2 3", 3, 5, {1, 2, 3}},
        {"1,2,3", 3, 5, {1, 2, 3}},
        {"<1,2,3> tail", 3, 7, {1, 2, 3}},
        {"  [ 1.5 , -2e1 , 3E-1 ]", 3, 23, {1.5f, -20, 0.3f}},
        {"{.5}", 1, 4, {0.5f}},
        {"-.5", 1, 3, {-0.5f}},
        {".5e-3", 1, 5, {0.0005f}},
        {"1,2,3)", 3, 5, {1, 2, 3}},
        {"1 2 3  x", 3, 7, {1, 2, 3}},
        {"1e+5", 1, 4, {1e5f}},
    };
    for (const FloatCase& c : table) {
        float out[3] = {};
        EXPECT_EQ(kvConvertStringToArray(c.text, out, c.count, 4, true), c.consumed) << c.text;
        for (int i = 0; i < c.count; ++i)
            EXPECT_FLOAT_EQ(out[i], c.values[i]) << c.text << " element " << i;
    }
}

TEST(kvConvertStringToArray, RejectsBadText) {
    const std::string longNumber(600, '1');
    const char* table[] = {"1 2,3", "1,2 3", "(1,2,3",  "+1",  "1e", "1e+", "",
                           "   ",   "1,,2",  "(1 2 3]", "abc", "-",  "-e1", longNumber.c_str()};
    for (const char* text : table) {
        float out[3];
        EXPECT_EQ(kvConvertStringToArray(text, out, text == longNumber.c_str() ? 1 : 3, 4, true), 0) << text;
    }
}

TEST(kvConvertStringToArray, KeepsElementsReadBeforeAFailure) {
    float out[3] = {9, 9, 9};
    EXPECT_EQ(kvConvertStringToArray("4, 5, x", out, 3, 4, true), 0);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], 9);
}

TEST(kvConvertStringToArray, IntegerWidths) {
    int32_t i4[1];
    EXPECT_EQ(kvConvertStringToArray("1.5", i4, 1, 4, false), 1);
    EXPECT_EQ(i4[0], 1);
    int32_t i4b[2];
    EXPECT_EQ(kvConvertStringToArray("1.5", i4b, 2, 4, false), 0);
    EXPECT_EQ(kvConvertStringToArray(".5", i4, 1, 4, false), 0);

    int8_t i1[2];
    EXPECT_EQ(kvConvertStringToArray("-3 127", i1, 2, 1, false), 6);
    EXPECT_EQ(i1[0], -3);
    EXPECT_EQ(i1[1], 127);
    int16_t i2[1];
    EXPECT_EQ(kvConvertStringToArray("-300", i2, 1, 2, false), 4);
    EXPECT_EQ(i2[0], -300);
    int64_t i8[1];
    EXPECT_EQ(kvConvertStringToArray("-7", i8, 1, 8, false), 2);
    EXPECT_EQ(i8[0], -7);

    double d[2];
    EXPECT_EQ(kvConvertStringToArray("0.1,2", d, 2, 8, true), 5);
    EXPECT_EQ(d[0], 0.1);
}

TEST(kvConvertStringToArray, RejectsBadArguments) {
    float out[4];
    EXPECT_EQ(kvConvertStringToArray(nullptr, out, 1, 4, true), 0);
    EXPECT_EQ(kvConvertStringToArray("1", nullptr, 1, 4, true), 0);
    EXPECT_EQ(kvConvertStringToArray("1", out, 0, 4, true), 0);
    EXPECT_EQ(kvConvertStringToArray("1", out, -1, 4, true), 0);
    EXPECT_EQ(kvConvertStringToArray("1", out, 1, 0, true), 0);
    EXPECT_EQ(kvConvertStringToArray("1", out, 1, 3, true), 0);
    EXPECT_EQ(kvConvertStringToArray("1", out, 1, 3, false), 0);
}
