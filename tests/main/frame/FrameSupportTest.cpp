#include "main/frame/clAppSystem.h"
#include "main/frame/clPerformanceMonitor.h"
#include "main/frame/ssDebug.h"
#include "main/util/system/teSingleton.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace {

struct Counted {
    Counted() { ++sm_made; }
    ~Counted() { ++sm_gone; }
    static inline int sm_made = 0;
    static inline int sm_gone = 0;
};

TEST(Singleton, CreateOnceDestroyClears) {
    using Holder = teSingleton<Counted>;
    Counted::sm_made = Counted::sm_gone = 0;
    EXPECT_EQ(Holder::getInstance(), nullptr);
    Holder::create();
    Counted* first = Holder::getInstance();
    Holder::create();
    EXPECT_EQ(Holder::getInstance(), first);
    EXPECT_EQ(Counted::sm_made, 1);
    Holder::destroy();
    EXPECT_EQ(Holder::getInstance(), nullptr);
    EXPECT_EQ(Counted::sm_gone, 1);
    Holder::destroy();
    EXPECT_EQ(Counted::sm_gone, 1);
}

TEST(SingletonRef, LastUserDeletesTheInstance) {
    Counted::sm_made = Counted::sm_gone = 0;
    {
        teSingletonRef<Counted> a;
        Counted* shared = a.get();
        {
            teSingletonRef<Counted> b;
            teSingletonRef<Counted> c = b;
            EXPECT_EQ(b.get(), shared);
            EXPECT_EQ(c.get(), shared);
            EXPECT_EQ(teSingletonRef<Counted>::sm_remain, 3);
        }
        EXPECT_EQ(Counted::sm_gone, 0);
        EXPECT_EQ(teSingletonRef<Counted>::sm_remain, 1);
    }
    EXPECT_EQ(Counted::sm_made, 1);
    EXPECT_EQ(Counted::sm_gone, 1);
    EXPECT_EQ(teSingletonRef<Counted>::getInstance(), nullptr);
    EXPECT_EQ(teSingletonRef<Counted>::sm_remain, 0);
    teSingletonRef<Counted> again;
    EXPECT_EQ(Counted::sm_made, 2);
}

TEST(AppSystem, KnowsTheMainThreadAndKeepsTheFirstRecord) {
    clAppSystem::create();
    clAppSystem* first = clAppSystem::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isMainThread());
    bool otherIsMain = true;
    std::thread([&] { otherIsMain = clAppSystem::getInstance()->isMainThread(); }).join();
    EXPECT_FALSE(otherIsMain);

    // A second create from another thread keeps the first record.
    std::thread([] { clAppSystem::create(); }).join();
    EXPECT_EQ(clAppSystem::getInstance(), first);
    EXPECT_TRUE(first->isMainThread());
    clAppSystem::destroy();
    EXPECT_EQ(clAppSystem::getInstance(), nullptr);
}

volatile std::sig_atomic_t g_usr1 = 0;

TEST(Debug, RaiseAssertionRaisesUsr1AndReturnsOne) {
    auto previous = std::signal(SIGUSR1, [](int) { g_usr1 = 1; });
    EXPECT_EQ(raiseAssertion(), 1);
    EXPECT_EQ(g_usr1, 1);
    std::signal(SIGUSR1, previous);
    ssDebug::InitCheckKelvaneObjects();
    ssDebug::beginCheckKelvaneObjects(nullptr);
    ssDebug::endCheckKelvaneObjects();
}

TEST(PerformanceMonitor, FrameTotalsAreScaledAndCleared) {
    clPerformanceMonitor::initClass();
    clPerformanceMonitor::set(3, 0.5f);
    clPerformanceMonitor::set(3, 0.5f);
    EXPECT_EQ(clPerformanceMonitor::getResult(3), 0.0f) << "only the closed frame is readable";
    clPerformanceMonitor::initMeasurementResultAll();
    EXPECT_EQ(clPerformanceMonitor::getResult(3), 1.0f * 59.939995f);
    EXPECT_EQ(clPerformanceMonitor::getResult(4), 0.0f);
    clPerformanceMonitor::initMeasurementResultAll();
    EXPECT_EQ(clPerformanceMonitor::getResult(3), 0.0f);

    clPerformanceMonitor::set(5, -2.0f);
    clPerformanceMonitor::initMeasurementResultAll();
    EXPECT_EQ(clPerformanceMonitor::getResult(5), 0.0f) << "a negative total reads as 0";

    clDebugStream stream;
    clPerformanceMonitor::disp(0, 0, 3, stream);
    clPerformanceMonitor::disp(0, 0);
    clPerformanceMonitor::lastClass();
}

TEST(PerformanceMonitor, InvalidIdsAreIgnored) {
    for (tdPerformanceID id : {48u, 49u, 1000u, static_cast<tdPerformanceID>(-1)}) {
        EXPECT_TRUE(clPerformanceMonitor::chkPerformanceIDError(id));
        clPerformanceMonitor::set(id, 5.0f);
        EXPECT_EQ(clPerformanceMonitor::getResult(id), 0.0f);
    }
    EXPECT_FALSE(clPerformanceMonitor::chkPerformanceIDError(47));
    clPerformanceMonitor::initMeasurementResultAll();
    for (tdPerformanceID id = 0; id < clPerformanceMonitor::kSlotCount; ++id)
        EXPECT_EQ(clPerformanceMonitor::getResult(id), 0.0f) << id;
}

} // namespace
