#include "main/car/clEffIdType.h"
#include "main/car/clEffNameType.h"
#include "main/car/clEffTitleType.h"
#include "main/car/nsCarParts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CarLeast, CardNameTable) {
    EXPECT_EQ(48, GetWchar2CardNameChar(0x3000));
    for (int n : {48, 107, 254, 255})
        EXPECT_EQ(0x3000, GetCardNameChar(static_cast<unsigned char>(n)));
    EXPECT_EQ(255, GetWchar2CardNameChar(0));
    EXPECT_EQ(255, GetWchar2CardNameChar(L'x'));
    for (int n = 0; n < 256; ++n) {
        const wchar_t c = GetCardNameChar(static_cast<unsigned char>(n));
        if (c != 0x3000) {
            EXPECT_EQ(n, GetWchar2CardNameChar(c)) << n;
        }
    }
}

TEST(CarLeast, NameForms) {
    const clEffNameType guest;
    EXPECT_EQ(std::wstring(5, L'\u3000'), std::wstring(guest));
    const clEffNameType shortName(L"ＡＢ");
    EXPECT_EQ(L"ＡＢ\u3000\u3000\u3000", std::wstring(shortName));
    EXPECT_EQ(clEffNameType(L"ＡＢ"), clEffNameType(std::string("\x0a\x0b")));
    EXPECT_TRUE(clEffNameType(L"アイウエ").isLocaleOnly());
    EXPECT_FALSE(clEffNameType(L"abc").isLocaleOnly());
    EXPECT_FALSE(clEffNameType(L"ＫＩＬＬ").isValidName());
    EXPECT_TRUE(clEffNameType(L"ＫＩＬ").isValidName());
}

TEST(CarLeast, IdsAndTitles) {
    const clEffIdType none(0);
    EXPECT_TRUE(none.id_devel_);
    EXPECT_EQ(0ul, none.id1_.get());
    EXPECT_TRUE(clEffIdType(-5) == none);
    EXPECT_EQ(1, clEffTitleType().number());
    std::wstring a, b;
    clEffTitleType(608).get2(a, b);
    EXPECT_FALSE(a.empty());
    EXPECT_FALSE(b.empty());
    EXPECT_EQ(a + L" " + b, std::wstring(clEffTitleType(608)));
    clEffTitleType(4242).get2(a, b);
    EXPECT_EQ(L"~4242", a);
    EXPECT_TRUE(b.empty());
}

TEST(CarLeast, CarTables) {
    EXPECT_EQ(-1, nsCarParts::CarIDGetFromModelID(245, true));
    EXPECT_EQ(-1, nsCarParts::CarIDGetFromModelID(-1, true));
    for (int m = 0; m < nsCarParts::kModelCount; ++m) {
        const int car = nsCarParts::CarIDGetFromModelID(m, true);
        ASSERT_GE(car, 0) << m;
        EXPECT_LE(nsCarParts::CarID2RecCarID(car), 36);
        EXPECT_NE(nullptr, gemCarModelIDName[m]);
        EXPECT_GE(GetTitleColor(m), 0);
        EXPECT_LE(GetTitleColor(m), 11);
    }
    EXPECT_EQ(0, nsCarParts::CarID2RecCarID(-3));
    EXPECT_STREQ("N", GetClassStr(-1));
    EXPECT_STREQ("SSS", GetClassStr(99));
    EXPECT_EQ(8, GetTargetLevel(21, 33));
    EXPECT_EQ(7, GetTargetLevel(21, 30));
    EXPECT_FALSE(IsTuned(21, 23, 23, static_cast<TUNE_ID>(15)));
}

} // namespace
