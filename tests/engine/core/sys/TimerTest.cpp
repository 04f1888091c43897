#include "engine/core/sys/kvThread.h"
#include "engine/core/sys/kvTimer.h"

#include <gtest/gtest.h>

#include "SysEngine.h"
#include "tests/support/Threads.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Zuz::Core;
using Zuz::kFailure;
using Zuz::kSuccess;

namespace {

// A timer whose clock the test sets.
class ManualTimer : public kvLongTimer {
public:
    long long now = 0;
    long long getResolutionAsLong() override { return 1; }

protected:
    long long clock() override { return now; }
};

using LinuxTimerTest = SysEngineTest;

} // namespace

TEST(TimerTest, StartStopAndAccumulate) {
    ManualTimer timer;
    EXPECT_TRUE(timer.isStopped());
    EXPECT_EQ(timer.getTimeAsLong(), 0);
    timer.now = 100;
    timer.start();
    timer.now = 150;
    timer.start(); // keeps the first start time
    timer.now = 400;
    EXPECT_EQ(timer.getTimeAsLong(), 300);
    timer.stop();
    timer.now = 900;
    timer.stop();
    EXPECT_EQ(timer.getTimeAsLong(), 300);
    timer.start();
    timer.now = 1000;
    EXPECT_EQ(timer.getTimeAsLong(), 400);
}

TEST(TimerTest, ResetValues) {
    ManualTimer timer;
    timer.setResetTime(2.5);
    EXPECT_EQ(timer.getResetTimeAsLong(), 2500000000LL);
    timer.reset();
    EXPECT_TRUE(timer.isStopped());
    EXPECT_EQ(timer.getTimeAsLong(), 2500000000LL);
    timer.now = 10;
    timer.resetAndStart();
    timer.now = 30;
    EXPECT_EQ(timer.getTimeAsLong(), 2500000020LL);
    timer.now = 50;
    timer.reset(); // running: restarts from the reset value
    timer.now = 55;
    EXPECT_EQ(timer.getTimeAsLong(), 2500000005LL);
    timer.resetAndStop();
    EXPECT_TRUE(timer.isStopped());
    EXPECT_EQ(timer.getTimeAsLong(), 2500000000LL);

    timer.setResetTime(-0.0000000015);
    EXPECT_EQ(timer.getResetTimeAsLong(), -1);
    timer.setResetTime(1e300);
    EXPECT_GT(timer.getResetTimeAsLong(), 0);
    EXPECT_DOUBLE_EQ(kvTimer::nanosecondsToSeconds(1234567890123LL), 1234.567890123);
}

TEST_F(LinuxTimerTest, LinuxClockAdvancesInMicrosecondSteps) {
    auto timer = adopt<kvTimer>(kvTimer::_instantiate());
    auto* linuxTimer = dynamic_cast<kvLinuxLongTimer*>(timer.get());
    ASSERT_NE(linuxTimer, nullptr);
    const long long a = linuxTimer->getTimeOfDay();
    EXPECT_EQ(a % 1000, 0);
    timer->start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    timer->stop();
    const long long elapsed = timer->getTimeAsLong();
    EXPECT_GE(elapsed, 19000000LL);
    EXPECT_EQ(timer->getTimeAsLong(), elapsed);
    EXPECT_GE(timer->getResolutionAsLong(), 0);
}

namespace {

using AlarmTest = SysEngineTest;

std::atomic<int> gCalls{0};
void* ring(void* argument) {
    ++gCalls;
    return argument;
}

} // namespace

TEST_F(AlarmTest, DelayCountsSeconds) {
    auto alarm = adopt<kvAlarm>(kvAlarm::_instantiate());
    EXPECT_EQ(alarm->activate(), kFailure); // no function
    int value = 5;
    alarm->setFunction(ring);
    alarm->setArgument(&value);
    alarm->setSeconds(1);
    gCalls = 0;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(alarm->activate(), kSuccess);
    EXPECT_TRUE(alarm->isActive());
    void* result = nullptr;
    ASSERT_EQ(alarm->getFunctionResult(true, &result), kSuccess);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(result, &value);
    EXPECT_EQ(gCalls, 1);

    // It can ring again.
    alarm->setSeconds(0);
    ASSERT_EQ(alarm->activate(), kSuccess);
    ASSERT_EQ(alarm->getFunctionResult(true, &result), kSuccess);
    EXPECT_EQ(gCalls, 2);
}

TEST_F(AlarmTest, DeactivateDuringTheDelaySkipsTheFunction) {
    auto alarm = adopt<kvAlarm>(kvAlarm::_instantiate());
    alarm->setFunction(ring);
    alarm->setSeconds(3600);
    gCalls = 0;
    const std::vector<pid_t> before = zz::test::threadIds();
    ASSERT_EQ(alarm->activate(), kSuccess);
    ASSERT_TRUE(zz::test::waitUntilNewThreadsBlocked(before))
        << "the alarm's thread does not sleep out its delay";
    EXPECT_EQ(alarm->deactivate(), kSuccess);
    void* result = reinterpret_cast<void*>(1);
    ASSERT_EQ(alarm->getFunctionResult(true, &result), kSuccess);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(gCalls, 0);

    // Releasing an alarm in its delay ends its thread first.
    kvAlarm* pending = kvAlarm::_instantiate();
    pending->setFunction(ring);
    pending->setSeconds(3600);
    ASSERT_EQ(pending->activate(), kSuccess);
    pending->release();
    EXPECT_EQ(gCalls, 0);
}
