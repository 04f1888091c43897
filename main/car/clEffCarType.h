#pragma once
// A car model id as a value, and the car values read through it: the car's
// constant record, its title colour, horse power, tuning parts, handling and
// target level.
#include "main/car/stCarData.h"
#include "main/util/text/teBound.h"

using clEffCarType = teBound<int, 0, 200, 21, 200>;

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

// The record of the model's car (the car that owns the model).
const stCarData* GetCarData(clEffCarType car);
// The title colour (0-11) of the model's colour variant.
int GetTitleColor(clEffCarType car);
// Level 0: the car's own horse power; 1-23: the tuned horse power of every car.
int GetHorsePower(const clEffCarType& car, teTuneLevel power);
bool IsTuned(const clEffCarType& car, teTuneLevel power, teTuneLevel handling, TUNE_ID part);
teHandlingGrade GetHandling(teTuneLevel power, teTuneLevel handling);
const char* GetHandlingStr(teTuneLevel power, teTuneLevel handling);
int GetTargetLevel(clEffCarType car, teTuneSum level);
int GetTargetHorsePower(clEffCarType car, teTuneSum level);
