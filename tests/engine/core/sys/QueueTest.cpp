#include "engine/core/sys/kvQueue.h"
#include "engine/core/sys/kvThread.h"

#include "tests/support/Threads.h"

#include <gtest/gtest.h>

#include "SysEngine.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

using namespace Zuz::Core;
using Zuz::kFailure;
using Zuz::kSuccess;

namespace {

void* item(uintptr_t i) {
    return reinterpret_cast<void*>(i);
}

class QueueTest : public SysEngineTest {
protected:
    void SetUp() override {
        SysEngineTest::SetUp();
        _queue.adopt(kvQueue::_instantiate());
        ASSERT_TRUE(_queue);
        ASSERT_EQ(_queue->activate(), kSuccess);
    }
    void TearDown() override {
        _queue = nullptr;
        SysEngineTest::TearDown();
    }
    kvSmartPointer<kvQueue> _queue;
};
using QueueLifeTest = SysEngineTest;

} // namespace

TEST_F(QueueTest, GrowsByDoublingAndKeepsOrder) {
    EXPECT_EQ(_queue->getCapacity(), 4u);
    EXPECT_EQ(_queue->getMaxCapacity(), 8192u);
    for (uintptr_t i = 1; i <= 5; ++i)
        ASSERT_EQ(_queue->insert(item(i), false), kSuccess);
    EXPECT_EQ(_queue->getCapacity(), 8u);
    EXPECT_EQ(_queue->getCount(), 5u);
    for (uintptr_t i = 1; i <= 5; ++i) {
        void* out = nullptr;
        ASSERT_EQ(_queue->remove(&out, false), kSuccess);
        EXPECT_EQ(out, item(i));
    }
    void* out = nullptr;
    EXPECT_EQ(_queue->remove(&out, false), kFailure);
    EXPECT_EQ(_queue->getCount(), 0u);
    ASSERT_EQ(_queue->insert(item(9), false), kSuccess);
    ASSERT_EQ(_queue->remove(&out, false), kSuccess);
    EXPECT_EQ(out, item(9));
}

TEST_F(QueueTest, StopsGrowingAtTheMaximumAndWaitsForRoom) {
    for (uintptr_t i = 0; i < 8192; ++i)
        ASSERT_EQ(_queue->insert(item(i), false), kSuccess);
    EXPECT_EQ(_queue->getCapacity(), 8192u);
    EXPECT_TRUE(_queue->isFull());
    EXPECT_EQ(_queue->insert(item(1), false), kFailure);

    const pid_t producer = zz::test::threadId();
    std::thread consumer([&] {
        EXPECT_TRUE(zz::test::waitUntilBlocked(producer)) << "the insert into a full queue did not wait";
        void* out;
        _queue->remove(&out, true);
    });
    EXPECT_EQ(_queue->insert(item(8192), true), kSuccess);
    consumer.join();
    EXPECT_EQ(_queue->getCount(), 8192u);
    void* out = nullptr;
    for (uintptr_t i = 1; i <= 8192; ++i) {
        ASSERT_EQ(_queue->remove(&out, false), kSuccess);
        ASSERT_EQ(out, item(i));
    }
}

TEST_F(QueueTest, CapacityChangesKeepWrappedOrder) {
    void* out;
    for (uintptr_t i = 0; i < 3; ++i)
        _queue->insert(item(i), false);
    _queue->remove(&out, false);
    _queue->remove(&out, false);
    for (uintptr_t i = 3; i < 6; ++i) // wraps around the end of the ring of 4
        _queue->insert(item(i), false);
    EXPECT_EQ(_queue->getCapacity(), 4u);
    EXPECT_EQ(_queue->setCapacity(3), kFailure);
    EXPECT_EQ(_queue->setCapacity(9000), kFailure);
    ASSERT_EQ(_queue->setCapacity(16), kSuccess);
    for (uintptr_t i = 2; i < 6; ++i) {
        ASSERT_EQ(_queue->remove(&out, false), kSuccess);
        EXPECT_EQ(out, item(i));
    }
}

TEST_F(QueueTest, LoweringTheMaximumBelowTheCount) {
    for (uintptr_t i = 0; i < 3; ++i)
        _queue->insert(item(i), false);
    EXPECT_EQ(_queue->setMaxCapacity(2), kFailure);
    void* out;
    _queue->remove(&out, false);
    _queue->remove(&out, false);
    ASSERT_EQ(_queue->setMaxCapacity(2), kSuccess);
    EXPECT_EQ(_queue->getCapacity(), 2u);
    EXPECT_EQ(_queue->getMaxCapacity(), 2u);
    ASSERT_EQ(_queue->remove(&out, false), kSuccess);
    EXPECT_EQ(out, item(2));
}

