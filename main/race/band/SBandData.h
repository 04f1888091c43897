#pragma once

#include <cstdint>

// Plain value records that shape a car's pacing band. Gaps are in millimetres along the
// course (own odometer minus the other car's: positive when ahead), times in seconds,
// factors around 1.0.
namespace Vorq {

struct SBandSwitching {
    float fTimeHolding;
    float fTimeSwitching;

    SBandSwitching Bridge(const SBandSwitching& other, float t) const;
    void Print() const;
};

// A clamped straight line from a gap to a factor.
struct SBandDiff {
    float fBoostMin;
    float fBoostMax;
    float fBoostOfs;
    float fDiff;
    float fGradient;

    SBandDiff Bridge(const SBandDiff& other, float t) const;
    float GetBoost(float gap) const;
    void Print() const;
};

struct SBandProgress {
    float fVariantStart;
    float fVariantGoal;
    float fShiftStart;
    float fShiftBase;
    float fShiftGoal;

    SBandProgress Bridge(const SBandProgress& other, float t) const;
    float GetVariantRate(float progress) const;
    float GetBoostShift(float progress) const;
    void Print() const;
};

struct SBandTime {
    float fBoostMin;
    float fGradient;
    float fSecOfs;

    SBandTime Bridge(const SBandTime& other, float t) const;
    float GetTimeBoost(float sec) const;
    void Print() const;
};

struct SBandBehavior {
    SBandSwitching Switching;
    SBandDiff Chase;
    SBandDiff Wait;
    SBandDiff Barrier;
    SBandDiff Help;

    SBandBehavior Bridge(const SBandBehavior& other, float t) const;
    void Print() const;
};

struct SBandData {
    static constexpr int BEHAVIOR_MAX = 3;

    float fBaseBoost;
    SBandBehavior aBehavior[BEHAVIOR_MAX];
    int32_t nBehaviorNum;
    SBandProgress Progress;
    SBandTime Time;
};

} // namespace Vorq
