#pragma once

#include <cstdint>

namespace Vorq {

// A race's time against its checkpoints: elapsed time, the split at each checkpoint (within
// the frame) and the extension each grants. In the Ten mode it registers the moment the
// player has passed the current rival instead.
class CTimeKeeper {
public:
    CTimeKeeper() = default;
    ~CTimeKeeper() { End(); }
    CTimeKeeper(const CTimeKeeper&) = delete;
    CTimeKeeper& operator=(const CTimeKeeper&) = delete;

    void Init(const float* pOdo, const float* pTime, int n);
    void Drive(float fOdo, bool bCount);
    void Drive_10(float fOdo, const float* pRivalOdo, bool bPassEnable);
    void Prep_10() { bDefeat_10 = false; }
    bool CheckDefeat_10() const { return bDefeat_10; }
    float GetExtendTime();
    void End();

    float GetGoalOdo() const { return nNum > 0 ? pOdoAry[nNum - 1] : 0.0f; }

    int32_t nNum = 0;
    float* pOdoAry = nullptr;
    float* pTimeAry = nullptr;
    float fDeltaT = 0.016666668f;
    float fTime = 0.0f;
    float* pSplitAry = nullptr;
    int32_t nNext = 1;
    float fLastOdo = 0.0f;
    float fExtendTime = 0.0f;
    float fLastRivalOdo = 0.0f;
    bool bDefeat_10 = false;
};

// Times of one Ten level as the Ten text gives them.
struct STenFightTime;

// Phase control of the Ten mode: one phase per rival, each with its rolling count-down and
// the moments displays, sounds, camera and time keeping switch.
class CTenSeq {
public:
    static void Init(int nLevel);
    static bool NextPhase();
    static void PrepPhase();
    static float GetCountDownSec();
    static void Drive_CountDown();
    static bool SwName() { return fTDec_CountDown > fTDec_NameOff && fTDec_CountDown < fTDec_NameOn; }
    static bool SwCutIn() { return fTDec_CountDown > fTDec_CutInOff && fTDec_CountDown < fTDec_CutInOn; }
    static bool SwGear() { return fTDec_CountDown > fTDec_GearOff && fTDec_CountDown < fTDec_GearOn; }
    static bool Sw2D() { return fTDec_CountDown < fTDec_2DOn; }
    static bool SwSound() { return fTDec_CountDown < fTDec_SoundOn; }
    static bool SwTimeKeeper() { return fTDec_CountDown < fTDec_TimeKeeperOn; }
    static bool SwForce3rdView() { return fTDec_CountDown > fTDec_Force3rdViewOff; }
    static int GetResult(float fRest);
    static void End() {}

    static inline int32_t nPhase = -1;
    static inline int32_t nMaxPhase = 10;
    static inline float fRestTime = 0.0f;       // Times: the starting time
    static inline float fExtendTime = 0.0f;     // the extension per rival passed
    static inline float fResultRestTime = 0.0f; // result thresholds, the higher first
    static inline float fResultRestTime2 = 0.0f;
    static inline float fTDec_CountDown = 6.5f;
    static inline float fTDec_CountDown_ = 6.5f;
    static inline float fTDec_NameOn = 6.0f;
    static inline float fTDec_NameOff = 4.75f;
    static inline float fTDec_CutInOn = 4.25f;
    static inline float fTDec_CutInOff = 3.25f;
    static inline float fTDec_GearOn = 2.0f;
    static inline float fTDec_GearOff = 0.1f;
    static inline float fTDec_SoundOn = 2.75f;
    static inline float fTDec_TimeKeeperOn = 2.75f;
    static inline float fTDec_2DOn = 2.75f;
    static inline float fTDec_Force3rdViewOff = 2.75f;
    static inline float fTotalTime = 0.0f;

private:
    static void SetMoments();
};

} // namespace Vorq
