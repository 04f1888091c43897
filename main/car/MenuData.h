#pragma once
// Fixed data of the card, car-select, parts and setting screens. Each getter
// fills one static record and returns it: valid until the next call of the
// same getter, not reentrant (one sequence thread runs at a time); fields a
// call does not write keep the previous call's values.
#include <string>

struct stMakerCarList {
    int count;
    int car[9];
};

// The part a tuning level awards: kind 0 wheel, 1 aero set, 2 bonnet, 3 wing,
// 4 mirror, 5 sticker, 6 neon, 7 gull-wing door, 8 nothing.
struct stLevelParts {
    int kind;
    int number;
    int maker; // wheel maker 0-4, 5 for other kinds
    int flag;
};

struct stPartsData {
    const char* name;
    int colourSprite;
    int partId;
    const char* modelFile;
    int logoSprite;
    int gotSprite;
    int largePicture;
    int smallPicture;
    const char* message;
    int nameSprite;
};

struct stSettingText {
    const char* label;
    const char* value;
};

struct stCourseData {
    int background;
    const char* areaName;
    int areaSprite;
    int decidedRamp;
    int course;
    int ramp;
    int daytime;
    const char* rampName;
    int courseImage;
    int rampNameSprite;
};

struct stColorNameIcon {
    const char* colourName;
    int colourIcon;
    const char* maker;
    const char* model;
    int customIcon[11];
    const char* customName[11];
};

struct stCarLogo {
    int logo, drive, speed, bgLogo, setLogo, setBgLogo;
};

stMakerCarList* get_car_from_maker(int maker, int variant);
stLevelParts* get_tb_level_parts(int car_gem, int level);
stPartsData* get_parts_data(int kind, int number, int type, int flag);
stSettingText* get_setting_ramp(int kind, int index, int level);
stCourseData* get_course_data(int area, int ramp, int daytime);
const char** get_Pass(int item);
int gauge_pow_to_Horse(int step);
stColorNameIcon* get_car_color_name_icon(int car, int colour);
stCarLogo* get_car_logo(int model);
int get_crown_id(int area);
int gem_next_level(int level);
int level_to_point(int level, int group);
std::wstring get_handle_2c(int handling);
std::wstring get_balance(int handling, int power);
std::wstring get_Power_str(int hp);
