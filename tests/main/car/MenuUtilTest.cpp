#include "main/car/MenuUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string captured(int (*f)(int), int arg, int& result) {
    testing::internal::CaptureStdout();
    result = f(arg);
    return testing::internal::GetCapturedStdout();
}

TEST(MenuUtil, AnimationIdsAndWhatTheyPrint) {
    int id = 0;
    EXPECT_EQ("**** バリエーション = 7 \n", captured(cursor_max_to_col_anim, 7, id));
    EXPECT_EQ(151, id);
    EXPECT_EQ("", captured(cursor_max_to_col_anim, 5, id));
    EXPECT_EQ(143, id);
    EXPECT_EQ("", captured(cursor_max_to_arrow_anim, 7, id));
    EXPECT_EQ(152, id);
    EXPECT_EQ("wheel_maker_to_cursor_anim(4) : ANIME_ID_MENU_G_TG_TUNE_WHEEL_10\n",
              captured(wheel_maker_to_cursor_anim, 4, id));
    EXPECT_EQ(257, id);
    EXPECT_EQ("wheel_maker_to_cursor_anim(2) : ANIME_ID_MENU_G_TG_TUNE_WHEEL_11\n",
              captured(wheel_maker_to_cursor_anim, 2, id));
    EXPECT_EQ(258, id);
    EXPECT_EQ("", captured(wheel_maker_to_arrow_anim, 9, id));
    EXPECT_EQ(0, id);
    EXPECT_EQ("wheel_maker_to_arrow_anim(2) : ANIME_ID_MENU_LAYOUT_TG_TUNE_WHEEL_ARROW_11\n",
              captured(wheel_maker_to_arrow_anim, 2, id));
    EXPECT_EQ(556, id);
    EXPECT_EQ("parts_num_to_anim(5) : ANIME_ID_MENU_LAYOUT_TG_TUNE_5_WING\n",
              captured(parts_num_to_anim_wing, 5, id));
    EXPECT_EQ(530, id);
    captured(parts_num_to_anim_wing, 6, id);
    EXPECT_EQ(532, id);
    captured(parts_num_to_waku_anim, 3, id);
    EXPECT_EQ(529, id);
    captured(parts_num_to_arrow_anim, 4, id);
    EXPECT_EQ(524, id);
}

TEST(MenuUtil, WheelMakerLists) {
    EXPECT_EQ(11, wheel_maker_to_number(2));
    EXPECT_EQ(2100, wheel_maker_to_left_arrow_frame(2, 10));
    EXPECT_EQ(0, wheel_maker_to_left_arrow_frame(2, 0));
    EXPECT_EQ(1900, wheel_maker_to_left_arrow_frame(4, 9));
    EXPECT_EQ(900, wheel_maker_to_left_arrow_frame(1, 4));
    EXPECT_EQ(1500, wheel_maker_to_left_arrow_frame(3, 7));
    EXPECT_EQ(0, wheel_maker_to_left_arrow_frame(5, 3));
    EXPECT_EQ(0, wheel_maker_to_number(5));
}

TEST(MenuUtil, StepsWingsAndRecords) {
    EXPECT_EQ(100, div_number(0, 100, 150, 100));
    EXPECT_EQ(0, div_number(0, 100, -5, 100));
    EXPECT_EQ(7, div_number(10, 0, 1, 3));
    EXPECT_EQ(10, div_number(10, 0, 1, 0));  // no steps: the start, not a division by zero
    EXPECT_EQ(6, car_to_wing_number(95, 3)); // S30: factory wing on body 3
    EXPECT_EQ(5, car_to_wing_number(95, 2));
    EXPECT_EQ(5, car_to_wing_number(0, 0));
    const float* pose = car_common(true);
    EXPECT_EQ(-24.0f, pose[1]);
    EXPECT_EQ(1.6f, pose[4]);
    car_common(false)[1] -= 0.3f;
    EXPECT_EQ(-24.3f, car_common(false)[1]);
    EXPECT_EQ(-24.0f, car_common(true)[1]);
    EXPECT_EQ(get_wk_s(), get_wk_s());
    EXPECT_FALSE(get_db_flag_s(1));
    set_db_flag_s(1, true);
    EXPECT_TRUE(get_db_flag_s(1));
    set_db_flag_s(7, true);
    EXPECT_FALSE(get_db_flag_s(7));
    EXPECT_EQ(194, model_debug(193)[1]);
    EXPECT_EQ(192, model_debug(192)[1]);
    EXPECT_EQ(200, model_debug(199)[1]);
    EXPECT_EQ(-1, model_debug(200)[1]);
    EXPECT_EQ(200, model_debug(-1)[0]);
    EXPECT_FALSE(skip_enable());
    EXPECT_EQ(1.5f, debug_time_keep(1.5f));
}

} // namespace
