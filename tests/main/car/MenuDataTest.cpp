#include "main/car/MenuData.h"
#include "main/car/DressUpTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> listOf(const stMakerCarList& l) {
    return std::vector<int>(l.car, l.car + 9);
}

TEST(MenuData, MakersAndTheirVariants) {
    EXPECT_EQ((std::vector<int>{6, 4, 5, 7, 8, -1, -1, -1, -1}), listOf(*get_car_from_maker(1, -1)));
    EXPECT_EQ(5, get_car_from_maker(1, -1)->count);
    EXPECT_EQ((std::vector<int>{29, 30, 32, 34, 36, -1, -1, -1, -1}), listOf(*get_car_from_maker(4, 2)));
    EXPECT_EQ((std::vector<int>{37, 44, 39, 40, 41, 42, -1, -1, -1}), listOf(*get_car_from_maker(5, 0)));
    EXPECT_EQ((std::vector<int>{37, 38, 45, 40, 41, 42, -1, -1, -1}), listOf(*get_car_from_maker(5, 1)));
    EXPECT_EQ((std::vector<int>{37, 38, 39, 40, 41, 43, -1, -1, -1}), listOf(*get_car_from_maker(5, 3)));
    EXPECT_EQ(9, get_car_from_maker(3, 7)->count);
    // An unknown maker leaves the previous record as it was.
    EXPECT_EQ(9, get_car_from_maker(6, -1)->count);
    EXPECT_EQ(19, get_car_from_maker(-1, -1)->car[0]);
}

TEST(MenuData, LevelAwards) {
    struct Case {
        int group, level, kind, number, maker, flag;
    };
    const Case cases[] = {{0, 46, 6, 3, 5, 1},  {0, 1, 1, 1, 5, 0},  {0, 2, 0, 49, 2, 0},
                          {0, 45, 0, 45, 1, 0}, {1, 2, 8, 0, 5, 0},  {1, 25, 0, 94, 4, 0},
                          {2, 25, 0, 98, 4, 0}, {2, 46, 7, 1, 5, 1}, {1, 40, 5, 43, 5, 0},
                          {0, 0, 8, 0, 5, 0},   {0, 47, 8, 0, 5, 0}, {3, 1, 8, 0, 5, 0}};
    for (const Case& c : cases) {
        const stLevelParts p = *get_tb_level_parts(c.group, c.level);
        EXPECT_EQ(c.kind, p.kind) << c.group << "/" << c.level;
        EXPECT_EQ(c.number, p.number) << c.group << "/" << c.level;
        EXPECT_EQ(c.maker, p.maker) << c.group << "/" << c.level;
        EXPECT_EQ(c.flag, p.flag) << c.group << "/" << c.level;
    }
    for (int level = 1; level <= 46; ++level)
        EXPECT_NE(8, get_tb_level_parts(0, level)->kind) << level;
}

TEST(MenuData, PartsRecords) {
    const stPartsData& empty = *get_parts_data(5, 0, 0, 1);
    EXPECT_STREQ("", empty.name);
    EXPECT_STREQ("取り外し完了！", empty.message);
    const stPartsData& missing = *get_parts_data(5, 48, 0, 1);
    EXPECT_STREQ("NOT FOUND 5:48:0", missing.name);
    EXPECT_STREQ("装着完了！", missing.message);
    get_parts_data(6, 0, 0, 0);
    const stPartsData& odd = *get_parts_data(9, 0, 0, 1);
    EXPECT_STREQ("NOT FOUND 9:0:0", odd.name);
    EXPECT_STREQ("取り外し完了！", odd.message); // kept from the call before
    const stPartsData& sad2 = *get_parts_data(0, 0, 6, 1);
    EXPECT_STREQ("data/menu3d/wheel/sad2_high.kvb", sad2.modelFile);
    EXPECT_EQ(1653, sad2.logoSprite);
    EXPECT_EQ(5236, sad2.largePicture);
    EXPECT_EQ(5247, sad2.smallPicture);
    EXPECT_EQ(138, sad2.partId);
    EXPECT_EQ(3064, sad2.colourSprite);
    EXPECT_EQ(2356, sad2.nameSprite);
    // Flag 0 names the first model of the wheel's kind; its type picks the finish.
    const stPartsData& rg2 = *get_parts_data(0, 9, 2, 0);
    EXPECT_EQ(8, rg2.partId);
    EXPECT_EQ(5426, rg2.colourSprite);
    EXPECT_EQ(1414, rg2.nameSprite);
    EXPECT_EQ(55, get_parts_data(0, 54, 0, 1)->partId);
    EXPECT_EQ(54, get_parts_data(0, 54, 1, 1)->partId);
    EXPECT_EQ(92, get_parts_data(0, 92, 5, 1)->partId);
    const stPartsData& stock = *get_parts_data(0, 101, 0, 0);
    EXPECT_STREQ("純正ホイール", stock.name);
    EXPECT_STREQ("に交換完了！", stock.message);
    EXPECT_STREQ("data/effect/goal_light.kvb", stock.modelFile);
    const stPartsData& aero = *get_parts_data(1, 1, 0, 1);
    EXPECT_STREQ("エアロパーツセット", aero.name);
    EXPECT_EQ(5371, aero.largePicture);
    EXPECT_STREQ("", aero.modelFile);
    EXPECT_EQ(0, aero.gotSprite);
    EXPECT_STREQ("エアロパーツセットＡ", get_parts_data(1, 1, 0, 0)->name);
    EXPECT_EQ(3930, get_parts_data(2, 1, 0, 0)->gotSprite);
    EXPECT_EQ(3930, get_parts_data(2, 0, 0, 0)->gotSprite); // "unchanged"
    EXPECT_STREQ("data/effect/goal_light.kvb", get_parts_data(3, 4, 0, 0)->modelFile);
    EXPECT_STREQ("ステッカー（ワークスカラー）", get_parts_data(5, 45, 0, 0)->name);
    EXPECT_STREQ("ネオン管\u3000グリーン", get_parts_data(6, 1, 0, 0)->name);
}

