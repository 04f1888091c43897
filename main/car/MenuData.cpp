#include "main/car/MenuData.h"

#include <algorithm>
#include <cstdio>

#include "main/car/CarModelData.h"
#include "main/car/CarTableRows.h"
#include "main/car/nsCarParts.h"

using namespace nsCarTables;

namespace {

constexpr int kNothing = 8;
constexpr int kNoMaker = 5;
constexpr int kCautionIcon = 3064;
constexpr int kCautionPicture = 2356;
constexpr int kNoWheel = 138;
constexpr const char* kNoModelFile = "data/effect/goal_light.kvb";
constexpr const char* kUnset = "未設定";

stMakerCarList s_maker;
stLevelParts s_level;
stPartsData s_parts;
char s_partsName[64];
stSettingText s_setting;
stCourseData s_course;
const char* s_pass;
stColorNameIcon s_colour;
stCarLogo s_logo;

const stSettingTextRow* settingText(int kind, int index) {
    for (const stSettingTextRow& r : kSettingTexts)
        if (r.kind == kind && r.index == index)
            return &r;
    return nullptr;
}

void wheelParts(stPartsData& d, int number, int type, int flag) {
    if (flag == 0)
        number = nsCarParts::WheelModelIDGetFromWheelID(nsCarParts::WheelIDGetFromWheelModelID(number));
    if (number == kNoWheel) {
        d.name = "純正ホイール";
        d.message = "に交換完了！";
        return;
    }
    for (const stWheelPartRow& w : kWheelParts) {
        if (w.number != number)
            continue;
        d.modelFile = w.modelFile;
        d.logoSprite = w.logo;
        d.largePicture = w.large;
        d.smallPicture = w.small;
        const stWheelType* t =
            w.anyType ? &w.type[0] : (type >= 0 && type < w.types ? &w.type[type] : nullptr);
        if (t) {
            d.partId = t->part;
            d.colourSprite = t->colourSprite;
            d.nameSprite = t->nameSprite;
        }
        return;
    }
}

void otherParts(stPartsData& d, int kind, int number, int flag) {
    for (const stOtherPartRow& r : kOtherParts) {
        if (r.kind != kind || number < r.first || number > r.last)
            continue;
        d.name = flag == 1 ? r.nameFlag1 : r.name;
        d.message = r.message;
        d.modelFile = "";
        const int picture = flag == 1 ? r.pictureFlag1 : r.picture;
        if (picture >= 0) {
            d.largePicture = picture;
            d.smallPicture = picture;
        } else {
            d.modelFile = kNoModelFile;
        }
        if (r.got >= 0)
            d.gotSprite = r.got;
        return;
    }
}

} // namespace

stMakerCarList* get_car_from_maker(int maker, int variant) {
    if (maker < 0 || maker >= static_cast<int>(std::size(kMakerRows)))
        return &s_maker;
    const stMakerRow& r = kMakerRows[maker];
    s_maker.count = r.count;
    std::copy(std::begin(r.cars), std::end(r.cars), s_maker.car);
    for (int v = 0; v < r.variants; ++v)
        if (r.variant[v][0] == variant)
            std::replace(s_maker.car, s_maker.car + r.count, r.variant[v][1], r.variant[v][2]);
    return &s_maker;
}

stLevelParts* get_tb_level_parts(int car_gem, int level) {
    s_level = {kNothing, 0, kNoMaker, 0};
    for (const stLevelPartRow& r : kLevelParts)
        if (r.group == car_gem && r.level == level) {
            s_level = {r.kind, r.number, r.maker, r.flag};
            break;
        }
    return &s_level;
}

stPartsData* get_parts_data(int kind, int number, int type, int flag) {
    stPartsData& d = s_parts;
    std::snprintf(s_partsName, sizeof s_partsName, "NOT FOUND %d:%d:%d", kind, number, type);
    d.name = s_partsName;
    d.colourSprite = kCautionIcon;
    d.partId = kNoWheel;
    d.modelFile = kNoModelFile;
    d.logoSprite = kCautionPicture;
    d.largePicture = kCautionIcon;
    d.smallPicture = kCautionIcon;
    d.nameSprite = kCautionPicture;
    if (kind >= 0 && kind <= 7)
        d.message = "装着完了！";
    if (kind == 0)
        wheelParts(d, number, type, flag);
    else if (kind >= 1 && kind <= 7)
        otherParts(d, kind, number, flag);
    return &d;
}

