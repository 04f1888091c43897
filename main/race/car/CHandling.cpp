#include "main/race/car/CHandling.h"

#include <algorithm>
#include <cmath>

namespace Vorq {

SYawLimit SYawLimit::Bridge(const SYawLimit& to, float t) const {
    return {fMinSpeed + (to.fMinSpeed - fMinSpeed) * t, fLatAcc + (to.fLatAcc - fLatAcc) * t,
            fSpeedCoef + (to.fSpeedCoef - fSpeedCoef) * t, fConst + (to.fConst - fConst) * t,
            fReserved + (to.fReserved - fReserved) * t};
}

float Wedge(const SWedgeData& w, float x) {
    const float t = (std::fabs(x) - w.fX0) / (w.fX1 - w.fX0);
    const float y = w.fY0 + t * (w.fY1 - w.fY0);
    return std::clamp(y, std::min(w.fY0, w.fY1), std::max(w.fY0, w.fY1));
}

float FoldBeta(geo::CAngle beta) {
    float s = 2.0f * float(beta.Units()) / 32768.0f;
    if (s > 1.0f)
        s = 2.0f - s;
    if (s < -1.0f)
        s = -2.0f - s;
    return s;
}

float CHandling::GetSteer(const SSteerData& s, float x, float v, float r) {
    const float ramp = std::clamp((v - 150.0f) / 6000.0f, 0.0f, 1.0f);
    return ramp * Wedge(s.Wedge, std::fabs(v)) * x * s.fGain * (1.0f + r * s.fResponse);
}

float CHandling::GetMoment(const SMomentData& m, geo::CAngle beta) {
    return Wedge(m.Wedge, std::fabs(FoldBeta(beta)));
}

float CHandling::GetCounterDriftRate(const SCounterDriftData& d, float x, float v) {
    return x * Wedge(d.Wedge0, std::fabs(v)) * Wedge(d.Wedge1, std::fabs(v));
}

namespace {

float Counter(const STableData& table, float gain, geo::CAngle beta, float x) {
    const float f = FoldBeta(beta);
    const float sign = f > 0.0f ? 1.0f : (f < 0.0f ? -1.0f : 0.0f);
    return sign * CTable::GetCut(table, std::fabs(f)) * gain * x;
}

} // namespace

float CHandling::GetCounterBrakingRate(const SCounterBrakingData& d, geo::CAngle beta, float x) {
    return Counter(*d.pTable, d.fGain, beta, x);
}

float CHandling::GetCounterPowerRate(const SCounterPowerData& d, geo::CAngle beta, float x) {
    return Counter(*d.pTable, d.fGain, beta, x);
}

float CHandling::GetN2(float steer, float yawRate, geo::CAngle beta, float v, float drift, float driftRate,
                       float power, float brake, float response) const {
    const float d = GetCounterDriftRate(*pCounterDrift, drift * driftRate, v);
    const float cp = GetCounterPowerRate(*pCounterPower, beta, power);
    const float cb = GetCounterBrakingRate(*pCounterBraking, beta, brake);
    const float u = steer + d + cp + cb;
    return GetMoment(*pMoment, beta) * (GetSteer(*pSteer, u, v, response) - yawRate);
}

} // namespace Vorq
