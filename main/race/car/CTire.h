#pragma once

#include "main/race/car/CBody.h"
#include "main/race/course/CLine2D.h"
#include "main/race/geo/CMatrix.h"

#include <cstdint>

namespace Vorq {

class CSlit;

// One axis of a grip table: breakpoints x[0..n] in ascending order.
struct STireDiver {
    float x[12];
    int32_t n;
    float fReserved;
    float fSound; // squeal threshold
};

// Product table over the normalised slip angle and the slip ratio.
struct STireTable {
    STireDiver Angle;
    float va[12];
    STireDiver Slip;
    float vs[12];
    float fMu;
};

struct STireData {
    STireTable Side;
    STireTable Trac;
    float fLoad;
    float fLowSpeed;
};

// Tyre data by course kind.
extern const STireData TireDataAry[2];

struct STireInput {
    geo::CAngle aSlip;
    bool bForward = true;
    float fSlipRatio = 0.0f; // -1 (spin) .. 1 (locked)
    float fLoad = 0.0f;
};

class CTire {
public:
    void Init(const STireData& data);
    void Init(const STireTable& side, const STireTable& trac, float load, float lowSpeed);

    int GetTargetCur(const STireDiver& axis, float v) const;
    float GetTableValue(const STireTable& t, float a, float s) const;
    // slip angle, contact patch speed, rim speed, ground speed along the heading, load
    STireInput GetTireInput(geo::CAngle slip, float speed, float rim, float ground, float load) const;
    // (lateral force, load, longitudinal force)
    geo::CVector3 GetForce(const STireInput& in) const;
    float GetSoundAngle(geo::CAngle slip) const;
    float GetSoundSlip(float slip) const;

    const STireTable* pSide = nullptr;
    const STireTable* pTrac = nullptr;
    float fLoad = 0.0f;
    float fLowSpeed = 0.0f;
};

// Road contact of one body: the four corners dropped onto the road and the plane they span.
class CTouch {
public:
    void SetPlain(const geo::CMatrix& m, const geo::CVector3& p, const SBodyData& body, CSlit& slit);

    geo::CVector3 vCornerAry[4]; // front left, front right, rear left, rear right
    bool bTouchAry[4] = {};
    float fSurfaceAry[4] = {};
    float fSurface = 0.0f;
    CPlain Plain;
    int32_t nNoTouch = 0;
};

} // namespace Vorq
