#pragma once

#include "main/race/geo/CAngle.h"

namespace Vorq {

// What a rival's driver hands its car each frame.
struct SRivalIO {
    bool bHold = false;        // the car is frozen
    float fTargetSpeed = 1.0f; // mm/s
    float fSteer = 0.0f;       // steering demand -1..1
    float fTimeScale = 1.0f;   // multiplies the car's time step
    geo::CAngle aYaw;          // yaw offset of the spin events
    bool bBlow = false;        // the engine has blown
};

} // namespace Vorq
