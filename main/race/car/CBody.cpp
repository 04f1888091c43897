#include "main/race/car/CBody.h"

#include "main/race/curve/Curve.h"

#include <algorithm>
#include <cmath>

namespace Vorq {

using geo::CAngle;
using geo::CEuler;
using geo::CMatrix;
using geo::CVector3;

namespace {

const float kAttValues[33] = {
    0.0f,         0.105112053f, 0.164938495f, 0.214674935f, 0.258816242f, 0.299214751f, 0.336861074f,
    0.372362763f, 0.406126201f, 0.438439965f, 0.469518304f, 0.499525607f, 0.528591692f, 0.556821108f,
    0.584299803f, 0.611099362f, 0.637280285f, 0.662894368f, 0.687986076f, 0.71259433f,  0.736753166f,
    0.760492682f, 0.783839703f, 0.806818068f, 0.829449236f, 0.851752698f, 0.873745978f, 0.895445108f,
    0.916864634f, 0.938018084f, 0.958917677f, 0.9795748f,   1.0f};

// The wheel hangs on a 390 mm arm whose inner pivot lies 360 mm inboard of and 150 mm above
// the wheel centre at zero stroke.
const float kArm = std::sqrt(360.0f * 360.0f + 150.0f * 150.0f);
const int32_t kArmRest = CAngle::FromRad(std::atan2(150.0f, 360.0f)).Units();

// Keeps a float that becomes an integer inside the int32 range.
int32_t Trunc(float v) {
    if (!(v > -2147483520.0f))
        return v != v ? 0 : -2147483520;
    if (v > 2147483520.0f)
        return 2147483520;
    return static_cast<int32_t>(v);
}

float Sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}

} // namespace

const STableData normalBodyAttTable = {32, kAttValues};
const SBodyData normalBody = {1460.0f, 1390.0f, 1230.0f, 1170.0f, 890.0f, 0.5f,   450000.0f,
                              0.0f,    860.0f,  300.0f,  0.314f,  300.0f, 300.0f, 3};
const SSwayData normalBodySway = {3.4013607e-05f, 0.08722223f, &normalBodyAttTable, 25.0f, 6.0f, 1.57f};

void Stroke2WheelAlignment(float* scrub, CAngle* camber, float stroke) {
    // strokes beyond the arm's reach hold the arm vertical instead of giving no angle at all
    const float s = std::clamp((150.0f - stroke) / kArm, -1.0f, 1.0f);
    const int32_t u = CAngle::FromRad(std::asin(s)).Units();
    *camber = CAngle::FromUnits(Trunc(float(u - kArmRest) * 0.2f));
    *scrub = 360.0f - kArm * std::cos(float(u) * CAngle::ANG2RAD);
}

void GetWheelAlignment(float* scrub, float* camberDeg, float x) {
    CAngle c;
    float s = 0.0f;
    Stroke2WheelAlignment(&s, &c, -100.0f * x);
    *scrub = s * 0.01f;
    *camberDeg = float(c.Units()) * CAngle::ANG2DEG;
}

void CBodyBasic::Init(const SBodyData& data, float bump, float rebound, float wheelRadius) {
    pBodyData = &data;
    fBump = bump;
    fRebound = rebound;
    fWheelRadius = wheelRadius;
}

void CBodyBasic::SetFirst(const CMatrix& m, const CVector3& p) {
    mBody = m;
    vPos = vPosPrev = p;
    aSteer = {};
    for (int i = 0; i < 4; ++i) {
        vWheelAry[i] = {};
        aSpinAry[i] = {};
        vContactAry[i] = {};
        bTouchAry[i] = false;
        fHeightAry[i] = 0.0f;
    }
    aRotation = aRotationPrev = {};
    vPushOut = {};
    bAirborne = false;
}

void CBodyBasic::PreDrive_Basic(const CMatrix& m, const CVector3& p) {
    vPosPrev = vPos;
    vPos = p;
    mBody = m;
}

void CBodyBasic::DriveWheel(CAngle steer, CAngle rotation) {
    aSteer = steer;
    aRotationPrev = aRotation;
    aRotation = rotation;
    float d = (aRotation - aRotationPrev).Rad();
    const float sign = d < 0.0f ? -1.0f : 1.0f;
    d = std::fabs(d);
    const float period = CAngle::PIF2 / float(std::max(1, pBodyData->nPattern));
    if (d >= period * 0.5f) {
        const float r = std::fmod(d, period);
        if (r < 0.15f * period)
            d = 0.375f * period;
        else if (r <= 0.85f * period)
            d = r;
        else
            d = -0.375f * period;
    }
    const CAngle delta = CAngle::FromUnits(Trunc(d * CAngle::RAD2ANG) * int32_t(sign));
    for (auto& a : aSpinAry)
        a += delta;
}

