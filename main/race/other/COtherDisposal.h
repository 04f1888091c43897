#pragma once

#include "main/race/course/CPaceMaker.h"
#include "main/race/other/COtherSeeker.h"

namespace Vorq {

// Decides when and where a traffic car is due: 249.5 m ahead of the leader, for the seed that
// the leader, keeping to its pace model, would reach as the car does.
class COtherDisposal : public COtherSeeker {
public:
    static constexpr float PLACE_AHEAD = 249500.0f;
    static constexpr float FIRST_AHEAD = 250000.0f;

    void Init(const SOtherDisposalConfig& config, int seed, CAreaProcessorBase& processor, int lxNum,
              int selfPlayerNo);
    void SetFirst(SAreaProcessorInfo& info, float areaStart, float distanceInArea);
    SOtherDisposalInfo GetDisposalInfo(float leaderOdo, const CPaceMaker& pace, float paceScale);
    float GetShiftDist(float start, float length, const CPaceMaker& pace, float paceScale) const;
    float GetShiftDistSub_GetT(float from, float to, const CPaceMaker& pace, float paceScale) const;
    float GetShiftDistSub_GetPaceV(float odometer, const CPaceMaker& pace, float paceScale) const;

    float fSpeed = 0.0f;
};

} // namespace Vorq
