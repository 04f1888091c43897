#include "main/race/seq/SeqField.h"

#include "main/race/control/CConfigLoader.h"
#include "main/race/course/StageData.h"
#include "main/util/system/nsSettings.h"

#include <algorithm>
#include <string>

namespace Vorq {

namespace {

constexpr float kLargest = 3.4028235e38f;

std::string StoryPath() {
    return nsSettings::dataPath("carconfig/VorqConfigStory.txt");
}
std::string TenPath() {
    return nsSettings::dataPath("carconfig/VorqConfigTenFight.txt");
}

struct STARaceField {
    const char* pRampSt;
    float fLength;
};

const STARaceField TARaceFieldAry[13] = {
    {"C1In_Shibakouen", 13771708.0f}, {"C1Out_Shibakouen", 13815960.0f},
    {"N9In_Kiba", 17464274.0f},       {"N9Out_Ariake", 22850282.0f},
    {"KsIn_Daikoku", 22237216.0f},    {"N9Out_Ariake", 22491096.0f},
    {"KgDown_Shibaura", 14431788.0f}, {"KgUp_Shioiri", 15103232.0f},
    {"Os_Tonbori", 18659480.0f},      {"HkFor", 8450000.0f},
    {"HkBack", 8300000.0f},           {"N9Out_Ariake", 59798504.0f},
    {"KgDown_Shibaura", 39409100.0f},
};

const char* const TenFightRampAry[8][11] = {
    {"C1In_Kandabashi", "C1In_Kasumigaseki", "C1In_Ginza", "C1In_Daikanchou", "C1In_Shibakouen",
     "C1In_Kandabashi", "C1In_Kasumigaseki", "C1In_Ginza", "C1In_Daikanchou", "C1In_Shibakouen",
     "C1In_Kandabashi"},
    {"C1Out_Shibakouen", "C1Out_Kandabashi", "C1Out_Ginza", "C1Out_Kasumigaseki", "C1Out_Kyoubashi",
     "C1Out_Shibakouen", "C1Out_Kandabashi", "C1Out_Ginza", "C1Out_Kasumigaseki", "C1Out_Kyoubashi",
     "C1Out_Shibakouen"},
    {"N9In_Kiba", "C1Out_Kyoubashi", "N9In_Ariake", "N9In_Hakozaki", "C1Out_Ginza", "N9In_Kiba",
     "C1Out_Kyoubashi", "N9In_Ariake", "N9In_Hakozaki", "C1Out_Ginza", "N9In_Kiba"},
    {"N9Out_Shiohama", "KgUp_Shibaura", "N9Out_Fukuzumi", "KsOut_13", "C1In_Ginza", "N9Out_Shiohama",
     "KgUp_Shibaura", "N9Out_Fukuzumi", "KsOut_13", "C1In_Ginza", "N9Out_Shiohama"},
    {"KsOut_13", "KsOut_Airport", "KsOut_Daikoku", "KsOut_13", "KsOut_Airport", "KsOut_Daikoku", "KsOut_13",
     "KsOut_Airport", "KsOut_Daikoku", "KsOut_13", "KsOut_13"},
    {"KgDown_Shibaura", "KgDown_Haneda", "KgDown_Shioiri", "KgDown_Shibaura", "KgDown_Haneda",
     "KgDown_Shioiri", "KgDown_Shibaura", "KgDown_Haneda", "KgDown_Shioiri", "KgDown_Shibaura",
     "KgDown_Shibaura"},
    {"Os_Tonbori", "Os_Tonbori", "Os_Tonbori", "Os_Tonbori", "Os_Tonbori", "Os_Tonbori", "Os_Tonbori",
     "Os_Tonbori", "Os_Tonbori", "Os_Tonbori", "Os_Tonbori"},
    {"HkFor", "HkBack", "HkFor", "HkBack", "HkFor", "HkBack", "HkFor", "HkBack", "HkFor", "HkBack", "HkFor"},
};

struct STASplit {
    int32_t m;
    float fTime[8];
    float fDist[8];
};

const STASplit TASplitTimeAry[13] = {
    {4, {150, 60, 60, 30}, {0, 3442927, 6885854, 10328781}},
    {4, {150, 60, 60, 30}, {0, 3453990, 6907980, 10361970}},
    {4, {180, 60, 60, 60}, {0, 4366068.5f, 8732137, 13098206}},
    {4, {220, 60, 60, 60}, {0, 5712570.5f, 11425141, 17137712}},
    {4, {220, 60, 60, 60}, {0, 5559304, 11118608, 16677912}},
    {4, {220, 60, 60, 60}, {0, 5622774, 11245548, 16868322}},
    {4, {180, 60, 60, 30}, {0, 3607947, 7215894, 10823841}},
    {4, {180, 60, 60, 30}, {0, 3775808, 7551616, 11327424}},
    {4, {180, 60, 60, 30}, {0, 4664870, 9329740, 13994610}},
    {4, {150, 60, 60, 30}, {0, 2112500, 4225000, 6337500}},
    {4, {150, 60, 60, 30}, {0, 2075000, 4150000, 6225000}},
    {7, {360, 180, 150, 120, 90, 60, 30}, {0, 8371790.5f, 17341566, 25713358, 34085148, 42456936, 51426716}},
    {7, {360, 180, 150, 120, 90, 60, 30}, {0, 5517274, 11428639, 16945914, 22463186, 27980460, 33891828}},
};

struct SOfs {
    float fAZ, fPX;
};

const SOfs StartOfsAry_Universal[4][4] = {
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0, -2000}, {8000, 2000}, {0, 0}, {0, 0}},
    {{0, 1000}, {7000, -2000}, {10000, 2000}, {0, 0}},
    {{0, 1000}, {7000, -2000}, {10000, 2000}, {13000, -1000}},
};
const SOfs StartOfsAry_Battle[4][4] = {
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0, -1800}, {0, 1800}, {0, 0}, {0, 0}},
    {{0, -2700}, {0, 0}, {0, 2700}, {0, 0}},
    {{5500, -1800}, {5500, 1800}, {0, -1800}, {0, 1800}},
};
const SOfs StartOfsAry_Target[3] = {{0, -1800}, {0, 1800}, {0, 0}};
const SOfs StartOfsAry_TenFight[2] = {{0, -2700}, {0, 2700}};

