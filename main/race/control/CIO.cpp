#include "main/race/control/CIO.h"

#include "main/race/curve/Curve.h"

namespace Vorq {

namespace {
constexpr int32_t kNeutralHoldFrames = 30;
constexpr int32_t kRattleFrames = 59; // three runs adding up to this or less lock the gear
constexpr int32_t kLockHoldFrames = 50;
constexpr int32_t kLongRun = 10000;

void ClearHistory(int32_t* h) {
    for (int i = 0; i < 4; ++i)
        h[i] = kLongRun;
}
} // namespace

void CIOBase::MakeLoseness() {
    fAccel = UnivWedge(fAccel, 0.2f, 1.0f, 0.0f, 1.0f);
    fBrake = UnivWedge(fBrake, 0.26f, 1.0f, 0.0f, 1.0f);
}

void CIO::Reset() {
    fHandle = fAccel = fBrake = 0.0f;
    nGear = 3;
    bStop = bPassing = false;
    nNoGateFrame = 0;
    ClearHistory(nRunHistory);
    nRunCur = 0;
    nLock = nLockOut = 0;
    nGearRaw = nGearRawPrev = 0;
}

void CIO::Drive(const clGameInput& input) {
    const int32_t g = input.m_gear + 1;
    if (g == 0) {
        if (nNoGateFrame >= kNeutralHoldFrames)
            nGearRaw = 0;
        ++nNoGateFrame;
    } else {
        nGearRaw = g;
        nNoGateFrame = 0;
    }

    if (nGearRaw == nGearRawPrev) {
        ++nRunCur;
    } else {
        for (int i = 0; i < 3; ++i)
            nRunHistory[i] = nRunHistory[i + 1];
        nRunHistory[3] = nRunCur;
        nRunCur = 1;
    }

    if (nLock != 0) {
        if (nRunCur <= kLockHoldFrames) {
            nGear = 0;
        } else {
            nLock = 0;
            ClearHistory(nRunHistory);
            nNoGateFrame = kNeutralHoldFrames;
            nGear = nGearRaw;
        }
    } else if (nRunHistory[0] + nRunHistory[1] + nRunHistory[2] <= kRattleFrames) {
        nLock = 1;
        nGear = 0;
    } else {
        nGear = nGearRaw;
    }

    nGearRawPrev = nGearRaw;
    nLockOut = nLock;
    fHandle = -input.m_steer;
    fAccel = input.m_gas;
    fBrake = input.m_brake;
}

} // namespace Vorq
