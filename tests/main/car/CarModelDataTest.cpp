#include "main/car/CarModelData.h"

#include <gtest/gtest.h>

#include <string_view>

#include "tables/sprite/ImageTables.h"

namespace {

std::string_view spriteName(int id) {
    std::string_view path = ImageFileList[id].file_name_;
    return path.substr(path.rfind('/') + 1);
}

TEST(CarModelData, TellingRows) {
    const stCarModelData m0 = *get_car_model_data(0);
    EXPECT_STREQ("GEMBALLA", m0.maker);
    EXPECT_STREQ("Avalanche", m0.model);
    EXPECT_STREQ("シルバー", m0.colour);
    EXPECT_EQ(5106, m0.colourIcon);
    EXPECT_EQ(5315, m0.logo);
    EXPECT_EQ(5315, m0.setLogo);
    EXPECT_EQ(3680, m0.drive);
    EXPECT_EQ(3063, m0.speedClass);
    EXPECT_EQ(3512, m0.bgLogo);
    EXPECT_EQ(3512, m0.setBgLogo);
    EXPECT_EQ(2, m0.partsGroup);
    EXPECT_EQ(5859, m0.namePlate);
    const char* names[] = {
        "ライトイエロー", "ダークオレンジ",       "ダークブルー・メタリック", "ペールブルー２",
        "ダークパープル", "グリーン・メタリック", "ダークピンク・メタリック", "コーラル",
        "マルーン２",     "ライムグリーン"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(5111 + i, m0.customIcon[i]);
        EXPECT_STREQ(names[i], m0.customName[i]);
    }

    // A later model of the set keeps none of the first model's set words.
    const stCarModelData& m1 = *get_car_model_data(1);
    EXPECT_EQ(5107, m1.colourIcon);
    EXPECT_EQ(5315, m1.logo);
    EXPECT_EQ(3064, m1.setLogo);
    EXPECT_EQ(3064, m1.setBgLogo);
    EXPECT_EQ(3599, m1.customIcon[0]);
    EXPECT_STREQ("しろ1", m1.customName[0]);
    EXPECT_STREQ("しろ10", m1.customName[9]);

    for (int model : {21, 22}) {
        const stCarModelData& m = *get_car_model_data(model);
        EXPECT_EQ(model == 21 ? 3561 : 3562, m.colourIcon);
        EXPECT_EQ(model == 21 ? 6038 : 4382, m.logo);
        EXPECT_EQ(model == 21 ? 5296 : 2268, m.bgLogo);
        EXPECT_EQ(model == 21 ? 6142 : 6001, m.namePlate);
        EXPECT_EQ(4382, m.setLogo);
        EXPECT_EQ(2268, m.setBgLogo);
        EXPECT_EQ(3567, m.customIcon[0]);
        EXPECT_EQ(3576, m.customIcon[9]);
        EXPECT_STREQ("Mazda RX－7 ", m.maker);
    }
    EXPECT_STREQ(get_car_model_data(22)->customName[3], get_car_model_data(21)->customName[3]);

    const stCarModelData& taxi = *get_car_model_data(194);
    EXPECT_STREQ("", taxi.colour);
    EXPECT_EQ(4834, taxi.colourIcon);
    EXPECT_EQ(5154, taxi.setLogo);
    EXPECT_EQ(4824, taxi.customIcon[0]);
    EXPECT_EQ(4833, taxi.customIcon[9]);
    EXPECT_STREQ("ARISTO V300 [JZS161]（個タク仕様）", taxi.model);

    const stCarModelData& rx8 = *get_car_model_data(15);
    const int rx8Icons[10] = {3615, 3616, 3617, 4248, 4249, 4250, 4251, 4252, 4253, 4254};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(rx8Icons[i], rx8.customIcon[i]);
    // Look-alike letters stand as written.
    EXPECT_STREQ("EVOLUTION З MR GSR [CT9A]", get_car_model_data(38)->model);
    EXPECT_STREQ("V－specБ nur [BNR34]", get_car_model_data(67)->model);
}

TEST(CarModelData, OtherIdsReadModel195) {
    for (int model : {201, -1, 244, 245, -100}) {
        const stCarModelData& m = *get_car_model_data(model);
        EXPECT_STREQ("Mazda", m.maker);
        EXPECT_STREQ("Mazdaspeed Atenza [GG3P]", m.model);
        EXPECT_STREQ("モイストシルバーメタリック", m.colour);
        EXPECT_EQ(4376, m.drive);
        EXPECT_NE(3064, m.setLogo);
    }
}

TEST(CarModelData, EveryModelFollowsTheRecordRules) {
    int firsts = 0;
    for (int model = 0; model <= 200; ++model) {
        const stCarModelData& m = *get_car_model_data(model);
        EXPECT_EQ(1, m.customIcon[10]);
        EXPECT_STREQ("しろ11", m.customName[10]);
        EXPECT_EQ(0, m.flag);
        const bool first = m.setLogo != 3064;
        firsts += first;
        // Each sprite belongs to the family of pictures its word names.
        EXPECT_TRUE(spriteName(m.colourIcon).starts_with("menu_p_car_col_")) << model;
        EXPECT_TRUE(spriteName(m.logo).starts_with("menu_p_carsel_logo_")) << model;
        EXPECT_TRUE(spriteName(m.drive).starts_with("menu_p_carsel_drive_")) << model;
        EXPECT_TRUE(spriteName(m.speedClass).starts_with("menu_p_carsel_speed_")) << model;
        EXPECT_TRUE(spriteName(m.bgLogo).starts_with("menu_p_bg_logo_")) << model;
        EXPECT_TRUE(spriteName(m.namePlate).starts_with("cons_p_rival_car_")) << model;
        for (int i = 0; first && i < 10; ++i)
            EXPECT_TRUE(spriteName(m.customIcon[i]).starts_with("menu_p_car_col_")) << model;
    }
    EXPECT_EQ(46, firsts);
}

TEST(CarModelData, MakerBadges) {
    const int cases[][2] = {{0, 5810},  {2, 5810},  {3, 5811},  {8, 5811},  {9, 5812},
                            {18, 5812}, {19, 5813}, {28, 5813}, {29, 5814}, {36, 5814},
                            {37, 5815}, {45, 5815}, {46, 5810}, {-1, 5810}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], get_car_data(c[0])->badge) << c[0];
}

} // namespace
