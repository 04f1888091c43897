#include "main/car/nsCarParts.h"

#include <iterator>
#include <string_view>

#include "main/car/CarTableRows.h"
#include "main/util/system/nsSettings.h"

using namespace nsCarTables;

namespace nsCarParts {
namespace {

constexpr int kFirstStoryCar = kMarketCarCount;
constexpr int kStoryModelOffset = 155;

bool isBase(const stCarRow& r) {
    return r.ownFirst == r.setFirst && r.ownLast == r.setLast;
}

const stCarRow* firstRowOfCar(emCarID car) {
    for (const stCarRow& r : kCarRows)
        if (r.car == car)
            return &r;
    return nullptr;
}

const stCarRow* firstBaseRowHolding(emCarModelID model) {
    for (const stCarRow& r : kCarRows)
        if (isBase(r) && r.setFirst <= model && model <= r.setLast)
            return &r;
    return nullptr;
}

const stModelRow* modelRow(emCarModelID model) {
    return model >= 0 && model < kModelCount ? &kModelRows[model] : nullptr;
}

const stWheelRow* wheelOfKind(emTireID kind) {
    for (const stWheelRow& w : kWheelRows)
        if (w.kind == kind)
            return &w;
    return nullptr;
}

const stWheelRow* wheelHolding(emTireModelID model) {
    for (const stWheelRow& w : kWheelRows)
        if (w.first <= model && model <= w.last)
            return &w;
    return nullptr;
}

const stStockWheelRow* stockWheel(emTireModelID model) {
    for (const stStockWheelRow& s : kStockWheelRows)
        if (s.model == model)
            return &s;
    return nullptr;
}

} // namespace

emCarModelID ModelIDGetFromCarID(emCarID car, bool own) {
    if (car >= kFirstStoryCar && car < kCarCount)
        return car + kStoryModelOffset;
    const stCarRow* r = firstRowOfCar(car);
    if (!r)
        return CAR_MODEL_ID_NOP;
    return own ? r->ownFirst : r->setFirst;
}

emCarID CarIDGetFromModelID(emCarModelID model, bool own) {
    for (const stCarRow& r : kCarRows) {
        if (own ? (r.ownFirst <= model && model <= r.ownLast)
                : (isBase(r) && r.setFirst <= model && model <= r.setLast))
            return r.car;
    }
    return -1;
}

emCarModelID ModelIDTopGetFromCarModelID(emCarModelID model) {
    const stCarRow* r = firstBaseRowHolding(model);
    return r ? r->setFirst : 0;
}

int ModelIDMemberGetFromCarID(emCarID car) {
    const stCarRow* r = firstRowOfCar(car);
    return r ? r->setLast - r->setFirst + 1 : 0;
}

int ModelIDMemberGetFromModelID(emCarModelID model) {
    const stCarRow* r = firstBaseRowHolding(model);
    return r ? r->setLast - r->setFirst + 1 : 0;
}

const char* LuaNickNameGetFromModelID(emCarModelID model) {
    const stModelRow* r = modelRow(model);
    return r ? r->nick : nullptr;
}

int TrindleCarIDGetFromCarModelID(emCarModelID model) {
    const stModelRow* r = modelRow(model);
    return r ? r->makerWide : 0;
}

int TrindleCarIDGetFromCarID(emCarID car) {
    for (const stModelRow& r : kModelRows)
        if (r.car == car)
            return r.makerWide;
    return 0;
}

emCarID CarIDGetFromTrindleCarID(int makerWide) {
    for (const stModelRow& r : kModelRows)
        if (r.makerWide == makerWide)
            return r.car;
    return -1;
}

emCarModelID ModelIDGetFromTrindleCarID(int makerWide) {
    if (makerWide == 0 || (makerWide >= 35 && makerWide <= 37))
        return CAR_MODEL_ID_FD3S_SUN_BERUST_YELLOW;
    for (int m = 0; m < kModelCount; ++m)
        if (kModelRows[m].makerWide == makerWide)
            return m;
    return CAR_MODEL_ID_NOP;
}

emTireModelID WheelModelIDGetFromWheelID(emTireID kind) {
    const stWheelRow* w = wheelOfKind(kind);
    return w ? w->first : kNoTireModel;
}

emTireID WheelIDGetFromWheelModelID(emTireModelID model) {
    const stWheelRow* w = wheelHolding(model);
    return w ? w->kind : kNoTire;
}

int WheelModelIDMemberGetFromWheelID(emTireID kind) {
    const stWheelRow* w = wheelOfKind(kind);
    return w ? w->last - w->first + 1 : kNoTireModel;
}

int WheelModelIDMemberGetFromWheelModelID(emTireModelID model) {
    const stWheelRow* w = wheelHolding(model);
    return w ? w->last - w->first + 1 : kNoTireModel;
}

const char* LuaWheelNickNameGetFromWheelModelID(emTireModelID model) {
    if (const stStockWheelRow* s = stockWheel(model))
        return s->nick;
    if (const stWheelRow* w = wheelHolding(model))
        return w->nick;
    return kStockWheelRows[0].nick;
}

int WheelTextureIDGetFromWheelModelID(emTireModelID model) {
    if (stockWheel(model))
        return 0;
    const stWheelRow* w = wheelHolding(model);
    return w ? model - w->first : 0;
}

bool NormalWingGetFromCarID(emCarID car, emCarBodyType body) {
    if (body < 0 || body > 3 || car < 0 || car >= kMarketCarCount)
        return false;
    return (kCarInfo[car].wings >> body) & 1;
}

emRecCarID CarID2RecCarID(emCarID car) {
    if (car < 0)
        car = 0;
    if (car >= kMarketCarCount)
        car = kMarketCarCount - 1;
    return kCarInfo[car].record;
}

emCarModelID CarModelIDGetFromLocationUSACarModelID(nsLocationTestUS::emCarModelID model) {
    if (model >= 0 && model <= 192)
        return model;
    if (model >= 193 && model <= 199)
        return model + 1;
    return CAR_MODEL_ID_NOP;
}

emTireModelID WheelModelIDGetFromLocationUSAWheelModelID(nsLocationTestUS::emTireModelID model) {
    if (model >= 0 && model <= 54)
        return model;
    if (model >= 55 && model <= 63)
        return model + 2;
    if (model >= 64 && model <= 95)
        return model + 3;
    return kNoTireModel; // 133 and every other id
}

void CarParameterSetup() {}

std::string DataFilePath(const char* tableName) {
    constexpr std::string_view prefix = "data/";
    const std::string_view name = tableName ? tableName : "";
    if (name.substr(0, prefix.size()) != prefix)
        return {};
    std::string_view rest = name.substr(prefix.size());
    // Every part must be a plain name: no empty part, ".", ".." or absolute path.
    for (std::string_view part = rest; !part.empty();) {
        const size_t slash = part.find('/');
        const std::string_view piece = part.substr(0, slash);
        if (piece.empty() || piece == "." || piece == "..")
            return {};
        part = slash == std::string_view::npos ? std::string_view() : part.substr(slash + 1);
        if (slash != std::string_view::npos && part.empty())
            return {};
    }
    if (rest.empty())
        return {};
    return nsSettings::dataPath(rest);
}

} // namespace nsCarParts

const char* print_car_id(nsCarParts::emCarID car) {
    return car >= 0 && car < nsCarParts::kMarketCarCount ? kCarEnumNames[car] : kCarEnumNames[0];
}

const char* print_car_model_id(nsCarParts::emCarModelID model) {
    return model >= 0 && model < nsCarParts::kMarketModelCount ? kModelNames[model] : kModelNames[0];
}

const char* print_tire_model_id(nsCarParts::emTireModelID model) {
    return model >= 0 && model < static_cast<int>(std::size(kTireModelNames)) ? kTireModelNames[model]
                                                                              : kTireModelNames[0];
}

const char* const* const gemCarModelIDName = kModelNames;
