#include "main/car/clEffCarType.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "main/car/CarTableRows.h"
#include "main/car/nsCarParts.h"

using namespace nsCarTables;

namespace {
constexpr int kUcf10MakerWide = 33;
}

const stCarData* GetCarData(clEffCarType car) {
    const int id = nsCarParts::CarIDGetFromModelID(car.get(), true);
    // Every model 0-200 belongs to a market car; anything else reads the first record.
    return &kCarData[id >= 0 && id < nsCarParts::kMarketCarCount ? id : 0];
}

int GetTitleColor(clEffCarType car) {
    const int first = std::clamp(
        nsCarParts::ModelIDGetFromTrindleCarID(nsCarParts::TrindleCarIDGetFromCarModelID(car.get())), 0, 200);
    const int variant = std::clamp(car.get() - first, 0, 11);
    // Variants past the seventh read on into the record's following words, as the record's layout allows.
    int word = 0;
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(GetCarData(car)) + variant * sizeof(int),
                sizeof word);
    return word;
}

int GetHorsePower(const clEffCarType& car, teTuneLevel power) {
    if (power.get() == 0)
        return GetCarData(car)->horsePower;
    return kTunedHorsePower[power.get() - 1];
}

bool IsTuned(const clEffCarType& car, teTuneLevel power, teTuneLevel handling, TUNE_ID part) {
    if (part < 0 || part >= static_cast<int>(std::size(kTuneParts)))
        return false;
    const stTunePartRow& row = kTuneParts[part];
    const bool ucf10 = nsCarParts::TrindleCarIDGetFromCarModelID(car.get()) == kUcf10MakerWide;
    const int level = row.power ? power.get() : handling.get();
    return level >= (ucf10 ? row.thresholdUcf10 : row.threshold);
}

static const stHandlingRow& handlingRow(teTuneLevel power, teTuneLevel handling) {
    const int d = handling.get() - power.get();
    for (const stHandlingRow& r : kHandlingRows)
        if (r.from <= d && d <= r.to)
            return r;
    return kHandlingRows[0]; // d always lies in -23..23
}

teHandlingGrade GetHandling(teTuneLevel power, teTuneLevel handling) {
    return static_cast<signed char>(handlingRow(power, handling).value);
}

const char* GetHandlingStr(teTuneLevel power, teTuneLevel handling) {
    return handlingRow(power, handling).label;
}

int GetTargetLevel(clEffCarType, teTuneSum level) {
    return kTargetLevels[level.get()].level;
}

int GetTargetHorsePower(clEffCarType, teTuneSum level) {
    return kTargetLevels[level.get()].horsePower;
}
