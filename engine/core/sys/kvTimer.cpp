#include "engine/core/sys/kvTimer.h"

#include "engine/core/sys/kvThread.h"

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

#include <sys/time.h>
#include <sys/timex.h>

namespace Zuz::Core {

kvTimer* kvTimer::_GlobalTimer = nullptr;

namespace {
constexpr long long kNanosecondsPerSecond = 1000000000LL;
} // namespace

KV_IMPLEMENT_CLASS_EX(kvTimer, kvObject, true, &kvTimer::userRegister, nullptr)
KV_NO_FIELDS(kvTimer)

void kvTimer::userRegister() {
    kvSetPlatformProxy(_Meta, &kvLongTimer::getClassTypeSafe);
}

KV_IMPLEMENT_CLASS_EX(kvLongTimer, kvTimer, true, &kvLongTimer::userRegister, nullptr)
KV_FIELDS(kvLongTimer)
KV_FIELD(_startTime, kvLongMetaField);
KV_FIELD(_additionalTime, kvLongMetaField);
KV_FIELD(_resetTime, kvLongMetaField);
KV_FIELD(_isStopped, kvBoolMetaField)->setDefault(true);
KV_FIELDS_END

void kvLongTimer::userRegister() {
    kvSetPlatformProxy(_Meta, &kvLinuxLongTimer::getClassTypeSafe);
    kvSetWriteProxy(_Meta, &kvTimer::getClassTypeSafe);
}

KV_IMPLEMENT_CLASS_EX(kvLinuxLongTimer, kvLongTimer, false, &kvLinuxLongTimer::userRegister, nullptr)
KV_NO_FIELDS(kvLinuxLongTimer)

void kvLinuxLongTimer::userRegister() {
    kvSetWriteProxy(_Meta, &kvTimer::getClassTypeSafe);
}

double kvTimer::nanosecondsToSeconds(long long nanoseconds) {
    const long long whole = nanoseconds / kNanosecondsPerSecond;
    const long long rest = nanoseconds % kNanosecondsPerSecond;
    return double(whole) + double(rest) / 1e9;
}

long long kvLongTimer::getTimeAsLong() {
    return _isStopped ? _additionalTime : _additionalTime + clock() - _startTime;
}

void kvLongTimer::start() {
    if (!_isStopped)
        return;
    _isStopped = false;
    _startTime = clock();
}

void kvLongTimer::stop() {
    if (_isStopped)
        return;
    _isStopped = true;
    _additionalTime += clock() - _startTime;
}

void kvLongTimer::reset() {
    _additionalTime = _resetTime;
    if (!_isStopped)
        _startTime = clock();
}

void kvLongTimer::resetAndStop() {
    _isStopped = true;
    _additionalTime = _resetTime;
}

void kvLongTimer::resetAndStart() {
    _isStopped = false;
    _additionalTime = _resetTime;
    _startTime = clock();
}

void kvLongTimer::setResetTime(double seconds) {
    // Out-of-range values would make the conversion undefined; they saturate.
    const double nanoseconds = seconds * 1e9;
    long long value;
    if (!(nanoseconds == nanoseconds))
        value = 0;
    else if (nanoseconds >= 9.2e18)
        value = 9200000000000000000LL;
    else if (nanoseconds <= -9.2e18)
        value = -9200000000000000000LL;
    else
        value = (long long)nanoseconds;
    setResetTime(value);
}

long long kvLinuxLongTimer::getTimeOfDay() {
    timeval now;
    gettimeofday(&now, nullptr);
    return (long long)now.tv_sec * kNanosecondsPerSecond + (long long)now.tv_usec * 1000;
}

long long kvLinuxLongTimer::getResolutionAsLong() {
    timex query{};
    query.modes = 0;
    if (adjtimex(&query) == -1)
        return 0;
    return (long long)query.esterror * 1000;
}

// ---------------------------------------------------------------------------

KV_IMPLEMENT_CLASS_EX(kvAlarm, kvObject, true, &kvAlarm::userRegister, nullptr)
KV_FIELDS(kvAlarm)
KV_FIELD(_seconds, kvUnsignedLongMetaField);
KV_FIELD(_function, kvRawRefMetaField);
KV_FIELD(_arg, kvRawRefMetaField);
KV_FIELDS_END

void kvAlarm::userRegister() {
    kvSetPlatformProxy(_Meta, &kvSoftwareAlarm::getClassTypeSafe);
}

KV_IMPLEMENT_CLASS_EX(kvSoftwareAlarm, kvAlarm, false, &kvSoftwareAlarm::userRegister, nullptr)
KV_FIELDS(kvSoftwareAlarm)
KV_OBJECT_FIELD(_thread, kvThread)->_construct = true;
KV_FIELD(_result, kvRawRefMetaField);
KV_FIELDS_END

void kvSoftwareAlarm::userRegister() {
    kvSetWriteProxy(_Meta, &kvAlarm::getClassTypeSafe);
}

void kvSoftwareAlarm::userConstruct() {
    kvAlarm::userConstruct();
    if (_thread) {
        _thread->setFunction(&entry);
        _thread->setFunctionArgument(this);
    }
}

void kvSoftwareAlarm::userDestruct() {
    // The thread works on this object: it must be over before the object goes,
    // and its system thread is reaped so that it has let go of its object too.
    if (_thread && _thread->isActive()) {
        _thread->deactivate();
        _thread->getFunctionResult(true, nullptr);
    }
    kvThreadManager* manager = kvThreadManager::_ThreadManager;
    kvThread* caller = manager && _thread ? manager->getCallingThread() : nullptr;
    if (caller && caller != _thread)
        caller->join(_thread);
    kvAlarm::userDestruct();
}

void* kvSoftwareAlarm::entry(void* self) {
    auto* alarm = static_cast<kvSoftwareAlarm*>(self);
    // Seconds beyond what a nanosecond count can hold wait as long as it can.
    constexpr unsigned long long kMaxSeconds = 9223372036ULL;
    const unsigned long long seconds = alarm->_seconds < kMaxSeconds ? alarm->_seconds : kMaxSeconds;
    alarm->_thread->internalSleep((long long)seconds * kNanosecondsPerSecond);
    alarm->_thread->internalCheckForStop();
    alarm->_result = alarm->_function(alarm->_arg);
    return alarm->_result;
}

int kvSoftwareAlarm::activate() {
    if (!_function || !_thread)
        return kFailure;
    return _thread->activate();
}

int kvSoftwareAlarm::deactivate() {
    return _thread ? _thread->stop() : kFailure;
}

bool kvSoftwareAlarm::isActive() {
    return _thread && _thread->isActive();
}

int kvSoftwareAlarm::getFunctionResult(bool block, void** result) {
    if (!_thread)
        return kFailure;
    if (_thread->isActive() && block) {
        kvThreadManager* manager = kvThreadManager::_ThreadManager;
        kvThread* caller = manager ? manager->getCallingThread() : nullptr;
        if (caller)
            caller->join(_thread);
    }
    if (_thread->getFunctionResult(block, nullptr) != kSuccess)
        return kFailure;
    if (result)
        *result = _result;
    return kSuccess;
}

} // namespace Zuz::Core
