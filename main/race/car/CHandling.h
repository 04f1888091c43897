#pragma once

#include "main/race/curve/CTable.h"
#include "main/race/geo/CAngle.h"

namespace Vorq {

// A straight line through (x0, y0) and (x1, y1), clamped between y0 and y1.
struct SWedgeData {
    float fY0, fX0, fY1, fX1;
};

struct SSteerData {
    SWedgeData Wedge; // over the speed
    float fResponse;
    float fGain;
};

struct SMomentData {
    SWedgeData Wedge; // over the folded drift angle
    float fReserved[2];
};

struct SCounterDriftData {
    SWedgeData Wedge0;
    SWedgeData Wedge1;
};

struct SCounterBrakingData {
    const STableData* pTable;
    float fGain;
};

struct SCounterPowerData {
    const STableData* pTable;
    float fGain;
};

struct SYawLimit {
    float fMinSpeed;
    float fLatAcc;
    float fSpeedCoef;
    float fConst;
    float fReserved;

    SYawLimit Bridge(const SYawLimit& to, float t) const;
};

// The wedge at |x|.
float Wedge(const SWedgeData& w, float x);
// 0 along or against the travel, +-1 sideways.
float FoldBeta(geo::CAngle beta);

// The shaped yaw moment term of the player car.
class CHandling {
public:
    void Init(const SCounterDriftData& drift, const SCounterPowerData& power,
              const SCounterBrakingData& braking, const SMomentData& moment, const SSteerData& steer) {
        pCounterDrift = &drift;
        pCounterPower = &power;
        pCounterBraking = &braking;
        pMoment = &moment;
        pSteer = &steer;
    }

    static float GetSteer(const SSteerData& s, float x, float v, float r);
    static float GetMoment(const SMomentData& m, geo::CAngle beta);
    static float GetCounterDriftRate(const SCounterDriftData& d, float x, float v);
    static float GetCounterBrakingRate(const SCounterBrakingData& d, geo::CAngle beta, float x);
    static float GetCounterPowerRate(const SCounterPowerData& d, geo::CAngle beta, float x);
    float GetN2(float steer, float yawRate, geo::CAngle beta, float v, float drift, float driftRate,
                float power, float brake, float response) const;

    const SCounterDriftData* pCounterDrift = nullptr;
    const SCounterPowerData* pCounterPower = nullptr;
    const SCounterBrakingData* pCounterBraking = nullptr;
    const SMomentData* pMoment = nullptr;
    const SSteerData* pSteer = nullptr;
};

} // namespace Vorq
