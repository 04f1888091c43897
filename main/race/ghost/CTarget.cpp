#include "main/race/ghost/CTarget.h"

#include "main/race/curve/Curve.h"
#include "main/race/ghost/CGhost.h"

#include <cmath>

namespace Vorq {

namespace {

geo::CVector3 WorldPoint(const CSlit& slit) {
    return {slit.vPos.y, slit.fY, slit.vPos.x};
}

float Clamp(float v, float lo, float hi) {
    if (v > hi)
        return hi;
    return v > lo ? v : lo;
}

} // namespace

bool CTarget::Init(int index, const STargetSettingSet& set, const char* file) {
    fInter = 0.0f;
    Sampler.Release();
    Sampler.SetFileName(file);
    Sampler.bSampling = false;
    Sampler.nFrame = 0;
    Sampler.nInterval = 3;
    Sampler.HitInfo.Reset();
    nIndex = index;
    nKind = set.nCarType;
    if (!Sampler.Load())
        return false;
    if (Sampler.nSampleNum < SAMPLE_MIN) {
        Sampler.Release();
        return false;
    }
    Sampler.SmoothCarHit(true);
    SamplerDual.Copy(Sampler);
    AreaProc.Init(Sampler.pAreaPtAry.get());
    SlitTrail.Init(AreaProc);
    Slit.Init(AreaProc);
    Env = set.Env;
    Hit.Init(set.HitBox, nIndex, nKind);
    Band.Init(set.Band, CBand::KIND_PERSON);
    Press.SetHead(Env.fDT, 1.0f, 1.0f, 1.0f);
    Press.fSpeed = 0.0f;
    Press.vPos = Press.vVel = Press.vDisp = Press.vAcc = {};
    pBodyData = &set.Body;
    Body.Init(set.Body, -90.0f, 120.0f, set.Body.fRadiusF);
    SE.Init(Sampler.GetMaxSpeed(), 8900.0f, 1.0f);
    return true;
}

bool CTarget::RunLasts() const {
    return fInter < float(Sampler.nSampleNum - 1) * float(Sampler.nInterval);
}

SSampleInfo070426 CTarget::GetSample_Dual(float t, float w) const {
    return Sampler.GetSample(t).Bridge(SamplerDual.GetSample(t), w);
}

void CTarget::SetFirst() {
    fDualRate = 1.0f;
    const SSampleInfo070426 s = GetSample_Dual(0.0f, fDualRate);
    const SSampleInfo070426& s0 = Sampler.pSampleAry[0];
    SlitTrail.SetFirst(pAreaAry[s0.eArea], s0.fOdo, 0.0f, s0.fPX);
    Slit.SetFirst(pAreaAry[s0.eArea], s0.fOdo, 0.0f, s0.fPX);
    SlitTrail.Consist(s.fOdo, s.fPX);
    vTrailPos = vTrailPosPrev = WorldPoint(SlitTrail);
    vTrailVel = {};
    TrailRot = s.Rot;
    Press.vPos = Press.vVel = Press.vDisp = {};
    Side.SetHead(Env.fDT, 1.0f, 1.4f, 1.0f);
    Side.fPos = Side.fVel = Side.fAcc = 0.0f;

    vPos = vTrailPos;
    Slit.fPXPrev = Slit.fPX;
    Slit.fOdoPrev = Slit.fOdo;
    Slit.fOdoMaxPrev = Slit.fOdoMax;
    Slit.Consist(geo::CVector2{vPos.z, vPos.x});
    Slit.fOdoMax = Slit.fOdo;
    vPos.y = Slit.fY + s.fH;
    vVel = {};
    vPosPrev = vPos;

    Matrix.Set(TrailRot, {});
    Hit.SetFirstPos(Matrix, vPos);
    Band.Reset();
    Body.SetFirst(Matrix, vPos);
    Plain.vNormal = Matrix.Row(1);
    Plain.vPos = WorldPoint(Slit);
    Touch.SetPlain(Matrix, vPos, *pBodyData, Slit);
    aWheelRot = geo::CAngle();
    SE.SetFirst(0.0f);
    Current = s;
}

float CTarget::DrivePotential(const COtherGen* traffic, const SSampleInfo070426& s) {
    Potential.Prep(GetPotentialInfo());
    if (traffic != nullptr) {
        Potential.AddChartOtherGen(*traffic, true);
        Potential.ValleyChart(s.fPX);
    }
    Potential.AddChartLaneSide(s.fPX - 2500.0f, s.fPX + 2500.0f);
    // With nothing pressing on the car it simply holds the run line.
    if (Potential.fChart[CPotential::OWN] < 200.0f) {
        Potential.Prep(Potential.Owner);
        Potential.AddChart_Tracking(s.fPX, 0.5f);
    }
    Potential.DispChart(0, 16);
    return Clamp(Potential.GetSteer(), -1.0f, 1.0f);
}

void CTarget::DriveSideOfs(float steer) {
    const float d = Side.fPos;
    const float v = Side.fVel;
    const float k = UnivWedge(Current.fSpeed, 1388.8889f, 16666.666f, 0.0f, 1.0f);
    const float a = AreaSin(std::fabs(v), 2700.0f, 0.0f);
    float e = Clamp((std::fabs(d) - 2500.0f) * 53.033333f, 0.0f, 159100.0f);
    if (d > 0.0f)
        e = -e;
    Side.fPos = Clamp(d, -3000.0f, 3000.0f);
    Side.Drive(e + (3.7f - 0.5f * a) * (k * steer * 4300.0f - v));
}

void CTarget::DrivePress() {
    const float g = Env.fGravity;
    const float damp = std::sqrt(0.0009375f * g);
    Press.Drive(Press.vPos * (-0.000625f * g) - Press.vVel * damp);
}

void CTarget::PreDrive(const COtherGen* traffic) {
    if (!RunLasts())
        return;
    const SSampleInfo070426 s = GetSample_Dual(fInter, fDualRate);
    Current = s;
    vTrailPosPrev = vTrailPos;
    SlitTrail.Consist(s.fOdo, s.fPX);
    vTrailPos = WorldPoint(SlitTrail);
    vTrailVel = (vTrailPos - vTrailPosPrev).GetNormalize() * s.fSpeed;
    TrailRot = s.Rot;

    const float steer = DrivePotential(traffic, s);
    DriveSideOfs(steer);
    DrivePress();

    const geo::CMatrix frame = Slit.GetMatrix();
    const geo::CVector3 r0 = frame.Row(0);
    const geo::CVector3 r2 = frame.Row(2);
    const geo::CVector2 p = Press.vPos;
    const float lat = p.x * r0.z + p.y * r0.x;
    const float lon = 0.4f * (p.x * r2.z + p.y * r2.x);
    vPosPrev = vPos;
    vPos = vTrailPos + r0 * lat + r2 * lon;

    Slit.fPXPrev = Slit.fPX;
    Slit.fOdoPrev = Slit.fOdo;
    Slit.fOdoMaxPrev = Slit.fOdoMax;
    Slit.Consist(geo::CVector2{vPos.z, vPos.x});
    Slit.MoveSX(Slit.fSX + Side.fPos);
    vPos = WorldPoint(Slit);
    vPos.y += s.fH;

    vVel = {Press.vVel.y + vTrailVel.x, vTrailVel.y, Press.vVel.x + vTrailVel.z};

    geo::CEuler rot = TrailRot;
    if (Side.fPos != 0.0f && vVel.Length2() > 0.0f) {
        const float v = Side.fVel;
        const float lx = Slit.vSide.y;
        const float lz = Slit.vSide.x;
        const geo::CAngle moved =
            geo::CAngle::FromUnitsF(std::atan2(-(vVel.x + v * lx), -(vVel.z + v * lz)) * 10430.378f);
        const geo::CAngle along = geo::CAngle::FromUnitsF(std::atan2(-vVel.x, -vVel.z) * 10430.378f);
        rot.y += moved - along;
    }
    Matrix.Set(rot, {});
    Body.PreDrive_Basic(Matrix, vPos);
}

void CTarget::PrepHit() {
    if (RunLasts())
        Hit.Prep(Matrix, vPos, vVel);
}

void CTarget::HitReaction() {
    if (!RunLasts())
        return;
    const geo::CVector3 b = Hit.Car.vPushBack;
    const geo::CVector3 u = Hit.Car.vDSpeed;
    const float dx = Slit.vTangent.y;
    const float dz = Slit.vTangent.x;
    const float f = b.x * dx + b.z * dz;
    if (Hit.Car.bHit && Hit.Car.nKind == 0 && f < 0.0f) {
        // Pushed back by the player: the opponent loses ground on its run.
        const geo::CVector3 push{b.x + f * dx, b.y, b.z + f * dz};
        vTrailPos += push;
        vPos += push;
        SlitTrail.Consist(geo::CVector2{vTrailPos.z, vTrailPos.x});
        fInter = Sampler.InterFromOdo_Dual(SamplerDual.pSampleAry.get(), fDualRate, SlitTrail.fOdo, fInter);
        const SSampleInfo070426 s = GetSample_Dual(fInter, fDualRate);
        SlitTrail.Consist(s.fOdo, s.fPX);
        vTrailPos = WorldPoint(SlitTrail);
    } else {
        Press.vPos += geo::CVector2{b.z, b.x};
        vPos += b;
    }
    Press.vVel += geo::CVector2{u.z, u.x};
    vVel += u;
}

void CTarget::WallReaction() {
    if (!RunLasts())
        return;
    Hit.CourseHit(vPos, Slit);
    const geo::CVector3 w = Hit.Wall.vPushBack;
    Press.vPos += geo::CVector2{w.z, w.x};
    vPos += w;
}

void CTarget::PostDrive() {
    if (!RunLasts())
        return;
    if (pBodyData->fRadiusF > 0.0f)
        aWheelRot += geo::CAngle::FromUnitsF((vPos - vPosPrev).Length() / pBodyData->fRadiusF * 10430.378f);
    Touch.SetPlain(Matrix, vPos, *pBodyData, Slit);
    Plain = Touch.Plain;
    Body.PostDrive_Basic(Plain);
    Body.DriveWheel(geo::CAngle(), aWheelRot);
    Slit.Consist(geo::CVector2{vPos.z, vPos.x});
    if (Slit.fOdo > Slit.fOdoMax)
        Slit.fOdoMax = Slit.fOdo;

    // The run is replayed at the pace the band asks for, corrected for the band factor the
    // recorded car ran with.
    const SSampleInfo070426 s = GetSample_Dual(fInter, fDualRate);
    const float rate = s.fBoost > 0.0f ? Clamp(1.0f / s.fBoost, 0.3f, 4.0f) : 1.0f;
    fInter += rate * Band.fBoost;
    SE.Drive(vPos, vVel.Length());
}

void CTarget::PrepBand() {
    if (RunLasts())
        Band.fOdo = Slit.fOdo;
}

SSampleInfo070426 CTarget::GetSampleInfo() const {
    SSampleInfo070426 s;
    s.fOdo = Slit.fOdo;
    s.fPX = Slit.fPX;
    s.fH = vPos.y - Slit.fY;
    s.fSpeed = vVel.Length();
    s.Rot.Set(Matrix, geo::CEuler::ZXY);
    const SAreaData* area = Slit.GetArea();
    s.eArea = area != nullptr ? area->eAreaId : EAreaId_NONE;
    s.fBoost = Band.fBoost;
    s.fWall = Hit.Wall.bHit ? Hit.Wall.fDSpeed : 0.0f;
    s.fHit = Hit.Car.fDSpeed;
    s.nHitId = int16_t(Hit.Car.nKind);
    s.nHitType = int16_t(nKind);
    return s;
}

SPotentialInfo CTarget::GetPotentialInfo() const {
    return {nIndex,   ECarType(nKind),           Slit.fOdo, SamplerDual.GetdOdo(fInter),
            Slit.fPX, SamplerDual.GetdPX(fInter)};
}

void CTarget::GetInfoCarDisp(SInfoCarDisp* out) const {
    FillReplayCarDisp(out, Matrix, vPos, Body);
}

void CTarget::GetInfoCarEffect(SInfoCarEffect* out) const {
    *out = SInfoCarEffect{};
    const float speed = vVel.Length();
    if (speed > 0.0f) {
        const float along = std::fabs(vVel.Dot(Matrix.Row(2))) / speed;
        out->fSpinSmokeAry[0] = out->fSpinSmokeAry[1] = UnivWedge(along, 0.93f, 0.99f, 0.8f, 0.0f);
    }
}

void CTarget::GetInfoCarCamera(SInfoCarCamera* out, int) const {
    FillReplayCarCamera(out, Matrix, vPos, pBodyData->fHeight + 1800.0f, 0);
}

void CTarget::End() {
    Sampler.Release();
    SamplerDual.Release();
}

} // namespace Vorq