TEST_F(QueueTest, CountNeverWrapsUnderConcurrentUse) {
    constexpr int kPerProducer = 20000;
    std::atomic<bool> wrapped{false};
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done)
            if (_queue->getCount() > 8192)
                wrapped = true;
    });
    std::vector<std::thread> workers;
    std::atomic<long long> sum{0};
    for (int p = 0; p < 2; ++p)
        workers.emplace_back([&] {
            for (uintptr_t i = 1; i <= kPerProducer; ++i)
                ASSERT_EQ(_queue->insert(item(i), true), kSuccess);
        });
    for (int c = 0; c < 2; ++c)
        workers.emplace_back([&] {
            for (int i = 0; i < kPerProducer; ++i) {
                void* out = nullptr;
                ASSERT_EQ(_queue->remove(&out, true), kSuccess);
                sum += intptr_t(out);
            }
        });
    for (auto& w : workers)
        w.join();
    done = true;
    watcher.join();
    EXPECT_FALSE(wrapped);
    EXPECT_EQ(_queue->getCount(), 0u);
    EXPECT_EQ(sum, 2LL * kPerProducer * (kPerProducer + 1) / 2);
}

namespace {
std::mutex gServedMutex;
std::vector<uintptr_t> gServed;
int serve(void* element) {
    std::lock_guard<std::mutex> hold(gServedMutex);
    gServed.push_back(uintptr_t(element));
    return uintptr_t(element) == 0 ? kFailure : kSuccess;
}
} // namespace

TEST_F(QueueTest, ServiceThreadsFeedTheFunctionAndEndOnFailure) {
    gServed.clear();
    kvThread* first = _queue->addServiceFunction(serve, 4096);
    kvThread* second = _queue->addServiceFunction(serve, 4096);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(_queue->getServiceFunctionCount(), 2);

    _queue->insert(item(0), true); // ends one of the two
    while (first->isActive() && second->isActive())
        std::this_thread::yield();
    for (uintptr_t i = 1; i <= 50; ++i)
        _queue->insert(item(i), true);
    for (;;) {
        std::lock_guard<std::mutex> hold(gServedMutex);
        if (gServed.size() == 51)
            break;
    }
    EXPECT_TRUE(first->isActive() != second->isActive());
    _queue->removeAllServiceFunctions();
    EXPECT_EQ(_queue->getServiceFunctionCount(), 0);

    // Removing service threads leaves the queue usable for other consumers.
    _queue->insert(item(77), false);
    void* out = nullptr;
    ASSERT_EQ(_queue->remove(&out, false), kSuccess);
    EXPECT_EQ(out, item(77));
}

TEST_F(QueueLifeTest, InactiveQueueRefusesAndDestructionStopsServiceThreads) {
    kvQueue* queue = kvQueue::_instantiate();
    EXPECT_FALSE(queue->isActive());
    EXPECT_EQ(queue->insert(item(1), false), kFailure);
    EXPECT_EQ(queue->setCapacity(32), kSuccess);
    ASSERT_EQ(queue->activate(), kSuccess);
    EXPECT_EQ(queue->getCapacity(), 32u);
    queue->addServiceFunction(serve, 1024);
    queue->release(); // must not leave the service thread on freed semaphores
}

namespace {
struct Producer {
    kvQueue* queue = nullptr;
    kvSmartPointer<kvSemaphore> started;
};
void* produce(void* argument) {
    auto* producer = static_cast<Producer*>(argument);
    producer->started->releaseResource();
    return reinterpret_cast<void*>(intptr_t(producer->queue->insert(item(99), true)));
}
} // namespace

// A producer stopped while it holds the insert lock and waits to grow the
// ring must neither leave the lock taken nor lose its element.
TEST_F(QueueTest, StoppedProducerLeavesTheQueueUnlocked) {
    auto* queue = static_cast<kvStandardQueue*>(_queue.get());
    for (uintptr_t i = 0; i < 4; ++i)
        ASSERT_EQ(queue->insert(item(i), false), kSuccess);
    ASSERT_TRUE(queue->isFull()); // the next insert must grow the ring under both locks
    ASSERT_EQ(queue->_removeLock->obtainResource(true), kSuccess);

    Producer producer;
    producer.queue = queue;
    producer.started.adopt(kvSemaphore::_instantiate());
    producer.started->setInitialResourceCount(0);
    producer.started->activate();
    auto thread = adopt<kvThread>(kvThread::_instantiate());
    thread->setFunction(produce);
    thread->setFunctionArgument(&producer);
    ASSERT_EQ(thread->activate(), kSuccess);
    producer.started->obtainResource(true);
    while (queue->_insertLock->getCurrentResourceCount() != 0)
        std::this_thread::yield();
    EXPECT_EQ(thread->stop(), kSuccess);
    queue->_removeLock->releaseResource();
    EXPECT_ENDS_OR_QUIT(thread.get());

    EXPECT_EQ(queue->insert(item(5), false), kSuccess) << "the insert lock was left taken";
    EXPECT_EQ(queue->getCount(), 6u);
    for (uintptr_t expected : {0, 1, 2, 3, 99, 5}) {
        void* out = nullptr;
        ASSERT_EQ(queue->remove(&out, false), kSuccess);
        EXPECT_EQ(out, item(expected));
    }
    EXPECT_EQ(queue->getCount(), 0u);
}
