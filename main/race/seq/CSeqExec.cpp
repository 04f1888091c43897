#include "main/race/seq/CSeqObjects.h"

#include "main/race/control/clGameInput.h"
#include "main/race/course/CFloatEdit.h"
#include "main/race/sys/VorqMessage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Vorq {

namespace {

constexpr float kLargest = FLT_MAX;

bool InState(EPlayState s) {
    return CState::eState == s;
}

// A free-run course processor holds the areas around the player in itself, and stepping any
// cursor along it moves them: a rival, the traffic or its seeker stepping into another area
// would move the player's course with it. The player's view is kept across the other cars'
// steps.
class CKeepFreeRun : public CAreaProcessorKeep {
public:
    CKeepFreeRun() : CAreaProcessorKeep(CSeq::pAreaProc_FreeRun) {}
};

// The developer overlay of the player's whereabouts (the cabinet build shows nothing).
void DevOverlay(const CMachine& mc) {
    SAreaData* area = mc.Slit.GetArea();
    MesOutput(2, 2, "pos %.1f %.1f %.1f", mc.vPos.x, mc.vPos.y, mc.vPos.z);
    MesOutput(2, 3, "area %s", area != nullptr ? area->pName : "-");
    MesOutput(2, 4, "odo %.1f m  run %.1f m", mc.Slit.fOdo * 0.001f,
              (mc.Slit.fOdo - CSeq::fStartOdo) * 0.001f);
    MesOutput(2, 5, "boost %.3f", mc.BandRate());
    if (CSeq::pAreaProc_Loop != nullptr && area != nullptr)
        MesOutput(2, 6, "LZ %.1f m",
                  CSeq::pAreaProc_Loop->GetLZ({area, mc.Slit.fOdo - mc.Slit.fSigmaAZMax}) * 0.001f);
    MesOutput(2, 7, "%.1f km/h", mc.fU * 0.0036f);
}

// The Ten mode's rival cycle at the start of the frame.
void TenCycleStart() {
    const SConfigPlay& c = *CSeq::pConfig;
    // teardown: the second frame of a count-down that follows a defeat
    if (CState::eState_ == EPlayState_CountDown && CState::eState_2 == EPlayState_Defeat) {
        if (CSeq::pOtherGen != nullptr)
            CSeq::pOtherGen->ForceSweep();
        if (CSeq::pRivalCarAry[0] != nullptr) {
            CSE::Ri_Stop(1);
            CSE::Ri_Release(1);
        }
        delete CSeq::pRivalSettingAry[0];
        CSeq::pRivalSettingAry[0] = nullptr;
        if (CSeq::pRivalAIAry[0] != nullptr) {
            CSeq::pRivalAIAry[0]->End();
            delete CSeq::pRivalAIAry[0];
            CSeq::pRivalAIAry[0] = nullptr;
        }
        if (CSeq::pRivalCarAry[0] != nullptr) {
            CSeq::pRivalCarAry[0]->End();
            delete CSeq::pRivalCarAry[0];
            CSeq::pRivalCarAry[0] = nullptr;
        }
        if (CSeq::pTenRolling != nullptr) {
            CSeq::pTenRolling->End();
            delete CSeq::pTenRolling;
            CSeq::pTenRolling = nullptr;
        }
    }
    // hide: the first frame of that count-down
    if (CState::eState == EPlayState_CountDown && CState::eState_ == EPlayState_Defeat) {
        if (clCarDispManager* m = CarDisp())
            m->freeRivalCar(1);
        CSeq::bDispSwAry[1] = false;
        MesPrint("  ----- Rival Deleted. --------------\n");
    }
    // new rival: the second frame of every count-down
    if (CState::eState_ == EPlayState_CountDown && CState::eState_2 != EPlayState_CountDown &&
        CSeq::pRivalCarAry[0] == nullptr) {
        CSeq::bDispSwAry[1] = true;
        if (clCarDispManager* m = CarDisp())
            m->setupRivalCar(1);
        STireDimension dim{};
        if (!GetTireDimension(&dim, 1)) {
            dim = STireDimension{};
            ErrPrint(" !!!!!!!!!!! ERROR ! cant get TireDim at CSeq::Exec() (id=%d)\n", 1);
        }
        const int phase = CTenSeq::nPhase;
        const ECarType type = CRivalSetting::GetTenFightCarType(c.TenFight.nLevel, phase);
        CSeq::pRivalSettingAry[0] = new CRivalSetting();
        const SRivalSettingSet* set =
            CSeq::pRivalSettingAry[0]->GetSettingPt(c.RaceField.eStage, type, dim, c.TenFight.nLevel, phase);
        CSeq::pRivalAIAry[0] = new CRivalAI();
        CSeq::pRivalAIAry[0]->Init(*set);
        CSeq::pRivalCarAry[0] = new CRivalCar();
        CSeq::pRivalCarAry[0]->Init(1, *set, *CSeq::pAreaProc_Base);

        CSeq::StartOfsAry[0] = GetSeqStartOfs_TenFight(phase, 0);
        CSeq::StartOfsAry[1] = GetSeqStartOfs_TenFight(phase, 1);

        CMachine& mc = *CSeq::pMachine;
        if (CSeq::pTenWarp != nullptr && CSeq::pTenWarp->CheckMcWarp(mc.Slit)) {
            const float odo = CSeq::pTenWarp->Warp_AndGetNewOdo(mc.Slit);
            MesPrint("=================== \n OdoWarp = %8.2f \n", odo * 0.001f);
            mc.SetFirstPos(mc.Slit.GetFirstPoint(odo, CSeq::StartOfsAry[0].fOfsPX), 33333.332f);
        }
        CSeq::pTenRolling = new CTenRolling();
        CSeq::pTenRolling->Init(CTenSeq::GetCountDownSec(), CourseOfStage(c.RaceField.eStage), mc.Slit,
                                CSeq::StartOfsAry[0].fOfsPX, CSeq::StartOfsAry[1].fOfsPX, mc.PaceMaker,
                                CSeq::pRivalAIAry[0]->PaceMaker);
        CTenRolling& roll = *CSeq::pTenRolling;
        roll.smpMc.nCur = roll.smpRi.nCur = 0;

        mc.SetFirstPos(mc.Slit.GetFirstPoint(roll.smpMc.Odo(0), CSeq::StartOfsAry[0].fOfsPX),
                       roll.smpMc.Speed(0));
        CSeq::pIO->Reset();
        mc.PreDrive(*CSeq::pIO);
        mc.PostDrive();

        CRivalCar& ri = *CSeq::pRivalCarAry[0];
        ri.SetFirst(mc.Slit.GetFirstPoint(roll.smpRi.Odo(0), CSeq::StartOfsAry[1].fOfsPX),
                    roll.smpRi.Speed(0));
        if (CSeq::pTenWarp != nullptr)
            CSeq::pRivalAIAry[0]->Event.fLastOdo = CSeq::pTenWarp->GetDropoutOdo(ri.Slit);
        SeqMakeRivalFinish(0, *set);

        if (CSeq::pOtherGen != nullptr)
            CSeq::pOtherGen->SetFirst(mc.Slit.AreaInfo, mc.Slit.fSigmaAZMax,
                                      mc.Slit.fOdo - mc.Slit.fSigmaAZMax);
        if (CSeq::pBandDriver != nullptr) {
            CSeq::pBandDriver->nBandNum = 0;
            CSeq::pBandDriver->Regist(&mc.Band);
            CSeq::pBandDriver->Regist(&ri.Band);
        }
        CSE::Ri_Load(1, type);
        CSE::Ri_Start(1);
        if (CSeq::pTimeKeeper != nullptr)
            CSeq::pTimeKeeper->Prep_10();
    }
}

void LinkOnlyFrame() {
    CLinx::ReqRecv();
    CLinx::DriveAck();
    SLxPacket& send = CLinx::GetSend();
    CSeq::pMachine->GetLxPacket(&send.Rival);
    if (CSeq::pOtherGen != nullptr)
        CSeq::pOtherGen->GetLxPacket(send.OtherAry);
    CLinx::PrepSend();
    CLinx::ReqSend();
}

void StepSounds(EGameMode g) {
    CMachine& mc = *CSeq::pMachine;
    if (g != EGameMode_MovieEdit && g != EGameMode_Ending) {
        CSE::SetBasePos(mc.vPos, mc.mFrame);
        CSE::Mc_Req(&mc.SE);
    } else {
        CSE::SetBasePos(geo::CVector3{}, geo::CMatrix::Identity());
    }
    bool asked[4] = {};
    auto req = [&](int slot, const CEngSE* se) {
        if (slot < 1 || slot > 3 || asked[slot])
            return;
        asked[slot] = true;
        CSE::Ri_Req(slot, se);
    };
    for (int i = 0; i < 3; ++i)
        if (CSeq::pRivalCarAry[i] != nullptr)
            req(i + 1, &CSeq::pRivalCarAry[i]->SE);
    if (CSeq::pTargetAry != nullptr)
        req(1, &CSeq::pTargetAry->SE);
    for (int k = 1; k < 4; ++k)
        if (CSeq::pGhostAry[k] != nullptr)
            req(k, &CSeq::pGhostAry[k]->SE);
    CSE::OtAll_Prep();
    if (CSeq::pOtherGen != nullptr)
        CSeq::pOtherGen->CarReqSE();
    if (CSeq::pLxOtherGen != nullptr)
        CSeq::pLxOtherGen->CarReqSE();
    CSE::OtAll_Sweep();
    if (g == EGameMode_TenFight && CSeq::pRivalCarAry[0] != nullptr) {
        CTenSE ten;
        ten.Set(CSeq::pRivalCarAry[0]->Slit.fOdo - mc.Slit.fOdo);
        CSE::Ten_Req(&ten);
    }
    CSE::MuteCancelAll();
    if (InState(EPlayState_Goal) || g == EGameMode_Ending)
        CSE::MuteAll();
    if (g == EGameMode_TenFight) {
        if (!CTenSeq::SwSound() || InState(EPlayState_Defeat))
            CSE::MuteAll();
        const CTimeKeeper* tk = CSeq::pTimeKeeper;
        if (tk != nullptr) {
            if (tk->nNext >= tk->nNum)
                CSE::Ten_Mute();
            else if (tk->fTime - tk->pSplitAry[tk->nNext - 1] < 5.0f)
                CSE::Ten_Mute();
        }
    }
}

void StepCutIn(EGameMode g) {
    SCutInInfo* ci = CSeq::pCutInInfo;
    if (ci == nullptr)
        return;
    const CMachine& mc = *CSeq::pMachine;
    ci->fDistAry[0] = (mc.Slit.fOdo - CSeq::fStartOdo) * 0.001f;
    for (int r = 0; r < 3; ++r)
        if (CSeq::pRivalCarAry[r] != nullptr)
            ci->fDistAry[r + 1] = (CSeq::pRivalCarAry[r]->Slit.fOdo - CSeq::fStartOdo) * 0.001f;
    ci->nHitKind = (mc.Hit.Car.bHit && mc.Hit.Car.nKind <= 3) ? mc.Hit.Car.nKind : 0;
    const bool finishing = InState(EPlayState_GoalWait) || InState(EPlayState_Goal);
    if (finishing && !ci->bFinished) {
        ci->bFinished = true;
        ci->bOverOutsider = CState::bFinishedOverOutsider;
        ci->nFirstCarId = CState::OdoListOfFinish.nCarId_OfRank[0];
        ci->nSecondCarId = CState::OdoListOfFinish.nCarId_OfRank[1];
    }
    if (g == EGameMode_TenFight) {
        ci->nTenPhase = std::max(CTenSeq::nPhase, 0);
        ci->nTenCharIndex =
            CRivalSetting::GetTenFightCharIndex(CSeq::pConfig->TenFight.nLevel, ci->nTenPhase);
        ci->bTenCutIn = CTenSeq::SwCutIn();
        ci->bTenEnd = InState(EPlayState_Defeat) || (InState(EPlayState_Goal) && CState::fTInc_Goal >= 0.1f);
    }
}

} // namespace

