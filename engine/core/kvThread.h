#pragma once
#include "engine/core/kvSemaphore.h"
#include "engine/core/kvSysObject.h"

#include <atomic>
#include <pthread.h>
#include <vector>

namespace Zuz::Core {

class kvMemoryPoolContext;

class kvThread : public kvSysNamedObject {
public:
    enum Type { kUser = 0, kSystem = 1 };
    enum Scope { kLocal = 0, kGlobal = 1, kGlobalBound = 2 };
    enum State { kJoinable = 0, kUnJoinable = 1 };
    enum Priority { kFirst = 0, kLow = 50, kNormal = 128, kHigh = 200, kUrgent = 255, kLast = 255 };
    enum StopType { kImmediate = 0, kDeferred = 1 };
    using Function = void* (*)(void*);

    static constexpr int kMaxMemoryPoolContexts = 8;
    static std::atomic<int> _threadsWithMemoryPoolContextCount;

    static kvThread* _instantiateFromPool(kvMemoryPool* pool = nullptr);

    kvThread();
    ~kvThread() override;

    virtual bool isEqual(kvThread* other) = 0;
    virtual int join(kvThread* thread) = 0;
    virtual int internalSleep(long long nanoseconds) = 0;
    virtual void internalExitThread(void* result) = 0;
    virtual int wakeup() { return kFailure; }
    virtual int wakeupFromInterruptHandler() { return kFailure; }
    virtual int yield() = 0;
    virtual int activate() = 0;
    virtual int deactivate() = 0;
    virtual bool isActive() const = 0;
    virtual int setFunction(Function function);
    virtual Function getFunction() const { return _function; }
    virtual int setFunctionArgument(void* argument);
    virtual void* getFunctionArgument() const { return _arg; }
    virtual int setStack(void* buffer, unsigned int size);
    virtual void* getStack() const { return _stack; }
    virtual int createStack(unsigned int size);
    virtual unsigned int getStackSize() const { return _stackSize; }
    virtual int getFunctionResult(bool block, void** result) = 0;
    virtual unsigned int getRequiredStackAlignment() const { return 4; }
    virtual unsigned int getRequiredStackSizeDivisibility() const { return 1; }
    virtual int stop() = 0;
    virtual int stopFromInterruptHandler() = 0;
    virtual int suspend() { return kFailure; }
    virtual int suspendFromInterruptHandler() { return kFailure; }
    virtual int resume() { return kFailure; }
    virtual int resumeFromInterruptHandler() { return kFailure; }
    virtual int setPriority(int priority);
    virtual int setPriorityFromInterruptHandler(int priority) { return setPriority(priority); }
    virtual int setPriorityMoreThan(kvThread*) { return kFailure; }
    virtual int setPriorityLessThan(kvThread*) { return kFailure; }
    virtual int setPriorityBetween(kvThread*, kvThread*) { return kFailure; }
    virtual int setThreadToCurrent() = 0;
    virtual int internalSetStopType(int stopType) = 0;
    virtual void internalCheckForStop() = 0;

    int getPriority() const { return _priority; }
    bool isMaster() const { return _isMaster; }
    void setMaster(bool master) { _isMaster = master; }
    bool hasUserStack() const { return _userStack; }

    int pushMemoryPoolContext(kvMemoryPoolContext* context);
    kvMemoryPoolContext* popMemoryPoolContext();
    kvMemoryPoolContext* getMemoryPoolContext() const;
    kvMemoryPoolContext* getIndexedMemoryPoolContext(int index) const;
    kvMemoryPoolContext* getNamedMemoryPoolContext(const char* name) const;
    int getMemoryPoolContextCount() const;

protected:
    void freeOwnStack();

    int _priority = kNormal;
    int _type = kUser;
    int _scope = kLocal;
    int _state = kJoinable;
    void* _arg = nullptr;
    void* _stack = nullptr;
    unsigned int _stackSize = 4096;
    Function _function = nullptr;
    bool _isMaster = false;
    bool _userStack = false;
    kvMemoryPoolContext* _memoryPoolContextStack[kMaxMemoryPoolContexts] = {};
    int _memoryPoolContextStackIndex = 0;
};

class kvPthreadThread : public kvThread {
public:
    kvPthreadThread();
    ~kvPthreadThread() override;

    bool isEqual(kvThread* other) override;
    int join(kvThread* thread) override;
    int internalSleep(long long nanoseconds) override;
    void internalExitThread(void* result) override;
    int yield() override;
    int activate() override;
    int deactivate() override;
    bool isActive() const override { return _isActive.load(); }
    int getFunctionResult(bool block, void** result) override;
    int stop() override { return deactivate(); }
    int stopFromInterruptHandler() override { return deactivate(); }
    int setPriority(int) override { return kFailure; }
    int setThreadToCurrent() override;
    int internalSetStopType(int stopType) override;
    void internalCheckForStop() override;

    pthread_t getThreadID();

private:
    static void* entry(void* self);
    static void cleanup(void* self);

    kvSysRef<kvSemaphore> _threadIDLock;
    kvSysRef<kvSemaphore> _threadDoneSema;
    void* _result = nullptr;
    std::atomic<bool> _isActive{false};
    pthread_t _threadID = 0;
};

class kvThreadManager : public kvSysObject {
public:
    static kvThreadManager* _ThreadManager;

    // Creates the manager and binds a master thread object to the calling thread.
    static void createGlobalManager();
    // Drops the calling thread's object and the manager.
    static void releaseGlobalManager();

    kvThreadManager();
    ~kvThreadManager() override;

    virtual kvThread* getCallingThread() = 0;
    virtual void addThread(kvThread* thread);
    virtual void removeThread(kvThread* thread);
    int getThreadCount();
    kvThread* getFirstThread();

protected:
    void appendLocked(kvThread* thread);
    void removeLocked(kvThread* thread);

    std::vector<kvThread*> _threadList;
    kvSysRef<kvSemaphore> _sema;
};

class kvPthreadThreadManager : public kvThreadManager {
public:
    kvThread* getCallingThread() override;
    void addThread(kvThread* thread) override;
    void removeThread(kvThread* thread) override;
};

extern long long gStatThreadCount;

} // namespace Zuz::Core
