#include "main/race/other/COtherSeeker.h"

#include "main/race/curve/Curve.h"
#include "main/race/sys/VorqMessage.h"

#include <cmath>

namespace Vorq {

namespace {

// The integer part of a float far outside the int range saturates.
int Trunc(float f) {
    if (!(f > -2.0e9f))
        return f != f ? 0 : -2000000000;
    return f < 2.0e9f ? static_cast<int>(f) : 2000000000;
}

constexpr SOtherDisposalInfo kNothing{};

} // namespace

void COtherSeeker::Init(const SOtherDisposalConfig& config, int seed, CAreaProcessorBase& processor,
                        int lxNum, int selfPlayerNo) {
    Config = config;
    RandomTable.Init(Config, seed);
    pAreaProc = &processor;
    nLxNum = lxNum;
    nSelfPlayerNo = selfPlayerNo;
}

void COtherSeeker::SetFirst(SAreaProcessorInfo& info, float areaStart, float distanceInArea, float ahead) {
    fSeek = areaStart + distanceInArea + ahead;
    Cursor = info;
    fCursorStart = areaStart;
    if (Cursor.pArea != nullptr && pAreaProc != nullptr) {
        const SAreaData* next = pAreaProc->ReferAreaNext(Cursor);
        if (fSeek > CursorEnd() && (next == nullptr || fSeek > CursorEnd() + next->fLength))
            fSeek = areaStart + distanceInArea;
        if (fSeek >= CursorEnd() && next != nullptr) {
            fCursorStart += Cursor.pArea->fLength;
            pAreaProc->MoveToNext(Cursor);
        }
    }
    fSeekPrev = fSeek;
    DrawnSeed = {0.0f, 0, ECarType_RC2, 0};
}

bool COtherSeeker::ProcArea() {
    if (Cursor.pArea == nullptr || pAreaProc == nullptr)
        return false;
    if (CursorEnd() > fSeek)
        return true;
    if (pAreaProc->ReferAreaNext(Cursor) == nullptr)
        return false;
    fCursorStart += Cursor.pArea->fLength;
    pAreaProc->MoveToNext(Cursor);
    return Cursor.pArea != nullptr;
}

bool COtherSeeker::CheckOdoIsValid() const {
    if (Cursor.pArea == nullptr || pAreaProc == nullptr)
        return false;
    if (CursorEnd() >= fSeek)
        return true;
    const SAreaData* next = pAreaProc->ReferAreaNext(Cursor);
    return next != nullptr && fSeek <= CursorEnd() + next->fLength;
}

const SOtherSeed* COtherSeeker::SeekSeed(float position) {
    if (!(position > fSeek))
        return nullptr;
    fSeekPrev = fSeek;
    fSeek = position;
    if (!ProcArea() || !CheckOdoIsValid())
        return nullptr;
    return Config.bRandom ? SeekSeedSub_ByRandom() : SeekSeedSub_ByTbl();
}

float COtherSeeker::GetRandomLike_FromSeed(const SOtherSeed& seed) {
    const int h = Trunc(seed.fAZ * 7.535795e-05f) + seed.nSeed;
    const int b = ((h & 0xF) << 4) | ((h >> 4) & 0xF);
    return static_cast<float>(b) * 0.00390625f;
}

const SOtherSeed* COtherSeeker::SeekSeedSub_ByTbl() {
    const SAreaData* area = Cursor.pArea;
    const int i = area->GetOtherSeedCur(fSeek - fCursorStart);
    const SOtherSeed* seed = area->pOtherSeed(i);
    if (seed == nullptr)
        return nullptr;
    const float p = seed->fAZ + fCursorStart;
    if (!(fSeekPrev < p && p <= fSeek))
        return nullptr;
    if (GetRandomLike_FromSeed(*seed) >= Config.fSeedThreshold)
        return nullptr;
    if (nLxNum != 0 && i % (nLxNum + 1) != nSelfPlayerNo)
        return nullptr;
    return seed;
}

const SOtherSeed* COtherSeeker::SeekSeedSub_ByRandom() {
    const SAreaData* area = Cursor.pArea;
    const float az = fSeek - fCursorStart;
    const SLaneData lane = area->GetLaneData(az);
    const int first = lane.nLaneMin;
    const int last = lane.nLaneMax;
    if (last - first < 0 || last - first > 3)
        return nullptr;
    const SOtherRandomData* e = RandomTable.GetData(fSeek, fCursorStart, Config.fDensity[last - first]);
    if (e == nullptr)
        return nullptr;
    const float p = e->fPos + fCursorStart;
    if (!(fSeekPrev < p && p <= fSeek))
        return nullptr;
    if (e->nLane < first || e->nLane > last)
        return nullptr;
    float k = std::fabs(area->GetInvRadiusApprox(az + 25000.0f));
    k = std::fmax(k, std::fabs(area->GetInvRadiusApprox(az - 25000.0f)));
    if (Config.bFarCurve)
        k = std::fmax(k, std::fabs(area->GetInvRadiusApprox(az + 60000.0f)));
    const float w = UnivWedge(k, Config.fCurveStart, Config.fCurveEnd, 1.0f, 0.0f);
    if (w <= e->fR2)
        return nullptr;
    if (!area->CheckLaneChangeEnable(az))
        return nullptr;
    MesPrint("new<Player:%d> nSerial=%d  AZ=%7.1f  checked...\n", nSelfPlayerNo, e->nSerial,
             e->fPos * 0.001f);
    if (nLxNum != 0 && e->nSerial % (nLxNum + 1) != nSelfPlayerNo)
        return nullptr;
    DrawnSeed = {e->fPos, e->nLane, e->eType, 0};
    MesPrint("   ->GENERATED !! \n");
    return &DrawnSeed;
}

SPathInfo COtherSeeker::GetPathInfo(float odometer) const {
    if (Cursor.pArea == nullptr || pAreaProc == nullptr || odometer >= CursorEnd())
        return {nullptr, 0.0f};
    if (odometer > fCursorStart)
        return {Cursor.pArea, odometer - fCursorStart};
    const CAreaProcessorKeep keep(pAreaProc);
    SAreaProcessorInfo copy = Cursor;
    float start = fCursorStart;
    while (!(odometer > start)) {
        if (pAreaProc->GetAreaPrev(copy) == nullptr)
            return {nullptr, 0.0f};
        pAreaProc->MoveToPrev(copy);
        start -= copy.pArea->fLength;
    }
    return {copy.pArea, odometer - start};
}

SOtherDisposalInfo COtherSeeker::Seek(float odometer, float ahead, float shift) {
    const float x = odometer + ahead;
    const SOtherSeed* seed = SeekSeed(x + shift);
    if (seed == nullptr || Cursor.pArea == nullptr)
        return kNothing;
    SOtherDisposalInfo info;
    if (x >= fCursorStart) {
        info.pArea = Cursor.pArea;
        info.fAZ = x - fCursorStart;
        info.fSigma = fCursorStart;
    } else {
        SAreaData* prev = pAreaProc->GetAreaPrev(Cursor);
        if (prev == nullptr)
            return kNothing;
        const float az = x - fCursorStart + prev->fLength;
        if (az < 0.0f)
            return kNothing;
        info.pArea = prev;
        info.fAZ = az;
        info.fSigma = fCursorStart - prev->fLength;
    }
    info.nLane = seed->nSeed;
    info.eType = ECarType(seed->nCode);
    info.nSw = seed->nReserved;
    return info;
}

} // namespace Vorq
