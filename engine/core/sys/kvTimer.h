#pragma once
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvObject.h"

#include <cstdint>

namespace Zuz::Core {

// Stopwatch in nanoseconds that keeps what it accumulated across stops.
// Creating a kvTimer gives a kvLongTimer, which gives a kvLinuxLongTimer.
class kvTimer : public kvObject {
    KV_DECLARE_CLASS(kvTimer)

public:
    static kvTimer* _GlobalTimer;
    static void userRegister();

    // Whole seconds and remainder converted apart to keep large readings exact.
    static double nanosecondsToSeconds(long long nanoseconds);

    virtual double getResolutionAsDouble() = 0;
    virtual long long getResolutionAsLong() = 0;
    virtual double getTimeAsDouble() = 0;
    virtual long long getTimeAsLong() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void reset() = 0;
    virtual void resetAndStop() = 0;
    virtual void resetAndStart() = 0;
    virtual void setResetTime(double seconds) = 0;
    virtual void setResetTime(long long nanoseconds) = 0;
    virtual double getResetTimeAsDouble() = 0;
    virtual long long getResetTimeAsLong() = 0;
    virtual bool isStopped() = 0;
};

class kvLongTimer : public kvTimer {
    KV_DECLARE_CLASS(kvLongTimer)

public:
    static void userRegister();
    double getResolutionAsDouble() override { return nanosecondsToSeconds(getResolutionAsLong()); }
    double getTimeAsDouble() override { return nanosecondsToSeconds(getTimeAsLong()); }
    long long getTimeAsLong() override;
    void start() override;
    void stop() override;
    void reset() override;
    void resetAndStop() override;
    void resetAndStart() override;
    void setResetTime(double seconds) override;
    void setResetTime(long long nanoseconds) override { _resetTime = nanoseconds; }
    double getResetTimeAsDouble() override { return nanosecondsToSeconds(_resetTime); }
    long long getResetTimeAsLong() override { return _resetTime; }
    bool isStopped() override { return _isStopped; }

    int64_t _startTime = 0;
    int64_t _additionalTime = 0;
    int64_t _resetTime = 0;
    bool _isStopped = true;
    KV_FIELD_HANDLES(_startTime, _additionalTime, _resetTime, _isStopped)

protected:
    virtual long long clock() = 0;
};

class kvLinuxLongTimer : public kvLongTimer {
    KV_DECLARE_CLASS(kvLinuxLongTimer)

public:
    static void userRegister();
    long long getResolutionAsLong() override;
    virtual long long getTimeOfDay();

protected:
    long long clock() override { return getTimeOfDay(); }
};

class kvThread;

// Runs a function once, after a delay, on a thread of its own.
// Creating a kvAlarm gives a kvSoftwareAlarm.
class kvAlarm : public kvObject {
    KV_DECLARE_CLASS(kvAlarm)

public:
    using Function = void* (*)(void*);
    static void userRegister();

    virtual int getFunctionResult(bool block, void** result) = 0;
    virtual int activate() = 0;
    virtual int deactivate() = 0;
    virtual bool isActive() = 0;

    // The delay counts whole seconds.
    void setSeconds(unsigned long long seconds) { _seconds = seconds; }
    unsigned long long getSeconds() const { return _seconds; }
    void setFunction(Function function) { _function = function; }
    void setArgument(void* argument) { _arg = argument; }

    uint64_t _seconds = 0;
    Function _function = nullptr;
    void* _arg = nullptr;
    KV_FIELD_HANDLES(_seconds, _function, _arg)
};

class kvSoftwareAlarm : public kvAlarm {
    KV_DECLARE_CLASS(kvSoftwareAlarm)

public:
    static void userRegister();
    void userConstruct() override;
    void userDestruct() override;

    int getFunctionResult(bool block, void** result) override;
    int activate() override;
    int deactivate() override;
    bool isActive() override;

    kvThread* _thread = nullptr;
    void* _result = nullptr;
    KV_FIELD_HANDLES(_thread, _result)

private:
    static void* entry(void* self);
};

} // namespace Zuz::Core
