#pragma once

#include "main/race/car/CHit.h"

#include <cstdio>

namespace Vorq {

// Sums how the player drove into walls; a play style of -1, 0 or 1 at the race end.
class CWallLogger {
public:
    void Drive(const SHitPushBack& wall);
    int GetPlayStyle() const;

    float fTotal = 0.0f;
    int32_t nCount = 0;
};

// Sums how the player hit race cars; a hit lasting several frames is one event that closes
// ten frames after its last contact.
class CHitLogger {
public:
    void Drive(const SHitPushBack& car, const geo::CVector3& v, const geo::CVector3& side, float);
    bool GetHit() const { return fStrength > 350.0f; }
    int GetPlayStyle() const;

    int32_t nFrame = 0;
    int32_t nFrameHit = 0;
    float fStrength = 0.0f;
    int32_t nKind = 32767;
    float fTotal = 0.0f;
};

// fwrite and fread that add every byte passed (0..255) to a running 32-bit sum.
unsigned Sum_fwrite(const void* data, unsigned size, unsigned count, FILE* file, unsigned* sum);
unsigned Sum_fread(void* data, unsigned size, unsigned count, FILE* file, unsigned* sum);

} // namespace Vorq
