#pragma once

#include "main/race/control/SInfoCarDisp.h"
#include "main/race/course/CSlit.h"

#include <cstdint>

namespace Vorq {

// What the course inspection mode reads of input device 0 in a frame: the switches held and
// newly pressed, the steering, the second stick axis and the two pedals.
struct SMapRunnerControls {
    uint32_t nHeld = 0;
    uint32_t nPressed = 0;
    float fSteer = 0.0f;
    float fStick = 0.0f;
    float fAccel = 0.0f;
    float fBrake = 0.0f;
};

// The course inspection mode: flies along the road with the controls of input device 0 and
// shows four markers across the road, one per frame, drawn as a small car.
class CMapRunner {
public:
    static constexpr int kMarkerNum = 4;
    static constexpr int kInfoLineNum = 3 + kMarkerNum;

    struct SInfoLine {
        int nX;
        int nY;
        char Text[64];
    };

    void Init(CAreaProcessorBase* proc);
    void SetFirst(SAreaData* area, float az, float px);
    void Drive();
    void DispInfo() const;
    // The lines DispInfo writes, at their screen columns and rows.
    void GetInfoLines(SInfoLine out[kInfoLineNum]) const;
    void GetInfoCarCamera(SInfoCarCamera* camera) const;
    void GetInfoCarDisp(SInfoCarDisp* disp) const;
    void End() {}

    // Device 0 reaches the simulation through this reader, which the cabinet's I/O installs
    // (main/io/clInputDevice.cpp); without one the runner sees released controls.
    static inline SMapRunnerControls (*pReadControls)() = nullptr;

    int32_t nFrame = 0;
    int32_t nMarkerSel = 0;
    CSlit Slit;
    float fOdo = 0.0f;
    float fPX = 0.0f;
    geo::CAngle aView;
    float fMarkerPX[kMarkerNum] = {};
    geo::CVector3 vMarker[kMarkerNum];
};

} // namespace Vorq
