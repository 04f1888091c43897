#include "engine/core/object/kvMemoryPoolContext.h"
#include "engine/core/sys/kvSemaphore.h"
#include "engine/core/sys/kvThread.h"

#include "tests/support/Threads.h"

#include <gtest/gtest.h>

#include "SysEngine.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <vector>

using namespace Zuz::Core;

namespace {

// The engine's start brings up the thread manager with this thread's object.
using ThreadTest = SysEngineTest;
using SemaphoreTest = SysEngineTest;

kvThread* newThread(kvThread::Function function, void* argument) {
    kvThread* thread = kvThread::_instantiate();
    thread->setFunction(function);
    thread->setFunctionArgument(argument);
    return thread;
}

void* echo(void* argument) {
    return argument;
}

} // namespace

TEST_F(SemaphoreTest, DefaultSemaphoreIsALock) {
    auto sema = adopt<kvSemaphore>(kvSemaphore::_instantiate());
    EXPECT_EQ(sema->getCurrentResourceCount(), 1u);
    EXPECT_EQ(sema->obtainResource(false), kFailure); // inactive
    EXPECT_EQ(sema->releaseResource(), kFailure);
    EXPECT_EQ(sema->obtainResourcePseudoBlocking(), kFailure);
    ASSERT_EQ(sema->activate(), kSuccess);
    EXPECT_EQ(sema->activate(), kFailure);
    EXPECT_EQ(sema->obtainResource(false), kSuccess);
    EXPECT_EQ(sema->obtainResource(false), kFailure);
    EXPECT_EQ(sema->releaseResource(), kSuccess);
    EXPECT_EQ(sema->releaseResource(), kSuccess); // the maximum is not enforced
    EXPECT_EQ(sema->getCurrentResourceCount(), 2u);
    EXPECT_EQ(sema->setInitialResourceCount(5), kFailure);
    EXPECT_EQ(sema->setMaxResourceCount(5), kFailure);
    EXPECT_EQ(sema->getInitialResourceCount(), 1u);
    EXPECT_EQ(sema->deactivate(), kSuccess);
    EXPECT_EQ(sema->deactivate(), kFailure);
    EXPECT_EQ(sema->setInitialResourceCount(0), kSuccess);
    EXPECT_EQ(sema->getCurrentResourceCount(), 0u);
}

TEST_F(SemaphoreTest, BlockingObtainWaitsForAnotherThread) {
    auto sema = adopt<kvSemaphore>(kvSemaphore::_instantiate());
    sema->setInitialResourceCount(0);
    sema->activate();
    std::atomic<bool> posted{false};
    const pid_t obtainer = zz::test::threadId();
    std::thread poster([&] {
        EXPECT_TRUE(zz::test::waitUntilBlocked(obtainer)) << "the blocking obtain did not wait";
        posted = true;
        sema->releaseResource();
    });
    EXPECT_EQ(sema->obtainResource(true), kSuccess);
    EXPECT_TRUE(posted);
    poster.join();

    std::thread late([&] {
        EXPECT_TRUE(zz::test::waitUntilBlocked(obtainer)) << "the pseudo-blocking obtain did not wait";
        sema->releaseResource();
    });
    EXPECT_EQ(sema->obtainResourcePseudoBlocking(), kSuccess);
    late.join();
}

TEST_F(ThreadTest, ThreadRunsAndKeepsItsResult) {
    int value = 42;
    auto thread = adopt<kvThread>(newThread(echo, &value));
    void* result = nullptr;
    EXPECT_EQ(thread->getFunctionResult(false, &result), kFailure); // never started

    auto bare = adopt<kvThread>(kvThread::_instantiate());
    EXPECT_EQ(bare->activate(), kFailure); // no function

    ASSERT_EQ(thread->activate(), kSuccess);
    ASSERT_EQ(thread->getFunctionResult(true, &result), kSuccess);
    EXPECT_EQ(result, &value);
    for (int i = 0; i < 3; ++i) {
        result = nullptr;
        EXPECT_EQ(thread->getFunctionResult(false, &result), kSuccess);
        EXPECT_EQ(result, &value);
    }
    // A join keeps the function's result.
    kvThread* self = kvThreadManager::_ThreadManager->getCallingThread();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->join(thread.get()), kSuccess);
    EXPECT_EQ(self->join(thread.get()), kFailure); // nothing left to join
    EXPECT_EQ(thread->getFunctionResult(false, &result), kSuccess);
    EXPECT_EQ(result, &value);

    // It can run again.
    int other = 7;
    EXPECT_EQ(thread->setFunctionArgument(&other), kSuccess);
    ASSERT_EQ(thread->activate(), kSuccess);
    ASSERT_EQ(thread->getFunctionResult(true, &result), kSuccess);
    EXPECT_EQ(result, &other);
}

