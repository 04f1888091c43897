#pragma once

#include "main/race/geo/CMatrix.h"

#include <cstdint>

namespace Vorq {

// One car's state in the per-frame race packet between linked cabinets, as the player car
// fills it. Positions mm, speeds mm/s.
struct SLxPacketRival {
    geo::CEuler Euler; // body, order 4
    geo::CAngle aSteer;
    geo::CVector3 vPos;
    geo::CAngle aSpin0;
    geo::CAngle aSpin2;
    float fCornerHeight[4];
    float fOdo;
    float fOdoSpeed;
    float fOdoMax;
    float fPX;
    uint8_t bBrakeLamp;
    uint8_t bPassing;
    float fRpm;
    geo::CVector3 vVel;
    geo::CVector3 vAcc;
    float fHeight;
    int32_t nAreaId;
};

} // namespace Vorq
