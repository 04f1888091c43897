#include "main/race/course/StageData.h"

#include <cstring>

const char* const gECourseName[ECourse_TERMINAL] = {"NONE", "Hakone", "Metro", "Osaka"};
const char* const sJctStateNameAry[69] = {"NONE", "DECIDING", "Left", "Right"};

namespace Vorq {

namespace {

bool Same(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

bool ValidStage(EStage s) {
    return s >= 1 && s < EStage_TERMINAL;
}
bool ValidRamp(ERamp r) {
    return r >= 1 && r < ERamp_TERMINAL;
}

} // namespace

const char* Stage_To_StageName(EStage stage) {
    return ValidStage(stage) ? StageAry[stage].pName : nullptr;
}

EStage StageName_To_Stage(const char* name) {
    for (int i = 0; i < EStage_TERMINAL; ++i)
        if (Same(StageAry[i].pName, name))
            return EStage(i);
    return EStage_NONE;
}

const char* Course_To_CourseName(ECourse course) {
    return (course >= 0 && course < ECourse_TERMINAL) ? gECourseName[course] : nullptr;
}

float GetStageLength(EStage stage) {
    // An index outside the table has no areas rather than reading past it.
    if (stage < 0 || stage >= EStage_TERMINAL || StageAry[stage].ppArea == nullptr)
        return 0.0f;
    float sum = 0.0f;
    for (SAreaData* const* p = StageAry[stage].ppArea; *p != nullptr; ++p)
        sum += (*p)->fLength;
    return sum;
}

EAreaId AreaIsInStage(EStage stage, EAreaId area) {
    if (!ValidStage(stage))
        return EAreaId_NONE;
    const SStageData& s = StageAry[stage];
    switch (s.eJctOperation) {
    case EJctOperation_Loop:
    case EJctOperation_Straight:
        if (s.ppArea == nullptr || s.ppArea[0] == nullptr)
            return EAreaId_NONE;
        if (area == EAreaId_NONE)
            return s.ppArea[0]->eAreaId;
        for (SAreaData* const* p = s.ppArea; *p != nullptr; ++p)
            if ((*p)->eAreaId == area)
                return area;
        return EAreaId_NONE;
    case EJctOperation_Junction:
    case EJctOperation_FreeRun:
    case EJctOperation_OnlyLeft:
    case EJctOperation_OnlyRight: {
        int first = 0, last = -1;
        if (s.eCourse == ECourse_Metro) {
            first = 10;
            last = 57;
        } else if (s.eCourse == ECourse_Osaka) {
            first = 1;
            last = 9;
        } else if (s.eCourse == ECourse_Hakone) {
            first = 58;
            last = 61;
        } else {
            return EAreaId_NONE;
        }
        if (area == EAreaId_NONE)
            return EAreaId(first);
        return (area >= first && area <= last) ? area : EAreaId_NONE;
    }
    default:
        return EAreaId_NONE;
    }
}

const char* AreaId_To_AreaName(EAreaId area) {
    return (area >= 1 && area <= EAreaId_TERMINAL && pAreaAry[area] != nullptr) ? pAreaAry[area]->pName
                                                                                : nullptr;
}

EAreaId AreaName_To_AreaId(const char* name) {
    for (int i = 0; i <= EAreaId_TERMINAL; ++i)
        if (pAreaAry[i] != nullptr && Same(pAreaAry[i]->pName, name))
            return EAreaId(i);
    return EAreaId_NONE;
}

EStage GetStage_FromRamp(ERamp ramp, float x) {
    if (!ValidRamp(ramp) || RampAry[ramp].nStage < 1)
        return EStage_NONE;
    const SRampData& r = RampAry[ramp];
    float sum = 0.0f;
    for (int i = 0; i < r.nStage; ++i) {
        sum += r.pStage[i].fProbab;
        if (x < sum)
            return r.pStage[i].eStage;
    }
    return r.pStage[r.nStage - 1].eStage;
}

ERamp GetRamp_FromStage(EStage stage) {
    for (int r = 0; r < ERamp_TERMINAL; ++r)
        for (int i = 0; i < RampAry[r].nStage; ++i)
            if (RampAry[r].pStage[i].eStage == stage)
                return ERamp(r);
    return ERamp_NONE;
}

EAreaId GetStartAreaId_FromRamp(ERamp ramp) {
    return ValidRamp(ramp) ? RampAry[ramp].eStartArea : EAreaId_NONE;
}

float GetStartAZ_FromRamp(ERamp ramp) {
    return ValidRamp(ramp) ? RampAry[ramp].fStartAZ : 0.0f;
}

ERamp RampName_To_Ramp(const char* name) {
    for (int r = 0; r < ERamp_TERMINAL; ++r)
        if (Same(RampAry[r].pName, name))
            return ERamp(r);
    return ERamp_NONE;
}

SRampStart RampSt_FromRampStName(const char* name) {
    for (int i = 0; i < nRampSt; ++i)
        if (Same(RampStAry[i].pName, name))
            return RampStAry[i];
    return {"NONE", EAreaId_NONE, 0.0f};
}

const char* JctBlockName_FromJctBlockId(EJctBlockId id) {
    return (id >= 0 && id < EJctBlockId_TERMINAL) ? sJctBlockNameAry[id] : nullptr;
}

const char* JctStateName_FromJctState(EJctState state) {
    return (state >= 0 && state <= EJctState_Right) ? sJctStateNameAry[state] : nullptr;
}

} // namespace Vorq

int32_t GetMapText(EAreaId area, float distance) {
    if (area < 0 || area > EAreaId_TERMINAL)
        return 0;
    const Vorq::SMapText& m = Vorq::MapTextAry[area];
    return distance >= m.fSplit ? m.nAfter : m.nBefore;
}
