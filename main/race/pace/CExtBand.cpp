#include "main/race/pace/CExtBand.h"

namespace Vorq {

namespace {

// One step of a ratio per frame.
constexpr float kStep = 0.0013333333f;
// 1 km/h at 60 frames per second, in mm per frame.
constexpr float kOneKmh = 4.6296296f;

float Clamp(float v, float lo, float hi) {
    if (v > hi)
        return hi;
    return v > lo ? v : lo;
}

} // namespace

void CExtBand::Init() {
    *this = CExtBand{};
}

void CExtBand::Config(float speedMin, float speedMax, float gapMin, float gapMax) {
    fSpeedRatioMin = Clamp(speedMin, 0.001f, 2.5f);
    fSpeedRatioMax = Clamp(speedMax, 0.001f, 2.5f);
    fGapRatioMin = Clamp(gapMin, 0.001f, 2.5f);
    fGapRatioMax = Clamp(gapMax, 0.001f, 2.5f);
}

void CExtBand::Drive(float ownOdo, float ownAdvance, float refOdo, float refAdvance) {
    const float u = ownAdvance / fGapRatio - refAdvance;
    if (u <= -kOneKmh)
        fSpeedRatio += kStep;
    else if (u >= kOneKmh)
        fSpeedRatio -= kStep;
    fSpeedRatio = Clamp(fSpeedRatio, fSpeedRatioMin, fSpeedRatioMax);
    fGapRatio = Clamp(1.0f - (ownOdo - refOdo) * 2.5e-06f, fGapRatioMin, fGapRatioMax);
    bConverged = false;
}

bool CExtBand::ConvergeValue(float* value, float goal, float step) {
    if (*value - goal >= step) {
        *value -= step;
        return false;
    }
    if (*value - goal > -step) {
        *value = goal;
        return true;
    }
    *value += step;
    return false;
}

bool CExtBand::DriveConverge() {
    if (ConvergeValue(&fSpeedRatio, 1.0f, kStep))
        ConvergeValue(&fGapRatio, 1.0f, kStep);
    bConverged = fSpeedRatio == 1.0f && fGapRatio == 1.0f;
    return bConverged;
}

} // namespace Vorq