namespace {
struct Gate {
    kvSmartPointer<kvSemaphore> go;
    std::atomic<kvThread*> seen{nullptr};
    Gate() {
        go.adopt(kvSemaphore::_instantiate());
        go->setInitialResourceCount(0);
        go->activate();
    }
};
void* waitAtGate(void* argument) {
    auto* gate = static_cast<Gate*>(argument);
    gate->seen = kvThreadManager::_ThreadManager->getCallingThread();
    gate->go->obtainResource(true);
    return nullptr;
}
} // namespace

TEST_F(ThreadTest, RunningThreadRefusesChangesAndIsKnownToTheManager) {
    Gate gate;
    auto thread = adopt<kvThread>(newThread(waitAtGate, &gate));
    ASSERT_EQ(thread->activate(), kSuccess);
    EXPECT_EQ(thread->activate(), kFailure);
    EXPECT_EQ(thread->setFunction(echo), kFailure);
    EXPECT_EQ(thread->setFunctionArgument(nullptr), kFailure);
    EXPECT_EQ(thread->createStack(64), kFailure);
    while (!gate.seen)
        std::this_thread::yield();
    EXPECT_EQ(gate.seen.load(), thread.get());
    EXPECT_EQ(kvThreadManager::_ThreadManager->getThreadCount(), 2);
    EXPECT_FALSE(thread->isEqual(kvThreadManager::_ThreadManager->getCallingThread()));
    EXPECT_TRUE(thread->isEqual(thread.get()));
    gate.go->releaseResource();
    thread->getFunctionResult(true, nullptr);
    EXPECT_FALSE(thread->isActive());
    EXPECT_EQ(kvThreadManager::_ThreadManager->getThreadCount(), 1);
}

TEST_F(ThreadTest, ManagerKnowsTheMasterAndNotForeignThreads) {
    kvThread* master = kvThreadManager::_ThreadManager->getCallingThread();
    ASSERT_NE(master, nullptr);
    EXPECT_TRUE(master->isMaster());
    EXPECT_EQ(master, kvThreadManager::_ThreadManager->getFirstThread());
    EXPECT_EQ(master->deactivate(), kFailure);
    master->internalExitThread(nullptr); // does nothing on the master
    kvThread* foreign = master;
    std::thread([&] { foreign = kvThreadManager::_ThreadManager->getCallingThread(); }).join();
    EXPECT_EQ(foreign, nullptr);
    EXPECT_EQ(gStatThreadCount, 0);
}

namespace {
// The kernel's id of the last sleeper started, once it runs.
std::atomic<pid_t> gSleeper{0};
// Waits until the sleeper started last runs and sleeps.
bool sleeperAsleep() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (gSleeper == 0)
        if (std::chrono::steady_clock::now() > until)
            return false;
        else
            std::this_thread::yield();
    return zz::test::waitUntilBlocked(gSleeper);
}
void* sleepForever(void*) {
    kvThread* self = kvThreadManager::_ThreadManager->getCallingThread();
    gSleeper = zz::test::threadId();
    for (;;) {
        self->internalSleep(1000000);
        self->internalCheckForStop();
    }
    return nullptr;
}
struct Guard {
    std::atomic<int>* destroyed;
    ~Guard() { ++*destroyed; }
};
std::atomic<int> gGuardsDestroyed{0};
void* sleepWithGuard(void*) {
    Guard guard{&gGuardsDestroyed};
    kvThread* self = kvThreadManager::_ThreadManager->getCallingThread();
    gSleeper = zz::test::threadId();
    for (;;)
        self->internalSleep(1000000);
    return nullptr;
}
void* exitEarly(void* argument) {
    kvThreadManager::_ThreadManager->getCallingThread()->internalExitThread(argument);
    return nullptr;
}
void* tryImmediate(void*) {
    kvThread* self = kvThreadManager::_ThreadManager->getCallingThread();
    const int immediate = self->internalSetStopType(kvThread::kImmediate);
    const int deferred = self->internalSetStopType(kvThread::kDeferred);
    return reinterpret_cast<void*>(intptr_t(immediate * 10 + deferred));
}
} // namespace

