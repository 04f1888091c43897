#include "main/car/nsCarParts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

using namespace nsCarParts;

TEST(CarIds, ModelOfCar) {
    struct Case {
        int car;
        bool own;
        int model;
    };
    const Case cases[] = {{3, true, 21},   {3, false, 21},   {4, true, 21},   {4, false, 21},
                          {11, true, 43},  {11, false, 42},  {20, true, 67},  {20, false, 66},
                          {46, true, 201}, {46, false, 201}, {89, true, 244}, {89, false, 244},
                          {90, true, -1},  {-1, false, -1},  {36, true, 176}};
    for (const Case& c : cases)
        EXPECT_EQ(c.model, ModelIDGetFromCarID(c.car, c.own)) << c.car << " " << c.own;
}

TEST(CarIds, CarOfModel) {
    struct Case {
        int model;
        bool own;
        int car;
    };
    const Case cases[] = {{21, true, 3},    {21, false, 4},   {22, true, 4},    {22, false, 4},
                          {118, true, 33},  {119, true, 33},  {120, true, 32},  {118, false, 32},
                          {119, false, 32}, {120, false, 32}, {194, false, 43}, {194, true, 43},
                          {201, true, 46},  {201, false, 46}, {245, true, -1},  {-1, false, -1},
                          {43, true, 11},   {43, false, 10},  {67, true, 20},   {67, false, 19}};
    for (const Case& c : cases)
        EXPECT_EQ(c.car, CarIDGetFromModelID(c.model, c.own)) << c.model << " " << c.own;
}

TEST(CarIds, ColourSets) {
    EXPECT_EQ(42, ModelIDTopGetFromCarModelID(43));
    EXPECT_EQ(118, ModelIDTopGetFromCarModelID(119));
    EXPECT_EQ(195, ModelIDTopGetFromCarModelID(200));
    EXPECT_EQ(244, ModelIDTopGetFromCarModelID(244));
    EXPECT_EQ(0, ModelIDTopGetFromCarModelID(-1));
    EXPECT_EQ(0, ModelIDTopGetFromCarModelID(245));
    EXPECT_EQ(4, ModelIDMemberGetFromModelID(43));
    EXPECT_EQ(1, ModelIDMemberGetFromModelID(194));
    EXPECT_EQ(4, ModelIDMemberGetFromCarID(11));
    EXPECT_EQ(7, ModelIDMemberGetFromCarID(42));
    EXPECT_EQ(1, ModelIDMemberGetFromCarID(46));
    EXPECT_EQ(0, ModelIDMemberGetFromCarID(90));
}

TEST(CarIds, MakerWideIdsBothWays) {
    // maker-wide id -> (car, model), as the two look-ups give them.
    const int map[42][2] = {{-1, 21},  {1, 5},    {2, 10},   {0, 0},    {6, 15},   {3, 21},   {5, 27},
                            {7, 32},   {8, 195},  {10, 42},  {12, 46},  {17, 56},  {16, 61},  {9, 38},
                            {14, 51},  {19, 66},  {21, 71},  {22, 77},  {23, 83},  {24, 89},  {26, 95},
                            {27, 101}, {28, 182}, {30, 107}, {32, 118}, {34, 123}, {35, 128}, {29, 112},
                            {37, 134}, {38, 140}, {39, 145}, {40, 150}, {42, 188}, {41, 155}, {25, 160},
                            {-1, 21},  {-1, 21},  {-1, 21},  {36, 176}, {44, 164}, {45, 170}, {-1, -1}};
    for (int id = 0; id < 42; ++id) {
        EXPECT_EQ(map[id][0], CarIDGetFromTrindleCarID(id)) << id;
        EXPECT_EQ(map[id][1], ModelIDGetFromTrindleCarID(id)) << id;
    }
    for (int car : {20, 31, 43})
        EXPECT_EQ(0, TrindleCarIDGetFromCarID(car)) << car;
    EXPECT_EQ(15, TrindleCarIDGetFromCarModelID(67));
    EXPECT_EQ(9, TrindleCarIDGetFromCarID(11));
    EXPECT_EQ(24, TrindleCarIDGetFromCarID(33));
    EXPECT_EQ(3, CarIDGetFromTrindleCarID(5));
    EXPECT_EQ(0, TrindleCarIDGetFromCarModelID(-1));
    EXPECT_EQ(0, TrindleCarIDGetFromCarModelID(245));
    // Story cars carry the maker-wide id of the car they are built on.
    EXPECT_EQ(1, TrindleCarIDGetFromCarModelID(201));
    EXPECT_EQ(40, TrindleCarIDGetFromCarModelID(87 + 155));
}

TEST(CarIds, NickNames) {
    EXPECT_EQ(nullptr, LuaNickNameGetFromModelID(-1));
    EXPECT_EQ(nullptr, LuaNickNameGetFromModelID(245));
    EXPECT_STREQ("gem_997_AVA-silver", LuaNickNameGetFromModelID(0));
    EXPECT_STREQ("nis_S30-daytona_reed", LuaNickNameGetFromModelID(97));
    EXPECT_STREQ("toy_JZS161-taxi_dark_green_mica", LuaNickNameGetFromModelID(194));
    EXPECT_STREQ("maz_GG3P-titanium_gray_mettalic_2", LuaNickNameGetFromModelID(200));
    const std::string story = LuaNickNameGetFromModelID(201);
    EXPECT_EQ(0u, story.rfind("gem_964_38RS-", 0)) << story;
    const std::string taxiStory = LuaNickNameGetFromModelID(87 + 155);
    EXPECT_EQ(0u, taxiStory.rfind("toy_KZH100-", 0)) << taxiStory;
    std::set<std::string> nicks;
    for (int m = 0; m < kModelCount; ++m)
        EXPECT_TRUE(nicks.insert(LuaNickNameGetFromModelID(m)).second) << m;
}

