#pragma once

#include <cstdint>

namespace Vorq {

class COtherCar;

// The driver of one traffic car: keeps the speed and lane it was placed with.
class COtherAI {
public:
    void Init(float targetSpeed, int lane);
    void Drive(const COtherCar& car);

    float fTargetSpeed = 0.0f;
    int32_t nLane = 0;
    float fSteer = 0.0f;
};

} // namespace Vorq
