#include "main/race/car/CRivalSetting.h"

#include "main/race/band/CBandSetting.h"
#include "main/race/course/StageData.h"
#include "main/race/sys/VorqMessage.h"
#include "main/util/system/nsSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Vorq {

namespace {

struct STuneRow {
    float fAcc, fGrip, fSideGrip, fHandling;
};
const STuneRow kRivalTuneMin[2] = {{0.9f, 1.0f, 1.0f, 1.0f}, {0.95f, 1.0f, 1.0f, 1.0f}};
const STuneRow kRivalTuneMax[2] = {{1.28f, 1.23f, 1.05f, 1.2f}, {1.06f, 1.2f, 1.05f, 1.2f}};

const SRivalAccData kAccStoryLow = {6860.0f, 122500000.0f, 66666.664f, 0.0f, 7840.0f};
const SRivalAccData kAccStoryHigh = {6860.0f, 168777776.0f, 94444.445f, 0.0f, 11760.0f};
const SRivalAccData kAccTenLow = {6860.0f, 231388896.0f, 66666.664f, -2352.0f, 7840.0f};
const SRivalAccData kAccTenHigh = {6860.0f, 313055552.0f, 94444.445f, -2450.0f, 11760.0f};

const float kFeature1[5] = {0.2f, 0.35f, 0.5f, 0.8f, 1.6f};
const float kFeature2[5] = {0.0f, 0.3f, 0.5f, 0.7f, 1.0f};
const float kFeature3[3] = {0.0f, 0.8f, 0.0f};
const float kFeature4[3] = {0.0f, 0.3f, 0.45f};

const SBandTime kTenLowStart = {0.3f, 0.016f, 13.0f};
const SBandTime kTenLowEnd = {0.7f, 0.01f, 18.0f};
const SBandTime kTenHighStart = {0.9f, 0.004f, 21.0f};
const SBandTime kTenHighEnd = {0.95f, 0.0025f, 24.0f};
const SBandTime kTenBossLow = {0.85f, 0.003f, 26.0f};
const SBandTime kTenBossHigh = {0.97f, 0.0015f, 26.0f};
const SBandTime kTen31Start = {0.7f, 0.008f, 18.0f};
const SBandTime kTen31End = {0.92f, 0.003f, 26.0f};
const SBandTime kTen31Boss = {0.96f, 0.0015f, 21.0f};

SBandBehavior Behavior(float x, float y, float z) {
    return {{1.0f, 4.0f},
            {1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
            {1.0f, 1.0f, 0.0f, 0.0f, 0.0f},
            {x, 1.0f, 0.0f, y, z},
            {0.5f, 0.5f, 0.0f, 0.0f, 0.0f}};
}
const SBandBehavior kBehaviorLow = Behavior(0.5f, 60000.0f, 2.5e-06f);
const SBandBehavior kBehaviorHigh = Behavior(0.75f, 100000.0f, 1.6666667e-06f);
const SBandBehavior kBehaviorBoss = Behavior(0.8f, 120000.0f, 1.4285714e-06f);

const float kStoryBand1[5] = {0.0f, 15000.0f, 30000.0f, 60000.0f, 0.0f};
const float kStoryBand2[5] = {1e-07f, 3.3333333e-07f, 1e-06f, 1.4285714e-06f, 2.5e-06f};
const float kStoryBand3[5] = {1e-07f, 3.3333333e-07f, 1.4285714e-06f, 2.2222222e-06f, 3.3333333e-06f};
const int8_t kLoss[3][4][3] = {
    {{0, 0, 0}, {0, 0, 0}, {0, -1, -5}, {0, -5, -12}},
    {{0, 0, 0}, {-1, -2, -3}, {-2, -7, -12}, {-4, -13, -25}},
    {{0, 0, 0}, {-1, -2, -3}, {-1, -2, -5}, {-1, -6, -12}},
};

const ECarType kTenCarType[31] = {
    ECarType_Z31,    ECarType_FC3S,   ECarType_BNR32,  ECarType_Z31,    ECarType_FD3S,   ECarType_UCF10,
    ECarType_GC8,    ECarType_Z32,    ECarType_S15,    ECarType_FD3S,   ECarType_BCNR33, ECarType_CP9A,
    ECarType_FC3S,   ECarType_BNR34,  ECarType_BCNR33, ECarType_BNR34,  ECarType_BCNR33, ECarType_BCNR33,
    ECarType_BCNR33, ECarType_BCNR33, ECarType_Z32,    ECarType_JZA80,  ECarType_BNR32,  ECarType_BNR32,
    ECarType_FC3S,   ECarType_FD3S,   ECarType_CP9A_V, ECarType_BCNR33, ECarType_BNR32,  ECarType_38RS,
    ECarType_S30};

// Word w (0..21) of a band behaviour, in the record's order.
float& Word(SBandBehavior& b, int w) {
    if (w < 2)
        return w == 0 ? b.Switching.fTimeHolding : b.Switching.fTimeSwitching;
    SBandDiff* d[4] = {&b.Chase, &b.Wait, &b.Barrier, &b.Help};
    SBandDiff& r = *d[(w - 2) / 5];
    float* f[5] = {&r.fBoostMin, &r.fBoostMax, &r.fBoostOfs, &r.fDiff, &r.fGradient};
    return *f[(w - 2) % 5];
}

float Signed(const float* table, int v) {
    const float m = table[std::clamp(std::abs(v), 0, 4)];
    return v < 0 ? -m : m;
}

const STenFightTable kEmptyTable = {};

std::string StoryPath() {
    return nsSettings::dataPath("carconfig/VorqConfigStory.txt");
}

std::string TenPath() {
    return nsSettings::dataPath("carconfig/VorqConfigTenFight.txt");
}

} // namespace

STenFightTable* CRivalSetting::pTFTable = nullptr;

void CRivalSetting::StaticInit() {
    delete pTFTable;
    pTFTable = new STenFightTable(CConfigLoader::GetTenFightTable(TenPath().c_str()));
}

void CRivalSetting::StaticEnd() {
    delete pTFTable;
    pTFTable = nullptr;
}

const STenFightTable& CRivalSetting::Table() const {
    return pTFTable != nullptr ? *pTFTable : kEmptyTable;
}

int CRivalSetting::TenStageIndex(EStage stage) {
    static const char* const kNames[8] = {"",           "Ten_C1Out", "Ten_RingLeft", "Ten_RingRight",
                                          "Ten_Kessun", "Ten_K1",    "Ten_Osaka",    "Ten_Hakone"};
    const int s = std::clamp(int(stage), 0, int(EStage_TERMINAL) - 1);
    const char* name = Stage_To_StageName(EStage(s));
    for (int k = 1; k < 8; ++k)
        if (name != nullptr && std::string(name) == kNames[k])
            return k;
    return 0;
}

void CRivalSetting::Begin(EStage stage) {
    eStage = stage;
    nCourseKind = CourseKindOfStage(stage);
    CopyDefault();
}

void CRivalSetting::CopyDefault() {
    Set.eCarType = ECarType_NONE;
    Set.Env = DefaultEnv;
    Set.Power = {{1.4f, 1.0f, 1.0f, 1.2f}};
    Set.Body = normalBody;
    Set.HitBox = *pHitBox[0];
    Set.Sus = hardSus;
    Set.Acc = kAccStoryLow;
    Set.Sway = normalBodySway;
    Set.Band = CBandSetting::GetNone();
    Set.Tune = {1.0f, 0.95f, 1.0f, 1.0f, 1.0f};
    Set.fLevel = 0.0f;
    Set.fFeatureAry[0] = Set.fFeatureAry[1] = Set.fFeatureAry[2] = 0.0f;
    Set.bFeature1 = true;
    Set.bFeature2 = false;
    Set.nEventFirst = 0;
    Set.fEventFirstOdo = 0.0f;
    Set.nEventLast = 0;
    Set.fEventLastOdo = FLT_MAX;
    Set.nReserved = 0;
    Set.bFeatureSw = false;
}

void CRivalSetting::SetDimension(const STireDimension& dim, ECarType car) {
    Set.Body = normalBody;
    SetBodyDimension(&Set.Body, dim);
    Set.eCarType = ECarType(std::clamp(int(car), 0, 41));
    Set.HitBox = *pHitBox[Set.eCarType];
}

void CRivalSetting::Sub_SetTune(float L) {
    const STuneRow& lo = kRivalTuneMin[nCourseKind];
    const STuneRow& hi = kRivalTuneMax[nCourseKind];
    Set.fLevel = L;
    Set.Tune.fTop = 1.0f;
    Set.Tune.fAcc = lo.fAcc + (hi.fAcc - lo.fAcc) * L;
    Set.Tune.fGrip = lo.fGrip + (hi.fGrip - lo.fGrip) * L;
    Set.Tune.fSideGrip = lo.fSideGrip + (hi.fSideGrip - lo.fSideGrip) * L;
    Set.Tune.fHandling = lo.fHandling + (hi.fHandling - lo.fHandling) * L;
}

void CRivalSetting::Sub_SetAcc_10AndTarget(float L) {
    Set.Acc = kAccTenLow.Bridge(kAccTenHigh, L);
    Sub_SetTune(L);
}

void CRivalSetting::Sub_SetAcc_Story(float L) {
    Set.Acc = kAccStoryLow.Bridge(kAccStoryHigh, L);
    Sub_SetTune(L);
}

void CRivalSetting::SetFeatures(const int32_t* f) {
    const int f0 = std::clamp(f[0], 0, 4), f1 = std::clamp(f[1], 0, 4), f2 = std::clamp(f[2], 0, 2),
              f3 = std::clamp(f[3], 0, 2), f4 = std::clamp(f[4], 0, 1);
    Set.HitBox.fMass = kFeature1[f0];
    Set.fFeatureAry[0] = kFeature2[f1];
    Set.fFeatureAry[1] = kFeature3[f2];
    Set.fFeatureAry[2] = kFeature4[f3];
    Set.bFeature1 = f4 != 0;
    Set.bFeature2 = f2 > 1;
}

const SRivalSettingSet* CRivalSetting::GetSettingPt(EStage stage, ECarType car, ECharacter character, int lap,
                                                    const STireDimension& dim, int loss, int assist,
                                                    float startOdo) {
    Begin(stage);
    SetDimension(dim, car);
    AddFeatureStory(character, lap, loss, assist, startOdo);
    return &Set;
}

void CRivalSetting::AddFeatureStory(ECharacter character, int lap, int loss, int assist, float startOdo) {
    const std::string path = StoryPath();
    const SStoryRivalFeature own = CConfigLoader::GetStoryRivalFeature(path.c_str(), character, lap);
    SStoryRivalFeature use = own;
    if (assist > 0) {
        const ECharacter ex = assist == 1 ? ECharacter_Exhibition_1
                                          : (assist == 2 ? ECharacter_Exhibition_2 : ECharacter_Exhibition_3);
        const SStoryRivalFeature e = CConfigLoader::GetStoryRivalFeature(path.c_str(), ex, 0);
        use.fLevel = e.fLevel;
        use.nLevelSel = e.nLevelSel;
        std::copy(e.nBandParamAry, e.nBandParamAry + 10, use.nBandParamAry);
        std::copy(e.nFeatureAry, e.nFeatureAry + 5, use.nFeatureAry);
    }
    const int sel = std::clamp(use.nLevelSel, 0, 2);
    int32_t b[10];
    std::copy(use.nBandParamAry, use.nBandParamAry + 10, b);
    b[2] = std::clamp(b[2], 0, 4);
    b[3] = std::clamp(b[3], 0, 4);
    b[4] = std::clamp(b[4], -4, 4);
    b[5] = std::clamp(b[5], -4, 4);

    SBandData& band = Set.Band;
    band.fBaseBoost = 1.0f;
    band.nBehaviorNum = 1;
    const int8_t* corr = kLoss[sel][std::clamp(loss, 0, 3)];
    band.Progress = {1.0f, 1.0f + float(b[6]) * 0.01f, float(b[7]) * 0.01f + float(corr[0]) * 0.01f,
                     float(b[8]) * 0.01f + float(corr[1]) * 0.01f,
                     float(b[9]) * 0.01f + float(corr[2]) * 0.01f};
    band.Time = CBandSetting::GetNoneTime();
    SBandBehavior& bh = band.aBehavior[0];
    Word(bh, 0) = 3.0f;
    Word(bh, 2) = Word(bh, 7) = 1.0f + float(b[1]) * 0.01f;
    Word(bh, 3) = Word(bh, 8) = 1.0f + float(b[0]) * 0.01f;
    Word(bh, 5) = Signed(kStoryBand1, b[5]);
    Word(bh, 10) = Signed(kStoryBand1, b[4]);
    Word(bh, 1) = 2.0f + 0.0001f * std::fabs(Word(bh, 5) - Word(bh, 10));
    Word(bh, 6) = kStoryBand3[b[3]];
    Word(bh, 11) = kStoryBand2[b[2]];
    bh.Barrier = CBandSetting::GetNoneDiff();
    Word(bh, 17) = 0.3f;
    Word(bh, 18) = 0.3f;
    Word(bh, 19) = -0.7f;
    Word(bh, 20) = -1000000.0f;
    Word(bh, 21) = 1e-09f;

    Sub_SetAcc_Story(use.fLevel);
    SetFeatures(use.nFeatureAry);
    Set.nEventFirst = own.eEventFirst;
    Set.fEventFirstOdo = own.fEventFirstOdo + startOdo;
    Set.nEventLast = own.eEventLast;
    Set.fEventLastOdo = own.fEventLastOdo + startOdo;
    Set.bFeatureSw = own.bFeatureSw;
}

const SRivalSettingSet* CRivalSetting::GetSettingPt(EStage stage, ECarType car, const STireDimension& dim,
                                                    int level, int phase) {
    Begin(stage);
    SetDimension(dim, car);
    const int k = TenStageIndex(stage);
    if (level < 10)
        AddFeature10(k, level, phase);
    else
        AddFeature31(k, phase);
    Set.nEventLast = 2;
    return &Set;
}

void CRivalSetting::AddFeature10(int k, int level, int phase) {
    const STenFightTable& t = Table();
    k = std::clamp(k, 0, 7);
    const int P = std::clamp(phase, 0, 9), V = std::clamp(level, 0, 9);
    const float p = float(P) * 0.11111111f;
    const float c = t.fLevelCurve10[V];
    Set.Band = CBandSetting::GetNone();
    Set.Band.fBaseBoost = 1.0f;
    Set.Band.nBehaviorNum = 1;
    Set.Band.Progress = CBandSetting::GetNoneProgress();
    float L;
    if (P < 9) {
        if (P == 1) {
            L = t.fPowerLv1_1st + (t.fPowerLv10_1st - t.fPowerLv1_1st) * c;
        } else {
            const float u = t.fPowerLv1_2nd + (t.fPowerLv1_9thAry[k] - t.fPowerLv1_2nd) * p;
            const float w = t.fPowerLv10_2nd + (t.fPowerLv10_9thAry[k] - t.fPowerLv10_2nd) * p;
            L = u + (w - u) * c;
        }
        const SBandTime A = kTenHighStart.Bridge(kTenHighEnd, p);
        const SBandTime B = kTenLowStart.Bridge(kTenLowEnd, p);
        Set.Band.Time = B.Bridge(A, c);
        Set.Band.aBehavior[0] = kBehaviorLow.Bridge(kBehaviorHigh, c);
    } else {
        L = t.fPowerLv1_BossAry[k] + (t.fPowerLv10_BossAry[k] - t.fPowerLv1_BossAry[k]) * c;
        Set.Band.Time = kTenBossLow.Bridge(kTenBossHigh, c);
        Set.Band.aBehavior[0] = kBehaviorBoss;
    }
    const int ix = std::clamp(t.nCharacterSet10[V][P], 0, 30);
    MesPrint("(Lv,ph)=%d,%d,  Ix=%d\n", V, P, ix);
    SetFeatures(t.nAllCharacterType[ix]);
    Sub_SetAcc_10AndTarget(L);
}

void CRivalSetting::AddFeature31(int k, int phase) {
    const STenFightTable& t = Table();
    k = std::clamp(k, 0, 7);
    const int P = std::clamp(phase, 0, 30);
    Set.Band = CBandSetting::GetNone();
    Set.Band.fBaseBoost = 1.0f;
    Set.Band.nBehaviorNum = 1;
    Set.Band.Progress = CBandSetting::GetNoneProgress();
    float L;
    if (P < 30) {
        L = t.fPower_1stAry[k] + (t.fPower_30thAry[k] - t.fPower_1stAry[k]) * t.fPhaseCurve31[P];
        Set.Band.Time = kTen31Start.Bridge(kTen31End, float(P) * 0.033333335f);
        Set.Band.aBehavior[0] = kBehaviorHigh;
    } else {
        L = t.fPower_BossAry[k];
        Set.Band.Time = kTen31Boss;
        Set.Band.aBehavior[0] = kBehaviorBoss;
    }
    SetFeatures(t.nAllCharacterType[P]);
    Sub_SetAcc_10AndTarget(L);
}

const SRivalSettingSet* CRivalSetting::GetSettingPt(EStage stage, ECarType car, const STireDimension& dim,
                                                    int myPower, int myHandling, int targetPower,
                                                    int targetHandling, bool crown) {
    Begin(stage);
    SetDimension(dim, car);
    const int s = std::clamp(int(stage), 0, int(EStage_TERMINAL) - 1);
    AddFeatureTarget(StageAry[s].eCourse, myPower, myHandling, targetPower, targetHandling, crown);
    return &Set;
}

void CRivalSetting::AddFeatureTarget(ECourse course, int myPower, int myHandling, int targetPower,
                                     int targetHandling, bool crown) {
    Sub_SetAcc_10AndTarget(CBandSetting::GetLevel_FromTune(course, targetPower, targetHandling));
    Set.Band = CBandSetting::GetTarget_Bare(course, myPower, myHandling, targetPower, targetHandling, crown);
}

int CRivalSetting::GetTenFightCharIndex(int level, int phase) {
    if (level < 0 || phase < 0)
        return 0;
    if (level <= 9) {
        if (phase > 9 || pTFTable == nullptr)
            return 0;
        return pTFTable->nCharacterSet10[level][phase];
    }
    return phase <= 30 ? phase : 0;
}

ECarType CRivalSetting::GetTenFightCarType(int level, int phase) {
    return kTenCarType[std::clamp(GetTenFightCharIndex(level, phase), 0, 30)];
}

void CTargetSetting::CopyDefault() {
    Set.nCarType = 0;
    Set.Env = DefaultEnv;
    Set.Band = CBandSetting::GetNone();
    Set.Body = normalBody;
    Set.HitBox = *pHitBox[0];
}

void CTargetSetting::SetDimension(const STireDimension& dim, ECarType car) {
    Set.Body = normalBody;
    SetBodyDimension(&Set.Body, dim);
    Set.HitBox = *pHitBox[std::clamp(int(car), 0, 41)];
}

const STargetSettingSet* CTargetSetting::GetSettingPt(ECarType car, const STireDimension& dim) {
    CopyDefault();
    SetDimension(dim, car);
    return &Set;
}

void CLxRivalSetting::CopyDefault() {
    Set.nCarType = 0;
    Set.Env = DefaultEnv;
    Set.Body = normalBody;
    Set.HitBox = *pHitBox[0];
    Set.Band = CBandSetting::GetNone();
}

void CLxRivalSetting::SetDimension(const STireDimension& dim, ECarType car) {
    Set.Body = normalBody;
    SetBodyDimension(&Set.Body, dim);
    Set.HitBox = *pHitBox[std::clamp(int(car), 0, 41)];
}

const SLxRivalSettingSet* CLxRivalSetting::GetSettingPt(ECarType car, const STireDimension& dim) {
    CopyDefault();
    SetDimension(dim, car);
    return &Set;
}

namespace {

const SBodyData kBodyRC2 = {1400.0f, 1400.0f, 1360.0f, 1300.0f, 287.5f, 0.5f,   450000.0f,
                            0.0f,    860.0f,  300.0f,  0.314f,  287.5f, 287.5f, 0};
const SBodyData kBodyNZE121 = kBodyRC2;
const SBodyData kBodyKZH100G = {1553.6f, 1553.6f, 1179.4f, 1200.0f, 357.5f, 0.5f,   450000.0f,
                                0.0f,    860.0f,  300.0f,  0.314f,  357.5f, 357.5f, 0};
const SBodyData kBodyTRUCK = {1800.0f, 1800.0f, 2900.0f, 700.0f, 375.0f, 0.5f,   450000.0f,
                              0.0f,    860.0f,  300.0f,  0.314f, 375.0f, 375.0f, 0};

} // namespace

const SOtherSettingPtSet COtherSetting::RC2 = {ECarType_RC2, &DefaultEnv, &kBodyRC2, pHitBox[ECarType_RC2]};
const SOtherSettingPtSet COtherSetting::NZE121 = {ECarType_NZE121, &DefaultEnv, &kBodyNZE121,
                                                  pHitBox[ECarType_NZE121]};
const SOtherSettingPtSet COtherSetting::KZH100G = {ECarType_KZH100G, &DefaultEnv, &kBodyKZH100G,
                                                   pHitBox[ECarType_KZH100G]};
const SOtherSettingPtSet COtherSetting::TRUCK = {ECarType_TRUCK, &DefaultEnv, &kBodyTRUCK,
                                                 pHitBox[ECarType_TRUCK]};

const SOtherSettingPtSet* COtherSetting::GetSettingPtPt(ECarType car) {
    switch (car) {
    case ECarType_KZH100G:
        return &KZH100G;
    case ECarType_TRUCK:
        return &TRUCK;
    case ECarType_RC2:
        return &RC2;
    default:
        return &NZE121;
    }
}

} // namespace Vorq
