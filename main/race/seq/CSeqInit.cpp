#include "main/race/seq/CSeqObjects.h"

#include "main/race/course/CFloatEdit.h"
#include "main/title/WixTitle.h"

#include "main/util/system/nsSettings.h"
#include "main/util/text/clLog.h"
#include "main/util/text/clRandom.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace Vorq {

namespace {

constexpr float kLargest = FLT_MAX;

bool IsRaceless(EGameMode g) {
    return g == EGameMode_NONE || g == EGameMode_MapRunner || g == EGameMode_MovieEdit ||
           g == EGameMode_Ending;
}

struct SInitLocal {
    STireDimension Dim[4] = {};
    std::optional<SCarryover> Carry;
    float fSuspendOdo = kLargest;
    float fGoal = 0.0f;
    int nTargetSlot = 0;
    int nSeed = 0x12345678;
};

void NewRivalObjects(int entry) {
    CSeq::pRivalAIAry[entry] = new CRivalAI();
    CSeq::pRivalCarAry[entry] = new CRivalCar();
}

// Making rival i (entry i - 1) from its setting set, started at a point.
void MakeRival(int i, const SRivalSettingSet& set, const SFirstPoint* point, SAreaData* area, float az,
               float px) {
    const int e = i - 1;
    NewRivalObjects(e);
    CSeq::pRivalAIAry[e]->Init(set);
    CSeq::pRivalCarAry[e]->Init(i, set, *CSeq::pAreaProc_Base);
    const float speed = CSeq::StartOfsAry[i].fSpeed;
    if (point != nullptr)
        CSeq::pRivalCarAry[e]->SetFirst(*point, speed);
    else
        CSeq::pRivalCarAry[e]->SetFirst(area, az, px, speed);
    SeqMakeRivalFinish(e, set);
}

void SetupDisplays(const SConfigPlay& c, SInitLocal& L) {
    bool* sw = CSeq::bDispSwAry;
    for (int i = 0; i < 4; ++i)
        sw[i] = false;
    sw[0] = true;
    switch (c.eGameMode) {
    case EGameMode_Story:
        for (int i = 1; i <= std::clamp(c.Story.nCharacterNum, 0, 3); ++i)
            sw[i] = true;
        break;
    case EGameMode_Battle:
        for (int i = 1; i <= std::clamp(c.Battle.nRivalNum, 0, 3); ++i)
            sw[i] = true;
        break;
    case EGameMode_TimeAttack:
        sw[1] = c.TimeAttack.pGhostTrailName != nullptr;
        break;
    case EGameMode_TenFight:
        break;
    case EGameMode_Target:
        sw[1] = true;
        break;
    case EGameMode_MovieEdit:
    case EGameMode_Ending:
        for (int i = 0; i < 4; ++i)
            sw[i] = c.Movie.pTrailNameAry[i] != nullptr;
        if (c.Sampling.pFileNameAry[0] != nullptr)
            sw[0] = true;
        break;
    default:
        for (int i = 1; i <= std::clamp(c.Story.nCharacterNum, 0, 3); ++i)
            sw[i] = true;
        sw[1] = c.TimeAttack.pGhostTrailName != nullptr;
        break;
    }
    if (clCarDispManager* m = CarDisp()) {
        if (sw[0])
            m->setupMyCar();
        for (int i = 1; i < 4; ++i)
            if (sw[i])
                m->setupRivalCar(i);
    }
    for (int i = 0; i < 4; ++i) {
        L.Dim[i] = STireDimension{};
        if (sw[i] && !GetTireDimension(&L.Dim[i], i)) {
            L.Dim[i] = STireDimension{};
            ErrPrint(" !!!!!!!!!!! ERROR ! cant get TireDim at CSeq::Init() (id=%d)\n", i);
        }
    }
}

void MakeAreaProcessor(const SConfigPlay& c) {
    const EStage stage = c.RaceField.eStage;
    const bool valid = stage >= 0 && stage < EStage_TERMINAL;
    const EJctOperation kind = valid ? StageAry[stage].eJctOperation : EJctOperation_Loop;
    SAreaData* const* list = valid ? StageAry[stage].ppArea : nullptr;
    SAreaData* start = (c.RaceField.eStartAreaId >= 0 && c.RaceField.eStartAreaId <= EAreaId_TERMINAL)
                           ? pAreaAry[c.RaceField.eStartAreaId]
                           : nullptr;
    switch (kind) {
    case EJctOperation_Straight:
        CSeq::pAreaProc_Straight = new CAreaProcessorStraight();
        CSeq::pAreaProc_Straight->Init(list);
        CSeq::pAreaProc_Base = CSeq::pAreaProc_Straight;
        break;
    case EJctOperation_Junction:
        CSeq::pAreaProc_Junction = new CAreaProcessorJunction();
        CSeq::pAreaProc_Junction->Init(start);
        CSeq::pAreaProc_Base = CSeq::pAreaProc_Junction;
        break;
    case EJctOperation_FreeRun:
        CSeq::pAreaProc_FreeRun = new CAreaProcessorFreeRun(start);
        CSeq::pAreaProc_Base = CSeq::pAreaProc_FreeRun;
        break;
    case EJctOperation_OnlyLeft:
    case EJctOperation_OnlyRight:
        CSeq::pAreaProc_UniDirectional =
            new CAreaProcessorUniDirectional(kind == EJctOperation_OnlyLeft ? 0 : 1);
        CSeq::pAreaProc_Base = CSeq::pAreaProc_UniDirectional;
        break;
    default:
        CSeq::pAreaProc_Loop = new CAreaProcessorLoop();
        CSeq::pAreaProc_Loop->Init(list);
        CSeq::pAreaProc_Base = CSeq::pAreaProc_Loop;
        break;
    }
}

void MakeTarget(const SConfigPlay& c, SInitLocal& L) {
    const ECourse course = CourseOfStage(c.RaceField.eStage);
    if (c.Target.pTrailName != nullptr) {
        CSeq::pTargetSettingAry = new CTargetSetting();
        STargetSettingSet* set = const_cast<STargetSettingSet*>(
            CSeq::pTargetSettingAry->GetSettingPt(c.Target.eCarType, L.Dim[1]));
        set->Band = CBandSetting::GetTarget_Trail(course, c.MyCar.nTunePower, c.MyCar.nTuneHandling,
                                                  c.Target.nTunePower, c.Target.nTuneHandling,
                                                  c.Target.nLiveHour, c.Target.bCrown);
        CSeq::pTargetAry = new CTarget();
        if (!CSeq::pTargetAry->Init(1, *set, c.Target.pTrailName)) {
            ErrPrint(" === CSeq : ERROR ! pTarget couldnot read %s\n", c.Target.pTrailName);
            CSeq::pTargetAry->End();
            delete CSeq::pTargetAry;
            CSeq::pTargetAry = nullptr;
        } else {
            if (!CSeq::pTargetAry->Sampler.StageIsValid(c.RaceField.eStage))
                ErrPrint(" !!!!!!!!!!! ERROR ! Trail Stage(%s) is not equal RaceField Stage(%s)\n",
                         Stage_To_StageName(CSeq::pTargetAry->Sampler.eStage),
                         Stage_To_StageName(c.RaceField.eStage));
            CSeq::pTargetAry->SetFirst();
        }
    }
    if (CSeq::pTargetAry == nullptr) {
        CSeq::StartOfsAry[1] = GetSeqStartOfs_Target(0);
        CSeq::pRivalSettingAry[0] = new CRivalSetting();
        const SRivalSettingSet* set = CSeq::pRivalSettingAry[0]->GetSettingPt(
            c.RaceField.eStage, c.Target.eCarType, L.Dim[1], c.MyCar.nTunePower, c.MyCar.nTuneHandling,
            c.Target.nTunePower, c.Target.nTuneHandling, c.Target.bCrown);
        MakeRival(1, *set, nullptr, pAreaAry[c.RaceField.eStartAreaId],
                  CSeq::fFirstOdo + CSeq::StartOfsAry[1].fOfsAZ,
                  c.RaceField.fStartPX + CSeq::StartOfsAry[1].fOfsPX);
    }
}

void ChooseSeed(const SConfigPlay& c, SInitLocal& L) {
    clRandom rnd = CSeq::nRandomSeedOverride != 0 ? clRandom(1, 2147483647, CSeq::nRandomSeedOverride)
                                                  : clRandom(1, 2147483647);
    const int R = rnd.draw();
    switch (c.eGameMode) {
    case EGameMode_Battle:
        L.nSeed = 0;
        break;
    case EGameMode_Story:
        L.nSeed = R;
        break;
    case EGameMode_Target:
        if (CSeq::pRivalCarAry[0] != nullptr)
            L.nSeed = R;
        else if (CSeq::pTargetAry != nullptr)
            L.nSeed = CSeq::pTargetAry->Sampler.nOtherSeed;
        else
            L.nSeed = 0x12345678;
        break;
    default:
        L.nSeed = 0x12345678;
        break;
    }
    L.nTargetSlot = 0;
    if (c.eGameMode == EGameMode_Target) {
        float opp = 0.0f;
        if (CSeq::pRivalCarAry[0] != nullptr)
            opp = CSeq::pRivalCarAry[0]->Slit.fPX;
        else if (CSeq::pTargetAry != nullptr && CSeq::pTargetAry->Sampler.nSampleNum > 0)
            opp = CSeq::pTargetAry->Sampler.pSampleAry[0].fPX;
        const bool free0 = std::fabs(GetSeqStartOfs_Target(0).fOfsPX - opp) >= 1000.0f;
        const bool free1 = std::fabs(GetSeqStartOfs_Target(1).fOfsPX - opp) >= 1000.0f;
        L.nTargetSlot = free0 ? 0 : (free1 ? 1 : 0);
    }
}

void MakePlayer(const SConfigPlay& c, SInitLocal& L) {
    const EGameMode g = c.eGameMode;
    CSeq::pMachine = new CMachine();
    CSeq::pIO = new CIO();
    const float rate = g == EGameMode_TenFight ? 0.6f : 1.0f;
    CSetting::fRateFeatureBrake = CSetting::fRateFeatureAcc = CSetting::fRateFeatureTop =
        CSetting::fRateFeatureMu = rate;
    SSettingSet* set = const_cast<SSettingSet*>(CSeq::pMcSetting->GetSettingPt(
        c.RaceField.eStage, c.MyCar.eCarType, c.MyCar.bIsCardPlay, c.MyCar.nTunePower, c.MyCar.nTuneHandling,
        c.MyCar.eTransMission, L.Dim[0]));
    const ECourse course = CourseOfStage(c.RaceField.eStage);
    if (g == EGameMode_Battle && CLinx::nLxNum > 0 && !c.Battle.bNoBoost)
        set->Band = CBandSetting::GetBattle_Mc(course, c.MyCar.nTunePower, c.MyCar.nTuneHandling,
                                               c.Battle.nTunePowerAry, c.Battle.nTuneHandlingAry,
                                               std::clamp(c.Battle.nRivalNum, 0, 3));
    if (g == EGameMode_Target && (CSeq::pTargetAry != nullptr || CSeq::pRivalCarAry[0] != nullptr))
        set->Band =
            CBandSetting::GetTarget_Mc(course, c.MyCar.nTunePower, c.MyCar.nTuneHandling, c.Target.nTunePower,
                                       c.Target.nTuneHandling, c.Target.nLiveHour, c.Target.bCrown);

    SFirstPoint point;
    if (L.Carry) {
        point = L.Carry->FirstPointAry[0];
        CSeq::StartOfsAry[0] = {0.0f, point.fPX, L.Carry->fSpeedAry[0]};
    } else {
        CSeq::StartOfsAry[0] = GetSeqStartOfs_Mc(g, c.Story.nLap, c.Story.eSeries, c.Story.nCharacterNum,
                                                 c.Battle.nRivalNum, c.Battle.nPlayerNo, L.nTargetSlot, 0);
        point.nAreaCur = 0;
        point.pArea = pAreaAry[c.RaceField.eStartAreaId];
        point.fAZ = CSeq::fFirstOdo + CSeq::StartOfsAry[0].fOfsAZ;
        point.fSigmaAZMax = 0.0f;
        point.fPX = c.RaceField.fStartPX + CSeq::StartOfsAry[0].fOfsPX;
        MesPrint("################ McOfs : %f  \n", CSeq::StartOfsAry[0].fOfsPX * 0.001f);
    }
    CSeq::pIO->Reset();
    const bool freeReverse = (g == EGameMode_NONE || g == EGameMode_MapRunner) ? true : c.MyCar.bFreeReverse;
    CSeq::pMachine->Init(
        0, *set, *CSeq::pAreaProc_Base, g == EGameMode_Target ? EHitReaction_Target : EHitReaction_Normal,
        (g == EGameMode_Battle || g == EGameMode_Target) ? EWallReaction_Battle : EWallReaction_Normal,
        freeReverse);
    CSeq::pMachine->SetFirstPos(point, CSeq::StartOfsAry[0].fSpeed);
    CSeq::pMachine->PreDrive(*CSeq::pIO);
    CSeq::pMachine->PostDrive();
    CSeq::pMcPilot = new CMcPilot();
    CSeq::pMcPilot->SetFirst(*CSeq::pMachine);
}

void MakeStoryRivals(const SConfigPlay& c, SInitLocal& L) {
    const int n = std::clamp(c.Story.nCharacterNum, 0, 3);
    for (int i = 1; i <= n; ++i) {
        int loss = c.Story.nLoss;
        int assist = 0;
        const int tune = c.MyCar.nTunePower + c.MyCar.nTuneHandling;
        if (!c.MyCar.bIsCardPlay && c.Story.eSeries > 12 && tune <= 1) {
            loss = 0;
            assist = tune + 1;
        }
        SFirstPoint point;
        const CSlitAdv& mc = CSeq::pMachine->Slit;
        if (L.Carry && L.Carry->bExistAry[i]) {
            CSeq::StartOfsAry[i] = {0.0f, L.Carry->FirstPointAry[i].fPX, L.Carry->fSpeedAry[i]};
            point = L.Carry->FirstPointAry[i];
        } else if (L.Carry) {
            const float px0 = L.Carry->FirstPointAry[0].fPX;
            CSeq::StartOfsAry[i] = {9000.0f, px0 > 0.0f ? px0 + 2500.0f : px0 - 2500.0f,
                                    L.Carry->fSpeedAry[0]};
            point = mc.GetFirstPoint(mc.fOdo + 9000.0f, CSeq::StartOfsAry[i].fOfsPX);
        } else {
            CSeq::StartOfsAry[i] =
                GetSeqStartOfs_StoryRival(i, n, c.Story.eCharacterAry[i - 1], c.Story.nLap);
            MesPrint("################## RiOfs(%d) : %f \n", i, CSeq::StartOfsAry[i].fOfsPX * 0.001f);
            point =
                mc.GetFirstPoint(CSeq::fFirstOdo + CSeq::StartOfsAry[i].fOfsAZ, CSeq::StartOfsAry[i].fOfsPX);
        }
        CSeq::pRivalSettingAry[i - 1] = new CRivalSetting();
        const SRivalSettingSet* set = CSeq::pRivalSettingAry[i - 1]->GetSettingPt(
            c.RaceField.eStage, c.Story.eCarTypeAry[i - 1], c.Story.eCharacterAry[i - 1], c.Story.nLap,
            L.Dim[i], loss, assist, CSeq::fStartOdo);
        MakeRival(i, *set, &point, nullptr, 0.0f, 0.0f);
    }
}

void MakeOthers(const SConfigPlay& c, SInitLocal& L) {
    const EGameMode g = c.eGameMode;
    // link rivals
    if (g == EGameMode_Battle)
        for (int i = 1; i <= std::clamp(c.Battle.nRivalNum, 0, 3); ++i) {
            CSeq::pLxRivalSettingAry[i - 1] = new CLxRivalSetting();
            const SLxRivalSettingSet* set =
                CSeq::pLxRivalSettingAry[i - 1]->GetSettingPt(c.Battle.eCarTypeAry[i - 1], L.Dim[i]);
            CSeq::pLxRivalAry[i - 1] = new CLxRival();
            CSeq::pLxRivalAry[i - 1]->Init(short(i), *set);
            CSeq::pLxRivalAry[i - 1]->SetFirst();
        }
    // traffic
    if (g == EGameMode_Story || g == EGameMode_Battle || g == EGameMode_TenFight || g == EGameMode_Target ||
        (g == EGameMode_TimeAttack && c.TimeAttack.bOtherIsExist)) {
        const SOtherDisposalConfig* cfg = GetpOtherDisposalConfig(
            g, c.RaceField.eStage, c.Story.nLap, c.Story.eSeries, c.TimeAttack.bOtherIsExist,
            c.TenFight.nLevel, c.Battle.nRivalNum, c.MyCar.nTunePower, c.MyCar.nTuneHandling,
            c.Battle.nTunePowerAry, c.Battle.nTuneHandlingAry);
        CSeq::pOtherGen = new COtherGen();
        CSeq::pOtherGen->Init(*cfg, L.nSeed, *CSeq::pAreaProc_Base, CLinx::nLxNum, c.Battle.nPlayerNo);
        CSlitAdv& mc = CSeq::pMachine->Slit;
        CSeq::pOtherGen->SetFirst(mc.AreaInfo, mc.fSigmaAZMax, mc.fOdo - mc.fSigmaAZMax);
    }
    // link traffic
    if (g == EGameMode_Battle && CLinx::nLxNum > 0) {
        CSeq::pLxOtherGen =
            new CLxOtherGen(CLinx::nLxPacketOtherNum,
                            CSeq::pOtherGen != nullptr ? CLinx::nLxOtherNumPerPcb_Tbl[CLinx::nLxNum] : 0);
        CSeq::pLxOtherGen->ResetSerialNo_();
        CSeq::pLxOtherGen->ResetFlag();
    }
    // ghosts
    for (float& f : CSeq::fGhostInterAry)
        f = 0.0f;
    CSeq::bGhostExtInterEnable = g == EGameMode_MovieEdit || g == EGameMode_Ending;
    const char* names[4] = {};
    ECarType types[4] = {ECarType_NZE121, ECarType_NZE121, ECarType_NZE121, ECarType_NZE121};
    if (CSeq::bGhostExtInterEnable) {
        for (int k = 0; k < 4; ++k) {
            names[k] = c.Movie.pTrailNameAry[k];
            CSeq::fGhostInterAry[k] = c.Movie.fGhostInterAry[k];
        }
    } else if (g == EGameMode_TimeAttack) {
        names[1] = c.TimeAttack.pGhostTrailName;
        types[1] = c.TimeAttack.eCarType;
    }
    for (int k = 0; k < 4; ++k) {
        if (names[k] == nullptr)
            continue;
        CSeq::pGhostSettingAry[k] = new CGhostSetting();
        const SGhostSettingSet* set = CSeq::pGhostSettingAry[k]->GetSettingPt(types[k], L.Dim[k]);
        CSeq::pGhostAry[k] = new CGhost();
        if (!CSeq::pGhostAry[k]->Init(k, *set, names[k])) {
            ErrPrint(" === CSeq : ERROR ! pGhost couldnot read %s\n", names[k]);
            CSeq::pGhostAry[k]->End();
            delete CSeq::pGhostAry[k];
            CSeq::pGhostAry[k] = nullptr;
        } else {
            CSeq::pGhostAry[k]->SetFirst(CSeq::fGhostInterAry[k]);
        }
    }
    // collision and logs
    CSeq::pHitDriver = new CHitDriver(16);
    CSeq::pHitLogger = new CHitLogger();
    CSeq::pWallLogger = new CWallLogger();
    // band
    CSeq::pBandDriver = new CBandDriver();
    CSeq::pBandDriver->Init(CSeq::fStartOdo, L.fGoal, 4);
    CSeq::pBandDriver->nBandNum = 0;
    CSeq::pBandDriver->Regist(&CSeq::pMachine->Band);
    for (CRivalCar* r : CSeq::pRivalCarAry)
        if (r != nullptr)
            CSeq::pBandDriver->Regist(&r->Band);
    for (CLxRival* r : CSeq::pLxRivalAry)
        if (r != nullptr)
            CSeq::pBandDriver->Regist(&r->Band);
    if (CSeq::pTargetAry != nullptr)
        CSeq::pBandDriver->Regist(&CSeq::pTargetAry->Band);
    // Ten warp and recorders
    if (g == EGameMode_TenFight) {
        CSeq::pTenWarp = new CTenWarp();
        CSeq::pTenWarp->Init(c.RaceField.eStage, CSeq::pMachine->Slit);
    }
    CSeq::eSampleExtState = c.Sampling.bAutoSampling ? 0 : 1;
    float len = 270.0f;
    if (g == EGameMode_Target)
        len = 6.0f + (CSeq::pTimeKeeper->nNum > 0 ? CSeq::pTimeKeeper->pTimeAry[0] : 0.0f);
    if (g == EGameMode_NONE || g == EGameMode_MovieEdit || g == EGameMode_Target)
        for (int k = 0; k < 4; ++k) {
            if (c.Sampling.pFileNameAry[k] == nullptr)
                continue;
            CSampler* s = new CSampler();
            s->SetFileName(c.Sampling.pFileNameAry[k]);
            s->nInterval = 3;
            s->HitInfo.Reset();
            s->SamplingConfig(len, 3);
            s->SamplingStart(c.RaceField.eStage, L.nSeed);
            CSeq::pSamplerAry[k] = s;
        }
    // oncoming cars
    if (!(g == EGameMode_Battle && CLinx::nLxNum > 1)) {
        CSeq::pOnComerManager = new COnComerManager();
        CSeq::pOnComerManager->Init();
    }
    // title log, cut-in record, map runner
    CSeq::pTitle = new CTitle(c.RaceField.eStage);
    CSeq::pTitle->Reset();
    if (g == EGameMode_Story || g == EGameMode_TenFight) {
        SCutInInfo* ci = new SCutInInfo{};
        for (float& f : ci->fLeaveDistAry)
            f = kLargest;
        ci->fCourseLength = (CSeq::pTimeKeeper->GetGoalOdo() - CSeq::fStartOdo) * 0.001f;
        ci->fStartDist = L.Carry ? L.Carry->TravelDist * 0.001f : 0.0f;
        for (int r = 0; r < 3; ++r) {
            const CRivalAI* ai = CSeq::pRivalAIAry[r];
            if (ai == nullptr)
                continue;
            ci->fAppearDistAry[r + 1] = (ai->Event.fFirstOdo - CSeq::fStartOdo) * 0.001f;
            ci->fLeaveDistAry[r + 1] = (ai->Event.fLastOdo - CSeq::fStartOdo - 150000.0f) * 0.001f;
        }
        CSeq::pCutInInfo = ci;
    }
    if (g == EGameMode_MapRunner) {
        CSeq::pMapRunner = new CMapRunner();
        CSeq::pMapRunner->Init(CSeq::pAreaProc_Base);
        CSeq::pMapRunner->SetFirst(pAreaAry[c.RaceField.eStartAreaId], c.RaceField.fStartAZ,
                                   c.RaceField.fStartPX);
    }
}

void LoadSounds(const SConfigPlay& c) {
    CSE::Init();
    CSE::Mc_Load(c.MyCar.eCarType, c.MyCar.nTunePower, c.MyCar.nTuneHandling);
    CSE::Mc_Start();
    bool loaded[4] = {};
    auto load = [&](int slot, int type) {
        if (slot < 1 || slot > 3 || loaded[slot])
            return;
        loaded[slot] = true;
        CSE::Ri_Load(slot, type);
        CSE::Ri_Start(slot);
    };
    for (int i = 0; i < 3; ++i)
        if (CSeq::pRivalCarAry[i] != nullptr)
            load(i + 1, CSeq::pRivalCarAry[i]->eCarType);
    if (CSeq::pTargetAry != nullptr)
        load(1, c.Target.eCarType);
    for (int k = 1; k < 4; ++k)
        if (CSeq::pGhostAry[k] != nullptr)
            load(k, CSeq::pGhostAry[k]->eCarType);
    CSE::OtAll_Load();
    if (c.eGameMode == EGameMode_TenFight)
        CSE::Ten_Start();
}

// The configuration's indexes are used to index tables: out-of-range values are clamped.
std::string sInitError;

// Why a configuration cannot be raced (empty: it can): a game mode out of range, or a stage whose
// area processor would have no area to start in.
std::string Refusal(const SConfigPlay& c) {
    const EGameMode g = c.eGameMode;
    if (g < 0 || g >= EGameMode_TERMINAL)
        return "unknown game mode " + std::to_string(int(g));
    const EStage stage = c.RaceField.eStage;
    if (stage <= EStage_NONE || stage >= EStage_TERMINAL)
        return "unknown stage " + std::to_string(int(stage));
    const SStageData& data = StageAry[stage];
    switch (data.eJctOperation) {
    case EJctOperation_Junction:
    case EJctOperation_FreeRun: {
        const EAreaId id = c.RaceField.eStartAreaId <= 0 || c.RaceField.eStartAreaId >= EAreaId_TERMINAL
                               ? EAreaId(1)
                               : c.RaceField.eStartAreaId;
        if (pAreaAry[id] == nullptr)
            return std::string("stage ") + data.pName + " has no start area";
        break;
    }
    case EJctOperation_OnlyLeft:
    case EJctOperation_OnlyRight:
        break;
    default:
        if (data.ppArea == nullptr || data.ppArea[0] == nullptr)
            return std::string("stage ") + data.pName + " has no course areas";
        break;
    }
    return {};
}

void Sanitise(SConfigPlay& c) {
    if (c.RaceField.eStage < 0 || c.RaceField.eStage >= EStage_TERMINAL)
        c.RaceField.eStage = EStage(0);
    if (c.RaceField.eStartAreaId <= 0 || c.RaceField.eStartAreaId >= EAreaId_TERMINAL)
        c.RaceField.eStartAreaId = EAreaId(1);
    c.Story.nCharacterNum = std::clamp(c.Story.nCharacterNum, 0, 3);
    c.Battle.nRivalNum = std::clamp(c.Battle.nRivalNum, 0, 3);
    c.MyCar.nTunePower = std::clamp(c.MyCar.nTunePower, 0, 23);
    c.MyCar.nTuneHandling = std::clamp(c.MyCar.nTuneHandling, 0, 23);
    if (c.MyCar.eCarType <= 0 || c.MyCar.eCarType >= ECarType_TERMINAL)
        c.MyCar.eCarType = ECarType_38RS;
}

} // namespace

