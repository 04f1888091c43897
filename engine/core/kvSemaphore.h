#pragma once
#include "engine/core/kvSysObject.h"

#include <semaphore.h>

namespace Zuz::Core {

// Counting semaphore; with one resource (the default) it serves as a lock.
class kvSemaphore : public kvSysNamedObject {
public:
    static kvSemaphore* _instantiateFromPool(kvMemoryPool* pool = nullptr);

    virtual int activate() = 0;
    virtual int deactivate() = 0;
    virtual bool isActive() const = 0;
    virtual int setInitialResourceCount(unsigned int count) = 0;
    virtual unsigned int getInitialResourceCount() const = 0;
    virtual int setMaxResourceCount(unsigned int count) = 0;
    virtual unsigned int getMaxResourceCount() const = 0;
    virtual unsigned int getCurrentResourceCount() const = 0;
    virtual int releaseResource() = 0;
    virtual int releaseResourceFromInterruptHandler() = 0;
    virtual int obtainResource(bool block) = 0;
    virtual int obtainResourceFromInterruptHandler() = 0;
    virtual int obtainResourcePseudoBlocking() = 0;
};

class kvPthreadSemaphore : public kvSemaphore {
public:
    kvPthreadSemaphore();
    ~kvPthreadSemaphore() override;

    int activate() override;
    int deactivate() override;
    bool isActive() const override { return _active; }
    int setInitialResourceCount(unsigned int count) override;
    unsigned int getInitialResourceCount() const override { return _initCount; }
    int setMaxResourceCount(unsigned int count) override;
    unsigned int getMaxResourceCount() const override { return _maxCount; }
    unsigned int getCurrentResourceCount() const override;
    int releaseResource() override;
    int releaseResourceFromInterruptHandler() override { return releaseResource(); }
    int obtainResource(bool block) override;
    int obtainResourceFromInterruptHandler() override { return obtainResource(false); }
    int obtainResourcePseudoBlocking() override;

private:
    unsigned int _initCount = 1;
    unsigned int _maxCount = 1;
    bool _active = false;
    // Created is tracked apart from _active: a failed sem_init still marks
    // the semaphore active, but there is nothing to wait on or destroy.
    bool _created = false;
    sem_t* _sem = nullptr;
};

} // namespace Zuz::Core
