#pragma once

#include "main/race/control/CIO.h"
#include "main/race/geo/CAngle.h"

#include <cstdint>

namespace Vorq {

struct SEngineData {
    float fTorque[33]; // relative torque at rpm = i x maximum / n
    int32_t n;
    float fTorqueScale;
    float fMaxRpm;
    float fFrictionBase;
    float fFrictionRate; // per rad/s
    float fInertia;
};

struct SGearData {
    float fRatio[6]; // gears 1..6, 0 beyond the count
    int32_t nGear;
    float fFinal;
    float fClutchTorque;
    float fUp;   // up-shift rpm fraction
    float fDown; // down-shift rpm fraction
};

struct SWheelData {
    float fRadius;
    float fInertia;
};

extern const SEngineData EngineDataAry[3];
extern const SGearData GearDataAry[6];
extern const SWheelData normalWheel;

class CEngine {
public:
    float GetRevRate() const;
    float GetTorque(float accel);

    const SEngineData* pData = nullptr;
    bool bRevCut = false;
    float fOmega = 0.0f; // rad/s
    float fOmegaPrev = 0.0f;
};

class CWheel {
public:
    // inertia, drive torque, brake force, road force
    void Drive(float inertia, float torque, float brake, float road);

    const SWheelData* pData = nullptr;
    float fDT = 0.0f;
    float fGain = 1.0f;
    geo::CAngle aRot;
    float fOmega = 0.0f;
    float fOmegaStart = 0.0f;

private:
    friend class CTransmission;
    void Integrate(float inertia, float q, float brakeTorque);
};

// Engine, clutch, gearbox and driven wheel. Clutch states: 0 off, 1 free (neutral),
// 2 slipping (after a gear change), 4 engaged.
class CTransmission {
public:
    void InitATSpeed(const SEngineData& e, const SWheelData& w, const SGearData& g);
    void SetFirst(float speed);
    // road force, brake force, driving input, vehicle speed, reverse request
    void Drive(float road, float brake, const CIOBase& io, float speed, bool reverse);
    void MTShift(const CIOBase& io);
    void ATShift(float speed, bool reverse);
    void SetState();
    float GetGearRatio() const;
    bool CheckClutchMeet() const;
    float GetClutchTorque() const;
    void ClutchMeet();
    void TransOff() { nClutch = 0; }
    void TransOn();
    int SearchGearPos(float speed) const;
    float GetTopSpeed() const;

    CEngine Engine;
    CWheel Wheel;
    const SGearData* pGearData = nullptr;
    float fDT = 0.0f;
    float fGain = 1.0f;
    int32_t bAutomatic = 1;
    int32_t nClutch = 4;
    int32_t nGear = 1;
    int32_t nGearPrev = 1;
    float fUpSpeed[8] = {};   // [1..7]
    float fDownSpeed[7] = {}; // [1..6]
    bool bATOverride = false;

private:
    int GearCount() const;
};

// Boost pressure and blow-off.
class CTurbo {
public:
    static const float fBoostTbl[4][18];

    void Init(int row);
    // rev rate, accelerator, trigger
    void Drive(float rev, float accel, bool trigger);

    const float* pBoost = nullptr;
    float fBoost = 0.0f;
    int32_t nHold = 0;
    float fHoldAccel = 0.0f;
    float fHistory[6] = {}; // oldest first
    bool bBlowOff = false;
    bool bBlowOffPrev = false;
};

// Exhaust backfire.
class CFire {
public:
    void Init() { *this = CFire(); }
    void Drive(float rev, float accel, bool trigger);
    bool GetFire() const { return nFire == 26; }

    float fAccelHistory[6] = {};
    float fRevHistory[6] = {};
    int32_t nFire = 0;
    int32_t nHold = 0;
    float fHoldAccel = 0.0f;
};

} // namespace Vorq
