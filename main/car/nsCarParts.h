#pragma once
// Car ids, models and the performance tables the card reads.
#include "main/car/clEffCarType.h"
#include "main/util/text/teBound.h"

namespace nsCarParts {

using emCarModelID = int;
using emCarID = int;
using emCarBodyType = int; // 0 standard body, 1..3 aero sets A..C, -1 none
using emTireModelID = int; // wheel model
using emWingType = int;
using emBonnetType = int;  // 0..3

constexpr int kCarCount = 46;
constexpr int kModelCount = 245;

// The car (0-45) whose model range holds model; -1 when none.
emCarID CarIDGetFromModelID(emCarModelID model, bool byRange);
// The record car number 0-36 (variants of one car share one).
int CarID2RecCarID(emCarID car);
// The maker-wide car id of a model; -1 for a model of no car.
int TrindleCarIDGetFromCarModelID(emCarModelID model);
// The wheel (0..31) whose model range holds the wheel model; 32 when none does.
int WheelIDGetFromWheelModelID(emTireModelID model);

} // namespace nsCarParts

// Identifier names of the car models, indexed by model number.
extern const char* const gemCarModelIDName[nsCarParts::kModelCount];

using teTuneLevel = teBound<signed char, 0, 23, 0, 23>;
using teTuneSum = teBound<signed char, 0, 33, 0, 33>;
using teHandlingGrade = teBound<signed char, 0, 5, 0, 5>;

enum TUNE_ID : int {
    TUNE_BOOST_CONTROLER,
    TUNE_TURBINE_KIT,
    TUNE_ENGINE_CHANGE,
    TUNE_MUFFLER_CHANGE,
    TUNE_ECU_CHANGE,
    TUNE_TURBINE_CHANGE,
    TUNE_EXHAUST_MANIFOLD_CHANGE,
    TUNE_ECU_RESETING,
    TUNE_SUSPENSION_KIT,
    TUNE_CLEAR_TAIL,
    TUNE_AIR_SUSPENSION_CONTROLER,
    TUNE_GOLD_EMBLEM,
    TUNE_ROLL_CAGE,
    TUNE_GLASS_FULL_SMOKE,
    TUNE_MACH_STICKER,
};

// Display text of player class 0-46 (out-of-range classes are clamped).
const char* GetClassStr(int cls);
int GetHorsePower(const clEffCarType& car, teTuneLevel power);
teHandlingGrade GetHandling(teTuneLevel power, teTuneLevel handling);
const char* GetHandlingStr(teTuneLevel power, teTuneLevel handling);
int GetTargetHorsePower(clEffCarType car, teTuneSum sum);
int GetTargetLevel(clEffCarType car, teTuneSum sum);
bool IsTuned(const clEffCarType& car, teTuneLevel power, teTuneLevel handling, TUNE_ID part);
// The title colour of a car model: its offset from its car's first model.
int GetTitleColor(clEffCarType car);