TEST_F(ThreadTest, StopEndsAThreadAtItsNextCancellationPoint) {
#if defined(__SANITIZE_ADDRESS__) && !defined(__clang__)
    // GCC's AddressSanitizer runtime aborts on the forced unwind of a stopped thread.
    GTEST_SKIP() << "thread stops are not supported by this sanitizer runtime";
#endif
    gSleeper = 0;
    auto thread = adopt<kvThread>(newThread(sleepForever, nullptr));
    ASSERT_EQ(thread->activate(), kSuccess);
    ASSERT_TRUE(sleeperAsleep());
    EXPECT_EQ(thread->stop(), kSuccess);
    void* result = reinterpret_cast<void*>(1);
    ASSERT_EQ(thread->getFunctionResult(true, &result), kSuccess);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(kvThreadManager::_ThreadManager->getThreadCount(), 1);

    // Stopping unwinds C++ frames of the thread: their destructors run.
    gGuardsDestroyed = 0;
    gSleeper = 0;
    auto guarded = adopt<kvThread>(newThread(sleepWithGuard, nullptr));
    ASSERT_EQ(guarded->activate(), kSuccess);
    ASSERT_TRUE(sleeperAsleep()) << "the guard must stand before the stop";
    guarded->deactivate();
    guarded->getFunctionResult(true, nullptr);
    EXPECT_EQ(gGuardsDestroyed, 1);
    EXPECT_EQ(kvThreadManager::_ThreadManager->getCallingThread()->join(guarded.get()), kSuccess);
    EXPECT_EQ(guarded->getFunctionResult(false, &result), kSuccess);
    EXPECT_EQ(result, nullptr); // a cancelled thread's exit value is not a result
}

TEST_F(ThreadTest, ExitThreadAndStopTypes) {
    int value = 3;
    auto thread = adopt<kvThread>(newThread(exitEarly, &value));
    ASSERT_EQ(thread->activate(), kSuccess);
    void* result = nullptr;
    ASSERT_EQ(thread->getFunctionResult(true, &result), kSuccess);
    EXPECT_EQ(result, &value);

    // Asynchronous stops are refused; deferred ones are accepted.
    auto stopper = adopt<kvThread>(newThread(tryImmediate, nullptr));
    ASSERT_EQ(stopper->activate(), kSuccess);
    ASSERT_EQ(stopper->getFunctionResult(true, &result), kSuccess);
    EXPECT_EQ(intptr_t(result), intptr_t(kFailure * 10 + kSuccess));
}

TEST_F(ThreadTest, ThreadObjectOutlivesItsCreatorWhileRunning) {
    Gate gate;
    const int64_t objects = gStatObjectCount;
    kvThread* thread = newThread(waitAtGate, &gate);
    ASSERT_EQ(thread->activate(), kSuccess);
    EXPECT_EQ(thread->getRefCount(), 2);
    thread->release(); // the manager still holds it
    while (!gate.seen)
        std::this_thread::yield();
    gate.go->releaseResource();
    while (kvThreadManager::_ThreadManager->getThreadCount() != 1)
        std::this_thread::yield();
    // The ending thread lets go of its object (and the object's two locks) last.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (gStatObjectCount != objects && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(gStatObjectCount, objects);
}

TEST_F(ThreadTest, SleepRoundsDownToMicroseconds) {
    kvThread* self = kvThreadManager::_ThreadManager->getCallingThread();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(self->internalSleep(100000000), kSuccess);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(self->internalSleep(999), kSuccess);
    EXPECT_EQ(self->internalSleep(-5), kSuccess);
}