stSettingText* get_setting_ramp(int kind, int index, int /*level*/) {
    s_setting.label = kUnset;
    s_setting.value = kUnset;
    const stSettingTextRow* text = settingText(kind, index);
    switch (kind) {
    case 0:
        s_setting.label = "スタートランプ：";
        if (text)
            s_setting.value = text->text;
        break;
    case 1:
    case 2:
    case 3:
    case 4:
        s_setting.label = kind <= 2 ? "走行コース：" : kind == 3 ? "スタートランプ：" : "走行エリア：";
        if (text)
            s_setting.label = text->text;
        break;
    default:
        break;
    }
    return &s_setting;
}

stCourseData* get_course_data(int area, int ramp, int daytime) {
    if (area < 1 || area > 5)
        area = 0;
    stCourseData& d = s_course;
    d.daytime = daytime == 1 ? 2723 : 3778;
    d.areaName = kCourseAreaNames[area];
    d.areaSprite = 4938 + area;
    if (area == 4)
        ramp = 14;
    if (ramp < 0 || ramp >= static_cast<int>(std::size(kCourseData)) || kCourseData[ramp].area != area)
        return &d;
    const stCourseDataRow& r = kCourseData[ramp];
    if (daytime == 0)
        d.background = r.day;
    else if (daytime == 1)
        d.background = r.night;
    d.decidedRamp = r.decided;
    d.course = r.course;
    d.ramp = r.rampSprite;
    d.rampName = r.rampName;
    d.courseImage = r.courseImage;
    d.rampNameSprite = r.rampNameSprite;
    return &d;
}

const char** get_Pass(int item) {
    if (item >= 0 && item < static_cast<int>(std::size(kPassItems)))
        s_pass = kPassItems[item];
    return &s_pass;
}

int gauge_pow_to_Horse(int step) {
    return step >= 1 && step <= 23 ? kTunedHorsePower[step - 1] : 0;
}

stColorNameIcon* get_car_color_name_icon(int car, int colour) {
    const int model = nsCarParts::ModelIDGetFromCarID(car, false) + colour;
    stColorNameIcon& c = s_colour;
    c.colourName = c.maker = c.model = "●●";
    c.colourIcon = 0;
    const stCarModelData& m = *get_car_model_data(model);
    c.maker = m.maker;
    c.model = m.model;
    c.colourName = m.colour;
    c.colourIcon = m.colourIcon;
    std::copy(std::begin(m.customIcon), std::end(m.customIcon), c.customIcon);
    std::copy(std::begin(m.customName), std::end(m.customName), c.customName);
    std::printf("car_id = %d  model_id = %d  color icon = %d\n", car, model, c.colourIcon);
    return &c;
}

stCarLogo* get_car_logo(int model) {
    const stCarModelData& m = *get_car_model_data(model);
    s_logo = {m.logo, m.drive, m.speedClass, m.bgLogo, m.setLogo, m.setBgLogo};
    return &s_logo;
}

int get_crown_id(int area) {
    constexpr int crowns[6] = {1521, 1525, 1526, 1527, 1524, 1523};
    return area >= 0 && area < 6 ? crowns[area] : 0;
}

int gem_next_level(int level) {
    if (level <= 0)
        return 1;
    if (level < 5)
        return 5;
    if (level < 40)
        return (level / 5 + 1) * 5;
    if (level < 46)
        return 46;
    return 47;
}

int level_to_point(int level, int group) {
    if (group == 0)
        return level <= 9 ? 1000 : level <= 19 ? 500 : level <= 29 ? 340 : 200;
    switch (level) {
    case 0:
        return 1000;
    case 1:
        return 500;
    case 5:
    case 10:
        return 200;
    case 15:
    case 20:
    case 25:
        return 100;
    case 30:
        return 50;
    case 35:
        return 34;
    case 40:
        return 25;
    case 46:
    case 47:
        return 200;
    default:
        return 0;
    }
}

std::wstring get_handle_2c(int handling) {
    switch (handling) {
    case 0:
        return L"ＤＧ";
    case 1:
        return L"Ｄ";
    case 2:
        return L"Ｂ";
    case 3:
        return L"Ｇ";
    default:
        return L"ＨＧ";
    }
}

std::wstring get_balance(int handling, int power) {
    const int d = std::clamp(handling - power, -15, 15);
    if (d <= -8)
        return L"デンジャラス";
    if (d <= -3)
        return L"ドリフト";
    if (d <= 2)
        return L"バランス";
    if (d <= 7)
        return L"グリップ";
    return L"ハイグリップ";
}

std::wstring get_Power_str(int hp) {
    if (hp < 0)
        return {};
    auto digit = [](int v) { return static_cast<wchar_t>(L'０' + v % 10); };
    std::wstring s;
    if (hp >= 100)
        s += digit(hp / 100);
    s += digit(hp / 10);
    s += digit(hp);
    return s;
}
