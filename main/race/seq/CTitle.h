#pragma once

#include "main/race/control/SPlayRecords.h"
#include "main/title/TitleRunningLog.h"

#include <cstdint>

namespace Vorq {

class CMachine;

// Watches the player's car once per frame for what the title judgement looks at after the
// race: contacts, hard wall hits, marked road features, how the race ended.
class CTitle {
public:
    explicit CTitle(EStage stage) : eStage(stage) {}

    void Reset();
    void Drive(const CMachine& car, EPlayState state);
    void GetPlayLog(WixTitle::_TitleRunningLog_* log) const;

    EStage eStage;
    bool bTimeUp = false;
    bool bRetired = false;
    bool bWallHitPlain = false;
    bool bWallHitEdge = false;
    uint32_t nNoticeBits = 0;
    int32_t nHardWallHits = 0;
    bool bTrafficTouched = false;
    bool bSpare = false;
    int32_t nTrafficGlances = 0;
    int32_t nRivalContact = 0;
    bool bFrontTrafficContact = false;
    bool bFrontRivalContact = false;
    int32_t nSurfaceFrames = 0;
    bool bWatchSeen = false;
    bool bWatchWide = false;
    int32_t nAreaId = 0;
    float fAreaDist = 0.0f;
};

} // namespace Vorq
