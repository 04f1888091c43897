#pragma once

#include "main/race/car/CBody.h"
#include "main/race/car/STireDimension.h"
#include "main/race/control/SConfigPlay.h"

namespace Vorq {

struct SGhostSettingSet {
    ECarType eCarType = ECarType_NONE;
    SBodyData BodyData{};
};

// The parameter set of one ghost: its car model and the display body of its tyres.
class CGhostSetting {
public:
    const SGhostSettingSet* GetSettingPt(ECarType car, const STireDimension& dim);

    SGhostSettingSet Set;
};

} // namespace Vorq
