#pragma once

#include "main/race/control/CIO.h"
#include "main/race/course/CSlit.h"
#include "main/race/runner/CCamera.h"

namespace Vorq {

// Moves a course position by course distance and lateral offset (developer tool).
class CSlitRunner {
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
    float fOdo = 0.0f;
    float fPX = 0.0f;

private:
    SAreaData* const* ppList = nullptr;
};

// Where the stand-alone runner starts; developers change it between runs.
extern float gSlitRunnerFirstOdo;

void VorqSlitRunnerInit();
void VorqSlitRunnerExec(CCamera* cam);
void VorqSlitRunnerExit();
void VorqSlitRunnerSetIODummy(float handle, float accel, float brake);
CSlit* VorqSlitRunnerGetInfoDummy();

} // namespace Vorq
