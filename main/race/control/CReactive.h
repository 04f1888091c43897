#pragma once

#include "main/race/control/SReactiveParam.h"

#include <cstdint>

namespace Vorq {

// Stands between the car and the force-feedback board: updates every second frame, keeps a
// one-frame kick until the next update, and fades the force in and out over 100 frames.
class CReactive {
public:
    void Init();
    void End() {}
    void Drive(const SReactiveParam& in);

    uint32_t nCnt = 0;
    bool bEnable = false;
    int32_t nLastEnable = 0;
    int32_t nLastDisable = -50;
    float fReflectPrev = 0.0f;
    SReactiveParam Out = {};
};

} // namespace Vorq
