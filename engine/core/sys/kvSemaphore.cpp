#include "engine/core/sys/kvSemaphore.h"

#include <cerrno>
#include <unistd.h>

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

KV_IMPLEMENT_CLASS_EX(kvSemaphore, kvNamedObject, true, &kvSemaphore::userRegister, nullptr)
KV_NO_FIELDS(kvSemaphore)

void kvSemaphore::userRegister() {
    kvSetPlatformProxy(_Meta, &kvPthreadSemaphore::getClassTypeSafe);
}

KV_IMPLEMENT_CLASS_EX(kvPthreadSemaphore, kvSemaphore, false, &kvPthreadSemaphore::userRegister, nullptr)
KV_FIELDS(kvPthreadSemaphore)
KV_FIELD(_initCount, kvUnsignedIntMetaField)->setDefault(1);
KV_FIELD(_maxCount, kvUnsignedIntMetaField)->setDefault(1);
kvOperatingSystemHandle(KV_FIELD(_active, kvBoolMetaField));
kvOperatingSystemHandle(KV_FIELD(_sem, kvRawRefMetaField));
KV_FIELDS_END

void kvPthreadSemaphore::userRegister() {
    kvSetWriteProxy(_Meta, &kvSemaphore::getClassTypeSafe);
}

void kvPthreadSemaphore::userAllocateFields(bool constructed) {
    kvSemaphore::userAllocateFields(constructed);
    _created = false;
    _active = false;
    if (!_sem)
        _sem = static_cast<sem_t*>(malloc(sizeof(sem_t)));
}

void kvPthreadSemaphore::userDestruct() {
    if (_active)
        deactivate();
    free(_sem);
    _sem = nullptr;
    kvSemaphore::userDestruct();
}

int kvPthreadSemaphore::activate() {
    if (_active)
        return kFailure;
    _active = true;
    // sem_init refuses counts above SEM_VALUE_MAX itself.
    _created = _sem && sem_init(_sem, 0, _initCount) == 0;
    return _created ? kSuccess : kFailure;
}

int kvPthreadSemaphore::deactivate() {
    if (!_active)
        return kFailure;
    const bool destroyed = !_created || sem_destroy(_sem) == 0;
    _created = false;
    _active = false;
    return destroyed ? kSuccess : kFailure;
}

int kvPthreadSemaphore::setInitialResourceCount(unsigned int count) {
    if (_active)
        return kFailure;
    _initCount = count;
    return kSuccess;
}

int kvPthreadSemaphore::setMaxResourceCount(unsigned int count) {
    if (_active)
        return kFailure;
    _maxCount = count;
    return kSuccess;
}

unsigned int kvPthreadSemaphore::getCurrentResourceCount() const {
    if (!_active)
        return _initCount;
    int value = 0;
    if (!_created || sem_getvalue(_sem, &value) != 0 || value < 0)
        return 0;
    return unsigned(value);
}

int kvPthreadSemaphore::releaseResource() {
    if (!_created)
        return kFailure;
    return sem_post(_sem) == 0 ? kSuccess : kFailure;
}

int kvPthreadSemaphore::obtainResource(bool block) {
    if (!_created)
        return kFailure;
    if (!block)
        return sem_trywait(_sem) == 0 ? kSuccess : kFailure;
    // A signal handler interrupts the wait without giving a resource; callers
    // that hold a lock through this wait must not go on without it.
    int waited;
    while ((waited = sem_wait(_sem)) != 0 && errno == EINTR) {
    }
    return waited == 0 ? kSuccess : kFailure;
}

int kvPthreadSemaphore::obtainResourcePseudoBlocking() {
    if (!_created)
        return kFailure;
    while (sem_trywait(_sem) != 0)
        usleep(10000);
    return kSuccess;
}

} // namespace Zuz::Core
