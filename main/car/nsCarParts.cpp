#include "main/car/nsCarParts.h"

#include <algorithm>

namespace {

struct CarRow {
    int firstModel;
    int models;
};

// Car number -> its run of model numbers (one model per colour).
constexpr CarRow kCars[nsCarParts::kCarCount] = {
    {0, 5},   {5, 5},   {10, 5},  {15, 6},  {21, 6},  {27, 5},  {32, 6},  {38, 4},  {42, 4},  {46, 5},
    {51, 5},  {56, 5},  {61, 5},  {66, 5},  {71, 6},  {77, 6},  {83, 6},  {89, 6},  {95, 6},  {101, 6},
    {107, 5}, {112, 6}, {118, 5}, {123, 5}, {128, 6}, {134, 6}, {140, 5}, {145, 5}, {150, 5}, {155, 5},
    {160, 4}, {164, 6}, {170, 6}, {176, 5}, {181, 5}, {186, 5}, {191, 5}, {196, 5}, {201, 5}, {206, 5},
    {211, 5}, {216, 5}, {221, 5}, {226, 5}, {231, 7}, {238, 7},
};

// Variants of one car share a record number.
constexpr int kRecCar[nsCarParts::kCarCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
    23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 4,  9,  15, 21, 26, 30, 33, 35, 36,
};

// The one car kind with its own tuning thresholds.
constexpr int kSpecialTuneCar = 45;
constexpr int kPowerThreshold[2][8] = {{1, 3, 5, 7, 9, 11, 13, 15}, {2, 4, 6, 8, 10, 12, 14, 16}};
constexpr int kHandlingThreshold[2][7] = {{1, 3, 6, 9, 12, 14, 16}, {2, 4, 7, 10, 13, 15, 17}};

constexpr int kHorsePower[24] = {0,   280, 295, 310, 325, 340, 355, 370, 385, 400, 415, 430,
                                 445, 460, 475, 490, 505, 520, 535, 550, 565, 580, 595, 610};

constexpr const char* kHandlingText[6] = {"HEAVY UNDER", "UNDER",     "WEAK UNDER",
                                          "NEUTRAL",     "WEAK OVER", "OVER"};

constexpr const char* kClassText[47] = {
    "N",  "C9", "C8", "C7", "C6", "C5",  "C4",  "C3",  "C2",  "C1",  "B9",  "B8",  "B7",  "B6",  "B5",  "B4",
    "B3", "B2", "B1", "A9", "A8", "A7",  "A6",  "A5",  "A4",  "A3",  "A2",  "A1",  "S9",  "S8",  "S7",  "S6",
    "S5", "S4", "S3", "S2", "S1", "SS9", "SS8", "SS7", "SS6", "SS5", "SS4", "SS3", "SS2", "SS1", "SSS",
};

} // namespace

