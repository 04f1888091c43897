#include "main/race/runner/CSlitRunner2.h"

#include "main/race/course/StageData.h"
#include "main/race/sys/VorqMessage.h"

#include <cmath>
#include <memory>

namespace Vorq {

namespace {
constexpr float kTurnPerStep = 0.020933336f; // rad at full lock
constexpr float kStep = 1200.0f;

std::unique_ptr<CSlitRunner2> sRunner;
std::unique_ptr<CIO> sIO;

geo::CVector3 WorldPoint(const CSlit& s) {
    return {s.vPos.y, s.fY, s.vPos.x};
}
} // namespace

void CSlitRunner2::Init() {
    Init(StageAry[EStage_Dev_OsAround].ppArea);
}

void CSlitRunner2::Init(SAreaData* const* list) {
    Init_AllArea();
    ppList = list;
    AreaProc.Init(list);
    Slit.Init(AreaProc);
    vPos = vPosPrev = {};
    aHeading = {};
}

void CSlitRunner2::SetFirstPos(float odo, float px) {
    if (ppList == nullptr || ppList[0] == nullptr)
        return;
    Slit.SetFirst(ppList[0], odo, 0.0f, px);
    vPos = vPosPrev = WorldPoint(Slit);
    aHeading = Slit.aPhi;
}

void CSlitRunner2::Drive(CIOBase& io) {
    vPosPrev = vPos;
    aHeading += geo::CAngle::FromRad(io.fHandle * kTurnPerStep);
    const float step = (io.fAccel - io.fBrake) * kStep;
    const float h = aHeading.Rad();
    vPos.x += std::sin(h) * step;
    vPos.z += std::cos(h) * step;
    Slit.Consist(geo::CVector2(vPos.z, vPos.x));
    // keep the point on the road surface so the camera follows the road's height
    vPos.y = Slit.fY;

    MesOutput(0, 8, "nSectionCur = %d", Slit.nSectionCur);
    MesOutput(0, 9, "Odo=%9.1f / PX=%7.1f", Slit.fOdo, Slit.fPX);
    MesOutput(0, 10, "Odo=%9.1f / PX=%7.1f", Slit.fOdo, Slit.fSX);
    const float invR = Slit.GetApproxInvR_Sporadically(0.0f, 30000.0f);
    MesOutput(0, 12, "Radius = %f ", invR != 0.0f ? 1.0f / invR : 0.0f);
}

void CSlitRunner2::GetCamera(CCamera* cam) const {
    *cam = MakeRunnerCamera(vPos, aHeading);
}

void VorqSlitRunner2Init() {
    sRunner = std::make_unique<CSlitRunner2>();
    sIO = std::make_unique<CIO>();
    sIO->Reset();
    sRunner->Init();
    sRunner->SetFirstPos(10000.0f, 100.0f);
}

void VorqSlitRunner2Exec(CCamera* cam) {
    if (!sRunner)
        return;
    sRunner->Drive(*sIO);
    if (cam != nullptr)
        sRunner->GetCamera(cam);
}

void VorqSlitRunner2Exit() {
    sIO.reset();
    sRunner.reset();
}

void VorqSlitRunner2SetIODummy(float handle, float accel, float brake) {
    if (!sIO)
        return;
    sIO->fHandle = handle;
    sIO->fAccel = accel;
    sIO->fBrake = brake;
}

CSlit* VorqSlitRunner2GetInfoDummy() {
    return sRunner ? &sRunner->Slit : nullptr;
}

} // namespace Vorq
