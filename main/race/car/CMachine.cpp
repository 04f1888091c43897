#include "main/race/car/CMachine.h"

#include "main/race/curve/Curve.h"
#include "main/race/sys/VorqMessage.h"

#include <algorithm>
#include <cmath>

namespace Vorq {

using geo::CAngle;
using geo::CMatrix;
using geo::CVector2;
using geo::CVector3;

void CMulti::Init(const STuneData& T, const SPowerData& P) {
    const float* p = P.fPower;
    fSpeedScale = p[1] * p[0] * T.fTop;
    fLatGain = T.fGrip * T.fGrip / (T.fTop * T.fTop);
    fLonGain = T.fAcc * T.fAcc / (T.fTop * T.fTop);
    fBrakeGain = T.fTop * T.fTop / (T.fAcc * T.fAcc);
    fSlopeGain = 1.0f / (T.fTop * T.fTop);
    fPlanarRate = p[1] * T.fTop;
    fWheelRate = p[1] * T.fTop;
    fYawRate = p[1] * T.fSideGrip;
    fVerticalRate = p[3] * T.fHandling;
    fBodyRate = p[3] * T.fHandling;
}

namespace {

struct SSoundConfig {
    float a1, a2, a3, a5, a6;
    int n;
};

// by sound power level 0 .. 8
const SSoundConfig kSoundConfig[9] = {
    {0.99f, 0.0f, 0.0f, 0.0f, 0.6f, 14000},    {0.99f, 0.75f, 0.0f, 0.0f, 0.6f, 14000},
    {0.95f, 0.75f, 0.7f, 0.0f, 0.8f, 18000},   {0.95f, 0.75f, 0.7f, 0.85f, 0.8f, 18000},
    {0.95f, 0.65f, 0.7f, 0.85f, 0.8f, 18000},  {0.95f, 0.65f, 0.7f, 0.85f, 0.8f, 18000},
    {0.95f, 0.65f, 0.99f, 0.85f, 0.8f, 18000}, {0.95f, 1.0f, 0.99f, 0.85f, 0.8f, 18000},
    {0.86f, 1.0f, 0.99f, 0.85f, 1.0f, 24000},
};

} // namespace

void CMachine::Init(short index, const SSettingSet& set, CAreaProcessorBase& proc, EHitReaction hit,
                    EWallReaction wall, bool freeReverse) {
    Init_AidFloatEdit();
    eHitReaction = hit;
    eWallReaction = wall;
    nIndex = index;
    bFreeReverse = freeReverse;
    eCarType = ECarType(set.nCarType);
    fDT = set.Env.fDT;
    fGravity = set.Env.fGravity;
    fEnvSpeed = set.Env.fEnvSpeed;
    pPower = &set.Power;
    pBody = &set.Body;
    nEffectClass = set.nEffectClass;
    nPowerLevel = set.nPowerLevel;
    nHandlingLevel = set.nHandlingLevel;
    fFeatureRate = set.fFeatureRate;
    fHighPowerRate = std::clamp(set.fHighPowerRate, 0.0f, 1.0f);
    fYawCourseRate = std::clamp(set.fYawCourseRate, 0.0f, 1.0f);
    fYawTuneRate = std::clamp(set.fYawTuneRate, 0.0f, 1.0f);
    fYawTuneRateBalance = std::clamp(set.fYawTuneRateBalance, 0.0f, 1.0f);
    fCamDist = set.fCamDistOfs + 5000.0f;
    fCamHeight = fCamDist * 0.08f + set.fCamHeightOfs + 1400.0f;
    fEyeHeight = set.fCamHeightOfs + 800.0f;

    Multi.Init(set.Tune, set.Power);
    Hit.Init(set.HitBox, index, set.nCarType);
    Band.Init(set.Band, 1);
    pDrag = &set.Drag;
    pAero = &set.Aero;
    Sus.Init(set.Sus);
    Tire.Init(set.Tire);

    Trans.Engine.pData = &set.Engine;
    Trans.Engine.bRevCut = false;
    Trans.Engine.fOmega = Trans.Engine.fOmegaPrev = 0.0f;
    Trans.Wheel.pData = &set.Wheel;
    Trans.Wheel.fDT = fDT;
    Trans.Wheel.fGain = 1.0f;
    Trans.Wheel.aRot = {};
    Trans.Wheel.fOmega = Trans.Wheel.fOmegaStart = 0.0f;
    Trans.pGearData = &set.Gear;
    Trans.fDT = fDT;
    Trans.fGain = 1.0f;
    Trans.bAutomatic = set.bAutomatic;
    Trans.nClutch = 4;
    Trans.nGear = Trans.nGearPrev = 1;
    Trans.bATOverride = false;
    Trans.InitATSpeed(set.Engine, set.Wheel, set.Gear);

    Brake.Init(set.Brake);
    Body.Init(set.Body, set.Sus.Spring.fLower, set.Sus.Spring.fUpper, set.Wheel.fRadius, set.Sway, set.Sway,
              fDT, 1.0f, 1.0f);

    pSteerResponse = &set.SteerResponse;
    pYawLimit = &set.YawLimit;
    pYawWedge = &set.YawWedge;
    pYawGain = &set.YawGain;
    pYawDamping = &set.YawDamping;
    Handling.Init(set.CounterDrift, set.CounterPower, set.CounterBraking, set.Moment, set.Steer);

    const float* P = set.Power.fPower;
    const float invMass = 1.0f / set.Body.fMass;
    EulerV = {};
    EulerV.SetHead(fDT, P[3], P[2], invMass);
    EulerP = {};
    EulerP.SetHead(fDT, P[1], P[0], invMass);
    EulerYaw = {};
    EulerYaw.SetHead(fDT, P[1], P[0], 1.0f);

    Slit.Init(proc);

    for (float& f : fSmoke)
        f = 0.0f;
    fSpinSmoke[0] = fSpinSmoke[1] = 0.0f;
    for (float& f : fDust)
        f = 0.0f;
    bBackfire = false;
    vSparkPos = vCarVelocity = {};
    fSpark = 0.0f;
    CamSway.Init(set.CamSway);

    SE.Init(set.bTurbo, set.bRotary);
    const int L = set.nSoundPower, M = set.nSoundHandling;
    const SSoundConfig& c = kSoundConfig[std::clamp(L, 0, 8)];
    const float a4 = M <= 0 ? 0.0f : (M <= 8 ? 0.7f : 1.0f);
    SE.Config(c.a1, c.a2, c.a3, a4, c.a5, c.a6, c.n);

    Turbo.Init(L <= 0 ? 0 : (L <= 3 ? 1 : (L <= 6 ? 2 : 3)));
    Fire.Init();
    Passing.Init(60);
    PaceMaker.Init(nPowerLevel, nHandlingLevel);
}

void CMachine::SetFrame(const CMatrix& m) {
    mFrame = m;
    mFrame.SetPos({});
    mFrameT = mFrame;
    mFrameT.Transpose();
    const CVector3 r = mFrame.Row(0), u = mFrame.Row(1), b = mFrame.Row(2);
    mFrameRw.right = {r.x, r.y, r.z};
    mFrameRw.up = {u.x, u.y, u.z};
    mFrameRw.at = {b.x, b.y, b.z};
    mFrameRw.pos = {};
}

void CMachine::SetFirstPos(SAreaData* area, float az, float px, float speed) {
    SFirstPoint fp;
    fp.nAreaCur = 0;
    fp.pArea = area;
    fp.fAZ = az;
    fp.fSigmaAZMax = 0.0f;
    fp.fPX = px;
    SetFirstPos(fp, speed);
}

void CMachine::SetFirstPos(const SFirstPoint& fp, float speed) {
    Slit.SetFirst(fp);
    Slit.fPXPrev = Slit.fPX;
    Slit.fOdoPrev = Slit.fOdoMax = Slit.fOdoMaxPrev = Slit.fOdo;

    CMatrix rot;
    rot.Set(Slit.aPhi - CAngle::FromUnits(0x8000), 1, {});
    SetFrame(rot);
    Touch.Plain.vNormal = mFrame.Row(1);
    Touch.Plain.vPos = {Slit.vPos.y, Slit.fY, Slit.vPos.x};

    vPos = Touch.Plain.vPos + mFrame.Row(1) * pBody->fHeight;
    vPosStart = vPos;
    vVel = {};
    Body.SetFirst(mFrame, vPos);
    SetNextSystem();

    vVelLocal = {0.0f, 0.0f, -speed / (Band.fBoost * Multi.fSpeedScale)};
    vVel = mFrame.GetMul(vVelLocal);
    vDisp = {};
    fHeightDelta = 0.0f;
    Body.SetFirst(mFrame, vPos);

    const float back = vVelLocal.z, side = vVelLocal.x;
    fU = std::sqrt(back * back + side * side);
    fV = fU * Multi.fSpeedScale;
    fRatio65 = std::clamp(fV * 5.5384618e-05f, 0.0f, 1.0f);
    fRatio7 = std::clamp(fV * 0.00051428576f, 0.0f, 1.0f);

    EulerV.fVel = EulerV.fAcc = EulerV.fDisp = 0.0f;
    EulerP.vVel = {back, side};
    EulerP.vDisp = EulerP.vVel * (EulerP.fTimeScale * EulerP.dT * EulerP.fDistScale);
    EulerP.fSpeed = fU;
    EulerP.vAcc = {};
    EulerYaw.fOmega = EulerYaw.fDTh = EulerYaw.fAlpha = 0.0f;

    Trans.SetFirst(fU);
    fSteer = 0.0f;
    fLoad = 1.0f;
    fDrift = 0.0f;
    Hit.SetFirstPos(Body.mBody, Body.vPos);
    bReverseLimit = false;
    CamEff.SetFirst();
    fCurveR = 0.0f;
    Band.Reset();
}

void CMachine::SetNextSystem() {
    const CPlain old = Touch.Plain;
    const CVector3 uOld = mFrame.Row(1);
    const CVector3 b = mFrame.Row(2);
    Touch.SetPlain(Body.mBody, Body.vPos, *pBody, Slit);
    const CVector3& n = Touch.Plain.vNormal;
    const CVector3& q = Touch.Plain.vPos;
    const float nu = n.Dot(uOld);
    CVector3 b1 = nu != 0.0f ? b - uOld * (b.Dot(n) / nu) : b;
    b1.Normalize();
    CMatrix m;
    m.SetRow(0, n.Cross(b1));
    m.SetRow(1, n);
    m.SetRow(2, b1);
    SetFrame(m);
    fHeight = (vPos - q).Dot(n);
    fHeightDelta = fHeight - (vPos - old.vPos).Dot(uOld);
    aHeading = CAngle::FromRad(std::atan2(b1.x, b1.z));
    vVelLocal = mFrameT.GetMul(vVel);
}

void CMachine::SetdT(float dT) {
    fDT = dT;
    EulerV.dT = EulerP.dT = EulerYaw.dT = dT;
    Trans.fDT = Trans.Wheel.fDT = dT;
    Body.Roll.Euler.dT = Body.Pitch.Euler.dT = dT;
    const float rate = Band.fBoost;
    Trans.fGain = Trans.Wheel.fGain = rate * Multi.fWheelRate;
    EulerP.fTimeScale = rate * Multi.fPlanarRate;
    EulerYaw.fTimeScale = rate * Multi.fYawRate;
    EulerV.fTimeScale = rate * Multi.fVerticalRate;
    Body.Roll.Euler.fTimeScale = Body.Pitch.Euler.fTimeScale = rate * Multi.fBodyRate;
}

float CMachine::DriveBump() {
    const float w = vVelLocal.y;
    const float mass = pBody->fMass;
    const float F = Sus.GetForce(fHeight - pBody->fHeight, fHeightDelta / fDT + w);
    EulerV.Drive(w, F - fGravity * mFrame.Row(1).y * mass);
    return F;
}

void CMachine::PreDrive(const CIOBase& io) {
    IO = io;
    Passing.Drive(io.bPassing);

    CheckInvalidFloat(Band.fBoost);
    SetdT(fDT);
    vPosStart = vPos;

    const float F = DriveBump();
    const float mg = fGravity * pBody->fMass;
    const float S = AreaSin(F, mg, 0.0f);
    const float L = LimiterSmooth(F, mg, 1.15f * mg);
    const float N = (L - S * mg) * fHighPowerRate + S * mg;
    fLoad = N / mg;

    const float D = pAero->fC0 + fU * (pAero->fC1 + pAero->fC2 * fU);
    DriveYaw(N + D, std::clamp(fLoad, 0.0f, 1.6f));

    vPos += RoadSidePush();
    const float turn = EulerYaw.fDTh + RoadDirect(fCurveR);

    vVel = mFrame.GetMul({EulerP.vVel.y, EulerV.fVel, EulerP.vVel.x});
    vDisp = mFrame.GetMul({EulerP.vDisp.y, EulerV.fDisp, EulerP.vDisp.x});
    if (vDisp.Length2() > 16.0f)
        vPos += vDisp;

    CMatrix rot;
    rot.Set(CAngle::FromRad(turn), 1, {});
    SetFrame(mFrame.GetMul(rot));

    bReverseLimit = false;
    if (!bFreeReverse) {
        CVector3 corr;
        bReverseLimit = Slit.LimitReverse(&corr, vPos, 30000.0f, 13888.889f);
        vPos += corr;
        Body.vPos += corr;
        if (bReverseLimit)
            EulerP.LimitSpeed(13888.889f);
    }
    Body.PreDrive(mFrame, vPos, Touch.Plain, EulerP.vAcc);
}

void CMachine::LimitBump() {
    const float limit = Sus.Spring.pData->fLower + pBody->fHeight;
    if (fHeight <= limit) {
        vPos += mFrame.Row(1) * (limit - fHeight);
        vVelLocal.y = std::max(vVelLocal.y, -SusTableRange());
    }
}

void CMachine::PostDrive() {
    SetNextSystem();
    LimitBump();
    Body.PostDrive_Basic(Touch.Plain);
    Body.DriveWheel(CAngle::FromRad(IO.fHandle * pBody->fSteerMax), Trans.Wheel.aRot);
    vPos += Body.vPushOut;
    Slit.fPXPrev = Slit.fPX;
    Slit.fOdoPrev = Slit.fOdo;
    Slit.fOdoMaxPrev = Slit.fOdoMax;
    Slit.Consist(CVector2(Touch.Plain.vPos.z, Touch.Plain.vPos.x));
    Slit.fOdoMax = std::max(Slit.fOdoMax, Slit.fOdo);
    Set_SE_Effect_Reactive();
}

void CMachine::ForceBindOdoPX(float odo, float px) {
    Slit.Consist(odo, px);
    vPos.x = Slit.vPos.y;
    vPos.z = Slit.vPos.x;
}

void CMachine::PrepHit() {
    Hit.Prep(Body.mBody, Body.vPos, vVel * (Band.fBoost * Multi.fSpeedScale));
}

void CMachine::HitReaction() {
    CVector3 p = Hit.Car.vPushBack * 2.1f;
    CVector3 q = Hit.Car.vDSpeed * (1.1f * fRatio65 / (Band.fBoost * Multi.fSpeedScale));
    if (eHitReaction == EHitReaction_Target && Hit.Car.bHit && Hit.Car.nKind <= 3) {
        const CVector2 t = Slit.GetTangent(); // (z, x)
        const float pt = p.x * t.y + p.z * t.x;
        if (pt > 0.0f) {
            const float qt = q.x * t.y + q.z * t.x;
            p.x -= t.y * pt;
            p.z -= t.x * pt;
            q.x -= t.y * qt;
            q.z -= t.x * qt;
        }
    }
    vPos += p;
    Body.vPos += p;
    vVel += q;
    vVelLocal += mFrameT.GetMul(q);
}

void CMachine::WallReaction() {
    Hit.CourseHit(Body.vPosPrev, Slit);
    const SHitPushBack& w = Hit.Wall;
    if (!w.bHit)
        return;
    vPos += w.vPushBack;
    Body.vPos += w.vPushBack;
    const float v = fV;
    const float keep = Wedge(v, 41666.66f, 27777.777f);
    CVector3 d = w.vDSpeed * (1.0f / (pPower->fPower[1] * pPower->fPower[0]));
    const float I = w.fDSpeed;
    float T, f;
    if (eWallReaction == EWallReaction_Battle && w.bHitPrev && Hit.Car.bHit && Hit.Car.nKind <= 3) {
        T = v;
        f = 1.0f;
    } else {
        const SAreaData* area = Slit.GetArea();
        const float c =
            area != nullptr ? PaceMaker.Blend(area->GetSpeedCell(Slit.GetAZ()).fSpeed) - 4722.222f : v;
        const float lo = std::min(v, c), hi = std::max(v, c);
        T = I < 8000.0f ? UnivWedge(I, 0.0f, 8000.0f, hi, lo)
                        : UnivWedge(I, 8000.0f, 55555.555f, lo, 1388.8889f);
        f = v >= 27777.777f ? std::clamp(T / v, 0.0f, 1.0f) : 1.0f;
    }
    const float a = Wedge(I, 83333.33f, 55555.555f);
    const float b = Wedge(I, 69444.445f, 0.0f);
    d.y = d.y + (a * 6000.0f + 4000.0f) * b;
    const float e = a * 0.18f;
    vVel = d * e + (vVel + d * keep) * f;
    const CVector3 dl = mFrameT.GetMul(d);
    vVelLocal = dl * e + (vVelLocal + dl * keep) * f;
    SE.nWallScrape = (I < 9722.222f && v - T > 9722.222f) ? 1 : 0;
}

} // namespace Vorq
