#include "main/frame/menu/MenuDevices.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "main/sprite/clSpriteAnime.h"

namespace {

std::map<int, int> shown(int digits, int value) {
    clSpriteAnime anime;
    TB_DISP_REPLACE d{&anime, digits, value, {100, 101, 102, 103, 104, 105}, {}};
    for (int i = 0; i < 10; ++i)
        d.sprite[i] = 500 + i;
    disp_ImageReplace(&d);
    return anime.m_replaceId;
}

TEST(MenuDevices, DigitsOnAnimationParts) {
    EXPECT_EQ((std::map<int, int>{{100, 505}, {101, 1}}), shown(2, 5));
    EXPECT_EQ((std::map<int, int>{{100, 504}, {101, 503}, {102, 502}}), shown(3, 1234));
    EXPECT_EQ((std::map<int, int>{{100, 507}, {101, 500}, {102, 503}, {103, 1}}), shown(4, 307));
    EXPECT_EQ((std::map<int, int>{{100, 500}, {101, 1}, {102, 1}}), shown(3, 0));
    disp_ImageReplace(nullptr);
}

TEST(MenuDevices, CountdownTicksOncePerSecond) {
    testing::internal::CaptureStdout();
    parts_chenge_10sec(12.0f);
    parts_chenge_10sec(10.0f);
    parts_chenge_10sec(9.99f);
    parts_chenge_10sec(9.0f);
    parts_chenge_10sec(0.0f);
    parts_chenge_10sec(10.0f);
    parts_chenge_10sec(-3.0f);
    parts_chenge_10sec(0.5f);
    EXPECT_EQ("*tick10\n*tick9\n*tick10\n*tick1\n", testing::internal::GetCapturedStdout());
    set_lamp_view(1); // no lamp board: nothing happens
    set_lamp_intrude(0);
}

} // namespace
