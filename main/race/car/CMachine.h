#pragma once

#include "main/race/band/CBand.h"
#include "main/race/car/CBody.h"
#include "main/race/car/CEulerGeo.h"
#include "main/race/car/CHandling.h"
#include "main/race/car/CHit.h"
#include "main/race/car/CSetting.h"
#include "main/race/car/CSus.h"
#include "main/race/car/CTire.h"
#include "main/race/car/CTransmission.h"
#include "main/race/car/SLxPacketRival.h"
#include "main/race/control/CIO.h"
#include "main/race/control/CPassing.h"
#include "main/race/control/CReactive.h"
#include "main/race/control/SInfoCarDisp.h"
#include "main/race/course/CPaceMaker.h"
#include "main/race/course/CSlit.h"
#include "main/race/pace/SPotentialInfo.h"
#include "main/race/sound/CInfoSEMc.h"
#include "main/race/trail/SSampleInfo070426.h"

#include <cstdint>

namespace Vorq {

enum EHitReaction : int32_t { EHitReaction_Normal = 0, EHitReaction_Target = 1 };
enum EWallReaction : int32_t { EWallReaction_Normal = 0, EWallReaction_Battle = 1 };

// Multipliers of one car made from its tune and power data.
struct CMulti {
    void Init(const STuneData& T, const SPowerData& P);

    float fSpeedScale = 1.0f; // integrator speed to mm/s
    float fLatGain = 1.0f;
    float fLonGain = 1.0f;
    float fBrakeGain = 1.0f;
    float fSlopeGain = 1.0f;
    float fPlanarRate = 1.0f;
    float fWheelRate = 1.0f;
    float fYawRate = 1.0f;
    float fVerticalRate = 1.0f;
    float fBodyRate = 1.0f;
};

// Written by the lateral grip multiplier, read by the anti-stall force.
extern float fRateMuRate;

float GetArrangedSteer(float steer, float ratio, float limit);

// The player's car.
class CMachine {
public:
    void Init(short index, const SSettingSet& set, CAreaProcessorBase& proc, EHitReaction hit,
              EWallReaction wall, bool freeReverse);
    void SetFirstPos(const SFirstPoint& fp, float speed);
    void SetFirstPos(SAreaData* area, float az, float px, float speed);
    void PreDrive(const CIOBase& io);
    void PrepHit();
    void HitReaction();
    void WallReaction();
    void PostDrive();
    void PrepBand() { Band.fOdo = Slit.fOdo; }
    void ForceBindOdoPX(float odo, float px);
    void End() {}
    bool GetRevLamp() const { return Trans.Engine.GetRevRate() > 0.86f; }
    void SetdT(float dT);
    float DriveBump();
    void LimitBump();
    void Init_AidFloatEdit() {}

    // handling (yaw model)
    void DriveYaw(float load, float loadFactor);
    float GetMuRate(const CSlitAdv& slit);
    geo::CVector2 AntiStallForce(geo::CAngle slip, float strength, float lateral, float speed) const;
    geo::CVector3 RoadSidePush() const;
    float RoadDirect(float curveRadius) const;

    // outputs
    void GetInfoCarDisp(SInfoCarDisp* out) const;
    void GetInfoCarEffect(SInfoCarEffect* out) const;
    SSampleInfo070426 GetSampleInfo() const;
    void GetLxPacket(SLxPacketRival* out) const;
    SPotentialInfo GetPotentialInfo() const;
    void Set_SE_Effect_Reactive();

    // cameras
    void GetInfoCarCamera(SInfoCarCamera* out, EPlayView view, bool wall);
    void GetInfoCarMirror(SInfoCarCamera* out) const;

    float GetSpeed() const { return fV; }
    float BandRate() const { return Band.fBoost; }

    // handling records of the setting set
    const SSteerResponse* pSteerResponse = nullptr;
    const SYawLimit* pYawLimit = nullptr;
    const SYawWedgeData* pYawWedge = nullptr;
    const SYawGainData* pYawGain = nullptr;
    const SYawDampingData* pYawDamping = nullptr;
    EHitReaction eHitReaction = EHitReaction_Normal;
    EWallReaction eWallReaction = EWallReaction_Normal;
    int32_t nIndex = 0;
    ECarType eCarType = ECarType_NONE;
    float fDT = 0.0f;
    float fGravity = 0.0f;
    float fEnvSpeed = 0.0f;
    const SPowerData* pPower = nullptr;
    const SBodyData* pBody = nullptr;
    int32_t nEffectClass = 0;
    int32_t nPowerLevel = 0;
    int32_t nHandlingLevel = 0;
    float fFeatureRate = 0.0f;
    float fHighPowerRate = 0.0f;
    float fYawCourseRate = 0.0f;
    float fYawTuneRate = 0.0f;
    float fYawTuneRateBalance = 0.0f;
    float fCamDist = 0.0f;
    float fCamHeight = 0.0f;
    float fEyeHeight = 0.0f;
    CMulti Multi;
    CHit Hit;
    CBand Band;
    const SDragData* pDrag = nullptr;
    const SDragData* pAero = nullptr;
    CSus Sus;
    CTire Tire;
    CTransmission Trans;
    CBrake Brake;
    CTurbo Turbo;
    CFire Fire;
    CPassing Passing;
    CBody Body;
    CHandling Handling;
    CEulerGeo1D EulerV;
    CEulerGeo2D EulerP; // (backwards, sideways)
    CEulerGeoAngle EulerYaw;
    CSlitAdv Slit;
    CTouch Touch;
    geo::RwMatrix mFrameRw; // rows right, up, back of the road-aligned frame
    geo::CMatrix mFrame;
    geo::CMatrix mFrameT; // world to car
    float fHeight = 0.0f;
    float fHeightDelta = 0.0f;
    geo::CAngle aHeading;
    geo::CVector3 vPos;
    geo::CVector3 vPosStart;
    geo::CVector3 vVel;
    geo::CVector3 vDisp;
    geo::CVector3 vVelLocal; // (sideways, up, backwards)
    bool bFreeReverse = false;
    bool bReverseLimit = false;
    float fSteer = 0.0f; // shaped
    float fU = 0.0f;
    float fV = 0.0f;
    float fLoad = 1.0f;
    float fRatio65 = 0.0f;
    float fRatio7 = 0.0f;
    float fDrift = 0.0f;
    float fCurveR = 0.0f;
    STireInput TireIn;
    CIOBase IO;
    // effect block
    float fSmoke[4] = {};
    float fSpinSmoke[2] = {};
    float fDust[4] = {};
    bool bBackfire = false;
    geo::CVector3 vSparkPos;
    geo::CVector3 vCarVelocity;
    float fSpark = 0.0f;
    CCamEff CamEff;
    CCamSway CamSway;
    CInfoSEMc SE;
    SReactiveParam Reactive = {};
    CPaceMaker PaceMaker;

private:
    void SetNextSystem();
    void SetFrame(const geo::CMatrix& m);
    float SusTableRange() const { return Sus.Dumper.pBump->fRange; }
};

// Drives the player's car when the player does not: count-down, goal, defeat.
class CMcPilot {
public:
    void SetFirst(const CMachine& car);
    void Drive(const CMachine& car);

    float fTargetPX = 0.0f;
    float fTargetSpeed = 27777.777f;
    float fPX[3] = {}; // this frame, the one before, the one before that
    float fHandle = 0.0f;
    float fAccel = 0.0f;
    float fBrake = 0.0f;
    int32_t nGear = 2;
};

} // namespace Vorq
