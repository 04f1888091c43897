#include "main/frame/clNPThreadManager.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A sequence thread whose body is given by the test.
class Scripted : public clNPThread {
public:
    using Body = std::function<void*(Scripted&)>;
    explicit Scripted(Body body) : m_body(std::move(body)) {}
    ~Scripted() override { ++sm_destroyed; }
    void* run(void*) override { return m_body(*this); }

    static inline int sm_destroyed = 0;

private:
    Body m_body;
};

// Records its destruction, to see which stack frames were unwound.
struct Guard {
    explicit Guard(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~Guard() { m_log.push_back("~" + m_name); }
    std::vector<std::string>& m_log;
    std::string m_name;
};

class NPThreadTest : public ::testing::Test {
protected:
    void SetUp() override { Scripted::sm_destroyed = 0; }

    Scripted* spawn(Scripted::Body body, void* data = nullptr, clNPTcb* parent = nullptr) {
        return m_pool.createThread<Scripted>(parent, data, std::move(body));
    }

    // A thread that logs its name once per turn, forever.
    Scripted* ticker(const std::string& name) {
        return spawn([this, name](Scripted& self) -> void* {
            for (;;) {
                m_log.push_back(name);
                self.yield();
            }
        });
    }

    // A thread that logs its name for `turns` turns and then returns `result`.
    Scripted* finite(const std::string& name, int turns, void* result = nullptr) {
        return spawn([this, name, turns, result](Scripted& self) -> void* {
            for (int i = 0; i < turns; ++i) {
                m_log.push_back(name);
                self.yield();
            }
            return result;
        });
    }

    std::vector<std::string> pass() {
        m_log.clear();
        m_pool.run();
        return m_log;
    }

    std::vector<std::string> m_log;
    clNPThreadManager m_pool;
};

using Log = std::vector<std::string>;

TEST_F(NPThreadTest, EveryReadyThreadRunsOncePerPassInOrderOfReadiness) {
    ticker("a");
    ticker("b");
    ticker("c");
    EXPECT_EQ(pass(), (Log{"a", "b", "c"}));
    EXPECT_EQ(pass(), (Log{"a", "b", "c"}));
    EXPECT_FALSE(m_pool.isRun());
    EXPECT_EQ(m_pool.current(), nullptr);
}

TEST_F(NPThreadTest, ThreadCreatedDuringPassFirstRunsInNextPassBeforeItsCreator) {
    ticker("a");
    bool created = false;
    spawn([&](Scripted& self) -> void* {
        for (;;) {
            m_log.push_back("b");
            if (!created) {
                created = true;
                ticker("d");
            }
            self.yield();
        }
    });
    ticker("c");
    EXPECT_EQ(pass(), (Log{"a", "b", "c"}));
    // d became ready after a yielded and before b and c did.
    EXPECT_EQ(pass(), (Log{"a", "d", "b", "c"}));
    EXPECT_EQ(pass(), (Log{"a", "d", "b", "c"}));
}

TEST_F(NPThreadTest, ThreadsCreatedByAThreadAreItsChildrenOthersBelongToTheRoot) {
    clNPTcb* childTcb = nullptr;
    Scripted* parent = spawn([&](Scripted& self) -> void* {
        childTcb = ticker("child")->tcb();
        self.yield();
        return nullptr;
    });
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->tcb()->m_parent, m_pool.root());
    pass();
    ASSERT_NE(childTcb, nullptr);
    EXPECT_EQ(childTcb->m_parent, parent->tcb());
    EXPECT_EQ(parent->tcb()->m_first_child, childTcb);
}

TEST_F(NPThreadTest, ExitFromNestedCallsUnwindsUnderTheBatonAndSkipsTheRest) {
    std::function<void(Scripted&, int)> dive = [&](Scripted& self, int depth) {
        Guard guard(m_log, "frame" + std::to_string(depth));
        if (depth == 3) {
            m_log.push_back("exit");
            self.exit(reinterpret_cast<void*>(42));
        }
        dive(self, depth + 1);
        m_log.push_back("after dive");
    };
    Scripted* worker = spawn([&](Scripted& self) -> void* {
        Guard guard(m_log, "body");
        dive(self, 0);
        m_log.push_back("after exit");
        return nullptr;
    });
    ticker("next");

    // The unwinding happens inside the worker's turn, before the next thread runs.
    EXPECT_EQ(pass(), (Log{"exit", "~frame3", "~frame2", "~frame1", "~frame0", "~body", "next"}));
    EXPECT_TRUE(worker->isExit());
    EXPECT_FALSE(worker->isDetach());
    EXPECT_EQ(worker->tcb()->m_state, 'E');
    EXPECT_EQ(worker->tcb()->m_exit_value, reinterpret_cast<void*>(42));
    // An exited thread that nobody detaches keeps its slot and its object.
    const int freeBefore = m_pool.freeCount();
    EXPECT_EQ(pass(), (Log{"next"}));
    EXPECT_EQ(m_pool.freeCount(), freeBefore);
    EXPECT_EQ(Scripted::sm_destroyed, 0);

    worker->detach();
    EXPECT_EQ(pass(), (Log{"next"}));
    EXPECT_EQ(m_pool.freeCount(), freeBefore + 1);
    EXPECT_EQ(Scripted::sm_destroyed, 1);
}

