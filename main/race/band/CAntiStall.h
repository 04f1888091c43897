#pragma once

#include "main/race/geo/CAngle.h"
#include "main/race/geo/CVector.h"

namespace Vorq {

// A backward force that keeps a slow car from stalling on a slope.
class CAntiStall {
public:
    // Six parameters: high and low speed at rate 1, high and low speed at rate 0,
    // the largest force, the largest angle in radians.
    struct SParam {
        float fHighSpeed1;
        float fLowSpeed1;
        float fHighSpeed0;
        float fLowSpeed0;
        float fForceMax;
        float fAngleMax;
    };

    explicit CAntiStall(const SParam* param = nullptr) : pParam(param) {}

    geo::CVector2 GetForce(geo::CAngle a, float rate, float scale, float speed) const;

    const SParam* pParam;
};

} // namespace Vorq
