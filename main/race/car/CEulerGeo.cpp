#include "main/race/car/CEulerGeo.h"

#include <algorithm>

namespace Vorq {

void CEulerHelio1D::Drive(float force) {
    const float h = Step();
    const float a = fInvMass * force;
    const float v1 = fVel + h * a;
    fPos += (fVel + v1) * 0.5f * h * fDistScale;
    fAcc = a;
    fVel = v1;
}

void CEulerGeo1D::Drive(float velocity, float force) {
    const float h = Step();
    const float a = fInvMass * force;
    const float v1 = velocity + h * a;
    fDisp = (velocity + v1) * 0.5f * h * fDistScale;
    fAcc = a;
    fVel = v1;
}

void CEulerGeoAngle::Drive(float torque) {
    const float h = Step();
    const float a = fInvMass * torque;
    const float w1 = fOmega + h * a;
    fDTh = (fOmega + w1) * 0.5f * h * fDistScale;
    fAlpha = a;
    fOmega = w1;
}

void CEulerGeoAngle::RotLimiter(float max) {
    fOmega = std::clamp(fOmega, -max, max);
    const float s = Step() * fDistScale * max;
    if (fDTh < -s)
        fDTh = -s;
    else if (fDTh > s)
        fDTh = s;
}

void CEulerHelioAngle::Drive(float torque) {
    const float h = Step();
    const float a = fInvMass * torque;
    const float w1 = fOmega + h * a;
    aTh += geo::CAngle::FromRad((fOmega + w1) * 0.5f * h * fDistScale);
    fAlpha = a;
    fOmega = w1;
}

void CEulerHelioAngle::LimitTh(geo::CAngle max) {
    const int16_t m = max.Units();
    if (aTh.Units() < -m)
        aTh = geo::CAngle::FromUnits(-m);
    else if (aTh.Units() > m)
        aTh = max;
}

void CEulerHelioAngle::LimitdTh(float max) {
    fOmega = std::clamp(fOmega, -max, max);
    const float s = Step() * fDistScale * max;
    const float d = aDTh.Rad();
    if (d < -s)
        aDTh = geo::CAngle::FromRad(-s);
    else if (d > s)
        aDTh = geo::CAngle::FromRad(s);
}

void CEulerGeo2D::Drive(const geo::CVector2& velocity, const geo::CVector2& force) {
    const float h = Step();
    const geo::CVector2 a = force * fInvMass;
    const geo::CVector2 v1 = velocity + a * h;
    vDisp = (velocity + v1) * 0.5f * h * fDistScale;
    vAcc = a;
    vVel = v1;
    fSpeed = v1.Length();
}

void CEulerGeo2D::LimitSpeed(float max) {
    if (max < fSpeed) {
        vVel *= max / fSpeed;
        vAcc = {};
        fSpeed = max;
    }
}

void CEulerHelio2D::Drive(const geo::CVector2& force) {
    const float h = Step();
    const geo::CVector2 a = force * fInvMass;
    const geo::CVector2 v1 = vVel + a * h;
    vDisp = (vVel + v1) * 0.5f * h * fDistScale;
    vPos += vDisp;
    vAcc = a;
    vVel = v1;
    fSpeed = v1.Length();
}

void CEulerHelio2D::LimitSpeed(float max) {
    if (max < fSpeed) {
        vVel *= max / fSpeed;
        vAcc = {};
        fSpeed = max;
    }
}

} // namespace Vorq
