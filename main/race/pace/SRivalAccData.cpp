#include "main/race/pace/SRivalAccData.h"

#include <cmath>

namespace Vorq {

namespace {

// 100/7: a rate reaches 1 when the speed is 7 % away from its reference.
constexpr float kConverge = 14.285716f;

float Clamp(float v, float lo, float hi) {
    if (v > hi)
        return hi;
    return v > lo ? v : lo;
}

// 1 - |speed| / reference, scaled; a zero reference is reached only by standing still.
float Approach(float reference, float speed) {
    if (reference == 0.0f)
        return speed == 0.0f ? 0.0f : -kConverge;
    return (1.0f - std::fabs(speed) / reference) * kConverge;
}

} // namespace

SRivalAccData SRivalAccData::Bridge(const SRivalAccData& o, float t) const {
    return {fAccMax + (o.fAccMax - fAccMax) * t, fSpeedCoef + (o.fSpeedCoef - fSpeedCoef) * t,
            fTopSpeed + (o.fTopSpeed - fTopSpeed) * t, fOffset + (o.fOffset - fOffset) * t,
            fDecel + (o.fDecel - fDecel) * t};
}

float CRivalAcc::GetConvergedRate(float target, float speed) {
    return Clamp(Approach(target, speed), 0.0f, 1.0f);
}

float CRivalAcc::GetConvergedAbsRate(float target, float speed) {
    return std::fabs(Clamp(Approach(target, speed), -1.0f, 1.0f));
}

float CRivalAcc::GetAcc(float target, float speed) const {
    if (pData == nullptr)
        return 0.0f;
    const SRivalAccData& d = *pData;
    float drive;
    if (speed <= target) {
        const float a = d.fSpeedCoef / (speed > 1.0f ? speed : 1.0f) + d.fOffset;
        drive = -Clamp(a, 0.0f, d.fAccMax);
        const float f = Approach(d.fTopSpeed, speed);
        if (f <= 1.0f)
            drive *= f > 0.0f ? f : 0.0f;
    } else {
        drive = d.fDecel;
    }
    return GetConvergedAbsRate(target, speed) * drive;
}

} // namespace Vorq
