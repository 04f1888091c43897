#include "main/race/seq/CSeqObjects.h"

#include <algorithm>

namespace Vorq {

namespace {

template <class T> void Free(T*& p) {
    delete p;
    p = nullptr;
}

void SaveCarryover() {
    const SConfigPlay& c = *CSeq::pConfig;
    if (c.eGameMode != EGameMode_Story || CState::eState != EPlayState_Suspend)
        return;
    const CMachine& mc = *CSeq::pMachine;
    SCarryover carry;
    carry.SetDefault();
    carry.eStage = c.RaceField.eStage;
    carry.TravelDist = mc.Slit.fOdo - CSeq::fStartOdo;
    carry.RemainDist = CSeq::pTimeKeeper->GetGoalOdo() - mc.Slit.fOdo;
    carry.RestTime = CState::fTDec_Rest;
    carry.TotalTime = CSeq::pTimeKeeper->fTime;
    carry.eView = CSeq::ePlayView;
    carry.bExistAry[0] = true;
    carry.FirstPointAry[0] = mc.Slit.GetFirstPoint(mc.Slit.fOdo, mc.Slit.fPX);
    carry.fSpeedAry[0] = (mc.Slit.fOdo - mc.Slit.fOdoPrev) * 60.0f;
    for (int r = 0; r < 3; ++r) {
        const CRivalCar* car = CSeq::pRivalCarAry[r];
        if (car == nullptr)
            continue;
        carry.bExistAry[r + 1] = true;
        carry.FirstPointAry[r + 1] = car->Slit.GetFirstPoint(car->Slit.fOdo, car->Slit.fPX);
        carry.fSpeedAry[r + 1] = (car->Slit.fOdo - car->Slit.fOdoPrev) * 60.0f;
    }
    if (!carry.Save(CarryoverPath().c_str()))
        ErrPrint(" #### CantSave VorqCarryover.txt!");
}

} // namespace

void CSeq::End() {
    MesPrint("Vorq:: End ---\n");
    if (!bIsInitialized)
        return;
    if (pTitle != nullptr)
        pTitle->GetPlayLog(&PlayLogKept);
    bIsInitialized = false;
    eStateKept = CState::eState;

    SaveCarryover();
    if (pMapRunner != nullptr)
        pMapRunner->End();

    for (CSampler*& s : pSamplerAry) {
        if (s == nullptr)
            continue;
        if (s->bSampling) {
            s->bSampling = false;
            s->SetAreaPtAry();
        }
        if (!s->Save())
            ErrPrint(" Save ERROR!!===========\n");
        s->Release();
    }

    for (CGhost* g : pGhostAry)
        if (g != nullptr)
            g->End();
    if (pTargetAry != nullptr)
        pTargetAry->End();
    for (CLxRival* r : pLxRivalAry)
        if (r != nullptr)
            r->End();
    for (int i = 0; i < 3; ++i) {
        if (pRivalCarAry[i] != nullptr)
            pRivalCarAry[i]->End();
        if (pRivalAIAry[i] != nullptr)
            pRivalAIAry[i]->End();
    }
    if (pOtherGen != nullptr)
        pOtherGen->End();
    if (pLxOtherGen != nullptr)
        pLxOtherGen->ForceSweep();
    if (pBandDriver != nullptr)
        pBandDriver->End();
    if (pTimeKeeper != nullptr)
        pTimeKeeper->End();
    if (pTenRolling != nullptr)
        pTenRolling->End();
    if (pMachine != nullptr)
        pMachine->End();
    if (pOnComerManager != nullptr)
        pOnComerManager->End();
    if (pReactive != nullptr)
        pReactive->End();

    for (int k = 0; k < 4; ++k) {
        Free(pGhostAry[k]);
        Free(pGhostSettingAry[k]);
        Free(pSamplerAry[k]);
    }
    for (int i = 0; i < 3; ++i) {
        Free(pRivalCarAry[i]);
        Free(pRivalAIAry[i]);
        Free(pRivalSettingAry[i]);
        Free(pLxRivalAry[i]);
        Free(pLxRivalSettingAry[i]);
    }
    Free(pTargetAry);
    Free(pTargetSettingAry);
    Free(pOtherGen);
    Free(pLxOtherGen);
    Free(pOnComerManager);
    Free(pBandDriver);
    Free(pTimeKeeper);
    Free(pTenRolling);
    Free(pTenWarp);
    Free(pMcPilot);
    Free(pIO);
    Free(pMachine);
    Free(pHitDriver);
    Free(pHitLogger);
    Free(pWallLogger);
    Free(pReactive);
    Free(pTitle);
    Free(pCutInInfo);
    Free(pMapRunner);
    Free(pMcSetting);
    pAreaProc_Base = nullptr;
    Free(pAreaProc_Loop);
    Free(pAreaProc_Straight);
    Free(pAreaProc_Junction);
    Free(pAreaProc_FreeRun);
    Free(pAreaProc_UniDirectional);

    CRivalSetting::StaticEnd();
    CLinx::End();
    CSE::StopAll();
    CSE::ReleaseAll();
    CSE::End();
    CBranch::End();
    CState::End();

    if (clCarDispManager* m = CarDisp()) {
        if (bDispSwAry[0])
            m->freeMyCar();
        for (int i = 1; i < 4; ++i)
            if (bDispSwAry[i])
                m->freeRivalCar(i);
    }
    Free(pConfig);
    MesPrint("Vorq:: End fin.---\n");
}

void CSeq::GetPlayState(SPlayState* out) {
    out->eState = bIsInitialized ? CState::eState : eStateKept;
    out->bDisp2D = true;
    out->bPlaySound = true;
}

bool CSeq::GetPlayResult(SPlayResult* out) {
    if (!bIsInitialized || pMachine == nullptr)
        return false;
    const EPlayState s = CState::eState;
    if (s != EPlayState_Retire && s != EPlayState_TimeUp && s != EPlayState_Goal)
        return false;
    *out = SPlayResult{};
    const SOdoList& f = CState::OdoListOfFinish;
    out->nRank = f.nRank[0];
    out->fTime = pTimeKeeper != nullptr ? pTimeKeeper->fTime : 0.0f;
    out->fOdoMargin = f.fOdo[0] - std::max({0.0f, f.fOdo[1], f.fOdo[2], f.fOdo[3]});
    const float odo = (pConfig->eGameMode == EGameMode_TenFight && pTenWarp != nullptr)
                          ? pTenWarp->ConvertOdoForMileage(pMachine->Slit)
                          : pMachine->Slit.fOdo;
    out->fRunDist = std::max(odo - fStartOdo, 0.0f);
    out->bGoal = s == EPlayState_Goal;
    out->nTenFightResult = CState::GetTenFightResult();
    out->nWallPlayStyle = pWallLogger->GetPlayStyle();
    out->nHitPlayStyle = pHitLogger->GetPlayStyle();
    return true;
}

bool CSeq::GetPlayLog(WixTitle::_TitleRunningLog_* out) {
    if (bIsInitialized) {
        if (pTitle == nullptr)
            return false;
        pTitle->GetPlayLog(out);
        return true;
    }
    *out = PlayLogKept;
    return true;
}

SCutInInfo* CSeq::GetCutInInfoPt() {
    return bIsInitialized ? pCutInInfo : nullptr;
}

int CSeq::GetRivalLoadNumber() {
    if (bIsInitialized && pConfig->eGameMode == EGameMode_TenFight &&
        CState::eState_ == EPlayState_CountDown && CState::eState_2 != EPlayState_CountDown)
        return CTenSeq::nPhase;
    return -1;
}

} // namespace Vorq
