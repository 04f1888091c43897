#pragma once

#include "main/race/control/SConfigPlay.h"

#include <cstdint>

namespace Vorq {

// What a car tells the steering charts of other cars about itself.
struct SPotentialInfo {
    int32_t nIndex = 0; // race car id, or a traffic car's serial number
    ECarType eCarType = ECarType_NONE;
    float fOdo = 0.0f;      // distance along the course, mm
    float fOdoSpeed = 0.0f; // forward speed, mm/s, positive forward
    float fPX = 0.0f;       // lateral offset, mm
    float fPXSpeed = 0.0f;  // lateral speed, mm/s
};

} // namespace Vorq
