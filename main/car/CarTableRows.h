#pragma once
// Row types of the compiled-in car tables, generated at build time from the
// data files of tables/car (make_car_tables.py). Only the car code reads them.
#include "engine/math/kvVec3f.h"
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
extern const ::clRankingDefault::stData kRankings[47];

} // namespace nsCarTables
