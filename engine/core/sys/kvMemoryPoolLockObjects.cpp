#include "engine/core/sys/kvMemoryPoolLockObjects.h"

#include "engine/core/sys/kvSemaphore.h"

namespace Zuz::Core {

namespace {

kvMetaObject* lockClass() {
    return kvSemaphore::getClassTypeLazy();
}

void registerLockClass() {
    kvSemaphore::arkRegister();
}

kvSemaphore* make(kvMemoryPool* home) {
    kvSemaphore* semaphore = kvSemaphore::_instantiate(home);
    if (semaphore && semaphore->activate() != kSuccess) {
        semaphore->release();
        semaphore = nullptr;
    }
    return semaphore;
}

void ref(kvSemaphore* lock) {
    lock->ref();
}

void release(kvSemaphore* lock, bool last) {
    if (last)
        lock->deactivate();
    lock->release();
}

} // namespace

const kvPoolLockObjectHooks& kvSemaphorePoolLockObjectHooks() {
    static const kvPoolLockObjectHooks table{&lockClass, &registerLockClass, &make, &ref, &release};
    return table;
}

} // namespace Zuz::Core
