#include "main/race/seq/CSeqCam.h"

#include "main/race/boundary/VorqConv.h"
#include "main/race/car/CMachine.h"
#include "main/race/control/CSeq.h"
#include "main/race/curve/Curve.h"
#include "main/race/seq/CState.h"
#include "main/race/seq/CTimeKeeper.h"
#include "main/race/sys/VorqMessage.h"

#include <algorithm>
#include <cmath>

namespace Vorq {

namespace {

// Through 16-bit angle units and back, as the curve functions do.
float AtanDeg(float y, float x) {
    const float units = std::trunc(std::atan2(y, x) * 10430.378f);
    return units / 10430.378f * 57.295776f;
}

void Copy(SInfoCarCamera* cam, const SCamInfo& info) {
    const SInfoCarCamera r = info.Get();
    cam->mView = r.mView;
    cam->fFovY = r.fFovY;
    cam->fNear = r.fNear;
    cam->fSpeedEffect1 = r.fSpeedEffect1;
    cam->fSpeedEffect2 = r.fSpeedEffect2;
}

} // namespace

geo::CVector3 CoursePoint(const CSlit& slit) {
    return {slit.vPos.y, slit.fY, slit.vPos.x};
}

void SCamInfo::Set(const SInfoCarCamera& record) {
    Zuz::Math::kvMatrix44f inv;
    inv.invert(record.mView);
    const geo::CMatrix m = ConvMat(inv);
    vPos = m.GetPos() * 100.0f;
    vView = m.Row(2);
    geo::CEuler e;
    e.Set(m, geo::CEuler::ZXY);
    aRoll = e.z;
    fFov = record.fFovY * 57.295776f;
}

SInfoCarCamera SCamInfo::Get() const {
    geo::CMatrix frame;
    frame.LookAt({0, 0, 0}, geo::CVector3{0, 0, 0} - vView, {0, 1, 0});
    geo::CMatrix roll;
    roll.Set(aRoll, 2, {});
    frame = roll.GetMul(frame);
    frame.SetPos(vPos * 0.01f);
    SInfoCarCamera r{};
    Zuz::Math::kvMatrix44f m = ConvMat(frame);
    r.mView.invert(m);
    r.fFovY = fFov * 0.017453294f;
    r.fNear = 5.0f;
    r.fSpeedEffect1 = r.fSpeedEffect2 = 0.0f;
    return r;
}

SCamInfo SCamInfo::Bridge(const SCamInfo& b, float t) const {
    SCamInfo r;
    r.vPos = vPos + (b.vPos - vPos) * t;
    r.fFov = fFov + (b.fFov - fFov) * t;
    const geo::CVector3 v = vView + (b.vView - vView) * t;
    r.vView = v.Length() > 0.0f ? v.GetNormalize() : vView;
    const int16_t diff = int16_t(uint16_t(b.aRoll.Units()) - uint16_t(aRoll.Units()));
    r.aRoll = geo::CAngle::FromUnits(int16_t(aRoll.Units() + int16_t(std::trunc(t * float(diff)))));
    return r;
}

void SCamInfo::Print() const {
    MesPrint("PCam( %d, %d, %d )", int(vPos.x * 0.001f), int(vPos.y * 0.001f), int(vPos.z * 0.001f));
    MesPrint("View( %4.2f, %4.2f, %4.2f )", vView.x, vView.y, vView.z);
    MesPrint("Roll=%4.2f, Fov=%d", float(aRoll.Units()) * 9.58738e-05f, int(fFov));
}

SCamInfo Camlet_FixedPos(const geo::CVector3& eye, const geo::CVector3& target, float fov) {
    SCamInfo c;
    c.vPos = eye;
    c.vView = (eye - target).GetNormalize();
    c.aRoll = geo::CAngle::FromUnits(0);
    c.fFov = fov;
    return c;
}

SCamInfo Camlet_TenMcAndRi(const geo::CVector3& p, const geo::CVector3& q) {
    const geo::CVector3 up{0.0f, 500.0f, 0.0f};
    const geo::CVector3 p1 = p + up;
    const geo::CVector3 q1 = q + up;
    const float d = (p1 - q1).Length();
    const geo::CVector3 m = (p1 + q1) * 0.5f;
    const float dm = d / 1000.0f;
    const float k = 1.0f / (1.0f + dm * dm / 9.0f);
    const geo::CVector3 look = q1 + (m - q1) * k;
    const geo::CVector3 eye = m + (m - q1).GetNormalize() * 5000.0f + geo::CVector3{0.0f, 1500.0f, 0.0f};
    SCamInfo c = Camlet_FixedPos(eye, look, 0.0f);
    c.aRoll = geo::CAngle::FromUnits(3640);
    c.fFov = 2.0f * AtanDeg(2400.0f, (eye - look).Length());
    return c;
}

SCamInfo Camlet_TenRiRoll(const CSlit& rival, float r) {
    const float s = Smooth(r, 0.4f, 0.999f, 1.0f, 0.0f);
    geo::CVector3 eye = rival.OdoSX2World(rival.fOdo + 10000.0f, rival.fSX);
    eye.y += 1000.0f;
    geo::CVector3 look = CoursePoint(rival);
    const float dist = (eye - look).Length();
    look.y += 500.0f;
    SCamInfo c = Camlet_FixedPos(eye, look, 0.0f);
    c.aRoll = geo::CAngle::FromDeg(300.0f * s + 30.0f);
    c.fFov = std::clamp(2.0f * AtanDeg(10000.0f - 7700.0f * s, dist), 6.0f, 90.0f);
    return c;
}

SCamInfo Camlet_TenMcFront(const CSlit& player, float px) {
    geo::CVector3 eye = player.OdoSX2World(player.fOdo + 12000.0f, px);
    eye.y += 1000.0f;
    geo::CVector3 look = CoursePoint(player);
    look.y += 1400.0f;
    return Camlet_FixedPos(eye, look, 22.0f);
}

void CSeqCamGoal::Init() {
    eState = 0;
    fSec = 0.0f;
}

void CSeqCamGoal::Drive(SInfoCarCamera* cam) {
    if (eState == 0) {
        const bool ten = CSeq::pConfig != nullptr && CSeq::pConfig->eGameMode == EGameMode_TenFight;
        if (ten || CState::OdoListOfFinish.nRank[0] == 0) {
            CamInfo_Store.Set(*cam);
            eState = 1;
            fSec = 0.0f;
        }
        return;
    }
    fSec += 0.016666668f;
    const geo::CVector3 car = CSeq::pMachine != nullptr ? CSeq::pMachine->vPos : geo::CVector3{};
    const SCamInfo target = Camlet_FixedPos(CamInfo_Store.vPos, car, 73.0f);
    const float t = std::clamp(AreaSin(fSec, 1.0f, 0.0f), 0.0f, 1.0f);
    Copy(cam, CamInfo_Store.Bridge(target, t));
}

void CSeqCamTen::Drive(SInfoCarCamera* cam, CSlit player, CSlit rival) {
    if (CTenSeq::nPhase == 0)
        First(cam, player, rival);
    else if (CTenSeq::nPhase >= CTenSeq::nMaxPhase - 1)
        Boss(cam, player, rival);
    else
        Normal(cam, player, rival);
}

void CSeqCamTen::First(SInfoCarCamera* cam, const CSlit& player, const CSlit& rival) {
    const float c = CTenSeq::fTDec_CountDown;
    auto w = [c](float a, float b) { return UnivWedge(c, a, b, 1.0f, 0.0f); };
    auto S = [](float x, float a, float b) { return Smooth(x, a, b, 1.0f, 0.0f); };
    SCamInfo K;
    K.Set(*cam);
    const SCamInfo A = Camlet_TenMcFront(player, rival.fPX);
    const SCamInfo B = Camlet_TenMcAndRi(CoursePoint(player), CoursePoint(rival));
    SCamInfo D = A.Bridge(B, S(w(4.5f, 6.5f), 0.49f, 0.51f));
    D.fFov = 35.0f - (35.0f - B.fFov) * S(w(4.5f, 5.5f), 0.2f, 0.8f);
    Copy(cam, D.Bridge(K, S(w(2.2f, 3.2f), 0.25f, 0.75f)));
}

void CSeqCamTen::Normal(SInfoCarCamera* cam, const CSlit& player, const CSlit& rival) {
    const float c = CTenSeq::fTDec_CountDown;
    SCamInfo K;
    K.Set(*cam);
    const float t = Smooth(UnivWedge(c, 2.3f, 3.8f, 1.0f, 0.0f), 0.25f, 0.7f, 1.0f, 0.0f);
    Copy(cam, Camlet_TenMcAndRi(CoursePoint(player), CoursePoint(rival)).Bridge(K, t));
}

void CSeqCamTen::Boss(SInfoCarCamera* cam, const CSlit&, const CSlit& rival) {
    const float c = CTenSeq::fTDec_CountDown;
    SCamInfo K;
    K.Set(*cam);
    const float t = Smooth(UnivWedge(c, 2.0f, 4.0f, 1.0f, 0.0f), 0.25f, 0.75f, 1.0f, 0.0f);
    Copy(cam, Camlet_TenRiRoll(rival, UnivWedge(c, 5.5f, 7.7f, 1.0f, 0.0f)).Bridge(K, t));
}

} // namespace Vorq
