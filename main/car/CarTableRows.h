#pragma once
// Row types of the compiled-in car tables, generated at build time from the
// data files of tables/car (make_car_tables.py). Only the car code reads them.
#include "engine/math/kvVec3f.h"
#include "main/car/clEffCourseTypes.h"
#include "main/car/clEffTitleType.h"
#include "main/car/clTargetDefault.h"
#include "main/car/stCarData.h"

namespace nsCarTables {

// A car's own models and the colour set its colour menus offer (car table).
struct stCarRow {
    int car;
    int ownFirst, ownLast;
    int setFirst, setLast;
};

// Per market car 0..45: record index, body types with a factory wing (bit per
// body type) and maker badge sprite.
struct stCarInfoRow {
    int record;
    int wings;
    int badge;
};

// Nick-name table, one row per model 0..244.
struct stModelRow {
    const char* nick;
    int makerWide;
    int car;
};

struct stWheelRow {
    const char* nick;
    int kind;
    int first, last;
};

struct stStockWheelRow {
    const char* nick;
    int model;
};

// Model record data of models 0..200; the custom colours only on first models.
struct stCarModelRow {
    const char* maker;
    const char* model;
    const char* colour;
    int colourIcon, logo, setLogo, drive, speed, bgLogo, setBgLogo, partsGroup, namePlate;
    bool firstModel;
    int customIcon[10];
    const char* customName[10];
};

struct stBrakeBlock {
    int body;
    int highMount[5];
    int wingLamp[5];
};
struct stBrakeFlagRow {
    int car;
    stBrakeBlock block[4];
};
struct stBrakeFileRow {
    int car;
    int body;
    const char* path;
};
struct stBrakeTubeRow {
    int car;
    Zuz::Math::kvVec3f size[4];
};
struct stNeonRow {
    int car;
    Zuz::Math::kvVec3f offset[4];
    Zuz::Math::kvVec3f scale[4];
};

struct stTargetLevelRow {
    int level;
    int horsePower;
};
struct stTunePartRow {
    bool power; // compares the power level, else the handling level
    int threshold;
    int thresholdUcf10;
};
struct stHandlingRow {
    int from, to;
    int value;
    const char* label;
};

struct stJunctionRow {
    int firstArea, firstSlot, firstPicture;
    int secondArea, secondSlot, secondPicture;
};

struct stMakerRow {
    int count;
    int cars[9];
    int variants;
    int variant[3][3]; // variant, car replaced, car put in its place
};
struct stLevelPartRow {
    int group, level;
    int kind, number, maker, flag;
};
struct stWheelType {
    int part, colourSprite, nameSprite;
};
struct stWheelPartRow {
    int number;
    const char* modelFile;
    int logo, large, small;
    bool anyType;
    int types;
    stWheelType type[6];
};
struct stOtherPartRow {
    int kind, first, last;
    const char* name;
    const char* nameFlag1;
    const char* message;
    int picture, pictureFlag1; // -1: the defaults stay
    int got;                   // -1: unchanged
};
struct stSettingTextRow {
    int kind, index;
    const char* text;
};
struct stCourseDataRow {
    int area;
    const char* rampName;
    int day, night, decided, course, rampSprite, courseImage, rampNameSprite;
};

// One episode: ramp, default day time, three cars, three characters, then
// five periods of 15 words (series, movie, cars[4], characters[4], music[3],
// demo, fade).
struct stStoryEpisodeRow {
    int words[83];
};
struct stTunerRow {
    int tuner, picture;
};

struct stTenRivalRow {
    int rounds[10];
};
// A round of the 31-round mode where the music changes: per music choice a
// track, or two of which one is drawn (second -1 for a single track).
struct stTenMusic31Row {
    int round;
    int tracks[3][2];
};

extern const stCarInfoRow kCarInfo[46];
extern const stModelRow kModelRows[245];
extern const char* const kModelNames[245];
extern const char* const kCarEnumNames[90];
extern const stCarRow kCarRows[91];
extern const stWheelRow kWheelRows[32];
extern const stStockWheelRow kStockWheelRows[40];
extern const char* const kTireModelNames[138];
extern const stCarModelRow kCarModelRows[201];
extern const ::stCarData kCarData[46];
extern const stBrakeFlagRow kBrakeFlagRows[90];
extern const stBrakeFileRow kBrakeFileRows[228];
extern const stBrakeTubeRow kBrakeTubeRows[90];
extern const stNeonRow kNeonRows[46];
extern const char16_t kCardNameChars[256];
extern const int kTunedHorsePower[23];
extern const stTargetLevelRow kTargetLevels[34];
extern const stTunePartRow kTuneParts[15];
extern const stHandlingRow kHandlingRows[5];
extern const ::clTargetDefault::stData kTargets[118];
extern const ::clEffAreaType::stData kCourseAreas[6];
extern const ::clEffRampType::stData kCourseRamps[17];
extern const ::clEffStageType::stData kCourseStages[338];
extern const char* const kCourseStageAreas[338];
extern const char* const kRampAreas[18];
extern const char* const kEAreaNames[63];
extern const stJunctionRow kJunctions[16];
extern const stMakerRow kMakerRows[6];
extern const stLevelPartRow kLevelParts[66];
extern const stWheelPartRow kWheelParts[34];
extern const stOtherPartRow kOtherParts[29];
extern const stSettingTextRow kSettingTexts[124];
extern const stCourseDataRow kCourseData[17];
extern const char* const kCourseAreaNames[6];
extern const char* const kPassItems[16];
extern const stStoryEpisodeRow kStoryEpisodes[81];
extern const int kStoryRampPictures[80];
extern const stTunerRow kStoryTuners[14];
extern const stTenRivalRow kTenRivals[10];
extern const stTenRivalRow kTenMusic10[10];
extern const stTenMusic31Row kTenMusic31[13];
extern const ::clRankingDefault::stData kRankings[47];

} // namespace nsCarTables
