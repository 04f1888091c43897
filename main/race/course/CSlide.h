#pragma once

#include "main/race/geo/CAngle.h"

namespace Vorq {

struct SSlideData {
    float fAngleMin; // degrees
    float fAngleMax; // degrees
    float fGainA;
    float fGainB;
};

// Turns a slip angle into a signed slide amount between 0 and 1.
class CSlide {
public:
    void Init(const SSlideData* data) { pSlideData = data; }
    void Drive(geo::CAngle slip);

    const SSlideData* pSlideData = nullptr;
    float fSlide = 0;
    float fSlideA = 0;
    float fSlideB = 0;
    float fSlideC = 0;
    float fSlideLast = 0;
};

} // namespace Vorq
