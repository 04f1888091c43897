#include "main/race/other/COtherGen.h"

#include "main/race/control/clCarDispManager.h"
#include "main/race/other/SLxPacketOther.h"

#include <algorithm>

namespace Vorq {

namespace {

constexpr float kAbsent = -1e10f;
// Traffic is placed only while the leader is more than 35 km/h faster than it.
constexpr float kLeadMargin = 9722.222f;

clCarDispManager* Disp() {
    return teSingleton<clCarDispManager>::getInstance();
}

} // namespace

COtherGen::COtherGen() = default;

float COtherGen::NextVariation() {
    nVariationState = nVariationState * 1664525u + 1013904223u;
    return static_cast<float>(nVariationState >> 8) * 5.9604645e-08f;
}

void COtherGen::Init(const SOtherDisposalConfig& config, int seed, CAreaProcessorBase& processor, int lxNum,
                     int selfPlayerNo) {
    nVariationState = 120;
    Disposal.Init(config, seed, processor, lxNum, selfPlayerNo);
    const int lx = std::clamp(lxNum, 0, 3);
    nActiveNum = kLxOtherNumPerPcb[lx];
    nSerialNext = 100 + lxNum;
    nSerialStep = lxNum + 1;
    AreaProcBranch0.nSide = 0;
    AreaProcBranch1.nSide = 1;
    std::fill(std::begin(abAlive), std::end(abAlive), false);
}

void COtherGen::SetFirst(SAreaProcessorInfo& info, float areaStart, float distanceInArea) {
    Disposal.SetFirst(info, areaStart, distanceInArea);
}

void COtherGen::Retire(int slot) {
    abAlive[slot] = false;
    aCar[slot].End();
    if (clCarDispManager* m = Disp())
        m->freeOtherCar(slot + 4);
}

void COtherGen::DriveLife(const CSlit& player, const float* odo, const float* speed,
                          const CPaceMaker* const* pace, const float* paceScale) {
    for (int i = 0; i < nActiveNum; ++i) {
        if (!abAlive[i])
            continue;
        const float d = aCar[i].Slit.fOdo;
        bool keep = false;
        for (int k = 0; k < 4; ++k)
            keep = keep || (odo[k] - KEEP_BEHIND < d && d < odo[k] + KEEP_AHEAD);
        if (!keep) {
            // The display slot goes back before the car ends.
            abAlive[i] = false;
            if (clCarDispManager* m = Disp())
                m->freeOtherCar(i + 4);
            aCar[i].End();
        }
    }

    float leadOdo = kAbsent;
    float leadSpeed = 0.0f;
    float leadScale = 1.0f;
    const CPaceMaker* leadPace = nullptr;
    if (odo[0] > kAbsent) {
        leadOdo = odo[0];
        leadSpeed = speed[0];
        leadScale = paceScale[0];
        leadPace = pace[0];
    }
    for (int k = 1; k < 4; ++k) {
        if (odo[k] > leadOdo) {
            leadOdo = odo[k];
            leadSpeed = speed[k];
            leadScale = paceScale[k];
            leadPace = pace[k];
        }
    }
    // The leader's pace model decides the seek window; without one there is nothing to seek by.
    if (leadPace == nullptr)
        return;
    const SOtherDisposalInfo info = Disposal.GetDisposalInfo(leadOdo, *leadPace, leadScale);
    if (info.pArea == nullptr)
        return;
    if (Disposal.fSpeed + kLeadMargin >= leadSpeed)
        return;
    Place(player, info);
}

void COtherGen::Place(const CSlit& player, const SOtherDisposalInfo& info) {
    int slot = -1;
    for (int i = 0; i < nActiveNum; ++i) {
        if (!abAlive[i]) {
            slot = i;
            break;
        }
    }
    if (slot < 0)
        return;
    const int displayId = slot + 4;
    clCarDispManager* m = Disp();
    if (m == nullptr || !m->setupOtherCar(displayId, info.eType))
        return;
    abAlive[slot] = true;

    const int lane = std::clamp(int(info.nLane), 0, 3);
    const float lateral = info.pArea->GetLaneData(info.fAZ).fLanePX[lane];
    CAreaProcessorBase* processor = Disposal.pAreaProc;
    SFirstPoint point;
    const EJctOperation op = processor->GetJctOperation();
    if (op == EJctOperation_Junction || op == EJctOperation_FreeRun) {
        processor = lane >= 2 ? static_cast<CAreaProcessorBase*>(&AreaProcBranch1) : &AreaProcBranch0;
        point.nAreaCur = 0;
        point.pArea = info.pArea;
        point.fAZ = info.fAZ;
        point.fSigmaAZMax = info.fSigma;
        point.fPX = lateral;
    } else {
        point = player.GetFirstPoint(info.fSigma + info.fAZ, lateral);
    }

    aAI[slot].Init(Disposal.fSpeed, lane);
    COtherCar& car = aCar[slot];
    car.Init(displayId, nSerialNext, *COtherSetting::GetSettingPtPt(info.eType), *processor, NextVariation());
    nSerialNext += nSerialStep;
    car.SetFirst(point, Disposal.fSpeed);
    car.PreDrive(1.0f, 0.0f);
    car.PostDrive();
}

void COtherGen::AIDrive() {
    for (int i = 0; i < nActiveNum; ++i)
        if (abAlive[i])
            aAI[i].Drive(aCar[i]);
}

void COtherGen::CarPreDrive() {
    for (int i = 0; i < SLOT_NUM; ++i)
        if (abAlive[i])
            aCar[i].PreDrive(aAI[i].fTargetSpeed, aAI[i].fSteer);
}

void COtherGen::CarPrepHit() {
    for (int i = 0; i < SLOT_NUM; ++i)
        if (abAlive[i])
            aCar[i].PrepHit();
}

void COtherGen::CarRegistHit(CHitDriver* solver) {
    if (solver == nullptr)
        return;
    for (int i = 0; i < SLOT_NUM; ++i)
        if (abAlive[i])
            solver->Regist(aCar[i].Hit);
}

void COtherGen::CarHitReaction() {
    for (int i = 0; i < SLOT_NUM; ++i)
        if (abAlive[i])
            aCar[i].HitReaction();
}

void COtherGen::CarWallReaction() {
    for (int i = 0; i < SLOT_NUM; ++i)
        if (abAlive[i])
            aCar[i].WallReaction();
}

void COtherGen::CarPostDrive() {
    for (int i = 0; i < SLOT_NUM; ++i)
        if (abAlive[i])
            aCar[i].PostDrive();
}

void COtherGen::CarReqSE() {
    for (int i = 0; i < SLOT_NUM; ++i)
        if (abAlive[i])
            CSE::Ot_Req(&aCar[i].SE);
}

void COtherGen::GetLxPacket(SLxPacketOther* records) const {
    for (int i = 0; i < nActiveNum; ++i) {
        if (abAlive[i]) {
            aCar[i].GetLxPacket(&records[i]);
        } else {
            records[i] = SLxPacketOther{};
            records[i].nSerial = 0;
        }
    }
}

bool COtherGen::GetInfoOtherCarDisp(int displayId, SInfoCarDisp* disp, SInfoCarEffect* effect) const {
    const int slot = displayId - 4;
    if (slot < 0 || slot >= SLOT_NUM || !abAlive[slot] || disp == nullptr)
        return false;
    aCar[slot].GetInfoCarDisp(disp);
    if (effect != nullptr)
        *effect = SInfoCarEffect{};
    return true;
}

void COtherGen::ForceSweep() {
    for (int i = 0; i < nActiveNum; ++i)
        if (abAlive[i])
            Retire(i);
}

void COtherGen::End() {
    ForceSweep();
    Disposal.RandomTable.End();
}

} // namespace Vorq
