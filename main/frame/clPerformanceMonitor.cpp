#include "main/frame/clPerformanceMonitor.h"

clPerformanceMonitor::stSlot clPerformanceMonitor::sm_list[kSlotCount] = {};
clDebugStream* clPerformanceMonitor::sm_dbg_stream[kStreamCount] = {};

void clPerformanceMonitor::initClass() {
    for (clDebugStream*& stream : sm_dbg_stream) {
        if (!stream)
            stream = new clDebugStream;
    }
}

void clPerformanceMonitor::lastClass() {
    for (clDebugStream*& stream : sm_dbg_stream) {
        delete stream;
        stream = nullptr;
    }
}

bool clPerformanceMonitor::chkPerformanceIDError(tdPerformanceID id) {
    return id >= kSlotCount;
}

void clPerformanceMonitor::set(tdPerformanceID id, float value) {
    if (!chkPerformanceIDError(id))
        sm_list[id].m_current += value;
}

void clPerformanceMonitor::initMeasurementResultAll() {
    for (stSlot& slot : sm_list) {
        slot.m_last = slot.m_current;
        slot.m_current = 0.0f;
    }
}

float clPerformanceMonitor::getResult(tdPerformanceID id) {
    if (chkPerformanceIDError(id))
        return 0.0f;
    const float total = sm_list[id].m_last;
    return total > 0.0f ? total * kFrameRate : 0.0f;
}

void clPerformanceMonitor::disp(int, int, tdPerformanceID id, clDebugStream&) {
    (void)getResult(id);
}

void clPerformanceMonitor::disp(int, int) {}
