#pragma once

#include "main/race/control/SConfigPlay.h"
#include "main/race/course/SAreaData.h"

#include <cstdint>

namespace Vorq {

// How a race's traffic is drawn: from the course's seed tables or from a random table.
struct SOtherDisposalConfig {
    bool bRandom;         // draw from the random table
    float fDensity[4];    // random mode: cars per mm of road for 1 to 4 lanes
    float fTypeShare[4];  // random mode: shares of RC2, NZE121, KZH100G (TRUCK takes the rest)
    float fCurveStart;    // random mode: |1/r| up to which traffic is full
    float fCurveEnd;      // random mode: |1/r| from which there is none
    float fSpare;         // not read by the traffic
    float fSpeed;         // mm/s, of every traffic car
    float fSeedThreshold; // seed mode: a seed is used when its hash is below this
    float fRandomGap;     // random mode: added to every random spacing
    bool bFarCurve;       // random mode: also test the curvature 60 m on

    ECarType GetType(float r) const;
};

// The compiled-in configurations the race chooses from, by number 0 to 7.
extern const SOtherDisposalConfig OtherDisposalConfigAry[8];
extern const SOtherDisposalConfig OtherDisposalConfig_Default;

// Where a traffic car is to be placed; no area means nothing to place.
struct SOtherDisposalInfo {
    SAreaData* pArea = nullptr;
    float fAZ = 0.0f;    // distance from the area's start
    float fSigma = 0.0f; // course distance of the area's start
    int32_t nLane = -1;
    ECarType eType = ECarType_NONE;
    int32_t nSw = 0;

    void Print() const;
};

} // namespace Vorq
