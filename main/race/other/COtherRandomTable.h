#pragma once

#include "main/race/other/SOtherDisposalConfig.h"

#include <cstdint>
#include <memory>

namespace Vorq {

// One generated traffic entry.
struct SOtherRandomData {
    float fPos;      // position in the 18 km cycle; after GetData, distance from the area start
    int32_t nLane;   // 0..3
    ECarType eType;  // 38..41
    int32_t nSerial; // index in generation order
    float fR1;       // tested against the lane-count density
    float fR2;       // tested against the curvature wedge
};

// About 450 traffic entries generated from a race's seed, repeated every 18 km of course.
class COtherRandomTable {
public:
    static constexpr float CYCLE = 18000000.0f;

    void Init(const SOtherDisposalConfig& config, int seed);
    SOtherRandomData* GetData(float position, float areaStart, float density);
    float Sub_GetRandomSqrt(int power);
    void End();

    // The generator: state x 1664525 + 1013904223, and a uniform value in [0, 1).
    uint32_t Next();
    static float Uniform(uint32_t value) { return static_cast<float>(value >> 8) * 5.9604645e-08f; }

    std::unique_ptr<SOtherRandomData[]> pData;
    int32_t nNum = 0;
    uint32_t nState = 100;
    SOtherRandomData Current{};
};

} // namespace Vorq
