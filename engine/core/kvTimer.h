#pragma once
#include "engine/core/kvSysObject.h"

namespace Zuz::Core {

// Stopwatch in nanoseconds that keeps what it accumulated across stops.
class kvTimer : public kvSysObject {
public:
    static kvTimer* _GlobalTimer;

    static kvTimer* _instantiateFromPool(kvMemoryPool* pool = nullptr);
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
public:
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

protected:
    virtual long long clock() = 0;

    long long _startTime = 0;
    long long _additionalTime = 0;
    long long _resetTime = 0;
    bool _isStopped = true;
};

class kvLinuxLongTimer : public kvLongTimer {
public:
    long long getResolutionAsLong() override;
    virtual long long getTimeOfDay();

protected:
    long long clock() override { return getTimeOfDay(); }
};

class kvThread;

// Runs a function once, after a delay, on a thread of its own.
class kvAlarm : public kvSysObject {
public:
    using Function = void* (*)(void*);
    static kvAlarm* _instantiateFromPool(kvMemoryPool* pool = nullptr);

    virtual int getFunctionResult(bool block, void** result) = 0;
    virtual int activate() = 0;
    virtual int deactivate() = 0;
    virtual bool isActive() = 0;

    // The delay counts whole seconds.
    void setSeconds(unsigned long long seconds) { _seconds = seconds; }
    unsigned long long getSeconds() const { return _seconds; }
    void setFunction(Function function) { _function = function; }
    void setArgument(void* argument) { _arg = argument; }

protected:
    unsigned long long _seconds = 0;
    Function _function = nullptr;
    void* _arg = nullptr;
};

class kvSoftwareAlarm : public kvAlarm {
public:
    kvSoftwareAlarm();
    ~kvSoftwareAlarm() override;

    int getFunctionResult(bool block, void** result) override;
    int activate() override;
    int deactivate() override;
    bool isActive() override;

private:
    static void* entry(void* self);

    kvThread* _thread = nullptr;
    void* _result = nullptr;
};

} // namespace Zuz::Core
