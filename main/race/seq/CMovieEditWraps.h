#pragma once
// The movie player's handle on the race: replays up to four recorded runs as ghosts on a
// one-way stage, or drives one movie car live and records it while the others replay.
#include "main/race/control/SInfoCarDisp.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Vorq {

class CMovieEditWraps {
public:
    void Init(EAreaId area, float distance, bool rightHand, const char* const* files, bool flag);
    void End();
    void Start(int liveCar, const float* inter);
    void PlayMode_Start(const float* inter);
    void RecMode_Start(int liveCar, const float* inter);
    void PlayMode_Finish();
    void RecMode_Finish();
    void MovieRecStart();
    void MovieRecFinish();
    void SetMovieInter(int car, float inter);
    bool GetInfoMovieCarDisp(int car, SInfoCarDisp* out);

    EAreaId eStartArea = EAreaId(0);
    float fStartDist = 0.0f; // mm
    bool bRightHand = false;
    std::unique_ptr<std::string> pFileAry[4];
    bool bMovieFlag = false;
    int32_t nLiveCar = -1;
    int32_t nCarOfSlot[4] = {0, 1, 2, 3};
    int32_t nSlotOfCar[4] = {0, 1, 2, 3};
};

EAreaId GetCurrentAreaId();
float GetCurrentAreaDist();

} // namespace Vorq
