#pragma once

#include "main/race/geo/CMatrix.h"

#include <cstdint>

namespace Vorq {

// One run sample as the player car hands it to the run recorder (48 bytes in memory; the
// recorder writes it field by field).
struct SSampleInfo070426 {
    float fOdo;
    float fPX;
    float fHeight;
    float fSpeed;      // mm/s, times the band rate
    geo::CEuler Euler; // order 4
    int32_t nAreaId;
    float fBandRate;
    float fWallSpeed;
    float fCarSpeed;
    int16_t nCarKind;
    int16_t nCarType;

    void Reset() { *this = SSampleInfo070426(); }
};

// A car's position for the rival drivers.
struct SPotentialInfo {
    int32_t nIndex;
    int32_t nReserved;
    float fOdo;
    float fOdoSpeed; // odometer change x 60
    float fPX;
    float fPXSpeed;
};

} // namespace Vorq
