#pragma once

#include "main/race/course/StageData.h"

#include <vector>

namespace Vorq {

struct SRampBranchInfo {
    int32_t nArea = 0;
    std::vector<EAreaId> pArea;
    float fProbab = 0.0f;

    void Print() const;
};

struct SRampBase {
    const char* pName;
    ECourse eCourse;
    EAreaId eStartArea;
    float fStartAZ;
    float fRouteLength;
};

// The generator's ramp list: the ramps of the ramp table, each with its course and the
// route length; closed by a record with a null name.
const SRampBase* RampBaseAry();

// Every route of a fixed length from each target ramp, each fork halving its share; writes
// the stage and ramp tables as source text for review.
class CRampDB {
public:
    void Init();
    void InfoVec_SetBase();
    void AreaIdVec_Recursive(float dist, float length, float probab);
    void InfoVec_Delete();
    void End();
    void Print() const;

    int Write_StageEnum(const char* path) const;
    int Write_StageAry(const char* path) const;
    int Write_RampEnum(const char* path) const;
    int Write_RampAry(const char* path) const;
    int Write_RampsStageAry(const char* path) const;
    int Write_StagesAreaAry(const char* path) const;

    // routes of ramp r (index into the base list): [first, end)
    int RouteBegin(int r) const { return r == 0 ? 0 : pnBranchEnd[r - 1]; }
    int RouteEnd(int r) const { return pnBranchEnd[r]; }

    int32_t nRamp = 0;
    std::vector<int32_t> pnBranchEnd;
    std::vector<SRampBranchInfo> Branch;
    std::vector<EAreaId> Path;
};

} // namespace Vorq
