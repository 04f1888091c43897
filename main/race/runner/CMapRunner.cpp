#include "main/race/runner/CMapRunner.h"

#include "main/race/boundary/VorqConv.h"
#include "main/race/sys/VorqMessage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Vorq {

namespace {
constexpr float kSideSpeed = 180.0f;   // mm per frame at full stick
constexpr float kAheadSpeed = 3500.0f; // mm per frame at full stick
constexpr float kMarkerStep = 50.0f;
constexpr float kMarkerLimit = 30000.0f;
constexpr float kMarkerScale = 0.15f;
constexpr float kToEngine = 0.01f;
constexpr uint32_t kBitLeft = 0x1, kBitRight = 0x2, kBitPrev = 0x4, kBitNext = 0x8;

constexpr geo::CAngle kHalfTurn = geo::CAngle::FromUnits(32768);

SMapRunnerControls ReadDevice0() {
    return CMapRunner::pReadControls ? CMapRunner::pReadControls() : SMapRunnerControls();
}

geo::CVector3 WorldPoint(const CSlit& s) {
    return {s.vPos.y, s.fY, s.vPos.x};
}
} // namespace

void CMapRunner::Init(CAreaProcessorBase* proc) {
    Slit.Init(*proc);
}

void CMapRunner::SetFirst(SAreaData* area, float az, float px) {
    fOdo = az;
    fPX = px;
    nFrame = 0;
    Slit.SetFirst(area, az, 0.0f, px);
    const float markers[kMarkerNum] = {-8100.0f, -2700.0f, 2700.0f, 8100.0f};
    std::copy(markers, markers + kMarkerNum, fMarkerPX);
    aView = Slit.aPhi + kHalfTurn;
    std::fill(vMarker, vMarker + kMarkerNum, WorldPoint(Slit));
}

void CMapRunner::Drive() {
    const SMapRunnerControls in = ReadDevice0();
    const bool looking = in.fAccel > 0.5f;
    if (!looking) {
        fPX += in.fSteer * std::fabs(in.fSteer) * kSideSpeed;
        fOdo += in.fStick * in.fStick * in.fStick * kAheadSpeed;
        fPX = std::max(std::min(fPX, Slit.fPXRight), Slit.fPXLeft);
    }
    Slit.Consist(fOdo, fPX);

    aView = Slit.aPhi + kHalfTurn;
    if (looking)
        aView += geo::CAngle::FromRad(in.fSteer * geo::CAngle::PIFHALF);

    if (in.nPressed & kBitPrev)
        --nMarkerSel;
    if (in.nPressed & kBitNext)
        ++nMarkerSel;
    nMarkerSel = std::clamp(nMarkerSel, 0, kMarkerNum - 1);

    if (in.nHeld & kBitLeft)
        fMarkerPX[nMarkerSel] -= kMarkerStep;
    if (in.nHeld & kBitRight)
        fMarkerPX[nMarkerSel] += kMarkerStep;
    for (float& px : fMarkerPX)
        px = std::clamp(px, -kMarkerLimit, kMarkerLimit);

    const SLaneData lane = Slit.GetArea()->GetLaneData(Slit.GetAZ());
    const bool onLanes = in.fBrake > 0.5f;
    for (int k = 0; k < kMarkerNum; ++k) {
        const float px = onLanes ? lane.fLanePX[k] : fMarkerPX[k];
        Slit.MoveSX(px + Slit.fSXSpline);
        vMarker[k] = WorldPoint(Slit);
    }
    Slit.MoveSX(fPX + Slit.fSXSpline);
    ++nFrame;
}

void CMapRunner::GetInfoLines(SInfoLine out[kInfoLineNum]) const {
    SAreaData* area = Slit.GetArea();
    const float az = Slit.GetAZ();
    const float lz = Slit.pAreaProc->GetLZ({area, az});
    out[0] = {45, 0, {}};
    std::snprintf(out[0].Text, sizeof out[0].Text, " LZ:%7.1f", lz * 0.001f);
    out[1] = {46, 1, {}};
    std::snprintf(out[1].Text, sizeof out[1].Text, " %s           ", area->pName);
    out[2] = {46, 2, {}};
    std::snprintf(out[2].Text, sizeof out[2].Text, " az:%7.1f  / px:%5d  ", az * 0.001f,
                  static_cast<int>(fPX));
    for (int k = 0; k < kMarkerNum; ++k) {
        SInfoLine& l = out[3 + k];
        l = {50, 3 + k, {}};
        std::snprintf(l.Text, sizeof l.Text, "%s [ %5.0f ]  ", k == nMarkerSel ? ">>" : "  ", fMarkerPX[k]);
    }
}

void CMapRunner::DispInfo() const {
    SInfoLine lines[kInfoLineNum];
    GetInfoLines(lines);
    for (const SInfoLine& l : lines)
        MesOutput(l.nX, l.nY, "%s", l.Text);
}

void CMapRunner::GetInfoCarCamera(SInfoCarCamera* camera) const {
    geo::CMatrix pose;
    pose.Set(aView, 1, {});
    const geo::CVector3 offset = pose.GetMul(geo::CVector3(0.0f, 2100.0f, 8000.0f));
    pose.SetPos((WorldPoint(Slit) + offset) * kToEngine);
    ConvMat(&camera->mView, pose);
    camera->mView.invert(camera->mView);
    camera->fFovY = 73.0f * geo::CAngle::DEG2RAD;
    camera->fNear = 5.0f;
    camera->fSpeedEffect1 = 0.0f;
    camera->fSpeedEffect2 = 0.0f;
}

void CMapRunner::GetInfoCarDisp(SInfoCarDisp* disp) const {
    const int k = nFrame % kMarkerNum;
    geo::CAngle heading = Slit.aPhi;
    if (k == nMarkerSel && (nFrame / kMarkerNum) % 3 == 0)
        heading += kHalfTurn;
    geo::CMatrix pose;
    pose.Set(heading, 1, {});
    for (int r = 0; r < 3; ++r)
        pose.SetRow(r, pose.Row(r) * kMarkerScale);
    pose.SetPos(vMarker[k] * kToEngine);

    ConvMat(&disp->mBody, pose);
    for (int i = 0; i < 4; ++i) {
        disp->mTireAry[i] = disp->mBody;
        disp->mTireLocalAry[i].makeIdentity();
        disp->fTireSpinAry[i] = 0.0f;
    }
    disp->bDisp = true;
    disp->bBrakeLamp = false;
    disp->bLampSub = false;
}

} // namespace Vorq
