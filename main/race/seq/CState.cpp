#include "main/race/seq/CState.h"

#include "main/race/car/CMachine.h"
#include "main/race/control/CSeq.h"
#include "main/race/ghost/CTarget.h"
#include "main/race/link/CLinx.h"
#include "main/race/link/CLxRival.h"
#include "main/race/rival/CRivalCar.h"
#include "main/race/seq/CTimeKeeper.h"
#include "main/race/sys/VorqMessage.h"

#include <algorithm>

namespace Vorq {

namespace {

constexpr float kFrame = 0.016666668f;

const char* const sStateName[EPlayState_TERMINAL] = {"NONE",     "CountDown", "Run",    "Retire",
                                                     "SlowDown", "StopWait",  "TimeUp", "GoalWait",
                                                     "Goal",     "Defeat",    "Suspend"};

} // namespace

void SOdoList::SetRank() {
    for (int i = 0; i < 4; ++i)
        nCarId_OfRank[i] = i;
    for (int pass = 0; pass < 3; ++pass)
        for (int j = 2; j >= 0; --j)
            if (fOdo[nCarId_OfRank[j]] < fOdo[nCarId_OfRank[j + 1]])
                std::swap(nCarId_OfRank[j], nCarId_OfRank[j + 1]);
    for (int k = 0; k < 4; ++k)
        nRank[nCarId_OfRank[k]] = k;
}

void SOdoList::Print() const {
    MesPrint("CarId:(Odo,rank) = ");
    for (int i = 0; i < 4; ++i)
        MesPrint("%d:( %8.2f, %d ),  ", i, fOdo[i], nRank[i]);
    MesPrint("    Ranking: ");
    for (int i = 0; i < 4; ++i)
        MesPrint("CarId-%d, ", nCarId_OfRank[i]);
}

EGameMode CState::Mode() {
    return CSeq::pConfig != nullptr ? CSeq::pConfig->eGameMode : EGameMode_NONE;
}

const char* CState::StateName(EPlayState s) {
    return (s >= 0 && s < EPlayState_TERMINAL) ? sStateName[s] : "";
}

const char* CState::GetStateName() {
    return StateName(eState);
}

void CState::Init(bool retire, float suspendOdo, EPlayState eFirst) {
    CTenSeq::Init(Mode() == EGameMode_TenFight ? CSeq::pConfig->TenFight.nLevel : 0);
    bRetireEnable = retire;
    eState = eFirst;
    fSuspendOdo = suspendOdo;
    fTDec_Rest = 3.0f;
    eState_ = eState_2 = EPlayState_NONE;
    nCntInc_SlowDown = nCntInc_GoalWait = 0;
    bReverseBuf[0] = bReverseBuf[1] = bReverseBuf[2] = false;
    bFinished = bFinishedOverOutsider = false;
    fTDec_CountDown = fTInc_Defeat = fTInc_Goal = fTInc_Reverse = 0.0f;
    OdoList = SOdoList{};
    OdoListOfFinish = SOdoList{};
    OdoList.SetRank();
    OdoListOfFinish.SetRank();
    if (eFirst == EPlayState_CountDown)
        Prep_CountDown();
}

void CState::End() {
    CTenSeq::End();
}

void CState::SetReverseFlag(bool b) {
    bReverseBuf[2] = bReverseBuf[1];
    bReverseBuf[1] = bReverseBuf[0];
    bReverseBuf[0] = b;
}

bool CState::IsReversing() {
    return bReverseBuf[0] || bReverseBuf[1] || bReverseBuf[2];
}

float CState::GetRetireRestTime() {
    return bRetireEnable ? std::max(4.0f - fTInc_Reverse, 0.0f) : 4.0f;
}

int CState::GetTenFightResult() {
    return Mode() == EGameMode_TenFight ? CTenSeq::GetResult(fTDec_Rest) : 0;
}

static float StartingTime() {
    const CTimeKeeper* tk = CSeq::pTimeKeeper;
    return (tk != nullptr && tk->nNum > 0) ? tk->pTimeAry[0] : 0.0f;
}

void CState::Prep_CountDown() {
    if (Mode() == EGameMode_TenFight) {
        CTenSeq::NextPhase();
        fTDec_CountDown = CTenSeq::GetCountDownSec();
        if (CTenSeq::nPhase <= 0)
            fTDec_Rest = StartingTime();
    } else {
        fTDec_CountDown = 4.0f;
        fTDec_Rest = StartingTime();
    }
}

bool CState::CheckFinishSelf() {
    const CTimeKeeper* tk = CSeq::pTimeKeeper;
    return tk != nullptr && tk->nNext >= tk->nNum;
}

bool CState::CheckFinishSomeone() {
    if (CheckFinishSelf())
        return true;
    const CTimeKeeper* tk = CSeq::pTimeKeeper;
    if (tk == nullptr)
        return false;
    const float goal = tk->GetGoalOdo();
    for (int i = 1; i < 4; ++i)
        if (OdoList.fOdo[i] > goal)
            return true;
    return false;
}

bool CState::Ck_X_2_GoalWait() {
    switch (Mode()) {
    case EGameMode_TenFight:
        return false;
    case EGameMode_Target:
        return CheckFinishSelf();
    default:
        return CheckFinishSomeone();
    }
}

bool CState::CheckSuspendSelf() {
    return OdoList.fOdo[0] > fSuspendOdo;
}

bool CState::CheckOverOutsider() {
    for (int i = 0; i < 3; ++i) {
        const CRivalCar* r = CSeq::pRivalCarAry[i];
        if (r != nullptr && r->bPictureOff && r->Slit.fOdo < OdoList.fOdo[0])
            return true;
    }
    return false;
}

void CState::SetOdoList() {
    OdoList.fOdo[0] = CSeq::pMachine != nullptr ? CSeq::pMachine->Slit.fOdo : 0.0f;
    OdoList.fOdo[1] = OdoList.fOdo[2] = OdoList.fOdo[3] = 0.0f;
    switch (Mode()) {
    case EGameMode_Battle:
        for (int i = 0; i < 3; ++i) {
            const CLxRival* r = CSeq::pLxRivalAry[i];
            if (r != nullptr)
                OdoList.fOdo[i + 1] = r->bActive ? r->Packet.fOdo : 0.0f;
        }
        break;
    case EGameMode_Story:
    case EGameMode_TenFight:
        for (int i = 0; i < 3; ++i) {
            const CRivalCar* r = CSeq::pRivalCarAry[i];
            if (r != nullptr && !r->bPictureOff)
                OdoList.fOdo[i + 1] = r->Slit.fOdo;
        }
        break;
    case EGameMode_Target:
        if (CSeq::pTargetAry != nullptr)
            OdoList.fOdo[1] = CSeq::pTargetAry->Slit.fOdo;
        else if (CSeq::pRivalCarAry[0] != nullptr)
            OdoList.fOdo[1] = CSeq::pRivalCarAry[0]->Slit.fOdo;
        break;
    default:
        break;
    }
    OdoList.SetRank();
}

void CState::CopyFinish() {
    OdoListOfFinish = OdoList;
    bFinished = true;
}

void CState::Exe_CountDown() {
    if (Mode() == EGameMode_TenFight)
        CTenSeq::Drive_CountDown();
}

void CState::Exe_Run() {
    if (Mode() == EGameMode_Target && CheckFinishSomeone())
        CopyFinish();
}

bool CState::Ck_CountDown_2_Run() {
    return fTDec_CountDown <= 0.0f;
}

bool CState::Ck_Run_2_Defeat() {
    return Mode() == EGameMode_TenFight && CSeq::pTimeKeeper != nullptr &&
           CSeq::pTimeKeeper->CheckDefeat_10();
}

bool CState::Ck_Run_2_Retire() {
    return bRetireEnable && fTInc_Reverse >= 4.0f;
}

bool CState::Ck_Run_2_SlowDown() {
    return fTDec_Rest <= 0.0f;
}

bool CState::Ck_SlowDown_2_StopWait() {
    const float u = CSeq::pMachine != nullptr ? CSeq::pMachine->fU : 0.0f;
    return nCntInc_SlowDown > 209 || u < 277.77777f;
}

bool CState::Ck_StowWait_2_TimeUp() {
    if (Mode() == EGameMode_Battle && CLinx::nLxNum > 0)
        for (int k = 0; k < CLinx::nLxNum; ++k) {
            const int32_t s = CLinx::LxPcb[k].GetRecv().eState;
            if (s != EPlayState_StopWait && s != EPlayState_TimeUp)
                return false;
        }
    return true;
}

bool CState::Ck_GoalWait_2_Goal() {
    if (Mode() == EGameMode_Battle && CLinx::nLxNum > 0) {
        for (int k = 0; k < CLinx::nLxNum; ++k)
            if (!CLinx::LxPcb[k].GetRecv().Finish.bFinished)
                return false;
    }
    return true;
}

bool CState::Ck_Defeat_2_Goal() {
    return Mode() == EGameMode_TenFight && CTenSeq::nPhase >= CTenSeq::nMaxPhase - 1;
}

void CState::Prep_TimeUp() {
    CopyFinish();
}

void CState::Prep_GoalWait() {
    nCntInc_GoalWait = 0;
    if (Mode() == EGameMode_Target) {
        if (!bFinished)
            CopyFinish();
        return;
    }
    CopyFinish();
    bFinishedOverOutsider = CheckOverOutsider();
}

void CState::Prep_Goal() {
    if (Mode() != EGameMode_Battle)
        return;
    MesPrint(" <Prep_Goal>\n");
    MesPrint("  nCntInc_GoalWait = %d\n", nCntInc_GoalWait);
    const int n = CLinx::nLxNum;
    for (int k = 0; k < n; ++k) {
        const SLxPacketFinish& F = CLinx::LxPcb[k].GetRecv().Finish;
        float L[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        L[0] = F.fOdo[std::clamp(CLinx::nSelfPcbId, 0, 3)];
        for (int j = 0; j < n; ++j) {
            const int id = CLinx::LxPcb[j].nPcbId;
            if (id >= 0 && id <= 3)
                L[j + 1] = F.fOdo[id];
        }
        for (int i = 0; i < 4; ++i)
            OdoListOfFinish.fOdo[i] += L[i];
    }
    const float inv = 1.0f / float(n + 1);
    for (float& o : OdoListOfFinish.fOdo)
        o *= inv;
    OdoListOfFinish.SetRank();
}

void CState::WriteFinishPacket() {
    SLxPacketFinish& F = CLinx::GetSend().Finish;
    for (float& o : F.fOdo)
        o = 0.0f;
    F.fOdo[std::clamp(CLinx::nSelfPcbId, 0, 3)] = OdoListOfFinish.fOdo[0];
    for (int j = 0; j < CLinx::nLxNum; ++j) {
        const int id = CLinx::LxPcb[j].nPcbId;
        if (id >= 0 && id <= 3)
            F.fOdo[id] = OdoListOfFinish.fOdo[j + 1];
    }
    F.bFinished = bFinished;
}

void CState::Exec() {
    MesPrint("Time %d ", int(fTDec_Rest));
    MesPrint("[%s]   ", GetStateName());
    const EPlayState old = eState;

    if (old == EPlayState_Run)
        fTDec_Rest -= kFrame;
    fTDec_Rest = std::max(fTDec_Rest, 0.0f);
    if (old == EPlayState_CountDown)
        fTDec_CountDown = std::max(fTDec_CountDown - kFrame, 0.0f);

    if (old == EPlayState_Defeat)
        fTInc_Defeat += kFrame;
    if (old == EPlayState_Goal)
        fTInc_Goal += kFrame;
    if (old == EPlayState_SlowDown)
        ++nCntInc_SlowDown;
    if (old == EPlayState_GoalWait)
        ++nCntInc_GoalWait;

    if (IsReversing())
        fTInc_Reverse += kFrame;
    else
        fTInc_Reverse = 0.0f;

    if ((old == EPlayState_CountDown || old == EPlayState_Run) && CSeq::pTimeKeeper != nullptr)
        fTDec_Rest += CSeq::pTimeKeeper->GetExtendTime();

    SetOdoList();

    EPlayState next = old;
    switch (old) {
    case EPlayState_NONE:
        Exe_NONE();
        if (Ck_NONE_2_CountDown())
            next = EPlayState_CountDown;
        break;
    case EPlayState_CountDown:
        Exe_CountDown();
        if (Ck_CountDown_2_Run())
            next = EPlayState_Run;
        break;
    case EPlayState_Run:
        Exe_Run();
        if (Ck_Run_2_Defeat())
            next = EPlayState_Defeat;
        if (Ck_Run_2_Retire())
            next = EPlayState_Retire;
        if (Ck_Run_2_SlowDown())
            next = EPlayState_SlowDown;
        if (Ck_X_2_GoalWait())
            next = EPlayState_GoalWait;
        if (Ck_X_2_Suspend())
            next = EPlayState_Suspend;
        break;
    case EPlayState_Retire:
        Exe_Retire();
        break;
    case EPlayState_SlowDown:
        Exe_SlowDown();
        if (Ck_SlowDown_2_Run())
            next = EPlayState_Run;
        if (Ck_SlowDown_2_StopWait())
            next = EPlayState_StopWait;
        if (Ck_X_2_GoalWait())
            next = EPlayState_GoalWait;
        break;
    case EPlayState_StopWait:
        Exe_StopWait();
        if (Ck_X_2_GoalWait())
            next = EPlayState_GoalWait;
        if (Ck_StowWait_2_TimeUp())
            next = EPlayState_TimeUp;
        break;
    case EPlayState_TimeUp:
        Exe_TimeUp();
        break;
    case EPlayState_GoalWait:
        Exe_GoalWait();
        if (Ck_GoalWait_2_Goal())
            next = EPlayState_Goal;
        break;
    case EPlayState_Goal:
        Exe_Goal();
        break;
    case EPlayState_Defeat:
        Exe_Defeat();
        if (Ck_Defeat_2_CountDown())
            next = EPlayState_CountDown;
        if (Ck_Defeat_2_Goal())
            next = EPlayState_Goal;
        break;
    case EPlayState_Suspend:
        Exe_Suspend();
        break;
    default:
        break;
    }

    if (next != old) {
        switch (next) {
        case EPlayState_NONE:
            Prep_NONE();
            break;
        case EPlayState_CountDown:
            Prep_CountDown();
            break;
        case EPlayState_Run:
            Prep_Run();
            break;
        case EPlayState_Retire:
            Prep_Retire();
            break;
        case EPlayState_SlowDown:
            Prep_SlowDown();
            break;
        case EPlayState_StopWait:
            Prep_StopWait();
            break;
        case EPlayState_TimeUp:
            Prep_TimeUp();
            break;
        case EPlayState_GoalWait:
            Prep_GoalWait();
            break;
        case EPlayState_Goal:
            Prep_Goal();
            break;
        case EPlayState_Defeat:
            Prep_Defeat();
            break;
        case EPlayState_Suspend:
            Prep_Suspend();
            break;
        default:
            break;
        }
    }

    eState_2 = eState_;
    eState_ = old;
    eState = next;

    WriteFinishPacket();
}

} // namespace Vorq
