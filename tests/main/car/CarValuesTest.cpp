#include "main/car/clEffCarType.h"
#include "main/car/clEffIdType.h"
#include "main/car/clEffNameType.h"
#include "main/car/clEffTitleType.h"
#include "main/car/clTargetDefault.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

const std::wstring kFiveBlanks(5, L'\u3000');

TEST(CardNameSet, CodesOfTheSet) {
    struct Case {
        int code;
        wchar_t c;
    };
    const Case cases[] = {
        {0, L'ア'},       {37, L'ヨ'},  {38, L'\u309B'},  {39, L'\u309C'},  {47, L'ン'},     {48, L'\u3000'},
        {58, L'ー'},      {59, L'あ'},  {118, L'Ａ'},     {143, L'Ｚ'},     {144, L'１'},    {153, L'０'},
        {159, L'\u00F7'}, {167, L'・'}, {172, L'\u2605'}, {176, L'\u25C7'}, {177, L'ａ'},    {203, L'ガ'},
        {227, L'ポ'},     {228, L'が'}, {253, L'ヴ'},     {254, L'\u3000'}, {255, L'\u3000'}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.c, GetCardNameChar(static_cast<unsigned char>(c.code))) << c.code;
    }
    // The first matching code wins.
    EXPECT_EQ(48, GetWchar2CardNameChar(L'\u3000'));
    EXPECT_EQ(38, GetWchar2CardNameChar(L'\u309B'));
    EXPECT_EQ(58, GetWchar2CardNameChar(L'ー'));
    EXPECT_EQ(255, GetWchar2CardNameChar(L'A'));
    EXPECT_EQ(255, GetWchar2CardNameChar(0));
    for (int n = 0; n < 256; ++n) {
        const wchar_t c = GetCardNameChar(static_cast<unsigned char>(n));
        const int first = GetWchar2CardNameChar(c);
        EXPECT_LE(first, n);
        EXPECT_EQ(c, GetCardNameChar(static_cast<unsigned char>(first)));
    }
}

TEST(CardName, FormsAndStripping) {
    EXPECT_EQ(kFiveBlanks, std::wstring(clEffNameType()));
    EXPECT_EQ(L"ABCDE", std::wstring(clEffNameType(L"ABCDEFG")));
    EXPECT_FALSE(clEffNameType(L"ABCDEFG").isLocaleOnly());
    EXPECT_EQ(L"ＡＢ\u3000\u3000\u3000", std::wstring(clEffNameType(std::wstring(L"ＡＢ"))));
    EXPECT_EQ(L"アイ\u3000\u3000\u3000", std::wstring(clEffNameType(std::string("\x00\x01", 2))));
    EXPECT_EQ(clEffNameType(L"ＡＢ"), clEffNameType(std::string("\x76\x77")));

    struct Strip {
        const wchar_t* name;
        const wchar_t* strip;
    };
    const Strip strips[] = {{L"\u3000\u3000\u3000\u3000\u3000", L"\u3000"},
                            {L"\u3000ＡＢ\u3000\u3000", L"ＡＢ"},
                            {L"Ａ\u3000Ｂ\u3000\u3000", L"Ａ\u3000Ｂ"},
                            {L"ＡＢＣＤＥ", L"ＡＢＣＤＥ"}};
    for (const Strip& s : strips)
        EXPECT_EQ(std::wstring(s.strip), clEffNameType(s.name).getStrip());
}

TEST(CardName, ChecksOfEnteredNames) {
    EXPECT_TRUE(clEffNameType(L"アイウエオ").isLocaleOnly());
    EXPECT_TRUE(clEffNameType(L"アイウエオ").isValidName());
    EXPECT_FALSE(clEffNameType(L"ＫＩＬＬ").isValidName());
    EXPECT_TRUE(clEffNameType(L"ＫＩＬＬ").isLocaleOnly());
    EXPECT_FALSE(clEffNameType(L"アｘ").isValidName() && !clEffNameType(L"アｘ").isLocaleOnly());
    EXPECT_FALSE(HasDismissName(L"ＡＢ"));
    EXPECT_TRUE(HasDismissName(L"AB"));
    EXPECT_TRUE(HasDismissName(L"ＫＩＬＬ"));
    // Only the first five characters count.
    EXPECT_FALSE(HasDismissName(L"ＡＢＣＤＥxyz"));
}

