#pragma once

namespace Vorq {

// Acceleration record of a computer rival.
struct SRivalAccData {
    float fMaxAcc;
    float fSpeedCoef;
    float fTopSpeed; // mm/s
    float fOffset;
    float fDecel;

    SRivalAccData Bridge(const SRivalAccData& o, float t) const {
        return {fMaxAcc + (o.fMaxAcc - fMaxAcc) * t, fSpeedCoef + (o.fSpeedCoef - fSpeedCoef) * t,
                fTopSpeed + (o.fTopSpeed - fTopSpeed) * t, fOffset + (o.fOffset - fOffset) * t,
                fDecel + (o.fDecel - fDecel) * t};
    }
};

} // namespace Vorq
