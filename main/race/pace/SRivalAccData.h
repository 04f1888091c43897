#pragma once

namespace Vorq {

// A rival's longitudinal drive: full drive below its target speed, a fixed deceleration
// above it, both fading as the speed reaches the target or the top speed.
struct SRivalAccData {
    float fAccMax;    // upper bound of the drive term
    float fSpeedCoef; // divided by the speed: more drive at low speed
    float fTopSpeed;  // mm/s at which the drive has faded to zero
    float fOffset;    // added to the drive term
    float fDecel;     // used whenever the speed is above the target

    SRivalAccData Bridge(const SRivalAccData& other, float t) const;
};

class CRivalAcc {
public:
    void Init(const SRivalAccData& data) { pData = &data; }
    // Longitudinal force; negative drives forward.
    float GetAcc(float target, float speed) const;
    static float GetConvergedRate(float target, float speed);
    static float GetConvergedAbsRate(float target, float speed);

    const SRivalAccData* pData = nullptr;
};

} // namespace Vorq
