#pragma once

#include "main/race/course/CAreaProcessor.h"
#include "main/race/other/COtherRandomTable.h"
#include "main/race/other/SOtherDisposalConfig.h"

#include <cstdint>

namespace Vorq {

// Walks a seek position along the course and hands out the traffic seed it passed.
class COtherSeeker {
public:
    void Init(const SOtherDisposalConfig& config, int seed, CAreaProcessorBase& processor, int lxNum,
              int selfPlayerNo);
    void SetFirst(SAreaProcessorInfo& info, float areaStart, float distanceInArea, float ahead);
    bool ProcArea();
    bool CheckOdoIsValid() const;
    const SOtherSeed* SeekSeed(float position);
    const SOtherSeed* SeekSeedSub_ByTbl();
    const SOtherSeed* SeekSeedSub_ByRandom();
    static float GetRandomLike_FromSeed(const SOtherSeed& seed);
    SPathInfo GetPathInfo(float odometer) const;
    SOtherDisposalInfo Seek(float odometer, float ahead, float shift);

    SOtherDisposalConfig Config{};
    CAreaProcessorBase* pAreaProc = nullptr;
    int32_t nLxNum = 0;
    int32_t nSelfPlayerNo = 0;
    SAreaProcessorInfo Cursor;
    float fCursorStart = 0.0f;
    float fSeek = 0.0f;
    float fSeekPrev = 0.0f;
    COtherRandomTable RandomTable;
    SOtherSeed DrawnSeed{0.0f, 0, ECarType_RC2, 0};

protected:
    float CursorEnd() const { return fCursorStart + Cursor.pArea->fLength; }
};

} // namespace Vorq
