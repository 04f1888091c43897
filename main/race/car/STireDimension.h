#pragma once

#include "main/race/geo/CVector.h"

#include <cstdint>

namespace Vorq {

// Wheel positions of a car model in mm: x lateral half-track, y height, z distance ahead of
// the body origin (negative behind).
struct STireDimension {
    geo::CVector3 vFront;
    geo::CVector3 vRear;
    int32_t nPattern = 0; // valid 1..100

    bool IsInvalid() const;
};

// Slot 0 is the player's car, 1..3 the rivals; false when nothing valid was read.
bool GetTireDimension(STireDimension* out, int slot);

} // namespace Vorq
