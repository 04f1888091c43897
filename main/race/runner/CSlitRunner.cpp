#include "main/race/runner/CSlitRunner.h"

#include "main/race/course/StageData.h"
#include "main/race/sys/VorqMessage.h"

#include <algorithm>
#include <memory>

namespace Vorq {

float gSlitRunnerFirstOdo = 7000000.0f;

namespace {
std::unique_ptr<CSlitRunner> sRunner;
std::unique_ptr<CIO> sIO;
} // namespace

void CSlitRunner::Init() {
    Init(StageAry[EStage_Dev_OsAround].ppArea);
}

void CSlitRunner::Init(SAreaData* const* list) {
    Init_AllArea();
    ppList = list;
    AreaProc.Init(list);
    Slit.Init(AreaProc);
    fOdo = 1000.0f;
    fPX = 0.0f;
}

void CSlitRunner::SetFirstPos(float odo, float px) {
    if (ppList == nullptr || ppList[0] == nullptr)
        return;
    fOdo = odo;
    fPX = px;
    Slit.SetFirst(ppList[0], odo, 0.0f, px);
    // A start beyond the first area lands further round the loop, counted from that area's
    // start; continue from there rather than pull the position back to the requested odo.
    fOdo = Slit.fOdo;
}

void CSlitRunner::Drive(CIOBase& io) {
    fOdo += (io.fAccel - io.fBrake) * 2200.0f;
    fPX += io.fHandle * -200.0f;
    Slit.Consist(fOdo, fPX);
    fPX = std::max(std::min(fPX, Slit.fPXRight), Slit.fPXLeft);
    Slit.MoveSX(fPX + Slit.fSXSpline);

    MesOutput(0, 9, "Odo=%9.1f / PX=%7.1f", fOdo, fPX);
    MesOutput(0, 10, "Odo=%9.1f / PX=%7.1f", Slit.fOdo, Slit.fPX);
    const float invR = Slit.GetApproxInvR_Sporadically(0.0f, 30000.0f);
    MesOutput(0, 12, "Radius = %f ", invR != 0.0f ? 1.0f / invR : 0.0f);
}

void CSlitRunner::GetCamera(CCamera* cam) const {
    *cam = MakeRunnerCamera({Slit.vPos.y, Slit.fY, Slit.vPos.x}, Slit.aPhi);
}

void VorqSlitRunnerInit() {
    sRunner = std::make_unique<CSlitRunner>();
    sIO = std::make_unique<CIO>();
    sIO->Reset();
    sRunner->Init();
    sRunner->SetFirstPos(gSlitRunnerFirstOdo, 100.0f);
}

void VorqSlitRunnerExec(CCamera* cam) {
    if (!sRunner)
        return;
    sRunner->Drive(*sIO);
    if (cam != nullptr)
        sRunner->GetCamera(cam);
}

void VorqSlitRunnerExit() {
    sIO.reset();
    sRunner.reset();
}

void VorqSlitRunnerSetIODummy(float handle, float accel, float brake) {
    if (!sIO)
        return;
    sIO->fHandle = handle;
    sIO->fAccel = accel;
    sIO->fBrake = brake;
}

CSlit* VorqSlitRunnerGetInfoDummy() {
    return sRunner ? &sRunner->Slit : nullptr;
}

} // namespace Vorq
