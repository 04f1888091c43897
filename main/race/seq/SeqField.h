#pragma once
// Per-mode race fields, start grids, split times and traffic sets.
#include "main/race/control/SConfigPlay.h"
#include "main/race/control/SPlayRecords.h"
#include "main/race/other/SOtherDisposalConfig.h"

#include <cstdint>
#include <ostream>

namespace Vorq {

// The time keeper's checkpoints: entry 0 is the start (its time the starting time), the last
// entry below nNum the goal.
struct SSplitTime {
    int32_t nNum;
    float fTimeAry[32];
    float fOdoAry[32];
};

constexpr float kStartSpeed = 33333.332f; // 120 km/h

SConfigRaceField GetTimeAttackRaceField(EStage stage);
SConfigRaceField GetTenFightRaceField(EStage stage, int nRival);
SConfigRaceField GetTargetRaceField(ERamp ramp, float fDist);
SConfigRaceField GetBattleRaceField(ERamp ramp);

SStartOfs GetSeqStartOfs_Mc(EGameMode mode, int nLap, ESeries series, int nCharacterNum, int nRivalNum,
                            int nPlayerNo, int nTargetIdx, int nTenParity);
SStartOfs GetSeqStartOfs_StoryRival(int nSlot, int nCharacterNum, ECharacter character, int nLap);
SStartOfs GetSeqStartOfs_Target(int nIdx);
SStartOfs GetSeqStartOfs_Battle(int nRivalNum, int nPlayerNo);
SStartOfs GetSeqStartOfs_Universal(int nRivalNum, int nSlot);
SStartOfs GetSeqStartOfs_StoryMc(int nLap, ESeries series, int nCharacterNum);
SStartOfs GetSeqStartOfs_TenFight(int a, int b);

SSplitTime GetSplitTime(EGameMode mode, EStage stage, int nLap, ESeries series, int nLevel, float fGoalOdo,
                        float fStartOdo);
SSplitTime GetSplitTime_TimeAttack(EStage stage, float fGoalOdo, float fStartOdo);
SSplitTime GetSplitTime_Story(float fGoalOdo, int nLap, ESeries series);
SSplitTime GetSplitTime_TenFight(int nLevel);

extern const SOtherDisposalConfig& OtherDisposalConfig_HakoneTraffic;
extern const SOtherDisposalConfig& OtherDisposalConfig_TargetTraffic;
extern const SOtherDisposalConfig& OtherDisposalConfig_TrafficA;
extern const SOtherDisposalConfig& OtherDisposalConfig_TrafficB;
extern const SOtherDisposalConfig& OtherDisposalConfig_NoTrafficA;
extern const SOtherDisposalConfig& OtherDisposalConfig_NoTrafficB;
extern const SOtherDisposalConfig& OtherDisposalConfig_NoTrafficC;
extern const SOtherDisposalConfig& OtherDisposalConfig_NoTrafficD;

const SOtherDisposalConfig* GetpOtherDisposalConfig(EGameMode mode, EStage stage, int nLap, ESeries series,
                                                    bool bOtherIsExist, int nLevel, int nRivalNum,
                                                    int nMyTunePower, int nMyTuneHandling,
                                                    const int* pRivalTunePower,
                                                    const int* pRivalTuneHandling);

// The course of a stage, NONE for a stage outside the table.
ECourse CourseOfStage(EStage stage);

} // namespace Vorq

SConfigRaceField GetConfigRaceField_TimeAttack(EStage stage);
SConfigRaceField GetConfigRaceField_TenFight(EStage stage, int nRival);
SConfigRaceField GetConfigRaceField_Target(ERamp ramp, float fDist);
SConfigRaceField GetConfigRaceField_Battle(ERamp ramp);
SConfigRaceField GetConfigRaceField_Story(ESeries series, int nLap);
SConfigRaceField GetConfigRaceField_FromSeries(ESeries series, int nLap);

std::ostream& operator<<(std::ostream& os, const SConfigRaceField& f);