CVector3 CBodyBasic::PostDrive_Basic(const CPlain& road) {
    const SBodyData& b = *pBodyData;
    const CVector3 X = mBody.Row(0), Y = mBody.Row(1), Z = mBody.Row(2);
    const CVector3& n = road.vNormal;
    const CVector3& q = road.vPos;
    CVector3 c[4] = {
        vPos - X * (b.fTrackF * 0.5f) - Z * b.fAxleF, vPos + X * (b.fTrackF * 0.5f) - Z * b.fAxleF,
        vPos - X * (b.fTrackR * 0.5f) + Z * b.fAxleR, vPos + X * (b.fTrackR * 0.5f) + Z * b.fAxleR};
    const float yn = Y.Dot(n);
    float h[4];
    float lowest = 100000.0f;
    for (int i = 0; i < 4; ++i) {
        h[i] = n.Dot(c[i] - q) / yn;
        lowest = std::min(lowest, h[i]);
    }
    CVector3 push;
    const float floor = b.fHeight + fBump;
    if (lowest < floor) {
        const float d = floor - lowest;
        push = n * (yn * d);
        for (int i = 0; i < 4; ++i) {
            h[i] += d;
            c[i] += push;
        }
        vPos += push;
    }
    const float ceiling = b.fHeight + fRebound;
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        vContactAry[i] = c[i] - Y * h[i];
        bTouchAry[i] = h[i] <= ceiling;
        if (!bTouchAry[i])
            h[i] = ceiling;
        any |= bTouchAry[i];
        fHeightAry[i] = h[i];
    }
    float s[4];
    CAngle g[4];
    for (int i = 0; i < 4; ++i)
        Stroke2WheelAlignment(&s[i], &g[i], h[i] - b.fHeight);
    const CVector3 zero;
    mWheelLocalAry[0].Set(CEuler(CAngle(), aSteer, -g[0], CEuler::XYZ), zero);
    mWheelLocalAry[1].Set(CEuler(CAngle(), aSteer, g[1], CEuler::XYZ), zero);
    mWheelLocalAry[2].Set(-g[2], 2, zero);
    mWheelLocalAry[3].Set(g[3], 2, zero);
    for (int i = 0; i < 4; ++i) {
        mWheelAry[i] = mBody.GetMul(mWheelLocalAry[i]);
        mWheelAry[i].SetPos(mBody.GetPos());
    }
    const float R[4] = {b.fRadiusF, b.fRadiusF, b.fRadiusR, b.fRadiusR};
    vWheelLocalAry[0] = {-b.fTrackF * 0.5f + s[0], b.fRadiusF - h[0], -b.fAxleF};
    vWheelLocalAry[1] = {b.fTrackF * 0.5f - s[1], b.fRadiusF - h[1], -b.fAxleF};
    vWheelLocalAry[2] = {-b.fTrackR * 0.5f + s[2], b.fRadiusR - h[2], b.fAxleR};
    vWheelLocalAry[3] = {b.fTrackR * 0.5f - s[3], b.fRadiusR - h[3], b.fAxleR};
    for (int i = 0; i < 4; ++i) {
        const CVector3 side = X * s[i];
        vWheelAry[i] = c[i] - Y * (h[i] - R[i]) + ((i & 1) == 0 ? side : -side);
    }
    bAirborne = !any;
    vPushOut = push;
    return push;
}

void CSway::Init(const SSwayData& data, float dT, float timeScale, float distScale) {
    pSwayData = &data;
    pDamper = data.pDamper;
    Euler = {};
    Euler.SetHead(dT, timeScale, distScale, 1.0f);
    fRatio = 0.0f;
}

void CSway::Drive(CAngle target, float input, bool free) {
    const SSwayData& d = *pSwayData;
    const float u = std::clamp(d.fGain * input, -1.0f, 1.0f);
    float torque;
    if (!free) {
        const int32_t lean = Trunc(u * d.fMaxAngle * CAngle::RAD2ANG);
        const float e = (Euler.aTh - target + CAngle::FromUnits(lean)).Rad();
        const float spring = std::fabs(e) <= d.fMaxAngle ? d.fSpring * e : d.fSpring * d.fMaxAngle * Sign(e);
        const float w = Euler.fOmega / d.fDampScale;
        const float damp = CTable::Get(*pDamper, std::fabs(w)) * Sign(w) * d.fDampScale;
        torque = (-spring - damp) * d.fTorqueGain;
    } else {
        torque = -0.1f * Euler.fOmega * d.fTorqueGain;
    }
    Euler.Drive(torque);
    Euler.LimitTh(CAngle::FromUnits(11832));
    const float dev = float((Euler.aTh - target).Units());
    fRatio = float(CAngle::FromUnits(Trunc(dev / d.fMaxAngle)).Units()) * CAngle::ANG2RAD;
}