TEST_F(ThreadTest, StacksAndPriority) {
    auto thread = adopt<kvThread>(kvThread::_instantiate());
    EXPECT_NE(thread->getStack(), nullptr);
    EXPECT_EQ(thread->getStackSize(), 4096u);
    char buffer[64];
    EXPECT_EQ(thread->setStack(buffer, sizeof buffer), kSuccess);
    EXPECT_TRUE(thread->hasUserStack());
    EXPECT_EQ(thread->createStack(128), kSuccess);
    EXPECT_FALSE(thread->hasUserStack());
    EXPECT_EQ(thread->getStackSize(), 128u);
    EXPECT_EQ(thread->getRequiredStackAlignment(), 4u);
    EXPECT_EQ(thread->setPriority(kvThread::kHigh), kFailure);
    EXPECT_EQ(thread->getPriority(), kvThread::kNormal);
    EXPECT_EQ(thread->suspend(), kFailure);
    EXPECT_EQ(thread->wakeup(), kFailure);
}

TEST_F(ThreadTest, MemoryPoolContextStack) {
    kvThread* self = kvThreadManager::_ThreadManager->getCallingThread();
    std::vector<kvMemoryPoolContext*> contexts;
    for (int i = 0; i < 9; ++i)
        contexts.push_back(new kvMemoryPoolContext(i == 3 ? "named" : "plain"));
    const int before = kvThread::_threadsWithMemoryPoolContextCount;
    EXPECT_EQ(self->popMemoryPoolContext(), nullptr);
    EXPECT_EQ(self->getMemoryPoolContext(), kvKelvaneMemoryPoolContext);
    EXPECT_EQ(self->pushMemoryPoolContext(nullptr), kFailure);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(self->pushMemoryPoolContext(contexts[size_t(i)]), kSuccess);
        EXPECT_EQ(kvThread::_threadsWithMemoryPoolContextCount, before + 1);
    }
    EXPECT_EQ(self->pushMemoryPoolContext(contexts[8]), kFailure);
    EXPECT_EQ(contexts[8]->getRefCount(), 1);
    EXPECT_EQ(contexts[0]->getRefCount(), 2);
    EXPECT_EQ(self->getMemoryPoolContextCount(), 8);
    EXPECT_EQ(self->getMemoryPoolContext(), contexts[7]);
    EXPECT_EQ(self->getIndexedMemoryPoolContext(0), contexts[0]);
    EXPECT_EQ(self->getIndexedMemoryPoolContext(8), kvKelvaneMemoryPoolContext);
    EXPECT_EQ(self->getNamedMemoryPoolContext("named"), contexts[3]);
    EXPECT_EQ(self->getNamedMemoryPoolContext("plain"), contexts[7]);
    EXPECT_EQ(self->getNamedMemoryPoolContext("none"), nullptr);
    for (int i = 7; i >= 0; --i)
        EXPECT_EQ(self->popMemoryPoolContext(), contexts[size_t(i)]);
    EXPECT_EQ(kvThread::_threadsWithMemoryPoolContextCount, before);
    for (kvMemoryPoolContext* context : contexts) {
        EXPECT_EQ(context->getRefCount(), 1);
        context->unref();
    }
}

namespace {
std::atomic<int> gSignals{0};
void countSignal(int) {
    ++gSignals;
}
} // namespace

// A signal handler without SA_RESTART interrupts sem_wait; a lock taken
// through a blocking obtain must not be reported as taken (or given up) then.
TEST_F(SemaphoreTest, SignalsDoNotEndABlockingObtain) {
    struct sigaction action {};
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    auto sema = adopt<kvSemaphore>(kvSemaphore::_instantiate());
    sema->setInitialResourceCount(0);
    ASSERT_EQ(sema->activate(), kSuccess);
    constexpr int kWaiting = -99;
    std::atomic<int> result{kWaiting};
    std::atomic<pid_t> waiterId{0};
    gSignals = 0;
    std::thread waiter([&] {
        waiterId = zz::test::threadId();
        result = sema->obtainResource(true);
    });
    while (waiterId == 0)
        std::this_thread::yield();
    // Whether the obtain sleeps (again) in the semaphore; false when it has ended instead (the fault).
    const auto waitsAgain = [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (result == kWaiting && std::chrono::steady_clock::now() < until)
            if (zz::test::isBlocked(waiterId))
                return true;
            else
                std::this_thread::yield();
        return false;
    };
    // Each signal comes while the obtain sleeps in the semaphore and interrupts it there.
    for (int i = 0; i < 5 && waitsAgain(); ++i) {
        const int before = gSignals;
        pthread_kill(waiter.native_handle(), SIGUSR1);
        while (gSignals == before)
            std::this_thread::yield();
    }
    EXPECT_TRUE(waitsAgain()) << "a signal ended the wait without a resource";
    EXPECT_EQ(result.load(), kWaiting);
    EXPECT_EQ(gSignals.load(), 5);
    sema->releaseResource();
    waiter.join();
    EXPECT_EQ(result.load(), kSuccess);
    EXPECT_EQ(sema->getCurrentResourceCount(), 0u);
    sigaction(SIGUSR1, &previous, nullptr);
}

