#include "engine/core/kvThread.h"

#include "engine/core/kvArkCore.h"
#include "engine/core/memory/kvMemoryPoolContext.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sched.h>

namespace Zuz::Core {

std::atomic<int> kvThread::_threadsWithMemoryPoolContextCount{0};
kvThreadManager* kvThreadManager::_ThreadManager = nullptr;
long long gStatThreadCount = 0;

namespace {

kvSemaphore* newActiveLock() {
    kvSemaphore* lock = kvSemaphore::_instantiateFromPool();
    lock->activate();
    return lock;
}

// Holds a one-resource semaphore for the length of a scope.
class Locked {
public:
    explicit Locked(kvSemaphore* lock) : _lock(lock) { _lock->obtainResource(true); }
    ~Locked() { _lock->releaseResource(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    kvSemaphore* _lock;
};

} // namespace

kvThread* kvThread::_instantiateFromPool(kvMemoryPool*) {
    return new kvPthreadThread;
}

kvThread::kvThread() {
    _stack = std::malloc(_stackSize);
}

kvThread::~kvThread() {
    while (popMemoryPoolContext()) {
    }
    freeOwnStack();
}

void kvThread::freeOwnStack() {
    if (!_userStack)
        std::free(_stack);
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
    _stack = std::malloc(size ? size : 1);
    return _stack ? kSuccess : kFailure;
}

int kvThread::setPriority(int priority) {
    _priority = priority;
    return kSuccess;
}

int kvThread::pushMemoryPoolContext(kvMemoryPoolContext* context) {
    if (!context)
        return kFailure;
    if (_memoryPoolContextStackIndex == 0)
        ++_threadsWithMemoryPoolContextCount;
    if (_memoryPoolContextStackIndex >= kMaxMemoryPoolContexts)
        return kFailure;
    context->ref();
    _memoryPoolContextStack[_memoryPoolContextStackIndex++] = context;
    return kSuccess;
}

kvMemoryPoolContext* kvThread::popMemoryPoolContext() {
    if (_memoryPoolContextStackIndex == 0)
        return nullptr;
    kvMemoryPoolContext* top = _memoryPoolContextStack[--_memoryPoolContextStackIndex];
    _memoryPoolContextStack[_memoryPoolContextStackIndex] = nullptr;
    top->unref();
    if (_memoryPoolContextStackIndex == 0)
        --_threadsWithMemoryPoolContextCount;
    return top;
}

kvMemoryPoolContext* kvThread::getMemoryPoolContext() const {
    return _memoryPoolContextStackIndex ? _memoryPoolContextStack[_memoryPoolContextStackIndex - 1]
                                        : kvKelvaneMemoryPoolContext;
}

kvMemoryPoolContext* kvThread::getIndexedMemoryPoolContext(int index) const {
    if (index < 0 || index >= _memoryPoolContextStackIndex)
        return kvKelvaneMemoryPoolContext;
    return _memoryPoolContextStack[index];
}

kvMemoryPoolContext* kvThread::getNamedMemoryPoolContext(const char* name) const {
    if (!name)
        return nullptr;
    for (int i = _memoryPoolContextStackIndex - 1; i >= 0; --i)
        if (std::strcmp(_memoryPoolContextStack[i]->getName(), name) == 0)
            return _memoryPoolContextStack[i];
    if (kvKelvaneMemoryPoolContext && std::strcmp(kvKelvaneMemoryPoolContext->getName(), name) == 0)
        return kvKelvaneMemoryPoolContext;
    return nullptr;
}

int kvThread::getMemoryPoolContextCount() const {
    // Nothing consults thread contexts once the engine has begun to stop.
    if (ArkCore && ArkCore->_exitPrepared)
        return 0;
    return _memoryPoolContextStackIndex;
}

// ---------------------------------------------------------------------------

kvPthreadThread::kvPthreadThread()
    : _threadIDLock(newActiveLock()), _threadDoneSema(kvSemaphore::_instantiateFromPool()) {}

kvPthreadThread::~kvPthreadThread() {
    // A finished thread nobody joined would keep its system resources.
    if (_threadID != 0 && !_isMaster)
        pthread_detach(_threadID);
}

pthread_t kvPthreadThread::getThreadID() {
    Locked hold(_threadIDLock.get());
    return _threadID;
}

int kvPthreadThread::activate() {
    if (!_function || _isActive)
        return kFailure;
    if (_threadDoneSema->isActive())
        _threadDoneSema->deactivate();
    _threadDoneSema->setInitialResourceCount(0);
    _threadDoneSema->activate();

    pthread_t previous;
    {
        Locked hold(_threadIDLock.get());
        previous = _threadID;
        _threadID = 0;
    }
    if (previous != 0)
        pthread_join(previous, nullptr);

    kvThreadManager* manager = kvThreadManager::_ThreadManager;
    if (manager)
        manager->addThread(this);
    else
        incrementRefCount();

    int created;
    {
        Locked hold(_threadIDLock.get());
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
        Locked hold(thread->_threadIDLock.get());
        thread->_threadID = pthread_self();
    }
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &previous);
    thread->_result = thread->_function(thread->_arg);
    // The exit value is what a join stores, so it must be the function's result.
    return thread->_result;
}

void kvPthreadThread::cleanup(void* self) {
    auto* thread = static_cast<kvPthreadThread*>(self);
    if (kvThreadManager* manager = kvThreadManager::_ThreadManager)
        manager->removeThread(thread);
    thread->_isActive = false;
    thread->_threadDoneSema->releaseResource();
    thread->decrementRefCount();
}

int kvPthreadThread::deactivate() {
    if (_isMaster)
        return kFailure;
    Locked hold(_threadIDLock.get());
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
        Locked hold(target->_threadIDLock.get());
        id = target->_threadID;
        // Cleared before the wait so that no second caller joins the same id.
        target->_threadID = 0;
    }
    if (id == 0 || pthread_equal(id, pthread_self()))
        return kFailure;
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
        Locked hold(_threadIDLock.get());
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

kvThreadManager::kvThreadManager() : _sema(newActiveLock()) {}

kvThreadManager::~kvThreadManager() = default;

void kvThreadManager::appendLocked(kvThread* thread) {
    thread->incrementRefCount();
    _sema->obtainResourcePseudoBlocking();
    _threadList.push_back(thread);
    _sema->releaseResource();
}

void kvThreadManager::removeLocked(kvThread* thread) {
    _sema->obtainResourcePseudoBlocking();
    auto it = std::find(_threadList.begin(), _threadList.end(), thread);
    if (it != _threadList.end())
        _threadList.erase(it);
    _sema->releaseResource();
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
    _sema->obtainResourcePseudoBlocking();
    const int count = int(_threadList.size());
    _sema->releaseResource();
    return count;
}

kvThread* kvThreadManager::getFirstThread() {
    _sema->obtainResourcePseudoBlocking();
    kvThread* first = _threadList.empty() ? nullptr : _threadList.front();
    _sema->releaseResource();
    return first;
}

void kvPthreadThreadManager::addThread(kvThread* thread) {
    appendLocked(thread);
}
void kvPthreadThreadManager::removeThread(kvThread* thread) {
    removeLocked(thread);
}

kvThread* kvPthreadThreadManager::getCallingThread() {
    const pthread_t self = pthread_self();
    kvThread* found = nullptr;
    _sema->obtainResourcePseudoBlocking();
    for (kvThread* thread : _threadList) {
        auto* posix = static_cast<kvPthreadThread*>(thread);
        const pthread_t id = posix->getThreadID();
        if (id != 0 && pthread_equal(id, self)) {
            found = thread;
            break;
        }
    }
    _sema->releaseResource();
    return found;
}

void kvThreadManager::createGlobalManager() {
    if (_ThreadManager)
        return;
    _ThreadManager = new kvPthreadThreadManager;
    kvThread* master = kvThread::_instantiateFromPool();
    master->setMaster(true);
    master->setThreadToCurrent();
    _ThreadManager->addThread(master);
    master->decrementRefCount();
}

void kvThreadManager::releaseGlobalManager() {
    kvThreadManager* manager = _ThreadManager;
    if (!manager)
        return;
    if (kvThread* self = manager->getCallingThread()) {
        manager->removeThread(self);
        self->decrementRefCount();
    }
    _ThreadManager = nullptr;
    manager->decrementRefCount();
}

} // namespace Zuz::Core
