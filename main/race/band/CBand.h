#pragma once

#include "main/race/band/SBandData.h"

#include <cstdint>

namespace Vorq {

// Decides whether one behaviour chases or waits, with a timed blend between the two.
class CBandSwitching {
public:
    enum EState : int32_t { CHASING = 0, CHASEtoWAIT = 1, WAITING = 2, WAITtoCHASE = 3 };

    void Init(const SBandSwitching& data);
    void Reset();
    void Drive(float gap);
    void PrintStatus() const;
    static const char* StateName(int32_t state);

    const SBandSwitching* pData = nullptr;
    float fTime = 0.0f;
    int32_t eState = WAITING;
    float fRateofChase = 0.0f;
};

// The pacing band of one racing car: fBoost multiplies the car's own clock.
class CBand {
public:
    // nKind: a computer rival, or a car that a person drives or drove.
    enum EKind : int32_t { KIND_RIVAL = 0, KIND_PERSON = 1 };

    void Init(const SBandData& data, int kind);
    void Reset();
    // gaps: one per behaviour in use, own odometer minus the reference car's.
    void Drive(const float* gaps, float progress);

    // The behaviours in use, never more than the record holds.
    int BehaviorNum() const;

    const SBandData* pData = nullptr;
    CBandSwitching aSwitching[SBandData::BEHAVIOR_MAX];
    int32_t nKind = KIND_RIVAL;
    float fTime = 0.0f;
    float fBattle = 1.0f;
    float fBarrier = 1.0f;
    float fHelp = 1.0f;
    float fBoost = 1.0f;
    int32_t nRank = 0;
    float fOdo = 0.0f;

    static bool bDebugSw;
};

// Frame step of every band clock.
inline constexpr float kBandFrameTime = 0.016666668f;

} // namespace Vorq
