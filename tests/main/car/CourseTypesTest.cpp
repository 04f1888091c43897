#include "main/car/clEffCourseTypes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "main/race/course/StageData.h"
#include "main/util/text/clRandom.h"

namespace {

std::uint32_t g_seed = 0;
std::uint32_t nextSeed() {
    return g_seed++;
}

struct SeededDraws : testing::Test {
    void SetUp() override {
        g_seed = 1;
        clRandom::setSeedSource(nextSeed);
    }
    void TearDown() override { clRandom::setSeedSource(nullptr); }
};

TEST(CourseTypes, StagesOfRampsAndRoutes) {
    EXPECT_EQ(199, clEffStageType(clEffRampType(0), clEffRouteType(20)).get());
    EXPECT_EQ(189, clEffStageType(clEffRampType(0), clEffRouteType(0)).get());
    for (int route : {0, 5, 58})
        EXPECT_EQ(274, clEffStageType(clEffRampType(8), clEffRouteType(route)).get());
    EXPECT_EQ(188, clEffStageType(clEffRampType(14), clEffRouteType(58)).get());
    EXPECT_EQ(322, clEffStageType(clEffRampType(15), clEffRouteType(3)).get());
    EXPECT_EQ(16, clEffRampType(99).get());
    EXPECT_EQ(0, clEffAreaType(-4).get());
}

TEST(CourseTypes, TablesAndTellingRows) {
    EXPECT_STREQ("C1", clEffAreaType::data_[0].name);
    EXPECT_STREQ("HAKONE", clEffAreaType::data_[5].name);
    EXPECT_STREQ("OSAKA_TONBORI", clEffRampType::data_[14].name);
    EXPECT_EQ(59, clEffRampType::data_[14].routes);
    EXPECT_EQ(6, clEffRampType::data_[14].extra);
    const clEffStageType::stData& s1 = clEffStageType::data_[1];
    EXPECT_EQ(4, s1.area);
    EXPECT_STREQ("data/oosaka/daytime/daytime.lua", s1.daytime);
    EXPECT_STREQ("data/oosaka/night/night.lua", s1.night);
    EXPECT_EQ(0, clEffStageType::data_[3].area);
    EXPECT_STREQ("data/tokyo/night/night.lua", clEffStageType::data_[3].night);
    const clEffStageType::stData& s322 = clEffStageType::data_[322];
    EXPECT_EQ(5, s322.area);
    EXPECT_EQ(15, s322.ramp);
    EXPECT_STREQ("data/hakone/daytime/daytime.lua", s322.daytime);
    EXPECT_STREQ("EAreaId_HkFor EAreaId_HkForToBack EAreaId_HkBack EAreaId_HkBackToFor",
                 clEffStageType::param_[322]);
    for (int s = 332; s <= 335; ++s)
        EXPECT_STREQ("data/tokyo2/night/night.lua", clEffStageType::data_[s].night) << s;
    for (int s : {0, 4, 5, 337})
        EXPECT_STREQ("", clEffStageType::data_[s].night) << s;
    EXPECT_FALSE(clEffStageType(0).isEnable());
    for (int s = 1; s < clEffStageType::kCount; ++s)
        EXPECT_TRUE(clEffStageType(s).isEnable()) << s;
    EXPECT_STREQ("EAreaId_NONE", clEffEAreaType::data_[0]);
    EXPECT_STREQ("EAreaId_Test", clEffEAreaType::data_[62]);
    EXPECT_STREQ("", clEffRampType::map_ramp_[0]);
}

// The area texts are those of the course model (the two mountain-course target
// stages as the stage table gives them).
TEST(CourseTypes, StageAreaTextsFollowTheCourse) {
    for (int s = 0; s < clEffStageType::kCount; ++s) {
        if (s == 322 || s == 323)
            continue;
        std::string expected;
        if (const Vorq::SAreaData* const* a = Vorq::StageAry[s].ppArea)
            for (; *a; ++a)
                expected += (expected.empty() ? "EAreaId_" : " EAreaId_") +
                            std::string(Vorq::AreaId_To_AreaName((*a)->eAreaId));
        EXPECT_EQ(expected, clEffStageType::param_[s]) << s;
    }
    for (int a = 1; a < clEffEAreaType::kCount - 1; ++a) { // the course model has no data for the last id
        const char* name = Vorq::AreaId_To_AreaName(EAreaId(a));
        ASSERT_NE(nullptr, name) << a;
        EXPECT_EQ(std::string("EAreaId_") + name, clEffEAreaType::data_[a]) << a;
    }
}

TEST(CourseTypes, AreasRampsAndStarts) {
    for (int r = 0; r < clEffRampType::kCount; ++r)
        EXPECT_EQ(r == 14, clEffAreaType(4).hasRamp(clEffRampType(r))) << r;
    EXPECT_TRUE(clEffAreaType(0).hasRamp(clEffRampType(3)));
    EXPECT_FALSE(clEffAreaType(0).hasRamp(clEffRampType(4)));
    for (int a = 0; a < clEffAreaType::kCount; ++a)
        EXPECT_TRUE(clEffAreaType(a).isEnable()) << a;
    const clEffRampType tonbori(14);
    EXPECT_EQ(Vorq::GetStartAreaId_FromRamp(ERamp(1)), tonbori.getStartAreaId());
    EXPECT_EQ(Vorq::GetStartAZ_FromRamp(ERamp(1)), tonbori.getStartAz());
}

TEST_F(SeededDraws, RandomChoicesStayInTheirRanges) {
    std::set<int> areas, routes, ramps;
    for (int i = 0; i < 400; ++i) {
        areas.insert(clEffAreaType::getRandom().get());
        const int route = clEffRampType(14).getRandomRoute().get();
        EXPECT_GE(route, 0);
        EXPECT_LE(route, 58);
        routes.insert(route);
        EXPECT_EQ(0, clEffRampType(8).getRandomRoute().get());
        EXPECT_EQ(0, clEffRampType(15).getRandomRoute().get());
        const int ramp = clEffAreaType(2).getRandomRamp().get();
        EXPECT_TRUE(ramp >= 6 && ramp <= 9) << ramp;
        ramps.insert(ramp);
    }
    EXPECT_EQ((std::set<int>{0, 1, 2, 3, 4, 5}), areas);
    EXPECT_EQ((std::set<int>{6, 7, 8, 9}), ramps);
    EXPECT_GT(routes.size(), 10u);
}

TEST(CourseTypes, JunctionSigns) {
    nsJunctionData::tdJunctionDestData a{9, 9}, b{9, 9};
    nsJunctionData::JunctionDestGetAnimeUVFromAreaId(EAreaId(31), EAreaId(30), a, b);
    EXPECT_EQ(1, a.slot);
    EXPECT_EQ(248, a.uv);
    EXPECT_EQ(2, b.slot);
    EXPECT_EQ(246, b.uv);
    nsJunctionData::JunctionDestGetAnimeUVFromAreaId(EAreaId(30), EAreaId(31), a, b);
    EXPECT_EQ(1, a.slot);
    EXPECT_EQ(246, a.uv);
    EXPECT_EQ(3, b.slot);
    EXPECT_EQ(246, b.uv);
    nsJunctionData::JunctionDestGetAnimeUVFromAreaId(EAreaId(48), EAreaId(57), a, b);
    EXPECT_EQ(253, a.uv);
    EXPECT_EQ(250, b.uv);
    nsJunctionData::JunctionDestGetAnimeUVFromAreaId(EAreaId(7), EAreaId(6), a, b);
    EXPECT_EQ(254, a.uv);
    EXPECT_EQ(255, b.uv);
}

} // namespace
