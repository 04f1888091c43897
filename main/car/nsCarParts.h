#pragma once
// Identifiers of the cars and wheels the game knows, and the conversions
// between them. Every conversion is a linear search over compiled-in constant
// tables (tables/car); none allocates, none fails: an id without a row gives
// the not-found value stated at each function.
#include <string>

#include "main/car/CarIds.h"

namespace nsCarParts {

using emCarID = int;       // 0-45 market cars, 46-89 story cars
using emCarModelID = int;  // -1 none, 0-200 factory colours, 201-244 story cars (car + 155)
using emTireID = int;      // wheel kind 0-31, 32 none
using emTireModelID = int; // 0-98 aftermarket, 99-137 stock wheels, 138 none
using emCarBodyType = int; // 0 standard, 1-3 aero sets A-C, -1 none
using emWingType = int;    // 0-4
using emNeonType = int;    // 0 none
using emBonnetType = int;
using emRecCarID = int; // record index 0-36

constexpr int kCarCount = 90;
constexpr int kMarketCarCount = 46;
constexpr int kModelCount = 245;
constexpr int kMarketModelCount = 201;
constexpr emTireID kNoTire = 32;
constexpr emTireModelID kNoTireModel = 138;

// The model numbering of the earlier location-test edition.
namespace nsLocationTestUS {
using emCarModelID = int;
using emTireModelID = int;
} // namespace nsLocationTestUS

emCarModelID ModelIDGetFromCarID(emCarID car, bool own);
emCarID CarIDGetFromModelID(emCarModelID model, bool own);
emCarModelID ModelIDTopGetFromCarModelID(emCarModelID model);
int ModelIDMemberGetFromCarID(emCarID car);
int ModelIDMemberGetFromModelID(emCarModelID model);
const char* LuaNickNameGetFromModelID(emCarModelID model);
int TrindleCarIDGetFromCarModelID(emCarModelID model);
int TrindleCarIDGetFromCarID(emCarID car);
emCarID CarIDGetFromTrindleCarID(int makerWide);
emCarModelID ModelIDGetFromTrindleCarID(int makerWide);
emTireModelID WheelModelIDGetFromWheelID(emTireID kind);
emTireID WheelIDGetFromWheelModelID(emTireModelID model);
int WheelModelIDMemberGetFromWheelID(emTireID kind);
int WheelModelIDMemberGetFromWheelModelID(emTireModelID model);
const char* LuaWheelNickNameGetFromWheelModelID(emTireModelID model);
int WheelTextureIDGetFromWheelModelID(emTireModelID model);
bool NormalWingGetFromCarID(emCarID car, emCarBodyType body);
emRecCarID CarID2RecCarID(emCarID car);
emCarModelID CarModelIDGetFromLocationUSACarModelID(nsLocationTestUS::emCarModelID model);
emTireModelID WheelModelIDGetFromLocationUSAWheelModelID(nsLocationTestUS::emTireModelID model);
// Every car table is compiled in; kept for the start-up sequence that calls it.
void CarParameterSetup();

// A data file named by a table ("data/car/...") as a path under the data
// folder setting; empty for a name that is not a plain relative path under
// "data/" (so no composed name can leave the data folder).
std::string DataFilePath(const char* tableName);

} // namespace nsCarParts

// Enumerator names for debug output.
const char* print_car_id(nsCarParts::emCarID car);
const char* print_car_model_id(nsCarParts::emCarModelID model);
const char* print_tire_model_id(nsCarParts::emTireModelID model);

// The model names (print_car_model_id's texts) indexed by car model id 0-244.
extern const char* const* const gemCarModelIDName;
