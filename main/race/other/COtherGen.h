#pragma once

#include "main/race/car/CHit.h"
#include "main/race/control/SInfoCarDisp.h"
#include "main/race/course/CAreaProcessor.h"
#include "main/race/course/CPaceMaker.h"
#include "main/race/course/CSlit.h"
#include "main/race/other/COtherAI.h"
#include "main/race/other/COtherCar.h"
#include "main/race/other/COtherDisposal.h"
#include "main/race/other/SLxPacketOther.h"

#include <cstdint>

namespace Vorq {

// The traffic this cabinet simulates: twelve slots of car and driver, filled 249.5 m ahead of
// the race leader and emptied when a car falls out of the window around the leading cars.
class COtherGen {
public:
    static constexpr int SLOT_NUM = 12;
    static constexpr float PLACE_AHEAD = COtherDisposal::PLACE_AHEAD;
    static constexpr float KEEP_AHEAD = 250000.0f;
    static constexpr float KEEP_BEHIND = 70000.0f;

    COtherGen();

    void Init(const SOtherDisposalConfig& config, int seed, CAreaProcessorBase& processor, int lxNum,
              int selfPlayerNo);
    void SetFirst(SAreaProcessorInfo& info, float areaStart, float distanceInArea);
    // Four entries each, one per car id; an absent entry has an odometer of -1e10 or less.
    void DriveLife(const CSlit& player, const float* odometers, const float* speeds,
                   const CPaceMaker* const* paces, const float* paceScales);
    void AIDrive();
    void CarPreDrive();
    void CarPrepHit();
    void CarRegistHit(CHitDriver* solver);
    void CarHitReaction();
    void CarWallReaction();
    void CarPostDrive();
    void CarReqSE();
    void GetLxPacket(SLxPacketOther* records) const;
    bool GetInfoOtherCarDisp(int displayId, SInfoCarDisp* disp, SInfoCarEffect* effect) const;
    void ForceSweep();
    void End();

    // The next sound variation value in [0, 1).
    float NextVariation();

    uint32_t nVariationState = 100;
    COtherDisposal Disposal;
    CAreaProcessorUniDirectional AreaProcBranch0{0};
    CAreaProcessorUniDirectional AreaProcBranch1{1};
    int32_t nSerialNext = 100;
    int32_t nSerialStep = 1;
    int32_t nActiveNum = SLOT_NUM;
    COtherCar aCar[SLOT_NUM];
    COtherAI aAI[SLOT_NUM];
    bool abAlive[SLOT_NUM] = {};

private:
    void Retire(int slot);
    void Place(const CSlit& player, const SOtherDisposalInfo& info);
};

} // namespace Vorq