const EStage BattleStageAry[4] = {EStage_Test, EStage_Branch_Hakone, EStage_Branch_Metro,
                                  EStage_Branch_Osaka};

SStartOfs Ofs(const SOfs& o, float speed = kStartSpeed) {
    return {o.fAZ, o.fPX, speed};
}

// Table indexes come from the play configuration; a value outside a table is clamped so a
// bad record cannot read past it.
int Clamp(int v, int lo, int hi) {
    return std::clamp(v, lo, hi);
}

SConfigRaceField FromRampSt(const char* name) {
    const SRampStart r = RampSt_FromRampStName(name);
    SConfigRaceField f{};
    f.eStartAreaId = r.eArea;
    f.fStartAZ = r.fAZ;
    return f;
}

EAreaId AreaOfStage(EStage stage, int index) {
    if (stage < 0 || stage >= EStage_TERMINAL || StageAry[stage].ppArea == nullptr)
        return EAreaId_NONE;
    SAreaData* const* list = StageAry[stage].ppArea;
    for (int i = 0; list[i] != nullptr; ++i)
        if (i == index)
            return list[i]->eAreaId;
    return list[0] != nullptr ? list[0]->eAreaId : EAreaId_NONE;
}

SSplitTime Two(float startTime, float goalOdo) {
    SSplitTime s{};
    s.nNum = 2;
    s.fTimeAry[0] = startTime;
    s.fOdoAry[1] = goalOdo;
    return s;
}

} // namespace

