#pragma once

#include "main/race/band/SBandData.h"
#include "main/race/course/SAreaData.h"

namespace Vorq {

// Band data for the cars of a race, from compiled-in constants. Tune steps are the card's
// power and handling steps; ages are whole hours.
class CBandSetting {
public:
    static float GetNoneBoost();
    static SBandDiff GetNoneDiff();
    static SBandBehavior GetNoneBehavior();
    static SBandProgress GetNoneProgress();
    static SBandTime GetNoneTime();
    static SBandData GetNone();

    // Power model: a tune's power, and a power's level between 0 and 1.
    static float Sub_GetPower(ECourse course, int power, int handling);
    static float Sub_Power2RateLev(ECourse course, float power);
    static float GetLevel_FromTune(ECourse course, int power, int handling);

    // Versus race against linked cabinets.
    static float GetBattleBoost(float power, const float* otherPowers, int num);
    static void GetBattleBehaviorAry(SBandBehavior* behaviors, int* num, ECourse course, float power,
                                     const float* otherPowers, int otherNum);
    static SBandData GetBattle_Mc(ECourse course, int power, int handling, const int* otherPowers,
                                  const int* otherHandlings, int otherNum);

    // Target mode.
    static float GetTarget_TgFallRate(int age);
    static SBandProgress GetTargetProgress_Bare();
    static SBandProgress GetTargetProgress_NormalTg(int age);
    static SBandProgress GetTargetProgress_CrownTg(int age);
    static SBandBehavior GetTargetBehavior_CrownMc(int age);
    static SBandBehavior GetTargetBehavior(ECourse course, float power, float targetPower);
    static float GetTargetBoost_Bare(ECourse course, float x, float y);
    static float GetTargetBoost_McAndTg(float x, float y);
    static SBandData GetTarget_Bare(ECourse course, int power, int handling, int targetPower,
                                    int targetHandling, bool neutral);
    static SBandData GetTarget_Trail(ECourse course, int power, int handling, int targetPower,
                                     int targetHandling, int age, bool crown);
    static SBandData GetTarget_Mc(ECourse course, int power, int handling, int targetPower,
                                  int targetHandling, int age, bool crown);
};

} // namespace Vorq