namespace {
void* joinSelf(void*) {
    kvThreadManager* manager = kvThreadManager::_ThreadManager;
    kvThread* self = manager->getCallingThread();
    const bool refused = self && self->join(self) == kFailure;
    const bool stillKnown = self && manager->getCallingThread() == self;
    return reinterpret_cast<void*>(intptr_t(refused) * 2 + intptr_t(stillKnown));
}
} // namespace

TEST_F(ThreadTest, AThreadCannotJoinItselfAndStaysKnown) {
    auto thread = adopt<kvThread>(newThread(joinSelf, nullptr));
    ASSERT_EQ(thread->activate(), kSuccess);
    void* result = nullptr;
    ASSERT_EQ(thread->getFunctionResult(true, &result), kSuccess);
    EXPECT_EQ(intptr_t(result), 3) << "refused: bit 2, still found by the manager: bit 1";
    // Its system thread can still be reaped.
    EXPECT_EQ(kvThreadManager::_ThreadManager->getCallingThread()->join(thread.get()), kSuccess);
}

namespace {
// A run that cannot be stopped before its gate opens.
struct HeldRun {
    kvSmartPointer<kvSemaphore> entered;
    kvSmartPointer<kvSemaphore> gate;
    HeldRun() {
        for (auto* sema : {&entered, &gate}) {
            sema->adopt(kvSemaphore::_instantiate());
            (*sema)->setInitialResourceCount(0);
            (*sema)->activate();
        }
    }
};
void* holdUntilGate(void* argument) {
    auto* run = static_cast<HeldRun*>(argument);
    kvStopDeferral noStop;
    run->entered->releaseResource();
    run->gate->obtainResource(true);
    return run;
}
} // namespace

// The end of a stopped run must not count as the end of the run started
// after it.
TEST_F(ThreadTest, RestartAfterAStopWaitsForTheNewRun) {
    HeldRun first;
    HeldRun second;
    auto thread = adopt<kvThread>(newThread(holdUntilGate, &first));
    ASSERT_EQ(thread->activate(), kSuccess);
    first.entered->obtainResource(true);
    EXPECT_EQ(thread->stop(), kSuccess);
    EXPECT_FALSE(thread->isActive());
    ASSERT_EQ(thread->setFunctionArgument(&second), kSuccess);

    // The restart reaps the stopped run, which ends only when its gate opens.
    std::atomic<int> restarted{-99};
    std::atomic<pid_t> restarterId{0};
    std::thread restarter([&] {
        restarterId = zz::test::threadId();
        restarted = thread->activate();
    });
    while (restarterId == 0)
        std::this_thread::yield();
    EXPECT_TRUE(zz::test::waitUntilBlocked(restarterId)) << "the restart did not wait for the stopped run";
    EXPECT_EQ(restarted.load(), -99);
    first.gate->releaseResource();
    restarter.join();
    ASSERT_EQ(restarted.load(), kSuccess);

    second.entered->obtainResource(true);
    void* result = nullptr;
    EXPECT_EQ(thread->getFunctionResult(false, &result), kFailure) << "the new run has not ended";
    second.gate->releaseResource();
    ASSERT_EQ(thread->getFunctionResult(true, &result), kSuccess);
    EXPECT_EQ(result, &second);
}

