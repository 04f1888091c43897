#pragma once
// The Ten mode's rolling start (both cars carried along sampled trajectories during the
// count-down) and its loop warp.
#include "main/race/course/CPaceMaker.h"
#include "main/race/course/CSlit.h"

#include <cstdint>
#include <vector>

namespace Vorq {

struct SInterimData {
    float fOdo; // mm
    float fV;   // mm/s
    float fT;   // s from the first point
};

// A speed profile of the road ahead; constant acceleration between neighbouring points.
class CInterim {
public:
    void Init(const CSlit& slit, const CPaceMaker& pmA, const CPaceMaker& pmB);
    int GetCurFromOdo(float odo) const;
    int GetCurFromT(float t) const;
    float Cur_dT2Odo(int i, float dt) const;
    float Cur_dT2Speed(int i, float dt) const;
    float Cur_dOdo2Speed(int i, float d) const;
    float Cur_dOdo2T(int i, float d) const;
    float T2Odo(float t) const;
    float T2Speed(float t) const;
    float Odo2T(float odo) const;
    float Odo2Speed(float odo) const;
    float Accel(int i) const;
    void End() { List.clear(); }
    void PrintAll() const;

    std::vector<SInterimData> List;
};

// A trajectory sampled at 60 Hz: odometer and speed per sample.
class CTenSample {
public:
    CTenSample() = default;
    ~CTenSample() { End(); }
    CTenSample(const CTenSample&) = delete;
    CTenSample& operator=(const CTenSample&) = delete;

    void Init(float T);
    void SetArySpeed(const CInterim& profile, float t0);
    void SetAryOdo(float odo, float t);
    static int GetCurFromTime(float t);
    void Copy(const CTenSample& other);
    void End();
    void PrintAll() const;

    float Odo(int i) const { return pAry[2 * i]; }
    float Speed(int i) const { return pAry[2 * i + 1]; }

    float* pAry = nullptr; // pairs (odometer, speed)
    int32_t nNum = 0;
    float fSamplingTime = 0.0f;
    int32_t nCur = 0;
};

class CTenRolling {
public:
    void Init(float fCountDown, ECourse course, const CSlit& mcSlit, float mcPX, float riPX,
              const CPaceMaker& mcPace, const CPaceMaker& riPace);
    void End();

    ECourse eCourse = ECourse_NONE;
    CTenSample smpMc;
    CTenSample smpRi;
    float fMcPX = 0.0f;
    float fRiPX = 0.0f;
    float fMcStartSpeed = 0.0f;
};

struct STFWarp {
    float fWarpToLZ;
    float fWarpTriggerLZ;
    float fDropoutLZ;
};

// Keeps a Ten race on a loop going: past a trigger the player is moved on to near the
// loop's beginning and the skipped road counts as driven.
class CTenWarp {
public:
    void Init(EStage stage, const CSlit& slit);
    bool CheckMcWarp(const CSlit& slit) const;
    float Warp_AndGetNewOdo(const CSlit& slit);
    float GetDropoutOdo(const CSlit& slit) const;
    float ConvertOdoForMileage(const CSlit& slit) const { return slit.fOdo - fTotalWarp; }
    static const STFWarp& GetTFWarp(EStage stage);

    EStage eStage = EStage(0);
    float fOfs = 0.0f;
    int32_t nWarpCount = 0;
    float fTotalWarp = 0.0f;
};

} // namespace Vorq