TEST_F(NPThreadTest, ReturningFromRunSetsExitValue) {
    Scripted* worker = finite("w", 1, reinterpret_cast<void*>(7));
    pass();
    EXPECT_FALSE(worker->isExit());
    pass();
    EXPECT_TRUE(worker->isExit());
    EXPECT_EQ(worker->tcb()->m_exit_value, reinterpret_cast<void*>(7));
}

TEST_F(NPThreadTest, ExitWithChildrenHandsThemToTheRootAndTheyKeepRunning) {
    clNPTcb* kids[2] = {};
    Scripted* parent = spawn([&](Scripted& self) -> void* {
        kids[0] = ticker("kid0")->tcb();
        kids[1] = ticker("kid1")->tcb();
        self.yield();
        self.exit(nullptr);
    });
    parent->detach();
    EXPECT_EQ(pass(), Log{});
    ASSERT_NE(kids[0], nullptr);
    ASSERT_NE(kids[1], nullptr);
    EXPECT_EQ(kids[0]->m_parent, parent->tcb());
    // The parent exits in this pass; its children, queued behind it, still run.
    EXPECT_EQ(pass(), (Log{"kid0", "kid1"}));
    EXPECT_EQ(kids[0]->m_parent, m_pool.root());
    EXPECT_EQ(kids[1]->m_parent, m_pool.root());
    int rootChildren = 0;
    for (clNPTcb* c = m_pool.root()->m_first_child; c; c = c->m_next_sibling) {
        EXPECT_TRUE(c == kids[0] || c == kids[1]);
        ++rootChildren;
    }
    EXPECT_EQ(rootChildren, 2);
    EXPECT_EQ(pass(), (Log{"kid0", "kid1"}));
}

TEST_F(NPThreadTest, JoinWaitsForExitTakesTheValueAndDetaches) {
    Scripted* worker = finite("w", 2, reinterpret_cast<void*>(99));
    void* result = nullptr;
    spawn([&](Scripted& self) -> void* {
        self.join(worker, &result);
        m_log.push_back("joined");
        for (;;)
            self.yield();
    });
    EXPECT_EQ(pass(), (Log{"w"}));
    EXPECT_EQ(pass(), (Log{"w"}));
    EXPECT_EQ(pass(), (Log{"joined"}));
    EXPECT_EQ(result, reinterpret_cast<void*>(99));
    // Detached by the join: reclaimed at its next turn.
    EXPECT_EQ(Scripted::sm_destroyed, 0);
    pass();
    EXPECT_EQ(Scripted::sm_destroyed, 1);
}

TEST_F(NPThreadTest, JoinOfADetachedThreadReturnsAtOnceAndLeavesOutUntouched) {
    Scripted* worker = ticker("w");
    worker->detach();
    void* result = reinterpret_cast<void*>(0x1234);
    spawn([&](Scripted& self) -> void* {
        self.join(worker, &result);
        m_log.push_back("joined");
        for (;;)
            self.yield();
    });
    EXPECT_EQ(pass(), (Log{"w", "joined"}));
    EXPECT_EQ(result, reinterpret_cast<void*>(0x1234));
}

TEST_F(NPThreadTest, JoinReturnsWhenTheOtherThreadIsDetachedWhileWaitedFor) {
    Scripted* worker = finite("w", 1);
    bool joined = false;
    spawn([&](Scripted& self) -> void* {
        self.join(worker, nullptr);
        joined = true;
        for (;;)
            self.yield();
    });
    worker->detach();
    pass();
    pass();
    pass();
    EXPECT_TRUE(joined);
}

