#include "main/race/seq/CBranch.h"

#include "main/race/car/CMachine.h"
#include "main/race/control/CSeq.h"
#include "main/race/course/CAreaProcessor.h"
#include "main/race/link/CLinx.h"
#include "main/race/link/CLxRival.h"
#include "main/race/seq/CTimeKeeper.h"
#include "main/race/sys/VorqMessage.h"

#include <algorithm>
#include <cmath>

namespace Vorq {

void CBranch::Init(int random) {
    eState = EBranchState_Not;
    bAutoDecided = false;
    nBattleRandom = random;
}

const char* CBranch::Name_FromState(EBranchState s) {
    switch (s) {
    case EBranchState_NONE:
        return "[NONE] ";
    case EBranchState_Not:
        return "Not   ";
    case EBranchState_SelfCrs:
        return "SelfCrs";
    case EBranchState_WaitAll:
        return "WaitAll";
    default:
        return "[TRMNL]";
    }
}

bool CBranch::CheckOtherPcb_SelfCross() {
    for (int k = 0; k < CLinx::nLxNum; ++k)
        if (CLinx::LxPcb[k].GetRecv().eBranchState == EBranchState_Not)
            return false;
    return true;
}

bool CBranch::CheckOtherPcb_WaitAllPcbCrossed() {
    for (int k = 0; k < CLinx::nLxNum; ++k)
        if (CLinx::LxPcb[k].GetRecv().eBranchState == EBranchState_SelfCrs)
            return false;
    return true;
}

void CBranch::GetAverage(SLxPacketBranch* out) {
    for (int k = 0; k < CLinx::nLxNum; ++k)
        out->Accumulate(CLinx::LxPcb[k].GetRecv().Branch);
    out->Divide(CLinx::nLxNum + 1);
}

void CBranch::PrintStatus() {
    MesPrint("[%s, %d] :", Name_FromState(eState), CLinx::nSelfPcbId);
    for (int k = 0; k < CLinx::nLxNum; ++k)
        MesPrint("%d(%s, %d),", CLinx::LxPcb[k].nPcbId,
                 Name_FromState(EBranchState(CLinx::LxPcb[k].GetRecv().eBranchState)), k);
}

void CBranch::Exec() {
    CAreaProcessorJunction* jct = CSeq::pAreaProc_Junction;
    const CMachine* car = CSeq::pMachine;
    if (jct == nullptr || car == nullptr)
        return;
    const int self = std::clamp(CLinx::nSelfPcbId, 0, 3);

    SLxPacketBranch live;
    live.Reset();
    // the processor counts from the odometer at the start of the player's area
    const float decide = jct->GetDecideOdo(car->Slit.AreaInfo, car->Slit.fSigmaAZMax);
    live.fOdo[self] = car->Slit.fOdo;
    const float width = car->Slit.fPXRight - car->Slit.fPXLeft;
    live.fPX[self] = width != 0.0f ? 2.0f * (car->Slit.fPX - car->Slit.fPXLeft) / width - 1.0f : 0.0f;
    for (int j = 0; j < 3; ++j) {
        const CLxRival* r = CSeq::pLxRivalAry[j];
        const int id = CLinx::LxPcb[j].nPcbId;
        if (r != nullptr && id >= 0 && id <= 3)
            live.fOdo[id] = r->bActive ? r->Packet.fOdo : 0.0f;
    }

    if (CSeq::pTimeKeeper != nullptr) {
        const float goal = CSeq::pTimeKeeper->GetGoalOdo();
        if (std::fabs(goal - decide) < 500000.0f) {
            bAutoDecided = true;
            jct->DecideBranch((nBattleRandom & 1) != 0);
        }
    }

    SLxPacket& send = CLinx::GetSend();
    switch (eState) {
    case EBranchState_SelfCrs:
        if (CheckOtherPcb_SelfCross()) {
            eState = EBranchState_WaitAll;
            SLxPacketBranch avg = send.Branch;
            GetAverage(&avg);
            const int k = avg.GetPcbId_OfMaxOdo();
            jct->DecideBranch(avg.fPX[k]);
        }
        break;
    case EBranchState_WaitAll:
        if (CheckOtherPcb_WaitAllPcbCrossed())
            eState = EBranchState_Not;
        break;
    case EBranchState_Not: {
        const int k = live.GetPcbId_OfMaxOdo();
        if (live.fOdo[k] > decide) {
            eState = EBranchState_SelfCrs;
            send.Branch = live;
            send.fDecideOdo = decide;
        }
        break;
    }
    default:
        eState = EBranchState_Not;
        break;
    }
    send.eBranchState = eState;
    MesPrint("Line=%d  state=%s   ", int(std::min(decide * 0.001f, 2.0e9f)), Name_FromState(eState));
}

} // namespace Vorq
