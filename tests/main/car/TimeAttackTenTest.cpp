#include "main/car/TimeAttackTenData.h"
#include "main/car/clCarConstructParam.h"

#include <gtest/gtest.h>

#include <set>

#include "main/race/course/StageData.h"
#include "main/util/text/clRandom.h"

namespace {

std::uint32_t g_seed = 0;
std::uint32_t nextSeed() {
    return g_seed++;
}

TEST(TimeAttackCourses, Table) {
    EXPECT_STREQ("C1_IN_SHIODOME", clEffTaCourseType(0).data()->name);
    EXPECT_EQ(9, clEffTaCourseType(0).data()->stage);
    EXPECT_STREQ("SYUTOKO_KANAGAWA", clEffTaCourseType(12).data()->name);
    EXPECT_EQ(21, clEffTaCourseType(12).data()->stage);
    EXPECT_EQ(12, clEffTaCourseType(40).get());
    for (int c = 0; c < 13; ++c) {
        const clEffTaCourseType course(c);
        EXPECT_EQ(9 + c, course.data()->stage);
        EXPECT_TRUE(course.isEnable());
        EXPECT_EQ(Vorq::AreaIsInStage(EStage(9 + c), EAreaId(0)), course.getStartAreaId());
        EXPECT_NE(EAreaId(0), course.getStartAreaId()) << c;
    }
}

TEST(TenCourses, DayTimesOfLevels) {
    EXPECT_EQ(1, clEffTenCourseType(0).getDayTime(1, false));
    EXPECT_EQ(0, clEffTenCourseType(7).getDayTime(1, false));
    EXPECT_EQ(1, clEffTenCourseType(7).getDayTime(5, false));
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(1, clEffTenCourseType(c).getDayTime(4, true)) << c;
        EXPECT_EQ(22 + c, clEffTenCourseType(c).data()->stage);
        EXPECT_TRUE(clEffTenCourseType(c).isEnable());
        EXPECT_EQ(clEffTenCourseType(c).getDayTime(9, false), clEffTenCourseType(c).getDayTime(15, false));
    }
    EXPECT_STREQ("HAKONE", clEffTenCourseType(7).data()->name);
}

TEST(TenRivals, CharactersAndRecords) {
    EXPECT_EQ(29, getTenCharacter(0, 9, false).get());
    EXPECT_EQ(30, getTenCharacter(3, 40, true).get());
    EXPECT_EQ(0, getTenCharacter(3, -2, true).get());
    EXPECT_EQ(25, getTenCharacter(8, 6, false).get());
    EXPECT_EQ(getTenCharacter(2, 9, false), getTenCharacter(2, 30, false));
    EXPECT_EQ(236, getTenCharaCar(9, 9, false));
    const stTenCharaData& first = *getTenCharaData(teTenCharacter(0));
    EXPECT_EQ(234, first.car);
    EXPECT_EQ(2524, first.face);
    EXPECT_EQ(3483, first.name);
    EXPECT_EQ(5867, first.carImage);
    const stTenCharaData& last = *getTenCharaData(teTenCharacter(30));
    EXPECT_EQ(2521, last.face);
    EXPECT_EQ(6243, last.carImage);
    for (int i = 0; i < 31; ++i) {
        EXPECT_EQ(1, getTenCharaData(teTenCharacter(static_cast<signed char>(i)))->id);
        EXPECT_EQ(0, getTenCharaSize(0, i, true));
    }
    EXPECT_EQ(210, getTenCharaCar(0, 1, false));
    EXPECT_EQ(2524, getTenCharaFaceImage(0, 0, false));
}

TEST(TenMusic, RoundsAndChoices) {
    EXPECT_EQ(80, getTenRoundBgm10(0, 0));
    EXPECT_EQ(85, getTenRoundBgm10(5, 9));
    EXPECT_EQ(92, getTenRoundBgm10(6, 9));
    EXPECT_EQ(79, getTenRoundBgm10(9, 12));
    g_seed = 7;
    clRandom::setSeedSource(nextSeed);
    std::set<int> drawn;
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(-1, getTenRoundBgm31OfChoice(1, 1));
        EXPECT_EQ(-1, getTenRoundBgm31OfChoice(31, 0));
        EXPECT_EQ(14, getTenRoundBgm31OfChoice(8, 1));
        EXPECT_EQ(35, getTenRoundBgm31OfChoice(0, 0));
        EXPECT_EQ(-1, getTenRoundBgm31OfChoice(0, 3));
        drawn.insert(getTenRoundBgm31OfChoice(0, 1));
    }
    clRandom::setSeedSource(nullptr);
    EXPECT_EQ((std::set<int>{8, 17}), drawn);
}

TEST(TimeAttackOfficialCar, DressesTheBuildAndKeepsTheCar) {
    clCarConstructParam param(77, clCarConstructParam::MODE_RACE);
    param.setVinyl(3);
    param.setBonnet(2);
    param.setWing(4);
    param.setAero(3);
    param.setWheel(12);
    param.setNeon(2);
    param.setMirror(true);
    param.setRollBar(true);
    param.setEmblem(true);
    param.setGlass(2);
    param.setWinker(true);
    param.setMuffler(true);
    setupTaOfficialCar(param);
    EXPECT_EQ(2, param.m_mode);
    EXPECT_EQ(41, param.m_vinyl);
    EXPECT_EQ(0, param.m_bonnet);
    EXPECT_EQ(0, param.m_wing);
    EXPECT_EQ(0, param.m_aero);
    EXPECT_EQ(138, param.m_wheel);
    EXPECT_EQ(0, param.m_neon);
    EXPECT_FALSE(param.m_mirror);
    EXPECT_FALSE(param.m_roll_bar);
    EXPECT_FALSE(param.m_emblem);
    EXPECT_EQ(0, param.m_glass);
    EXPECT_FALSE(param.m_winker);
    EXPECT_FALSE(param.m_muffler);
    // the car and its colours are the caller's
    EXPECT_EQ(77, param.m_car_model_id);
    EXPECT_EQ(0, param.m_color);
    EXPECT_EQ(-1, param.m_custom_color);
}

} // namespace
