#pragma once

// An event tracker with a ring of timed samples that, when its trigger
// fires, turns the samples into marker events and saves itself.

#include <cstdint>
#include <string>

#include "engine/core/diag/kvEventTracker.h"

namespace Zuz::Core {

class kvRuntimeProfiler : public kvEventTracker {
    KV_DECLARE_CLASS(kvRuntimeProfiler)

public:
    enum RuntimeProfilerMarkerType {
        kGfxDrawStart = 33,
        kGfxDrawEnd = 34,
        kSgSorterStart = 35,
        kSgSorterEnd = 36,
        kSgActorUpdateStart = 37,
        kSgActorUpdateEnd = 38,
        kSgActorRenderStart = 39,
        kSgActorRenderEnd = 40,
        kPs2Vif1Start = 41,
        kPs2Vif1End = 42,
        kPs2GifStart = 43,
        kPs2GifEnd = 44,
        kPs2GsVSyncStart = 45,
        kPs2GsVSyncEnd = 46,
        kPs2GsFinishStart = 47,
        kPs2GsFinishEnd = 48,
        kPs2GsSignalStart = 49,
        kPs2GsSignalEnd = 50,
        kPs2StateCacheStart = 51,
        kPs2StateCacheEnd = 52,
        kPs2ValidateStateStart = 53,
        kPs2ValidateStateEnd = 54,
        kPs2LoadStateStart = 55,
        kPs2LoadStateEnd = 56,
        kPs2WaitVif1Start = 57,
        kPs2WaitVif1End = 58,
        kPs2WaitGifStart = 59,
        kPs2WaitGifEnd = 60,
        kGcValidateStateStart = 65,
        kGcValidateStateEnd = 66,
        kGfxSwapBuffersStart = 67,
        kGfxSwapBuffersEnd = 68,
        kGfxVertexBlendStart = 69,
        kGfxVertexBlendEnd = 70,
        kGfxScreenClearStart = 71,
        kGfxScreenClearEnd = 72,
        kVantrelFrameStart = 73,
        kVantrelFrameEnd = 74
    };
    using Trigger = bool (*)(unsigned);

    void userDestruct() override;

    int activate() override;
    int deactivate() override;
    int reset() override;
    int recordEvent(kvEventData* event, int skip) override {
        return kvEventTracker::recordEvent(event, skip);
    }

    static void recordEvent(unsigned markerType, unsigned value);
    void internalRecordEvent(unsigned markerType, unsigned value);
    bool checkWriteToFile();
    static bool reachedFrameCount(unsigned n);
    static bool droppedFrameRate(unsigned);
    // The clock of the samples: the global timer, else the wall clock (ns).
    static long long now();

    static kvRuntimeProfiler* getCurrentRuntimeProfiler();

    void setTrigger(Trigger trigger, unsigned parameter) {
        _writeToFileCallback = trigger;
        _callbackParameter = parameter;
    }
    void setOutputFileName(const char* name);
    const char* getOutputFileName() const { return _outputFileName; }
    int getRingCapacity() const { return _ringCapacity; }
    void setRingCapacity(int n) { _ringCapacity = n; }
    const kvRuntimeProfilerData* getRing() const { return _eventArray; }
    int getRingIndex() const { return _index; }
    bool isReady() const { return _isReady; }

    // Test hook: a clock in place of the timer (null restores it).
    static void setClock(long long (*clock)());
    // The triggers' process-wide state back to its start.
    static void resetTriggers();

private:
    void freeRing();

    int _ringCapacity = 1000;
    int _index = 0;
    kvRuntimeProfilerData* _eventArray = nullptr;
    Trigger _writeToFileCallback = nullptr;
    unsigned _callbackParameter = 0;
    char _outputFileName[1024] = {};
    bool _isReady = false;
};

} // namespace Zuz::Core