void SeqMakeRivalFinish(int e, const SRivalSettingSet&) {
    CRivalCar* car = CSeq::pRivalCarAry[e];
    const SRivalIO neutral{};
    car->PreDrive(neutral);
    car->PostDrive();
}

const char* CSeq::GetInitError() {
    return sInitError.c_str();
}

bool CSeq::Init(const SConfigPlay& config) {
    MesPrint("Vorq:: SeqInit--\n");
    if (bIsInitialized)
        return true;
    sInitError = Refusal(config);
    if (!sInitError.empty()) {
        ErrPrint(" === CSeq : race set-up refused: %s\n", sInitError.c_str());
        clLog log;
        log << "race set-up refused: " << sInitError << '\n' << std::flush;
        return false;
    }
    bIsInitialized = true;
    // The title judgement after the race reads this race's running log.
    WixTitle::SetPlayLogSource(&CSeq::GetPlayLog);

    pConfig = new SConfigPlay(config);
    Sanitise(*pConfig);
    const SConfigPlay& c = *pConfig;
    const EGameMode g = c.eGameMode;
    pMcSetting = new CSetting();
    for (SStartOfs& s : StartOfsAry)
        s = SStartOfs{};
    for (int i = 0; i < 3; ++i) {
        pRivalSettingAry[i] = nullptr;
        pLxRivalSettingAry[i] = nullptr;
        pRivalCarAry[i] = nullptr;
        pRivalAIAry[i] = nullptr;
        pLxRivalAry[i] = nullptr;
    }
    for (int k = 0; k < 4; ++k) {
        pGhostSettingAry[k] = nullptr;
        pGhostAry[k] = nullptr;
        pSamplerAry[k] = nullptr;
    }
    pTargetSettingAry = nullptr;
    pAreaProc_Base = nullptr;
    pAreaProc_Loop = nullptr;
    pAreaProc_Straight = nullptr;
    pAreaProc_Junction = nullptr;
    pAreaProc_FreeRun = nullptr;
    pAreaProc_UniDirectional = nullptr;
    pMachine = nullptr;
    pIO = nullptr;
    pMcPilot = nullptr;
    pHitDriver = nullptr;
    pHitLogger = nullptr;
    pWallLogger = nullptr;
    pBandDriver = nullptr;
    pTimeKeeper = nullptr;
    pTenRolling = nullptr;
    pTenWarp = nullptr;
    pTargetAry = nullptr;
    pOtherGen = nullptr;
    pLxOtherGen = nullptr;
    pOnComerManager = nullptr;
    pReactive = nullptr;
    pTitle = nullptr;
    pCutInInfo = nullptr;
    pMapRunner = nullptr;
    nIOGearRaw = 0;

    Init_AllArea();
    CLinx::Init(c.Battle.nPlayerNo, g == EGameMode_Battle ? c.Battle.nRivalNum : 0, c.Battle.nPcbAry,
                c.Battle.nNoAry);
    CSetting::Init();
    CRivalSetting::StaticInit();
    ExtFloatEdit.ClearValues();

    pReactive = new CReactive();
    pReactive->Init();
    if (g != EGameMode_MapRunner && g != EGameMode_MovieEdit && g != EGameMode_Ending)
        pReactive->bEnable = true;

    SInitLocal L;
    SetupDisplays(c, L);

    if (g == EGameMode_Story) {
        const std::string path = nsSettings::dataPath("carconfig/VorqConfigStory.txt");
        const SStorySeries series =
            CConfigLoader::GetStorySeries(path.c_str(), c.Story.nLap, c.Story.eSeries);
        L.fSuspendOdo = series.fSuspendOdo;
        if (series.bSuspendCarryover) {
            SCarryover carry;
            carry.SetDefault();
            if (carry.Load(CarryoverPath().c_str()) && carry.eStage == c.RaceField.eStage)
                L.Carry = carry;
        }
    }

    if (L.Carry) {
        const SFirstPoint& p = L.Carry->FirstPointAry[0];
        fFirstOdo = p.fAZ + p.fSigmaAZMax;
        fStartOdo = fFirstOdo - L.Carry->TravelDist;
    } else {
        fFirstOdo = c.RaceField.fStartAZ;
        fStartOdo = fFirstOdo;
    }
    if (IsRaceless(g) || g == EGameMode_TenFight)
        L.fGoal = 1e11f;
    else
        L.fGoal = L.Carry ? fFirstOdo + L.Carry->RemainDist : c.RaceField.fGoalOdo;

    MakeAreaProcessor(c);

    const SSplitTime split = GetSplitTime(g, c.RaceField.eStage, c.Story.nLap, c.Story.eSeries,
                                          c.TenFight.nLevel, L.fGoal, fStartOdo);
    pTimeKeeper = new CTimeKeeper();
    pTimeKeeper->Init(split.fOdoAry, split.fTimeAry, std::clamp(split.nNum, 1, 32));
    if (L.Carry)
        pTimeKeeper->fTime = L.Carry->TotalTime;

    nCnt = 0;
    const EPlayState first =
        IsRaceless(g) ? EPlayState_NONE : (L.Carry ? EPlayState_Run : EPlayState_CountDown);
    CState::Init(c.MyCar.bRetireEnable && g != EGameMode_Battle, L.fSuspendOdo, first);
    if (L.Carry)
        CState::fTDec_Rest = L.Carry->RestTime;

    CBranch::Init(1);
    CSeqCamGoal::Init();
    ePlayView = L.Carry ? EPlayView(L.Carry->eView) : c.MyCar.ePlayView;

    if (g == EGameMode_Target)
        MakeTarget(c, L);
    ChooseSeed(c, L);
    MakePlayer(c, L);
    if (g == EGameMode_Story)
        MakeStoryRivals(c, L);
    MakeOthers(c, L);
    LoadSounds(c);
    eStateKept = CState::eState;
    MesPrint("Vorq:: Init fin.--\n");
    return true;
}

} // namespace Vorq