TEST(MenuData, SettingTextsAndCourses) {
    const stSettingText& ep = *get_setting_ramp(0, 41, 0);
    EXPECT_STREQ("スタートランプ：", ep.label);
    EXPECT_STREQ("阪神高速環状\u3000道頓堀", ep.value);
    EXPECT_STREQ("未設定", get_setting_ramp(0, 80, 0)->value);
    const stSettingText& ten = *get_setting_ramp(1, 8, 0);
    EXPECT_STREQ("走行コース：", ten.label);
    EXPECT_STREQ("未設定", ten.value);
    EXPECT_STREQ("箱根", get_setting_ramp(1, 7, 0)->label);
    EXPECT_STREQ("首都高１周（神奈川エリア）", get_setting_ramp(2, 12, 0)->label);
    EXPECT_STREQ("箱根復路", get_setting_ramp(3, 16, 0)->label);
    EXPECT_STREQ("箱根エリア", get_setting_ramp(4, 5, 0)->label);
    const stSettingText& other = *get_setting_ramp(5, 0, 0);
    EXPECT_STREQ("未設定", other.label);
    EXPECT_STREQ("未設定", other.value);

    stCourseData& before = *get_course_data(0, 0, 0);
    EXPECT_EQ(2392, before.background);
    const stCourseData& kessun = *get_course_data(2, 3, 0);
    EXPECT_STREQ("Kessun線エリア", kessun.areaName);
    EXPECT_EQ(4940, kessun.areaSprite);
    EXPECT_EQ(3778, kessun.daytime);
    EXPECT_EQ(2392, kessun.background); // ramp 3 is not an area-2 ramp
    EXPECT_STREQ("神田橋ランプ", kessun.rampName);
    const stCourseData& osaka = *get_course_data(4, 0, 1);
    EXPECT_STREQ("道頓堀ランプ", osaka.rampName);
    EXPECT_EQ(2719, osaka.background);
    EXPECT_EQ(2723, osaka.daytime);
    EXPECT_EQ(2719, get_course_data(4, 0, 2)->background); // other day-time values keep it
    EXPECT_STREQ("Ｃ１エリア", get_course_data(9, 0, 0)->areaName);
    EXPECT_STREQ("１６．パスワードを印字しない", *get_Pass(15));
    EXPECT_STREQ("１６．パスワードを印字しない", *get_Pass(16));
    EXPECT_STREQ("１．最終更新パスワード", *get_Pass(0));
}

TEST(MenuData, ScalesAndLabels) {
    EXPECT_EQ(320, gauge_pow_to_Horse(1));
    EXPECT_EQ(820, gauge_pow_to_Horse(23));
    EXPECT_EQ(0, gauge_pow_to_Horse(0));
    EXPECT_EQ(0, gauge_pow_to_Horse(24));
    const int crowns[][2] = {{0, 1521}, {1, 1525}, {4, 1524}, {5, 1523}, {6, 0}, {-1, 0}};
    for (const auto& c : crowns)
        EXPECT_EQ(c[1], get_crown_id(c[0]));
    const int next[][2] = {{0, 1},   {1, 5},   {4, 5},   {5, 10},  {9, 10}, {35, 40},
                           {39, 40}, {40, 46}, {45, 46}, {46, 47}, {47, 47}};
    for (const auto& n : next)
        EXPECT_EQ(n[1], gem_next_level(n[0])) << n[0];
    const int points[][3] = {{0, 0, 1000}, {9, 0, 1000}, {10, 0, 500}, {29, 0, 340}, {47, 0, 200},
                             {0, 1, 1000}, {1, 2, 500},  {5, 1, 200},  {15, 1, 100}, {35, 2, 34},
                             {40, 1, 25},  {46, 1, 200}, {2, 1, 0},    {33, 2, 0}};
    for (const auto& p : points)
        EXPECT_EQ(p[2], level_to_point(p[0], p[1])) << p[0] << "/" << p[1];
    EXPECT_EQ(L"ＨＧ", get_handle_2c(7));
    EXPECT_EQ(L"ＤＧ", get_handle_2c(0));
    EXPECT_EQ(L"デンジャラス", get_balance(0, 20));
    EXPECT_EQ(L"バランス", get_balance(5, 5));
    EXPECT_EQ(L"ドリフト", get_balance(0, 3));
    EXPECT_EQ(L"グリップ", get_balance(7, 0));
    EXPECT_EQ(L"ハイグリップ", get_balance(23, 0));
    EXPECT_EQ(L"９９", get_Power_str(99));
    EXPECT_EQ(L"１００", get_Power_str(100));
    EXPECT_EQ(L"０５", get_Power_str(5));
    EXPECT_EQ(L"８２０", get_Power_str(820));
    EXPECT_EQ(L"", get_Power_str(-1));
}

