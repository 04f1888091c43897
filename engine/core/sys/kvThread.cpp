#include "engine/core/sys/kvThread.h"

#include "engine/core/object/kvArrayMetaField.h"
#include "engine/core/object/kvClassRegistry.h"
#include "engine/core/object/kvCoreHeap.h"
#include "engine/core/object/kvFieldDeclarer.h"
#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/object/kvMetaEnum.h"
#include "engine/core/object/kvPlatformClass.h"
#include "engine/core/object/kvRefMetaField.h"
#include "engine/core/object/kvScalarMetaField.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sched.h>
#include <unistd.h>

namespace Zuz::Core {

std::atomic<int>& kvThread::_threadsWithMemoryPoolContextCount =
    kvMemoryPoolContextStack::_threadsWithContextsCount;
kvThreadManager* kvThreadManager::_ThreadManager = nullptr;
long long gStatThreadCount = 0;

KV_IMPLEMENT_CLASS_EX(kvThread, kvNamedObject, true, &kvThread::userRegister, nullptr)
KV_FIELDS(kvThread) {
    kvEnumMetaField* priority = KV_FIELD(_priority, kvEnumMetaField);
    priority->_getMetaEnumFunction = &kvThread::getPriorityMetaEnum;
    priority->setDefault(kNormal);
}
KV_FIELD(_type, kvEnumMetaField)->_getMetaEnumFunction = &kvThread::getTypeMetaEnum;
KV_FIELD(_scope, kvEnumMetaField)->_getMetaEnumFunction = &kvThread::getScopeMetaEnum;
KV_FIELD(_state, kvEnumMetaField)->_getMetaEnumFunction = &kvThread::getStateMetaEnum;
KV_FIELD(_arg, kvRawRefMetaField);
kvOperatingSystemHandle(KV_FIELD(_stack, kvRawRefMetaField));
KV_FIELD(_stackSize, kvUnsignedIntMetaField)->setDefault(4096);
KV_FIELD(_function, kvRawRefMetaField);
KV_FIELD(_isMaster, kvBoolMetaField);
KV_FIELD(_userStack, kvBoolMetaField);
{
    kvRawRefArrayMetaField* contexts = KV_FIELD(_memoryPoolContextStack, kvRawRefArrayMetaField);
    contexts->_num = kMaxMemoryPoolContexts;
    kvOperatingSystemHandle(contexts);
}
kvOperatingSystemHandle(KV_FIELD(_memoryPoolContextStackIndex, kvIntMetaField));
KV_FIELDS_END

KV_IMPLEMENT_OBJECT_LIST(kvThreadList, kvObjectList, kvThread)
KV_IMPLEMENT_OBJECT_LIST(kvNonRefCountedThreadList, kvNonRefCountedObjectList, kvThread)

kvMetaEnum* kvThread::Type_Meta = nullptr;
kvMetaEnum* kvThread::Scope_Meta = nullptr;
kvMetaEnum* kvThread::State_Meta = nullptr;
kvMetaEnum* kvThread::Priority_Meta = nullptr;
kvMetaEnum* kvThread::StopType_Meta = nullptr;

kvMetaEnum* kvThread::getTypeMetaEnum() {
    static const char* const names[] = {"kUser", "kSystem"};
    static const int values[] = {kUser, kSystem};
    return kvLazyMetaEnum(&Type_Meta, "Type", names, values, 2);
}
kvMetaEnum* kvThread::getScopeMetaEnum() {
    static const char* const names[] = {"kLocal", "kGlobal", "kGlobalBound"};
    static const int values[] = {kLocal, kGlobal, kGlobalBound};
    return kvLazyMetaEnum(&Scope_Meta, "Scope", names, values, 3);
}
kvMetaEnum* kvThread::getStateMetaEnum() {
    static const char* const names[] = {"kJoinable", "kUnJoinable"};
    static const int values[] = {kJoinable, kUnJoinable};
    return kvLazyMetaEnum(&State_Meta, "State", names, values, 2);
}
kvMetaEnum* kvThread::getPriorityMetaEnum() {
    static const char* const names[] = {"kFirst", "kLow", "kNormal", "kHigh", "kUrgent", "kLast"};
    static const int values[] = {kFirst, kLow, kNormal, kHigh, kUrgent, kLast};
    return kvLazyMetaEnum(&Priority_Meta, "Priority", names, values, 6);
}
kvMetaEnum* kvThread::getStopTypeMetaEnum() {
    static const char* const names[] = {"kImmediate", "kDeferred"};
    static const int values[] = {kImmediate, kDeferred};
    return kvLazyMetaEnum(&StopType_Meta, "StopType", names, values, 2);
}

void kvThread::userRegister() {
    kvSetPlatformProxy(_Meta, &kvPthreadThread::getClassTypeSafe);
}

KV_IMPLEMENT_CLASS_EX(kvPthreadThread, kvThread, false, &kvPthreadThread::userRegister, nullptr)
KV_FIELDS(kvPthreadThread)
KV_OBJECT_FIELD(_threadIDLock, kvSemaphore)->_construct = true;
KV_OBJECT_FIELD(_threadDoneSema, kvSemaphore)->_construct = true;
KV_FIELD(_result, kvRawRefMetaField);
kvOperatingSystemHandle(KV_FIELD(_isActive, kvBoolMetaField));
kvOperatingSystemHandle(KV_FIELD(_threadID, kvUnsignedLongMetaField));
KV_FIELDS_END

void kvPthreadThread::userRegister() {
    kvSetWriteProxy(_Meta, &kvThread::getClassTypeSafe);
}

KV_IMPLEMENT_CLASS_EX(kvThreadManager, kvObject, true, &kvThreadManager::userRegister, nullptr)
KV_FIELDS(kvThreadManager)
KV_OBJECT_FIELD(_threadList, kvNonRefCountedThreadList)->_construct = true;
KV_OBJECT_FIELD(_sema, kvSemaphore)->_construct = true;
KV_FIELDS_END

KV_IMPLEMENT_CLASS_EX(kvPthreadThreadManager, kvThreadManager, false, &kvPthreadThreadManager::userRegister,
                      nullptr)
KV_NO_FIELDS(kvPthreadThreadManager)

void kvPthreadThreadManager::userRegister() {
    kvSetWriteProxy(_Meta, &kvThreadManager::getClassTypeSafe);
}

void kvThreadManager::userRegister() {
    kvSetPlatformProxy(_Meta, &kvPthreadThreadManager::getClassTypeSafe);
    createGlobalManager();
    kvMetaObject::registerClassDestructor(&kvThreadManager::userUnregister);
}

void kvThreadManager::userUnregister() {
    releaseGlobalManager();
}

namespace {

// Threads between the post of their done semaphore and the release of their
// object: a waiter may already have gone on, so the engine's stop waits for
// them rather than leave their objects behind.
std::atomic<int> gEndingThreads{0};

// Holds a one-resource semaphore for the length of a scope, during which the
// calling thread cannot be stopped.
class Locked {
public:
    explicit Locked(kvSemaphore* lock) : _lock(lock) { _lock->obtainResource(true); }
    ~Locked() { _lock->releaseResource(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    kvStopDeferral _noStop;
    kvSemaphore* _lock;
};

// The manager's list lock, taken by polling, for the length of a scope.
class ListLocked {
public:
    explicit ListLocked(kvSemaphore* lock) : _lock(lock) { _lock->obtainResourcePseudoBlocking(); }
    ~ListLocked() { _lock->releaseResource(); }
    ListLocked(const ListLocked&) = delete;
    ListLocked& operator=(const ListLocked&) = delete;

private:
    kvStopDeferral _noStop;
    kvSemaphore* _lock;
};

} // namespace

void kvThread::userAllocateFields(bool constructed) {
    kvNamedObject::userAllocateFields(constructed);
    if (!_stack && !_userStack)
        _stack = malloc(_stackSize ? _stackSize : 1);
}

void kvThread::userDestruct() {
    while (popMemoryPoolContext()) {
    }
    freeOwnStack();
    kvNamedObject::userDestruct();
}

void kvThread::freeOwnStack() {
    if (!_userStack)
        free(_stack);
    _stack = nullptr;
}

int kvThread::setFunction(Function function) {
    if (isActive())
        return kFailure;
    _function = function;
    return kSuccess;
}

int kvThread::setFunctionArgument(void* argument) {
    if (isActive())
        return kFailure;
    _arg = argument;
    return kSuccess;
}

int kvThread::setStack(void* buffer, unsigned int size) {
    if (isActive())
        return kFailure;
    freeOwnStack();
    _stack = buffer;
    _stackSize = size;
    _userStack = true;
    return kSuccess;
}

int kvThread::createStack(unsigned int size) {
    if (isActive())
        return kFailure;
    freeOwnStack();
    _stackSize = size;
    _userStack = false;
    _stack = malloc(size ? size : 1);
    return _stack ? kSuccess : kFailure;
}

int kvThread::setPriority(int priority) {
    _priority = priority;
    return kSuccess;
}

// The stack's steps are the pools' (kvMemoryPoolContextStack); this thread only stores it.
// The view can change the fields even of a const thread; the const members below only read through it.
kvMemoryPoolContextStack kvThread::getMemoryPoolContextStack() const {
    auto* self = const_cast<kvThread*>(this);
    return {self->_memoryPoolContextStack, &self->_memoryPoolContextStackIndex, kMaxMemoryPoolContexts};
}

int kvThread::pushMemoryPoolContext(kvMemoryPoolContext* context) {
    return getMemoryPoolContextStack().push(context);
}

kvMemoryPoolContext* kvThread::popMemoryPoolContext() {
    return getMemoryPoolContextStack().pop();
}

kvMemoryPoolContext* kvThread::getMemoryPoolContext() const {
    return getMemoryPoolContextStack().top();
}

kvMemoryPoolContext* kvThread::getIndexedMemoryPoolContext(int index) const {
    return getMemoryPoolContextStack().indexed(index);
}

kvMemoryPoolContext* kvThread::getNamedMemoryPoolContext(const char* name) const {
    return getMemoryPoolContextStack().named(name);
}

int kvThread::getMemoryPoolContextCount() const {
    return getMemoryPoolContextStack().count();
}

bool kvThread::callingThreadMemoryPoolContextStack(kvMemoryPoolContextStack* stack) {
    kvThreadManager* manager = kvThreadManager::_ThreadManager;
    kvThread* thread = manager ? manager->getCallingThread() : nullptr;
    if (!thread || !stack)
        return false;
    *stack = thread->getMemoryPoolContextStack();
    return true;
}

// ---------------------------------------------------------------------------

void kvPthreadThread::userAllocateFields(bool constructed) {
    kvThread::userAllocateFields(constructed);
    _threadID = 0;
    _isActive = false;
    if (_threadIDLock && !_threadIDLock->isActive())
        _threadIDLock->activate();
}

void kvPthreadThread::userDestruct() {
    // A finished thread nobody joined would keep its system resources.
    if (_threadID != 0 && !_isMaster)
        pthread_detach(_threadID);
    _threadID = 0;
    kvThread::userDestruct();
}

pthread_t kvPthreadThread::getThreadID() {
    Locked hold(_threadIDLock);
    return _threadID;
}

int kvPthreadThread::activate() {
    if (!_function || _isActive)
        return kFailure;
    // The previous run is reaped first: until its system thread has ended it
    // may still post the done semaphore, which must not be renewed under it.
    pthread_t previous;
    {
        Locked hold(_threadIDLock);
        previous = _threadID;
        _threadID = 0;
    }
    if (previous != 0 && !pthread_equal(previous, pthread_self()))
        pthread_join(previous, nullptr);

    if (_threadDoneSema->isActive())
        _threadDoneSema->deactivate();
    _threadDoneSema->setInitialResourceCount(0);
    _threadDoneSema->activate();

    kvThreadManager* manager = kvThreadManager::_ThreadManager;
    if (manager)
        manager->addThread(this);
    else
        incrementRefCount();

    int created;
    {
        Locked hold(_threadIDLock);
        _isActive = true;
        created = pthread_create(&_threadID, nullptr, &entry, this);
        if (created != 0) {
            _threadID = 0;
            _isActive = false;
        }
    }
    if (created != 0) {
        if (manager)
            manager->removeThread(this);
        decrementRefCount();
        return kFailure;
    }
    return kSuccess;
}

void* kvPthreadThread::entry(void* self) {
    auto* thread = static_cast<kvPthreadThread*>(self);
    // Runs the cleanup however the thread ends: returning, exiting or being
    // stopped (a stop unwinds the stack, which runs this destructor).
    struct CleanupAtExit {
        kvPthreadThread* thread;
        ~CleanupAtExit() {
            // A stop arriving now must not cut the cleanup short: waiters rely on it.
            int ignored;
            pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &ignored);
            cleanup(thread);
        }
    } atExit{thread};
    // A stop before the function runs would skip it and whatever it was
    // handed to free; the stop takes effect inside the function instead.
    int previous;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
    {
        Locked hold(thread->_threadIDLock);
        thread->_threadID = pthread_self();
    }
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &previous);
    thread->_result = thread->_function(thread->_arg);
    // The exit value is what a join stores, so it must be the function's result.
    return thread->_result;
}

void kvPthreadThread::cleanup(void* self) {
    auto* thread = static_cast<kvPthreadThread*>(self);
    ++gEndingThreads;
    if (kvThreadManager* manager = kvThreadManager::_ThreadManager)
        manager->removeThread(thread);
    thread->_isActive = false;
    thread->_threadDoneSema->releaseResource();
    thread->decrementRefCount();
    --gEndingThreads;
}

int kvPthreadThread::deactivate() {
    if (_isMaster)
        return kFailure;
    Locked hold(_threadIDLock);
    int result = kSuccess;
    if (_threadID != 0 && pthread_cancel(_threadID) != 0)
        result = kFailure;
    _isActive = false;
    return result;
}

int kvPthreadThread::getFunctionResult(bool block, void** result) {
    if (!_threadDoneSema->isActive())
        return kFailure;
    const int taken = _threadDoneSema->obtainResource(block);
    if (taken == kSuccess) {
        if (result)
            *result = _result;
        _threadDoneSema->releaseResource();
    }
    return taken;
}

int kvPthreadThread::join(kvThread* thread) {
    auto* target = dynamic_cast<kvPthreadThread*>(thread);
    if (!target)
        return kFailure;
    pthread_t id;
    {
        Locked hold(target->_threadIDLock);
        id = target->_threadID;
        // A thread cannot wait for its own end; it keeps its id, or nothing
        // could find or reap it afterwards.
        if (id == 0 || pthread_equal(id, pthread_self()))
            return kFailure;
        // Cleared before the wait so that no second caller joins the same id.
        target->_threadID = 0;
    }
    void* exitValue = nullptr;
    if (pthread_join(id, &exitValue) != 0)
        return kFailure;
    if (exitValue != PTHREAD_CANCELED)
        target->_result = exitValue;
    return kSuccess;
}

bool kvPthreadThread::isEqual(kvThread* other) {
    auto* peer = dynamic_cast<kvPthreadThread*>(other);
    if (!peer)
        return false;
    const pthread_t theirs = peer->getThreadID();
    const pthread_t mine = getThreadID();
    return pthread_equal(theirs, mine) != 0;
}

int kvPthreadThread::internalSleep(long long nanoseconds) {
    const long long micro = nanoseconds > 0 ? nanoseconds / 1000 : 0;
    timespec left{time_t(micro / 1000000), long(micro % 1000000) * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    return kSuccess;
}

void kvPthreadThread::internalExitThread(void* result) {
    if (_isMaster)
        return;
    _result = result;
    pthread_exit(result);
}

int kvPthreadThread::yield() {
    return sched_yield() == 0 ? kSuccess : kFailure;
}

int kvPthreadThread::setThreadToCurrent() {
    {
        Locked hold(_threadIDLock);
        _threadID = pthread_self();
    }
    freeOwnStack();
    return kSuccess;
}

int kvPthreadThread::internalSetStopType(int stopType) {
    // Asynchronous cancellation could end the thread in the middle of any
    // instruction, inside malloc or between a C++ object's construction and
    // its cleanup; only stops at cancellation points are safe here.
    if (stopType != kDeferred)
        return kFailure;
    int previous;
    return pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, &previous) == 0 ? kSuccess : kFailure;
}

void kvPthreadThread::internalCheckForStop() {
    pthread_testcancel();
}

// ---------------------------------------------------------------------------

void kvThreadManager::userConstruct() {
    kvObject::userConstruct();
    if (_sema && !_sema->isActive())
        _sema->activate();
}

void kvThreadManager::appendLocked(kvThread* thread) {
    thread->incrementRefCount();
    ListLocked hold(_sema);
    _threadList->append(thread);
}

void kvThreadManager::removeLocked(kvThread* thread) {
    ListLocked hold(_sema);
    _threadList->removeByValue(thread);
}

void kvThreadManager::addThread(kvThread* thread) {
    appendLocked(thread);
    ++gStatThreadCount;
}

void kvThreadManager::removeThread(kvThread* thread) {
    removeLocked(thread);
    --gStatThreadCount;
}

int kvThreadManager::getThreadCount() {
    ListLocked hold(_sema);
    return _threadList->getCount();
}

kvThread* kvThreadManager::getFirstThread() {
    ListLocked hold(_sema);
    return _threadList->getCount() ? _threadList->get(0) : nullptr;
}

void kvPthreadThreadManager::addThread(kvThread* thread) {
    appendLocked(thread);
}
void kvPthreadThreadManager::removeThread(kvThread* thread) {
    removeLocked(thread);
}

kvThread* kvPthreadThreadManager::getCallingThread() {
    const pthread_t self = pthread_self();
    ListLocked hold(_sema);
    for (int i = 0; i < _threadList->getCount(); ++i) {
        kvThread* thread = _threadList->get(i);
        const pthread_t id = static_cast<kvPthreadThread*>(thread)->getThreadID();
        if (id != 0 && pthread_equal(id, self))
            return thread;
    }
    return nullptr;
}

void kvThreadManager::createGlobalManager() {
    if (_ThreadManager)
        return;
    // From now on an engine thread's own pool contexts are found through its thread object.
    kvSetCallingThreadContextStackHook(&kvThread::callingThreadMemoryPoolContextStack);
    kvMemoryPool* system = kvCoreHeap::poolByHandle(kKVMemoryPoolSystem);
    _ThreadManager = kvThreadManager::_instantiateFromPool(system);
    kvThread* master = _ThreadManager ? kvThread::_instantiateFromPool(system) : nullptr;
    if (!master)
        return;
    master->setMaster(true);
    master->setThreadToCurrent();
    _ThreadManager->addThread(master);
    master->decrementRefCount();
}

void kvThreadManager::releaseGlobalManager() {
    kvThreadManager* manager = _ThreadManager;
    if (!manager)
        return;
    for (int waited = 0; gEndingThreads.load() != 0 && waited < 5000; ++waited)
        usleep(1000);
    if (kvThread* self = manager->getCallingThread()) {
        manager->removeThread(self);
        self->decrementRefCount();
    }
    _ThreadManager = nullptr;
    manager->decrementRefCount();
}

} // namespace Zuz::Core
