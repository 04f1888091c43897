#pragma once

#include "main/race/band/SBandData.h"
#include "main/race/car/CBody.h"
#include "main/race/car/CHandling.h"
#include "main/race/car/CHit.h"
#include "main/race/car/CSus.h"
#include "main/race/car/CTire.h"
#include "main/race/car/CTransmission.h"
#include "main/race/car/STireDimension.h"
#include "main/race/control/SConfigPlay.h"
#include "main/race/course/CFloatEdit.h"

#include <cstdint>

namespace Vorq {

struct SEnvData {
    int32_t nFPS;
    float fDT;
    float fGravity;
    float fEnvSpeed; // below it the slope forces fade out
};

struct SPowerData {
    float fPower[4];
};

// Multipliers near 1.
struct STuneData {
    float fTop;
    float fAcc;
    float fGrip;
    float fSideGrip;
    float fHandling;
};

// Constant, linear and square coefficient of the speed.
struct SDragData {
    float fC0, fC1, fC2;
};

struct SYawWedgeData {
    float fUpper1, fLower1; // speeds at full strength
    float fUpper0, fLower0; // speeds at zero strength
    float fForce;
    float fAngle; // rad
};

struct SYawGainData {
    float fRange;
    float fOffset;
    float fGain;
    float fMax;
};

struct SYawDampingData {
    float fWidth;
    float fPush;
};

struct SSteerResponse {
    float fBase;
    float fLiftOff;
    float fBrake;
};

extern const SEnvData DefaultEnv;

// The complete physical parameter set of the player's car.
struct SSettingSet {
    SEnvData Env;
    SPowerData Power;
    SHitBoxData HitBox;
    int32_t nCarType;
    bool bAutomatic;
    int8_t nEffectClass;
    bool bTurbo;
    bool bRotary;
    int32_t nSoundPower;
    int32_t nSoundHandling;
    int32_t nPowerLevel;
    int32_t nHandlingLevel;
    float fCamDistOfs;
    float fCamHeightOfs;
    float fFeatureRate;
    float fHighPowerRate;
    float fYawCourseRate;
    float fYawTuneRate;
    float fYawTuneRateBalance;
    SEngineData Engine;
    SGearData Gear;
    SWheelData Wheel;
    SDragData Drag;
    SDragData Aero;
    SBrakeData Brake;
    SBodyData Body;
    SSusData Sus;
    STireData Tire;
    SSwayData Sway;
    SYawWedgeData YawWedge;
    SYawGainData YawGain;
    SYawDampingData YawDamping;
    SSteerResponse SteerResponse;
    SYawLimit YawLimit;
    SCounterDriftData CounterDrift;
    SCounterPowerData CounterPower;
    SCounterBrakingData CounterBraking;
    SMomentData Moment;
    SSteerData Steer;
    SBandData Band;
    STuneData Tune;
    SCamSwayData CamSway;
};

// Car features: sixteen bytes and the camera distance offset.
struct SCarFeature {
    int8_t b[16];
    float fCamera;
};

extern const SCarFeature CarFeatureAry[42];
extern const SYawLimit YawLimit_Metro;
extern const SYawLimit YawLimit_Ashinoko_Balance;
extern const SYawLimit YawLimit_Ashinoko_Handling;
extern const SSteerResponse SteerResponce_Ary[2];
extern const SCounterDriftData testCounterDrift;
extern const SCounterPowerData testCounterPower;
extern const SCounterBrakingData testCounterBraking;
extern const SMomentData testMoment;
extern const SSteerData testSteer;
extern const SDragData normalDrag;
extern const SDragData normalAero;

// Course kind of a stage: 0 on the mountain course, 1 elsewhere.
int CourseKindOfStage(EStage stage);
// Body data with a car model's tyre dimensions written in; a record that failed its bounds
// leaves the built-in dimensions, so a car without readable dimensions still drives.
void SetBodyDimension(SBodyData* body, const STireDimension& dim);

class CSetting {
public:
    static void Init();
    const SSettingSet* GetSettingPt(EStage stage, ECarType carType, bool cardPlay, int power, int handling,
                                    ETransmission transmission, const STireDimension& dim);
    void CopyDefault();
    void SetTune();
    void AddFeature();
    void InitEdit();
    void DriveEdit();
    void EndEdit() {}

    static int HandlingGrade(int h);
    static int SusGrade(int h);

    int32_t nCourseKind = 1;
    ECarType eCarType = ECarType_NONE;
    int32_t nPower = 0;
    int32_t nHandling = 0;
    int32_t nLevDiff = 0;
    float fPowerRate = 0.0f;
    float fHandlingRate = 0.0f;
    float fBalance = 0.0f;
    bool bIsCardPlay = false;
    SSettingSet Set = {};
    CFloatEdit Edit;
    float fEdit[4] = {};

    static float fLevAryMu_Ary[2][24];
    static float fLevAryAcc_Ary[2][24];
    static float fLevAryTop_Ary[2][24];
    static float fRateFeatureBrake;
    static float fRateFeatureMu;
    static float fRateFeatureTop;
    static float fRateFeatureAcc;
};

} // namespace Vorq