void CSeq::Exec(const clGameInput& input) {
    if (!bIsInitialized)
        return;
    ++nCnt;
    const SConfigPlay& c = *pConfig;
    const EGameMode g = c.eGameMode;
    CMachine& mc = *pMachine;

    if (!CLinx::CheckAck()) {
        LinkOnlyFrame();
        return;
    }
    if (g == EGameMode_TenFight)
        TenCycleStart();

    // input
    pIO->Drive(input);
    pIO->MakeLoseness();
    nIOGearRaw = pIO->nGear;
    pIO->bPassing = g == EGameMode_Battle ? input.m_intrude_trg : false;

    // view
    if (g == EGameMode_MovieEdit)
        ePlayView = EPlayView_3rd;
    else if (!InState(EPlayState_CountDown) && input.m_view_trg)
        ePlayView = ePlayView == EPlayView_1st ? EPlayView_3rd : EPlayView_1st;

    // junction and free run
    if (pAreaProc_Junction != nullptr)
        CBranch::Exec();
    if (pAreaProc_FreeRun != nullptr)
        pAreaProc_FreeRun->BranchFreely(mc.Slit.fOdo - mc.Slit.fSigmaAZMax, mc.Slit.fSX);

    // drivers
    {
        CKeepFreeRun keep;
        for (int i = 0; i < 3; ++i)
            if (pRivalAIAry[i] != nullptr && pRivalCarAry[i] != nullptr)
                pRivalAIAry[i]->Drive(pRivalCarAry[i], pOtherGen, pMachine, pRivalCarAry);
        if (pOtherGen != nullptr)
            pOtherGen->AIDrive();
    }

    if (g == EGameMode_TenFight && pTenRolling != nullptr) {
        const CTenRolling& r = *pTenRolling;
        StartOfsAry[0].fSpeed = r.smpMc.Speed(r.smpMc.nCur);
        StartOfsAry[1].fSpeed = r.smpRi.Speed(r.smpRi.nCur);
    }

    // gearbox
    if (InState(EPlayState_CountDown) && StartOfsAry[0].fSpeed == 0.0f)
        mc.Trans.TransOff();
    else
        mc.Trans.TransOn();

    // auto-pilot
    if (InState(EPlayState_CountDown) || InState(EPlayState_Goal) || InState(EPlayState_Defeat)) {
        if (CState::eState != CState::eState_)
            pMcPilot->SetFirst(mc);
        pMcPilot->fTargetSpeed = StartOfsAry[0].fSpeed;
        pMcPilot->fTargetPX = StartOfsAry[0].fOfsPX;
        pMcPilot->Drive(mc);
        pIO->nGear = pMcPilot->nGear;
        pIO->fHandle = pMcPilot->fHandle;
        pIO->fBrake = pMcPilot->fBrake;
        if (mc.Trans.nClutch != 0)
            pIO->fAccel = pMcPilot->fAccel;
    }

    // count-down rolling of the rivals
    if (InState(EPlayState_CountDown)) {
        static constexpr float kStoryRelease[3] = {0.4f, 0.8f, 1.2f};
        for (int i = 0; i < 3; ++i) {
            if (pRivalAIAry[i] == nullptr || pRivalCarAry[i] == nullptr)
                continue;
            if (g == EGameMode_Story && CState::fTDec_CountDown <= kStoryRelease[i])
                continue;
            pRivalAIAry[i]->Rolling(pRivalCarAry[i], StartOfsAry[i + 1].fOfsPX, StartOfsAry[i + 1].fSpeed);
        }
        if (g == EGameMode_TenFight && pTenRolling != nullptr) {
            CTenRolling& r = *pTenRolling;
            mc.ForceBindOdoPX(r.smpMc.Odo(r.smpMc.nCur), StartOfsAry[0].fOfsPX);
            for (CRivalCar* car : pRivalCarAry)
                if (car != nullptr)
                    car->ForceBindOdoPX(r.smpRi.Odo(r.smpRi.nCur), StartOfsAry[1].fOfsPX);
            if (r.smpMc.nCur < r.smpMc.nNum - 2)
                ++r.smpMc.nCur;
            if (r.smpRi.nCur < r.smpRi.nNum - 2)
                ++r.smpRi.nCur;
        }
    }

    // run-out
    if (InState(EPlayState_Retire) || InState(EPlayState_SlowDown) || InState(EPlayState_StopWait) ||
        InState(EPlayState_TimeUp)) {
        pIO->fAccel = 0.0f;
        pIO->bStop = true;
    } else {
        pIO->bStop = false;
    }

    CState::Exec();

    // traffic life
    if (pOtherGen != nullptr) {
        float odo[4], speed[4], band[4];
        const CPaceMaker* pace[4];
        for (int i = 0; i < 4; ++i) {
            odo[i] = mc.Slit.fOdo;
            speed[i] = McOdoSpeed();
            pace[i] = &mc.PaceMaker;
            band[i] = mc.Band.fBoost;
        }
        if (g == EGameMode_Target && pTargetAry != nullptr) {
            odo[1] = pTargetAry->Slit.fOdo;
            speed[1] = (pTargetAry->Slit.fOdo - pTargetAry->Slit.fOdoPrev) * 60.0f;
        }
        for (int k = 0; k < CLinx::nLxNum; ++k) {
            const CLxRival* r = pLxRivalAry[k];
            const bool on = r != nullptr && r->bActive;
            odo[k + 1] = on ? r->Packet.fOdo : 0.0f;
            speed[k + 1] = on ? r->Packet.fOdoSpeed : 0.0f;
        }
        CKeepFreeRun keep;
        pOtherGen->DriveLife(mc.Slit, odo, speed, pace, band);
        if (InState(EPlayState_CountDown))
            pOtherGen->ForceSweep();
    }

    // move
    mc.PreDrive(*pIO);
    {
        CKeepFreeRun keep;
        for (int i = 0; i < 3; ++i)
            if (pRivalCarAry[i] != nullptr && pRivalAIAry[i] != nullptr)
                pRivalCarAry[i]->PreDrive(pRivalAIAry[i]->IO);
        if (pTargetAry != nullptr)
            pTargetAry->PreDrive(pOtherGen);
        if (pOtherGen != nullptr)
            pOtherGen->CarPreDrive();
    }

    // link receive
    CLinx::ReqRecv();
    CLinx::Compensate();
    for (int k = 0; k < 3; ++k)
        if (pLxRivalAry[k] != nullptr)
            pLxRivalAry[k]->PreDrive(CLinx::LxPcb[k].GetRecv().Rival);
    if (pLxOtherGen != nullptr) {
        pLxOtherGen->DriveLife(CLinx::pLxPacketOtherAry);
        pLxOtherGen->CarPreDrive(CLinx::pLxPacketOtherAry);
    }

    // ghosts
    if (!bGhostExtInterEnable)
        for (float& f : fGhostInterAry)
            f = float(nCnt);
    for (int k = 0; k < 4; ++k)
        if (pGhostAry[k] != nullptr)
            pGhostAry[k]->Drive(fGhostInterAry[k]);

    // collide
    mc.PrepHit();
    {
        CKeepFreeRun keep;
        for (CRivalCar* r : pRivalCarAry)
            if (r != nullptr)
                r->PrepHit();
        for (CLxRival* r : pLxRivalAry)
            if (r != nullptr)
                r->PrepHit();
        if (pTargetAry != nullptr)
            pTargetAry->PrepHit();
        if (pOtherGen != nullptr)
            pOtherGen->CarPrepHit();
        if (pLxOtherGen != nullptr)
            pLxOtherGen->CarPrepHit();
    }
    pHitDriver->nHit = 0;
    pHitDriver->Regist(mc.Hit);
    for (CRivalCar* r : pRivalCarAry)
        if (r != nullptr)
            pHitDriver->Regist(r->Hit);
    for (CLxRival* r : pLxRivalAry)
        if (r != nullptr && r->bActive)
            pHitDriver->Regist(r->Hit);
    if (pTargetAry != nullptr)
        pHitDriver->Regist(pTargetAry->Hit);
    if (pOtherGen != nullptr)
        pOtherGen->CarRegistHit(pHitDriver);
    if (pLxOtherGen != nullptr)
        pLxOtherGen->CarRegistHit(pHitDriver);
    pHitDriver->Drive();

    // react
    mc.HitReaction();
    {
        CKeepFreeRun keep;
        for (CRivalCar* r : pRivalCarAry)
            if (r != nullptr)
                r->HitReaction();
        if (pTargetAry != nullptr)
            pTargetAry->HitReaction();
        if (pOtherGen != nullptr)
            pOtherGen->CarHitReaction();
    }
    mc.WallReaction();
    {
        CKeepFreeRun keep;
        for (CRivalCar* r : pRivalCarAry)
            if (r != nullptr)
                r->WallReaction();
        if (pTargetAry != nullptr)
            pTargetAry->WallReaction();
        if (pOtherGen != nullptr)
            pOtherGen->CarWallReaction();
    }

    // finish the player and the traffic
    mc.PostDrive();
    {
        CKeepFreeRun keep;
        if (pOtherGen != nullptr)
            pOtherGen->CarPostDrive();
        if (pLxOtherGen != nullptr)
            pLxOtherGen->CarPostDrive();
    }

    // link send
    SLxPacket& send = CLinx::GetSend();
    mc.GetLxPacket(&send.Rival);
    if (pOtherGen != nullptr)
        pOtherGen->GetLxPacket(send.OtherAry);
    send.eState = CState::eState;
    CLinx::PrepSend();
    CLinx::ReqSend();
    ++CLinx::nCnt;

    // finish the others
    {
        CKeepFreeRun keep;
        for (CRivalCar* r : pRivalCarAry)
            if (r != nullptr)
                r->PostDrive();
        for (CLxRival* r : pLxRivalAry)
            if (r != nullptr)
                r->PostDrive();
        if (pTargetAry != nullptr)
            pTargetAry->PostDrive();
    }

    CState::SetReverseFlag(mc.bReverseLimit);

    // bands
    mc.PrepBand();
    for (CRivalCar* r : pRivalCarAry)
        if (r != nullptr)
            r->PrepBand();
    for (CLxRival* r : pLxRivalAry)
        if (r != nullptr)
            r->PrepBand();
    if (pTargetAry != nullptr)
        pTargetAry->PrepBand();
    if (!(InState(EPlayState_CountDown) && (g == EGameMode_Battle || g == EGameMode_Target)))
        pBandDriver->Drive();

    // time keeper
    if (g == EGameMode_TenFight) {
        if (CTenSeq::SwTimeKeeper()) {
            const float rival = pRivalCarAry[0] != nullptr ? pRivalCarAry[0]->Slit.fOdo : kLargest;
            pTimeKeeper->Drive_10(mc.Slit.fOdo, &rival, !InState(EPlayState_CountDown));
        }
    } else if (!InState(EPlayState_CountDown)) {
        pTimeKeeper->Drive(mc.Slit.fOdo, true);
    }

    // recorders
    if (eSampleExtState == 0 || eSampleExtState == 2) {
        if (pSamplerAry[0] != nullptr)
            pSamplerAry[0]->Sampling(mc.GetSampleInfo());
        if (pSamplerAry[1] != nullptr) {
            if (pLxRivalAry[0] != nullptr)
                pSamplerAry[1]->Sampling(pLxRivalAry[0]->GetSampleInfo());
            else if (pTargetAry != nullptr)
                pSamplerAry[1]->Sampling(pTargetAry->GetSampleInfo());
        }
        for (int k = 2; k < 4; ++k)
            if (pSamplerAry[k] != nullptr && pLxRivalAry[k - 1] != nullptr)
                pSamplerAry[k]->Sampling(pLxRivalAry[k - 1]->GetSampleInfo());
    }

    // logs
    pWallLogger->Drive(mc.Hit.Wall);
    pHitLogger->Drive(mc.Hit.Car, mc.vVel,
                      geo::CVector3{mc.mFrameRw.right.x, mc.mFrameRw.right.y, mc.mFrameRw.right.z}, 0.0f);

    {
        CKeepFreeRun keep;
        StepSounds(g);
    }

    if (pOnComerManager != nullptr && mc.Slit.GetArea() != nullptr)
        pOnComerManager->Drive(mc.Slit.GetArea()->GetOnComerOrigin(mc.Slit.fOdo - mc.Slit.fSigmaAZMax));

    // reaction force
    if (g == EGameMode_MapRunner || g == EGameMode_MovieEdit || g == EGameMode_Ending)
        pReactive->bEnable = false;
    else if (InState(EPlayState_Retire) || InState(EPlayState_TimeUp) || InState(EPlayState_Goal) ||
             InState(EPlayState_Defeat) || InState(EPlayState_Suspend))
        pReactive->bEnable = false;
    else if (InState(EPlayState_CountDown) || InState(EPlayState_Run))
        pReactive->bEnable = true;
    pReactive->Drive(mc.Reactive);

    pTitle->Drive(mc, CState::eState);
    StepCutIn(g);

    if (pMapRunner != nullptr) {
        pMapRunner->Drive();
        pMapRunner->DispInfo();
    } else {
        DevOverlay(mc);
    }
    ExtFloatEdit.Drive(0);
    ExtFloatEdit.Disp(4, 16);
    eStateKept = CState::eState;
}

} // namespace Vorq
