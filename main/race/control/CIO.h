#pragma once

#include "main/race/control/clGameInput.h"

#include <cstdint>

namespace Vorq {

// The simulation's own driving input.
struct CIOBase {
    float fHandle = 0.0f; // -1..1, opposite sign to the cabinet's steering
    float fAccel = 0.0f;  // 0..1
    float fBrake = 0.0f;  // 0..1
    int32_t nGear = 0;    // 0 neutral, else the input's gear + 1
    bool bStop = false;
    bool bPassing = false;

    // Takes out the play of the pedals.
    void MakeLoseness();
};

// Conditions the cabinet's input: the gear survives the lever crossing neutral between two
// gates, and is held at neutral while the lever is being rattled through the gates.
class CIO : public CIOBase {
public:
    void Reset();
    void Drive(const clGameInput& input);

    int32_t nNoGateFrame = 0;
    int32_t nRunHistory[4] = {}; // oldest first
    int32_t nRunCur = 0;
    int32_t nLock = 0;
    int32_t nLockOut = 0;
    int32_t nGearRaw = 0;
    int32_t nGearRawPrev = 0;
};

} // namespace Vorq
