#pragma once

#include "main/race/car/CMachine.h"
#include "main/race/car/CRivalSetting.h"
#include "main/race/course/CPaceMaker.h"
#include "main/race/other/COtherGen.h"
#include "main/race/pace/CExtBand.h"
#include "main/race/pace/SRivalIO.h"
#include "main/race/rival/CPotential.h"
#include "main/race/rival/CRivalCar.h"

#include <cstdint>

namespace Vorq {

// A rival's story events: how it enters the race and how it leaves it.
struct SRivalEvent {
    int32_t nFirstKind; // 0 none, 1 Ambush, 2 Chase, 3 Wait
    float fFirstOdo;
    int32_t nLastKind; // 0 none, 1 Dropout, 2 Blow, 3 Spin, 4 HalfSpin
    float fLastOdo;
    int32_t nReserved;
};

// The driver of one computer rival: a small state machine of its story events, a target
// speed from the course's speed cells, a time scale from the extended band and a steering
// demand from a potential chart.
class CRivalAI {
public:
    enum EState : int32_t {
        NONE = 0,
        Ambush = 1,
        Wait = 2,
        Chase = 3,
        Race = 4,
        Ahead = 5,
        Dropout = 6,
        Blow = 7,
        Spin = 8,
        HalfSpin = 9,
        Stop = 10,
        StopOff = 11, // stopped, picture off
    };
    enum ESituation : int32_t { APART = 0, LEADING = 1, APPROACHING = 2, TAILING = 3 };

    void Init(const SRivalSettingSet& set);
    void State_Init(const SRivalEvent& event);
    void State_Drive();
    void Drive(const CRivalCar* own, const COtherGen* traffic, const CMachine* player,
               CRivalCar* const* rivals);
    void Rolling(const CRivalCar* own, float lateral, float speed);
    bool PictureIsOn() const;
    void End() {}

    void Prep_Stop();
    void Prep_Ambush();
    void Prep_Wait();
    void Prep_Race();
    void Prep_Chase();
    void Prep_Ahead();
    void Prep_Blow();
    void Prep_Spin();
    void Prep_HalfSpin();
    void Prep_Dropout();
    bool Ck_Ambush_2_Race() const;
    bool Ck_Wait_2_Race() const { return false; }
    bool Ck_Chase_2_Race() const;
    bool Ck_Race_2_Ahead() const;
    bool Ck_Ahead_2_Dropout() const;
    bool Ck_Ahead_2_Blow() const;
    bool Ck_Ahead_2_Spin() const;
    bool Ck_Ahead_2_HalfSpin() const;
    bool Ck_X_2_Stop() const;

    // The rival's place relative to the player this frame.
    static ESituation Situation(float gap, float closing);

    int32_t eState = NONE;
    int32_t eStatePrev = NONE;
    SRivalEvent Event{};
    float fTrackAhead = 0.0f;
    float fTrackBehind = 0.0f;
    bool bAvoidPlayer = false;
    float fWeave = 0.0f;
    CPaceMaker PaceMaker;
    CExtBand ExtBand;
    geo::CAngle aSpinYaw;
    bool bSide = false;
    float fProgress = 0.0f;
    int32_t nFrame = 0;
    SRivalIO IO;
    const CSlitAdv* pPlayerSlit = nullptr;
    const CRivalCar* pOwn = nullptr;
    CPotential Potential;

private:
    void Enter(int32_t state);
    float PlayerOdo() const { return pPlayerSlit->fOdo; }
    float OwnOdo() const { return pOwn->Slit.fOdo; }
};

} // namespace Vorq
