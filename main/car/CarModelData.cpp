#include "main/car/CarModelData.h"

#include "main/car/BadId.h"
#include "main/car/CarTableRows.h"

namespace {

constexpr int kCautionIcon = 3064;
constexpr int kBlankCustomIcon = 3599;
constexpr int kNoPicture = 1;
constexpr nsCarParts::emCarModelID kFallbackModel = 195;
constexpr int kFallbackBadge = 5810;

constexpr const char* kBlankCustomNames[11] = {"しろ1", "しろ2", "しろ3", "しろ4",  "しろ5", "しろ6",
                                               "しろ7", "しろ8", "しろ9", "しろ10", "しろ11"};

stCarModelData s_model;
stCarBadgeData s_badge;
nsCarParts::clBadIdWarning s_badModel("get_car_model_data");

} // namespace

stCarModelData* get_car_model_data(nsCarParts::emCarModelID model) {
    stCarModelData& d = s_model;
    d.flag = 0;
    d.setLogo = kCautionIcon;
    d.setBgLogo = kCautionIcon;
    for (int i = 0; i < 10; ++i)
        d.customIcon[i] = kBlankCustomIcon;
    d.customIcon[10] = kNoPicture;
    for (int i = 0; i < 11; ++i)
        d.customName[i] = kBlankCustomNames[i];

    if (model < nsCarParts::CAR_MODEL_ID_NOP || model >= nsCarParts::kModelCount)
        s_badModel.report(model);
    if (model < 0 || model >= nsCarParts::kMarketModelCount)
        model = kFallbackModel;
    const nsCarTables::stCarModelRow& r = nsCarTables::kCarModelRows[model];
    d.maker = r.maker;
    d.model = r.model;
    d.colour = r.colour;
    d.colourIcon = r.colourIcon;
    d.logo = r.logo;
    d.drive = r.drive;
    d.speedClass = r.speed;
    d.bgLogo = r.bgLogo;
    d.partsGroup = r.partsGroup;
    d.namePlate = r.namePlate;
    if (r.firstModel) {
        d.setLogo = r.setLogo;
        d.setBgLogo = r.setBgLogo;
        for (int i = 0; i < 10; ++i) {
            d.customIcon[i] = r.customIcon[i];
            d.customName[i] = r.customName[i];
        }
    }
    return &d;
}

stCarBadgeData* get_car_data(nsCarParts::emCarID car) {
    s_badge.badge =
        car >= 0 && car < nsCarParts::kMarketCarCount ? nsCarTables::kCarInfo[car].badge : kFallbackBadge;
    return &s_badge;
}
