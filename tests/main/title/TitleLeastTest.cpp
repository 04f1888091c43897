#include "main/title/WixTitle.h"

#include <gtest/gtest.h>

namespace {

TEST(TitleLeast, PresentTitles) {
    EXPECT_EQ(8451, WixTitle::ChengeTitle_Present(0));
    EXPECT_EQ(8517, WixTitle::ChengeTitle_Present(66));
    EXPECT_EQ(8452, WixTitle::ChengeTitle_Present(67));
    EXPECT_EQ(8452, WixTitle::ChengeTitle_Present(255));
}

TEST(TitleLeast, PreviousEditionTitles) {
    struct Case {
        int car, colour, title;
    };
    for (const Case c : {Case{33, 5, 608}, Case{33, 1, 607}, Case{34, 0, 609}, Case{39, 0, 610},
                         Case{40, 3, 611}, Case{12, 0, 606}}) {
        WixTitle::_TitleData_ d;
        d.makerCarId = c.car;
        d.titleColor = c.colour;
        d.overhaul = 60;
        d.vexa2NoLose = 1;
        WixTitle::_TITLEDATALIST_ out;
        EXPECT_TRUE(WixTitle::GetVexa2TitleList(d, out));
        EXPECT_EQ(c.title, out.id[0]);
        EXPECT_EQ(3676, out.id[1]);
        EXPECT_EQ(0, out.id[2]);
    }
    WixTitle::_TitleData_ d;
    d.vexa2NoLose = 1;
    d.overhaul = 59;
    WixTitle::_TITLEDATALIST_ out;
    EXPECT_TRUE(WixTitle::GetVexa2TitleList(d, out));
    EXPECT_EQ(0, out.id[0]);
}

} // namespace
