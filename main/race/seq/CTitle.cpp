#include "main/race/seq/CTitle.h"

#include "main/race/car/CMachine.h"
#include "main/race/course/StageData.h"

#include <cmath>

namespace Vorq {

void CTitle::Reset() {
    *this = CTitle(eStage);
}

void CTitle::Drive(const CMachine& car, EPlayState state) {
    if (state == EPlayState_TimeUp) {
        bTimeUp = true;
        return;
    }
    if (state == EPlayState_Retire) {
        bRetired = true;
        return;
    }
    if (state != EPlayState_Run)
        return;
    const SAreaData* area = car.Slit.GetArea();
    if (area == nullptr)
        return;
    const float d = car.Slit.fOdo - car.Slit.fSigmaAZMax;
    const int notice = area->GetNoticeFlag(d);

    const SHitPushBack& wall = car.Hit.Wall;
    if (wall.bHit) {
        if (wall.fDSpeed > 20000.0f)
            ++nHardWallHits;
        if (wall.nKind == 0)
            bWallHitPlain = true;
        else if (wall.nKind == 1) {
            bWallHitEdge = true;
            if (wall.fDSpeed > 20000.0f)
                nNoticeBits |= uint32_t(notice) & 15u;
        }
    }
    if (car.fU > 5555.5557f && area->GetSurface(d, car.Slit.fPX) != 0)
        ++nSurfaceFrames;

    bFrontTrafficContact = bFrontRivalContact = false;
    const SHitPushBack& hit = car.Hit.Car;
    if (hit.bHit) {
        const geo::CVector3 z = car.mFrame.Row(2);
        const geo::CVector3& p = hit.vPushBack;
        const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        const float c = len > 0.0f ? (z.x * p.x + z.y * p.y + z.z * p.z) / len : 0.0f;
        if (hit.nKind < 4) {
            ++nRivalContact;
            bFrontRivalContact = c > 0.85f;
        } else {
            bTrafficTouched = true;
            bFrontTrafficContact = c > 0.85f;
            if ((hit.nCarType == ECarType_RC2 || hit.nCarType == ECarType_NZE121) && c > 0.4f && c < 0.88f &&
                hit.fDSpeed > 3000.0f)
                ++nTrafficGlances;
        }
    }
    if (area->GetWatchFlag(d) == 16) {
        bWatchSeen = true;
        if (car.Slit.fPX > 500.0f)
            bWatchWide = true;
    }
    nAreaId = area->eAreaId;
    fAreaDist = d;
}

void CTitle::GetPlayLog(WixTitle::_TitleRunningLog_* log) const {
    uint32_t mask = 0;
    if (AreaIsInStage(eStage, EAreaId_TkGinza_Up) != EAreaId_NONE)
        mask |= 3u;
    if (AreaIsInStage(eStage, EAreaId_TkGinza_Down) != EAreaId_NONE)
        mask |= 12u;
    if (mask == 0)
        mask = 0xFFFFFFFFu;
    log->timeUp = bTimeUp;
    log->heavyHit = bFrontRivalContact;
    log->hardContact = bFrontTrafficContact;
    log->unused4 = log->unused5 = 0;
    log->logFlag6 = bWallHitPlain || bWallHitEdge;
    log->allNotices = (nNoticeBits & mask) == mask;
    log->watchPassFast = bWatchSeen && !bWatchWide;
    log->longSurface = nSurfaceFrames > 480;
    log->manyContacts = nRivalContact > 960;
    log->fastCount = nHardWallHits;
    log->unused16 = 0;
    log->manyPushes = nTrafficGlances > 10;
    log->lastArea = nAreaId;
    log->logDistance = fAreaDist * 0.001f;
    log->retired = bRetired;
    log->anyContact = nRivalContact > 0;
}

} // namespace Vorq