void CBody::Init(const SBodyData& data, float bump, float rebound, float wheelRadius, const SSwayData& roll,
                 const SSwayData& pitch, float dT, float timeScale, float distScale) {
    CBodyBasic::Init(data, bump, rebound, wheelRadius);
    Roll.Init(roll, dT, timeScale, distScale);
    Pitch.Init(pitch, dT, timeScale, distScale);
}

void CBody::SetFirst(const CMatrix& m, const CVector3& p) {
    CBodyBasic::SetFirst(m, p);
    CEuler e;
    e.Set(m, CEuler::ZXY);
    Roll.Euler.aTh = e.z;
    Pitch.Euler.aTh = e.x;
    Roll.Euler.fOmega = Pitch.Euler.fOmega = 0.0f;
    Roll.fRatio = Pitch.fRatio = 0.0f;
}

void CBody::PreDrive(const CMatrix& road, const CVector3& p, CPlain plane, geo::CVector2 acc) {
    vPosPrev = vPos;
    CEuler E;
    E.Set(road, CEuler::ZXY);
    Roll.Drive(E.z, -acc.y, bAirborne);
    Pitch.Drive(E.x, acc.x, bAirborne);
    mBody.Set(CEuler(Pitch.Euler.aTh, E.y, Roll.Euler.aTh, CEuler::ZXY), CVector3());

    const SBodyData& b = *pBodyData;
    const float Tc = (b.fTrackF * b.fAxleR + b.fTrackR * b.fAxleF) / (b.fAxleF + b.fAxleR);
    const float pz = acc.x * Pitch.pSwayData->fGain * 0.5f;
    const float r = -acc.y * Roll.pSwayData->fGain * 0.5f;
    CVector3 o;
    float T;
    if (pz < 0.0f) {
        o.z = -b.fAxleR * pz;
        T = (pz - 1.0f) * Tc - pz * b.fTrackF;
    } else {
        o.z = -b.fAxleF * pz;
        T = (pz - 1.0f) * Tc - pz * b.fTrackR;
    }
    o.x = T * r;
    o.y = (p - plane.vPos).Dot(plane.vNormal);
    CMatrix rot = mBody;
    rot.SetPos({});
    vPos = p + road.GetMul(o) - rot.GetMul(o);
}

float CBrake::GetG(float v) const {
    const SBrakeData& d = *pBrakeData;
    const float t = (v - d.fX0) / (d.fX1 - d.fX0);
    float f;
    if (t > 1.0f)
        f = 0.0f;
    else if (t >= 0.0f)
        f = 1.0f - t;
    else
        f = 1.0f;
    const float ff = 2.0f * f;
    return d.fG0 + (d.fG1 - d.fG0) * (1.0f / (ff * ff + 1.0f) - 0.2f) * 1.25f;
}

void CCamSway::Drive(float x, float speed) {
    const SCamSwayData& d = *pData;
    float A = 0.0f;
    if (speed > d.fS0)
        A = d.fA0;
    else if (speed > d.fS1)
        A = d.fA1;
    else if (speed > d.fS2)
        A = d.fA2;
    fB = GetInvFreq(d.fFreq * x) * A;
    fA = GetInvFreq(d.fFreq * x + 0.33f) * A;
}

void CCamEff::Request(float amplitude, float ratio, float decay) {
    if (!(amplitude > fAmp1))
        return;
    fAmp1 = amplitude;
    fAmp2 = amplitude * ratio;
    fDecay = decay;
    aPhase1 = aPhase2 = {};
    aStep1 = CAngle::FromUnits(5461);
    aStep2 = CAngle::FromUnits(1820);
}

void CCamEff::Drive() {
    aPhase1 += aStep1;
    aPhase2 += aStep2;
    const float s1 = std::sin(aPhase1.Rad()), s2 = std::sin(aPhase2.Rad());
    fOut1 = s1 * s1 * fAmp1;
    fOut2 = s2 * s2 * fAmp2;
    fAmp1 *= fDecay;
    fAmp2 *= fDecay;
}

} // namespace Vorq
