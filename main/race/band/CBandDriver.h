#pragma once

#include "main/race/band/CBand.h"

#include <cstdint>
#include <memory>

namespace Vorq {

// Orders the racing cars by distance each frame and steps their bands. The player's car
// is registered first; its behaviours react to the other cars one by one, every other
// car reacts to the player's car.
class CBandDriver {
public:
    CBandDriver() = default;
    ~CBandDriver() { End(); }
    CBandDriver(const CBandDriver&) = delete;
    CBandDriver& operator=(const CBandDriver&) = delete;

    void Init(float startOdo, float goalOdo, int capacity);
    // Appends a band; a band beyond the capacity is left out.
    bool Regist(CBand* band);
    void SetSorted();
    void Drive();
    void End();

    // The race's progress for the leading car that a person drives or drove, 0..1.
    float GetProgress() const;

    std::unique_ptr<CBand*[]> pBandAry;
    std::unique_ptr<CBand*[]> pSortedAry;
    int32_t nBandMax = 0;
    int32_t nBandNum = 0;
    float fStartOdo = 0.0f;
    float fGoalOdo = 0.0f;
};

} // namespace Vorq
