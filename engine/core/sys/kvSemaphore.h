#pragma once
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvNamedObject.h"

#include <semaphore.h>

namespace Zuz::Core {

// Counting semaphore; with one resource (the default) it serves as a lock.
// Creating a kvSemaphore gives a kvPthreadSemaphore.
class kvSemaphore : public kvNamedObject {
    KV_DECLARE_CLASS(kvSemaphore)

public:
    static void userRegister();
    static kvSemaphore* _instantiateFromPool() { return _instantiate(); }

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
    KV_DECLARE_CLASS(kvPthreadSemaphore)

public:
    static void userRegister();
    void userAllocateFields(bool constructed) override;
    void userDestruct() override;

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

    uint32_t _initCount = 1;
    uint32_t _maxCount = 1;
    bool _active = false;
    sem_t* _sem = nullptr;
    KV_FIELD_HANDLES(_initCount, _maxCount, _active, _sem)

private:
    // Created is tracked apart from _active: a failed sem_init still marks
    // the semaphore active, but there is nothing to wait on or destroy.
    bool _created = false;
};

} // namespace Zuz::Core
