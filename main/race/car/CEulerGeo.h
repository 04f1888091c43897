#pragma once

#include "main/race/geo/CAngle.h"
#include "main/race/geo/CVector.h"

namespace Vorq {

// Trapezoidal integrators of the simulation. Every record starts with the same step head:
// h = dT x time scale is the step, the distance scale multiplies the displacement only and
// the inverse mass turns the force (or torque) into an acceleration. "Helio" records keep
// their own position; "geo" records report a displacement and leave position to the owner.
struct CEulerHead {
    float dT = 0.0f;
    float fTimeScale = 0.0f;
    float fDistScale = 0.0f;
    float fInvMass = 0.0f;

    void SetHead(float dt, float timeScale, float distScale, float invMass) {
        dT = dt;
        fTimeScale = timeScale;
        fDistScale = distScale;
        fInvMass = invMass;
    }
    float Step() const { return dT * fTimeScale; }
};

struct CEulerHelio1D : CEulerHead {
    float fPos = 0.0f;
    float fVel = 0.0f;
    float fAcc = 0.0f;

    void Drive(float force);
};

struct CEulerGeo1D : CEulerHead {
    float fVel = 0.0f;
    float fAcc = 0.0f;
    float fDisp = 0.0f;

    void Drive(float velocity, float force);
};

struct CEulerGeoAngle : CEulerHead {
    float fOmega = 0.0f; // rad/s
    float fDTh = 0.0f;   // rad, the step of the last frame
    float fAlpha = 0.0f;

    void Drive(float torque);
    void RotLimiter(float max);
};

struct CEulerHelioAngle : CEulerHead {
    geo::CAngle aTh;
    float fOmega = 0.0f;
    geo::CAngle aDTh; // written by the owner
    float fAlpha = 0.0f;

    void Drive(float torque);
    void LimitTh(geo::CAngle max);
    void LimitdTh(float max);
};

struct CEulerGeo2D : CEulerHead {
    float fSpeed = 0.0f;
    geo::CVector2 vVel;
    geo::CVector2 vDisp;
    geo::CVector2 vAcc;

    void Drive(const geo::CVector2& velocity, const geo::CVector2& force);
    void LimitSpeed(float max);
};

struct CEulerHelio2D : CEulerHead {
    float fSpeed = 0.0f;
    geo::CVector2 vPos;
    geo::CVector2 vVel;
    geo::CVector2 vDisp;
    geo::CVector2 vAcc;

    void Drive(const geo::CVector2& force);
    void LimitSpeed(float max);
};

} // namespace Vorq
