#pragma once

#include "main/race/car/CEulerGeo.h"
#include "main/race/course/CLine2D.h"
#include "main/race/curve/CTable.h"
#include "main/race/geo/CMatrix.h"

#include <cstdint>

namespace Vorq {

// Body dimensions of one car kind (mm). Wheels: 0 front left, 1 front right, 2 rear left,
// 3 rear right.
struct SBodyData {
    float fTrackF;
    float fTrackR;
    float fAxleF;  // body centre forward to the front axle
    float fAxleR;  // body centre backward to the rear axle
    float fHeight; // corner height above the road at zero stroke
    float fMass;
    float fReserved6; // kept for the layout of the parameter sets
    float fReserved7;
    float fReserved8;
    float fReserved9;
    float fSteerMax; // rad, front wheels at full steering
    float fRadiusF;
    float fRadiusR;
    int32_t nPattern; // rotational symmetry of the wheel's look
};

// One attitude spring.
struct SSwayData {
    float fGain;     // acceleration to a lean demand of -1..1
    float fMaxAngle; // rad
    const STableData* pDamper;
    float fSpring;
    float fTorqueGain;
    float fDampScale;
};

extern const SBodyData normalBody;
extern const SSwayData normalBodySway;
extern const STableData normalBodyAttTable;

// Scrub (mm, positive inboard) and camber of a wheel at a stroke (mm from the neutral height).
void Stroke2WheelAlignment(float* scrub, geo::CAngle* camber, float stroke);
// The same for a stroke of -100 x; scrub x 0.01 and camber in degrees.
void GetWheelAlignment(float* scrub, float* camberDeg, float x);

class CBodyBasic {
public:
    void Init(const SBodyData& data, float bump, float rebound, float wheelRadius);
    void SetFirst(const geo::CMatrix& m, const geo::CVector3& p);
    void PreDrive_Basic(const geo::CMatrix& m, const geo::CVector3& p);
    void DriveWheel(geo::CAngle steer, geo::CAngle rotation);
    geo::CVector3 PostDrive_Basic(const CPlain& road);

    const SBodyData* pBodyData = nullptr;
    float fBump = 0.0f;
    float fRebound = 0.0f;
    float fWheelRadius = 0.0f;
    geo::CMatrix mBody;
    geo::CVector3 vPos;
    geo::CVector3 vPosPrev;
    geo::CAngle aSteer;
    geo::CVector3 vWheelAry[4];
    geo::CMatrix mWheelAry[4];
    geo::CAngle aSpinAry[4];
    geo::CVector3 vContactAry[4];
    bool bTouchAry[4] = {};
    float fHeightAry[4] = {};
    geo::CMatrix mWheelLocalAry[4];
    geo::CVector3 vWheelLocalAry[4];
    geo::CAngle aRotation;
    geo::CAngle aRotationPrev;
    geo::CVector3 vPushOut;
    bool bAirborne = false;
};

class CSway {
public:
    void Init(const SSwayData& data, float dT, float timeScale, float distScale);
    void Drive(geo::CAngle target, float input, bool free);

    const SSwayData* pSwayData = nullptr;
    const STableData* pDamper = nullptr;
    CEulerHelioAngle Euler;
    float fRatio = 0.0f;
};

class CBody : public CBodyBasic {
public:
    void Init(const SBodyData& data, float bump, float rebound, float wheelRadius, const SSwayData& roll,
              const SSwayData& pitch, float dT, float timeScale, float distScale);
    void SetFirst(const geo::CMatrix& m, const geo::CVector3& p);
    // acc: horizontal acceleration in the car's own frame (longitudinal, lateral), mm/s^2
    void PreDrive(const geo::CMatrix& road, const geo::CVector3& p, CPlain plane, geo::CVector2 acc);

    CSway Roll;  // about the body Z axis
    CSway Pitch; // about the body X axis
};

struct SBrakeData {
    float fX0, fX1; // speeds, mm/s
    float fG0, fG1; // decelerations at and below x0, at and above x1
};

// Brake feel: the deceleration factor at a speed.
class CBrake {
public:
    void Init(const SBrakeData& data) { pBrakeData = &data; }
    float GetG(float v) const;

    const SBrakeData* pBrakeData = nullptr;
};

struct SCamSwayData {
    float fS0, fS1, fS2; // speed thresholds, falling
    float fA0, fA1, fA2; // amplitudes
    float fFreq;
};

// Speed-dependent camera shake.
class CCamSway {
public:
    void Init(const SCamSwayData& data) {
        pData = &data;
        fA = fB = 0.0f;
    }
    void Drive(float x, float speed);

    const SCamSwayData* pData = nullptr;
    float fA = 0.0f;
    float fB = 0.0f;
};

// Decaying camera jolt.
class CCamEff {
public:
    void SetFirst() { *this = CCamEff(); }
    void Request(float amplitude, float ratio, float decay);
    void Drive();

    geo::CAngle aStep1, aStep2;
    geo::CAngle aPhase1, aPhase2;
    float fAmp1 = 0.0f, fAmp2 = 0.0f;
    float fDecay = 0.0f;
    float fOut1 = 0.0f, fOut2 = 0.0f;
};

} // namespace Vorq