const SOtherDisposalConfig& OtherDisposalConfig_HakoneTraffic = OtherDisposalConfigAry[0];
const SOtherDisposalConfig& OtherDisposalConfig_TargetTraffic = OtherDisposalConfigAry[1];
const SOtherDisposalConfig& OtherDisposalConfig_TrafficA = OtherDisposalConfigAry[2];
const SOtherDisposalConfig& OtherDisposalConfig_NoTrafficA = OtherDisposalConfigAry[3];
const SOtherDisposalConfig& OtherDisposalConfig_NoTrafficB = OtherDisposalConfigAry[4];
const SOtherDisposalConfig& OtherDisposalConfig_NoTrafficC = OtherDisposalConfigAry[5];
const SOtherDisposalConfig& OtherDisposalConfig_NoTrafficD = OtherDisposalConfigAry[6];
const SOtherDisposalConfig& OtherDisposalConfig_TrafficB = OtherDisposalConfigAry[7];

ECourse CourseOfStage(EStage stage) {
    if (stage < 0 || stage >= EStage_TERMINAL)
        return ECourse_NONE;
    return StageAry[stage].eCourse;
}

SConfigRaceField GetTimeAttackRaceField(EStage stage) {
    SConfigRaceField f{};
    if (stage >= 9 && stage <= 21) {
        const STARaceField& row = TARaceFieldAry[stage - 9];
        f = FromRampSt(row.pRampSt);
        f.fGoalOdo = f.fStartAZ + row.fLength;
    } else {
        f.eStartAreaId = AreaOfStage(stage, 0);
        f.fStartAZ = 50000.0f;
        f.fGoalOdo = GetStageLength(stage) - 1000000.0f;
    }
    f.eStage = stage;
    f.eConstruction = EConstruction_Both;
    f.fStartPX = 0.0f;
    return f;
}

SConfigRaceField GetTenFightRaceField(EStage stage, int nRival) {
    SConfigRaceField f{};
    if (stage >= 22 && stage <= 29) {
        f = FromRampSt(TenFightRampAry[stage - 22][Clamp(nRival, 0, 10)]);
    } else {
        f.eStartAreaId = AreaOfStage(stage, 1);
        f.fStartAZ = 50000.0f;
    }
    f.eStage = stage;
    f.eConstruction = EConstruction_Both;
    f.fGoalOdo = kLargest;
    f.fStartPX = 0.0f;
    return f;
}

SConfigRaceField GetTargetRaceField(ERamp ramp, float fDist) {
    SConfigRaceField f{};
    f.eStage = GetStage_FromRamp(ramp, fDist);
    f.eConstruction = EConstruction_Both;
    f.eStartAreaId = GetStartAreaId_FromRamp(ramp);
    f.fStartAZ = GetStartAZ_FromRamp(ramp);
    f.fGoalOdo = f.fStartAZ + (ramp == ERamp_HkFor    ? 8450000.0f
                               : ramp == ERamp_HkBack ? 8300000.0f
                                                      : 12000000.0f);
    f.fStartPX = 0.0f;
    return f;
}

SConfigRaceField GetBattleRaceField(ERamp ramp) {
    SConfigRaceField f{};
    const ECourse course = CourseOfStage(GetStage_FromRamp(ramp, 0.0f));
    f.eStage = BattleStageAry[Clamp(course, 0, 3)];
    f.eConstruction = EConstruction_Both;
    f.eStartAreaId = GetStartAreaId_FromRamp(ramp);
    f.fStartAZ = GetStartAZ_FromRamp(ramp);
    f.fGoalOdo = f.fStartAZ + 17000000.0f;
    f.fStartPX = 0.0f;
    return f;
}

SStartOfs GetSeqStartOfs_Universal(int nRivalNum, int nSlot) {
    return Ofs(StartOfsAry_Universal[Clamp(nRivalNum, 0, 3)][Clamp(nSlot, 0, 3)]);
}

SStartOfs GetSeqStartOfs_Battle(int nRivalNum, int nPlayerNo) {
    return Ofs(StartOfsAry_Battle[Clamp(nRivalNum, 0, 3)][Clamp(nPlayerNo, 0, 3)]);
}

SStartOfs GetSeqStartOfs_Target(int nIdx) {
    return Ofs(StartOfsAry_Target[Clamp(nIdx, 0, 2)]);
}