TEST(CarIds, Wheels) {
    EXPECT_EQ(32, WheelIDGetFromWheelModelID(99));
    EXPECT_EQ(138, WheelModelIDMemberGetFromWheelModelID(99));
    EXPECT_EQ(3, WheelModelIDMemberGetFromWheelID(13));
    EXPECT_EQ(138, WheelModelIDMemberGetFromWheelID(32));
    EXPECT_EQ(49, WheelModelIDGetFromWheelID(11));
    EXPECT_EQ(138, WheelModelIDGetFromWheelID(-1));
    EXPECT_EQ(5, WheelTextureIDGetFromWheelModelID(5));
    EXPECT_EQ(0, WheelTextureIDGetFromWheelModelID(54));
    EXPECT_EQ(0, WheelTextureIDGetFromWheelModelID(113));
    EXPECT_EQ(2, WheelTextureIDGetFromWheelModelID(56));
    struct Nick {
        int model;
        const char* nick;
    };
    const Nick nicks[] = {
        {113, "mit_CP9A6_GSR_wheel"}, {110, "mit_CT9A8_RS_wheel"}, {138, "mit_CT9A8_RS_wheel"},
        {56, "ray_gtm_wheel"},        {101, "sub_GDBF_wheel"},     {111, "mit_CT9A8_GSR_wheel"},
        {128, "sub_GC8_wheel"},       {98, "gem_lman_wheel"},      {0, "yok_sad2_wheel"}};
    for (const Nick& n : nicks)
        EXPECT_STREQ(n.nick, LuaWheelNickNameGetFromWheelModelID(n.model)) << n.model;
}

TEST(CarIds, RecordIndexAndFactoryWings) {
    const int rec[][2] = {{-5, 0}, {60, 36}, {17, 12}, {24, 18}, {18, 13}, {45, 36}, {0, 0}};
    for (const auto& r : rec)
        EXPECT_EQ(r[1], CarID2RecCarID(r[0])) << r[0];
    EXPECT_TRUE(NormalWingGetFromCarID(26, 3));
    EXPECT_FALSE(NormalWingGetFromCarID(26, 2));
    EXPECT_FALSE(NormalWingGetFromCarID(43, 0));
    EXPECT_TRUE(NormalWingGetFromCarID(43, 1));
    EXPECT_FALSE(NormalWingGetFromCarID(0, 0));
    for (int car = -1; car <= 90; ++car) {
        EXPECT_FALSE(NormalWingGetFromCarID(car, 4)) << car;
        EXPECT_FALSE(NormalWingGetFromCarID(car, -1)) << car;
    }
}

TEST(CarIds, LocationTestNumbering) {
    const int cars[][2] = {{0, 0}, {192, 192}, {193, 194}, {199, 200}, {200, -1}, {-1, -1}};
    for (const auto& c : cars)
        EXPECT_EQ(c[1], CarModelIDGetFromLocationUSACarModelID(c[0])) << c[0];
    const int wheels[][2] = {{54, 54}, {55, 57},  {63, 65},   {64, 67},
                             {95, 98}, {96, 138}, {133, 138}, {-1, 138}};
    for (const auto& w : wheels)
        EXPECT_EQ(w[1], WheelModelIDGetFromLocationUSAWheelModelID(w[0])) << w[0];
}

TEST(CarIds, Printers) {
    EXPECT_STREQ("CAR_ID_997_AVA", print_car_id(50));
    EXPECT_STREQ("CAR_ID_JZS161_TAXI", print_car_id(43));
    EXPECT_STREQ("AVA_SILVER", print_car_model_id(-1));
    EXPECT_STREQ("AVA_SILVER", print_car_model_id(201));
    EXPECT_STREQ("GG3P_TITANIUM_GRAY_METALLIC_2", print_car_model_id(200));
    EXPECT_STREQ("YOKOHAMA_SUPER_ADVAN_RACING_VERSION2_SILVER_METALLIC", print_tire_model_id(138));
    EXPECT_STREQ("GEMBALLA_LE_MANS_SILVER", print_tire_model_id(98));
    EXPECT_STREQ("FD3S", print_tire_model_id(99));
    EXPECT_STREQ(print_car_model_id(55), gemCarModelIDName[55]);
    EXPECT_EQ(0, CAR_MODEL_ID_AVA_SILVER);
    EXPECT_EQ(200, CAR_MODEL_ID_GG3P_TITANIUM_GRAY_METALLIC_2);
    EXPECT_EQ(43, CAR_ID_JZS161_TAXI);
    EXPECT_EQ(0u, std::string(gemCarModelIDName[201]).rfind("CHARA_GEM_964_38RS_", 0))
        << gemCarModelIDName[201];
}

TEST(CarIds, DataFilesStayUnderTheDataFolder) {
    ::setenv("ARCADE_DATA_DIR", "/srv/cabinet/data", 1);
    EXPECT_EQ("/srv/cabinet/data/car/brakelamp/brakelamp_maz_FD3S.kvb",
              DataFilePath("data/car/brakelamp/brakelamp_maz_FD3S.kvb"));
    for (const char* bad : {"data/../etc/passwd", "/etc/passwd", "data//x.kvb", "data/./x", "data/",
                            "car/x.kvb", "data/car/..", "data/x/"})
        EXPECT_EQ("", DataFilePath(bad)) << bad;
    EXPECT_EQ("", DataFilePath(nullptr));
    ::unsetenv("ARCADE_DATA_DIR");
}

} // namespace