TEST(MenuData, ColourNamesAndLogos) {
    testing::internal::CaptureStdout();
    const stColorNameIcon& c = *get_car_color_name_icon(3, 1);
    EXPECT_EQ("car_id = 3  model_id = 22  color icon = 3562\n", testing::internal::GetCapturedStdout());
    EXPECT_STREQ("イノセントブルーマイカ", c.colourName);
    EXPECT_EQ(3567, c.customIcon[0]);
    EXPECT_STREQ("しろ11", c.customName[10]);
    const stCarLogo& l = *get_car_logo(21);
    EXPECT_EQ(6038, l.logo);
    EXPECT_EQ(3678, l.drive);
    EXPECT_EQ(3062, l.speed);
    EXPECT_EQ(5296, l.bgLogo);
    EXPECT_EQ(4382, l.setLogo);
    EXPECT_EQ(2268, l.setBgLogo);
}

std::vector<int> entries(const stDressUpList& l, int n) {
    return std::vector<int>(l.entry, l.entry + n);
}

TEST(DressUpLists, ListsOfEachKind) {
    testing::internal::CaptureStdout();
    const stDressUpList& w = *get_parts_id_table_from_dressup_wheel(0, 10, 0, 0, 77);
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(4, w.count);
    EXPECT_EQ((std::vector<int>{77, 138, 0, 14, 18, 22, 11, 30, 26, 6}), entries(w, 10));
    EXPECT_EQ(0u, trace.find("car_gem = 0  level = 10  kind = 0  maker = 0  equit = 77\n")) << trace;
    EXPECT_NE(std::string::npos, trace.find("wheel____ i= 5  : level = 10\nadd"));

    testing::internal::CaptureStdout();
    const stDressUpList& gem = *get_parts_id_table_from_dressup_wheel(2, 46, 0, 4, 5);
    EXPECT_EQ(9, gem.count);
    EXPECT_EQ((std::vector<int>{5, 138, 96, 95, 93, 91, 97, 98, 92}), entries(gem, 9));
    EXPECT_EQ(94, get_parts_id_table_from_dressup_wheel(1, 46, 0, 4, 5)->entry[7]);
    testing::internal::GetCapturedStdout();

    const stDressUpList& wing = *get_parts_id_table_from_dressup_wing_base_exist(0, 10, 3);
    EXPECT_EQ(4, wing.count);
    EXPECT_EQ((std::vector<int>{4, 0, 4, 2, 3, 1}), entries(wing, 6));
    const stDressUpList& none = *get_parts_id_table_from_dressup_wing_base_none(0, 10, 3);
    EXPECT_EQ(3, none.count);
    EXPECT_EQ((std::vector<int>{4, 4, 2, 3, 1}), entries(none, 5));
    const stDressUpList& bonnet = *get_parts_id_table_from_dressup_bonnet(0, 0, 2);
    EXPECT_EQ(1, bonnet.count);
    EXPECT_EQ((std::vector<int>{0, 2, 1, 3}), entries(bonnet, 4));
    EXPECT_EQ(1, get_parts_id_table_from_dressup_bonnet(1, 46, 2)->count);
    const stDressUpList& sticker = *get_parts_id_table_from_dressup_sticker(1, 30, 5);
    EXPECT_EQ(1, sticker.count);
    EXPECT_EQ((std::vector<int>{0, 43}), entries(sticker, 2));
    for (int level : {0, 46, 60})
        EXPECT_EQ(1, get_parts_id_table_from_dressup_gull(0, level, 7)->count);
    EXPECT_EQ(2, get_parts_id_table_from_dressup_gull(2, 46, 7)->count);
    EXPECT_EQ(4, get_parts_id_table_from_dressup_neon(0, 60, 6)->count);
    testing::internal::CaptureStdout();
    const stDressUpList& aero = *get_parts_id_table_from_dressup_jyunsei(0, 11, 1);
    EXPECT_EQ(3, aero.count);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), entries(aero, 4));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("*** i = 1  level = 11 \n"));
    EXPECT_EQ(2, get_parts_id_table_from_dressup_mirror(0, 30, 4)->count);
}

} // namespace
