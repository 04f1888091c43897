#include "main/race/boundary/VorqConv.h"
#include "main/race/seq/CSeqObjects.h"

#include <cfloat>
#include <cmath>

namespace Vorq {

namespace {

using Zuz::Math::kvVec3f;

constexpr float kLargest = FLT_MAX;

bool PlayerBodyShown() {
    const EGameMode g = SeqMode();
    bool shown = CSeq::ePlayView != EPlayView_1st || CSeqCamGoal::eState == 1;
    if (g == EGameMode_MovieEdit || g == EGameMode_Ending)
        shown = CSeq::pSamplerAry[0] != nullptr;
    if (g == EGameMode_TenFight && CTenSeq::SwForce3rdView())
        shown = true;
    return shown;
}

void Zero(kvVec3f* a, kvVec3f* b) {
    *a = kvVec3f::ZeroVector;
    *b = kvVec3f::ZeroVector;
}

float GoalOdo() {
    return CSeq::pTimeKeeper != nullptr ? CSeq::pTimeKeeper->GetGoalOdo() : 0.0f;
}

void SectionTimes(float* ary, int* nSection) {
    const CTimeKeeper& tk = *CSeq::pTimeKeeper;
    *nSection = std::max(tk.nNext - 1, 0);
    for (int i = 1; i <= *nSection && i <= 31; ++i)
        ary[i - 1] = tk.pSplitAry[i] - tk.pSplitAry[i - 1];
    if (tk.nNext < tk.nNum && tk.nNext <= 31)
        ary[tk.nNext - 1] = tk.fTime - tk.pSplitAry[tk.nNext - 1];
}

} // namespace

bool CSeq::GetInfoMyCarDisp(SInfoCarDisp* disp, SInfoCarEffect* effect) {
    if (!bIsInitialized)
        return false;
    if (pGhostAry[0] != nullptr) {
        pGhostAry[0]->GetInfoCarDisp(disp);
        if (effect != nullptr)
            *effect = SInfoCarEffect{};
        return true;
    }
    if (pMapRunner != nullptr) {
        pMapRunner->GetInfoCarDisp(disp);
        if (effect != nullptr)
            *effect = SInfoCarEffect{};
        return true;
    }
    if (pMachine == nullptr)
        return false;
    pMachine->GetInfoCarDisp(disp);
    disp->bDisp = PlayerBodyShown();
    if (effect != nullptr)
        pMachine->GetInfoCarEffect(effect);
    return true;
}

bool CSeq::GetInfoRivalCarDisp(int slot, SInfoCarDisp* disp, SInfoCarEffect* effect) {
    if (!bIsInitialized || slot < 1 || slot > 3)
        return false;
    const EGameMode g = SeqMode();
    auto rival = [&](int e) {
        if (pRivalCarAry[e] == nullptr)
            return false;
        pRivalCarAry[e]->GetInfoCarDisp(disp);
        if (effect != nullptr)
            pRivalCarAry[e]->GetInfoCarEffect(effect);
        return true;
    };
    switch (g) {
    case EGameMode_MovieEdit:
    case EGameMode_Ending:
    case EGameMode_TimeAttack:
        if (pGhostAry[slot] == nullptr)
            return false;
        pGhostAry[slot]->GetInfoCarDisp(disp);
        if (effect != nullptr)
            pGhostAry[slot]->GetInfoCarEffect(effect);
        return true;
    case EGameMode_Story:
    case EGameMode_TenFight:
        return rival(slot - 1);
    case EGameMode_Battle: {
        const CLxRival* r = pLxRivalAry[slot - 1];
        if (r == nullptr || !r->bActive)
            return false;
        r->GetInfoCarDisp(disp);
        if (effect != nullptr)
            *effect = SInfoCarEffect{};
        return true;
    }
    case EGameMode_Target:
        if (slot != 1)
            return false;
        if (pTargetAry != nullptr) {
            pTargetAry->GetInfoCarDisp(disp);
            if (effect != nullptr)
                pTargetAry->GetInfoCarEffect(effect);
            return true;
        }
        return rival(0);
    default:
        return false;
    }
}

bool CSeq::GetInfoOtherCarDisp(int id, SInfoCarDisp* disp, SInfoCarEffect* effect) {
    if (!bIsInitialized || id < 4 || id > 15)
        return false;
    if (pOtherGen != nullptr && pOtherGen->GetInfoOtherCarDisp(id, disp, effect))
        return true;
    return pLxOtherGen != nullptr && pLxOtherGen->GetInfoOtherCarDisp(id, disp, effect);
}

bool CSeq::GetInfoOnComerDisp(int i, SInfoOnComerDisp* out) {
    if (!bIsInitialized || i < 0 || i > 5 || pOnComerManager == nullptr)
        return false;
    return pOnComerManager->GetInfoDisp(i, out);
}

bool CSeq::GetInfoMovieCarDisp(int slot, SInfoCarDisp* out) {
    if (!bIsInitialized || slot < 0 || slot > 3)
        return false;
    if (slot == 0 && pGhostAry[0] == nullptr) {
        if (pMapRunner != nullptr) {
            pMapRunner->GetInfoCarDisp(out);
            return true;
        }
        if (pMachine == nullptr)
            return false;
        pMachine->GetInfoCarDisp(out);
        out->bDisp = PlayerBodyShown();
        return true;
    }
    if (pGhostAry[slot] == nullptr)
        return false;
    pGhostAry[slot]->GetInfoCarDisp(out);
    return true;
}

bool CSeq::GetInfoCarCamera(SInfoCarCamera* out) {
    if (!bIsInitialized)
        return false;
    if (pMapRunner != nullptr) {
        pMapRunner->GetInfoCarCamera(out);
        return true;
    }
    if (pMachine == nullptr)
        return false;
    pMachine->GetInfoCarCamera(out, ePlayView, true);
    const EGameMode g = SeqMode();
    if (g == EGameMode_TenFight && pRivalCarAry[0] != nullptr && CState::eState_2 == EPlayState_CountDown)
        CSeqCamTen::Drive(out, pMachine->Slit, pRivalCarAry[0]->Slit);
    if ((g == EGameMode_Story || g == EGameMode_Battle || g == EGameMode_TenFight || g == EGameMode_Target) &&
        CState::eState == EPlayState_Goal)
        CSeqCamGoal::Drive(out);
    return true;
}

bool CSeq::GetInfoMirrorCamera(SInfoCarCamera* out) {
    if (!bIsInitialized || pMachine == nullptr)
        return false;
    pMachine->GetInfoCarMirror(out);
    return true;
}

bool CSeq::GetInfoJctBlockDisp(SInfoJctBlockDisp* out) {
    if (!bIsInitialized || pMachine == nullptr) {
        out->eBehind = out->eAhead = EJctBlockId(0);
        return false;
    }
    *out = pAreaProc_Base->GetInfoJctBlockDisp(pMachine->Slit.AreaInfo);
    return true;
}

bool CSeq::GetInfoMyCarPlace(SInfoPlace* out) {
    if (!bIsInitialized || pMachine == nullptr || pMachine->Slit.GetArea() == nullptr) {
        out->eAreaId = EAreaId(0);
        out->fAZ = 0.0f;
        return false;
    }
    out->eAreaId = pMachine->Slit.GetArea()->eAreaId;
    out->fAZ = pMachine->Slit.fOdo - pMachine->Slit.fSigmaAZMax;
    return true;
}

bool CSeq::GetInfoLine(kvVec3f* a, kvVec3f* b, float odo) {
    if (!bIsInitialized || pMachine == nullptr)
        return false;
    const CSlitAdv& s = pMachine->Slit;
    SAreaData* now = pAreaProc_Base->GetAreaNow(s.AreaInfo);
    SAreaData* next = pAreaProc_Base->GetAreaNext(s.AreaInfo);
    if (now == nullptr)
        return false;
    const float S = s.fSigmaAZMax;
    const float nextLen = next != nullptr ? next->fLength : 0.0f;
    if (odo < S || odo >= S + now->fLength + nextLen)
        return false;
    geo::CVector3 l, r;
    if (odo < S + now->fLength)
        now->GetCPLineApprox(&l, &r, odo - S);
    else
        next->GetCPLineApprox(&l, &r, odo - S - now->fLength);
    ConvVec(a, l * 0.01f);
    ConvVec(b, r * 0.01f);
    return true;
}

bool CSeq::GetInfoGoalLine(kvVec3f* a, kvVec3f* b) {
    Zero(a, b);
    if (!bIsInitialized || pTimeKeeper == nullptr)
        return false;
    if (!GetInfoLine(a, b, GoalOdo())) {
        Zero(a, b);
        return false;
    }
    return true;
}

bool CSeq::GetInfoSplitLine(kvVec3f* a, kvVec3f* b) {
    Zero(a, b);
    if (!bIsInitialized || pTimeKeeper == nullptr)
        return false;
    const CTimeKeeper& tk = *pTimeKeeper;
    if (tk.nNext >= tk.nNum - 1)
        return true;
    if (!GetInfoLine(a, b, tk.pOdoAry[tk.nNext]))
        Zero(a, b);
    return true;
}

bool CSeq::GetInfoJctDecideLine(kvVec3f* a, kvVec3f* b, kvVec3f* c) {
    *a = *b = *c = kvVec3f::ZeroVector;
    if (!bIsInitialized || pAreaProc_Junction == nullptr || pMachine == nullptr || CBranch::bAutoDecided)
        return false;
    const CSlitAdv& s = pMachine->Slit;
    SAreaData* now = pAreaProc_Junction->GetAreaNow(s.AreaInfo);
    if (now == nullptr || !now->Forks())
        return false;
    geo::CVector3 l, r, p;
    pAreaProc_Junction->GetDecideLine(&l, &r, &p);
    ConvVec(a, l * 0.01f);
    ConvVec(b, r * 0.01f);
    ConvVec(c, p * 0.01f);
    return true;
}

bool CSeq::GetInfoTenRivalLine(kvVec3f* a, kvVec3f* b) {
    Zero(a, b);
    if (!bIsInitialized || pRivalCarAry[0] == nullptr)
        return false;
    geo::CVector3 l, r;
    pRivalCarAry[0]->Slit.GetTenRivalLine(&l, &r, 4000.0f);
    ConvVec(a, l * 0.01f);
    ConvVec(b, r * 0.01f);
    return true;
}

bool CSeq::Get2DInfoMeter(S2DInfoMeter* out) {
    if (!bIsInitialized || pMachine == nullptr)
        return false;
    const CMachine& mc = *pMachine;
    out->bDisp = !(SeqMode() == EGameMode_TenFight && !CTenSeq::Sw2D());
    out->ePlayView = ePlayView;
    out->fSpeedKmh = mc.fV * 0.0036f;
    float r = mc.Trans.Engine.GetRevRate();
    if (r <= 0.1f)
        r = 5.0f * r * r + 0.05f;
    out->fRevNeedle = r * 0.96f + 0.04f;
    out->fBoost = (mc.Turbo.fBoost + 0.5f) * 0.4f;
    if (mc.Trans.bAutomatic == 0)
        out->nGear = mc.Trans.nGear;
    else
        out->nGear = CState::eState_ == EPlayState_CountDown ? nIOGearRaw : pIO->nGear;
    const int k = nCnt % 5;
    out->bRevLamp = mc.GetRevLamp() && (k == 2 || k == 3 || k == 4);
    return true;
}

bool CSeq::Get2DInfoStory(S2DInfoStory* out) {
    if (!bIsInitialized || SeqMode() != EGameMode_Story)
        return false;
    for (int r = 0; r < 3; ++r) {
        const CRivalCar* car = pRivalCarAry[r];
        const CRivalAI* ai = pRivalAIAry[r];
        if (car == nullptr || ai == nullptr)
            continue;
        out->fGapAry[r] = pMachine->Slit.fOdo - car->Slit.fOdo;
        out->bPictureAry[r] = car->bPictureOff ? false : ai->PictureIsOn();
    }
    return true;
}

bool CSeq::Get2DInfoTimeAttack(S2DInfoTimeAttack* out) {
    if (!bIsInitialized || SeqMode() != EGameMode_TimeAttack)
        return false;
    if (pTimeKeeper != nullptr)
        SectionTimes(out->fSectionTimeAry, &out->nSection);
    return true;
}

bool CSeq::Get2DInfoBattle(S2DInfoBattle* out) {
    if (!bIsInitialized || SeqMode() != EGameMode_Battle)
        return false;
    out->nAhead = 0;
    for (int k = 0; k < 3; ++k) {
        const CLxRival* r = pLxRivalAry[k];
        if (r == nullptr)
            continue;
        out->fGapAry[k] = pMachine->Slit.fOdo - (r->bActive ? r->Packet.fOdo : 0.0f);
        if (out->fGapAry[k] < 0.0f)
            ++out->nAhead;
    }
    return true;
}

bool CSeq::Get2DInfoTenFight(S2DInfoTenFight* out) {
    if (!bIsInitialized || SeqMode() != EGameMode_TenFight)
        return false;
    if (pTimeKeeper != nullptr) {
        SectionTimes(out->fSectionTimeAry, &out->nSection);
        out->nSection = pTimeKeeper->nNext - 1;
        out->fTime = pTimeKeeper->fTime;
    }
    out->nGearHint = 0;
    if (pTenRolling != nullptr && pMachine->Multi.fSpeedScale != 0.0f)
        out->nGearHint =
            pMachine->Trans.SearchGearPos(pTenRolling->fMcStartSpeed / pMachine->Multi.fSpeedScale) + 1;
    out->fRivalGap =
        pRivalCarAry[0] != nullptr ? pMachine->Slit.fOdo - pRivalCarAry[0]->Slit.fOdo - 4000.0f : 0.0f;
    out->bName = CTenSeq::SwName();
    out->bGear = CTenSeq::SwGear();
    return true;
}

bool CSeq::Get2DInfoTarget(S2DInfoTarget* out) {
    if (!bIsInitialized || SeqMode() != EGameMode_Target)
        return false;
    const CSlitAdv* opp = pTargetAry != nullptr        ? &pTargetAry->Slit
                          : pRivalCarAry[0] != nullptr ? &pRivalCarAry[0]->Slit
                                                       : nullptr;
    if (opp != nullptr) {
        out->fGap = pMachine->Slit.fOdo - opp->fOdo;
        out->bBehind = out->fGap < 0.0f ? 1 : 0;
    }
    return true;
}

bool CSeq::Get2DInfoCutIn(S2DInfoCutIn* out) {
    if (!bIsInitialized || SeqMode() != EGameMode_Story)
        return false;
    out->fBandStart = pBandDriver != nullptr ? pBandDriver->fStartOdo : 0.0f;
    out->fBandGoal = pBandDriver != nullptr ? pBandDriver->fGoalOdo : 1000.0f;
    out->fOdoMaxAry[0] = pMachine->Slit.fOdoMax;
    out->bFlagAry[0] = false;
    for (int r = 0; r < 3; ++r)
        if (pRivalCarAry[r] != nullptr) {
            out->fOdoMaxAry[r + 1] = pRivalCarAry[r]->Slit.fOdoMax;
            out->bFlagAry[r + 1] = false;
        }
    const SHitPushBack& hit = pMachine->Hit.Car;
    out->nHitKind = (hit.bHit && hit.nKind < 4) ? hit.nKind : 0;
    out->bGoal = CState::eState == EPlayState_Goal;
    out->nFirstCarId = CState::OdoListOfFinish.nCarId_OfRank[0];
    out->nSecondCarId = CState::OdoListOfFinish.nCarId_OfRank[1];
    return true;
}

bool CSeq::Get2DInfoJctSelect(S2DInfoJctSelect* out) {
    *out = S2DInfoJctSelect{};
    if (!bIsInitialized || pAreaProc_Junction == nullptr || pMachine == nullptr)
        return false;
    const CSlitAdv& s = pMachine->Slit;
    SAreaData* now = pAreaProc_Junction->GetAreaNow(s.AreaInfo);
    if (now == nullptr || now->pNext[1] == nullptr) {
        out->eJctState = EJctState_NONE;
        return true;
    }
    out->eLeftArea = now->pNext[0]->eAreaId;
    out->eRightArea = now->pNext[1]->eAreaId;
    SAreaData* chosen = pAreaProc_Junction->ReferAreaNext(s.AreaInfo);
    if (chosen != nullptr) {
        out->eJctState = CBranch::bAutoDecided     ? EJctState_NONE
                         : chosen == now->pNext[0] ? EJctState_Left
                                                   : EJctState_Right;
        out->fDecideDist = 0.0f;
    } else {
        // the processor counts from the odometer at the start of the player's area
        out->fDecideDist = pAreaProc_Junction->GetDecideOdo(s.AreaInfo, s.fSigmaAZMax) - s.fOdo;
        out->eJctState = s.fOdo > pAreaProc_Junction->GetDecidePrepOdo(s.AreaInfo, s.fSigmaAZMax)
                             ? EJctState_DECIDING
                             : EJctState_NONE;
        if (out->eJctState == EJctState_NONE)
            out->fDecideDist = 0.0f;
    }
    return true;
}

bool CSeq::Get2DInfoSign(S2DInfoSign* out) {
    if (!bIsInitialized || pMachine == nullptr)
        return false;
    out->ePlayView = ePlayView;
    const CSlitAdv& s = pMachine->Slit;
    out->eSign = s.GetArea() != nullptr
                     ? E2DSign(s.GetArea()->GetSign(s.fOdo - s.fSigmaAZMax, s.GetJctState()))
                     : E2DSign_NONE;
    return true;
}

bool CSeq::Get2DInfoMap(S2DInfoMap* out) {
    if (!bIsInitialized || pMachine == nullptr)
        return false;
    const CMachine& mc = *pMachine;
    const CSlitAdv& s = mc.Slit;
    out->eAreaId = s.GetArea() != nullptr ? s.GetArea()->eAreaId : EAreaId(0);
    out->eNextAreaId = s.GetAreaId_Next();
    out->fPosZ = mc.vPos.z * 0.01f;
    out->fPosX = mc.vPos.x * 0.01f;
    const float units = std::trunc(std::atan2(mc.mFrameRw.at.x, mc.mFrameRw.at.z) * 10430.378f);
    out->fHeading = units / 10430.378f;
    out->nMapText = s.GetArea() != nullptr ? GetMapText(s.GetArea()->eAreaId, s.fOdo - s.fSigmaAZMax) : 0;
    return true;
}

bool CSeq::Get2DInfoRace(S2DInfoRace* out) {
    if (!bIsInitialized || pMachine == nullptr)
        return false;
    out->fCountDown = CState::fTDec_CountDown;
    out->fRest = CState::fTDec_Rest;
    out->fRetireRest = CState::GetRetireRestTime();
    out->bReversing = CState::IsReversing();
    out->fGoalRest = kLargest;
    for (float& f : out->fGoalRestAry)
        f = kLargest;
    if (pTimeKeeper == nullptr)
        return true;
    const float goal = GoalOdo();
    out->fTime = pTimeKeeper->fTime;
    out->fGoalRest = out->fGoalRestAry[0] = goal - pMachine->Slit.fOdo;
    switch (SeqMode()) {
    case EGameMode_Battle:
        for (int k = 0; k < 3; ++k)
            if (pLxRivalAry[k] != nullptr)
                out->fGoalRestAry[k + 1] =
                    goal - (pLxRivalAry[k]->bActive ? pLxRivalAry[k]->Packet.fOdo : 0.0f);
        break;
    case EGameMode_Target:
        if (pTargetAry != nullptr)
            out->fGoalRestAry[1] = goal - pTargetAry->Slit.fOdo;
        else if (pRivalCarAry[0] != nullptr)
            out->fGoalRestAry[1] = goal - pRivalCarAry[0]->Slit.fOdo;
        break;
    case EGameMode_Story:
        for (int r = 0; r < 3; ++r)
            if (pRivalCarAry[r] != nullptr)
                out->fGoalRestAry[r + 1] = goal - pRivalCarAry[r]->Slit.fOdo;
        break;
    default:
        break;
    }
    return true;
}

} // namespace Vorq
