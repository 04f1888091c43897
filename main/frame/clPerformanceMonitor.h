#pragma once
#include "main/frame/clDebugStream.h"

typedef unsigned int tdPerformanceID;

// Per-frame timing slots: amounts added during a frame become readable as the
// previous frame's totals once the frame loop closes the frame.
class clPerformanceMonitor {
public:
    static constexpr tdPerformanceID kSlotCount = 48;
    static constexpr int kStreamCount = 4;
    // Just below 59.94, the refresh rate the totals are scaled to.
    static constexpr float kFrameRate = 59.939995f;

    struct stSlot {
        float m_current;
        float m_last;
    };

    static void initClass();
    static void lastClass();
    static bool chkPerformanceIDError(tdPerformanceID id);
    static void set(tdPerformanceID id, float value);
    static void initMeasurementResultAll();
    static float getResult(tdPerformanceID id);
    static void disp(int x, int y, tdPerformanceID id, clDebugStream& stream);
    static void disp(int x, int y);

    static stSlot sm_list[kSlotCount];
    static clDebugStream* sm_dbg_stream[kStreamCount];
};
