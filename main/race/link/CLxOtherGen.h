#pragma once

#include "main/race/car/CHit.h"
#include "main/race/control/SInfoCarDisp.h"
#include "main/race/other/SLxPacketOther.h"
#include "main/race/sound/CSE.h"

namespace Vorq {

class CHitDriver;

// Traffic that other cabinets own, shown here as they send it: six mirrored cars, taken
// from the traffic parts of the linked cabinets' packets.
class CLxOtherGen {
public:
    static constexpr int CAR_NUM = 6;

    // otherNum: traffic records each cabinet sends; ownNum: display slots of this cabinet's
    // own traffic (0 without traffic)
    CLxOtherGen(int otherNum, int ownNum);

    void ResetSerialNo_();
    void ResetFlag();
    // A serial that changed frees the slot's display car and, unless it is 0, sets up a new one.
    void DriveLife(SLxPacketOther* const* packets);
    void CarPreDrive(SLxPacketOther* const* packets);
    void CarPrepHit();
    void CarRegistHit(CHitDriver* driver);
    void CarPostDrive() {}
    void CarReqSE();
    void ForceSweep();
    bool GetInfoOtherCarDisp(int id, SInfoCarDisp* disp, SInfoCarEffect* effect) const;

    int32_t nLxPacketOtherNum;
    int32_t nOwnNum;
    int32_t nSerialAry[CAR_NUM] = {};
    bool bAliveAry[CAR_NUM] = {};
    SLxPacketOther RecordAry[CAR_NUM] = {};
    CHit HitAry[CAR_NUM];
    COtherSE SEAry[CAR_NUM];

private:
    // the mirrored slot of record r from linked cabinet k, or -1
    int Slot(int k, int r) const;
    int DisplayId(int slot) const { return nOwnNum + slot + 4; }
    void Free(int slot);
};

} // namespace Vorq
