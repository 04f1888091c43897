#include "main/race/other/COtherCar.h"

#include "main/race/boundary/VorqConv.h"

#include <cmath>

namespace Vorq {

namespace {

constexpr float kFrameTime = 0.016666668f;

float Lean(float acc, float limit, float gain) {
    const float r = acc / 7840.0f;
    if (r > 1.0f)
        return limit;
    if (r < -1.0f)
        return -limit;
    return acc * gain;
}

void FillCamera(SInfoCarCamera* out, geo::CMatrix pose, const geo::CVector3& eye, float fov) {
    pose.SetPos(eye * 0.01f);
    Zuz::Math::kvMatrix44f m = ConvMat(pose);
    m.invert(m);
    out->mView = m;
    out->fFovY = fov;
    out->fNear = 5.0f;
    out->fSpeedEffect1 = 0.0f;
    out->fSpeedEffect2 = 0.0f;
}

} // namespace

COtherCar::COtherCar() {
    EulerP.SetHead(kFrameTime, 1.0f, 1.0f, 1.0f);
    Roll.SetHead(kFrameTime, 1.0f, 1.0f, 1.0f);
    Pitch.SetHead(kFrameTime, 1.0f, 1.0f, 1.0f);
}

void COtherCar::Init(int displayId, int serial, const SOtherSettingPtSet& set, CAreaProcessorBase& areas,
                     float variation) {
    nDispId = displayId;
    nSerial = serial;
    eCarType = set.eCarType;
    nFPS = set.pEnv->nFPS;
    fDT = set.pEnv->fDT;
    fGravity = set.pEnv->fGravity;
    fMass = set.pEnv->fEnvSpeed;
    pBodyData = set.pBody;
    Hit.Init(*set.pHitBox, serial, eCarType);
    EulerP.SetHead(fDT, 1.0f, 1.0f, 1.0f);
    EulerP.fSpeed = 0.0f;
    EulerP.vVel = EulerP.vDisp = EulerP.vAcc = {};
    Slit.Init(areas);
    SE.Init(eCarType, variation);
}

void COtherCar::SetFirst(SAreaData* area, float distance, float areaStart, float lateral, float speed) {
    SFirstPoint point;
    point.nAreaCur = 0;
    point.pArea = area;
    point.fAZ = distance;
    point.fSigmaAZMax = areaStart;
    point.fPX = lateral;
    SetFirst(point, speed);
}

void COtherCar::SetFirst(const SFirstPoint& point, float speed) {
    Slit.SetFirst(point);
    Slit.fPXPrev = Slit.fPX;
    Slit.fOdoPrev = Slit.fOdoMax = Slit.fOdoMaxPrev = Slit.fOdo;
    vPlanePos = vPlanePosPrev = {-Slit.fOdo, Slit.fPX};
    fSpeed = speed;
    vVel = {-speed, 0.0f};
    aSpin = geo::CAngle();
    aYaw[0] = aYaw[1] = geo::CAngle();

    PlaceAndOrient();
    vPosPrev = vPos;

    Roll.aTh = Pitch.aTh = geo::CAngle();
    Roll.fOmega = Pitch.fOmega = 0.0f;
    Roll.fAlpha = Pitch.fAlpha = 0.0f;
    EulerP.vAcc = {};
    BodyPreDrive();

    PlaceWheels();
    Spin();
    vBodyPosPrev = vBodyPos;
    Hit.SetFirstPos(mBody, vBodyPos);
}

void COtherCar::PreDrive(float targetSpeed, float steering) {
    vPosPrev = vPos;
    vPlanePosPrev = vPlanePos;
    vBodyPosPrev = vBodyPos;
    DriveBelt(targetSpeed, steering);
    vPlanePos += EulerP.vDisp;
    aYaw[0] = aYaw[1] = geo::CAngle();
    Slit.fOdoMaxPrev = Slit.fOdoMax;
    Slit.fPXPrev = Slit.fPX;
    Slit.fOdoPrev = Slit.fOdo;
    Slit.Consist(-vPlanePos.x, vPlanePos.y);
    PlaceAndOrient();
    BodyPreDrive();
}

void COtherCar::DriveBelt(float targetSpeed, float steering) {
    const float f = vVel.x;
    const float l = vVel.y;
    fSpeed = vVel.Length();
    const float g = fGravity;
    const float lateral = g * steering - 0.000125f * g * l;
    float longitudinal;
    if (f <= -targetSpeed)
        longitudinal = 0.8f * g;
    else
        longitudinal = -0.8f * g * 11111.111f / (11111.111f + fSpeed);
    const float k = std::fabs((-f - targetSpeed) * 0.0005f);
    if (k <= 1.0f)
        longitudinal *= k;
    EulerP.Drive(vVel, {longitudinal, lateral});
    vVel = EulerP.vVel;
}

void COtherCar::PlaceAndOrient() {
    vPos = {Slit.vPos.y, Slit.fY, Slit.vPos.x};
    geo::CMatrix yaw;
    yaw.Set(aYaw[0], 1, {});
    Touch.SetPlain(Slit.GetMatrix().GetMul(yaw), vPos, *pBodyData, Slit);
    const geo::CVector3 n = Touch.Plain.vNormal;
    const geo::CVector3 d{-Slit.vTangent.y, 0.0f, -Slit.vTangent.x};
    const geo::CVector3 right = n.Cross(d).GetNormalize();
    mFrame = geo::CMatrix();
    mFrame.SetRow(0, right);
    mFrame.SetRow(1, n);
    mFrame.SetRow(2, right.Cross(n));
    mFrameT = mFrame;
    mFrameT.Transpose();
    vWorldVel = mFrame.GetMul(geo::CVector3{vVel.y, 0.0f, vVel.x});
}

void COtherCar::BodyPreDrive() {
    const float pitchTarget = Lean(EulerP.vAcc.x, 0.03837778f, 4.8951247e-06f);
    const float rollTarget = Lean(EulerP.vAcc.y, 0.06977778f, 8.900227e-06f);
    Pitch.Drive(15.0f * (-2.0f * (pitchTarget + Pitch.aTh.Rad()) - Pitch.fOmega));
    Roll.Drive(15.0f * (-2.0f * (rollTarget + Roll.aTh.Rad()) - Roll.fOmega));
    geo::CMatrix sway;
    sway.Set(geo::CEuler(Pitch.aTh, geo::CAngle(), -Roll.aTh, geo::CEuler::ZXY), {});
    mBody = mFrame.GetMul(sway);
    vBodyPos = vPos + geo::CVector3{0.0f, pBodyData->fHeight, 0.0f};
}

geo::CVector3 COtherCar::WheelOffset(int k) const {
    const SBodyData& b = *pBodyData;
    const float halfTrack = (k < 2 ? b.fTrackF : b.fTrackR) * 0.5f;
    return {(k & 1) != 0 ? halfTrack : -halfTrack, 0.0f, k < 2 ? -b.fAxleF : b.fAxleR};
}

void COtherCar::PlaceWheels() {
    const geo::CVector3 n = Touch.Plain.vNormal;
    const geo::CVector3 p = Touch.Plain.vPos;
    const geo::CVector3 up = mFrame.Row(1);
    const float un = up.Dot(n);
    for (int k = 0; k < 4; ++k) {
        vWheelAry[k] = vBodyPos + mBody.GetMul(WheelOffset(k));
        fSusAry[k] = un == 0.0f ? 0.0f : (p - vWheelAry[k]).Dot(n) / un;
        vWheelAry[k] += up * fSusAry[k];
    }
}

void COtherCar::Spin() {
    const float radius = pBodyData->fRadiusF;
    if (radius > 0.0f)
        aSpin += geo::CAngle::FromUnitsF(fSpeed * fDT / radius * 10430.378f);
}

void COtherCar::BodyPostDrive() {
    Touch.SetPlain(mBody, vBodyPos, *pBodyData, Slit);
    PlaceWheels();
    Spin();
}

void COtherCar::PostDrive() {
    BodyPostDrive();
    Slit.Consist(geo::CVector2{vPos.z, vPos.x});
    if (Slit.fOdo > Slit.fOdoMax)
        Slit.fOdoMax = Slit.fOdo;
    vPlanePos = {-Slit.fOdo, Slit.fPX};
    SE.Drive(vBodyPos, fSpeed);
}

void COtherCar::PrepHit() {
    Hit.Prep(mBody, vBodyPos, vWorldVel);
}

void COtherCar::HitReaction() {
    const geo::CVector3 push = Hit.Car.vPushBack * 2.1f;
    vPos += push;
    vBodyPos += push;
    vWorldVel += Hit.Car.vDSpeed * 1.1f;
    const geo::CVector3 v = mFrameT.GetMul(vWorldVel);
    vVel = {v.z, v.x};
}

void COtherCar::WallReaction() {
    Hit.CourseHit(vBodyPosPrev, Slit);
    vPos += Hit.Wall.vPushBack;
    vBodyPos += Hit.Wall.vPushBack;
}

SPotentialInfo COtherCar::GetPotentialInfo() const {
    return {nSerial, eCarType, Slit.fOdo, -vVel.x, Slit.fPX, vVel.y};
}

void COtherCar::GetLxPacket(SLxPacketOther* out) const {
    out->Rot.Set(mBody, geo::CEuler::ZXY);
    out->vPos = vBodyPos;
    out->aSpin = aSpin;
    out->nReserved = 0;
    for (int k = 0; k < 4; ++k)
        out->fSusAry[k] = fSusAry[k];
    out->eCarType = eCarType;
    out->nSerial = nSerial;
    out->fSEBase = SE.fFreq;
    out->vVel = vWorldVel;
}

void COtherCar::GetInfoCarDisp(SInfoCarDisp* out) const {
    out->bDisp = true;
    geo::CMatrix half;
    half.Set(geo::CAngle::FromUnits(0x8000), 1, {});
    geo::CMatrix body = mBody.GetMul(half);
    body.SetPos(vBodyPos * 0.01f);
    ConvMat(&out->mBody, body);
    geo::CMatrix spin;
    spin.Set(-aSpin, 0, {});
    for (int s = 0; s < 4; ++s) {
        geo::CMatrix tire = mBody.GetMul(spin);
        tire.SetPos(vWheelAry[s] * 0.01f);
        ConvMat(&out->mTireAry[s], tire);
        const int w = s ^ 1;
        const geo::CVector3 o = WheelOffset(w);
        geo::CMatrix local = geo::CMatrix::Identity();
        local.SetPos(geo::CVector3{o.x, fSusAry[w], o.z} * 0.01f);
        ConvMat(&out->mTireLocalAry[s], local);
        out->fTireSpinAry[s] = float(aSpin.Units()) * 9.58738e-05f;
    }
    out->bBrakeLamp = EulerP.vAcc.x > 0.45f * fGravity;
    out->bLampSub = false;
    out->bPassing = false;
}

void COtherCar::GetInfoCarCamera(SInfoCarCamera* out, int mode) const {
    if (mode == 0) {
        const geo::CVector3 eye =
            vBodyPos + mFrame.GetMul(geo::CVector3{0.0f, pBodyData->fHeight + 1800.0f, 5000.0f});
        FillCamera(out, mFrame, eye, 1.2740905f);
    } else {
        const geo::CVector3 eye = vBodyPos + mBody.Row(1) * 800.0f;
        FillCamera(out, mBody, eye, 1.1519175f);
    }
}

const char* COtherCar::GetTypeStr(ECarType type) {
    switch (type) {
    case ECarType_RC2:
        return "r";
    case ECarType_NZE121:
        return "c";
    case ECarType_KZH100G:
        return "h";
    case ECarType_TRUCK:
        return "t";
    default:
        return "_";
    }
}

const char* COtherCar::GetTypeStr() const {
    return GetTypeStr(eCarType);
}

} // namespace Vorq
