#include "main/race/other/COtherAI.h"

#include "main/race/other/COtherCar.h"

namespace Vorq {

void COtherAI::Init(float targetSpeed, int lane) {
    fTargetSpeed = targetSpeed;
    nLane = lane;
    fSteer = 0.0f;
}

void COtherAI::Drive(const COtherCar& car) {
    const SAreaData* area = car.Slit.GetArea();
    if (area == nullptr || nLane < 0 || nLane > 3)
        return;
    const SLaneData lane = area->GetLaneData(car.Slit.GetAZ());
    const float d = car.Slit.fPX - lane.fLanePX[nLane];
    const float x = d * 0.00066666666f;
    const float s = x * x * (d >= 0.0f ? -1.0f : 1.0f);
    fSteer = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
}

} // namespace Vorq
