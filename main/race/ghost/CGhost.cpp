#include "main/race/ghost/CGhost.h"

#include "main/race/boundary/VorqConv.h"
#include "main/race/car/CSetting.h"
#include "main/race/curve/Curve.h"
#include "main/race/sys/VorqMessage.h"

#include <cmath>

namespace Vorq {

namespace {

constexpr float kLookupStep = 4.5f;

geo::CVector3 WorldPoint(const CSlit& slit, float lift) {
    return {slit.vPos.y, slit.fY + lift, slit.vPos.x};
}

} // namespace

const SGhostSettingSet* CGhostSetting::GetSettingPt(ECarType car, const STireDimension& dim) {
    Set.eCarType = car;
    Set.BodyData = normalBody;
    SetBodyDimension(&Set.BodyData, dim);
    return &Set;
}

bool CGhost::Init(int index, const SGhostSettingSet& set, const char* file) {
    Sampler.Release();
    Sampler.SetFileName(file);
    Sampler.bSampling = false;
    Sampler.nFrame = 0;
    Sampler.nInterval = 3;
    Sampler.HitInfo.Reset();
    nIndex = index;
    eCarType = set.eCarType;
    pBodyData = &set.BodyData;
    if (!Sampler.Load())
        return false;
    if (Sampler.nSampleNum < SAMPLE_MIN) {
        MesPrint(" ########## ERROR ! sample num is less than 0 in CGhost \n");
        MesPrint(" ## file : %s \n", file != nullptr ? file : "");
        Sampler.Release();
        return false;
    }
    AreaProc.Init(Sampler.pAreaPtAry.get());
    Slit.Init(AreaProc);
    Body.Init(*pBodyData, -90.0f, 120.0f, pBodyData->fRadiusF);
    SE.Init(Sampler.GetMaxSpeed(), 8900.0f, 0.35f);
    SE.SetFirst(Sampler.pSampleAry[0].fSpeed);
    return true;
}

void CGhost::SetFirst(float inter) {
    const SSampleInfo070426& s0 = Sampler.pSampleAry[0];
    MesPrint(" ### CGhost::SetFirst Sampler info: area: %d,  az: %f, px : %f \n", int(s0.eArea), s0.fOdo,
             s0.fPX);
    Slit.SetFirst(pAreaAry[s0.eArea], s0.fOdo, 0.0f, s0.fPX);
    fInter = 0.0f;
    Drive(inter);
    vPosPrev = vPos;
    Body.SetFirst(Matrix, vPos);
    Plain.vNormal = Matrix.Row(1);
    Plain.vPos = WorldPoint(Slit, 0.0f);
    Touch.SetPlain(Matrix, vPos, *pBodyData, Slit);
    aWheelRot = geo::CAngle();
}

void CGhost::Drive(float inter) {
    float t = fInter + kLookupStep;
    fInter = inter;
    // Past the run's end every lookup gives the last sample, so the walk stops there.
    const float end = float(Sampler.nSampleNum) * float(Sampler.nInterval) + kLookupStep;
    const float stop = inter < end ? inter : end;
    for (; t < stop; t += kLookupStep) {
        const SSampleInfo070426 s = Sampler.GetSample(t);
        Slit.Consist(s.fOdo, s.fPX);
    }
    const SSampleInfo070426 s = Sampler.GetSample(inter);
    Slit.Consist(s.fOdo, s.fPX);

    vPosPrev = vPos;
    vPos = WorldPoint(Slit, s.fH);
    Matrix.Set(s.Rot, {});

    const geo::CVector3 v = vPos - vPosPrev;
    const float len = v.Length();
    if (len > 0.0f) {
        const float w = UnivWedge(len, 0.0f, 13.888889f, 0.0f, 1.0f);
        float a = w * v.Dot(Matrix.Row(0)) / len;
        a = a > 1.0f ? 1.0f : (a < -1.0f ? -1.0f : a);
        aSlip = geo::CAngle::FromUnitsF(std::asin(a) * 10430.378f);
    } else {
        aSlip = geo::CAngle();
    }
    if (pBodyData->fRadiusF > 0.0f)
        aWheelRot += geo::CAngle::FromUnitsF(len / pBodyData->fRadiusF * 10430.378f);

    Touch.SetPlain(Matrix, vPos, *pBodyData, Slit);
    Body.PreDrive_Basic(Matrix, vPos);
    Body.PostDrive_Basic(Touch.Plain);
    Body.DriveWheel(geo::CAngle(), aWheelRot);
    SE.Drive({}, s.fSpeed);
}

void FillReplayCarDisp(SInfoCarDisp* out, const geo::CMatrix& rotation, const geo::CVector3& pos,
                       const CBodyBasic& body) {
    out->bDisp = true;
    out->bBrakeLamp = false;
    out->bLampSub = false;
    out->bPassing = false;
    geo::CMatrix half;
    half.Set(geo::CAngle::FromUnits(0x8000), 1, {});
    geo::CMatrix m = rotation.GetMul(half);
    m.SetPos(pos * 0.01f);
    ConvMat(&out->mBody, m);
    for (int s = 0; s < 4; ++s) {
        const int w = s ^ 1;
        const float a = float(body.aSpinAry[s].Units()) * 9.58738e-05f;
        geo::CMatrix spin;
        spin.Set(geo::CAngle::FromUnitsF(-a * 10430.378f), 0, {});
        geo::CMatrix tire = body.mWheelAry[w].GetMul(spin);
        tire.SetPos(body.vWheelAry[w] * 0.01f);
        ConvMat(&out->mTireAry[s], tire);
        geo::CMatrix local = body.mWheelLocalAry[w];
        local.SetPos(body.vWheelLocalAry[w] * 0.01f);
        ConvMat(&out->mTireLocalAry[s], local);
        out->fTireSpinAry[s] = a;
    }
}

void FillReplayCarCamera(SInfoCarCamera* out, const geo::CMatrix& rotation, const geo::CVector3& pos,
                         float chaseHeight, int mode) {
    geo::CVector3 eye;
    if (mode == 0)
        eye = pos + rotation.GetMul(geo::CVector3{0.0f, chaseHeight, 5000.0f});
    else
        eye = pos + rotation.Row(1) * 800.0f;
    geo::CMatrix pose = rotation;
    pose.SetPos(eye * 0.01f);
    Zuz::Math::kvMatrix44f m = ConvMat(pose);
    m.invert(m);
    out->mView = m;
    out->fFovY = mode == 0 ? 1.2740905f : 1.1519175f;
    out->fNear = 5.0f;
    out->fSpeedEffect1 = 0.0f;
    out->fSpeedEffect2 = 0.0f;
}

void CGhost::GetInfoCarDisp(SInfoCarDisp* out) const {
    FillReplayCarDisp(out, Matrix, vPos, Body);
}

void CGhost::GetInfoCarEffect(SInfoCarEffect* out) const {
    *out = SInfoCarEffect{};
    const float deg = float(aSlip.Units()) * 0.005493164f;
    out->fSpinSmokeAry[0] = out->fSpinSmokeAry[1] = UnivWedge(deg, 8.0f, 22.0f, 0.0f, 0.75f);
}

void CGhost::GetInfoCarCamera(SInfoCarCamera* out, int mode) const {
    FillReplayCarCamera(out, Matrix, vPos, 1800.3f, mode);
}

void CGhost::End() {
    Sampler.Release();
}

} // namespace Vorq