TEST_F(NPThreadTest, PoolRunsFullAtSevenThreadsAndReusesTheLastFreedSlotFirst) {
    std::vector<Scripted*> threads;
    for (int i = 0; i < clNPThreadManager::kThreadCount - 1; ++i)
        threads.push_back(finite("t" + std::to_string(i), 1));
    for (Scripted* t : threads)
        ASSERT_NE(t, nullptr);
    EXPECT_EQ(m_pool.freeCount(), 0);
    EXPECT_EQ(ticker("extra"), nullptr);
    EXPECT_EQ(m_pool.readyCount(), clNPThreadManager::kThreadCount);

    pass();
    pass();
    threads[2]->detach();
    threads[5]->detach();
    const int slot2 = threads[2]->tcb()->m_slot;
    const int slot5 = threads[5]->tcb()->m_slot;
    pass();
    EXPECT_EQ(m_pool.freeCount(), 2);
    EXPECT_EQ(Scripted::sm_destroyed, 2);
    Scripted* again = ticker("again");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->tcb()->m_slot, slot5);
    EXPECT_EQ(ticker("again2")->tcb()->m_slot, slot2);
    EXPECT_EQ(ticker("none"), nullptr);
    // The new threads run on fresh POSIX threads in the reclaimed slots.
    EXPECT_EQ(pass(), (Log{"again", "again2"}));
}

TEST_F(NPThreadTest, CancelBeforeTheFirstTurnNeverEntersRunButDestroys) {
    bool entered = false;
    Scripted* worker = spawn([&](Scripted&) -> void* {
        entered = true;
        return nullptr;
    });
    worker->cancel();
    EXPECT_TRUE(worker->isCancel());
    pass();
    EXPECT_FALSE(entered);
    EXPECT_EQ(Scripted::sm_destroyed, 1);
    EXPECT_EQ(m_pool.freeCount(), clNPThreadManager::kThreadCount - 1);
}

TEST_F(NPThreadTest, CancelInterruptsAWaitingThreadAtItsYieldFromAnyDepth) {
    std::function<void(Scripted&, int)> dive = [&](Scripted& self, int depth) {
        Guard guard(m_log, "frame" + std::to_string(depth));
        if (depth == 2) {
            for (;;)
                self.yield();
        }
        dive(self, depth + 1);
    };
    Scripted* worker = spawn([&](Scripted& self) -> void* {
        dive(self, 0);
        m_log.push_back("after");
        return reinterpret_cast<void*>(5);
    });
    pass();
    worker->cancel();
    EXPECT_EQ(pass(), (Log{"~frame2", "~frame1", "~frame0"}));
    EXPECT_EQ(Scripted::sm_destroyed, 1);
    EXPECT_EQ(m_pool.freeCount(), clNPThreadManager::kThreadCount - 1);
}

TEST_F(NPThreadTest, CancelOfAnExitedThreadOnlyDetachesAndKeepsItsValue) {
    Scripted* worker = finite("w", 0, reinterpret_cast<void*>(3));
    pass();
    ASSERT_TRUE(worker->isExit());
    worker->cancel();
    EXPECT_TRUE(worker->isDetach());
    EXPECT_FALSE(worker->isCancel());
    EXPECT_EQ(worker->tcb()->m_exit_value, reinterpret_cast<void*>(3));
}

TEST_F(NPThreadTest, ManagerCancelSparesDaemonsAndCancelAllEndsEverything) {
    ticker("a");
    Scripted* keeper = ticker("daemon");
    keeper->deamon();
    finite("done", 0); // exited, waiting for someone to detach it
    ticker("b");
    pass();

    m_pool.cancel();
    EXPECT_EQ(m_pool.readyCount(), 2); // the root and our daemon
    for (clNPTcb* tcb = m_pool.root(); tcb; tcb = tcb->m_next)
        EXPECT_TRUE(m_pool.isDeamon(tcb));
    EXPECT_EQ(Scripted::sm_destroyed, 3);
    EXPECT_EQ(pass(), (Log{"daemon"}));

    m_pool.cacelAll();
    EXPECT_EQ(m_pool.readyCount(), 0);
    EXPECT_EQ(m_pool.freeCount(), clNPThreadManager::kThreadCount);
    EXPECT_EQ(Scripted::sm_destroyed, 4);
}

TEST_F(NPThreadTest, MainThreadCallRunsOnTheMainThreadBeforeAnyOtherTurn) {
    const pthread_t mainThread = pthread_self();
    struct Call {
        std::vector<std::string>* log;
        pthread_t main;
        bool onMain = false;
    } call{&m_log, mainThread};
    spawn([&](Scripted& self) -> void* {
        for (;;) {
            m_log.push_back("a before");
            EXPECT_FALSE(pthread_equal(pthread_self(), mainThread));
            self.callFunctionFromMainThread(
                [](void* arg) {
                    Call* c = static_cast<Call*>(arg);
                    c->onMain = pthread_equal(pthread_self(), c->main) != 0;
                    c->log->push_back("call");
                },
                &call);
            m_log.push_back("a after");
            self.yield();
        }
    });
    ticker("b");
    EXPECT_EQ(pass(), (Log{"a before", "call", "a after", "b"}));
    EXPECT_TRUE(call.onMain);
}

