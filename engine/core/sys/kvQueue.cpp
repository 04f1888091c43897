#include "engine/core/sys/kvQueue.h"

#include "engine/core/sys/kvThread.h"

#include <unistd.h>

#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

namespace Zuz::Core {

namespace {

struct ServiceRecord {
    kvQueue::ServiceFunction function;
    kvQueue* queue;
};

constexpr long long kRoomPollNanoseconds = 100000000LL;
// A POSIX semaphore's count must stay within SEM_VALUE_MAX.
constexpr unsigned int kMaxElementResources = 2147483647u;

} // namespace

KV_IMPLEMENT_CLASS_EX(kvQueue, kvObject, true, &kvQueue::userRegister, nullptr)
KV_FIELDS(kvQueue)
KV_OBJECT_FIELD(_serviceThreads, kvThreadList)->_construct = true;
KV_FIELDS_END

void kvQueue::userRegister() {
    kvSetPlatformProxy(_Meta, &kvStandardQueue::getClassTypeSafe);
}

KV_IMPLEMENT_CLASS_EX(kvStandardQueue, kvQueue, false, &kvStandardQueue::userRegister, nullptr)
KV_FIELDS(kvStandardQueue)
KV_OBJECT_FIELD(_insertLock, kvSemaphore)->_construct = true;
KV_OBJECT_FIELD(_removeLock, kvSemaphore)->_construct = true;
KV_OBJECT_FIELD(_queueSema, kvSemaphore)->_construct = true;
kvOperatingSystemHandle(KV_FIELD(_elementCount, kvUnsignedIntMetaField));
KV_FIELD(_capacity, kvUnsignedIntMetaField)->setDefault(4);
kvOperatingSystemHandle(KV_FIELD(_insertElement, kvUnsignedIntMetaField));
kvOperatingSystemHandle(KV_FIELD(_removeElement, kvUnsignedIntMetaField));
kvOperatingSystemHandle(KV_FIELD(_data, kvRawRefMetaField));
KV_FIELD(_maxCapacity, kvUnsignedIntMetaField)->setDefault(8192);
KV_FIELDS_END

void kvStandardQueue::userRegister() {
    kvSetWriteProxy(_Meta, &kvQueue::getClassTypeSafe);
}

void kvQueue::userDestruct() {
    removeAllServiceFunctions();
    kvObject::userDestruct();
}

void* kvQueue::serviceEntry(void* record) {
    const ServiceRecord service = *static_cast<ServiceRecord*>(record);
    service.queue->free(record);
    for (;;) {
        void* element = nullptr;
        // A failed wait (an inactive queue) has nothing to hand on.
        if (service.queue->remove(&element, true) != kSuccess)
            return nullptr;
        if (service.function(element) != kSuccess)
            return nullptr;
    }
}

kvThread* kvQueue::addServiceFunction(ServiceFunction function, unsigned int stackSize) {
    auto* record = static_cast<ServiceRecord*>(malloc(sizeof(ServiceRecord)));
    if (!record || !_serviceThreads)
        return record ? (free(record), nullptr) : nullptr;
    *record = ServiceRecord{function, this};
    kvThread* thread = kvThread::_instantiateFromPool(getMemoryPool());
    if (!thread) {
        free(record);
        return nullptr;
    }
    thread->setFunction(&serviceEntry);
    thread->setFunctionArgument(record);
    thread->createStack(stackSize);
    if (thread->activate() == kSuccess) {
        _serviceThreads->append(thread);
        thread->release();
    } else {
        free(record);
        // Without a list entry nothing else would drop the creation reference.
        thread->decrementRefCount();
        return nullptr;
    }
    return thread;
}

void kvQueue::removeAllServiceFunctions() {
    kvThreadManager* manager = kvThreadManager::_ThreadManager;
    for (int i = 0; _serviceThreads && i < _serviceThreads->getCount(); ++i) {
        kvThread* thread = _serviceThreads->get(i);
        // A stopped thread may still be on its way out of this queue's waits,
        // and a finished one may not yet have let go of its object, so the
        // queue waits for the system thread's end before it lets go.
        const bool running = thread->isActive() || thread->getFunctionResult(false, nullptr) != kSuccess;
        if (running)
            thread->stop();
        kvThread* caller = manager ? manager->getCallingThread() : nullptr;
        if (caller && caller != thread)
            caller->join(thread);
        else if (running)
            thread->getFunctionResult(true, nullptr);
    }
    if (_serviceThreads)
        _serviceThreads->setCount(0);
}

// ---------------------------------------------------------------------------

void kvStandardQueue::userConstruct() {
    kvQueue::userConstruct();
    _elementCount = 0;
    if (!_insertLock || !_removeLock || !_queueSema)
        return;
    _insertLock->activate();
    _removeLock->activate();
    _queueSema->setInitialResourceCount(0);
    _queueSema->setMaxResourceCount(kMaxElementResources);
    _queueSema->activate();
}

void kvStandardQueue::userDestruct() {
    // Service threads wait on this queue's semaphores: they end before the ring goes.
    removeAllServiceFunctions();
    if (isActive())
        deactivate();
    kvQueue::userDestruct();
}

int kvStandardQueue::activate() {
    if (_data)
        return kFailure;
    if (_capacity == 0)
        return kFailure;
    _data = static_cast<void**>(calloc(_capacity, sizeof(void*)));
    if (!_data)
        return kFailure;
    _insertElement = _removeElement = 0;
    return kSuccess;
}

int kvStandardQueue::deactivate() {
    if (!_data)
        return kFailure;
    free(_data);
    _data = nullptr;
    return kSuccess;
}

bool kvStandardQueue::resize(unsigned int count) {
    if (count == _capacity)
        return true;
    void** ring = static_cast<void**>(calloc(count, sizeof(void*)));
    if (!ring)
        return false;
    const unsigned int elements = _elementCount.load();
    for (unsigned int i = 0; i < elements; ++i)
        ring[i] = _data[(_removeElement + i) % _capacity];
    free(_data);
    _data = ring;
    _capacity = count;
    _removeElement = 0;
    _insertElement = elements % count;
    return true;
}

void kvStandardQueue::sleepForRoom() {
    kvThreadManager* manager = kvThreadManager::_ThreadManager;
    kvThread* sleeper = manager ? manager->getFirstThread() : nullptr;
    if (sleeper)
        sleeper->internalSleep(kRoomPollNanoseconds);
    else
        usleep(useconds_t(kRoomPollNanoseconds / 1000));
}

bool kvStandardQueue::takeInsertLock(bool wait) {
    for (;;) {
        while (fullAtMaximum()) {
            if (!wait)
                return false;
            sleepForRoom();
        }
        if (_insertLock->obtainResource(wait) != kSuccess)
            return false;
        if (!fullAtMaximum())
            return true;
        _insertLock->releaseResource();
    }
}

int kvStandardQueue::insert(void* element, bool wait) {
    if (!_data)
        return kFailure;
    // Waiting for the lock or for room can be stopped; holding the lock cannot.
    if (!takeInsertLock(wait))
        return kFailure;
    kvStopDeferral noStop;
    if (_elementCount.load() == _capacity) {
        if (_removeLock->obtainResource(wait) != kSuccess) {
            _insertLock->releaseResource();
            return kFailure;
        }
        bool grown = true;
        if (_elementCount.load() == _capacity) {
            const unsigned long long doubled = 2ULL * _capacity.load();
            const unsigned int maximum = _maxCapacity.load();
            grown = resize(doubled < maximum ? unsigned(doubled) : maximum);
        }
        _removeLock->releaseResource();
        if (!grown) {
            _insertLock->releaseResource();
            return kFailure;
        }
    }
    _data[_insertElement] = element;
    _insertElement = (_insertElement + 1) % _capacity;
    // Counted before it is published: a consumer that takes the resource can
    // then never bring the count below zero.
    ++_elementCount;
    _insertLock->releaseResource();
    _queueSema->releaseResource();
    return kSuccess;
}

int kvStandardQueue::remove(void** element, bool wait) {
    if (!_data)
        return kFailure;
    // The element is claimed before the consumer lock is taken: a consumer
    // that held the lock while it waited for an element would block a
    // producer that needs the lock to grow a full ring, and neither would go on.
    if (_queueSema->obtainResource(wait) != kSuccess)
        return kFailure;
    // Gives the claim back if the consumer is stopped or cannot take the lock,
    // so that the element stays counted for the next consumer.
    struct ReturnClaim {
        kvSemaphore* sema;
        bool armed = true;
        ~ReturnClaim() {
            if (armed)
                sema->releaseResource();
        }
    } claim{_queueSema};
    if (_removeLock->obtainResource(wait) != kSuccess)
        return kFailure;
    kvStopDeferral noStop;
    claim.armed = false;
    if (element)
        *element = _data[_removeElement];
    _removeElement = (_removeElement + 1) % _capacity;
    --_elementCount;
    _removeLock->releaseResource();
    return kSuccess;
}

int kvStandardQueue::setCapacity(unsigned int count) {
    kvStopDeferral noStop;
    if (count > _maxCapacity || count < _elementCount.load() || count == 0)
        return kFailure;
    if (!_data) {
        _capacity = count;
        return kSuccess;
    }
    _insertLock->obtainResource(true);
    _removeLock->obtainResource(true);
    const bool done = count >= _elementCount.load() && resize(count);
    _removeLock->releaseResource();
    _insertLock->releaseResource();
    return done ? kSuccess : kFailure;
}

int kvStandardQueue::setMaxCapacity(unsigned int count) {
    kvStopDeferral noStop;
    if (count < _capacity && _data) {
        if (count == 0)
            return kFailure;
        _insertLock->obtainResource(true);
        if (count < _elementCount.load()) {
            _insertLock->releaseResource();
            return kFailure;
        }
        _removeLock->obtainResource(true);
        const bool done = resize(count);
        if (done)
            _maxCapacity = count;
        _insertLock->releaseResource();
        _removeLock->releaseResource();
        return done ? kSuccess : kFailure;
    }
    _maxCapacity = count;
    return kSuccess;
}

} // namespace Zuz::Core
