#include "main/car/clTargetDefault.h"
#include "main/card/clCarStyle.h"

#include <gtest/gtest.h>

namespace {

TEST(BuiltInStyles, RecordsBecomeClampedCarStyles) {
    const clCarStyle guest = clTargetDefault(0).getCarStyle();
    EXPECT_EQ(21, guest.car_.get());
    EXPECT_EQ(138, guest.wheel_.get());
    const clCarStyle crown = clTargetDefault(111).getCarStyle();
    EXPECT_EQ(113, crown.car_.get());
    EXPECT_EQ(33, crown.vinyl_.get());
    EXPECT_EQ(3, crown.bonnet_.get());
    EXPECT_EQ(3, crown.wing_.get());
    EXPECT_EQ(1, crown.aero_.get());
    EXPECT_EQ(31, crown.wheel_.get());
    EXPECT_EQ(23, crown.getTunePower().get());
    EXPECT_EQ(10, crown.getTuneHandling().get());

    // A ranking entry sets its parts and keeps the style's other fields.
    clCarStyle s;
    s.dress_x_ = 7;
    s.wheel_ = 5;
    clRankingDefault(1).getCarStyle(s);
    EXPECT_EQ(61, s.car_.get());
    EXPECT_EQ(0, s.wheel_.get());
    EXPECT_EQ(7, s.dress_x_.get());
}

} // namespace
