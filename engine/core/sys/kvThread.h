#pragma once
#include "engine/core/base/kvStopDeferral.h"
#include "engine/core/object/kvClassMacros.h"
#include "engine/core/object/kvNamedObject.h"
#include "engine/core/object/kvObjectList.h"
#include "engine/core/sys/kvSemaphore.h"

#include <atomic>
#include <pthread.h>

namespace Zuz::Core {

class kvMemoryPoolContext;
struct kvMemoryPoolContextStack;

class kvMetaEnum;

// Creating a kvThread gives a kvPthreadThread.
class kvThread : public kvNamedObject {
    KV_DECLARE_CLASS(kvThread)

public:
    enum Type { kUser = 0, kSystem = 1 };
    enum Scope { kLocal = 0, kGlobal = 1, kGlobalBound = 2 };
    enum State { kJoinable = 0, kUnJoinable = 1 };
    enum Priority { kFirst = 0, kLow = 50, kNormal = 128, kHigh = 200, kUrgent = 255, kLast = 255 };
    enum StopType { kImmediate = 0, kDeferred = 1 };
    using Function = void* (*)(void*);

    static constexpr int kMaxMemoryPoolContexts = 8;
    // The pools' count of threads holding contexts (kvMemoryPoolContextStack).
    static std::atomic<int>& _threadsWithMemoryPoolContextCount;

    static kvMetaEnum* Type_Meta;
    static kvMetaEnum* Scope_Meta;
    static kvMetaEnum* State_Meta;
    static kvMetaEnum* Priority_Meta;
    static kvMetaEnum* StopType_Meta;
    static kvMetaEnum* getTypeMetaEnum();
    static kvMetaEnum* getScopeMetaEnum();
    static kvMetaEnum* getStateMetaEnum();
    static kvMetaEnum* getPriorityMetaEnum();
    static kvMetaEnum* getStopTypeMetaEnum();
    static void userRegister();

    void userAllocateFields(bool constructed) override;
    void userDestruct() override;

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
    // The pools' view of this thread's stack (the two fields below are its storage).
    kvMemoryPoolContextStack getMemoryPoolContextStack() const;
    // The answer to the pools' question for the calling thread's stack.
    static bool callingThreadMemoryPoolContextStack(kvMemoryPoolContextStack* stack);

    int32_t _priority = kNormal;
    int32_t _type = kUser;
    int32_t _scope = kLocal;
    int32_t _state = kJoinable;
    void* _arg = nullptr;
    void* _stack = nullptr;
    uint32_t _stackSize = 4096;
    Function _function = nullptr;
    bool _isMaster = false;
    bool _userStack = false;
    kvMemoryPoolContext* _memoryPoolContextStack[kMaxMemoryPoolContexts] = {};
    int32_t _memoryPoolContextStackIndex = 0;
    KV_FIELD_HANDLES(_priority, _type, _scope, _state, _arg, _stack, _stackSize, _function, _isMaster,
                     _userStack, _memoryPoolContextStack, _memoryPoolContextStackIndex)

protected:
    void freeOwnStack();
};

KV_OBJECT_LIST_CLASS(kvThreadList, kvThread)
KV_NON_REF_COUNTED_OBJECT_LIST_CLASS(kvNonRefCountedThreadList, kvThread)

class kvPthreadThread : public kvThread {
    KV_DECLARE_CLASS(kvPthreadThread)

public:
    static void userRegister();
    void userAllocateFields(bool constructed) override;
    void userDestruct() override;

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

    kvSemaphore* _threadIDLock = nullptr;
    kvSemaphore* _threadDoneSema = nullptr;
    void* _result = nullptr;
    std::atomic<bool> _isActive{false};
    pthread_t _threadID = 0;
    KV_FIELD_HANDLES(_threadIDLock, _threadDoneSema, _result, _isActive, _threadID)

private:
    static void* entry(void* self);
    static void cleanup(void* self);
};

// Creating a kvThreadManager gives a kvPthreadThreadManager. The one
// manager comes with the registration of the class and goes with its
// unregistration.
class kvThreadManager : public kvObject {
    KV_DECLARE_CLASS(kvThreadManager)

public:
    static kvThreadManager* _ThreadManager;
    static void userRegister();
    static void userUnregister();

    // Creates the manager and binds a master thread object to the calling thread.
    static void createGlobalManager();
    // Drops the calling thread's object and the manager.
    static void releaseGlobalManager();

    void userConstruct() override;

    virtual kvThread* getCallingThread() = 0;
    virtual void addThread(kvThread* thread);
    virtual void removeThread(kvThread* thread);
    int getThreadCount();
    kvThread* getFirstThread();

    kvNonRefCountedThreadList* _threadList = nullptr;
    kvSemaphore* _sema = nullptr;
    KV_FIELD_HANDLES(_threadList, _sema)

protected:
    void appendLocked(kvThread* thread);
    void removeLocked(kvThread* thread);
};

class kvPthreadThreadManager : public kvThreadManager {
    KV_DECLARE_CLASS(kvPthreadThreadManager)

public:
    static void userRegister();
    kvThread* getCallingThread() override;
    void addThread(kvThread* thread) override;
    void removeThread(kvThread* thread) override;
};

extern long long gStatThreadCount;

} // namespace Zuz::Core