TEST_F(NPThreadTest, CurrentIsTheThreadHoldingTheBaton) {
    clNPThread* seen = nullptr;
    Scripted* worker = spawn([&](Scripted& self) -> void* {
        seen = m_pool.current();
        EXPECT_TRUE(m_pool.isRun());
        for (;;)
            self.yield();
    });
    pass();
    EXPECT_EQ(seen, worker);
}

TEST_F(NPThreadTest, DataWordReachesRun) {
    int word = 0;
    void* got = nullptr;
    spawn(
        [&](Scripted& self) -> void* {
            got = self.data();
            return nullptr;
        },
        &word);
    pass();
    EXPECT_EQ(got, &word);
}

TEST_F(NPThreadTest, AnExceptionLeavingRunEndsOnlyThatThread) {
    Scripted* bad = spawn([&](Scripted&) -> void* { throw std::runtime_error("broken screen"); });
    ticker("b");
    testing::internal::CaptureStdout();
    EXPECT_EQ(pass(), (Log{"b"}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "broken screen\n");
    EXPECT_TRUE(bad->isExit());
    EXPECT_EQ(pass(), (Log{"b"}));
}

TEST_F(NPThreadTest, AThrowingConstructorGivesTheSlotBack) {
    struct Throwing : clNPThread {
        Throwing() { throw std::runtime_error("no"); }
    };
    EXPECT_THROW(m_pool.createThread<Throwing>(nullptr, nullptr), std::runtime_error);
    pass();
    EXPECT_EQ(m_pool.freeCount(), clNPThreadManager::kThreadCount - 1);
    EXPECT_NE(ticker("after"), nullptr);
    EXPECT_EQ(pass(), (Log{"after"}));
}

TEST_F(NPThreadTest, DebugPrintListsTheReadyBlocksInOrder) {
    Scripted* a = ticker("a");
    testing::internal::CaptureStdout();
    m_pool.debugThreadPrint();
    char expected[128];
    std::snprintf(expected, sizeof expected, "tcb 0 %p\ntcb 1 %p\n", static_cast<void*>(m_pool.root()),
                  static_cast<void*>(a->tcb()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST(NPThreadPool, DestroyingThePoolEndsThreadsMidBodyAndUnwindsThem) {
    std::vector<std::string> log;
    Scripted::sm_destroyed = 0;
    {
        clNPThreadManager pool;
        for (int i = 0; i < 3; ++i) {
            pool.createThread<Scripted>(nullptr, nullptr, [&log, i](Scripted& self) -> void* {
                Guard guard(log, "t" + std::to_string(i));
                for (;;)
                    self.yield();
            });
        }
        pool.run();
        pool.run();
    }
    EXPECT_EQ(log, (Log{"~t0", "~t1", "~t2"}));
    EXPECT_EQ(Scripted::sm_destroyed, 3);
}

// The POSIX threads of this process, as the kernel lists them.
int processThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

TEST(NPThreadPool, ManyPoolsComeAndGoEachWithItsOwnThreadsAndLeaveNoThreadBehind) {
    const int before = processThreadCount();
    for (int round = 0; round < 20; ++round) {
        {
            clNPThreadManager pool;
            // One POSIX thread per slot; the root daemon holds one slot and runs every pass.
            EXPECT_EQ(processThreadCount(), before + clNPThreadManager::kThreadCount) << "round " << round;
            ASSERT_NE(pool.root(), nullptr);
            EXPECT_EQ(pool.freeCount(), clNPThreadManager::kThreadCount - 1);
            int turns = 0;
            pool.createThread<Scripted>(nullptr, nullptr, [&turns](Scripted& self) -> void* {
                for (;;) {
                    ++turns;
                    self.yield();
                }
            });
            pool.run();
            pool.run();
            EXPECT_EQ(turns, 2) << "round " << round;
            EXPECT_EQ(pool.readyCount(), 2);
        }
        // Destroying the pool joined every one of its threads.
        EXPECT_EQ(processThreadCount(), before) << "round " << round;
    }
}

TEST(NPThreadObject, OutsideAPoolSlotItHasNoBlock) {
    clNPThread loose;
    EXPECT_EQ(loose.tcb(), nullptr);
    EXPECT_EQ(loose.data(), nullptr);
    bool called = false;
    loose.callFunctionFromMainThread([](void* arg) { *static_cast<bool*>(arg) = true; }, &called);
    EXPECT_TRUE(called);
    EXPECT_THROW(loose.exit(nullptr), std::logic_error);
}

} // namespace
