// The pools' plain lock: mutual exclusion under real contention, and a wait counted each time a
// taker found the lock held. Threads synchronise on the lock's own counters, never on sleeps.

#include "engine/core/base/kvPlainLock.h"
#include "engine/core/base/kvSingleThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using Zuz::Core::kvPlainLock;

namespace {

// Run in a process of its own that has made no thread yet: the lock is taken while the process
// has one thread, then a second thread starts and tries to take it.
[[noreturn]] void soleThreadHolderStartsAnotherThread() {
    auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        std::fflush(stderr);
        std::_Exit(1);
    };
    if (!Zuz::Core::kvProcessIsSingleThreaded())
        fail("the process had another thread already");
    kvPlainLock lock;
    lock.lock();
    std::atomic<bool> released{false}, entered{false}, enteredAfterRelease{false};
    std::thread other([&] {
        lock.lock();
        enteredAfterRelease = released.load();
        entered = true;
        lock.unlock();
    });
    if (Zuz::Core::kvProcessIsSingleThreaded())
        fail("the single-thread flag outlived the start of a second thread");
    // The other thread announces its wait before it spins or sleeps; held a while longer, it
    // runs out of spins and sleeps on the lock word.
    while (lock.waitCount() == 0)
        std::this_thread::yield();
    for (int i = 0; i < 2000; ++i)
        std::this_thread::yield();
    if (entered)
        fail("the new thread got in while the lock was held");
    released = true;
    lock.unlock();
    other.join();
    if (!entered || !enteredAfterRelease)
        fail("the new thread did not get in after the give-back");
    if (lock.isHeld() || lock.waitCount() != 1)
        fail("the lock is held after both gave it back, or the wait was not counted once");
    std::_Exit(0);
}

} // namespace

TEST(PlainLock, TakingItAloneNeverCountsAWait) {
    kvPlainLock lock;
    for (int i = 0; i < 1000; ++i) {
        lock.lock();
        EXPECT_TRUE(lock.isHeld());
        EXPECT_FALSE(lock.try_lock()) << "a held lock is not taken twice";
        lock.unlock();
    }
    EXPECT_FALSE(lock.isHeld());
    EXPECT_EQ(lock.waitCount(), 0u);
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

TEST(PlainLock, ATakerThatFindsItHeldWaitsUntilItIsGivenBackAndCountsOnce) {
    kvPlainLock lock;
    std::atomic<bool> entered{false};
    lock.lock();
    std::thread other([&] {
        std::lock_guard<kvPlainLock> guard(lock);
        entered = true;
    });
    // The other thread announces its wait before it spins or sleeps.
    while (lock.waitCount() == 0)
        std::this_thread::yield();
    // Keep holding a while, so that the waiter runs out of spins and sleeps on the lock word.
    for (int i = 0; i < 2000; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(entered.load()) << "the other thread got in while the lock was held";
    lock.unlock();
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(lock.waitCount(), 1u);
    EXPECT_FALSE(lock.isHeld()) << "the sleeper's mark does not outlive its holding";
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

TEST(PlainLock, ManyThreadsLoseNoUpdateAndEveryCollisionIsAWait) {
    kvPlainLock lock;
    constexpr int kThreads = 4, kRounds = 50000;
    size_t counter = 0; // changed only under the lock
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard<kvPlainLock> guard(lock);
                ++counter;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, size_t(kThreads) * kRounds);
    EXPECT_LE(lock.waitCount(), size_t(kThreads) * kRounds);
    EXPECT_FALSE(lock.isHeld());
}

TEST(PlainLockDeathTest, AThreadStartedWhileTheSoleThreadHoldsItWaitsForTheGiveBack) {
#ifndef ZZ_KV_KNOWS_SINGLE_THREAD
    GTEST_SKIP() << "the C library does not tell whether the process has one thread";
#endif
    // Re-run in a fresh process: earlier cases of this program have made threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(soleThreadHolderStartsAnotherThread(), ::testing::ExitedWithCode(0), "");
}
