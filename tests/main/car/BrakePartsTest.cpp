#include "main/car/nsBrakeParts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Zuz::Math::kvVec3f;
using namespace nsBrakeParts;

TEST(BrakeParts, LampFlags) {
    for (int wing = 0; wing < 5; ++wing) {
        EXPECT_EQ(wing == 0, BrakelampHasHighMount(12, 0, wing)) << wing;
        EXPECT_EQ(wing == 1, BrakelampHasWingBrake(12, 0, wing)) << wing;
        EXPECT_FALSE(BrakelampHasHighMount(17, 1, wing)) << wing;
        EXPECT_TRUE(BrakelampHasHighMount(50, 0, wing)) << wing;
        EXPECT_FALSE(BrakelampHasHighMount(50, 1, wing)) << wing;
        EXPECT_FALSE(BrakelampHasHighMount(90, 0, wing)) << wing;
        EXPECT_TRUE(BrakelampHasHighMount(0, 3, wing)) << wing; // not listed: all
    }
    EXPECT_TRUE(BrakelampHasWingBrake(24, 0, 0));
    EXPECT_FALSE(BrakelampHasWingBrake(24, 0, 1));
    EXPECT_TRUE(BrakelampHasHighMount(40, 3, 2));
    EXPECT_FALSE(BrakelampHasHighMount(40, 2, 0));
    EXPECT_FALSE(BrakelampHasHighMount(12, 0, 5));
    EXPECT_FALSE(BrakelampHasHighMount(12, 0, -1));
}

TEST(BrakeParts, LampFiles) {
    EXPECT_STREQ("data/car/brakelamp/brakelamp_gem_964_38RS_aeroA.kvb", BrakeLampFileNameGetFromCarId(1, 3));
    EXPECT_STREQ("data/car/brakelamp/brakelamp_mit_CT9A8.kvb", BrakeLampFileNameGetFromCarId(11, 0));
    EXPECT_STREQ("data/car/brakelamp/brakelamp_sub_GC8_STI_aeroB.kvb", BrakeLampFileNameGetFromCarId(32, 2));
    EXPECT_STREQ("data/car/brakelamp/brakelamp_sub_GC8_RA_aeroB.kvb", BrakeLampFileNameGetFromCarId(33, 2));
    EXPECT_STREQ("data/car/brakelamp/brakelamp_toy_KZH100G_aeroC.kvb", BrakeLampFileNameGetFromCarId(45, 3));
    EXPECT_EQ(nullptr, BrakeLampFileNameGetFromCarId(46, 1));
    EXPECT_EQ(nullptr, BrakeLampFileNameGetFromCarId(90, 0));
    const std::string story = BrakeLampFileNameGetFromCarId(46, 0);
    EXPECT_EQ(0u, story.rfind("data/car/brakelamp/brakelamp_gem_964_38RS_", 0)) << story;
    EXPECT_TRUE(story.ends_with(".kvb"));
    int rows = 0;
    for (int car = 0; car < 90; ++car)
        for (int body = 0; body < 4; ++body)
            if (const char* path = BrakeLampFileNameGetFromCarId(car, body)) {
                ++rows;
                EXPECT_NE("", nsCarParts::DataFilePath(path)) << path;
            }
    EXPECT_EQ(228, rows);
}

TEST(BrakeParts, TubeSizesAndNeon) {
    EXPECT_EQ(kvVec3f(2.5f, 0.6f, 1), BrakeTubeSizeGetFromCarId(7, 2));
    EXPECT_EQ(kvVec3f(2.5f, 1.1f, 1), BrakeTubeSizeGetFromCarId(7, 3));
    EXPECT_EQ(kvVec3f(2.8f, 0.6f, 1), BrakeTubeSizeGetFromCarId(55, 0));
    EXPECT_EQ(kvVec3f(), BrakeTubeSizeGetFromCarId(55, 1));
    EXPECT_EQ(kvVec3f(), BrakeTubeSizeGetFromCarId(7, 4));
    EXPECT_EQ(kvVec3f(), BrakeTubeSizeGetFromCarId(7, -1));
    EXPECT_EQ(kvVec3f(), BrakeTubeSizeGetFromCarId(90, 0));

    testing::internal::CaptureStdout();
    EXPECT_EQ(kvVec3f(1.32f, 1, 1.35f), nsNeonData::NeonScaleGetFromCarId(45, 3));
    EXPECT_EQ(kvVec3f(0, -2, 0.1f), nsNeonData::NeonOffsetGetFromCarId(45, 3));
    EXPECT_EQ(kvVec3f(0, -1.5f, 0), nsNeonData::NeonOffsetGetFromCarId(36, 1));
    EXPECT_EQ(kvVec3f(), nsNeonData::NeonScaleGetFromCarId(46, 0));
    EXPECT_EQ(kvVec3f(), nsNeonData::NeonScaleGetFromCarId(0, -1));
    EXPECT_EQ("search neon scale car_id 45, body_type 3\n"
              "search neon offset car_id 45, body_type 3\n"
              "search neon offset car_id 36, body_type 1\n"
              "search neon scale car_id 46, body_type 0\n"
              "search neon scale car_id 0, body_type -1\n",
              testing::internal::GetCapturedStdout());
}

} // namespace