const char* const gemCarModelIDName[nsCarParts::kModelCount] = {
    "CARMODEL_00_COL0", "CARMODEL_00_COL1", "CARMODEL_00_COL2", "CARMODEL_00_COL3", "CARMODEL_00_COL4",
    "CARMODEL_01_COL0", "CARMODEL_01_COL1", "CARMODEL_01_COL2", "CARMODEL_01_COL3", "CARMODEL_01_COL4",
    "CARMODEL_02_COL0", "CARMODEL_02_COL1", "CARMODEL_02_COL2", "CARMODEL_02_COL3", "CARMODEL_02_COL4",
    "CARMODEL_03_COL0", "CARMODEL_03_COL1", "CARMODEL_03_COL2", "CARMODEL_03_COL3", "CARMODEL_03_COL4",
    "CARMODEL_03_COL5", "CARMODEL_04_COL0", "CARMODEL_04_COL1", "CARMODEL_04_COL2", "CARMODEL_04_COL3",
    "CARMODEL_04_COL4", "CARMODEL_04_COL5", "CARMODEL_05_COL0", "CARMODEL_05_COL1", "CARMODEL_05_COL2",
    "CARMODEL_05_COL3", "CARMODEL_05_COL4", "CARMODEL_06_COL0", "CARMODEL_06_COL1", "CARMODEL_06_COL2",
    "CARMODEL_06_COL3", "CARMODEL_06_COL4", "CARMODEL_06_COL5", "CARMODEL_07_COL0", "CARMODEL_07_COL1",
    "CARMODEL_07_COL2", "CARMODEL_07_COL3", "CARMODEL_08_COL0", "CARMODEL_08_COL1", "CARMODEL_08_COL2",
    "CARMODEL_08_COL3", "CARMODEL_09_COL0", "CARMODEL_09_COL1", "CARMODEL_09_COL2", "CARMODEL_09_COL3",
    "CARMODEL_09_COL4", "CARMODEL_10_COL0", "CARMODEL_10_COL1", "CARMODEL_10_COL2", "CARMODEL_10_COL3",
    "CARMODEL_10_COL4", "CARMODEL_11_COL0", "CARMODEL_11_COL1", "CARMODEL_11_COL2", "CARMODEL_11_COL3",
    "CARMODEL_11_COL4", "CARMODEL_12_COL0", "CARMODEL_12_COL1", "CARMODEL_12_COL2", "CARMODEL_12_COL3",
    "CARMODEL_12_COL4", "CARMODEL_13_COL0", "CARMODEL_13_COL1", "CARMODEL_13_COL2", "CARMODEL_13_COL3",
    "CARMODEL_13_COL4", "CARMODEL_14_COL0", "CARMODEL_14_COL1", "CARMODEL_14_COL2", "CARMODEL_14_COL3",
    "CARMODEL_14_COL4", "CARMODEL_14_COL5", "CARMODEL_15_COL0", "CARMODEL_15_COL1", "CARMODEL_15_COL2",
    "CARMODEL_15_COL3", "CARMODEL_15_COL4", "CARMODEL_15_COL5", "CARMODEL_16_COL0", "CARMODEL_16_COL1",
    "CARMODEL_16_COL2", "CARMODEL_16_COL3", "CARMODEL_16_COL4", "CARMODEL_16_COL5", "CARMODEL_17_COL0",
    "CARMODEL_17_COL1", "CARMODEL_17_COL2", "CARMODEL_17_COL3", "CARMODEL_17_COL4", "CARMODEL_17_COL5",
    "CARMODEL_18_COL0", "CARMODEL_18_COL1", "CARMODEL_18_COL2", "CARMODEL_18_COL3", "CARMODEL_18_COL4",
    "CARMODEL_18_COL5", "CARMODEL_19_COL0", "CARMODEL_19_COL1", "CARMODEL_19_COL2", "CARMODEL_19_COL3",
    "CARMODEL_19_COL4", "CARMODEL_19_COL5", "CARMODEL_20_COL0", "CARMODEL_20_COL1", "CARMODEL_20_COL2",
    "CARMODEL_20_COL3", "CARMODEL_20_COL4", "CARMODEL_21_COL0", "CARMODEL_21_COL1", "CARMODEL_21_COL2",
    "CARMODEL_21_COL3", "CARMODEL_21_COL4", "CARMODEL_21_COL5", "CARMODEL_22_COL0", "CARMODEL_22_COL1",
    "CARMODEL_22_COL2", "CARMODEL_22_COL3", "CARMODEL_22_COL4", "CARMODEL_23_COL0", "CARMODEL_23_COL1",
    "CARMODEL_23_COL2", "CARMODEL_23_COL3", "CARMODEL_23_COL4", "CARMODEL_24_COL0", "CARMODEL_24_COL1",
    "CARMODEL_24_COL2", "CARMODEL_24_COL3", "CARMODEL_24_COL4", "CARMODEL_24_COL5", "CARMODEL_25_COL0",
    "CARMODEL_25_COL1", "CARMODEL_25_COL2", "CARMODEL_25_COL3", "CARMODEL_25_COL4", "CARMODEL_25_COL5",
    "CARMODEL_26_COL0", "CARMODEL_26_COL1", "CARMODEL_26_COL2", "CARMODEL_26_COL3", "CARMODEL_26_COL4",
    "CARMODEL_27_COL0", "CARMODEL_27_COL1", "CARMODEL_27_COL2", "CARMODEL_27_COL3", "CARMODEL_27_COL4",
    "CARMODEL_28_COL0", "CARMODEL_28_COL1", "CARMODEL_28_COL2", "CARMODEL_28_COL3", "CARMODEL_28_COL4",
    "CARMODEL_29_COL0", "CARMODEL_29_COL1", "CARMODEL_29_COL2", "CARMODEL_29_COL3", "CARMODEL_29_COL4",
    "CARMODEL_30_COL0", "CARMODEL_30_COL1", "CARMODEL_30_COL2", "CARMODEL_30_COL3", "CARMODEL_31_COL0",
    "CARMODEL_31_COL1", "CARMODEL_31_COL2", "CARMODEL_31_COL3", "CARMODEL_31_COL4", "CARMODEL_31_COL5",
    "CARMODEL_32_COL0", "CARMODEL_32_COL1", "CARMODEL_32_COL2", "CARMODEL_32_COL3", "CARMODEL_32_COL4",
    "CARMODEL_32_COL5", "CARMODEL_33_COL0", "CARMODEL_33_COL1", "CARMODEL_33_COL2", "CARMODEL_33_COL3",
    "CARMODEL_33_COL4", "CARMODEL_34_COL0", "CARMODEL_34_COL1", "CARMODEL_34_COL2", "CARMODEL_34_COL3",
    "CARMODEL_34_COL4", "CARMODEL_35_COL0", "CARMODEL_35_COL1", "CARMODEL_35_COL2", "CARMODEL_35_COL3",
    "CARMODEL_35_COL4", "CARMODEL_36_COL0", "CARMODEL_36_COL1", "CARMODEL_36_COL2", "CARMODEL_36_COL3",
    "CARMODEL_36_COL4", "CARMODEL_37_COL0", "CARMODEL_37_COL1", "CARMODEL_37_COL2", "CARMODEL_37_COL3",
    "CARMODEL_37_COL4", "CARMODEL_38_COL0", "CARMODEL_38_COL1", "CARMODEL_38_COL2", "CARMODEL_38_COL3",
    "CARMODEL_38_COL4", "CARMODEL_39_COL0", "CARMODEL_39_COL1", "CARMODEL_39_COL2", "CARMODEL_39_COL3",
    "CARMODEL_39_COL4", "CARMODEL_40_COL0", "CARMODEL_40_COL1", "CARMODEL_40_COL2", "CARMODEL_40_COL3",
    "CARMODEL_40_COL4", "CARMODEL_41_COL0", "CARMODEL_41_COL1", "CARMODEL_41_COL2", "CARMODEL_41_COL3",
    "CARMODEL_41_COL4", "CARMODEL_42_COL0", "CARMODEL_42_COL1", "CARMODEL_42_COL2", "CARMODEL_42_COL3",
    "CARMODEL_42_COL4", "CARMODEL_43_COL0", "CARMODEL_43_COL1", "CARMODEL_43_COL2", "CARMODEL_43_COL3",
    "CARMODEL_43_COL4", "CARMODEL_44_COL0", "CARMODEL_44_COL1", "CARMODEL_44_COL2", "CARMODEL_44_COL3",
    "CARMODEL_44_COL4", "CARMODEL_44_COL5", "CARMODEL_44_COL6", "CARMODEL_45_COL0", "CARMODEL_45_COL1",
    "CARMODEL_45_COL2", "CARMODEL_45_COL3", "CARMODEL_45_COL4", "CARMODEL_45_COL5", "CARMODEL_45_COL6",
};