TEST(GameId, BuiltInRecordsAndFileNames) {
    const clEffIdType guest(0);
    EXPECT_TRUE(guest.id_devel_);
    EXPECT_EQ(0ul, guest.id1_.get());
    EXPECT_EQ(0ul, guest.id2_.get());
    EXPECT_EQ(guest, clEffIdType(-5));
    EXPECT_EQ(static_cast<unsigned long>(clTargetDefault::size() - 1), clEffIdType(100000).id1_.get());
    EXPECT_EQ(219ul, clEffIdType(1).id2_.get());
    EXPECT_EQ(L"ＧＵＥＳＴ", guest.getDevelName());

    clEffIdType card;
    card.id1_ = 12;
    card.id2_ = 345678;
    EXPECT_EQ("0-000012-345678", card.getFileName());
    EXPECT_EQ(kFiveBlanks, card.getDevelName());
    clEffIdType builtIn;
    builtIn.id1_ = 3;
    builtIn.id2_ = 7;
    builtIn.id_devel_ = true;
    EXPECT_EQ("1-000003-000007", builtIn.getFileName());
    // A built-in id from elsewhere whose record does not exist names the first record.
    builtIn.id1_ = 500;
    EXPECT_EQ(L"ＧＵＥＳＴ", builtIn.getDevelName());

    std::ostringstream out;
    card << out;
    EXPECT_EQ("id1_ 12\nid2_ 345678\nid_devel_ 0\n", out.str());

    clEffIdType a, b;
    a.id1_ = 1;
    b.id1_ = 1;
    b.id2_ = 0;
    b.id_devel_ = true;
    EXPECT_TRUE(a < b);
    b.id_devel_ = false;
    b.id2_ = 1;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
}

TEST(CarValues, HorsePowerTuningAndHandling) {
    EXPECT_EQ(300, GetHorsePower(0, 0));
    for (int model : {0, 21, 155, 200}) {
        EXPECT_EQ(820, GetHorsePower(model, 23)) << model;
        EXPECT_EQ(320, GetHorsePower(model, 1)) << model;
        EXPECT_EQ(GetCarData(model)->horsePower, GetHorsePower(model, 0)) << model;
    }
    for (int level = 0; level <= 23; ++level) {
        EXPECT_FALSE(IsTuned(21, 23, static_cast<signed char>(level), TUNE_CLEAR_TAIL));
        EXPECT_EQ(level >= 2, IsTuned(155, 0, static_cast<signed char>(level), TUNE_CLEAR_TAIL));
    }
    EXPECT_TRUE(IsTuned(21, 1, 0, TUNE_BOOST_CONTROLER));
    EXPECT_FALSE(IsTuned(155, 23, 0, TUNE_BOOST_CONTROLER));
    EXPECT_TRUE(IsTuned(155, 6, 0, TUNE_TURBINE_CHANGE));
    EXPECT_FALSE(IsTuned(21, 6, 0, TUNE_TURBINE_CHANGE));
    EXPECT_FALSE(IsTuned(21, 23, 23, static_cast<TUNE_ID>(15)));
    struct Handling {
        int power, handling, value;
        const char* label;
    };
    const Handling cases[] = {{23, 0, 0, "DG"}, {8, 0, 0, "DG"}, {7, 0, 1, "D"},
                              {5, 5, 2, "B"},   {0, 2, 2, "B"},  {0, 3, 3, "G"},
                              {0, 7, 3, "G"},   {0, 8, 4, "HG"}, {0, 23, 4, "HG"}};
    for (const Handling& h : cases) {
        const teTuneLevel p = static_cast<signed char>(h.power), hd = static_cast<signed char>(h.handling);
        EXPECT_EQ(h.value, GetHandling(p, hd).get()) << h.power << "/" << h.handling;
        EXPECT_STREQ(h.label, GetHandlingStr(p, hd));
    }
    const int levels[][3] = {{0, 0, 300},  {5, 0, 300},  {6, 1, 400},  {12, 1, 400}, {13, 2, 500},
                             {24, 3, 600}, {25, 4, 700}, {30, 5, 800}, {31, 6, 810}, {33, 8, 820}};
    for (const auto& l : levels) {
        EXPECT_EQ(l[1], GetTargetLevel(21, static_cast<signed char>(l[0]))) << l[0];
        EXPECT_EQ(l[2], GetTargetHorsePower(0, static_cast<signed char>(l[0]))) << l[0];
    }
}

TEST(CarValues, TitleColours) {
    // Colour numbers: 0 red, 1 blue, 3 yellow, 4 white, 5 black, 6 silver, 10 green.
    const int cases[][2] = {{0, 6},   {1, 0},  {2, 3},  {3, 4},  {4, 5},    {155, 10},
                            {156, 5}, {21, 3}, {22, 1}, {43, 4}, {194, 10}, {188, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], GetTitleColor(c[0])) << c[0];
    for (int model = 0; model <= 200; ++model) {
        EXPECT_GE(GetTitleColor(model), 0);
        EXPECT_LE(GetTitleColor(model), 11) << model;
    }
    EXPECT_EQ(6, GetCarData(0)->gears);
}

TEST(TitleValue, TextsOfTitleIds) {
    EXPECT_EQ(1, clEffTitleType().number());
    EXPECT_EQ(1, clEffTitleType(65537).number());
    std::wstring a, b;
    clEffTitleType(60000).get2(a, b);
    EXPECT_EQ(L"Kessunの新人", a);
    EXPECT_EQ(L"", b);
    EXPECT_EQ(L"Kessunの新人", std::wstring(clEffTitleType(60000)));
    EXPECT_EQ(L"ダンディＶＩＰ", std::wstring(clEffTitleType(607)));
    clEffTitleType(8452).get2(a, b);
    EXPECT_EQ(L"Kessunの帝王", a);
    EXPECT_EQ(L"", b);
    EXPECT_EQ(L"Kessunの新人", std::wstring(clEffTitleType()));
}

