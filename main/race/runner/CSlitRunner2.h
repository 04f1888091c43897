#pragma once

#include "main/race/control/CIO.h"
#include "main/race/course/CSlit.h"
#include "main/race/runner/CCamera.h"

namespace Vorq {

// Moves a course position by a heading and a step in the plane (developer tool).
class CSlitRunner2 {
public:
    void Init();
    // The same over another area list, which must outlive the runner.
    void Init(SAreaData* const* list);
    void SetFirstPos(float odo, float px);
    void Drive(CIOBase& io);
    void GetCamera(CCamera* cam) const;
    void End() {}

    CAreaProcessorLoop AreaProc;
    CSlit Slit;
    geo::CVector3 vPos;
    geo::CVector3 vPosPrev;
    geo::CAngle aHeading;

private:
    SAreaData* const* ppList = nullptr;
};

void VorqSlitRunner2Init();
void VorqSlitRunner2Exec(CCamera* cam);
void VorqSlitRunner2Exit();
void VorqSlitRunner2SetIODummy(float handle, float accel, float brake);
CSlit* VorqSlitRunner2GetInfoDummy();

} // namespace Vorq