namespace nsCarParts {

emCarID CarIDGetFromModelID(emCarModelID model, bool byRange) {
    (void)byRange;
    for (int car = 0; car < kCarCount; ++car)
        if (model >= kCars[car].firstModel && model < kCars[car].firstModel + kCars[car].models)
            return car;
    return -1;
}

int CarID2RecCarID(emCarID car) {
    return kRecCar[std::clamp(car, 0, kCarCount - 1)];
}

int TrindleCarIDGetFromCarModelID(emCarModelID model) {
    const emCarID car = CarIDGetFromModelID(model, true);
    return car < 0 ? -1 : car + 10;
}

} // namespace nsCarParts

const char* GetClassStr(int cls) {
    return kClassText[std::clamp(cls, 0, 46)];
}

int GetHorsePower(const clEffCarType& car, teTuneLevel power) {
    if (power.get() > 0)
        return kHorsePower[power.get()];
    const int id = std::max(0, nsCarParts::CarIDGetFromModelID(car.get(), true));
    return 200 + 2 * id;
}

static int handlingRow(teTuneLevel power, teTuneLevel handling) {
    return handling.get() - power.get() + 23;
}

teHandlingGrade GetHandling(teTuneLevel power, teTuneLevel handling) {
    return static_cast<signed char>(std::min(5, handlingRow(power, handling) / 8));
}

const char* GetHandlingStr(teTuneLevel power, teTuneLevel handling) {
    return kHandlingText[GetHandling(power, handling).get()];
}

int GetTargetHorsePower(clEffCarType, teTuneSum sum) {
    return 280 + 10 * sum.get();
}

int GetTargetLevel(clEffCarType, teTuneSum sum) {
    return sum.get() * 8 / 33;
}

bool IsTuned(const clEffCarType& car, teTuneLevel power, teTuneLevel handling, TUNE_ID part) {
    const int column = nsCarParts::CarIDGetFromModelID(car.get(), true) == kSpecialTuneCar ? 1 : 0;
    if (part >= 0 && part <= 7)
        return power.get() >= kPowerThreshold[column][part];
    if (part >= 8 && part <= 14)
        return handling.get() >= kHandlingThreshold[column][part - 8];
    return false;
}

int GetTitleColor(clEffCarType car) {
    const int id = nsCarParts::CarIDGetFromModelID(car.get(), true);
    if (id < 0)
        return 0;
    return std::clamp(car.get() - kCars[id].firstModel, 0, 11);
}