SStartOfs GetSeqStartOfs_TenFight(int a, int b) {
    return Ofs(StartOfsAry_TenFight[(a + b) & 1]);
}

SStartOfs GetSeqStartOfs_StoryMc(int nLap, ESeries series, int nCharacterNum) {
    const SStorySeries s = CConfigLoader::GetStorySeries(StoryPath().c_str(), nLap, series);
    SStartOfs o = Ofs(StartOfsAry_Universal[Clamp(nCharacterNum, 0, 3)][0], s.fMyFirstSpeed);
    if (s.RaceField.fStartPX != 0.0f)
        o.fOfsPX = 0.0f;
    return o;
}

SStartOfs GetSeqStartOfs_Mc(EGameMode mode, int nLap, ESeries series, int nCharacterNum, int nRivalNum,
                            int nPlayerNo, int nTargetIdx, int nTenParity) {
    switch (mode) {
    case EGameMode_Story:
        return GetSeqStartOfs_StoryMc(nLap, series, nCharacterNum);
    case EGameMode_Battle:
        return GetSeqStartOfs_Battle(nRivalNum, nPlayerNo);
    case EGameMode_TenFight:
        return Ofs(StartOfsAry_TenFight[nTenParity & 1]);
    case EGameMode_Target:
        return GetSeqStartOfs_Target(nTargetIdx);
    default:
        return GetSeqStartOfs_Universal(0, 0);
    }
}

SStartOfs GetSeqStartOfs_StoryRival(int nSlot, int nCharacterNum, ECharacter character, int nLap) {
    const SStoryRivalFeature f = CConfigLoader::GetStoryRivalFeature(StoryPath().c_str(), character, nLap);
    if (f.bStartConfig)
        return {f.fStartOfsAZ, f.fStartOfsPX, f.fStartSpeed};
    return GetSeqStartOfs_Universal(nCharacterNum, nSlot);
}

SSplitTime GetSplitTime_TimeAttack(EStage stage, float fGoalOdo, float fStartOdo) {
    if (stage < 9 || stage > 21)
        return Two(999.0f, fGoalOdo);
    const STASplit& row = TASplitTimeAry[stage - 9];
    SSplitTime s{};
    for (int i = 0; i < row.m; ++i)
        s.fTimeAry[i] = row.fTime[i];
    for (int i = 1; i < row.m; ++i)
        s.fOdoAry[i] = row.fDist[i] + fStartOdo;
    s.fOdoAry[row.m] = fGoalOdo;
    s.nNum = row.m + 1;
    return s;
}

SSplitTime GetSplitTime_Story(float fGoalOdo, int nLap, ESeries series) {
    const SStorySeries s = CConfigLoader::GetStorySeries(StoryPath().c_str(), nLap, series);
    return Two(s.fRestTime, fGoalOdo);
}

SSplitTime GetSplitTime_TenFight(int nLevel) {
    const STenFightTime t = CConfigLoader::GetTenFightTime(TenPath().c_str(), nLevel);
    const int m = nLevel < 10 ? 10 : 31;
    SSplitTime s{};
    s.fTimeAry[0] = t.fRestTime;
    for (int i = 1; i < m; ++i)
        s.fTimeAry[i] = t.fExtendTime;
    for (int i = 1; i <= m; ++i)
        s.fOdoAry[i] = kLargest;
    s.nNum = m + 1;
    return s;
}

SSplitTime GetSplitTime(EGameMode mode, EStage stage, int nLap, ESeries series, int nLevel, float fGoalOdo,
                        float fStartOdo) {
    switch (mode) {
    case EGameMode_Story:
        return GetSplitTime_Story(fGoalOdo, nLap, series);
    case EGameMode_Battle:
        return Two(360.0f, fGoalOdo);
    case EGameMode_TimeAttack:
        return GetSplitTime_TimeAttack(stage, fGoalOdo, fStartOdo);
    case EGameMode_TenFight:
        return GetSplitTime_TenFight(nLevel);
    case EGameMode_Target:
        return Two(300.0f, fGoalOdo);
    default:
        return Two(999.0f, fGoalOdo);
    }
}

