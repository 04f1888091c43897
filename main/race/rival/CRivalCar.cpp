#include "main/race/rival/CRivalCar.h"

#include "main/race/boundary/VorqConv.h"
#include "main/race/curve/Curve.h"
#include "main/race/sys/VorqMessage.h"

#include <cmath>

namespace Vorq {

namespace {

constexpr float kFrameTime = 0.016666668f;

float Clamp01(float v) {
    if (v > 1.0f)
        return 1.0f;
    return v > 0.0f ? v : 0.0f;
}

geo::CMatrix YawRotation(geo::CAngle yaw) {
    geo::CMatrix m;
    m.Set(yaw, 1, {});
    return m;
}

} // namespace

CRivalCar::CRivalCar() {
    EulerV.SetHead(kFrameTime, 1.0f, 1.0f, 1.0f);
    EulerP.SetHead(kFrameTime, 1.0f, 1.0f, 1.0f);
}

void CRivalCar::Init(int index, const SRivalSettingSet& set, CAreaProcessorBase& areas) {
    nIndex = index;
    eCarType = set.eCarType;
    bPictureOff = set.bFeatureSw;
    fDT = set.Env.fDT;
    fGravity = set.Env.fGravity;
    pPower = &set.Power;
    pBodyData = &set.Body;
    pSusData = &set.Sus;
    Multi.Init(set.Tune, set.Power);
    Hit.Init(set.HitBox, index, eCarType);
    Band.Init(set.Band, CBand::KIND_RIVAL);
    Sus.Init(set.Sus);
    Acc.Init(set.Acc);
    // The display body's bump and rebound limits and its wheel radius, as the replayed cars use.
    Body.Init(set.Body, -90.0f, 120.0f, set.Body.fRadiusF, set.Sway, set.Sway, fDT, 1.0f, 1.0f);
    const float* p = set.Power.fPower;
    EulerV.SetHead(fDT, p[3], p[2], set.Body.fMass != 0.0f ? 1.0f / set.Body.fMass : 0.0f);
    EulerV.fVel = EulerV.fAcc = EulerV.fDisp = 0.0f;
    EulerP.SetHead(fDT, p[1], p[0], 1.0f);
    EulerP.vVel = EulerP.vDisp = EulerP.vAcc = {};
    EulerP.fSpeed = 0.0f;
    Slit.Init(areas);
    SE.Init(set.Acc.fTopSpeed, 8900.0f, 1.0f);
}

void CRivalCar::SetFirst(SAreaData* area, float distance, float lateral, float speed) {
    SFirstPoint point;
    point.nAreaCur = 0;
    point.pArea = area;
    point.fAZ = distance;
    point.fSigmaAZMax = 0.0f;
    point.fPX = lateral;
    SetFirst(point, speed);
}

void CRivalCar::Orient(const geo::CMatrix& course, const geo::CVector3& point) {
    Touch.SetPlain(course.GetMul(YawRotation(aYaw)), point, *pBodyData, Slit);
    const geo::CVector3 n = Touch.Plain.vNormal;
    const geo::CVector3 d{-Slit.vTangent.y, 0.0f, -Slit.vTangent.x};
    const geo::CVector3 right = n.Cross(d).GetNormalize();
    mFrame = geo::CMatrix();
    mFrame.SetRow(0, right);
    mFrame.SetRow(1, n);
    mFrame.SetRow(2, right.Cross(n));
    mFrameT = mFrame;
    mFrameT.Transpose();
}

void CRivalCar::SetFirst(const SFirstPoint& point, float speed) {
    fTimeScale = Band.fBoost;
    bHold = bBlow = false;
    Slit.SetFirst(point);
    Slit.fPXPrev = Slit.fPX;
    Slit.fOdoPrev = Slit.fOdoMax = Slit.fOdoMaxPrev = Slit.fOdo;
    vPlanePos = vPlanePosPrev = {-Slit.fOdo, Slit.fPX};
    fSpeed = speed;
    const float scale = fTimeScale * Multi.fSpeedScale;
    fRawSpeed = scale != 0.0f ? speed / scale : 0.0f;
    vVel = {-fRawSpeed, 0.0f};
    fSteerAuthority = 0.0f;
    fHeight = pBodyData->fHeight;
    fVSpeed = fBump = 0.0f;
    aSpin = aFrontWheel = aYaw = geo::CAngle();

    const geo::CMatrix course = Slit.GetMatrix();
    const geo::CVector3 ground = CoursePoint();
    Touch.Plain.vNormal = course.Row(1);
    Touch.Plain.vPos = ground;
    vPos = vPosPrev = ground + course.Row(1) * fHeight;
    Orient(course, vPos);
    PlainPrev = Touch.Plain;
    vWorldVel = mFrame.GetMul(geo::CVector3{vVel.y, fVSpeed, vVel.x});
    Body.SetFirst(course.GetMul(YawRotation(aYaw)), vPos);

    EulerV.fVel = EulerV.fAcc = EulerV.fDisp = 0.0f;
    EulerP.vVel = vVel;
    EulerP.vDisp = vVel * (EulerP.dT * EulerP.fTimeScale * EulerP.fDistScale);
    EulerP.vAcc = {};
    EulerP.fSpeed = vVel.Length();

    Hit.SetFirstPos(Body.mBody, Body.vPos);
    Band.Reset();
    SE.SetFirst(speed);
}

void CRivalCar::SetdT(float frameTime, float timeScale) {
    fDT = frameTime;
    fTimeScale = timeScale * Band.fBoost;
    CheckInvalidFloat(fTimeScale);
    EulerP.dT = EulerV.dT = frameTime;
    EulerP.fTimeScale = fTimeScale * Multi.fPlanarRate;
    EulerV.fTimeScale = fTimeScale * Multi.fVerticalRate;
    Body.Roll.Euler.fTimeScale = Body.Pitch.Euler.fTimeScale = fTimeScale * Multi.fBodyRate;
}

void CRivalCar::DriveBump() {
    fHeight += fBump;
    if (fDT != 0.0f)
        fVSpeed += fBump / fDT;
    const float force = Sus.GetForce(fHeight - pBodyData->fHeight, fVSpeed);
    EulerV.Drive(fVSpeed, force - fGravity * mFrame.Row(1).y * pBodyData->fMass);
    fVSpeed = EulerV.fVel;
    fHeight += EulerV.fDisp;
}

void CRivalCar::DriveBelt(float targetSpeed, float steer) {
    fRawSpeed = vVel.Length();
    fSpeed = fRawSpeed * Multi.fSpeedScale;
    const float lateralSpeed = vVel.y;
    const float lateral = (3.8f - 0.5999999f * AreaSin(std::fabs(lateralSpeed), 2700.0f, 0.0f)) *
                          (steer * fSteerAuthority * 5000.0f - lateralSpeed) * Multi.fLatGain;
    const float forward = -vVel.x * Multi.fSpeedScale;
    const float longitudinal = Acc.GetAcc(targetSpeed, forward) * Multi.fLonGain;
    EulerP.Drive(vVel, {longitudinal, lateral});
    vVel = EulerP.vVel;
    if (pBodyData->fRadiusF > 0.0f)
        aSpin += geo::CAngle::FromUnitsF(fSpeed * fDT / pBodyData->fRadiusF * 10430.378f);
}

void CRivalCar::PreDrive(const SRivalIO& io) {
    bHold = io.bHold;
    bBlow = io.bBlow;
    if (bHold)
        return;
    SetdT(fDT, io.fTimeScale);
    vPosPrev = vPos;
    PlainPrev = Touch.Plain;
    vPlanePosPrev = vPlanePos;

    DriveBump();
    DriveBelt(io.fTargetSpeed, io.fSteer);
    vPlanePos += EulerP.vDisp;

    const float a = Clamp01((fSpeed - 555.55554f) * 4.8e-05f);
    fSteerAuthority = a * a;

    const float look = 36000.0f * Clamp01(fSpeed * 1.2e-05f);
    const geo::CAngle turn = Slit.GetApproxPhi_Sporadically(look, 20000.0f) - Slit.aPhi;
    const float f = vVel.x < -1000.0f ? -vVel.x : 1000.0f;
    const float drift = std::atan2(-vVel.y, f) * 10430.378f;
    aYaw = geo::CAngle::FromUnitsF(drift * 1.3f) + turn + io.aYaw;
    aFrontWheel = geo::CAngle::FromUnitsF(-float(turn.Units()) * 0.67f) +
                  geo::CAngle::FromUnitsF(2.0f * float(geo::CAngle::FromUnitsF(drift).Units()));

    Slit.fPXPrev = Slit.fPX;
    Slit.fOdoMaxPrev = Slit.fOdoMax;
    Slit.fOdoPrev = Slit.fOdo;
    Slit.Consist(-vPlanePos.x, vPlanePos.y);

    const geo::CMatrix course = Slit.GetMatrix();
    Orient(course, CoursePoint());
    vPos = CoursePoint() + Touch.Plain.vNormal * fHeight;
    vWorldVel = mFrame.GetMul(geo::CVector3{vVel.y, fVSpeed, vVel.x});

    const float c = std::cos(-aYaw.Rad());
    const float s = std::sin(-aYaw.Rad());
    const geo::CVector2 acc = EulerP.vAcc;
    const geo::CVector2 turned{acc.x * c - acc.y * s, acc.x * s + acc.y * c};
    Body.PreDrive(mFrame.GetMul(YawRotation(aYaw)), vPos, Touch.Plain, turned * 0.7f);
}

void CRivalCar::LimitBump() {
    const float floor = pSusData->Spring.fLower + pBodyData->fHeight;
    if (fHeight <= floor) {
        fHeight = floor;
        const float limit = -pSusData->Bump.fRange;
        if (fVSpeed < limit)
            fVSpeed = limit;
    }
}

void CRivalCar::PostDrive() {
    if (bHold)
        return;
    LimitBump();
    Touch.SetPlain(Body.mBody, Body.vPos, *pBodyData, Slit);
    fBump = -(Touch.Plain.vPos - PlainPrev.vPos).Dot(PlainPrev.vNormal);
    vPos += Body.PostDrive_Basic(Touch.Plain);
    Body.DriveWheel(aFrontWheel, aSpin);
    const geo::CVector3 ground = vPos - Touch.Plain.vNormal * fHeight;
    Slit.Consist(geo::CVector2{ground.z, ground.x});
    if (Slit.fOdo > Slit.fOdoMax)
        Slit.fOdoMax = Slit.fOdo;
    vPlanePos = {-Slit.fOdo, Slit.fPX};
    SE.Drive(vPos, fSpeed);
}

void CRivalCar::PrepHit() {
    if (bHold)
        return;
    Hit.Prep(Body.mBody, Body.vPos, vWorldVel * (fTimeScale * Multi.fSpeedScale));
}

void CRivalCar::HitReaction() {
    if (bHold)
        return;
    const geo::CVector3 push = Hit.Car.vPushBack * 2.1f;
    vPos += push;
    Body.vPos += push;
    // Only the race cars (ids below 4) change a rival's velocity; traffic only pushes it.
    const float scale = fTimeScale * Multi.fSpeedScale;
    if (Hit.Car.bHit && Hit.Car.nKind < 4 && scale != 0.0f) {
        vWorldVel += Hit.Car.vDSpeed * (1.1f / scale);
        const geo::CVector3 v = mFrameT.GetMul(vWorldVel);
        vVel = {v.z, v.x};
    }
}

void CRivalCar::WallReaction() {
    if (bHold)
        return;
    Hit.CourseHit(Body.vPosPrev, Slit);
    vPos += Hit.Wall.vPushBack;
    Body.vPos += Hit.Wall.vPushBack;
}

void CRivalCar::PrepBand() {
    if (bHold)
        return;
    Band.fOdo = Slit.fOdo;
}

void CRivalCar::ForceBindOdoPX(float distance, float lateral) {
    Slit.Consist(distance, lateral);
    vPlanePos = {-Slit.fOdo, Slit.fPX};
}

SPotentialInfo CRivalCar::GetPotentialInfo() const {
    const float scale = fTimeScale * Multi.fSpeedScale;
    return {nIndex, eCarType, Slit.fOdo, -vVel.x * scale, Slit.fPX, vVel.y * scale};
}

void CRivalCar::GetInfoCarDisp(SInfoCarDisp* out) const {
    out->bDisp = true;
    geo::CMatrix half;
    half.Set(geo::CAngle::FromUnits(0x8000), 1, {});
    geo::CMatrix body = Body.mBody.GetMul(half);
    body.SetPos(Body.vPos * 0.01f);
    ConvMat(&out->mBody, body);
    for (int s = 0; s < 4; ++s) {
        const int w = s ^ 1;
        geo::CMatrix spin;
        spin.Set(-Body.aSpinAry[s], 0, {});
        geo::CMatrix tire = Body.mWheelAry[w].GetMul(spin);
        tire.SetPos(Body.vWheelAry[w] * 0.01f);
        ConvMat(&out->mTireAry[s], tire);
        geo::CMatrix local = Body.mWheelLocalAry[w];
        local.SetPos(Body.vWheelLocalAry[w] * 0.01f);
        ConvMat(&out->mTireLocalAry[s], local);
        out->fTireSpinAry[s] = float(Body.aSpinAry[s].Units()) * 9.58738e-05f;
    }
    out->bBrakeLamp = EulerP.vAcc.x > 0.35f * fGravity;
    out->bLampSub = false;
    out->bPassing = false;
}

void CRivalCar::GetInfoCarEffect(SInfoCarEffect* out) const {
    *out = SInfoCarEffect{};
    ConvVec(&out->vVelocity, vWorldVel);
    out->bFlag = bBlow;
}

void CRivalCar::GetInfoCarCamera(SInfoCarCamera* out, int) const {
    geo::CMatrix rot = Body.mBody;
    rot.SetPos({});
    const geo::CVector3 eye = Body.vPos + rot.GetMul(geo::CVector3{1700.0f, 200.0f, 3500.0f});
    geo::CMatrix pose = rot.GetMul(YawRotation(geo::CAngle::FromUnits(0x2000)));
    pose.SetPos(eye * 0.01f);
    Zuz::Math::kvMatrix44f m = ConvMat(pose);
    m.invert(m);
    out->mView = m;
    out->fFovY = 0.7853982f;
    out->fNear = 5.0f;
    out->fSpeedEffect1 = 0.0f;
    out->fSpeedEffect2 = 0.0f;
}

} // namespace Vorq
