#include "engine/core/diag/kvRuntimeProfiler.h"

#include <sys/time.h>

#include <cstring>

#include "engine/core/io/kvReportHandler.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/sys/kvTimer.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS(kvRuntimeProfiler, kvEventTracker)
KV_NO_FIELDS(kvRuntimeProfiler)

namespace {

kvRuntimeProfiler* gCurrent = nullptr;
long long (*gClock)() = nullptr;
long long gPrevious = 0, gLast = 0;
int gDroppedCalls = 0;
unsigned gFrameCounter = 0;
bool gNoticeSilenced = false;

} // namespace

kvRuntimeProfiler* kvRuntimeProfiler::getCurrentRuntimeProfiler() {
    return gCurrent;
}
void kvRuntimeProfiler::setClock(long long (*clock)()) {
    gClock = clock;
}
void kvRuntimeProfiler::resetTriggers() {
    gPrevious = gLast = 0;
    gDroppedCalls = 0;
    gFrameCounter = 0;
}

long long kvRuntimeProfiler::now() {
    if (gClock)
        return gClock();
    if (kvTimer::_GlobalTimer)
        return kvTimer::_GlobalTimer->getTimeAsLong();
    timeval tv;
    gettimeofday(&tv, nullptr);
    return (long long)tv.tv_sec * 1000000000LL + (long long)tv.tv_usec * 1000LL;
}

void kvRuntimeProfiler::setOutputFileName(const char* name) {
    kvCopyText(_outputFileName, sizeof _outputFileName, name);
}

void kvRuntimeProfiler::freeRing() {
    if (_eventArray)
        free(_eventArray);
    _eventArray = nullptr;
}

void kvRuntimeProfiler::userDestruct() {
    if (gCurrent == this)
        gCurrent = nullptr;
    freeRing();
    kvEventTracker::userDestruct();
}

int kvRuntimeProfiler::activate() {
    kvEventTracker::reset();
    kvEventTracker::setCapacity(10);
    kvEventTracker::activate();
    if (!_eventArray && _ringCapacity > 0) {
        _eventArray =
            static_cast<kvRuntimeProfilerData*>(calloc(size_t(_ringCapacity), sizeof(kvRuntimeProfilerData)));
    }
    gCurrent = this;
    if (!_writeToFileCallback)
        _writeToFileCallback = &droppedFrameRate;
    if (!_outputFileName[0])
        setOutputFileName("profile.kvm");
    _index = 0;
    _isReady = true;
    return kSuccess;
}

int kvRuntimeProfiler::deactivate() {
    kvEventTracker::deactivate();
    _isReady = false;
    if (gCurrent == this)
        gCurrent = nullptr;
    if (_eventArray) {
        for (int i = 0; i < _ringCapacity; ++i) {
            const kvRuntimeProfilerData& sample = _eventArray[i];
            if (sample._timeStamp == 0 && sample._markerType == 0)
                break;
            kvEventData e = kvEventData::marker(
                sample._markerType < 16 ? int(sample._markerType) : kRuntimeProfiler, 0, nullptr);
            e.setRuntimeProfilerData(0, &sample);
            kvEventTracker::recordEvent(&e, -1);
        }
    }
    freeRing();
    return kSuccess;
}

int kvRuntimeProfiler::reset() {
    kvEventTracker::reset();
    _writeToFileCallback = &droppedFrameRate;
    _index = 0;
    freeRing();
    return kSuccess;
}

void kvRuntimeProfiler::recordEvent(unsigned markerType, unsigned value) {
    if (gCurrent)
        gCurrent->internalRecordEvent(markerType, value);
}

void kvRuntimeProfiler::internalRecordEvent(unsigned markerType, unsigned value) {
    if (!_eventArray || _ringCapacity <= 0)
        return;
    if (_index >= _ringCapacity)
        _index = 0;
    kvRuntimeProfilerData& sample = _eventArray[_index++];
    sample._timeStamp = unsigned(uint64_t(now() / 100));
    sample._markerType = markerType;
    sample._value = value;
}

bool kvRuntimeProfiler::droppedFrameRate(unsigned) {
    const long long t = now();
    if (gDroppedCalls == 0) {
        gPrevious = t;
        ++gDroppedCalls;
        return false;
    }
    if (gDroppedCalls == 1) {
        gLast = t;
        ++gDroppedCalls;
        return false;
    }
    if (t - gLast > 2 * (gLast - gPrevious))
        return true;
    gPrevious = gLast;
    gLast = t;
    return false;
}

bool kvRuntimeProfiler::reachedFrameCount(unsigned n) {
    if (gFrameCounter >= n)
        return true;
    ++gFrameCounter;
    return false;
}

bool kvRuntimeProfiler::checkWriteToFile() {
    if (!gCurrent || !_writeToFileCallback || !_isReady || !_writeToFileCallback(_callbackParameter))
        return false;
    if (!gNoticeSilenced && kvReportNotice("Writing out the runtime profile") == 2)
        gNoticeSilenced = true;
    deactivate();
    writeToFile(_outputFileName);
    return true;
}

} // namespace Zuz::Core
