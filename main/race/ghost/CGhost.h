#pragma once

#include "main/race/car/CBody.h"
#include "main/race/car/CTire.h"
#include "main/race/control/SInfoCarDisp.h"
#include "main/race/course/CSlit.h"
#include "main/race/ghost/CGhostSetting.h"
#include "main/race/sound/CSE.h"
#include "main/race/trail/CSampler.h"

#include <cstdint>

namespace Vorq {

// A car that replays a recorded run exactly: no physics, no collisions.
class CGhost {
public:
    // Lookups read a sample on either side of the one asked for.
    static constexpr int SAMPLE_MIN = 3;

    bool Init(int index, const SGhostSettingSet& set, const char* file);
    void SetFirst(float inter);
    void Drive(float inter);
    void GetInfoCarDisp(SInfoCarDisp* out) const;
    void GetInfoCarEffect(SInfoCarEffect* out) const;
    void GetInfoCarCamera(SInfoCarCamera* out, int mode) const;
    void End();

    CSampler Sampler;
    int32_t nIndex = 0;
    ECarType eCarType = ECarType_NONE;
    float fInter = 0.0f;
    CAreaProcessorStraight AreaProc;
    CSlit Slit;
    geo::CVector3 vPos;
    geo::CVector3 vPosPrev;
    geo::CMatrix Matrix;
    geo::CAngle aSlip;
    const SBodyData* pBodyData = nullptr;
    CBodyBasic Body;
    CTouch Touch;
    CPlain Plain;
    geo::CAngle aWheelRot;
    CRivalSE SE;
};

// Shared by the cars that replay runs: the display record of a body posed by a run.
void FillReplayCarDisp(SInfoCarDisp* out, const geo::CMatrix& rotation, const geo::CVector3& pos,
                       const CBodyBasic& body);
// A chase camera (mode 0) or a roof camera (any other mode) on a posed body.
void FillReplayCarCamera(SInfoCarCamera* out, const geo::CMatrix& rotation, const geo::CVector3& pos,
                         float chaseHeight, int mode);

} // namespace Vorq
