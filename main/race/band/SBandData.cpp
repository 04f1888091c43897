#include "main/race/band/SBandData.h"

#include "main/race/sys/VorqMessage.h"

namespace Vorq {

namespace {

float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}

} // namespace

SBandSwitching SBandSwitching::Bridge(const SBandSwitching& o, float t) const {
    return {Mix(fTimeHolding, o.fTimeHolding, t), Mix(fTimeSwitching, o.fTimeSwitching, t)};
}

void SBandSwitching::Print() const {
    MesPrint("Switching :\t TimeHolding=%f,  fTimeSwitching=%f \n", fTimeHolding, fTimeSwitching);
}

SBandDiff SBandDiff::Bridge(const SBandDiff& o, float t) const {
    return {Mix(fBoostMin, o.fBoostMin, t), Mix(fBoostMax, o.fBoostMax, t), Mix(fBoostOfs, o.fBoostOfs, t),
            Mix(fDiff, o.fDiff, t), Mix(fGradient, o.fGradient, t)};
}

float SBandDiff::GetBoost(float gap) const {
    const float v = 1.0f + fBoostOfs + (fDiff - gap) * fGradient;
    if (v > fBoostMax)
        return fBoostMax;
    return v > fBoostMin ? v : fBoostMin;
}

void SBandDiff::Print() const {
    MesPrint("Diff :   BoostMin/Max/(Ofs) = %f / %f / (%f),   fDiff=%f, fGradient=%f \n", fBoostMin,
             fBoostMax, fBoostOfs, fDiff, fGradient);
}

SBandProgress SBandProgress::Bridge(const SBandProgress& o, float t) const {
    return {Mix(fVariantStart, o.fVariantStart, t), Mix(fVariantGoal, o.fVariantGoal, t),
            Mix(fShiftStart, o.fShiftStart, t), Mix(fShiftBase, o.fShiftBase, t),
            Mix(fShiftGoal, o.fShiftGoal, t)};
}

float SBandProgress::GetVariantRate(float p) const {
    return fVariantStart + (fVariantGoal - fVariantStart) * (p * p);
}

float SBandProgress::GetBoostShift(float p) const {
    const float q = 1.0f - p;
    return fShiftBase + (fShiftGoal - fShiftBase) * (p * p) + (fShiftStart - fShiftBase) * (q * q);
}

void SBandProgress::Print() const {
    MesPrint("Variant :  VariantStart/Goal = %f / %f ,  ShiftStart/Base/Goal = %f / %f / %f \n",
             fVariantStart, fVariantGoal, fShiftStart, fShiftBase, fShiftGoal);
}

SBandTime SBandTime::Bridge(const SBandTime& o, float t) const {
    return {Mix(fBoostMin, o.fBoostMin, t), Mix(fGradient, o.fGradient, t), Mix(fSecOfs, o.fSecOfs, t)};
}

float SBandTime::GetTimeBoost(float sec) const {
    const float v = 1.0f + (fSecOfs - sec) * fGradient;
    if (v > 1.0f)
        return 1.0f;
    return v > fBoostMin ? v : fBoostMin;
}

void SBandTime::Print() const {
    MesPrint("Time :  BoostMin= %f, Gradient= %f, SecOfs= %f \n", fBoostMin, fGradient, fSecOfs);
}

SBandBehavior SBandBehavior::Bridge(const SBandBehavior& o, float t) const {
    return {Switching.Bridge(o.Switching, t), Chase.Bridge(o.Chase, t), Wait.Bridge(o.Wait, t),
            Barrier.Bridge(o.Barrier, t), Help.Bridge(o.Help, t)};
}

void SBandBehavior::Print() const {
    MesPrint("[ BandBehavior ] ------------------------------\n");
    Switching.Print();
    MesPrint("Chase  ::");
    Chase.Print();
    MesPrint("Wait\t ::");
    Wait.Print();
    MesPrint("Barrier::");
    Barrier.Print();
    MesPrint("Help\t ::");
    Help.Print();
}

} // namespace Vorq
