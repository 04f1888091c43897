#pragma once

#include "main/race/link/SLxPacket.h"

#include <cstdint>

namespace Vorq {

enum EBranchState : int32_t {
    EBranchState_NONE = 0,
    EBranchState_Not = 1,
    EBranchState_SelfCrs = 2,
    EBranchState_WaitAll = 3
};

// Agrees the branch at each junction between the linked cabinets: when the leading car
// crosses the decision line every cabinet freezes what it saw; once all have, every cabinet
// averages the same snapshots and takes the branch from the leader's lateral position.
class CBranch {
public:
    static void Init(int nBattleRandom);
    static void Exec();
    static void End() {}
    static const char* Name_FromState(EBranchState s);
    static bool CheckOtherPcb_SelfCross();
    static bool CheckOtherPcb_WaitAllPcbCrossed();
    static void GetAverage(SLxPacketBranch* out);
    static void PrintStatus();

    static inline EBranchState eState = EBranchState_Not;
    static inline bool bAutoDecided = false;
    static inline int32_t nBattleRandom = 1;
};

} // namespace Vorq