TEST(PlayerClass, Texts) {
    const std::pair<int, const char*> cases[] = {
        {-1, "N"},   {0, "N"},    {1, "C9"},   {9, "C1"},   {10, "B9"}, {27, "A1"},   {28, "S9"},
        {37, "SS9"}, {46, "SSS"}, {47, "SSS"}, {99, "SSS"}, {256, "N"}, {300, "SS2"}, {-200, "SSS"}};
    for (const auto& [cls, text] : cases)
        EXPECT_STREQ(text, GetClassStr(cls)) << cls;
    EXPECT_EQ(20500, kClassTable[46].targetWins);
    EXPECT_EQ(195000, kClassTable[46].versusStars);
    EXPECT_EQ(13600, kClassTable[46].storyClears);
    EXPECT_EQ(30, kClassTable[3].storyClears);
}

TEST(BuiltInRecords, TargetsAndRankings) {
    EXPECT_EQ(118, clTargetDefault::size());
    const clTargetDefault guest(0);
    EXPECT_EQ(0, guest.getCarNumber());
    EXPECT_EQ(L"ＧＵＥＳＴ", guest.getName());
    EXPECT_STREQ("ＧＵＥＳＴ", guest.getFileName());
    const clTargetDefault first(1);
    EXPECT_EQ(219, first.getCarNumber());
    EXPECT_EQ(1, first.data()->car);
    EXPECT_EQ(138, first.data()->wheel);
    EXPECT_STREQ("ＧＵＥＳＴ", first.data()->latinName);
    const clTargetDefault::stData& crown = *clTargetDefault(111).data();
    EXPECT_EQ(123, crown.carNumber);
    EXPECT_EQ(10, crown.title);
    EXPECT_EQ(18, crown.playerClass);
    EXPECT_EQ(113, crown.car);
    EXPECT_EQ(33, crown.vinyl);
    EXPECT_EQ(31, crown.wheel);
    EXPECT_EQ(0, crown.crownArea);
    // Blocks of classes, titles and tunings.
    const int blocks[][6] = {{1, 11, 0, 1, 0, 0},     {12, 22, 1, 5, 5, 5},    {23, 33, 2, 6, 7, 7},
                             {34, 44, 4, -1, 10, 10}, {45, 55, 5, -1, 15, 14}, {56, 66, 5, -1, 15, 15},
                             {67, 76, 6, -1, 16, 15}, {77, 88, 7, -1, 16, 16}, {89, 98, 8, -1, 17, 16},
                             {99, 110, 9, -1, 17, 16}};
    for (const auto& b : blocks)
        for (int i = b[0]; i <= b[1]; ++i) {
            const clTargetDefault::stData& d = *clTargetDefault(i).data();
            EXPECT_EQ(b[2], d.playerClass) << i;
            if (b[3] >= 0) {
                EXPECT_EQ(b[3], d.title) << i;
            }
            EXPECT_EQ(b[4], d.tunePower) << i;
            EXPECT_EQ(b[5], d.tuneHandling) << i;
            EXPECT_EQ(6, d.crownArea) << i;
            EXPECT_EQ(i >= 99 ? 300 : 0, d.odoCount) << i;
            EXPECT_GE(d.carNumber, 0);
            EXPECT_LE(d.carNumber, 9949);
            EXPECT_EQ(clEffNameType(d.name).getStrip(), std::wstring(d.name)) << i;
        }
    const int crowns[][4] = {{111, 0, 18, 10},  {112, 1, 17, 10}, {113, 2, 18, 28}, {114, 2, 18, 28},
                             {115, 3, 17, 959}, {116, 4, 18, 63}, {117, 5, 17, 70}};
    for (const auto& c : crowns) {
        const clTargetDefault::stData& d = *clTargetDefault(c[0]).data();
        EXPECT_EQ(c[1], d.crownArea);
        EXPECT_EQ(c[2], d.playerClass);
        EXPECT_EQ(c[3], d.title);
        EXPECT_EQ(23, d.tunePower);
        EXPECT_EQ(10, d.tuneHandling);
    }

    EXPECT_EQ(100, clRankingDefault::size());
    for (int entry : {0, 47, 94}) {
        const clRankingDefault r(entry);
        EXPECT_EQ(1962, r.data()->number);
        EXPECT_EQ(32, r.data()->car);
        EXPECT_EQ(static_cast<unsigned long>(entry), r.getId().id1_.get());
        EXPECT_EQ(1962ul, r.getId().id2_.get());
        EXPECT_TRUE(r.getId().id_devel_);
        EXPECT_EQ(L"ＧＵＥＳＴ", r.getName());
    }
    EXPECT_EQ(3036, clRankingDefault(46).data()->number);
    EXPECT_EQ(170, clRankingDefault(46).data()->car);
    EXPECT_EQ(999999ul, clRankingDefault(-1).getId().id1_.get());
}

} // namespace
