#pragma once

namespace Vorq {

// A slow pacing loop on top of the band: a speed ratio that matches the rival's pace to a
// reference car's and a gap ratio that pulls it toward a reference distance.
class CExtBand {
public:
    void Init();
    void Config(float speedMin, float speedMax, float gapMin, float gapMax);
    void Drive(float ownOdo, float ownAdvance, float refOdo, float refAdvance);
    bool DriveConverge();
    static bool ConvergeValue(float* value, float goal, float step);

    float GetRatio() const { return fGapRatio * fSpeedRatio; }

    float fSpeedRatioMin = 0.8f;
    float fSpeedRatioMax = 1.2f;
    float fGapRatioMin = 0.85f;
    float fGapRatioMax = 1.15f;
    float fSpeedRatio = 1.0f;
    float fGapRatio = 1.0f;
    bool bConverged = true;
};

} // namespace Vorq
