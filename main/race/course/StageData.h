#pragma once

#include "main/race/course/SAreaData.h"

namespace Vorq {

struct SStageData {
    const char* pName;
    SAreaData* const* ppArea; // null-terminated, or null
    ECourse eCourse;
    EJctOperation eJctOperation;
};

struct SStageProbab {
    EStage eStage;
    float fProbab;
};

struct SRampData {
    const char* pName;
    EAreaId eStartArea;
    float fStartAZ;
    const SStageProbab* pStage;
    int32_t nStage;
};

struct SRampStart {
    const char* pName;
    EAreaId eArea;
    float fAZ;
};

struct SMapText {
    EAreaId eArea;
    int32_t nBefore;
    float fSplit;
    int32_t nAfter;
};

extern const SStageData StageAry[EStage_TERMINAL];
extern const SRampData RampAry[ERamp_TERMINAL];
extern const SRampStart RampStAry[];
extern const int nRampSt;
extern const SMapText MapTextAry[EAreaId_TERMINAL + 1];

const char* Stage_To_StageName(EStage stage);
EStage StageName_To_Stage(const char* name);
const char* Course_To_CourseName(ECourse course);
float GetStageLength(EStage stage);
EAreaId AreaIsInStage(EStage stage, EAreaId area);
const char* AreaId_To_AreaName(EAreaId area);
EAreaId AreaName_To_AreaId(const char* name);
EStage GetStage_FromRamp(ERamp ramp, float x);
ERamp GetRamp_FromStage(EStage stage);
EAreaId GetStartAreaId_FromRamp(ERamp ramp);
float GetStartAZ_FromRamp(ERamp ramp);
ERamp RampName_To_Ramp(const char* name);
SRampStart RampSt_FromRampStName(const char* name);
const char* JctBlockName_FromJctBlockId(EJctBlockId id);
const char* JctStateName_FromJctState(EJctState state);

} // namespace Vorq

extern const char* const gEStageName[EStage_TERMINAL];
extern const char* const gECourseName[ECourse_TERMINAL];
extern const char* const sJctStateNameAry[69];

int32_t GetMapText(EAreaId area, float distance);
