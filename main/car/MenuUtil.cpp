#include "main/car/MenuUtil.h"

#include <algorithm>
#include <cstdio>

namespace {

float s_pose[8];
stMenuWork s_work;
bool s_debugFlags[3];
int s_modelDebug[2];

int announce(const char* function, int arg, const char* name, int id) {
    std::printf("%s(%d) : %s\n", function, arg, name);
    return id;
}

} // namespace

int cursor_max_to_col_anim(int count) {
    switch (count) {
    case 1:
        return 140;
    case 4:
        return 141;
    case 5:
        return 143;
    case 6:
        return 145;
    case 11:
        return 149;
    case 12:
        return 151;
    default:
        std::printf("**** バリエーション = %d \n", count);
        return 151;
    }
}

int cursor_max_to_arrow_anim(int count) {
    switch (count) {
    case 4:
        return 142;
    case 5:
        return 144;
    case 6:
        return 146;
    case 11:
        return 150;
    default:
        return 152;
    }
}

int wheel_maker_to_cursor_anim(int maker) {
    constexpr const char* f = "wheel_maker_to_cursor_anim";
    switch (maker) {
    case 0:
    case 4:
        return announce(f, maker, "ANIME_ID_MENU_G_TG_TUNE_WHEEL_10", 257);
    case 1:
        return announce(f, maker, "ANIME_ID_MENU_G_TG_TUNE_WHEEL_5", 259);
    case 3:
        return announce(f, maker, "ANIME_ID_MENU_G_TG_TUNE_WHEEL_8", 260);
    default:
        return announce(f, maker, "ANIME_ID_MENU_G_TG_TUNE_WHEEL_11", 258);
    }
}

int wheel_maker_to_arrow_anim(int maker) {
    constexpr const char* f = "wheel_maker_to_arrow_anim";
    switch (maker) {
    case 0:
    case 4:
        return announce(f, maker, "ANIME_ID_MENU_LAYOUT_TG_TUNE_WHEEL_ARROW_10", 555);
    case 1:
        return announce(f, maker, "ANIME_ID_MENU_LAYOUT_TG_TUNE_WHEEL_ARROW_5", 557);
    case 2:
        return announce(f, maker, "ANIME_ID_MENU_LAYOUT_TG_TUNE_WHEEL_ARROW_11", 556);
    case 3:
        return announce(f, maker, "ANIME_ID_MENU_LAYOUT_TG_TUNE_WHEEL_ARROW_8", 558);
    default:
        return 0;
    }
}

int wheel_maker_to_number(int maker) {
    switch (maker) {
    case 0:
    case 4:
        return 10;
    case 1:
        return 5;
    case 2:
        return 11;
    case 3:
        return 8;
    default:
        return 0;
    }
}

int wheel_maker_to_left_arrow_frame(int maker, int index) {
    // Frame of the second entry; each further entry is 100 frames on.
    int second = 0;
    switch (maker) {
    case 0:
    case 4:
        second = 1100;
        break;
    case 1:
        second = 600;
        break;
    case 2:
        second = 1200;
        break;
    case 3:
        second = 900;
        break;
    default:
        return 0;
    }
    return index <= 0 ? 0 : second + 100 * (index - 1);
}

int parts_num_to_anim_wing(int count) {
    constexpr const char* f = "parts_num_to_anim";
    return count == 5 ? announce(f, count, "ANIME_ID_MENU_LAYOUT_TG_TUNE_5_WING", 530)
                      : announce(f, count, "ANIME_ID_MENU_LAYOUT_TG_TUNE_6_WING", 532);
}

int parts_num_to_waku_anim(int count) {
    constexpr const char* f = "parts_num_to_waku_anim";
    switch (count) {
    case 2:
        return announce(f, count, "ANIME_ID_MENU_LAYOUT_TG_TUNE_2_WAKU", 522);
    case 4:
        return announce(f, count, "ANIME_ID_MENU_LAYOUT_TG_TUNE_4_WAKU", 526);
    default:
        return announce(f, count, "ANIME_ID_MENU_LAYOUT_TG_TUNE_5_WAKU", 529);
    }
}

int parts_num_to_arrow_anim(int count) {
    constexpr const char* f = "parts_num_to_arrow_anim";
    switch (count) {
    case 2:
        return announce(f, count, "ANIME_ID_MENU_LAYOUT_TG_TUNE_2_ARROW", 521);
    case 4:
        return announce(f, count, "ANIME_ID_MENU_LAYOUT_TG_TUNE_4_ARROW", 524);
    case 5:
        return announce(f, count, "ANIME_ID_MENU_LAYOUT_TG_TUNE_5_ARROW", 528);
    default:
        return announce(f, count, "ANIME_ID_MENU_LAYOUT_TG_TUNE_6_ARROW", 531);
    }
}

int car_to_wing_number(nsCarParts::emCarModelID model, nsCarParts::emCarBodyType body) {
    return nsCarParts::NormalWingGetFromCarID(nsCarParts::CarIDGetFromModelID(model, false), body) ? 6 : 5;
}

int div_number(int from, int to, int step, int steps) {
    if (steps <= 0)
        return from; // no steps to divide by
    const int s = std::clamp(step, 0, steps);
    return from + (to - from) * s / steps;
}

float* car_common(bool reset) {
    if (reset) {
        const float defaults[8] = {-2.2f, -24.0f, 0.0f, 0.0f, 1.6f, -0.8f, 0.8f, 0.0f};
        std::copy(std::begin(defaults), std::end(defaults), s_pose);
    }
    return s_pose;
}

stMenuWork* get_wk_s() {
    return &s_work;
}

bool get_db_flag_s(int index) {
    return index >= 0 && index < 3 && s_debugFlags[index];
}

void set_db_flag_s(int index, bool value) {
    if (index >= 0 && index < 3)
        s_debugFlags[index] = value;
}

const int* model_debug(int index) {
    s_modelDebug[0] = 200;
    s_modelDebug[1] = index < 0 || index >= 200 ? -1 : index < 193 ? index : index + 1;
    return s_modelDebug;
}

void db_key(DB_XYZ*) {}
void db_eye(DB_XYZ*) {}
void frame_lamp() {}
bool skip_enable() {
    return false;
}
bool skip_enable_stop(float) {
    return false;
}
bool screen_shot_mode() {
    return false;
}
bool debug_wheel() {
    return false;
}
bool debug_gauge_full() {
    return false;
}
float debug_time_keep(float t) {
    return t;
}
