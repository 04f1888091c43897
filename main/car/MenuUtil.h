#pragma once
// Small helpers of the card, car-select and dress-up screens: animation ids
// and frames for counts and wheel makers, the wing choices of a car, a linear
// step, the menu car pose, the shared menu work record, debug flags and the
// debug hooks that do nothing in the game.
#include "main/car/nsCarParts.h"

class clMenuCar;
struct DB_XYZ;

int cursor_max_to_col_anim(int count);
int cursor_max_to_arrow_anim(int count);
int wheel_maker_to_cursor_anim(int maker);
int wheel_maker_to_arrow_anim(int maker);
int wheel_maker_to_number(int maker);
int wheel_maker_to_left_arrow_frame(int maker, int index);
int parts_num_to_anim_wing(int count);
int parts_num_to_waku_anim(int count);
int parts_num_to_arrow_anim(int count);

// 6 when the car model has a standard wing on the body, else 5.
int car_to_wing_number(nsCarParts::emCarModelID model, nsCarParts::emCarBodyType body);
// from + (to - from) * step / steps, the step limited to 0..steps (steps > 0).
int div_number(int from, int to, int step, int steps);

// The menu car pose: eight floats, [1] the turntable angle in degrees.
float* car_common(bool reset);

struct stMenuWork {
    unsigned kind;
    int number;
    int flag;
    int word3;
    int maker;
    unsigned id;
    unsigned char flagByte;
    unsigned custom_old, custom_new;
    const char* name_old;
    const char* name_new;
    float value;
    int flag2;
    int word13;
    clMenuCar* menuCar;
    float carAngle;
    unsigned char flags[3];
};
stMenuWork* get_wk_s();

bool get_db_flag_s(int index);
void set_db_flag_s(int index, bool value);

// {200, the index-th model of the debug list (models 0-200 without 193), or -1}.
const int* model_debug(int index);

void db_key(DB_XYZ*);
void db_eye(DB_XYZ*);
void frame_lamp();
bool skip_enable();
bool skip_enable_stop(float);
bool screen_shot_mode();
bool debug_wheel();
bool debug_gauge_full();
float debug_time_keep(float t);
