#pragma once

#include "main/race/control/SPlayRecords.h"

#include <cstdint>

namespace Vorq {

// The running order by car id: 0 the player, 1 to 3 the opponents in slot order.
struct SOdoList {
    float fOdo[4];
    int32_t nCarId_OfRank[4];
    int32_t nRank[4];

    // Largest odometer first; on equal odometers the lower car id stays ahead.
    void SetRank();
    void Print() const;
};

// The race's state machine: count-down, remaining time, retirement, finish, Ten defeat and
// story suspend, with the live running order and the order frozen at the finish.
class CState {
public:
    static void Init(bool bRetireEnable, float fSuspendOdo, EPlayState eFirst);
    static void Exec();
    static void End();
    static void SetReverseFlag(bool b);
    static bool IsReversing();
    static float GetRetireRestTime();
    static int GetTenFightResult();
    static const char* GetStateName();
    static const char* StateName(EPlayState s);

    // Entry actions, run when the state changes to theirs.
    static void Prep_NONE() {}
    static void Prep_CountDown();
    static void Prep_Run() {}
    static void Prep_Retire() {}
    static void Prep_SlowDown() {}
    static void Prep_StopWait() {}
    static void Prep_TimeUp();
    static void Prep_GoalWait();
    static void Prep_Goal();
    static void Prep_Defeat() {}
    static void Prep_Suspend() {}
    // Per-frame actions of the state at the start of the frame.
    static void Exe_NONE() {}
    static void Exe_CountDown();
    static void Exe_Run();
    static void Exe_Retire() {}
    static void Exe_SlowDown() {}
    static void Exe_StopWait() {}
    static void Exe_TimeUp() {}
    static void Exe_GoalWait() {}
    static void Exe_Goal() {}
    static void Exe_Defeat() {}
    static void Exe_Suspend() {}
    // Transition tests.
    static bool Ck_NONE_2_CountDown() { return false; } // a race without a race stays as it is
    static bool Ck_CountDown_2_Run();
    // The rest time is raised only in CountDown and Run, so this holds only if a SlowDown
    // frame starts with time left, which never happens: an extension earned while coasting
    // stays pending in the time keeper.
    static bool Ck_SlowDown_2_Run() { return fTDec_Rest > 0.0f; }
    static bool Ck_Run_2_Retire();
    static bool Ck_Run_2_SlowDown();
    static bool Ck_Run_2_Defeat();
    static bool Ck_SlowDown_2_StopWait();
    static bool Ck_StowWait_2_TimeUp();
    static bool Ck_GoalWait_2_Goal();
    static bool Ck_Defeat_2_CountDown() { return true; }
    static bool Ck_Defeat_2_Goal();
    static bool Ck_X_2_GoalWait();
    static bool Ck_X_2_Suspend() { return CheckSuspendSelf(); }
    static bool CheckFinishSelf();
    static bool CheckFinishSomeone();
    static bool CheckOverOutsider();
    static bool CheckSuspendSelf();
    static void SetOdoList();

    static inline EPlayState eState = EPlayState_NONE;
    static inline EPlayState eState_ = EPlayState_NONE;
    static inline EPlayState eState_2 = EPlayState_NONE;
    static inline float fTDec_CountDown = 0.0f;
    static inline float fTDec_Rest = 3.0f;
    static inline float fTInc_Goal = 0.0f;
    static inline float fTInc_Defeat = 0.0f;
    static inline float fTInc_Reverse = 0.0f;
    static inline int32_t nCntInc_SlowDown = 0;
    static inline int32_t nCntInc_GoalWait = 0;
    static inline bool bReverseBuf[3] = {};
    static inline SOdoList OdoList = {};
    static inline SOdoList OdoListOfFinish = {};
    static inline bool bFinished = false;
    static inline bool bFinishedOverOutsider = false;
    static inline float fSuspendOdo = 3.4028235e38f;
    static inline bool bRetireEnable = false;

private:
    static EGameMode Mode();
    static void CopyFinish();
    static void WriteFinishPacket();
};

} // namespace Vorq