const SOtherDisposalConfig* GetpOtherDisposalConfig(EGameMode mode, EStage stage, int nLap, ESeries series,
                                                    bool bOtherIsExist, int nLevel, int nRivalNum,
                                                    int nMyTunePower, int nMyTuneHandling,
                                                    const int* pRivalTunePower,
                                                    const int* pRivalTuneHandling) {
    const SOtherDisposalConfig* c = &OtherDisposalConfig_NoTrafficB;
    switch (mode) {
    case EGameMode_Story:
        if (nLap <= 0)
            c = series <= 3    ? &OtherDisposalConfig_NoTrafficA
                : series <= 23 ? &OtherDisposalConfig_NoTrafficB
                               : &OtherDisposalConfig_NoTrafficC;
        else if (nLap == 1)
            c = &OtherDisposalConfig_TrafficA;
        else
            c = &OtherDisposalConfig_TrafficB;
        break;
    case EGameMode_Battle: {
        const int n = Clamp(nRivalNum, 0, 3);
        int s = nMyTunePower + nMyTuneHandling;
        for (int i = 0; i < n; ++i)
            s +=
                (pRivalTunePower ? pRivalTunePower[i] : 0) + (pRivalTuneHandling ? pRivalTuneHandling[i] : 0);
        c = s / (n + 1) < 33 ? &OtherDisposalConfig_TrafficA : &OtherDisposalConfig_TrafficB;
        break;
    }
    case EGameMode_TimeAttack:
        c = bOtherIsExist ? &OtherDisposalConfig_TrafficB : &OtherDisposalConfig_NoTrafficD;
        break;
    case EGameMode_TenFight:
        c = nLevel > 9   ? &OtherDisposalConfig_TrafficB
            : nLevel < 4 ? &OtherDisposalConfig_NoTrafficB
                         : &OtherDisposalConfig_NoTrafficC;
        break;
    case EGameMode_Target:
        c = &OtherDisposalConfig_TargetTraffic;
        break;
    default:
        break;
    }
    if (CourseOfStage(stage) == ECourse_Hakone) {
        if (mode == EGameMode_Battle || mode == EGameMode_Target || !c->bRandom)
            c = &OtherDisposalConfig_NoTrafficD;
        else
            c = &OtherDisposalConfig_HakoneTraffic;
    }
    return c;
}

} // namespace Vorq

using namespace Vorq;

SConfigRaceField GetConfigRaceField_TimeAttack(EStage stage) {
    return GetTimeAttackRaceField(stage);
}
SConfigRaceField GetConfigRaceField_TenFight(EStage stage, int nRival) {
    return GetTenFightRaceField(stage, nRival);
}
SConfigRaceField GetConfigRaceField_Target(ERamp ramp, float fDist) {
    return GetTargetRaceField(ramp, fDist);
}
SConfigRaceField GetConfigRaceField_Battle(ERamp ramp) {
    return GetBattleRaceField(ramp);
}

SConfigRaceField GetConfigRaceField_Story(ESeries series, int nLap) {
    return CConfigLoader::GetStorySeries(nsSettings::dataPath("carconfig/VorqConfigStory.txt").c_str(), nLap,
                                         series)
        .RaceField;
}

SConfigRaceField GetConfigRaceField_FromSeries(ESeries series, int nLap) {
    return GetConfigRaceField_Story(series, nLap);
}

std::ostream& operator<<(std::ostream& os, const SConfigRaceField& f) {
    os << "SConfigRaceField \n";
    os << "  eStage " << Stage_To_StageName(f.eStage) << "\n";
    os << "  eConstruction "
       << ((f.eConstruction >= 0 && f.eConstruction < EConstruction_TERMINAL)
               ? gEConstructionName[f.eConstruction]
               : "")
       << "\n";
    os << "  eStartAreaId " << AreaId_To_AreaName(f.eStartAreaId) << "\n";
    os << "  fStartAZ " << f.fStartAZ << "\n";
    os << "  fGoalOdo " << f.fGoalOdo << "\n";
    return os;
}
