#pragma once

#include <cstdint>

namespace Vorq {

// The player car's sound request of one frame: filled by the car, read by the car sound control.
class CInfoSEMc {
public:
    void Init(bool hasTurbine, bool hasRev);
    // Config's arguments become record values 1, 3, 5, 6, 2, 4, then the integer.
    void Config(float a1, float a2, float a3, float a4, float a5, float a6, int n);

    float fConfig[6] = {1, 1, 1,
                        1, 1, 1}; // [0] engine, [1] air, [2] turbine, [3] backfire, [4] blow-off, [5] brake
    int32_t nConfig = 22500;      // backfire frequency
    bool bHasTurbine = false;
    bool bHasRev = false;
    bool bAccelSw = true;
    bool bAccelSwPrev = true;

    // the car's own working values
    float fBrakePrev = 0.0f;
    float fRevSmooth = 0.0f;
    float fAccelPrev = 0.0f;
    float fAirOut = 0.0f;
    float fAirLevel = 0.0f;
    float fAirEnergy = 0.0f;
    int32_t nSlipTarget = 8000;
    float fBrakeLevel = 0.0f;
    float fBrakeIn = 0.0f;
    float fBrakePulse = 0.0f;
    int32_t nFrame = 0;
    int32_t nContactStart = 0;
    int32_t nContactLast = 0;
    int32_t nContactPartner = 0;
    int32_t nWallScrape = 0;

    float fEngineVol = 0.0f;
    float fEngineRpm = 0.0f;
    bool bAccelOn = false;
    bool bAccelOff = false;
    bool bShiftDown = false;
    bool bShiftUp = false;
    float fTurbineVol = 0.0f;
    int32_t nTurbineFreq = 0;
    float fAirVol = 0.0f;
    int32_t nAirFreq = 0;
    float fRevVol = 0.0f;
    float fBrakeVol = 0.0f;
    int32_t nBrakeFreq = 0;
    float fSlipVol = 0.0f;
    int32_t nSlipFreq = 0;
    float fWallVol = 0.0f;
    int32_t nWallFreq = 0;
    float fWork[2] = {};
    bool bBlowOffReq = false;
    float fBlowOffVol = 0.0f;
    bool bBackfireReq = false;
    float fBackfireVol = 0.0f;
    int32_t nBackfireFreq = 0;
    bool bRoadMarkReq = false;
    float fRoadMarkVol = 0.0f;
    int32_t nRoadMarkFreq = 0;
    bool bScrapeReq = false;
    float fScrapeVol = 0.0f;
    int32_t nScrapeFreq = 0;
    int32_t nAwayFromRail = 0;
    bool bRubReq = false;
    float fRubVol = 0.0f;
    int32_t nRubFreq = 0;
    bool bCrashReq = false;
    float fCrashVol = 0.0f;
    int32_t nCrashFreq = 0;
    bool bLandingReq = false;
    float fLandingVol = 0.0f;
    int32_t nLandingFreq = 0;
};

} // namespace Vorq