namespace {
struct Lookup {
    kvSmartPointer<kvSemaphore> started;
    std::atomic<kvThread*> found{nullptr};
    Lookup() {
        started.adopt(kvSemaphore::_instantiate());
        started->setInitialResourceCount(0);
        started->activate();
    }
};
void* lookUpSelf(void* argument) {
    auto* lookup = static_cast<Lookup*>(argument);
    lookup->started->releaseResource();
    lookup->found = kvThreadManager::_ThreadManager->getCallingThread();
    return nullptr;
}
} // namespace

// A stop that arrives while a thread waits for another thread's id lock
// inside the manager's list lock must not leave the list locked.
TEST_F(ThreadTest, StopDuringACallingThreadLookupLeavesTheManagerUsable) {
    kvThreadManager* manager = kvThreadManager::_ThreadManager;
    auto* master = static_cast<kvPthreadThread*>(manager->getCallingThread());
    ASSERT_NE(master, nullptr);
    Lookup lookup;
    auto thread = adopt<kvThread>(newThread(lookUpSelf, &lookup));
    // The master comes first in the list: with its id lock held, the lookup
    // waits there, holding the list lock.
    ASSERT_EQ(master->_threadIDLock->obtainResource(true), kSuccess);
    ASSERT_EQ(thread->activate(), kSuccess);
    lookup.started->obtainResource(true);
    while (manager->_sema->getCurrentResourceCount() != 0)
        std::this_thread::yield();
    EXPECT_EQ(thread->stop(), kSuccess);
    master->_threadIDLock->releaseResource();

    EXPECT_ENDS_OR_QUIT(thread.get());
    EXPECT_EQ(lookup.found.load(), thread.get());
    EXPECT_EQ(manager->getThreadCount(), 1);
    EXPECT_EQ(manager->getCallingThread(), master);
    EXPECT_EQ(master->join(thread.get()), kSuccess);
}

// While the calling engine thread holds contexts of its own, the pool context functions answer
// from its stack; the process stack is left alone.
TEST_F(ThreadTest, AThreadsOwnStackDecidesItsCurrentContext) {
    kvThread* self = kvThreadManager::_ThreadManager->getCallingThread();
    ASSERT_NE(self, nullptr);
    auto* a = new kvMemoryPoolContext("ThreadA");
    auto* b = new kvMemoryPoolContext("ThreadB");
    kvMemoryPoolContext* processCurrent = kvGetCurrentMemoryPoolContext();
    const int processCount = kvGetStackMemoryPoolContextCount();
    EXPECT_EQ(kvGetIndexedStackMemoryPoolContext(1), nullptr) << "no thread stack in use";

    ASSERT_EQ(self->pushMemoryPoolContext(a), kSuccess);
    ASSERT_EQ(kvPushMemoryPoolContext(b), kSuccess);
    EXPECT_EQ(self->getMemoryPoolContextCount(), 2) << "the push went on the thread's own stack";
    EXPECT_EQ(kvGetCurrentMemoryPoolContext(), b);
    EXPECT_EQ(kvGetStackMemoryPoolContextCount(), 3);
    EXPECT_EQ(kvGetIndexedStackMemoryPoolContext(0), nullptr);
    EXPECT_EQ(kvGetIndexedStackMemoryPoolContext(1), a);
    EXPECT_EQ(kvGetIndexedStackMemoryPoolContext(2), b);
    EXPECT_EQ(kvGetIndexedStackMemoryPoolContext(3), nullptr);
    EXPECT_EQ(kvMemoryPoolContext::getPreviousMemoryPoolContext(b), a);
    EXPECT_EQ(kvMemoryPoolContext::getPreviousMemoryPoolContext(a), kvKelvaneMemoryPoolContext);
    EXPECT_EQ(kvMemoryPoolContext::getNamedMemoryPoolContext("ThreadA"), a);

    EXPECT_EQ(kvPopMemoryPoolContext(), b);
    EXPECT_EQ(kvPopMemoryPoolContext(), a);
    EXPECT_EQ(self->getMemoryPoolContextCount(), 0);
    EXPECT_EQ(kvGetCurrentMemoryPoolContext(), processCurrent);
    EXPECT_EQ(kvGetStackMemoryPoolContextCount(), processCount);
    a->unref();
    b->unref();
}

