#pragma once
// Records the race hands the screens after each frame and at its end.
#include "main/race/control/SConfigPlay.h"
#include "main/race/course/SAreaData.h"

#include <cstdint>

enum EPlayState : int32_t {
    EPlayState_NONE = 0,
    EPlayState_CountDown = 1,
    EPlayState_Run = 2,
    EPlayState_Retire = 3,
    EPlayState_SlowDown = 4,
    EPlayState_StopWait = 5,
    EPlayState_TimeUp = 6,
    EPlayState_GoalWait = 7,
    EPlayState_Goal = 8,
    EPlayState_Defeat = 9,
    EPlayState_Suspend = 10,
    EPlayState_TERMINAL
};

struct SPlayState {
    EPlayState eState;
    bool bDisp2D;
    bool bPlaySound;
};

struct SPlayResult {
    int32_t nRank;
    float fTime;
    float fOdoMargin;
    float fRunDist;
    bool bGoal;
    int32_t nTenFightResult;
    int32_t nWallPlayStyle;
    int32_t nHitPlayStyle;
};

// Distances (m) and finish facts for the story and Ten cut-ins; car id 0 is the player.
struct SCutInInfo {
    float fCourseLength;
    float fDistAry[4];
    float fStartDist;
    int32_t nHitKind;
    float fAppearDistAry[4];
    float fLeaveDistAry[4];
    bool bFinished;
    bool bOverOutsider;
    int32_t nFirstCarId;
    int32_t nSecondCarId;
    int32_t nTenPhase;
    int32_t nTenCharIndex;
    bool bTenCutIn;
    bool bTenEnd;
};

struct S2DInfoMeter {
    bool bDisp;
    int32_t ePlayView;
    float fSpeedKmh;
    float fRevNeedle;
    float fBoost;
    int32_t nGear;
    bool bRevLamp;
};

struct S2DInfoStory {
    float fGapAry[3];
    bool bPictureAry[3];
};

struct S2DInfoTimeAttack {
    int32_t nSection;
    float fSectionTimeAry[31]; // element 0 is section 1
};

struct S2DInfoBattle {
    int32_t nAhead;
    float fGapAry[3];
};

struct S2DInfoTenFight {
    int32_t nSection;
    float fSectionTimeAry[31];
    float fTime;
    int32_t nGearHint;
    float fRivalGap;
    bool bName;
    bool bGear;
};

struct S2DInfoTarget {
    int32_t bBehind;
    float fGap;
};

struct S2DInfoCutIn {
    int32_t nReserved; // not written by the race
    float fBandStart;
    float fBandGoal;
    float fOdoMaxAry[4];
    int32_t nHitKind;
    bool bGoal;
    int32_t nFirstCarId;
    int32_t nSecondCarId;
    bool bFlagAry[4];
};

struct S2DInfoJctSelect {
    EJctState eJctState;
    EAreaId eLeftArea;
    EAreaId eRightArea;
    float fDecideDist;
};

struct S2DInfoSign {
    int32_t ePlayView;
    E2DSign eSign;
};

struct S2DInfoMap {
    EAreaId eAreaId;
    EAreaId eNextAreaId;
    float fPosZ;
    float fPosX;
    float fHeading;
    int32_t nMapText;
};

struct S2DInfoRace {
    float fCountDown;
    float fRest;
    float fTime;
    float fGoalRest;
    float fGoalRestAry[4];
    float fRetireRest;
    bool bReversing;
};

namespace Vorq {

// One car's start offset: ahead of the start point, across the road, and its start speed.
struct SStartOfs {
    float fOfsAZ;
    float fOfsPX;
    float fSpeed;
};

} // namespace Vorq
