#pragma once
// The per-race statistics the title judgement reads, as the race fills them.
#include <cstdint>

namespace WixTitle {

struct _TitleRunningLog_ {
    bool bTimeUp;
    bool bFrontRivalContact;   // in the last frame
    bool bFrontTrafficContact; // in the last frame
    uint8_t nByte0;
    bool bFlag0;
    bool bFlag1;
    bool bWallHit;
    bool bGinzaNotices;
    bool bWatchInside;
    bool bSurfaceDriven;
    uint8_t nByte1;
    bool bLongRivalContact;
    int32_t nHardWallHits;
    bool bFlag2;
    bool bTrafficGlancer;
    uint8_t nByte2;
    uint8_t nByte3;
    int32_t nAreaId;
    float fAreaDist; // m
    bool bRetired;
    bool bRivalContact;
};

} // namespace WixTitle