namespace {
// A second engine thread that pushes a context of its own, reports what the pool context functions
// answer on it, and holds the context until the test lets it go.
struct OwnContextRun {
    kvMemoryPoolContext* own = nullptr;
    kvSmartPointer<kvSemaphore> pushed;
    kvSmartPointer<kvSemaphore> gate;
    kvResult pushResult = kFailure;
    kvMemoryPoolContext* currentWhileHeld = nullptr;
    kvMemoryPoolContext* namedMainThreadContext = nullptr;
    int depthWhileHeld = -1;
    kvMemoryPoolContext* popped = nullptr;
    kvMemoryPoolContext* currentAfterPop = nullptr;
    OwnContextRun() {
        for (auto* s : {&pushed, &gate}) {
            s->adopt(kvSemaphore::_instantiate());
            (*s)->setInitialResourceCount(0);
            (*s)->activate();
        }
    }
};
void* pushOwnContext(void* argument) {
    auto* run = static_cast<OwnContextRun*>(argument);
    run->pushResult = kvPushMemoryPoolContext(run->own);
    run->currentWhileHeld = kvGetCurrentMemoryPoolContext();
    run->namedMainThreadContext = kvMemoryPoolContext::getNamedMemoryPoolContext("MainThreadOwn");
    run->depthWhileHeld = kvGetStackMemoryPoolContextCount();
    run->pushed->releaseResource();
    run->gate->obtainResource(true);
    run->popped = kvPopMemoryPoolContext();
    run->currentAfterPop = kvGetCurrentMemoryPoolContext();
    return nullptr;
}
} // namespace

// Two engine threads with stacks of their own: each sees only its own contexts, and a thread whose
// stack empties falls back to the process stack while the other still holds its context.
TEST_F(ThreadTest, TwoThreadsHoldContextStacksApart) {
    kvThread* self = kvThreadManager::_ThreadManager->getCallingThread();
    ASSERT_NE(self, nullptr);
    auto* mine = new kvMemoryPoolContext("MainThreadOwn");
    auto* theirs = new kvMemoryPoolContext("OtherThreadOwn");
    kvMemoryPoolContext* processCurrent = kvGetCurrentMemoryPoolContext();
    const int threadsBefore = kvThread::_threadsWithMemoryPoolContextCount;
    ASSERT_EQ(self->pushMemoryPoolContext(mine), kSuccess);

    OwnContextRun run;
    run.own = theirs;
    auto thread = adopt<kvThread>(newThread(pushOwnContext, &run));
    ASSERT_EQ(thread->activate(), kSuccess);
    run.pushed->obtainResource(true);
    EXPECT_EQ(run.pushResult, kSuccess);
    EXPECT_EQ(run.currentWhileHeld, theirs);
    EXPECT_EQ(run.namedMainThreadContext, nullptr) << "another thread's context was visible";
    EXPECT_EQ(run.depthWhileHeld, 2) << "the other thread's stack holds its own context only";
    EXPECT_EQ(thread->getMemoryPoolContextCount(), 1);
    EXPECT_EQ(kvThread::_threadsWithMemoryPoolContextCount, threadsBefore + 2);
    EXPECT_EQ(kvGetCurrentMemoryPoolContext(), mine);
    EXPECT_EQ(kvMemoryPoolContext::getNamedMemoryPoolContext("OtherThreadOwn"), nullptr);
    EXPECT_EQ(self->getMemoryPoolContextCount(), 1);

    run.gate->releaseResource();
    ASSERT_EQ(thread->getFunctionResult(true, nullptr), kSuccess);
    EXPECT_EQ(run.popped, theirs);
    EXPECT_EQ(run.currentAfterPop, processCurrent) << "an emptied thread stack falls back to the process";
    EXPECT_EQ(kvThread::_threadsWithMemoryPoolContextCount, threadsBefore + 1);
    EXPECT_EQ(kvGetCurrentMemoryPoolContext(), mine);

    EXPECT_EQ(kvPopMemoryPoolContext(), mine);
    EXPECT_EQ(kvThread::_threadsWithMemoryPoolContextCount, threadsBefore);
    EXPECT_EQ(kvGetCurrentMemoryPoolContext(), processCurrent);
    EXPECT_EQ(mine->getRefCount(), 1);
    EXPECT_EQ(theirs->getRefCount(), 1);
    mine->unref();
    theirs->unref();
}
